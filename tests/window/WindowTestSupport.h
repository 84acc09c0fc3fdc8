// The main window under test: a private program folder, scripted dialogs, the offscreen screen.
#pragma once

#include "tests/support/TempFolder.h"
#include "ui/DialogSeam.h"
#include "ui/Twips.h"
#include "window/ZembroF1.h"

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
#include <string>
#include <vector>

namespace zembro::testing {

inline QString View(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Lets events run until the condition holds or a second has passed.
template <typename F> bool WaitUntil(F condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

// Answers every dialog from a script and records what was asked.
class FakeDialogs final : public DialogSeam {
public:
    struct Message {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    MessageAnswer ShowMessage(QWidget*, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override {
        messages.push_back({text, icon, buttons});
        if (answers.empty()) {
            return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString ShowOpenDialog(QWidget*, const OpenDialogRequest& request) override {
        openRequests.push_back(request);
        return openAnswer;
    }
    std::int32_t ShowColorDialog(QWidget*, std::int32_t) override { return -1; }
    std::optional<FontChoice> ShowFontDialog(QWidget*, const FontRequest&) override {
        return std::nullopt;
    }

    std::vector<Message> messages;
    std::deque<MessageAnswer> answers;
    std::vector<OpenDialogRequest> openRequests;
    QString openAnswer;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        folder_ = temp_.Path();
        SetDialogs(&dialogs_);
        window_ = std::make_unique<ZembroF1>(folder_);
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window_.reset();
        SetDialogs(nullptr);
    }

    ZembroF1& W() { return *window_; }
    int Px(double twips) const { return PixelsFromTwips(twips, window_->LogicalDpi()); }
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    QString BoxText() { return View(W().SourceText()); }
    QStringList BoxLines() { return BoxText().split(QStringLiteral("\r\n")); }

    // Where the text of column n (1-based) of the first line begins, in client coordinates.
    int ColumnLeftInClient(int column) {
        QTextCursor cursor(W().Text1->document());
        cursor.setPosition(column - 1);
        const QRect caret = W().Text1->cursorRect(cursor);
        return W().Text1->viewport()->mapTo(W().Client, caret.topLeft()).x();
    }

    FakeDialogs dialogs_;
    TempFolder temp_{"zembro-window"};
    std::string folder_;
    std::unique_ptr<ZembroF1> window_;
};

} // namespace zembro::testing
