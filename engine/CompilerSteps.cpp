// The compiler counting rules' own reading of Steps 2 and 3, run inside the steps' one skeleton
// (engine/StepFiles.cpp): the same work files (entries in wkZembro.002, their start lines in
// wkZembro.003, the listing in wkZembro.004), the same log sections and count lines, the same
// listing; what differs is how the source is read (CompilerSource.h) and how the entries are
// sized and placed (CompilerRules.h).
#include "engine/CompilerCopies.h"
#include "engine/CompilerRules.h"
#include "engine/CompilerSource.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/Layout.h"
#include "engine/PicSize.h"
#include "engine/Saturating.h"
#include "platform/CopyLibrary.h"
#include "platform/Cp932.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

namespace zembro {

namespace {

using compiler::EntryRole;
using compiler::PlacedEntry;

// "size Byte", or "size x count = total Byte".
void AppendSizes(std::u16string& out, std::int64_t size, std::int64_t occurs) {
    if (occurs != 1) {
        AppendDecimal(out, size);
        out += u" x ";
        AppendDecimal(out, occurs);
        out += u" = ";
    }
    AppendDecimal(out, SaturatingMultiply(size, occurs));
    out += u" Byte";
}

// The decision written after an entry's log line.
std::u16string Annotation(const PlacedEntry& placed) {
    std::u16string out;
    switch (placed.role) {
    case EntryRole::Condition:
        return std::u16string(texts::kTextConditionName);
    case EntryRole::Renames:
        out.assign(texts::kTextRenames);
        AppendSizes(out, placed.size, 1);
        return out;
    case EntryRole::Group:
        out.assign(texts::kTextGroup);
        out += u"  ";
        AppendSizes(out, placed.size, placed.occurs);
        break;
    case EntryRole::Elementary:
    case EntryRole::Unsized:
        out.assign(texts::kTextSizeArrow);
        AppendSizes(out, placed.size, placed.occurs);
        if (placed.usage != compiler::Usage::Display) {
            out += u"  ";
            out += compiler::UsageName(placed.usage);
        }
        break;
    }
    if (placed.slackBefore > 0) {
        out += texts::kTextSlackBefore;
        AppendDecimal(out, placed.slackBefore);
        out += u" Byte";
    }
    if (placed.slackAfter > 0) {
        out += texts::kTextSlackAfter;
        AppendDecimal(out, placed.slackAfter);
        out += u" Byte";
    }
    if (placed.redefines) {
        out += texts::kTextRedefined;
    }
    return out;
}

// The note of the layout export's row; unnamed: an entry without a name (a FILLER).
std::u16string RulingNote(const PlacedEntry& placed, bool unnamed) {
    std::u16string note;
    const auto add = [&](std::u16string_view text) {
        if (!note.empty()) {
            note += u"; ";
        }
        note += text;
    };
    const auto addBytes = [&](std::u16string_view head, std::int64_t bytes) {
        std::u16string text(head);
        AppendDecimal(text, bytes);
        text += u" slack bytes";
        add(text);
    };
    if (unnamed) {
        add(u"no name: a FILLER");
    }
    switch (placed.role) {
    case EntryRole::Condition:
        add(u"condition name, no storage");
        break;
    case EntryRole::Renames:
        add(u"renames, no storage of its own");
        break;
    case EntryRole::Unsized:
        add(u"no size: 0 bytes");
        break;
    default:
        break;
    }
    if (placed.slackBefore > 0) {
        addBytes(u"SYNC: ", placed.slackBefore);
    }
    if (placed.slackAfter > 0) {
        addBytes(u"table entry ends with ", placed.slackAfter);
    }
    if (placed.redefines) {
        add(!placed.redefinesFound     ? u"redefined entry not found"
            : placed.redefinesAdjacent ? u"redefines"
                                       : u"redefines an entry it does not directly follow: "
                                         u"rejected by the compiler");
    }
    return note;
}

// The entry's name as written (FILLER too); empty for an entry without one, whose word after
// the level number is a clause's.
std::u16string EntryName(std::u16string_view text, const compiler::EntryClauses& clauses) {
    compiler::EntryWordReader words(text);
    words.Advance();
    const std::u16string_view name = words.Word();
    if (name.empty() || (clauses.name.empty() && !platform::EqualsAsciiNoCase(name, u"FILLER"))) {
        return std::u16string();
    }
    return std::u16string(name);
}

// The line of wkZembro.002 before the entries of a file description's record area ("FD 2"),
// or after them ("FD 0"): no entry begins with a letter.
constexpr std::u16string_view kFileAreaMark = u"FD ";

// Each entry into wkZembro.002, the line of the source it starts on (for a copied entry the
// line of its COPY statement) into wkZembro.003, and with the log on its log line under the
// number of the line it ends on, each COPY statement's line before the entries it copied.
// Where the entries enter or leave a file description's record area, a mark line goes into
// both files first. Returns each entry's origin.
std::vector<copybook::LineOrigin>
WriteSourceEntries(const std::vector<compiler::SourceEntry>& sourceEntries,
                   const compiler::ExpandedReading& reading, Step2Files& files,
                   platform::TextFileWriter* log, std::u16string& scratch) {
    std::vector<copybook::LineOrigin> origins;
    origins.reserve(sourceEntries.size());
    std::size_t nextCopy = 0;
    const auto logCopies = [&](std::int32_t linesRead) {
        for (; nextCopy < reading.copies.size() && reading.copies[nextCopy].linesRead < linesRead;
             ++nextCopy) {
            const copybook::CopyNote& note = reading.copies[nextCopy].note;
            if (log != nullptr) {
                MarkWithNumber(scratch, note.origin.sourceLine,
                               compiler::CopyNoteText(note, reading.copybooks));
                log->WriteLine(scratch);
            }
        }
    };
    std::int32_t fileArea = 0;
    for (const compiler::SourceEntry& entry : sourceEntries) {
        const copybook::LineOrigin origin = reading.origins.Of(entry.startLine);
        origins.push_back(origin);
        if (entry.fileArea != fileArea) {
            fileArea = entry.fileArea;
            scratch.assign(kFileAreaMark);
            AppendDecimal(scratch, fileArea);
            files.entries.WriteLine(scratch);
            WriteStartLine(files.startLines, origin.sourceLine);
        }
        files.entries.WriteLine(entry.text);
        WriteStartLine(files.startLines, origin.sourceLine);
        if (log != nullptr) {
            logCopies(entry.startLine);
            MarkWithNumber(scratch, reading.origins.Of(entry.endLine).sourceLine, entry.text);
            if (origin.copybook >= 0) {
                scratch += compiler::CopiedMark(
                    reading.copybooks[static_cast<std::size_t>(origin.copybook)], origin.line);
            }
            log->WriteLine(scratch);
        }
    }
    logCopies(INT32_MAX);
    return origins;
}

// Each rejected line as read under the number of its line in the source, then the reason it
// was rejected (with the copybook and line of a copied one); then each COPY statement that
// copied nothing.
void WriteRejectedLines(const std::vector<compiler::SourceReject>& rejects,
                        const compiler::ExpandedReading& reading, std::int32_t startColumn,
                        RejectionFile& rejected) {
    for (const compiler::SourceReject& reject : rejects) {
        const copybook::LineOrigin origin = reading.origins.Of(reject.line);
        std::u16string reason = compiler::RejectReasonText(reject.reason, startColumn);
        if (origin.copybook >= 0) {
            reason += compiler::CopiedMark(
                reading.copybooks[static_cast<std::size_t>(origin.copybook)], origin.line);
        }
        rejected.WriteText(origin.sourceLine, reject.raw, reason);
    }
    for (const compiler::MetCopy& copy : reading.copies) {
        if (copy.note.problem) {
            std::u16string reason = compiler::CopyProblemText(copy.note);
            const std::int32_t book = copy.note.origin.copybook;
            if (book >= 0 && static_cast<std::size_t>(book) < reading.copybooks.size()) {
                // A COPY statement inside a copybook: where it is written.
                reason += compiler::CopiedMark(reading.copybooks[static_cast<std::size_t>(book)],
                                               copy.note.origin.line);
            }
            rejected.WriteText(copy.note.origin.sourceLine, copy.note.raw, reason);
        }
    }
}

bool HasCopyProblem(const compiler::ExpandedReading& reading) {
    return std::any_of(reading.copies.begin(), reading.copies.end(),
                       [](const compiler::MetCopy& copy) { return copy.note.problem.has_value(); });
}

// The counts of Step 2's section of the log.
Step2LogCounts SourceLogCounts(const compiler::SourceCounts& counts) {
    const std::int64_t invalid =
        static_cast<std::int64_t>(counts.ignoredLines) + counts.indicatorRejected;
    return {counts.lines,   counts.lines - invalid,   invalid,
            counts.entries, counts.indicatorRejected, counts.entriesRejected};
}

// The entries of wkZembro.002 up to the end marker, with their start lines and the record
// areas of file descriptions they are in.
struct StoredEntries {
    std::u16string text;                    // the entries' texts one after the other
    std::vector<std::u16string_view> texts; // each entry's, in text
    std::vector<std::int64_t> lines;
    std::vector<std::int32_t> fileAreas;
    bool markerSeen = false;
};

// Into stored (whose texts then point into it: it stays where it is).
void ReadStoredEntries(platform::TextLineReader& entryFile, platform::TextLineReader& startFile,
                       StoredEntries& stored) {
    std::u16string text;
    std::u16string lineText;
    std::int32_t fileArea = 0;
    std::vector<std::size_t> ends;
    while (entryFile.ReadLine(text)) {
        if (!startFile.ReadLine(lineText)) {
            lineText.clear();
        }
        if (text == texts::kEndMarker) {
            stored.markerSeen = true;
            break;
        }
        if (text.starts_with(kFileAreaMark)) {
            fileArea = static_cast<std::int32_t>(
                RoundedLeadingNumber(std::u16string_view(text).substr(kFileAreaMark.size())));
            continue;
        }
        stored.fileAreas.push_back(fileArea);
        stored.lines.push_back(RoundedLeadingNumber(lineText));
        stored.text += text;
        ends.push_back(stored.text.size());
    }
    stored.texts.reserve(ends.size());
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        stored.texts.push_back(std::u16string_view(stored.text).substr(start, end - start));
        start = end;
    }
}

std::vector<compiler::EntryClauses> ReadAllClauses(const std::vector<std::u16string_view>& texts) {
    std::vector<compiler::EntryClauses> clauses;
    clauses.reserve(texts.size());
    for (const std::u16string_view entry : texts) {
        clauses.push_back(compiler::ReadEntryClauses(entry));
    }
    return clauses;
}

// Follows the entries in order: a redefining entry and its members (up to the next entry of
// its level or a lower one) overlay an area; condition names and RENAMES stand outside it.
class OverlayTracker {
public:
    bool Overlays(std::int32_t level, bool redefines) {
        if (level != 88 && level <= redefiningLevel_) {
            redefiningLevel_ = 0;
        }
        if (redefines && redefiningLevel_ == 0) {
            redefiningLevel_ = level;
        }
        return redefiningLevel_ != 0 && level != 88 && level != 66;
    }

private:
    std::int32_t redefiningLevel_ = 0; // of the redefining entry whose members follow
};

// The row of one placed entry, as the walk places it.
LayoutRow PlacedRow(std::u16string_view text, std::int64_t line,
                    const compiler::EntryClauses& clauses, const PlacedEntry& placed,
                    bool overlays) {
    const bool storesItself =
        placed.role == EntryRole::Elementary || placed.role == EntryRole::Unsized;
    LayoutRow row;
    row.line = static_cast<std::int32_t>(line);
    row.level = clauses.level;
    row.name = EntryName(text, clauses);
    row.occurs = std::max<std::int64_t>(placed.occurs, 0);
    if (storesItself) {
        row.picture = clauses.picture;
    }
    if (clauses.level == kConditionLevel) {
        row.kind = LayoutRowKind::Condition;
    } else if (clauses.level == kRenamesLevel) {
        row.kind = LayoutRowKind::Renames;
        // A RENAMES entry stands where the area it names starts, when that area is there: its
        // place and length, its bytes counted once, there.
        if (placed.redefinesFound && placed.position > 0) {
            row.position = placed.position;
            row.length = placed.size;
        }
    } else {
        // A redefining entry and its members overlay an area.
        row.kind = overlays       ? LayoutRowKind::Redefines
                   : storesItself ? LayoutRowKind::Elementary
                                  : LayoutRowKind::Group;
        row.position = placed.position;
        row.length = placed.size;
        if (storesItself) {
            row.usage = compiler::UsageName(placed.usage);
        }
    }
    row.redefines = clauses.redefines;
    // A RENAMES entry's bytes are its record's: they are not counted again.
    row.counted = placed.role != EntryRole::Unsized && placed.role != EntryRole::Renames;
    row.note = RulingNote(placed, row.name.empty() && clauses.level != 0);
    return row;
}

// The entry's log line (with log; a copied entry's ends with copiedMark), then each reason its
// count is in doubt: no size, or a redefined or renamed entry that is not there. Returns whether it
// is in doubt.
bool LogPlacedEntry(platform::TextFileWriter* log, std::size_t index, std::u16string_view text,
                    const PlacedEntry& placed, std::u16string_view copiedMark,
                    std::u16string& scratch) {
    if (log != nullptr) {
        MarkWithNumber(scratch, static_cast<std::int64_t>(index) + 1, text);
        scratch += Annotation(placed);
        scratch += copiedMark;
        log->WriteLine(scratch);
    }
    bool inDoubt = false;
    const auto doubt = [&](std::u16string_view reason) {
        inDoubt = true;
        if (log != nullptr) {
            scratch.assign(texts::kTextReason);
            scratch += reason;
            log->WriteLine(scratch);
        }
    };
    if (placed.role == EntryRole::Unsized) {
        doubt(texts::kTextUnsized);
    }
    if (!placed.redefinesFound) {
        doubt(placed.role == EntryRole::Renames ? texts::kTextRenamedMissing
                                                : texts::kTextRedefinedMissing);
    } else if (!placed.redefinesAdjacent) {
        doubt(texts::kTextRedefinesNotAdjacent);
    }
    return inDoubt;
}

// The listing: each entry's position beside the line it starts on (the first entry of a line
// when several share it); the source lines after the last entry's too when allLines.
void WriteCompilerListing(platform::TextLineReader& source, platform::TextFileWriter& listing,
                          const std::vector<std::int64_t>& lines,
                          const compiler::RecordLayout& layout, std::size_t width, bool allLines) {
    const std::int64_t lastLine = lines.empty() ? 0 : lines.back();
    std::size_t next = 0;
    std::int64_t lineNumber = 0;
    std::string raw;
    std::string out;
    char position[24];
    while ((lineNumber < lastLine || allLines) && source.ReadRawLine(raw)) {
        ++lineNumber;
        out.clear();
        if (next < lines.size() && lines[next] <= lineNumber) {
            const std::size_t length = static_cast<std::size_t>(
                std::to_chars(position, position + sizeof position, layout.entries[next].position)
                    .ptr -
                position);
            AppendListingLine(out, raw, width, std::string_view(position, length));
            while (next < lines.size() && lines[next] <= lineNumber) {
                ++next;
            }
        } else {
            out = raw;
        }
        out += "\r\n";
        listing.WriteBytes(out);
    }
}

} // namespace

