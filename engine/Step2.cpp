// Step 2: keeps the valid lines of the captured text and joins each data description entry.
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/Step2Lines.h"
#include "platform/Cp932.h"
#include "platform/Program.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

namespace zembro {

namespace {

using texts::kBannerStep2;
using texts::kBannerStepEnd;
using texts::kEndMarker;

// A file failure of Step 2 ends the program: its errno and message go up as the failure.

[[noreturn]] void ThrowFileFailure(const platform::FileError& error) {
    throw Step2Failure{error.code, platform::Utf16FromUtf8(error.message)};
}

// Adds one to a counter of the pass; a count beyond 32 bits ends the program.
void Increment(std::int32_t& counter) {
    if (counter == std::numeric_limits<std::int32_t>::max()) {
        throw Step2Failure{EOVERFLOW, std::u16string(texts::kTextCounterOverflow)};
    }
    ++counter;
}

} // namespace

void Engine::SetDataColumns() {
    if (!options_.OptCOMEPos) {
        state_.DataStartColumn = 7;
        state_.DataEndColumn = 73;
    } else {
        state_.DataStartColumn = options_.OptLinePos1;
        state_.DataEndColumn = options_.OptLine2 ? options_.OptLinePos2 : 999;
    }
}

void Engine::Step2ExtractLines() {
    if (options_.OptCountRules == CountRules::Compiler) {
        Step2CompilerEntries();
        return;
    }
    try {
        Impl& run = *impl_;
        const bool logOn = state_.LogOn;
        platform::TextFileWriter& log = state_.LogFile;

        SetDataColumns();

        platform::TextFileWriter rejected;
        if (logOn) {
            log.WriteLine(texts::kTextStep2Heading);
            std::u16string banner(kBannerStep2);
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
        if (state_.DataStartColumn < 1) {
            std::u16string description(texts::kTextStartColumnBelowOne);
            description += u" (";
            AppendDecimal(description, state_.DataStartColumn);
            description += u')';
            throw Step2Failure{EINVAL, description};
        }
        const std::size_t startIndex = static_cast<std::size_t>(state_.DataStartColumn) - 1;

        Step2Counts counts;
        EntryJoiner joiner;
        std::string& raw = run.raw;
        std::string_view rawLine;
        std::u16string& lineBuffer = run.line;
        std::u16string& area = run.area;
        std::u16string& scratch = run.text;
        std::string encoded;

        const auto writeRejection = [&](std::u16string_view reason) {
            scratch.clear();
            AppendAtLeastThreeDigits(scratch, counts.lines);
            scratch += texts::kTextLineMark;
            rejected.Write(scratch);
            rejected.WriteBytes(rawLine); // the line exactly as read, all columns
            rejected.WriteBytes("\r\n");
            scratch.assign(texts::kTextReason);
            scratch += reason;
            rejected.WriteLine(scratch);
        };

        while (input.ReadRawLineView(rawLine)) {
            Increment(counts.lines);
            const std::u16string_view line = platform::DecodeCp932Over(rawLine, lineBuffer);
            switch (ClassifyLine(line, startIndex)) {
            case LineKind::Ignored:
                Increment(counts.ignored);
                continue;
            case LineKind::IndicatorRejected:
                Increment(counts.sequenceRejected);
                state_.ErrorSeen = true;
                if (logOn) {
                    std::u16string reason(texts::kTextReasonIndicatorHead);
                    AppendDecimal(reason, state_.DataStartColumn);
                    reason += texts::kTextReasonIndicatorTail;
                    writeRejection(reason);
                }
                continue;
            case LineKind::SequenceRejected:
                Increment(counts.sequenceRejected);
                state_.ErrorSeen = true;
                if (logOn) {
                    writeRejection(texts::kTextReasonSequence);
                }
                continue;
            case LineKind::Valid:
                break;
            }

            Increment(counts.valid);
            TakeArea(line.substr(startIndex), encoded, area);
            switch (joiner.Add(area, counts.lines)) {
            case EntryJoiner::Step::Open:
                break;
            case EntryJoiner::Step::Entry: {
                Increment(counts.entries);
                const std::u16string& entry = joiner.Entry();
                entries.WriteLine(entry);
                if (logOn) {
                    scratch.clear();
                    AppendAtLeastThreeDigits(scratch, counts.lines);
                    scratch += texts::kTextLineMark;
                    scratch += entry;
                    log.WriteLine(scratch);
                }
                // " n " and CR LF, all single bytes, written as bytes.
                char startLine[24] = {' '};
                char* end = std::to_chars(startLine + 1, startLine + 20, joiner.StartLine()).ptr;
                *end++ = ' ';
                *end++ = '\r';
                *end++ = '\n';
                startLines.WriteBytes(
                    std::string_view(startLine, static_cast<std::size_t>(end - startLine)));
                break;
            }
            case EntryJoiner::Step::LevelRejected:
                Increment(counts.levelRejected);
                state_.ErrorSeen = true;
                if (logOn) {
                    writeRejection(texts::kTextReasonLevel);
                }
                break;
            }
        }
        if (const platform::FileError& error = input.Error()) {
            ThrowFileFailure(error);
        }

        if (logOn && state_.ErrorSeen) {
            log.WriteLine(u"");
            log.WriteLine(texts::kTextStep2RejectHeading);
            std::u16string banner(kBannerStep2);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            if (const platform::FileError error = rejected.Close()) {
                ThrowFileFailure(error);
            }
            platform::TextLineReader copy;
            if (const platform::FileError error = copy.Open(files_, kWorkFile0021)) {
                ThrowFileFailure(error);
            }
            while (copy.ReadRawLine(raw)) {
                log.WriteBytes(raw);
                log.WriteBytes("\r\n");
            }
            if (const platform::FileError& error = copy.Error()) {
                ThrowFileFailure(error);
            }
        }
        if (logOn) {
            std::u16string banner(kBannerStepEnd);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            for (const std::u16string& countLine : CountReportLines(counts)) {
                log.WriteLine(countLine);
            }
            if (const platform::FileError error = rejected.Close()) {
                ThrowFileFailure(error);
            }
            files_.Remove(kWorkFile0021);
        }

        // An entry that no period closed is dropped without a message.
        input.Close();
        entries.WriteLine(kEndMarker);
        if (const platform::FileError error = entries.Close()) {
            ThrowFileFailure(error);
        }
        startLines.WriteLine(kEndMarker);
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
    impl_->outcome.endProgram = true; // the Start command ends the program
}

} // namespace zembro
