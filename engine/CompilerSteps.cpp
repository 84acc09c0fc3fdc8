// Steps 2 and 3 under the compiler counting rules. They keep the shape of the classic steps:
// the same work files (entries in wkZembro.002, their start lines in wkZembro.003, the listing
// in wkZembro.004), the same log sections and count lines, the same listing; what differs is
// how the source is read (CompilerSource.h) and how the entries are sized and placed
// (CompilerRules.h). Step 3 lays every record out before it lists anything, because a
// redefinition or a table's slack bytes decide positions only the whole record knows.
#include "engine/CompilerRules.h"
#include "engine/CompilerSource.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/Layout.h"
#include "engine/PicSize.h"
#include "engine/Saturating.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

namespace zembro {

namespace {

using compiler::EntryRole;
using compiler::PlacedEntry;

[[noreturn]] void ThrowFileFailure(const platform::FileError& error) {
    throw Step2Failure{error.code, platform::Utf16FromUtf8(error.message)};
}

std::u16string RejectReasonText(compiler::RejectReason reason, std::int32_t startColumn) {
    switch (reason) {
    case compiler::RejectReason::Indicator: {
        std::u16string text(texts::kTextReasonIndicatorHead);
        AppendDecimal(text, startColumn);
        text += texts::kTextReasonIndicatorTail;
        return text;
    }
    case compiler::RejectReason::NotExpanded:
        return std::u16string(texts::kTextReasonNotExpanded);
    case compiler::RejectReason::Level:
        break;
    }
    return std::u16string(texts::kTextReasonLevel);
}

// " n " and CR LF: a start line as wkZembro.003 holds it.
void WriteStartLine(platform::TextFileWriter& file, std::int32_t line) {
    char text[24] = {' '};
    char* end = std::to_chars(text + 1, text + 20, line).ptr;
    *end++ = ' ';
    *end++ = '\r';
    *end++ = '\n';
    file.WriteBytes(std::string_view(text, static_cast<std::size_t>(end - text)));
}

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

// The note of the layout export's row.
std::u16string RulingNote(const PlacedEntry& placed) {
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
        add(placed.redefinesFound ? u"redefines" : u"redefined entry not found");
    }
    return note;
}

LayoutKind KindOf(EntryRole role) {
    switch (role) {
    case EntryRole::Group:
        return LayoutKind::Group;
    case EntryRole::Elementary:
    case EntryRole::Unsized:
        return LayoutKind::Elementary;
    case EntryRole::Condition:
    case EntryRole::Renames:
        break;
    }
    return LayoutKind::Ignored;
}

// The word after the level number, as written.
std::u16string EntryName(const std::u16string& text) {
    const std::vector<std::u16string> words = compiler::SplitEntryWords(text);
    return words.size() > 1 ? words[1] : std::u16string();
}

} // namespace

