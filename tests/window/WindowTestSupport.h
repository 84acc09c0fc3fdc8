// The main window under test: a private program folder, scripted dialogs, the offscreen screen.
#pragma once

#include "tests/support/TempFolder.h"
#include "ui/DialogSeam.h"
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
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zembro::testing {

// Gives a test a live main window, access to its parts and dialogs that answer by themselves.
// WindowTest makes the folder, installs the fake dialogs and then builds and shows the window;
// TearDown goes the other way. WindowParts finds widgets by object name below Root, which
// WindowTest answers with its window, so the accessors work only while that window exists.
// Positions and texts are read from the live widgets and the window at each call, not cached.
inline QString View(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Lets events run until the condition holds or a second has passed.
template <typename F> bool WaitUntil(F condition) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds costs no wait.
    while (!condition() && timer.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked once more after the loop, so a change made by the last events still counts. The
    // condition must therefore bear repeated calls.
    return condition();
}

// The part of the window with this object name; a missing part fails the test.
template <typename T> T& Find(const QObject& window, const QString& name) {
    // Searches all levels below the window, and the type must fit as well as the name.
    T* found = window.findChild<T*>(name);
    if (found == nullptr) {
        throw std::runtime_error("no part named " + name.toStdString());
    }
    // The part still belongs to the window; the reference must not be kept beyond it.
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
    // Label1 is a line edit, so Label("Label1") would find nothing and throw.
    QLineEdit& Status() const { return Find<QLineEdit>(Root(), QStringLiteral("Label1")); }
    QLabel& Ruler() const { return Find<QLabel>(Root(), QStringLiteral("LblLine")); }
    QWidget& Part(const char* name) const {
        return Find<QWidget>(Root(), QString::fromLatin1(name));
    }
    QLabel& Label(const char* name) const {
        return Find<QLabel>(Root(), QString::fromLatin1(name));
    }
    QWidget& MarkerLine(int index) const {
        // The index is part of the object name: MarkerLine(1) looks for PicLine(1).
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

// Answers every dialog from a script and records what was asked.
class FakeDialogs final : public DialogSeam {
public:
    struct Message {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    // Records the question first, so boxes without a scripted answer show up in messages too.
    // Scripted answers are used up in order, whatever buttons the box has.
    MessageAnswer ShowMessage(QWidget*, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override {
        messages.push_back({text, icon, buttons});
        if (answers.empty()) {
            // With the script empty, a Yes/No box is declined and other boxes are acknowledged.
            return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString ShowOpenDialog(QWidget*, const OpenDialogRequest& request) override {
        openRequests.push_back(request);
        // The same answer serves every request and is empty until a test sets it.
        return openAnswer;
    }
    // -1 stands for a cancelled dialog, as the empty optional does for the font.
    std::int32_t ShowColorDialog(QWidget*, std::int32_t) override { return -1; }
    std::optional<FontChoice> ShowFontDialog(QWidget*, const FontRequest&) override {
        return std::nullopt;
    }

    std::vector<Message> messages;
    std::deque<MessageAnswer> answers;
    std::vector<OpenDialogRequest> openRequests;
    QString openAnswer;
};

class WindowTest : public ::testing::Test, protected WindowParts {
protected:
    void SetUp() override {
        // If this fails, GoogleTest skips the test body but still runs TearDown, which copes with
        // a window that was never made.
        ASSERT_TRUE(temp_.IsMade());
        folder_ = temp_.Path();
        // Must come before the window is built, so that a box raised during construction already
        // meets the fake.
        SetDialogs(&dialogs_);
        window_ = std::make_unique<ZembroF1>(folder_);
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes while the fake is still installed, so a box raised on closing is
        // answered too. The seam is then reset before dialogs_ dies with the fixture.
        window_.reset();
        SetDialogs(nullptr);
    }

    ZembroF1& W() { return *window_; }
    const QObject& Root() const override { return *window_; }
    // Uses the window's own DPI, so expectations follow the screen the test runs on.
    int Px(double twips) const { return PixelsFromTwips(twips, window_->LogicalDpi()); }
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        // Binary mode writes CR LF and other bytes exactly as given.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    QString BoxText() { return View(W().SourceText()); }
    // Text that ends in CR LF gives an empty last entry: "a\r\nb\r\n" splits into three.
    QStringList BoxLines() { return BoxText().split(QStringLiteral("\r\n")); }

    // Where the text of column n (1-based) of the first line begins, in client coordinates.
    int ColumnLeftInClient(int column) {
        // A separate cursor, so measuring does not move the box's caret.
        QTextCursor cursor(Box().document());
        // Column 1 is position 0. Positions count from the start of the document, so the column
        // must lie within the first line.
        cursor.setPosition(column - 1);
        const QRect caret = Box().cursorRect(cursor);
        // cursorRect answers in viewport coordinates, which are mapped up to the client area that
        // the markers and the ruler are measured in.
        return Box().viewport()->mapTo(&Part("Client"), caret.topLeft()).x();
    }

    FakeDialogs dialogs_;
    TempFolder temp_{"zembro-window"};
    std::string folder_;
    // Declared last and so destroyed first, before the folder and the dialogs it was built with.
    std::unique_ptr<ZembroF1> window_;
};

} // namespace zembro::testing
