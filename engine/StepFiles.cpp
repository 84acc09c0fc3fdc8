// The parts of Steps 2 and 3 that the classic and the compiler counting rules share: the
// skeleton of each step around the rules' own reading (Engine::RuleSteps), the log section's
// heading and banners, the opening and closing of the work files, the total.
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zembro {

void ThrowFileFailure(const platform::FileError& error) {
    throw Step2Failure{error.code, platform::Utf16FromUtf8(error.message)};
}

void ThrowIfFailed(const platform::FileError& error) {
    if (error) {
        ThrowFileFailure(error);
    }
}

std::u16string& MarkWithNumber(std::u16string& out, std::int64_t number, std::u16string_view text) {
    out.clear();
    AppendAtLeastThreeDigits(out, number);
    out += texts::kTextLineMark;
    out += text;
    return out;
}

void WriteStartLine(platform::TextFileWriter& startLines, std::int32_t line) {
    // " 120 " and CR LF, built in the writer's buffer.
    constexpr std::size_t kMost = 1 + 11 + 1 + 2;
    char* const out = startLines.Reserve(kMost);
    if (out == nullptr) {
        return; // the writer keeps its failure
    }
    out[0] = ' ';
    char* end = std::to_chars(out + 1, out + 12, line).ptr;
    *end++ = ' ';
    *end++ = '\r';
    *end++ = '\n';
    startLines.Commit(static_cast<std::size_t>(end - out));
}

RejectionFile::RejectionFile(platform::WorkFiles& files, bool logOn)
    : files_(files), logOn_(logOn) {
    if (logOn_) {
        ThrowIfFailed(file_.Open(files_, kWorkFile0021, platform::TextFileWriter::Mode::Create));
    }
}

void RejectionFile::Write(std::int32_t lineNumber, std::string_view rawLine,
                          std::u16string_view reason) {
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

void RejectionFile::WriteText(std::int64_t lineNumber, std::u16string_view line,
                              std::u16string_view reason) {
    if (!logOn_) {
        return;
    }
    file_.WriteLine(MarkWithNumber(scratch_, lineNumber, line));
    scratch_.assign(texts::kTextReason);
    scratch_ += reason;
    file_.WriteLine(scratch_);
}

void RejectionFile::CopyTo(platform::TextFileWriter& log, std::string& raw) {
    ThrowIfFailed(file_.Close());
    platform::TextLineReader copy;
    ThrowIfFailed(copy.Open(files_, kWorkFile0021));
    while (copy.ReadRawLine(raw)) {
        log.WriteBytes(raw);
        log.WriteBytes("\r\n");
    }
    ThrowIfFailed(copy.Error());
}

void RejectionFile::CloseAndRemove() {
    ThrowIfFailed(file_.Close());
    files_.Remove(kWorkFile0021);
}

// head followed by the time of day.
void Engine::WriteLogBanner(std::u16string_view head) {
    std::u16string banner(head);
    banner += WidenAscii(clock_.TimeOfDay());
    state_.LogFile.WriteLine(banner);
}

// The data columns, and the log's heading of Step 2.
void Engine::BeginStep2() {
    SetDataColumns();
    if (state_.LogOn) {
        state_.LogFile.WriteLine(texts::kTextStep2Heading);
        WriteLogBanner(texts::kBannerStep2);
    }
}

// Step 2's work files open; a file that does not open, or a start column before the first,
// ends the program (Step2Failure).
void Engine::OpenStep2Files(Step2Files& files) {
    ThrowIfFailed(files.input.Open(files_, kWorkFile001));
    ThrowIfFailed(files.entries.Open(files_, kWorkFile002, platform::TextFileWriter::Mode::Create));
    ThrowIfFailed(
        files.startLines.Open(files_, kWorkFile003, platform::TextFileWriter::Mode::Create));
    ThrowIfStartColumnBelowOne();
}

// The heading under which the rejected lines follow in the log.
void Engine::WriteRejectedHeading() {
    state_.LogFile.WriteLine(u"");
    state_.LogFile.WriteLine(texts::kTextStep2RejectHeading);
    WriteLogBanner(texts::kBannerStep2);
}

// The entries and their start lines ended by the end marker and closed, and the log's section
// of Step 2 closed by two empty lines.
void Engine::EndStep2(Step2Files& files) {
    files.input.Close();
    files.entries.WriteLine(texts::kEndMarker);
    ThrowIfFailed(files.entries.Close());
    files.startLines.WriteLine(texts::kEndMarker);
    ThrowIfFailed(files.startLines.Close());
    if (state_.LogOn) {
        state_.LogFile.WriteLine(u"");
        state_.LogFile.WriteLine(u"");
    }
}

// The log's heading of Step 3, the total cleared, and the work files open; returns the first
// failure (the files after it stay closed).
platform::FileError Engine::BeginStep3(Step3Files& files) {
    if (state_.LogOn) {
        state_.LogFile.WriteLine(texts::kTextStep3Heading);
        WriteLogBanner(texts::kBannerStep3);
    }
    state_.TotalBytes = 0;
    // Step 3 reads these files for the last time: a store in memory takes back what is read
    // for the listing, so a count's files need the memory of about two of them, not four.
    files.listingWanted = listingWanted_;
    platform::FileError failure = files.entries.OpenForLastRead(files_, kWorkFile002);
    if (!failure && files.listingWanted) {
        failure = files.source.OpenForLastRead(files_, kWorkFile001);
    }
    if (!failure) {
        failure = files.startLines.OpenForLastRead(files_, kWorkFile003);
    }
    if (!failure && files.listingWanted) {
        failure = files.listing.Open(files_, kWorkFile004, platform::TextFileWriter::Mode::Create);
    }
    return failure;
}

// TotalBytes; a total beyond 32 bits keeps the nearest value it can and the warning box gives
// the computed total.
void Engine::SetTotalBytes(std::int64_t total, bool overflow) {
    impl_->report.walkTotal = total;
    impl_->hasWalkTotal = true;
    if (!overflow) {
        state_.TotalBytes = static_cast<std::int32_t>(total);
        return;
    }
    state_.TotalBytes = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        total, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    std::u16string text(texts::kTextTotalOverflow);
    text += u"\r\n";
    text += texts::kTextComputedTotal;
    AppendDecimal(text, total);
    text += u" Byte";
    impl_->RecordWarning(text);
}

// The first read failure of the work files, else the listing's close failure.
platform::FileError Engine::CloseStep3Files(Step3Files& files) {
    platform::FileError failure;
    if (const platform::FileError& error = files.entries.Error()) {
        failure = error;
    } else if (const platform::FileError& error = files.startLines.Error()) {
        failure = error;
    } else if (const platform::FileError& error = files.source.Error()) {
        failure = error;
    }
    files.source.Close();
    files.startLines.Close();
    if (platform::FileError error = files.listing.Close(); error && !failure) {
        failure = error;
    }
    return failure;
}

// Every work file closed and removed, and the log's section of Step 3 closed.
void Engine::EndStep3(Step3Files& files) {
    files.source.Close();
    files.startLines.Close();
    files.listing.Close();
    files_.Remove(kWorkFile003);
    files_.Remove(kWorkFile004);
    files.entries.Close();
    files_.Remove(kWorkFile001);
    files_.Remove(kWorkFile002);
    if (state_.LogOn) {
        state_.LogFile.Write(u"\r\n"); // ends the end marker's open log line
        WriteLogBanner(texts::kBannerStepEnd);
        state_.LogFile.WriteLine(u"");
    }
}

const Engine::RuleSteps& Engine::StepsFor(CountRules rules) {
    static constexpr RuleSteps kClassic{&Engine::ReadClassicEntries, &Engine::LayOutClassic};
    static constexpr RuleSteps kCompiler{&Engine::ReadCompilerEntries, &Engine::LayOutCompiler};
    return rules == CountRules::Compiler ? kCompiler : kClassic;
}

void Engine::Step2ExtractLines() {
    try {
        const bool logOn = state_.LogOn;
        platform::TextFileWriter& log = state_.LogFile;
        BeginStep2();
        RejectionFile rejected(files_, logOn);
        Step2Files files;
        OpenStep2Files(files);
        const Step2Reading reading = (this->*steps_->readEntries)(files, rejected);
        if (logOn && reading.rejected) {
            WriteRejectedHeading();
            rejected.CopyTo(log, impl_->raw);
        }
        if (logOn) {
            WriteLogBanner(texts::kBannerStepEnd);
            for (const std::u16string& countLine : CountReportLines(reading.counts)) {
                log.WriteLine(countLine);
            }
            rejected.CloseAndRemove();
        }
        // An entry that no period closed is dropped without a message.
        EndStep2(files);
    } catch (const Step2Failure& failure) {
        EndOnStep2Failure(failure);
    }
}

void Engine::Step3AnalyzeItems() {
    Step3Files files;
    platform::FileError failure = BeginStep3(files);
    if (!failure) {
        const Step3Layout layout = (this->*steps_->layOut)(files);
        SetTotalBytes(layout.total, layout.overflow);
        failure = CloseStep3Files(files);
        // A listing that is incomplete must not replace the source box.
        if (!failure && options_.OptColCalc) {
            if (files.listingWanted) {
                ExpandPositions();
            } else {
                host_.subFontStsSetting(); // the source box is left as it is
            }
        }
    }
    if (failure) {
        impl_->RecordFileFailure(DescribeFileFailure(texts::kTextWorkFileFailed, failure));
    }
    EndStep3(files);
}

} // namespace zembro
