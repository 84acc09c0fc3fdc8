// The main window under test: a private program folder, scripted dialogs, the offscreen screen,
// and its parts found by their object names.
#pragma once

#include "tests/support/FakeDialogs.h"
#include "tests/support/TempFolder.h"
#include "ui/DialogSeam.h"
#include "ui/QtText.h"
#include "ui/Twips.h"
#include "window/SearchBar.h"
#include "window/ZembroF1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zembro::testing {

// Lets events run until the condition holds or a second has passed.
template <typename F> bool WaitUntil(F condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

// The part of the window with this object name; a missing part fails the test.
template <typename T> T& Find(const QObject& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (found == nullptr) {
        throw std::runtime_error("no part named " + name.toStdString());
    }
    return *found;
}

// The parts of the main window that the tests touch, found by their object names in the window
// that Root gives.
class WindowParts {
public:
    virtual ~WindowParts() = default;
    QPlainTextEdit& Box() const { return Find<QPlainTextEdit>(Root(), QStringLiteral("Text1")); }
    QComboBox& Combo() const { return Find<QComboBox>(Root(), QStringLiteral("CmbSearch")); }
    SearchBar& Bar() const { return Find<SearchBar>(Root(), QStringLiteral("Picture2")); }
    QLineEdit& Status() const { return Find<QLineEdit>(Root(), QStringLiteral("Label1")); }
    QLabel& Ruler() const { return Find<QLabel>(Root(), QStringLiteral("LblLine")); }
    QWidget& Part(const char* name) const {
        return Find<QWidget>(Root(), QString::fromLatin1(name));
    }
    QLabel& Label(const char* name) const {
        return Find<QLabel>(Root(), QString::fromLatin1(name));
    }
    QWidget& MarkerLine(int index) const {
        return Find<QWidget>(Root(), QStringLiteral("PicLine(%1)").arg(index));
    }
    QPushButton& Button(const char* name) const {
        return Find<QPushButton>(Root(), QString::fromLatin1(name));
    }
    QPushButton& SearchButton(int index) const {
        return Find<QPushButton>(Root(), QStringLiteral("BtnSearch(%1)").arg(index));
    }
    QAction& Action(const char* name) const {
        return Find<QAction>(Root(), QString::fromLatin1(name));
    }

protected:
    virtual const QObject& Root() const = 0;
};

// The memory a count of the window keeps its work files in, for one test: "0" gives them all
// to the program folder, as a count without memory writes them.
class WorkFileMemoryFor {
public:
    explicit WorkFileMemoryFor(const char* bytes) {
        if (const char* was = std::getenv(kName)) {
            was_ = was;
        }
        ::setenv(kName, bytes, 1);
    }
    ~WorkFileMemoryFor() {
        if (was_) {
            ::setenv(kName, was_->c_str(), 1);
        } else {
            ::unsetenv(kName);
        }
    }
    WorkFileMemoryFor(const WorkFileMemoryFor&) = delete;
    WorkFileMemoryFor& operator=(const WorkFileMemoryFor&) = delete;

private:
    static constexpr const char* kName = "ZEMBRO_COUNT_WORK_MEMORY";
    std::optional<std::string> was_;
};

// A main window of its own per test, in a private program folder, with scripted dialogs.
// Shown unless the test wants to start it itself.
class WindowFixture : public ::testing::Test, protected WindowParts {
protected:
    enum class Shown { Yes, No };
    explicit WindowFixture(Shown shown = Shown::Yes) : shown_(shown) {}
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        folder_ = temp_.Path();
        SetDialogs(&dialogs_);
        window_ = std::make_unique<ZembroF1>(folder_);
        if (shown_ == Shown::Yes) {
            window_->show();
            QApplication::processEvents();
        }
    }
    void TearDown() override {
        window_.reset();
        SetDialogs(nullptr);
    }

    ZembroF1& W() { return *window_; }
    const QObject& Root() const override { return *window_; }
    int Px(double twips) const { return PixelsFromTwips(twips, window_->LogicalDpi()); }
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    QString BoxText() { return FromView(W().SourceText()); }
    QStringList BoxLines() { return BoxText().split(QStringLiteral("\r\n")); }

    // Where the text of column n (1-based) of the first line begins, in client coordinates.
    int ColumnLeftInClient(int column) {
        QTextCursor cursor(Box().document());
        cursor.setPosition(column - 1);
        const QRect caret = Box().cursorRect(cursor);
        return Box().viewport()->mapTo(&Part("Client"), caret.topLeft()).x();
    }

    FakeDialogs dialogs_;
    TempFolder temp_{"zembro-window"};
    std::string folder_;
    std::unique_ptr<ZembroF1> window_;

private:
    Shown shown_;
};

using WindowTest = WindowFixture;

} // namespace zembro::testing
