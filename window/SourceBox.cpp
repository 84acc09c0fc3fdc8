#include "window/SourceBox.h"

#include "engine/SourceText.h"
#include "platform/ByteScan.h"
#include "ui/FileNames.h"
#include "ui/QtText.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

namespace zembro {

namespace {

// True when the box gives this text back unchanged: every CR is part of a CR LF, and nothing
// else in it is a line or block end to the box (LF, U+2028, U+2029, U+FDD0, U+FDD1).
bool IsTextKeptAsGiven(std::u16string_view text) {
    // Most lines hold no unit at or below CR, nor from U+2028 up, and those need no closer look.
    constexpr char16_t kAboveCr = u'\r' + 1;
    constexpr char16_t kBeforeLineSeparator = u'\u2027';
    for (std::size_t i = platform::FindUnitOutside(text, 0, kAboveCr, kBeforeLineSeparator);
         i < text.size(); i = platform::FindUnitOutside(text, i, kAboveCr, kBeforeLineSeparator)) {
        const char16_t ch = text[i];
        if (ch == u'\r') {
            if (i + 1 >= text.size() || text[i + 1] != u'\n') {
                return false;
            }
            i += 2;
        } else if (ch == u'\n' || ch == u'\u2028' || ch == u'\u2029' || ch == u'\uFDD0' ||
                   ch == u'\uFDD1') {
            return false;
        } else {
            ++i;
        }
    }
    return true;
}

// Where the raw text of the box ends a line at or after from (raw.size() when it does not): a
// block's end, or a line break typed or pasted inside a block.
std::size_t FindBoxLineEnd(std::u16string_view raw, std::size_t from) {
    // No unit between LF and U+2028 ends a line: those are passed eight at a time.
    constexpr char16_t kAfterLf = u'\n' + 1;
    constexpr char16_t kBeforeLineSeparator = u'\u2027';
    for (from = platform::FindUnitOutside(raw, from, kAfterLf, kBeforeLineSeparator);
         from < raw.size();
         from = platform::FindUnitOutside(raw, from + 1, kAfterLf, kBeforeLineSeparator)) {
        const char16_t ch = raw[from];
        if (ch == u'\n' || ch == char16_t{QChar::ParagraphSeparator} ||
            ch == char16_t{QChar::LineSeparator}) {
            return from;
        }
    }
    return raw.size();
}

} // namespace

SourceBox::SourceBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Text1"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    viewport()->setAcceptDrops(true);
    // Any edit of the box (typing, paste, undo) makes the kept copy of its text stale; a text
    // held outside the document stays the box's text, whatever happens to the document.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!heldOutsideDocument_) {
            DropKeptText();
        }
    });
}

std::u16string SourceBox::Text() const {
    if (HasKeptText()) {
        return keptText_;
    }
    // The raw text keeps U+00A0 (code page 932 0xA0), which toPlainText would make a blank.
    const QString plain = document()->toRawText();
    const std::u16string_view raw(reinterpret_cast<const char16_t*>(plain.constData()),
                                  static_cast<std::size_t>(plain.size()));
    // Counted first, so the text is written once into a buffer of its final size; the lines
    // between the ends go over whole.
    std::size_t lineEnds = 0;
    for (std::size_t i = FindBoxLineEnd(raw, 0); i < raw.size(); i = FindBoxLineEnd(raw, i + 1)) {
        ++lineEnds;
    }
    std::u16string text;
    text.reserve(raw.size() + lineEnds);
    std::size_t start = 0;
    for (std::size_t i = FindBoxLineEnd(raw, 0); i < raw.size(); i = FindBoxLineEnd(raw, i + 1)) {
        text.append(raw.substr(start, i - start)).append(u"\r\n");
        start = i + 1;
    }
    text.append(raw.substr(start));
    return text;
}

std::u16string_view SourceBox::BorrowText(std::u16string& storage) const {
    if (HasKeptText()) {
        return keptText_;
    }
    storage = Text();
    return storage;
}

void SourceBox::TakeText(std::u16string& text) {
    if (!heldOutsideDocument_ && HasKeptText()) {
        text.swap(keptText_);
        DropKeptText();
        return;
    }
    text = Text();
}

bool SourceBox::IsTextEmpty() const {
    if (heldOutsideDocument_) {
        return keptText_.empty();
    }
    // The box's text is megabytes; the document knows without building it.
    return document()->isEmpty();
}

void SourceBox::SetText(std::u16string_view text) {
    // The box takes CR LF and a lone CR each as one line break, as the engine's text has them,
    // so the text goes over in one block copy, kept for the next count as an adopted one. The
    // copy comes first: text may be a view of the kept text.
    AdoptText(std::u16string(text));
}

