// Start-up with the command line, batch mode, shutdown, first activation and the Help menu.
#include "cli/CommandLine.h"
#include "platform/Program.h"
#include "platform/SourceEncoding.h"
#include "platform/TextFile.h"
#include "settings/SettingsIO.h"
#include "ui/DialogSeam.h"
#include "ui/QtText.h"
#include "window/CountCommand.h"
#include "window/LayoutView.h"
#include "window/SourceBox.h"
#include "window/WindowTexts.h"
#include "window/ZembroF1.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <memory>

namespace zembro {
namespace {

constexpr std::string_view kDebugStartText = "DEBUG MODE START !!";
constexpr std::string_view kVersionHead = "Zembro        Version ";

} // namespace

QString ZembroF1::VersionBoxText() {
    const QString crlf = QStringLiteral("\r\n");
    return FromUtf8(kVersionHead) + QString::number(platform::kVersion.major) + u'.' +
           QString::number(platform::kVersion.minor) + u'.' +
           QString::number(platform::kVersion.revision) + crlf + FromUtf8(platform::kDescription) +
           crlf + crlf + FromUtf8(platform::kLegalNotice) + crlf + crlf +
           FromUtf8(platform::kHomePage);
}

bool ZembroF1::StartUp(const std::string& argumentText) {
    // Each step after the first is guarded: one that fails is skipped without a message.
    firstActivate_ = true;
    platform::RemoveFile(platform::AddTrailingBackslash(programFolder_) + "Zembro.log");
    TakeCurrentSizeAsMinimum();
    LoadSettings(*this, settings_, SettingsFilePath(programFolder_), programFolder_);
    ResetInputText();

    RunState& state = CountEngine().State();
    const CommandLine command = ParseCommandLine(argumentText);
    switch (command.kind) {
    case CommandLine::Kind::Debug:
        Dialogs().ShowMessage(this, FromUtf8(kDebugStartText), MessageIcon::Warning,
                              MessageButtons::Ok);
        state.DebugMode = true;
        menuDebug_->setChecked(true);
        return true;
    case CommandLine::Kind::Empty:
        state.DebugMode = false;
        return true;
    case CommandLine::Kind::Batch:
        state.DebugMode = false;
        // The window is closed after the count, before it is shown: a text put into the box
        // is only counted, so the box builds no document of it.
        box_->HoldTextOffScreen();
        // The list records the name as shown; the file opens by the bytes.
        count_->BeginBatch(platform::DecodeFileNameForDisplay(command.path));
        break;
    case CommandLine::Kind::Path:
        state.DebugMode = false;
        Dialogs().ShowMessage(this, FromView(platform::DecodeFileNameForDisplay(command.path)),
                              MessageIcon::None, MessageButtons::Ok);
        break;
    }
    if (BatchMode()) {
        // Only counted: the file is read as the count goes, never held as the box's text. A
        // path that cannot be loaded (missing, a folder, unreadable) is no count: no list line,
        // the reason on standard error, and the run fails.
        if (LoadBatchSourceFile(command.path)) {
            // The count appends the list line and closes the window.
            StartCount();
        } else {
            close();
        }
        return !closed_;
    }
    if (platform::PathExists(command.path)) {
        LoadSourceFile(command.path);
    }
    return !closed_;
}

void ZembroF1::HandleActivation() {
    if (!firstActivate_ || !isActiveWindow()) {
        return;
    }
    firstActivate_ = false;
    // The whole text is selected, so a paste replaces the welcome text; the caret stays at the
    // start (the selection runs back to it), so the box shows the top of the text.
    QTextCursor cursor(box_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
    box_->setFocus();
}

void ZembroF1::SaveSettingsOnce() {
    if (closed_) {
        return;
    }
    closed_ = true;
    SaveSettings(*this, settings_, SettingsFilePath(programFolder_));
}

void ZembroF1::ShowReadme() {
    // The viewer is the desktop's; a failure stays silent.
    QDesktopServices::openUrl(QUrl::fromLocalFile(
        FromUtf8(platform::FindReadme(programFolder_, platform::ExecutablePath()))));
}

void ZembroF1::ShowHomePage() {
    QDesktopServices::openUrl(QUrl(FromUtf8(platform::kHomePage)));
}

void ZembroF1::ShowVersion() {
    Dialogs().ShowMessage(this, VersionBoxText(), MessageIcon::Information, MessageButtons::Ok);
}

} // namespace zembro
