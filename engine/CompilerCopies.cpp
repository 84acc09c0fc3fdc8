/*
 * Records which file and line each line handed to the reader came from, and words what the log
 * says about COPY statements and rejected lines. While the source is read, each line's origin goes
 * into LineOrigins::Add in reading order; later LineOrigins::Of turns a reader line number back
 * into an origin. The text functions keep no state: they join fixed pieces from the engine's texts
 * with names, paths and numbers. A copybook is referred to by its index in the list of shown
 * paths, and a negative index means the source itself.
 */
#include "engine/CompilerCopies.h"

#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "platform/SourceEncoding.h"

#include <algorithm>

namespace zembro::compiler {

namespace {

// Whether origin is the line after the run's last line, in the same file and copy.
bool Follows(const copybook::LineOrigin& runStart, std::int32_t linesInRun,
             const copybook::LineOrigin& origin) {
    if (origin.copybook != runStart.copybook || origin.depth != runStart.depth ||
        origin.line != runStart.line + linesInRun) {
        return false;
    }
    // The source's own lines count on together; a copy's lines all stand at its COPY's line.
    return runStart.copybook < 0 ? origin.sourceLine == runStart.sourceLine + linesInRun
                                 : origin.sourceLine == runStart.sourceLine;
}

// The name as a COPY statement writes it: a quoted name gets its quotes back, and a library
// follows after OF, as in "CUST" OF LIB.
std::u16string NameText(const copybook::CopybookName& name) {
    std::u16string text = name.quoted ? u"\"" + name.name + u"\"" : name.name;
    if (!name.library.empty()) {
        text += u" OF ";
        text += name.library;
    }
    return text;
}

} // namespace

void LineOrigins::Add(const copybook::LineOrigin& origin) {
    ++count_;
    if (!runs_.empty() && Follows(runs_.back().origin, count_ - runs_.back().first, origin)) {
        return;
    }
    runs_.push_back(Run{count_, origin});
}

copybook::LineOrigin LineOrigins::Of(std::int32_t readerLine) const {
    auto after =
        std::upper_bound(runs_.begin(), runs_.end(), readerLine,
                         [](std::int32_t line, const Run& run) { return line < run.first; });
    if (after == runs_.begin()) {
        // No run starts at or before this line, so it is taken as the source's own line of the
        // same number.
        return copybook::LineOrigin{-1, readerLine, readerLine, 0};
    }
    const Run& run = *(after - 1);
    copybook::LineOrigin origin = run.origin;
    const std::int32_t step = readerLine - run.first;
    origin.line += step;
    // Must mirror Follows, which decides what a run may hold.
    if (origin.copybook < 0) {
        origin.sourceLine += step;
    }
    return origin;
}

std::u16string CopybookPathText(const std::string& path) {
    return platform::DecodeFileNameForDisplay(path);
}

std::u16string CopyNoteText(const copybook::CopyNote& note,
                            const std::vector<std::u16string>& copybooks) {
    std::u16string text = u"COPY " + NameText(note.name);
    text += texts::kTextCopyArrow;
    if (note.problem) {
        text += CopyProblemText(note);
    } else if (note.copybook >= 0 && static_cast<std::size_t>(note.copybook) < copybooks.size()) {
        text += copybooks[static_cast<std::size_t>(note.copybook)];
    }
    // The tail names where the COPY itself is written, so only a COPY inside a copybook gets one.
    if (note.origin.copybook >= 0 &&
        static_cast<std::size_t>(note.origin.copybook) < copybooks.size()) {
        text += texts::kTextCopyInBookHead;
        text += copybooks[static_cast<std::size_t>(note.origin.copybook)];
        text += u' ';
        AppendDecimal(text, note.origin.line);
        text += texts::kTextCopyInBookTail;
    }
    return text;
}

std::u16string RejectReasonText(RejectReason reason, std::int32_t startColumn) {
    switch (reason) {
    case RejectReason::Indicator: {
        std::u16string text(texts::kTextReasonIndicatorHead);
        AppendDecimal(text, startColumn);
        text += texts::kTextReasonIndicatorTail;
        return text;
    }
    case RejectReason::NotExpanded:
        return std::u16string(texts::kTextReasonNotExpanded);
    case RejectReason::NoPeriod:
        return std::u16string(texts::kTextReasonNoPeriod);
    case RejectReason::NulCharacter:
        return std::u16string(texts::kTextReasonNul);
    case RejectReason::Level:
        break;
    }
    return std::u16string(texts::kTextReasonLevel);
}

std::u16string CopyProblemText(const copybook::CopyNote& note) {
    // A note without a problem is worded as malformed too, so the switch below can dereference it.
    if (!note.problem || *note.problem == copybook::CopyProblem::Malformed) {
        return std::u16string(texts::kTextCopyMalformed) +
               std::u16string(texts::kTextCopyRejectTail);
    }
    std::u16string text(texts::kTextCopybookHead);
    switch (*note.problem) {
    case copybook::CopyProblem::NotFound:
        text += NameText(note.name);
        text += texts::kTextCopyNotFound;
        if (note.searched.empty()) {
            text += texts::kTextCopyNoFolder;
        }
        for (std::size_t i = 0; i < note.searched.size(); ++i) {
            if (i > 0) {
                text += u"; ";
            }
            // An empty folder shows as a dot: an empty one and lib give ".; lib".
            text += note.searched[i].empty() ? u"." : CopybookPathText(note.searched[i]);
        }
        break;
    case copybook::CopyProblem::Unreadable:
        text += NameText(note.name);
        text += texts::kTextCopyUnreadable;
        // Here detail is a UTF-8 message; in the cases below it is a path.
        text += platform::Utf16FromUtf8(note.detail);
        break;
    case copybook::CopyProblem::Recursive:
        text += CopybookPathText(note.detail);
        text += texts::kTextCopyRecursive;
        break;
    case copybook::CopyProblem::TooDeep:
        text += CopybookPathText(note.detail);
        text += texts::kTextCopyTooDeep;
        break;
    case copybook::CopyProblem::TooMuchText:
        text += CopybookPathText(note.detail);
        text += texts::kTextCopyTooMuch;
        break;
    case copybook::CopyProblem::Malformed:
        break;
    }
    text += texts::kTextCopyRejectTail;
    return text;
}

std::u16string CopiedMark(const std::u16string& copybook, std::int32_t line) {
    std::u16string text(texts::kTextCopiedHead);
    text += copybook;
    text += u' ';
    AppendDecimal(text, line);
    text += texts::kTextCopiedTail;
    return text;
}

} // namespace zembro::compiler
