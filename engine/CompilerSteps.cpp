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
#include <span>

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
LayoutNotes RulingNotes(const PlacedEntry& placed, bool unnamed) {
    LayoutNotes notes;
    const auto add = [&notes](LayoutNoteKind kind, std::int64_t number = 0) {
        notes.push_back({kind, number, {}});
    };
    if (unnamed) {
        add(LayoutNoteKind::Filler);
    }
    switch (placed.role) {
    case EntryRole::Condition:
        add(LayoutNoteKind::ConditionName);
        break;
    case EntryRole::Renames:
        add(LayoutNoteKind::RenamesWithoutStorage);
        break;
    case EntryRole::Unsized:
        add(LayoutNoteKind::Unsized);
        break;
    default:
        break;
    }
    if (placed.slackBefore > 0) {
        add(LayoutNoteKind::SyncSlack, placed.slackBefore);
    }
    if (placed.slackAfter > 0) {
        add(LayoutNoteKind::TableEndSlack, placed.slackAfter);
    }
    if (placed.redefines) {
        add(!placed.redefinesFound     ? LayoutNoteKind::RedefinedNotFound
            : placed.redefinesAdjacent ? LayoutNoteKind::RedefinesFound
                                       : LayoutNoteKind::RedefinesNotAdjacent);
    }
    return notes;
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

// The reader's entries and rejected lines as they are read: each entry into wkZembro.002, the
// line of the source it starts on (for a copied entry the line of its COPY statement) into
// wkZembro.003, and with the log on its log line under the number of the line it ends on, each
// COPY statement's line before the entries it copied; where the entries enter or leave a file
// description's record area, a mark line goes into both files first. With the log on, each
// rejected line goes to the rejected lines, and after them each COPY statement that copied
// nothing. Nothing of an entry is kept but where a copied one is written.
class EntryWriter final : public compiler::SourceSink {
public:
    EntryWriter(const compiler::ExpandedReading& reading, Step2Files& files,
                platform::TextFileWriter* log, RejectionFile* rejected, std::int32_t startColumn,
                std::vector<CopiedEntry>& copied, std::u16string& scratch)
        : reading_(reading), files_(files), log_(log), rejected_(rejected),
          startColumn_(startColumn), copied_(copied), scratch_(scratch) {}

    void OnEntry(const compiler::SourceEntry& entry) override {
        const copybook::LineOrigin origin = reading_.origins.Of(entry.startLine);
        if (origin.copybook >= 0) {
            copied_.push_back(CopiedEntry{entries_, origin.copybook, origin.line});
        }
        ++entries_;
        if (entry.fileArea != fileArea_) {
            fileArea_ = entry.fileArea;
            scratch_.assign(kFileAreaMark);
            AppendDecimal(scratch_, fileArea_);
            files_.entries.WriteLine(scratch_);
            WriteStartLine(files_.startLines, origin.sourceLine);
        }
        files_.entries.WriteLine(entry.text);
        WriteStartLine(files_.startLines, origin.sourceLine);
        if (log_ != nullptr) {
            LogCopies(entry.startLine);
            MarkWithNumber(scratch_, reading_.origins.Of(entry.endLine).sourceLine, entry.text);
            if (origin.copybook >= 0) {
                scratch_ += compiler::CopiedMark(
                    reading_.copybooks[static_cast<std::size_t>(origin.copybook)], origin.line);
            }
            log_->WriteLine(scratch_);
        }
    }

    // Each rejected line as read under the number of its line in the source, then the reason
    // it was rejected (with the copybook and line of a copied one).
    void OnReject(const compiler::SourceReject& reject) override {
        ++rejects_;
        if (rejected_ == nullptr) {
            return;
        }
        const copybook::LineOrigin origin = reading_.origins.Of(reject.line);
        std::u16string reason = compiler::RejectReasonText(reject.reason, startColumn_);
        if (origin.copybook >= 0) {
            reason += compiler::CopiedMark(
                reading_.copybooks[static_cast<std::size_t>(origin.copybook)], origin.line);
        }
        rejected_->WriteText(origin.sourceLine, reject.raw, reason);
    }

    // After the reading: the COPY statements not yet logged, then each that copied nothing
    // among the rejected lines.
    void Finish() {
        if (log_ != nullptr) {
            LogCopies(INT32_MAX);
        }
        if (rejected_ == nullptr) {
            return;
        }
        for (const compiler::MetCopy& copy : reading_.copies) {
            if (copy.note.problem) {
                std::u16string reason = compiler::CopyProblemText(copy.note);
                const std::int32_t book = copy.note.origin.copybook;
                if (book >= 0 && static_cast<std::size_t>(book) < reading_.copybooks.size()) {
                    // A COPY statement inside a copybook: where it is written.
                    reason += compiler::CopiedMark(
                        reading_.copybooks[static_cast<std::size_t>(book)], copy.note.origin.line);
                }
                rejected_->WriteText(copy.note.origin.sourceLine, copy.note.raw, reason);
            }
        }
    }

    std::int64_t Rejects() const { return rejects_; }

private:
    // The COPY statements that ended before the reader's line linesRead.
    void LogCopies(std::int32_t linesRead) {
        for (;
             nextCopy_ < reading_.copies.size() && reading_.copies[nextCopy_].linesRead < linesRead;
             ++nextCopy_) {
            const copybook::CopyNote& note = reading_.copies[nextCopy_].note;
            MarkWithNumber(scratch_, note.origin.sourceLine,
                           compiler::CopyNoteText(note, reading_.copybooks));
            log_->WriteLine(scratch_);
        }
    }

    const compiler::ExpandedReading& reading_;
    Step2Files& files_;
    platform::TextFileWriter* log_;
    RejectionFile* rejected_;
    std::int32_t startColumn_;
    std::vector<CopiedEntry>& copied_;
    std::u16string& scratch_;
    std::size_t entries_ = 0;
    std::int64_t rejects_ = 0;
    std::size_t nextCopy_ = 0;
    std::int32_t fileArea_ = 0;
};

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
    row.notes = RulingNotes(placed, row.name.empty() && clauses.level != 0);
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

// The listing, written as the entries are placed: each entry's position beside the line it
// starts on (the first entry of a line when several share it). The entries' start lines only
// grow (a copied entry stands at its COPY statement's line), so each source line is written
// once, when the first entry that starts on it or after it is placed.
class CompilerListing {
public:
    // wanted off: nothing is read or written.
    CompilerListing(platform::TextLineReader& source, platform::TextFileWriter& listing,
                    std::size_t width, bool wanted)
        : source_(source), listing_(listing), width_(width), ended_(!wanted) {}

    // The source lines up to the entry's start line, that one with the entry's position.
    void Entry(std::int64_t line, std::int64_t position) {
        if (line <= lineNumber_) {
            return; // an earlier entry starts on that line
        }
        std::string_view raw;
        while (!ended_ && lineNumber_ < line) {
            if (!source_.ReadRawLineView(raw)) {
                ended_ = true;
                break;
            }
            ++lineNumber_;
            if (lineNumber_ == line) {
                const std::size_t length = static_cast<std::size_t>(
                    std::to_chars(position_, position_ + sizeof position_, position).ptr -
                    position_);
                out_.clear();
                AppendListingLine(out_, raw, width_, std::string_view(position_, length));
                listing_.WriteLineBytes(out_);
            } else {
                listing_.WriteLineBytes(raw); // a line no entry starts on, as it is
            }
        }
    }

    // After the last entry: the source lines after its line too when allLines.
    void Finish(bool allLines) {
        std::string_view raw;
        while (allLines && !ended_ && source_.ReadRawLineView(raw)) {
            ++lineNumber_;
            listing_.WriteLineBytes(raw);
        }
    }

private:
    platform::TextLineReader& source_;
    platform::TextFileWriter& listing_;
    std::size_t width_;
    std::int64_t lineNumber_ = 0;
    bool ended_;
    std::string out_;
    char position_[24];
};

} // namespace

