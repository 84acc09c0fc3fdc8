// Every modal box and system dialog of the program goes through this one interface. The real
// one shows Qt dialogs; tests install a scripted one that answers and records what was asked.
#pragma once

#include "platform/MessageBox.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace zembro {

struct OpenDialogRequest {
    QString filter;     // the filter pairs, Windows form: "Name(*.A;*.B)\0*.A;*.B\0...\0\0"
    QString initialDir; // the folder the dialog starts in
    QString title;
    unsigned flags = 0; // the OFN_* flag word
    QString defaultExt;
};

struct SaveDialogRequest {
    QString filter;      // Qt form: "CSV (*.csv)"
    QString initialPath; // the folder and the name the dialog proposes
    QString title;
    QString defaultExt; // added to a name typed without one
};

// A confirmed font choice, as the font picker reports it.
struct FontChoice {
    QString faceName;
    int size = 0; // whole points
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    std::int32_t colour = 0; // colour reference 0x00BBGGRR or system colour
};

struct FontRequest {
    QString faceName;
    std::int32_t colour = 0;
    int size = 9;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // A modal message box titled "Zembro".
    virtual MessageAnswer ShowMessage(QWidget* owner, const QString& text, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    // The chosen path, or an empty string when cancelled.
    virtual QString ShowOpenDialog(QWidget* owner, const OpenDialogRequest& request) = 0;
    // The path to save to, or an empty string when cancelled.
    virtual QString ShowSaveDialog(QWidget* owner, const SaveDialogRequest& request) = 0;
    // The chosen folder, or an empty string when cancelled.
    virtual QString ShowFolderDialog(QWidget* owner, const QString& title,
                                     const QString& initialDir) = 0;
    // The chosen colour reference, or -1 when cancelled.
    virtual std::int32_t ShowColorDialog(QWidget* owner, std::int32_t initialColour) = 0;
    // The choice, or nothing when cancelled.
    virtual std::optional<FontChoice> ShowFontDialog(QWidget* owner,
                                                     const FontRequest& request) = 0;
};

// A box with nobody to answer it (no display, a batch run): its text on standard error after
// "Zembro: ", its lines ended by LF, answered with its default button (Yes or OK).
MessageAnswer ReportMessageOnStandardError(const QString& text, MessageButtons buttons);

// The seam every window uses; the real Qt dialogs unless a test has installed its own.
DialogSeam& Dialogs();
// Installs a seam (tests); nullptr restores the real dialogs. Not owned.
void SetDialogs(DialogSeam* seam);

} // namespace zembro