void Engine::Step2CompilerEntries() {
    try {
        const bool logOn = state_.LogOn;
        platform::TextFileWriter& log = state_.LogFile;
        SetDataColumns();

        platform::TextFileWriter rejected;
        if (logOn) {
            log.WriteLine(texts::kTextStep2Heading);
            std::u16string banner(texts::kBannerStep2);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            if (const platform::FileError error =
                    rejected.Open(files_, kWorkFile0021, platform::TextFileWriter::Mode::Create)) {
                ThrowFileFailure(error);
            }
        }
        platform::TextLineReader input;
        platform::TextFileWriter entries;
        platform::TextFileWriter startLines;
        if (const platform::FileError error = input.Open(files_, kWorkFile001)) {
            ThrowFileFailure(error);
        }
        if (const platform::FileError error =
                entries.Open(files_, kWorkFile002, platform::TextFileWriter::Mode::Create)) {
            ThrowFileFailure(error);
        }
        if (const platform::FileError error =
                startLines.Open(files_, kWorkFile003, platform::TextFileWriter::Mode::Create)) {
            ThrowFileFailure(error);
        }
        ThrowIfStartColumnBelowOne();

        compiler::CompilerSourceReader reader(state_.DataStartColumn, options_.SourceFormatFree);
        std::string_view raw;
        std::u16string& line = impl_->line;
        while (input.ReadRawLineView(raw)) {
            if (reader.Counts().lines == std::numeric_limits<std::int32_t>::max()) {
                throw Step2Failure{EOVERFLOW, std::u16string(texts::kTextCounterOverflow)};
            }
            reader.AddLine(platform::DecodeCp932Over(raw, line));
        }
        if (const platform::FileError& error = input.Error()) {
            ThrowFileFailure(error);
        }
        reader.Finish();

        std::u16string& scratch = impl_->text;
        for (const compiler::SourceEntry& entry : reader.Entries()) {
            entries.WriteLine(entry.text);
            WriteStartLine(startLines, entry.startLine);
            if (logOn) {
                scratch.clear();
                AppendAtLeastThreeDigits(scratch, entry.endLine);
                scratch += texts::kTextLineMark;
                scratch += entry.text;
                log.WriteLine(scratch);
            }
        }
        const std::vector<compiler::SourceReject>& rejects = reader.Rejects();
        if (!rejects.empty()) {
            state_.ErrorSeen = true;
        }
        if (logOn && !rejects.empty()) {
            for (const compiler::SourceReject& reject : rejects) {
                scratch.clear();
                AppendAtLeastThreeDigits(scratch, reject.line);
                scratch += texts::kTextLineMark;
                scratch += reject.raw;
                rejected.WriteLine(scratch);
                scratch.assign(texts::kTextReason);
                scratch += RejectReasonText(reject.reason, state_.DataStartColumn);
                rejected.WriteLine(scratch);
            }
            log.WriteLine(u"");
            log.WriteLine(texts::kTextStep2RejectHeading);
            std::u16string banner(texts::kBannerStep2);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            if (const platform::FileError error = rejected.Close()) {
                ThrowFileFailure(error);
            }
            platform::TextLineReader copy;
            if (const platform::FileError error = copy.Open(files_, kWorkFile0021)) {
                ThrowFileFailure(error);
            }
            std::string copied;
            while (copy.ReadRawLine(copied)) {
                log.WriteBytes(copied);
                log.WriteBytes("\r\n");
            }
            if (const platform::FileError& error = copy.Error()) {
                ThrowFileFailure(error);
            }
        }
        if (logOn) {
            std::u16string banner(texts::kBannerStepEnd);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            const compiler::SourceCounts& counts = reader.Counts();
            const std::int64_t invalid =
                static_cast<std::int64_t>(counts.ignoredLines) + counts.indicatorRejected;
            WriteCountLine(log, texts::kTextCountAllLines, counts.lines);
            WriteCountLine(log, texts::kTextCountValidLines, counts.lines - invalid);
            WriteCountLine(log, texts::kTextCountInvalidLines, invalid);
            WriteCountLine(log, texts::kTextCountEntries, counts.entries);
            WriteCountLine(log, texts::kTextCountSequenceRejected, counts.indicatorRejected);
            WriteCountLine(log, texts::kTextCountLevelRejected, counts.entriesRejected);
            if (const platform::FileError error = rejected.Close()) {
                ThrowFileFailure(error);
            }
            files_.Remove(kWorkFile0021);
        }

        input.Close();
        entries.WriteLine(texts::kEndMarker);
        if (const platform::FileError error = entries.Close()) {
            ThrowFileFailure(error);
        }
        startLines.WriteLine(texts::kEndMarker);
        if (const platform::FileError error = startLines.Close()) {
            ThrowFileFailure(error);
        }
        if (logOn) {
            log.WriteLine(u"");
            log.WriteLine(u"");
        }
    } catch (const Step2Failure& failure) {
        EndOnStep2Failure(failure);
    }
}

