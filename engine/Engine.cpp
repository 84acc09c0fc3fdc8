// The Start command, the engine driver, Step 1, the result display and the shared helpers.
#include "engine/Engine.h"

#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/Layout.h"
#include "platform/Cp932.h"
#include "platform/Program.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zembro {

namespace {

using texts::kBannerStep1;
using texts::kBannerStepEnd;
using texts::kTextWorkFileFailed;

// Warnings for a debug log or a batch list line that could not be written: the run goes on
// and its total stands, so the user learns which file is missing its part.
constexpr std::u16string_view kTextLogFailed = u"デバッグログを書き込めませんでした。";
constexpr std::u16string_view kTextListFailed =
    u"結果リスト（ZembroList.txt）に書き込めませんでした。";

// Digits by std::to_chars: printf would cost more than the rest of a listing line.
void AppendAtLeastDigits(std::u16string& out, std::int64_t value, std::size_t minimum) {
    char digits[24];
    // Works on the magnitude as unsigned, so the most negative value has no overflow.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::size_t count = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    char16_t wide[48];
    char16_t* dst = wide;
    if (value < 0) {
        *dst++ = u'-';
    }
    for (std::size_t zeros = count; zeros < minimum && zeros < 23; ++zeros) {
        *dst++ = u'0';
    }
    for (std::size_t i = 0; i < count; ++i) {
        *dst++ = static_cast<char16_t>(digits[i]);
    }
    out.append(wide, static_cast<std::size_t>(dst - wide));
}

} // namespace

void AppendDecimal(std::u16string& out, std::int64_t value) {
    AppendAtLeastDigits(out, value, 1);
}

void AppendAtLeastThreeDigits(std::u16string& out, std::int64_t value) {
    AppendAtLeastDigits(out, value, 3);
}

std::u16string FormatGrouped(std::int64_t value) {
    std::u16string digits;
    AppendDecimal(digits, value);
    const std::size_t sign = (!digits.empty() && digits[0] == u'-') ? 1 : 0;
    std::u16string out(digits, 0, sign);
    const std::size_t count = digits.size() - sign;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            out += u',';
        }
        out += digits[sign + i];
    }
    return out;
}

std::u16string AlignRight(std::u16string_view text, std::size_t width) {
    std::u16string out;
    if (text.size() < width) {
        out.assign(width - text.size(), u' ');
    }
    out += text;
    return out;
}

std::u16string WidenAscii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

void AppendListingLine(std::string& out, std::string_view raw, std::size_t width,
                       std::string_view position) {
    const std::size_t kept = platform::Cp932CutLength(raw, width);
    out.append(raw.substr(0, kept));
    out.append(width - kept, ' ');
    constexpr std::size_t kPositionWidth = 10;
    if (position.size() < kPositionWidth) {
        out.append(kPositionWidth - position.size(), ' ');
    }
    out.append(position);
}

std::u16string ListingTextOf(std::string_view bytes) {
    // The text ends at a NUL. Only a 0 byte decodes to one, and no double-byte character has it
    // as its second byte, so the cut can be made in the bytes.
    std::string_view kept(bytes);
    if (const std::size_t nul = kept.find('\0'); nul != std::string_view::npos) {
        kept = kept.substr(0, nul);
    }
    // The CR LF that ends the listing's last line; a text cut at a NUL has none to lose.
    if (kept.ends_with("\r\n")) {
        kept.remove_suffix(2);
    }
    // Never more characters than bytes: decoded straight into a buffer of that size.
    std::u16string text;
    platform::AppendDecodedCp932(kept, text);
    return text;
}

std::u16string DescribeFileFailure(std::u16string_view what, const platform::FileError& error) {
    std::u16string text(what);
    text += u"\r\n";
    text += platform::Utf16FromUtf8(error.message);
    return text;
}

Engine::Engine(EngineHost& host, const EngineOptions& options, platform::WorkFiles& files,
               platform::Clock& clock)
    : host_(host), options_(options), files_(files), clock_(clock),
      steps_(&StepsFor(options.OptCountRules)), impl_(std::make_unique<Impl>()) {}

Engine::~Engine() = default;

SourceInput Engine::HostInput() {
    return SourceInput::Held(host_.SourceText());
}

ListingSink Engine::HostListing() {
    return [this](std::u16string&& listing) { host_.SetSourceText(listing); };
}

CountReport Engine::StartCount() {
    return StartCount(HostInput(), HostListing());
}

CountReport Engine::RunCount() {
    return RunCount(HostInput(), HostListing());
}