// The compiler rules' reading: the source read as a compiler reads it (COPY statements
// expanded), each entry written as it ends, each rejected line as it is met.
Step2Reading Engine::ReadCompilerEntries(Step2Files& files, RejectionFile& rejected) {
    const bool logOn = state_.LogOn;
    compiler::CompilerSourceReader reader(state_.DataStartColumn, options_.SourceFormatFree);
    copybook::ExpansionOptions expansion;
    expansion.indicatorColumn = state_.DataStartColumn;
    expansion.freeFormat = options_.SourceFormatFree;
    expansion.sourceFolder = options_.CopySourceFolder;
    expansion.searchFolders = options_.CopyFolders;
    platform::DiskCopyLibrary disk(options_.CopybookEncoding);
    compiler::ExpandedReading reading;
    EntryWriter writer(reading, files, logOn ? &state_.LogFile : nullptr,
                       logOn ? &rejected : nullptr, state_.DataStartColumn, impl_->copiedEntries,
                       impl_->text);
    reader.SendTo(writer);
    compiler::ReadExpandedSource(
        files.input, reader, expansion, copyLibrary_ != nullptr ? *copyLibrary_ : disk, impl_->line,
        [] {
            throw Step2Failure{EOVERFLOW, std::u16string(texts::kTextCounterOverflow)};
        },
        reading);
    if (const platform::FileError& error = files.input.Error()) {
        ThrowFileFailure(error);
    }
    writer.Finish();
    impl_->copybooks = reading.copybooks;
    const bool anyRejected = writer.Rejects() > 0 || HasCopyProblem(reading);
    if (anyRejected) {
        state_.ErrorSeen = true;
    }
    // A COPY statement that copied nothing counts as an entry that could not be read.
    compiler::SourceCounts counts = reader.Counts();
    counts.entriesRejected += static_cast<std::int32_t>(
        std::count_if(reading.copies.begin(), reading.copies.end(),
                      [](const compiler::MetCopy& copy) { return copy.note.problem.has_value(); }));
    return Step2Reading{SourceLogCounts(counts), anyRejected};
}

