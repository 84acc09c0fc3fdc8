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

namespace {

void ThrowIfFailed(const platform::FileError& error) {
    if (error) {
        ThrowFileFailure(error);
    }
}

// A line or entry number with at least three digits, the line mark and the text.
std::u16string& MarkWithNumber(std::u16string& out, std::int32_t number, std::u16string_view text) {
    out.clear();
    AppendAtLeastThreeDigits(out, number);
    out += texts::kTextLineMark;
    out += text;
    return out;
}

// " n " and CR LF, all single bytes, written as bytes.
void WriteStartLine(platform::TextFileWriter& startLines, std::int32_t line) {
    char text[24] = {' '};
    char* end = std::to_chars(text + 1, text + 20, line).ptr;
    *end++ = ' ';
    *end++ = '\r';
    *end++ = '\n';
    startLines.WriteBytes(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// The rejected lines of a logged run, each with its reason, kept in wkZembro.0021 until the
// end of the pass.
class RejectionFile {
public:
    RejectionFile(platform::WorkFiles& files, bool logOn) : files_(files), logOn_(logOn) {
        if (logOn_) {
            ThrowIfFailed(
                file_.Open(files_, kWorkFile0021, platform::TextFileWriter::Mode::Create));
        }
    }
    // The line exactly as read, all columns, after its number; the reason on a line of its own.
    void Write(std::int32_t lineNumber, std::string_view rawLine, std::u16string_view reason) {
        if (!logOn_) {
            return;
        }
        file_.Write(MarkWithNumber(scratch_, lineNumber, u""));
        file_.WriteBytes(rawLine);
        file_.WriteBytes("\r\n");
        scratch_.assign(texts::kTextReason);
        scratch_ += reason;
        file_.WriteLine(scratch_);
    }
    // Copies the rejections into the log.
    void CopyTo(platform::TextFileWriter& log, std::string& raw) {
        ThrowIfFailed(file_.Close());
        platform::TextLineReader copy;
        ThrowIfFailed(copy.Open(files_, kWorkFile0021));
        while (copy.ReadRawLine(raw)) {
            log.WriteBytes(raw);
            log.WriteBytes("\r\n");
        }
        ThrowIfFailed(copy.Error());
    }
    void CloseAndRemove() {
        ThrowIfFailed(file_.Close());
        files_.Remove(kWorkFile0021);
    }

private:
    platform::WorkFiles& files_;
    bool logOn_;
    platform::TextFileWriter file_;
    std::u16string scratch_;
};

} // namespace

void Engine::ThrowIfStartColumnBelowOne() const {
    if (state_.DataStartColumn < 1) {
        std::u16string description(texts::kTextStartColumnBelowOne);
        description += u" (";
        AppendDecimal(description, state_.DataStartColumn);
        description += u')';
        throw Step2Failure{EINVAL, description};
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
        if (logOn) {
            log.WriteLine(texts::kTextStep2Heading);
            std::u16string banner(kBannerStep2);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
        }
        RejectionFile rejected(files_, logOn);
        platform::TextLineReader input;
        platform::TextFileWriter entries;
        platform::TextFileWriter startLines;
        ThrowIfFailed(input.Open(files_, kWorkFile001));
        ThrowIfFailed(entries.Open(files_, kWorkFile002, platform::TextFileWriter::Mode::Create));
        ThrowIfFailed(
            startLines.Open(files_, kWorkFile003, platform::TextFileWriter::Mode::Create));
        ThrowIfStartColumnBelowOne();
        const std::size_t startIndex = static_cast<std::size_t>(state_.DataStartColumn) - 1;

        Step2Counts counts;
        EntryJoiner joiner;
        std::string_view rawLine;
        std::string encoded;
        while (input.ReadRawLineView(rawLine)) {
            Increment(counts.lines);
            const std::u16string_view line = platform::DecodeCp932Over(rawLine, run.line);
            const LineKind kind = ClassifyLine(line, startIndex);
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
            TakeArea(line.substr(startIndex), encoded, run.area);
            const EntryJoiner::Step step = joiner.Add(run.area, counts.lines);
            if (step == EntryJoiner::Step::Entry) {
                Increment(counts.entries);
                entries.WriteLine(joiner.Entry());
                if (logOn) {
                    log.WriteLine(MarkWithNumber(run.text, counts.lines, joiner.Entry()));
                }
                WriteStartLine(startLines, joiner.StartLine());
            } else if (step == EntryJoiner::Step::LevelRejected) {
                Increment(counts.levelRejected);
                state_.ErrorSeen = true;
                rejected.Write(counts.lines, rawLine, texts::kTextReasonLevel);
            }
        }
        ThrowIfFailed(input.Error());

        if (logOn && state_.ErrorSeen) {
            log.WriteLine(u"");
            log.WriteLine(texts::kTextStep2RejectHeading);
            std::u16string banner(kBannerStep2);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            rejected.CopyTo(log, run.raw);
        }
        if (logOn) {
            std::u16string banner(kBannerStepEnd);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            for (const std::u16string& countLine : CountReportLines(counts)) {
                log.WriteLine(countLine);
            }
            rejected.CloseAndRemove();
        }

        // An entry that no period closed is dropped without a message.
        input.Close();
        entries.WriteLine(kEndMarker);
        ThrowIfFailed(entries.Close());
        startLines.WriteLine(kEndMarker);
        ThrowIfFailed(startLines.Close());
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