CountReport Engine::StartCount(SourceInput input, ListingSink listing) {
    if (input.IsEmpty()) {
        host_.ShowMessage(texts::kTextNothingToCount, MessageIcon::Warning, MessageButtons::Ok);
        // No run: the report says what the last one left.
        CountReport none;
        none.rules = options_.OptCountRules;
        none.total = state_.TotalBytes;
        none.walkTotal = state_.TotalBytes;
        none.errorSeen = state_.ErrorSeen;
        return none;
    }
    host_.SetBusyPointer(true);
    host_.SetStatusText(u"Count Start");
    state_.ErrorSeen = false;
    CountReport report = RunCount(std::move(input), std::move(listing));
    if (report.endProgram) {
        host_.EndProgram(); // nothing of the run is reported
        return report;
    }
    if (!report.warning.empty()) {
        host_.ShowMessage(report.warning, MessageIcon::Warning, MessageButtons::Ok);
    }

    if (host_.BatchMode() && report.fileFailed) {
        // A count that could not complete has no total: a list line of it would read as one.
        host_.CloseMainWindow();
        return report;
    }
    if (host_.BatchMode()) {
        std::u16string line = host_.BatchPath();
        line += u',';
        AppendDecimal(line, state_.TotalBytes);
        std::string bytes = platform::EncodeCp932(line);
        bytes += "\r\n";
        // One write of the whole line, appended: parallel batch runs never interleave.
        platform::TextFileWriter list;
        platform::FileError error =
            list.Open(files_, kListFileName, platform::TextFileWriter::Mode::Append);
        if (!error) {
            list.WriteBytes(bytes);
            error = list.Close();
        }
        if (error) {
            state_.ErrorSeen = true;
            report.errorSeen = true;
            report.fileFailed = true;
            host_.ShowMessage(DescribeFileFailure(kTextListFailed, error), MessageIcon::Warning,
                              MessageButtons::Ok);
        }
        host_.CloseMainWindow();
        return report;
    }

    if (report.errorSeen) {
        std::u16string text(texts::kTextCountMayBeWrong1);
        text += u"\r\n";
        text += texts::kTextCountMayBeWrong2;
        host_.ShowMessage(text, MessageIcon::Warning, MessageButtons::Ok);
    }
    std::u16string status = u"Total  ";
    status += FormatGrouped(state_.TotalBytes);
    status += u" Byte";
    host_.SetStatusText(status);
    host_.SetBusyPointer(false);
    return report;
}

CountReport Engine::RunCount(SourceInput input, ListingSink listing) {
    state_.ErrorSeen = false;
    impl_->ResetRun();
    impl_->input = std::move(input);
    impl_->hasInput = true;
    impl_->listing = std::move(listing);
    impl_->rows = rowSink_;
    steps_ = &StepsFor(options_.OptCountRules);
    const double started = clock_.SecondsSinceMidnight();

    state_.LogOn = state_.DebugMode || impl_->input.StartsWithDebugMark();
    if (state_.LogOn && logSink_ != nullptr) {
        state_.LogFile.Open(*logSink_, logSinkName_);
        impl_->report.logFile = logSinkName_;
    } else if (state_.LogOn) {
        if (const platform::FileError error =
                state_.LogFile.Open(files_, kLogFileName, platform::TextFileWriter::Mode::Create)) {
            impl_->RecordFileFailure(DescribeFileFailure(kTextLogFailed, error));
        } else {
            impl_->report.logFile = kLogFileName;
        }
    }

    if (keepRows_ && !rowSink_ && !impl_->input.IsStreamed()) {
        const std::u16string_view text = impl_->input.Text();
        impl_->expectedEntries =
            static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 1;
    }

    if (!Step1CaptureInput()) {
        state_.TotalBytes = 0; // nothing of this run was counted
    } else {
        Step2ExtractLines();
        if (impl_->report.endProgram) {
            // The log ends with Step 2's error lines; Step 2's handler has closed it.
            return TakeReport();
        }
        Step3AnalyzeItems();
    }

    const float elapsed = static_cast<float>(clock_.SecondsSinceMidnight() - started);
    if (state_.LogOn) {
        std::u16string closing = u"<<< Total ";
        AppendDecimal(closing, state_.TotalBytes);
        closing += u" Byte >>>          ";
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(elapsed));
        closing += WidenAscii(seconds);
        closing += texts::kTextSeconds;
        state_.LogFile.WriteLine(closing);
        if (const platform::FileError error = state_.LogFile.Close()) {
            impl_->RecordFileFailure(DescribeFileFailure(kTextLogFailed, error));
        }
    }

    if (!impl_->report.warning.empty()) {
        state_.ErrorSeen = true;
    }
    return TakeReport();
}

CountReport Engine::TakeReport() {
    CountReport report = std::move(impl_->report);
    impl_->report = CountReport{};
    report.rules = options_.OptCountRules;
    report.total = state_.TotalBytes;
    if (!impl_->hasWalkTotal) {
        report.walkTotal = state_.TotalBytes; // no walk: the total the run leaves
    }
    impl_->hasWalkTotal = false;
    report.errorSeen = state_.ErrorSeen;
    return report;
}