namespace {

// The entries of one record as Step 3 reads them from wkZembro.002: their texts one after the
// other in one buffer, their start lines, record areas and clauses; the buffers are kept from
// one record to the next.
struct RecordEntries {
    std::u16string text;
    std::vector<std::size_t> ends; // each entry's end in text
    std::vector<std::int64_t> lines;
    std::vector<std::int32_t> fileAreas;
    // The clauses of its entries, then of the entry read after them (which may begin the next
    // record); more places are kept, their strings' buffers with them.
    std::vector<compiler::EntryClauses> clauses;
    std::vector<PlacedEntry> placed;
    std::size_t first = 0; // the place of its first entry among all entries

    std::size_t Size() const { return ends.size(); }
    std::u16string_view Text(std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends[i - 1];
        return std::u16string_view(text).substr(start, ends[i] - start);
    }
    std::span<const compiler::EntryClauses> Clauses() const {
        return std::span<const compiler::EntryClauses>(clauses.data(), Size());
    }
    // The place of the clauses of the entry read next.
    compiler::EntryClauses& Next() {
        if (clauses.size() <= Size()) {
            clauses.resize(Size() + 1);
        }
        return clauses[Size()];
    }
    // Adds the entry whose clauses are in Next().
    // keepText: the log or the rows show the entry's text; a count alone needs only its
    // clauses.
    void Add(std::u16string_view entry, std::int64_t line, std::int32_t fileArea, bool keepText) {
        if (keepText) {
            text += entry;
        }
        ends.push_back(text.size());
        lines.push_back(line);
        fileAreas.push_back(fileArea);
    }
    // After the record is placed: the clauses of the entry read next come first.
    void Clear() {
        if (Size() > 0 && clauses.size() > Size()) {
            std::swap(clauses[0], clauses[Size()]);
        }
        first += Size();
        text.clear();
        ends.clear();
        lines.clear();
        fileAreas.clear();
    }
};

} // namespace