void SourceBox::AdoptText(std::u16string&& text) {
    std::u16string previous;
    previous.swap(keptText_);
    hasKeptText_ = false;
    if (holdOffScreen_ && IsTextKeptAsGiven(text)) {
        keptText_ = std::move(text);
        hasKeptText_ = true;
        keptTextChecked_ = true;
        heldOutsideDocument_ = true;
        return;
    }
    heldOutsideDocument_ = false;
    // The box copies the text into its document, so it is handed over without a copy of its
    // own; the kept text before it lives until the box has let go of it.
    setPlainText(QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                      static_cast<qsizetype>(text.size())));
    // Kept for the next count, which then reads it without building it out of the box again.
    // Whether the box gives it back unchanged is checked when it is first read, not here: the
    // box is on the screen sooner.
    keptText_ = std::move(text);
    hasKeptText_ = true;
    keptTextChecked_ = false;
}

void SourceBox::insertFromMimeData(const QMimeData* source) {
    const QTextCursor cursor = textCursor();
    const bool replacesAll =
        cursor.selectionStart() == 0 && cursor.selectionEnd() >= document()->characterCount() - 1;
    QPlainTextEdit::insertFromMimeData(source); // the edit drops any kept text
    if (!replacesAll || source == nullptr || !source->hasText()) {
        return;
    }
    // The box reads CR LF, a lone CR and LF each as one line break, as the normalised text has
    // them; a text with other breaks is read out of the box.
    const QString text = source->text();
    std::u16string pasted = NormaliseLineEnds(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    if (!IsTextKeptAsGiven(pasted)) {
        return;
    }
    // Each CR LF is one break in the document: the kept text must give back as many units as
    // the document holds, or the document is read.
    const auto breaks = static_cast<qsizetype>(std::count(pasted.begin(), pasted.end(), u'\r'));
    if (static_cast<qsizetype>(pasted.size()) - breaks != document()->characterCount() - 1) {
        return;
    }
    keptText_ = std::move(pasted);
    hasKeptText_ = true;
    keptTextChecked_ = true;
    heldOutsideDocument_ = false;
}

bool SourceBox::HasKeptText() const {
    if (hasKeptText_ && !keptTextChecked_) {
        keptTextChecked_ = true;
        if (!IsTextKeptAsGiven(keptText_)) {
            DropKeptText();
        }
    }
    return hasKeptText_;
}

void SourceBox::DropKeptText() const {
    hasKeptText_ = false;
    std::u16string().swap(keptText_);
}

SourceBox::LoadOutcome
SourceBox::LoadFile(const std::string& path, platform::EncodingChoice encoding, int headerColumn,
                    const std::function<void(const platform::FileError&)>& afterRead) {
    LoadOutcome outcome;
    std::string bytes;
    outcome.error = platform::ReadUserFile(path, bytes);
    if (outcome.error) {
        bytes.clear();
    }
    afterRead(outcome.error);
    // Decoded and normalised in one pass; the bytes go before the box takes its copy.
    LoadedSourceText loaded = BuildLoadedSourceTextFromFile(
        platform::DecodeFileNameForDisplay(path), bytes, encoding, headerColumn);
    std::string().swap(bytes);
    outcome.encoding = loaded.encoding;
    AdoptText(std::move(loaded.text));
    return outcome;
}

void SourceBox::HoldTextOffScreen() {
    holdOffScreen_ = true;
}

void SourceBox::showEvent(QShowEvent* event) {
    holdOffScreen_ = false;
    if (heldOutsideDocument_) {
        // The held text goes into the document and stays kept for the next count.
        std::u16string held;
        held.swap(keptText_);
        hasKeptText_ = false;
        heldOutsideDocument_ = false;
        setPlainText(QString::fromRawData(reinterpret_cast<const QChar*>(held.data()),
                                          static_cast<qsizetype>(held.size())));
        keptText_ = std::move(held);
        hasKeptText_ = true;
        keptTextChecked_ = true;
    }
    QPlainTextEdit::showEvent(event);
}

double SourceBox::TextInsetPixels() const {
    return frameWidth() + document()->documentMargin();
}

bool SourceBox::AcceptFileList(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    bool isFileList = data != nullptr && data->hasUrls() && !data->urls().isEmpty();
    if (isFileList) {
        for (const QUrl& url : data->urls()) {
            isFileList = isFileList && url.isLocalFile();
        }
    }
    if (!isFileList) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void SourceBox::dragEnterEvent(QDragEnterEvent* event) {
    AcceptFileList(event);
}

void SourceBox::dragMoveEvent(QDragMoveEvent* event) {
    AcceptFileList(event);
}

void SourceBox::dropEvent(QDropEvent* event) {
    if (AcceptFileList(event)) {
        emit FileDropped(FileNameBytes(event->mimeData()->urls().first()));
    }
}

} // namespace zembro
