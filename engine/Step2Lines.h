// The pieces of Step 2, each a plain function or a small value: the kind of a source line, the
// area of a valid line, the joining of an entry's lines, and the report of the counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembro {

// Columns 7 to 72 of a fixed-format line: the area Step 2 examines is 66 bytes wide.
inline constexpr std::size_t kAreaBytes = 66;

enum class LineKind {
    Ignored,           // the ruler, a line that ends before the start column, or "*" there
    IndicatorRejected, // the start column holds neither a blank nor "*"
    SequenceRejected,  // the first six characters are not six single-byte characters
    Valid,
};

// The kind of a source line whose start column (the indicator) is at startIndex (0-based).
LineKind ClassifyLine(std::u16string_view line, std::size_t startIndex);
// The same for a line of ASCII bytes: the kind of the same line in UTF-16.
LineKind ClassifyLine(std::string_view asciiLine, std::size_t startIndex);
// The kind of a line of code page 932 bytes that are not all ASCII, where its bytes tell it
// without a decode: its bytes up to the start column are ASCII (so they are its columns) and
// that column holds no blank. Nothing when the line must be decoded to tell.
std::optional<LineKind> ClassifyByLeadingAscii(std::string_view rawLine, std::size_t startIndex);

// The area of a valid line from its start column on, in code page 932 bytes as the entry is
// written: cut to its first 66 bytes and stripped of trailing blanks. When the cut falls
// inside a double-byte character, the broken half is dropped.
void TakeArea(std::u16string_view tail, std::string& area);
// The same for the tail of a line of ASCII bytes, one byte a character: its first 66 bytes
// without trailing blanks.
std::string_view TakeArea(std::string_view asciiTail);

// Joins the areas of valid lines into data description entries: an area that does not end in
// a period leaves the entry open, and one that does closes it. Areas are code page 932 bytes,
// as the entry is written: a blank, a period and the digits of a level number are single
// bytes that no double-byte character holds, so the joining is that of the decoded areas.
class EntryJoiner {
public:
    enum class Step {
        Open,          // the entry goes on in the next valid line
        Entry,         // an entry is complete: EntryBody() and StartLine()
        LevelRejected, // the closed text does not begin with a level number
    };

    // Adds the area of valid line lineNumber.
    Step Add(std::string_view area, std::int32_t lineNumber);
    // After Step::Entry, until the next Add and while the area added lasts: the entry without
    // its leading blanks and its period. The entry as written ends with a blank in the period's
    // place (WriteEntryLine).
    std::string_view EntryBody() const { return body_; }
    // The line where the entry's level number stood.
    std::int32_t StartLine() const { return startLine_; }

private:
    std::string open_;
    std::string_view body_; // an entry on one line is read in its area, without a copy
    std::int32_t startLine_ = 0;
    bool closed_ = false;
};

// What Step 2 counted in one pass.
struct Step2Counts {
    std::int32_t lines = 0;            // every line read
    std::int32_t ignored = 0;          // LineKind::Ignored
    std::int32_t sequenceRejected = 0; // LineKind::IndicatorRejected and SequenceRejected
    std::int32_t valid = 0;            // LineKind::Valid
    std::int32_t entries = 0;          // entries written
    std::int32_t levelRejected = 0;    // entries without a level number
};

// The six counts that end Step 2's section of the log, under either counting rules.
struct Step2LogCounts {
    std::int64_t all = 0;
    std::int64_t valid = 0;
    std::int64_t invalid = 0; // ignored and rejected for their sequence or indicator area
    std::int64_t entries = 0;
    std::int64_t sequenceRejected = 0;
    std::int64_t levelRejected = 0;
};

// The classic pass's counts as the log shows them.
Step2LogCounts LogCounts(const Step2Counts& counts);

// The six count lines that end Step 2's section of the log, in order.
std::array<std::u16string, 6> CountReportLines(const Step2LogCounts& counts);

} // namespace zembro
