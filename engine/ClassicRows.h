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
#include "engine/SourceInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

// Each row goes on (to the sink, or into Rows()) as soon as nothing can change it any more: no
// group above it is open, no skipped entry or redefinition around it, no decision of the
// comparison pending on it, and for an entry the walk took for a group, the next entry of its
// own storage has told whether it is one. What stays is a record's open rows and, per open
// level, the names and positions of the entries a later REDEFINES may name.
class ClassicRows {
public:
    // Without a sink the rows are kept for Rows() and TakeRows().
    explicit ClassicRows(RowSink sink = nullptr) : sink_(std::move(sink)) {}

    // Places the entry; returns its row's index.
    std::size_t Place(WalkedEntry&& entry);
    std::size_t Place(const WalkedEntry& entry) { return Place(WalkedEntry(entry)); }
    // The walk has finished a group that has OCCURS: occurrenceBytes is the size of one
    // occurrence of its subordinate entries.
    void EndOccursGroup(std::size_t rowIndex, std::int64_t occurrenceBytes);
    // The comparison has decided the entry whose reading was pending.
    void DecidePending(bool countedOtherwise);
    // The walk has ended with this total: every row still held goes on.
    void EndWalk(std::int64_t total);

    // The rows handed on, without a sink.
    const std::vector<LayoutRow>& Rows() const { return kept_; }
    std::vector<LayoutRow> TakeRows() { return std::move(kept_); }

private:
    // An entry the walk skipped, whose extent is still open.
    struct SkippedFrame {
        std::size_t index;
        std::int64_t start;        // offset of the entry's first byte
        std::int64_t resumeOffset; // for a redefining entry: where the next entry starts
        bool isGroup;
        bool redefining;
    };
    // A row not yet handed on.
    struct HeldRow {
        // Its own empty constructor, not = default: a row made in the queue is then not zeroed
        // whole before its members are set up.
        HeldRow() {}
        LayoutRow row;
        bool walkGroup = false; // the walk took it for a group
        // The level of the next row of its own storage, once placed: whether a walk group
        // has members.
        std::optional<std::int32_t> nextOwnLevel;
    };
    // The entries of one level since the last entry of a lower one: those a REDEFINES at
    // this level may name, by name (see AppendSiblingKey) and start, in order; the latest of a name
    // counts. Many of them are looked up through an index, made when first needed.
    // A record's level holds a whole file's records: kept tight, the names one after another.
    struct LevelSiblings {
        struct Sibling {
            std::size_t nameEnd; // in names
            std::int64_t start;
        };
        std::int32_t level = 0;
        std::string names;
        std::vector<Sibling> starts;
        std::unordered_map<std::string, std::int64_t> index; // of the first `indexed` starts
        std::size_t indexed = 0;

        // Empty, for the given level, keeping the room it has.
        void Reset(std::int32_t newLevel) {
            level = newLevel;
            names.clear();
            starts.clear();
            if (!index.empty()) {
                index.clear();
            }
            indexed = 0;
        }

        std::string_view NameOf(std::size_t i) const {
            const std::size_t begin = i == 0 ? 0 : starts[i - 1].nameEnd;
            return std::string_view(names).substr(begin, starts[i].nameEnd - begin);
        }
    };

    // The held rows in order: a queue whose room is kept from record to record, so that a
    // row held costs no allocation of its own.
    class HeldRows {
    public:
        bool empty() const { return front_ == rows_.size(); }
        HeldRow& front() { return rows_[front_]; }
        HeldRow& operator[](std::size_t i) { return rows_[front_ + i]; }
        // A new empty row at the back, to be filled where it is; valid until the next one.
        LayoutRow& emplace_back() {
            if (front_ >= kCompactAfter && 2 * front_ >= rows_.size()) {
                // Most of the room is of rows handed on: the rest moves to the front.
                rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(front_));
                front_ = 0;
            }
            return rows_.emplace_back().row;
        }
        void pop_front() {
            ++front_;
            if (front_ == rows_.size()) {
                rows_.clear(); // the room stays for the next rows
                front_ = 0;
            }
        }

    private:
        static constexpr std::size_t kCompactAfter = 256;
        std::vector<HeldRow> rows_;
        std::size_t front_ = 0; // rows before it are handed on
    };

    LayoutRow& RowAt(std::size_t index) { return held_[index - base_].row; }
    void PlaceAfterWalk(const WalkedEntry& entry, LayoutRow& row);
    void PlaceCounted(WalkedEntry& entry, LayoutRow& row); // takes its picture
    void PlaceSkipped(WalkedEntry& entry, LayoutRow& row); // takes its picture and redefines
    // The row just made at the back of held_ is placed: its index, and what it tells others.
    std::size_t Hold(const LayoutRow& row, bool walkGroup);
    void NoteSibling(const LayoutRow& row);
    void CloseGroupsAbove(std::size_t firstIndex);
    void CloseGroupsAtOrBelow(std::int32_t level);
    void CloseSkippedAtOrBelow(std::int32_t level);
    void CloseSkipped();
    void CloseGroup(std::size_t index);
    std::optional<std::int64_t> RedefinedAreaStart(std::int32_t level, std::u16string_view name);
    void HandOnFinished();
    void HandOn(LayoutRow&& row);

    RowSink sink_;
    std::vector<LayoutRow> kept_;               // without a sink
    HeldRows held_;                             // rows placed and not yet handed on, in order
    std::size_t base_ = 0;                      // the index of held_.front()
    std::size_t placed_ = 0;                    // rows placed so far
    std::optional<std::size_t> lastOwnStorage_; // the latest row of its own storage
    std::vector<LevelSiblings> siblings_;       // lowest level first; past openLevels_, spare
    std::size_t openLevels_ = 0;
    // Indices of groups without OCCURS whose length is still open, outermost first.
    std::vector<std::size_t> openGroups_;
    std::vector<std::size_t> openTables_; // groups with OCCURS the walk has not ended
    std::vector<SkippedFrame> skipped_;   // outermost first
    std::int64_t runningOffset_ = 0;      // the walk's
    std::int64_t skippedOffset_ = 0;      // inside the skipped entries
    std::u16string redefiningName_;       // the outermost redefining entry still open
    bool walkEndedEarly_ = false;         // an entry whose level reads as 0 has ended the walk
    bool walkEnded_ = false;
    // The row of the entry whose reading is pending, and the note it gets if it is counted
    // otherwise.
    std::optional<std::size_t> pendingRow_;
    LayoutNote pendingNote_;
};

} // namespace zembro