// The compiler rules' reading: the whole source read as a compiler reads it (COPY statements
// expanded), then its entries written, then its rejected lines.
Step2Reading Engine::ReadCompilerEntries(Step2Files& files, RejectionFile& rejected) {
    const bool logOn = state_.LogOn;
    platform::TextFileWriter& log = state_.LogFile;
    compiler::CompilerSourceReader reader(state_.DataStartColumn, options_.SourceFormatFree);
    copybook::ExpansionOptions expansion;
    expansion.indicatorColumn = state_.DataStartColumn;
    expansion.freeFormat = options_.SourceFormatFree;
    expansion.sourceFolder = options_.CopySourceFolder;
    expansion.searchFolders = options_.CopyFolders;
    platform::DiskCopyLibrary disk(options_.CopybookEncoding);
    compiler::ExpandedReading reading = compiler::ReadExpandedSource(
        files.input, reader, expansion, copyLibrary_ != nullptr ? *copyLibrary_ : disk, impl_->line,
        [] {
            throw Step2Failure{EOVERFLOW, std::u16string(texts::kTextCounterOverflow)};
        });
    if (const platform::FileError& error = files.input.Error()) {
        ThrowFileFailure(error);
    }

    std::u16string& scratch = impl_->text;
    impl_->entryOrigins =
        WriteSourceEntries(reader.Entries(), reading, files, logOn ? &log : nullptr, scratch);
    impl_->copybooks = reading.copybooks;
    const std::vector<compiler::SourceReject>& rejects = reader.Rejects();
    const bool anyRejected = !rejects.empty() || HasCopyProblem(reading);
    if (anyRejected) {
        state_.ErrorSeen = true;
    }
    if (logOn && anyRejected) {
        WriteRejectedLines(rejects, reading, state_.DataStartColumn, rejected);
    }
    // A COPY statement that copied nothing counts as an entry that could not be read.
    compiler::SourceCounts counts = reader.Counts();
    counts.entriesRejected += static_cast<std::int32_t>(
        std::count_if(reading.copies.begin(), reading.copies.end(),
                      [](const compiler::MetCopy& copy) { return copy.note.problem.has_value(); }));
    return Step2Reading{SourceLogCounts(counts), anyRejected};
}

