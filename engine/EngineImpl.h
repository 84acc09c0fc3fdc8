// Inside the engine only: the per-run scratch of Engine and the small formatting helpers that
// the steps share.
#pragma once

#include "engine/CopyExpansion.h"
#include "engine/Engine.h"
#include "engine/Step2Lines.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

// Thrown inside Step 2 only, for the failures that end the program; Step 2's handler catches it.
struct Step2Failure {
    int code = 0;
    std::u16string description;
};

// A file failure of Step 2 ends the program: its errno and message go up as the failure.
[[noreturn]] void ThrowFileFailure(const platform::FileError& error);
void ThrowIfFailed(const platform::FileError& error);

// A line or entry number with at least three digits, the line mark and the text.
std::u16string& MarkWithNumber(std::u16string& out, std::int64_t number, std::u16string_view text);

// " n " and CR LF, all single bytes, written as bytes: a start line as wkZembro.003 holds it.
void WriteStartLine(platform::TextFileWriter& startLines, std::int32_t line);

// Step 2's work files, under either counting rules: the captured text it reads (wkZembro.001),
// the entries (wkZembro.002) and their start lines (wkZembro.003) it writes.
struct Step2Files {
    platform::TextLineReader input;
    platform::TextFileWriter entries;
    platform::TextFileWriter startLines;
};

// The rejected lines of a logged run, each with its reason, kept in wkZembro.0021 until the
// end of the pass. Step2Failure on a file failure.
class RejectionFile {
public:
    RejectionFile(platform::WorkFiles& files, bool logOn);
    // The line exactly as read, all columns, after its number; the reason on a line of its own.
    void Write(std::int32_t lineNumber, std::string_view rawLine, std::u16string_view reason);
    // The same for a line kept as text.
    void WriteText(std::int64_t lineNumber, std::u16string_view line, std::u16string_view reason);
    // Copies the rejections into the log.
    void CopyTo(platform::TextFileWriter& log, std::string& raw);
    void CloseAndRemove();

private:
    platform::WorkFiles& files_;
    bool logOn_;
    platform::TextFileWriter file_;
    std::u16string scratch_;
};

// Step 3's work files: the entries and their start lines it reads, the captured text it lists
// beside their positions, and the listing (wkZembro.004) it writes. Without the listing the
// captured text stays closed too.
struct Step3Files {
    bool listingWanted = true;
    platform::TextLineReader entries;
    platform::TextLineReader source;
    platform::TextLineReader startLines;
    platform::TextFileWriter listing;
};

// What a counting rules' reading of Step 2 hands the step: the counts of the log's section, and
// whether a line was rejected (the rejected lines' heading and lines then go into the log).
struct Step2Reading {
    Step2LogCounts counts;
    bool rejected = false;
};

// What a counting rules' Step 3 hands the step: the total, and whether a size or a position
// went beyond 32 bits.
struct Step3Layout {
    std::int64_t total = 0;
    bool overflow = false;
};

// The two steps a counting rules reads its own way: Step 2 joins the captured text's entries
// into its work files (each rejected line into the rejection file), Step 3 sizes and places
// them and writes the listing. The banners, the work files, the rejected lines' heading and
// the end of each step are the engine's, around these (engine/StepFiles.cpp). Chosen once per
// run from the options.
struct Engine::RuleSteps {
    Step2Reading (Engine::*readEntries)(Step2Files& files, RejectionFile& rejected);
    Step3Layout (Engine::*layOut)(Step3Files& files);
};

// Compiler rules: an entry of wkZembro.002 (by its place among them) copied from a copybook
// (an index into the run's copybooks), and the line of the copybook it is written on.
struct CopiedEntry {
    std::size_t entry = 0;
    std::int32_t copybook = 0;
    std::int32_t line = 0;
};

struct Engine::Impl {
    // What the run will report; its warning and its end of the program are filled as the
    // steps meet them.
    CountReport report;

    // What the run counts, until Step 1 has captured it, and where its listing and its rows go.
    SourceInput input;
    bool hasInput = false;
    ListingSink listing;
    RowSink rows;

    // A placed row to the run's row sink, or into the report.
    void EmitRow(LayoutRow&& row) {
        if (rows) {
            rows(std::move(row));
        } else {
            report.rows.push_back(std::move(row));
        }
    }

    // Reused line buffers, so the steps allocate once per run, not once per line.
    std::string raw;
    std::u16string line;
    std::string areaBytes;
    std::u16string entry;
    std::u16string text;

    // Compiler rules: the copybooks of the run (paths as shown), and each copied entry of
    // wkZembro.002 with the copybook and line it is written on; an entry of the source itself
    // takes no room here.
    std::vector<std::u16string> copybooks;
    std::vector<CopiedEntry> copiedEntries;
    // A walk has set the report's 64-bit total.
    bool hasWalkTotal = false;
    // For a count that keeps its rows: no more entries than lines, so room for that many rows
    // at once saves moving them as they grow.
    std::size_t expectedEntries = 0;

    void ResetRun() {
        report = CountReport{};
        hasWalkTotal = false;
        expectedEntries = 0;
        ReleaseInput();
        copybooks.clear();
        copiedEntries.clear();
    }
    void ReleaseInput() {
        input.Release();
        hasInput = false;
    }
    // Keeps the first report of the run; later ones would only repeat the cause.
    void RecordWarning(std::u16string_view message) {
        if (report.warning.empty()) {
            report.warning.assign(message);
        }
    }
    // A file of the run failed: the warning, and the mark that the count is not complete.
    void RecordFileFailure(std::u16string_view message) {
        report.fileFailed = true;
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
// A line of the listing: the source line cut or padded to width bytes (code page 932), then the
// position field right-aligned in 10 characters.
void AppendListingLine(std::string& out, std::string_view raw, std::size_t width,
                       std::string_view position);
// A file failure as a warning box text: what failed, then the file and the system's reason.
std::u16string DescribeFileFailure(std::u16string_view what, const platform::FileError& error);

} // namespace zembro
