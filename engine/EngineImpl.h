// Inside the engine only: the per-run scratch of Engine and the small formatting helpers that
// the steps share.
#pragma once

#include "engine/Engine.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zembro {

// Thrown inside Step 2 only, for the failures that end the program; Step 2's handler catches it.
struct Step2Failure {
    int code = 0;
    std::u16string description;
};

struct Engine::Impl {
    // What the run will report; its warning and its end of the program are filled as the
    // steps meet them.
    RunOutcome outcome;

    // The source text RunCount fetched for its DEBUG test, handed to Step 1 so the box's text
    // is fetched once per run: a view of the host's own text, or of capturedText when the host
    // hands out copies.
    std::u16string capturedText;
    std::u16string_view capturedView;
    bool hasCapturedText = false;

    // Reused line buffers, so the steps allocate once per run, not once per line.
    std::string raw;
    std::u16string line;
    std::u16string area;
    std::u16string entry;
    std::u16string text;

    void ResetRun() {
        outcome = RunOutcome{};
        ReleaseCapturedText();
    }
    void ReleaseCapturedText() {
        capturedView = {};
        std::u16string().swap(capturedText);
        hasCapturedText = false;
    }
    // Keeps the first report of the run; later ones would only repeat the cause.
    void RecordWarning(std::u16string_view message) {
        if (outcome.warning.empty()) {
            outcome.warning.assign(message);
        }
    }
    // A file of the run failed: the warning, and the mark that the count is not complete.
    void RecordFileFailure(std::u16string_view message) {
        outcome.fileFailed = true;
        RecordWarning(message);
    }
};

// Appends value in plain decimal digits.
void AppendDecimal(std::u16string& out, std::int64_t value);
// Appends value with at least three digits, zeros in front (the format "000").
void AppendAtLeastThreeDigits(std::u16string& out, std::int64_t value);
// value in digits grouped by thousands (the format "#,##0").
std::u16string FormatGrouped(std::int64_t value);
// text right-aligned in width characters, blanks on the left; a longer text is kept whole.
std::u16string AlignRight(std::u16string_view text, std::size_t width);
// An ASCII text as UTF-16.
std::u16string WidenAscii(std::string_view text);
// One of Step 2's six count lines: label, the count grouped by thousands right-aligned in 8,
// " ) 行".
void WriteCountLine(platform::TextFileWriter& log, std::u16string_view label, std::int64_t count);
// A line of the listing: the source line cut or padded to width bytes (code page 932), then the
// position field right-aligned in 10 characters.
void AppendListingLine(std::string& out, std::string_view raw, std::size_t width,
                       std::string_view position);
// A file failure as a warning box text: what failed, then the file and the system's reason.
std::u16string DescribeFileFailure(std::u16string_view what, const platform::FileError& error);

} // namespace zembro
