// The layout of a count: an observer of the walk's decisions, and the rows of the layout export
// that every set of counting rules fills the same way. The walk calls the observer; it never
// changes what the walk does.
#pragma once

#include "engine/EngineOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

enum class LayoutKind { Group, Elementary, Ignored };

// How the counting rules took one entry, for the columns of the layout export.
struct EntryRuling {
    CountRules rules = CountRules::Classic; // the rules of the run
    // The usage the compiler rules sized an elementary entry by, as COBOL writes it (DISPLAY,
    // COMP-3, POINTER, ...). Empty for groups and entries without storage, and under the
    // classic rules for an entry that both rules count alike.
    std::u16string usage;
    // The rules gave the entry its size. False: it took 0 bytes for want of one (classic
    // rules: an entry the compiler rules size; compiler rules: an unsized entry).
    bool counted = true;
    // Under the classic rules, set when the compiler rules count the entry otherwise (and
    // how); under the compiler rules, the slack bytes, a redefinition, an unsized entry or an
    // entry without storage. Empty when there is nothing to say.
    std::u16string note;
};

struct LayoutEntry {
    std::int32_t line = 0;  // line of the counted text on which the entry starts (1-based)
    std::int32_t level = 0; // the entry's level number
    std::u16string name;    // the word after the level number; empty when there is none
    LayoutKind kind = LayoutKind::Group;
    std::int64_t position = 0; // RunningOffset + 1 when met; meaningless for ignored entries
    std::int64_t occurs = 1;   // the entry's OCCURS count, 1 without OCCURS
    std::int64_t picSize = 0;  // PicSize of an elementary entry, 0 otherwise
    std::u16string picture;    // the picture string PicSize found; empty for groups
    bool hasOccurs = false;    // the entry has an OCCURS clause
    // The entry as the walk read it (for an elementary entry after " PICTURE " became " PIC ");
    // valid only during the OnEntry call.
    std::u16string_view text;
    // Why the size of an elementary entry may be wrong, as the walk reported it.
    bool unpairedParen = false;
    bool negativeRepeat = false;
    bool negativeOccurs = false;
    bool sizeOverflow = false;
    // The walk had ended before the entry (at an entry whose level reads as 0): it is reported
    // to the observer alone, never walked.
    bool afterWalkEnd = false;
    // Compiler rules: the entry this one redefines, as written; empty otherwise.
    std::u16string redefines;
    // Bytes of one occurrence when the rules know them as the entry is met (compiler rules,
    // which lay out the records before they list them); empty otherwise.
    std::optional<std::int64_t> length;
    EntryRuling ruling;
    // Compiler rules: the copybook the entry is written in (its path as shown) and its line
    // there; empty and 0 for an entry of the source itself. line is then the line of the COPY
    // statement that brought it in.
    std::u16string copybook;
    std::int32_t copybookLine = 0;
};

class LayoutObserver {
public:
    virtual ~LayoutObserver() = default;
    // Called for every entry the walk meets, in order, before the walk counts it.
    virtual void OnEntry(const LayoutEntry& entry) = 0;
    // Called when the walk has finished a group that has OCCURS: occurrenceBytes is the size
    // of one occurrence of its subordinate entries. entryIndex is the group's 0-based index in
    // the order of OnEntry calls.
    virtual void OnOccursGroupEnd(std::size_t entryIndex, std::int64_t occurrenceBytes) = 0;
    // Called once when the walk ends, with the final running offset (the total).
    virtual void OnWalkEnd(std::int64_t total) = 0;
};

// What an entry is in the layout. A redefining entry and every entry under it are Redefines;
// level 88 is a Condition and level 66 Renames whatever else they hold.
enum class LayoutRowKind { Group, Elementary, Redefines, Condition, Renames };

// One row of the layout export: one data description entry as the rules used laid it out.
struct LayoutRow {
    std::int32_t line = 0;  // line of the counted text on which the entry starts (1-based)
    std::int32_t level = 0; // the entry's level number
    std::u16string name;    // the word after the level number; empty when there is none
    LayoutRowKind kind = LayoutRowKind::Group;
    std::u16string usage;   // the usage the rules sized it by (DISPLAY, COMP-3, ...); empty for
                            // groups and entries that take no storage
    std::u16string picture; // the picture string; empty without one
    // 1-based byte position; a redefining entry and its members get the position of the area
    // they overlay. Empty for entries that take no storage (conditions; renames, except under the
    // compiler rules, which give a RENAMES entry the place of the area it names).
    std::optional<std::int64_t> position;
    std::optional<std::int64_t> length; // bytes of one occurrence; empty when the rules give none
    std::int64_t occurs = 1;            // the OCCURS count, 1 without OCCURS
    std::u16string redefines;           // the name a redefining entry redefines
    bool counted = false;               // its bytes are in the total under the rules used
    std::u16string note;                // why the entry is not sized or counted, when it is not
    // A copied entry: the copybook it is written in (its path as shown) and its line there;
    // line is then the line of the COPY statement that brought it in. Empty and 0 otherwise.
    std::u16string copybook;
    std::int32_t copybookLine = 0;
};

// position + length - 1, saturated; empty when either is.
std::optional<std::int64_t> LayoutRowEnd(const LayoutRow& row);
// length × occurs, saturated; empty without a length.
std::optional<std::int64_t> LayoutRowTotal(const LayoutRow& row);

} // namespace zembro