// The compiler rules' layout, record by record: a record is placed once its last entry is read
// (a redefinition or a table's slack bytes decide positions only the whole record knows), then
// its entries are logged, their rows handed on and their lines listed, before the next record
// is read.
Step3Layout Engine::LayOutCompiler(Step3Files& files) {
    const std::size_t width =
        state_.DataEndColumn > 1 ? static_cast<std::size_t>(state_.DataEndColumn) - 1 : 0;
    CompilerListing listing(files.source, files.listing, width, files.listingWanted);
    compiler::RecordPlacer placer;
    RecordEntries record;
    bool overflow = false;
    OverlayTracker overlay;
    std::u16string scratch;
    std::size_t nextCopied = 0;
    const auto placeRecord = [&] {
        if (record.Size() == 0) {
            return;
        }
        placer.PlaceRecord(record.Clauses(), record.fileAreas, record.placed);
        for (std::size_t r = 0; r < record.Size(); ++r) {
            const std::size_t i = record.first + r;
            const PlacedEntry& placed = record.placed[r];
            const std::u16string_view text = record.Text(r);
            const bool overlays = overlay.Overlays(record.clauses[r].level, placed.redefines);
            overflow = overflow || IsBeyond32Bits(placed.position);
            // A copied entry tells the copybook and the line it is written on.
            std::u16string copybook;
            std::int32_t copybookLine = 0;
            const std::vector<CopiedEntry>& copied = impl_->copiedEntries;
            while (nextCopied < copied.size() && copied[nextCopied].entry < i) {
                ++nextCopied;
            }
            if (nextCopied < copied.size() && copied[nextCopied].entry == i) {
                copybook = impl_->copybooks[static_cast<std::size_t>(copied[nextCopied].copybook)];
                copybookLine = copied[nextCopied].line;
            }
            if (LogPlacedEntry(state_.LogOn ? &state_.LogFile : nullptr, i, text, placed,
                               copybook.empty() ? std::u16string()
                                                : compiler::CopiedMark(copybook, copybookLine),
                               scratch)) {
                state_.ErrorSeen = true;
            }
            if (keepRows_) {
                LayoutRow row =
                    PlacedRow(text, record.lines[r], record.clauses[r], placed, overlays);
                row.copybook = std::move(copybook);
                row.copybookLine = copybookLine;
                impl_->EmitRow(std::move(row));
            }
            listing.Entry(record.lines[r], placed.position);
        }
        record.Clear();
    };

    std::u16string text;
    std::string_view lineText; // a line number: read as bytes
    const bool keepTexts = state_.LogOn || keepRows_;
    std::int32_t fileArea = 0;
    bool markerSeen = false;
    while (files.entries.ReadLine(text)) {
        if (!files.startLines.ReadRawLineView(lineText)) {
            lineText = {};
        }
        if (text == texts::kEndMarker) {
            markerSeen = true;
            break;
        }
        if (text.starts_with(kFileAreaMark)) {
            fileArea = static_cast<std::int32_t>(
                RoundedLeadingNumber(std::u16string_view(text).substr(kFileAreaMark.size())));
            continue;
        }
        compiler::EntryClauses& next = record.Next();
        compiler::ReadEntryClauses(text, next);
        if (placer.BeginsRecord(next.level, fileArea)) {
            placeRecord();
        }
        record.Add(text, RoundedLeadingNumber(lineText), fileArea, keepTexts);
    }
    placeRecord();
    overflow = overflow || IsBeyond32Bits(placer.Total());
    if (state_.LogOn && markerSeen) {
        // The end marker's line stays open, as under the classic rules.
        MarkWithNumber(scratch, static_cast<std::int64_t>(record.first) + 1, texts::kEndMarker);
        state_.LogFile.Write(scratch);
    }
    listing.Finish(options_.OptColCalc);
    return Step3Layout{placer.Total(), overflow};
}

} // namespace zembro