bool Engine::Step1CaptureInput() {
    if (!impl_->hasInput) {
        impl_->input = HostInput();
        impl_->hasInput = true;
    }
    if (impl_->input.IsStreamed()) {
        return Step1CaptureStream();
    }
    const std::u16string_view text = impl_->input.Text();
    const std::u16string time = WidenAscii(clock_.TimeOfDay());
    platform::TextFileWriter& log = state_.LogFile;
    if (state_.LogOn) {
        log.WriteLine(texts::kTextStep1Heading);
        std::u16string banner(kBannerStep1);
        banner += time;
        log.WriteLine(banner);
        log.WriteLine(text);
    }

    platform::TextFileWriter capture;
    platform::FileError error =
        capture.Open(files_, kWorkFile001, platform::TextFileWriter::Mode::Create);
    if (!error) {
        capture.WriteLine(text);
        error = capture.Close();
    }
    if (error) {
        impl_->RecordFileFailure(DescribeFileFailure(kTextWorkFileFailed, error));
        files_.Remove(kWorkFile001);
    }

    // A borrowed text is the caller's again; a held one is freed before the later steps.
    impl_->ReleaseInput();

    if (state_.LogOn) {
        std::u16string banner(kBannerStepEnd);
        banner += WidenAscii(clock_.TimeOfDay());
        log.WriteLine(banner);
        log.WriteLine(u"");
        log.WriteLine(u"");
    }
    return !error;
}

bool Engine::Step1CaptureStream() {
    platform::TextFileWriter& log = state_.LogFile;
    const bool logOn = state_.LogOn;
    if (logOn) {
        log.WriteLine(texts::kTextStep1Heading);
        std::u16string banner(kBannerStep1);
        banner += WidenAscii(clock_.TimeOfDay());
        log.WriteLine(banner);
    }
    // The text goes to the log and to the capture as it comes: the same bytes that WriteLine
    // of the whole text gives to both.
    platform::TextFileWriter capture;
    platform::FileError error =
        capture.Open(files_, kWorkFile001, platform::TextFileWriter::Mode::Create);
    const platform::FileError readError =
        impl_->input.Read([&capture, &log, logOn](std::string_view bytes) {
            capture.WriteBytes(bytes);
            if (logOn) {
                log.WriteBytes(bytes);
            }
        });
    impl_->ReleaseInput();
    if (logOn) {
        log.WriteBytes("\r\n");
    }
    if (!error) {
        capture.WriteBytes("\r\n");
        error = capture.Close();
    }
    if (error) {
        impl_->RecordFileFailure(DescribeFileFailure(kTextWorkFileFailed, error));
    }
    if (readError) {
        // The reader has said why; a count of the part read would pass for the file's total.
        impl_->report.fileFailed = true;
    }
    if (error || readError) {
        capture.Close();
        files_.Remove(kWorkFile001);
    }
    if (logOn) {
        std::u16string banner(kBannerStepEnd);
        banner += WidenAscii(clock_.TimeOfDay());
        log.WriteLine(banner);
        log.WriteLine(u"");
        log.WriteLine(u"");
    }
    return !error && !readError;
}

void Engine::ExpandPositions() {
    const auto reportFailure = [this](const platform::FileError& error) {
        std::u16string message(texts::kTextExpandFailed);
        message += u"\r\n";
        AppendDecimal(message, error.code);
        host_.ShowMessage(message, MessageIcon::Warning, MessageButtons::Ok);
        state_.ErrorSeen = true;
        impl_->report.fileFailed = true;
        host_.subFontStsSetting();
    };
    if (listingPieces_ && !impl_->report.fileFailed) {
        // Piece by piece as read; the reader's last reading gives the store its memory back.
        platform::TextLineReader listing;
        platform::FileError error = listing.OpenForLastRead(files_, kWorkFile004);
        if (!error) {
            std::string_view piece;
            while (listing.ReadPiece(piece)) {
                listingPieces_(piece, false);
            }
            error = listing.Error();
        }
        if (error) {
            reportFailure(error);
            return;
        }
        listingPieces_({}, true);
        host_.subFontStsSetting();
        return;
    }
    if (!impl_->listing || listingPieces_) {
        // Nobody reads the listing: it is only read through, so a listing that cannot be read
        // is reported all the same.
        platform::TextLineReader listing;
        platform::FileError error = listing.Open(files_, kWorkFile004);
        if (!error) {
            listing.ReadThrough(); // no line is needed, so none is split off
            error = listing.Error();
        }
        if (error) {
            reportFailure(error);
        } else {
            host_.subFontStsSetting();
        }
        return;
    }
    std::u16string text;
    {
        std::string bytes;
        if (const platform::FileError error =
                platform::ReadWholeFile(files_, kWorkFile004, bytes)) {
            reportFailure(error);
            return;
        }
        text = ListingTextOf(bytes);
    } // the bytes go before the sink takes the text
    impl_->listing(std::move(text));
    host_.subFontStsSetting();
}

} // namespace zembro
