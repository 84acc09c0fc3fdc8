// The dialog seam as the tests answer it: every box and system dialog answered from a script,
// and everything that was asked recorded.
#pragma once

#include "ui/DialogSeam.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace zembro::testing {

class FakeDialogs final : public DialogSeam {
public:
    // What a picker, an Open or a Save dialog without a scripted answer does: Cancel answers as if
    // the user cancelled it; Fail also fails the test, for code that must not open it.
    enum class Unscripted { Cancel, Fail };
    explicit FakeDialogs(Unscripted unscripted = Unscripted::Cancel) : unscripted_(unscripted) {}

    struct Message {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    // A message box takes the next of answers; without one, No to a question and Ok otherwise.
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
        if (unscripted_ == Unscripted::Fail) {
            ADD_FAILURE() << "unexpected Open dialog";
        }
        return openAnswer;
    }
    QString ShowSaveDialog(QWidget*, const SaveDialogRequest& request) override {
        saveRequests.push_back(request);
        return NextAnswer(saveAnswers, QString(), "Save dialog");
    }
    QString ShowFolderDialog(QWidget*, const QString& title, const QString& initialDir) override {
        folderRequests.push_back({title, initialDir});
        return NextAnswer(folderAnswers, QString(), "folder dialog");
    }
    std::int32_t ShowColorDialog(QWidget*, std::int32_t initialColour) override {
        colourRequests.push_back(initialColour);
        return NextAnswer(colourAnswers, std::int32_t{-1}, "colour picker");
    }
    std::optional<FontChoice> ShowFontDialog(QWidget*, const FontRequest& request) override {
        fontRequests.push_back(request);
        return NextAnswer(fontAnswers, std::optional<FontChoice>{}, "font picker");
    }

    std::vector<Message> messages;
    std::deque<MessageAnswer> answers;
    std::vector<OpenDialogRequest> openRequests;
    QString openAnswer; // empty: cancelled
    std::vector<SaveDialogRequest> saveRequests;
    std::deque<QString> saveAnswers; // empty: cancelled
    struct FolderRequest {
        QString title;
        QString initialDir;
    };
    std::vector<FolderRequest> folderRequests;
    std::deque<QString> folderAnswers; // empty: cancelled
    std::vector<std::int32_t> colourRequests;
    std::deque<std::int32_t> colourAnswers; // -1: cancelled
    std::vector<FontRequest> fontRequests;
    std::deque<std::optional<FontChoice>> fontAnswers;

private:
    template <typename T> T NextAnswer(std::deque<T>& script, T cancelled, const char* what) {
        if (script.empty()) {
            if (unscripted_ == Unscripted::Fail) {
                ADD_FAILURE() << "unexpected " << what;
            }
            return cancelled;
        }
        T answer = script.front();
        script.pop_front();
        return answer;
    }

    Unscripted unscripted_;
};

} // namespace zembro::testing
