// The layout export: one row per entry of the walk, with the bytes each entry takes, written
// as CSV or JSON. Built on the walk's observer, so it can never disagree with the count.
#pragma once

#include "engine/Layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zembro {

struct LayoutRow {
    LayoutEntry entry;
    // Bytes of one occurrence; empty for ignored entries (the walk does not size them).
    std::optional<std::int64_t> length;
};

// Collects the walk's entries and works out each group's length. A group without OCCURS
// takes the bytes its subordinate entries added: the running offset when the next entry of
// its level or a lower one is met (or when the walk or the enclosing OCCURS group ends),
// less the offset at which the group started.
class LayoutRecorder final : public LayoutObserver {
public:
    void OnEntry(const LayoutEntry& entry) override;
    void OnOccursGroupEnd(std::size_t entryIndex, std::int64_t occurrenceBytes) override;
    void OnWalkEnd(std::int64_t total) override;

    const std::vector<LayoutRow>& Rows() const { return rows_; }
    bool HasWalkEnded() const { return walkEnded_; }

private:
    void CloseGroupsAbove(std::size_t firstIndex);
    void CloseGroupsAtOrBelow(std::int32_t level);

    std::vector<LayoutRow> rows_;
    // Indices of groups without OCCURS whose length is still open, outermost first.
    std::vector<std::size_t> openGroups_;
    std::int64_t runningOffset_ = 0;
    bool walkEnded_ = false;
};

std::u16string_view LayoutKindName(LayoutKind kind);

// UTF-8 CSV: a header row, then one row per entry; RFC 4180 quoting and CR LF record ends.
std::string FormatLayoutCsv(const std::vector<LayoutRow>& rows);

// UTF-8 JSON object {"file", "total", "errorSeen", "entries"}; empty values are null.
std::string FormatLayoutJson(const std::vector<LayoutRow>& rows, std::string_view fileUtf8,
                             std::int64_t total, bool errorSeen);

// RFC 4180: a field with a comma, a quote, CR or LF is quoted, its quotes doubled.
std::string QuoteCsvField(std::string_view field);

// A JSON string literal of UTF-8 text, quotes included.
std::string QuoteJsonString(std::string_view utf8);

} // namespace zembro
