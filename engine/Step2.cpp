// Step 2 under the classic rules: keeps the valid lines of the captured text and joins each data
// description entry.
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/Step2Lines.h"
#include "platform/Cp932.h"
#include "platform/Program.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace zembro {

namespace {

// Adds one to a counter of the pass; a count beyond 32 bits ends the program.
void Increment(std::int32_t& counter) {
    // Tested before adding, because overflow of a signed integer is undefined; a counter can reach
    // 2147483647, and the next call throws instead of changing it.
    if (counter == std::numeric_limits<std::int32_t>::max()) {
        throw Step2Failure{EOVERFLOW, std::u16string(texts::kTextCounterOverflow)};
    }
    ++counter;
}

// An entry's line: its body, the blank that ends every entry in its period's place, CR LF.
void WriteEntryLine(platform::TextFileWriter& file, std::string_view body) {
    char* const out = file.Reserve(body.size() + 3);
    if (out == nullptr) {
        return; // the writer keeps its failure
    }
    std::memcpy(out, body.data(), body.size());
    std::memcpy(out + body.size(), " \r\n", 3);
    file.Commit(body.size() + 3);
}

} // namespace

// Columns count from 1 and the end column is one past the last: 7 and 73 stand for columns 7 to
// 72, and Step 3 keeps DataEndColumn - 1 = 72 bytes of each source line before the position. The
// end column does not narrow the area taken in Step2ExtractLines, which is cut at kAreaBytes from
// the start column.
void Engine::SetDataColumns() {
    if (!options_.OptCOMEPos) {
        state_.DataStartColumn = 7;
        state_.DataEndColumn = 73;
    } else {
        state_.DataStartColumn = options_.OptLinePos1;
        state_.DataEndColumn = options_.OptLine2 ? options_.OptLinePos2 : 999;
    }
}

// The start column less one becomes an unsigned index. A column of 0 would wrap round to the
// largest index, and ClassifyLine would then find every line too short and ignore it.
void Engine::ThrowIfStartColumnBelowOne() const {
    if (state_.DataStartColumn < 1) {
        std::u16string description(texts::kTextStartColumnBelowOne);
        description += u" (";
        AppendDecimal(description, state_.DataStartColumn);
        description += u')';
        throw Step2Failure{EINVAL, description};
    }
}

// The classic reading: each line classified by its indicator area, the valid lines' areas
// joined into entries as they are read.
Step2Reading Engine::ReadClassicEntries(Step2Files& files, RejectionFile& rejected) {
    Impl& run = *impl_;
    const bool logOn = state_.LogOn;
    platform::TextFileWriter& log = state_.LogFile;
    platform::TextLineReader& input = files.input;
    platform::TextFileWriter& entries = files.entries;
    platform::TextFileWriter& startLines = files.startLines;
    const std::size_t startIndex = static_cast<std::size_t>(state_.DataStartColumn) - 1;

    Step2Counts counts;
    EntryJoiner joiner;
    std::string_view rawLine;
    bool ascii = true;
    while (input.ReadRawLineView(rawLine, ascii)) {
        Increment(counts.lines);
        // An ASCII line is read as its bytes; any other is decoded, and its area taken in
        // the bytes the entry is written in, unless its start tells its kind (a comment).
        std::u16string_view line;
        LineKind kind;
        if (ascii) {
            kind = ClassifyLine(rawLine, startIndex);
        } else if (const auto told = ClassifyByLeadingAscii(rawLine, startIndex)) {
            kind = *told;
        } else {
            line = platform::DecodeCp932Over(rawLine, run.line);
            kind = ClassifyLine(line, startIndex);
        }
        if (kind == LineKind::Ignored) {
            Increment(counts.ignored);
            continue;
        }
        if (kind != LineKind::Valid) {
            Increment(counts.sequenceRejected);
            state_.ErrorSeen = true;
            std::u16string reason(texts::kTextReasonSequence);
            if (kind == LineKind::IndicatorRejected) {
                reason.assign(texts::kTextReasonIndicatorHead);
                AppendDecimal(reason, state_.DataStartColumn);
                reason += texts::kTextReasonIndicatorTail;
            }
            rejected.Write(counts.lines, rawLine, reason);
            continue;
        }

        Increment(counts.valid);
        std::string_view area;
        if (ascii) {
            area = TakeArea(rawLine.substr(startIndex));
        } else {
            TakeArea(line.substr(startIndex), run.areaBytes);
            area = run.areaBytes;
        }
        const EntryJoiner::Step step = joiner.Add(area, counts.lines);
        if (step == EntryJoiner::Step::Entry) {
            Increment(counts.entries);
            WriteEntryLine(entries, joiner.EntryBody());
            if (logOn) {
                log.Write(MarkWithNumber(run.text, counts.lines, u""));
                WriteEntryLine(log, joiner.EntryBody());
            }
            WriteStartLine(startLines, joiner.StartLine());
        } else if (step == EntryJoiner::Step::LevelRejected) {
            Increment(counts.levelRejected);
            state_.ErrorSeen = true;
            rejected.Write(counts.lines, rawLine, texts::kTextReasonLevel);
        }
    }
    ThrowIfFailed(input.Error());
    return Step2Reading{LogCounts(counts), state_.ErrorSeen};
}

void Engine::EndOnStep2Failure(const Step2Failure& failure) {
    std::u16string detail = u"( ";
    AppendDecimal(detail, failure.code);
    detail += u" )";
    detail += failure.description;
    if (state_.LogOn) {
        state_.LogFile.WriteLine(texts::kTextUnexpectedError);
        state_.LogFile.WriteLine(detail);
        // The host may end the process at once; what the log holds must be on disk first.
        state_.LogFile.Close();
    }
    std::u16string text(texts::kTextUnexpectedError);
    text += u'\r';
    text += detail;
    host_.ShowMessage(text, MessageIcon::Critical, MessageButtons::Ok);
    impl_->report.endProgram = true; // the Start command ends the program
}

} // namespace zembro
