// The source box Text1: the text the count reads and writes, with CR LF line ends in and out,
// a kept copy of a text the engine handed over, the load of a file and the drop of files.
#pragma once

#include "platform/SourceEncoding.h"
#include "platform/TextFile.h"

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace zembro {

class SourceBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SourceBox(QWidget* parent);

    // The whole text, every line end as CR LF.
    std::u16string Text() const;
    // The text as Text gives it, from the kept copy when there is one (storage stays alone),
    // otherwise built into storage. Valid until the box changes.
    std::u16string_view BorrowText(std::u16string& storage) const;
    // The text as Text gives it, into text, for a caller that keeps it: the kept copy is
    // handed over when there is one (the document stays as it is, so the box's text does not
    // change), otherwise the text is built.
    void TakeText(std::u16string& text);
    bool IsTextEmpty() const;
    // Replaces the whole text; CR LF and a lone CR each end a line. A copy is kept, as
    // AdoptText keeps its text.
    void SetText(std::u16string_view text);
    // SetText for a text the caller no longer needs: kept as the copy Text reads when the box
    // gives it back unchanged.
    void AdoptText(std::u16string&& text);

    struct LoadOutcome {
        platform::FileError error;
        platform::TextEncoding encoding = platform::TextEncoding::Cp932;
    };

    // Reads the file the name's bytes path name and puts it into the box: a header line naming
    // the file as shown (its stars follow headerColumn), the ruler, then the file decoded in
    // the encoding that encoding gives for it. afterRead runs between the read and the change
    // of the box, with the read's outcome; a file that cannot be read leaves the two header
    // lines alone.
    LoadOutcome LoadFile(const std::string& path, platform::EncodingChoice encoding,
                         int headerColumn,
                         const std::function<void(const platform::FileError&)>& afterRead);

    // Where the text of column 1 begins, in pixels from the box's left edge.
    double TextInsetPixels() const;

    // For a window that may never be shown (a batch count): from here on an adopted text that
    // the box would give back unchanged is held outside the document, which a text only
    // counted does not need, until the box is first shown.
    void HoldTextOffScreen();

signals:
    // A list of local files was dropped on the box: the first of them, its name's bytes.
    void FileDropped(const std::string& path);

protected:
    // Only lists of local files may be dropped; every other drag is refused. Keyboard paste
    // of text still works.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A paste over the whole text (the first activation selects it all, so that a paste
    // replaces the welcome text) makes the pasted text the box's: it is kept beside the
    // document, as a loaded file's text is.
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool AcceptFileList(QDropEvent* event);
    // True when the kept text is there and is what the box gives back.
    bool HasKeptText() const;
    void DropKeptText() const;

    // Kept from the last adopted text until the box changes: the box holds 100,000-line
    // listings, and building the text anew out of the box costs a pass over it. Checked at
    // its first read; mutable, since a read may find it is not what the box gives back.
    mutable std::u16string keptText_;
    mutable bool hasKeptText_ = false;
    mutable bool keptTextChecked_ = false;
    bool holdOffScreen_ = false;
    // The kept text is the box's text and the document still holds an earlier one.
    bool heldOutsideDocument_ = false;
};

} // namespace zembro
