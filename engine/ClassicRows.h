// The rows of a count under the classic rules, placed by Step 3's walk as it meets each entry.
// The walk hands over what it found; the rows keep what the walk leaves open: a group without
// OCCURS takes the bytes its subordinate entries added (the running offset when the next entry
// of its level or a lower one is met, or when the walk or the enclosing OCCURS group ends,
// less the offset at which the group started), and a redefining entry and its members, which
// the walk skips, are placed over the area they redefine, sized by their pictures. The
// comparison with the compiler rules annotates the same rows.
#pragma once

#include "engine/ClassicComparison.h"
#include "engine/Layout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

// One entry as the classic walk met it, with what the walk found in it.
struct WalkedEntry {
    enum class Kind {
        Group,        // counted, no picture
        Elementary,   // counted, sized by its picture
        Ignored,      // skipped: a redefinition, or inside one
        AfterWalkEnd, // after an entry whose level reads as 0: never walked
    };
    Kind kind = Kind::Group;
    std::int32_t line = 0;     // line of the counted text on which the entry starts (1-based)
    std::int32_t level = 0;    // the entry's level number
    std::u16string name;       // the word after the level number; empty when there is none
    std::int64_t position = 0; // RunningOffset + 1 when met; meaningless for ignored entries
    std::int64_t occurs = 1;   // the OCCURS count as written, 1 without OCCURS
    bool hasOccurs = false;
    bool negativeOccurs = false;
    bool occursUnreadable = false; // " OCCURS" with no number after it: counted as 0
    // The picture as the walk sized it (an elementary entry; an ignored or a later one with
    // " PIC " or " PICTURE "), with how it was sized.
    bool sized = false;
    std::int64_t picSize = 0;
    std::u16string picture;
    std::u16string_view usage; // the usage the size was taken by, named as COBOL writes it
    bool unpairedParen = false;
    bool negativeRepeat = false;
    bool sizeOverflow = false;
    bool hasRedefines = false; // " REDEFINES" stands in it
    std::u16string redefines;  // the word after it
    CompilerReading reading;   // the comparison's, when it runs
};

// The usage by which the classic rules sized a picture, named as COBOL writes it: packed,
// binary and bit tell which of their usage words stand in the entry.
std::u16string_view ClassicUsageName(std::u16string_view picture, bool packed, bool binary,
                                     bool bit);

class ClassicRows {
public:
    // Places the entry; returns its row's index.
    std::size_t Place(const WalkedEntry& entry);
    // The walk has finished a group that has OCCURS: occurrenceBytes is the size of one
    // occurrence of its subordinate entries.
    void EndOccursGroup(std::size_t rowIndex, std::int64_t occurrenceBytes);
    // The comparison has decided the entry whose reading was pending.
    void DecidePending(bool countedOtherwise);
    // The walk has ended with this total.
    void EndWalk(std::int64_t total);

    // Room for this many entries before the walk starts.
    void Reserve(std::size_t entries) {
        rows_.reserve(entries);
        walkGroup_.reserve(entries);
    }

    const std::vector<LayoutRow>& Rows() const { return rows_; }
    std::vector<LayoutRow> TakeRows() { return std::move(rows_); }

private:
    // An entry the walk skipped, whose extent is still open.
    struct SkippedFrame {
        std::size_t index;
        std::int64_t start;        // offset of the entry's first byte
        std::int64_t resumeOffset; // for a redefining entry: where the next entry starts
        bool isGroup;
        bool redefining;
    };

    void PlaceAfterWalk(const WalkedEntry& entry, LayoutRow& row);
    void PlaceCounted(const WalkedEntry& entry, LayoutRow& row);
    void PlaceSkipped(const WalkedEntry& entry, LayoutRow& row);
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
    bool walkEndedEarly_ = false;       // an entry whose level reads as 0 has ended the walk
    // The row of the entry whose reading is pending, and the note it gets if it is counted
    // otherwise.
    std::optional<std::size_t> pendingRow_;
    std::u16string pendingNote_;
};

} // namespace zembro