// The compiler rules' layout: every record laid out before anything is listed, because a
// redefinition or a table's slack bytes decide positions only the whole record knows.
Step3Layout Engine::LayOutCompiler(Step3Files& files) {
    StoredEntries stored;
    ReadStoredEntries(files.entries, files.startLines, stored);
    const std::vector<compiler::EntryClauses> clauses = ReadAllClauses(stored.texts);
    const compiler::RecordLayout layout = compiler::LayOutEntries(clauses, stored.fileAreas);

    bool overflow = IsBeyond32Bits(layout.total);
    OverlayTracker overlay;
    std::u16string scratch;
    if (keepRows_ && !impl_->rows) {
        impl_->report.rows.reserve(stored.texts.size());
    }
    for (std::size_t i = 0; i < stored.texts.size(); ++i) {
        const PlacedEntry& placed = layout.entries[i];
        const bool overlays = overlay.Overlays(clauses[i].level, placed.redefines);
        overflow = overflow || IsBeyond32Bits(placed.position);
        // A copied entry tells the copybook and the line it is written on.
        std::u16string copybook;
        std::int32_t copybookLine = 0;
        if (i < impl_->entryOrigins.size() && impl_->entryOrigins[i].copybook >= 0) {
            copybook = impl_->copybooks[static_cast<std::size_t>(impl_->entryOrigins[i].copybook)];
            copybookLine = impl_->entryOrigins[i].line;
        }
        if (LogPlacedEntry(state_.LogOn ? &state_.LogFile : nullptr, i, stored.texts[i], placed,
                           copybook.empty() ? std::u16string()
                                            : compiler::CopiedMark(copybook, copybookLine),
                           scratch)) {
            state_.ErrorSeen = true;
        }
        if (keepRows_) {
            LayoutRow row =
                PlacedRow(stored.texts[i], stored.lines[i], clauses[i], placed, overlays);
            row.copybook = std::move(copybook);
            row.copybookLine = copybookLine;
            impl_->EmitRow(std::move(row));
        }
    }
    if (state_.LogOn && stored.markerSeen) {
        // The end marker's line stays open, as under the classic rules.
        MarkWithNumber(scratch, static_cast<std::int64_t>(stored.texts.size()) + 1,
                       texts::kEndMarker);
        state_.LogFile.Write(scratch);
    }
    const std::size_t width =
        state_.DataEndColumn > 1 ? static_cast<std::size_t>(state_.DataEndColumn) - 1 : 0;
    WriteCompilerListing(files.source, files.listing, stored.lines, layout, width,
                         options_.OptColCalc);
    return Step3Layout{layout.total, overflow};
}

} // namespace zembro
