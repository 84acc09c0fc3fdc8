// The layout export: one row per entry of the walk, with the bytes each entry takes, written
// as CSV or JSON Lines. Built on the walk's observer, so it can never disagree with the count.
#pragma once

#include "engine/Layout.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace zembro {

// Collects the walk's entries under the classic rules and works out what the walk leaves open.
// A group without OCCURS takes the bytes its subordinate entries added: the running offset
// when the next entry of its level or a lower one is met (or when the walk or the enclosing
// OCCURS group ends), less the offset at which the group started. The walk skips a redefining
// entry and its members; the recorder places them itself over the area they redefine, sized
// by their pictures, so a script sees where their bytes lie.
class LayoutRecorder final : public LayoutObserver {
public:
    void OnEntry(const LayoutEntry& entry) override;
    void OnOccursGroupEnd(std::size_t entryIndex, std::int64_t occurrenceBytes) override;
    void OnWalkEnd(std::int64_t total) override;

    // Room for this many entries before the walk starts.
    void Reserve(std::size_t entries) {
        rows_.reserve(entries);
        walkGroup_.reserve(entries);
    }

    const std::vector<LayoutRow>& Rows() const { return rows_; }
    std::vector<LayoutRow> TakeRows() { return std::move(rows_); }
    bool HasWalkEnded() const { return walkEnded_; }

private:
    // An entry the walk skipped, whose extent is still open.
    struct SkippedFrame {
        std::size_t index;
        std::int64_t start;        // offset of the entry's first byte
        std::int64_t resumeOffset; // for a redefining entry: where the next entry starts
        bool isGroup;
        bool redefining;
    };

    void RecordCounted(const LayoutEntry& entry, LayoutRow& row);
    void RecordAfterWalk(const LayoutEntry& entry);
    void RecordSkipped(const LayoutEntry& entry, LayoutRow& row);
    void CloseGroupsAbove(std::size_t firstIndex);
    void CloseGroupsAtOrBelow(std::int32_t level);
    void CloseSkippedAtOrBelow(std::int32_t level);
    void CloseSkipped();
    void CloseGroup(std::size_t index);
    std::optional<std::int64_t> RedefinedAreaStart(std::int32_t level,
                                                   std::u16string_view name) const;
    void Finish();

    std::vector<LayoutRow> rows_;
    std::vector<bool> walkGroup_; // the walk took the row for a group
    // Indices of groups without OCCURS whose length is still open, outermost first.
    std::vector<std::size_t> openGroups_;
    std::vector<SkippedFrame> skipped_; // outermost first
    std::int64_t runningOffset_ = 0;    // the walk's
    std::int64_t skippedOffset_ = 0;    // inside the skipped entries
    std::u16string redefiningName_;     // the outermost redefining entry still open
    bool walkEnded_ = false;
    bool walkEndedEarly_ = false; // an entry whose level reads as 0 has ended the walk
};

std::u16string_view LayoutRowKindName(LayoutRowKind kind);

// The export's columns, in order.
inline constexpr const char* kLayoutColumnNames[] = {
    "file",   "line", "level",  "name",  "kind",      "usage",   "picture", "position",
    "length", "end",  "occurs", "total", "redefines", "counted", "note"};

enum class LayoutColumn {
    File,
    Line,
    Level,
    Name,
    Kind,
    Usage,
    Picture,
    Position,
    Length,
    End,
    Occurs,
    Total,
    Redefines,
    Counted,
    Note
};
inline constexpr std::size_t kLayoutColumnCount = std::size(kLayoutColumnNames);

// Columns whose values are text (quoted in JSON); the others are numbers or true/false.
inline bool IsLayoutTextColumn(LayoutColumn column) {
    return column == LayoutColumn::File || column == LayoutColumn::Name ||
           column == LayoutColumn::Kind || column == LayoutColumn::Usage ||
           column == LayoutColumn::Picture || column == LayoutColumn::Redefines ||
           column == LayoutColumn::Note;
}

// A row's value in one column as the export writes it; empty for an empty value. The file
// column is the caller's.
std::u16string LayoutFieldText(const LayoutReport& report, const LayoutRow& row,
                               LayoutColumn column);

// UTF-8 CSV, RFC 4180 quoting, CR LF record ends: the header row alone, and the rows of one
// count under a file name (valid UTF-8). Several files give one header and then their rows.
std::string FormatLayoutCsvHeader();
std::string FormatLayoutCsvRows(const LayoutReport& report, std::string_view fileUtf8);

// One line of JSON Lines: {"file","rules","total","errorSeen","entries":[...]} and LF; numbers
// as numbers, empty values as null.
std::string FormatLayoutJsonLine(const LayoutReport& report, std::string_view fileUtf8);

// Text as valid UTF-8: every byte that does not form UTF-8 becomes U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// RFC 4180: a field with a comma, a quote, CR or LF is quoted, its quotes doubled.
std::string QuoteCsvField(std::string_view field);

// A JSON string literal of UTF-8 text, quotes included.
std::string QuoteJsonString(std::string_view utf8);

} // namespace zembro