void Engine::Step3CompilerLayout() {
    platform::TextFileWriter& log = state_.LogFile;
    if (state_.LogOn) {
        log.WriteLine(texts::kTextStep3Heading);
        std::u16string banner(texts::kBannerStep3);
        banner += WidenAscii(clock_.TimeOfDay());
        log.WriteLine(banner);
    }
    state_.TotalBytes = 0;

    platform::TextLineReader entryFile;
    platform::TextLineReader source;
    platform::TextLineReader startFile;
    platform::TextFileWriter listing;
    platform::FileError failure = entryFile.Open(files_, kWorkFile002);
    if (!failure) {
        failure = source.Open(files_, kWorkFile001);
    }
    if (!failure) {
        failure = startFile.Open(files_, kWorkFile003);
    }
    if (!failure) {
        failure = listing.Open(files_, kWorkFile004, platform::TextFileWriter::Mode::Create);
    }

    if (!failure) {
        // The entries up to the end marker, and their start lines.
        std::vector<std::u16string> texts;
        std::vector<std::int64_t> lines;
        std::u16string text;
        std::u16string lineText;
        bool markerSeen = false;
        while (entryFile.ReadLine(text)) {
            if (!startFile.ReadLine(lineText)) {
                lineText.clear();
            }
            if (text == texts::kEndMarker) {
                markerSeen = true;
                break;
            }
            lines.push_back(RoundHalfEven(LeadingNumber(lineText)));
            texts.push_back(std::move(text));
        }
        std::vector<compiler::EntryClauses> clauses;
        clauses.reserve(texts.size());
        for (const std::u16string& entry : texts) {
            clauses.push_back(compiler::ReadEntryClauses(entry));
        }
        const compiler::RecordLayout layout = compiler::LayOutEntries(clauses);

        bool overflow = IsBeyond32Bits(layout.total);
        std::u16string scratch;
        std::int32_t redefiningLevel = 0; // of the redefining entry whose members follow
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const PlacedEntry& placed = layout.entries[i];
            const std::int32_t level = clauses[i].level;
            if (level != 88 && level <= redefiningLevel) {
                redefiningLevel = 0;
            }
            if (placed.redefines && redefiningLevel == 0) {
                redefiningLevel = level;
            }
            const bool overlays = redefiningLevel != 0 && level != 88 && level != 66;
            overflow = overflow || IsBeyond32Bits(placed.position);
            if (state_.LogOn) {
                scratch.clear();
                AppendAtLeastThreeDigits(scratch, static_cast<std::int64_t>(i) + 1);
                scratch += texts::kTextLineMark;
                scratch += texts[i];
                scratch += Annotation(placed);
                log.WriteLine(scratch);
            }
            const auto doubt = [&](std::u16string_view reason) {
                state_.ErrorSeen = true;
                if (state_.LogOn) {
                    std::u16string reasonLine(texts::kTextReason);
                    reasonLine += reason;
                    log.WriteLine(reasonLine);
                }
            };
            if (placed.role == EntryRole::Unsized) {
                doubt(texts::kTextUnsized);
            }
            if (!placed.redefinesFound) {
                doubt(placed.role == EntryRole::Renames ? texts::kTextRenamedMissing
                                                        : texts::kTextRedefinedMissing);
            }
            if (observer_ != nullptr) {
                LayoutEntry entry;
                entry.line = static_cast<std::int32_t>(lines[i]);
                entry.level = clauses[i].level;
                entry.name = EntryName(texts[i]);
                // A redefining entry and its members overlay an area: the export's Redefines.
                entry.kind = overlays ? LayoutKind::Ignored : KindOf(placed.role);
                entry.redefines = clauses[i].redefines;
                entry.position = placed.position;
                entry.occurs = placed.occurs;
                entry.hasOccurs = clauses[i].hasOccurs;
                if (placed.role == EntryRole::Elementary || placed.role == EntryRole::Unsized) {
                    entry.picSize = placed.size;
                    entry.picture = clauses[i].picture;
                }
                entry.length = placed.size;
                entry.ruling.rules = CountRules::Compiler;
                if (placed.role == EntryRole::Elementary || placed.role == EntryRole::Unsized) {
                    entry.ruling.usage = compiler::UsageName(placed.usage);
                }
                entry.ruling.counted = placed.role != EntryRole::Unsized;
                entry.ruling.note = RulingNote(placed);
                observer_->OnEntry(entry);
            }
        }
        if (state_.LogOn && markerSeen) {
            // The end marker's line stays open, as under the classic rules.
            scratch.clear();
            AppendAtLeastThreeDigits(scratch, static_cast<std::int64_t>(texts.size()) + 1);
            scratch += texts::kTextLineMark;
            scratch += texts::kEndMarker;
            log.Write(scratch);
        }
        if (observer_ != nullptr) {
            observer_->OnWalkEnd(layout.total);
        }

        // The listing: each entry's position beside the line it starts on (the first entry of
        // a line when several share it).
        const std::size_t width =
            state_.DataEndColumn > 1 ? static_cast<std::size_t>(state_.DataEndColumn) - 1 : 0;
        const std::int64_t lastLine = lines.empty() ? 0 : lines.back();
        std::size_t next = 0;
        std::int64_t lineNumber = 0;
        std::string raw;
        std::string out;
        char position[24];
        while ((lineNumber < lastLine || options_.OptColCalc) && source.ReadRawLine(raw)) {
            ++lineNumber;
            out.clear();
            if (next < lines.size() && lines[next] <= lineNumber) {
                const std::size_t length =
                    static_cast<std::size_t>(std::to_chars(position, position + sizeof position,
                                                           layout.entries[next].position)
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

        if (overflow) {
            state_.TotalBytes = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(layout.total, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()));
            std::u16string warning(texts::kTextTotalOverflow);
            warning += u"\r\n";
            warning += texts::kTextComputedTotal;
            AppendDecimal(warning, layout.total);
            warning += u" Byte";
            impl_->RecordWarning(warning);
        } else {
            state_.TotalBytes = static_cast<std::int32_t>(layout.total);
        }
        if (const platform::FileError& error = entryFile.Error()) {
            failure = error;
        } else if (const platform::FileError& error = startFile.Error()) {
            failure = error;
        } else if (const platform::FileError& error = source.Error()) {
            failure = error;
        }
        source.Close();
        startFile.Close();
        if (platform::FileError error = listing.Close(); error && !failure) {
            failure = error;
        }
        if (!failure && options_.OptColCalc) {
            ExpandPositions();
        }
    }
    if (failure) {
        impl_->RecordWarning(DescribeFileFailure(texts::kTextWorkFileFailed, failure));
    }

    source.Close();
    startFile.Close();
    listing.Close();
    files_.Remove(kWorkFile003);
    files_.Remove(kWorkFile004);
    entryFile.Close();
    files_.Remove(kWorkFile001);
    files_.Remove(kWorkFile002);

    if (state_.LogOn) {
        log.Write(u"\r\n"); // ends the end marker's open log line
        std::u16string banner(texts::kBannerStepEnd);
        banner += WidenAscii(clock_.TimeOfDay());
        log.WriteLine(banner);
        log.WriteLine(u"");
    }
}

} // namespace zembro
