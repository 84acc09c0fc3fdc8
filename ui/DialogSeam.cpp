/*
 * Shows the program's message boxes and its file, folder, colour and font dialogs through one
 * replaceable object. Dialogs() hands out the seam last given to SetDialogs or, when there is
 * none, a single Qt-backed object. That object tests the platform before it shows a message, file
 * or folder dialog: offscreen it writes a line to standard error and answers at once. Colour and
 * font requests go straight to the pickers. The installed pointer is the only state kept between
 * calls.
 */
#include "ui/DialogSeam.h"

#include "ui/FileFilter.h"
#include "ui/Pickers.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace zembro {

namespace {

// On the offscreen platform nobody can answer a dialog: boxes go to standard error and take
// their default answer, so a batch run or a test never waits.
bool IsOffscreen() {
    // The name is known only once the QGuiApplication exists, so it is asked for on each call
    // rather than stored.
    return QGuiApplication::platformName() == QStringLiteral("offscreen");
}

// A file dialog with no display to show it on: said on standard error, and cancelled.
void ReportCancelledFileDialog(const QString& title) {
    std::fprintf(stderr, "Zembro: %s (no display: cancelled)\n", title.toLocal8Bit().constData());
}

// Runs a file dialog of the given mode; the chosen file, or an empty text when cancelled.
QString RunFileDialog(QFileDialog& dialog, QFileDialog::FileMode fileMode,
                      QFileDialog::AcceptMode acceptMode, const QString& defaultExt) {
    dialog.setFileMode(fileMode);
    dialog.setAcceptMode(acceptMode);
    // The folder dialog passes an empty extension, which leaves Qt's suffix unset.
    if (!defaultExt.isEmpty()) {
        dialog.setDefaultSuffix(defaultExt);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// CR LF must be replaced first: "A\r\nB\rC" becomes "A\nB\nC". Turning each CR into LF first would
// leave two line ends after A.
QString DisplayText(const QString& text) {
    QString display = text;
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    display.replace(u'\r', u'\n');
    return display;
}

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        // No icon leaves the switch and shares the NoIcon result with a value outside the
        // enumeration.
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageAnswer ReportMessageOnStandardError(const QString& text, MessageButtons buttons) {
    std::fprintf(stderr, "Zembro: %s\n", DisplayText(text).toLocal8Bit().constData());
    std::fflush(stderr);
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

namespace {

class QtDialogs final : public DialogSeam {
public:
    MessageAnswer ShowMessage(QWidget* owner, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override {
        if (IsOffscreen()) {
            return ReportMessageOnStandardError(text, buttons);
        }
        QMessageBox box(QtIcon(icon), QStringLiteral("Zembro"), DisplayText(text),
                        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                         : QMessageBox::Ok,
                        owner);
        box.setDefaultButton(buttons == MessageButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
        const int result = box.exec();
        if (buttons == MessageButtons::YesNo) {
            // Anything but Yes counts as No, so a box dismissed without a choice declines, whereas
            // offscreen the same question is answered Yes.
            return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
        }
        return MessageAnswer::Ok;
    }

    QString ShowOpenDialog(QWidget* owner, const OpenDialogRequest& request) override {
        if (IsOffscreen()) {
            ReportCancelledFileDialog(request.title);
            return {};
        }
        // Open requests carry the Windows filter form and need converting; save requests already
        // hold Qt's form and pass theirs unchanged.
        QFileDialog dialog(owner, request.title, request.initialDir,
                           QtFilterFromWindowsFilter(request.filter));
        // The names carry their patterns as Windows shows them; Qt's any-case ones stay hidden.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        return RunFileDialog(dialog, QFileDialog::ExistingFile, QFileDialog::AcceptOpen,
                             request.defaultExt);
    }

    QString ShowSaveDialog(QWidget* owner, const SaveDialogRequest& request) override {
        if (IsOffscreen()) {
            ReportCancelledFileDialog(request.title);
            return {};
        }
        QFileDialog dialog(owner, request.title, request.initialPath, request.filter);
        return RunFileDialog(dialog, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                             request.defaultExt);
    }

    QString ShowFolderDialog(QWidget* owner, const QString& title,
                             const QString& initialDir) override {
        if (IsOffscreen()) {
            ReportCancelledFileDialog(title);
            return {};
        }
        QFileDialog dialog(owner, title, initialDir);
        // Qt heeds this option only in Directory mode, which RunFileDialog sets before the dialog
        // runs.
        dialog.setOption(QFileDialog::ShowDirsOnly);
        return RunFileDialog(dialog, QFileDialog::Directory, QFileDialog::AcceptOpen, {});
    }

    std::int32_t ShowColorDialog(QWidget* owner, std::int32_t initialColour) override {
        // The result is passed on as it is, so the -1 for a cancel has to come from the picker.
        return RunColorPicker(owner, initialColour);
    }

    std::optional<FontChoice> ShowFontDialog(QWidget* owner, const FontRequest& request) override {
        return RunFontPicker(owner, request);
    }
};

// Built on the first call that finds no seam installed, then kept until the program ends.
QtDialogs& RealDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}

DialogSeam* g_installed = nullptr;

} // namespace

// The choice is made per call, so a reference kept by a caller does not follow a later SetDialogs.
DialogSeam& Dialogs() {
    return g_installed != nullptr ? *g_installed : RealDialogs();
}

// The seam must stay alive until it is replaced or cleared. Installs do not nest: nullptr brings
// back the Qt dialogs, not the seam before.
void SetDialogs(DialogSeam* seam) {
    g_installed = seam;
}

} // namespace zembro
