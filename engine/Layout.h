// The layout of a count: one row per data description entry, placed by the walk of the rules
// used as it meets the entry, the same row type under every set of counting rules. The layout
// writers (CSV, JSON Lines, the layout view's text) read these rows and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

// What an entry is in the layout. A redefining entry and every entry under it are Redefines;
// level 88 is a Condition and level 66 Renames whatever else they hold.
enum class LayoutRowKind { Group, Elementary, Redefines, Condition, Renames };

// What a row's note says: why the entry is not sized or counted as it seems, or what the other
// rules give it. The export writes each kind in English (LayoutNoteText), the layout view in
// Japanese; both switch over every kind, so a new one needs its words in both.
enum class LayoutNoteKind : std::uint8_t {
    // The classic rules.
    ClassicPictureUnread, // a picture written as the classic rules do not read it
    Redefines,            // text: the entry it redefines
    InsideRedefinition,   // text: the redefining entry it stands in
    FirstEntryRedefines,  // a redefinition as the first entry: only it is left out
    UsageWithoutPicture,  // text: the usage written
    WithoutPicture,       // an item without a picture and without a usage the walk names
    BinaryWithoutSize,    // a binary item of no digits or more than 18
    UnpairedParentheses,  // the picture's parentheses do not pair
    NegativeRepeat,       // a negative repeat factor in the picture
    NegativeOccurs,       // a negative OCCURS count
    UnreadableOccurs,     // OCCURS without a number the classic rules read
    SizeBeyond32Bits,     // a size that does not fit 32 bits
    LevelReadsAsZero,     // the entry whose level reads as 0: the walk stops
    AfterLevelZero,       // an entry after that one
    // Under the classic rules, what the compiler rules give an entry they count otherwise.
    CompilerBytes,          // number: the bytes; text: the usage
    CompilerBytesWithSlack, // the same, SYNC slack bytes included
    // The compiler rules.
    Filler,                // an entry without a name
    ConditionName,         // level 88
    RenamesWithoutStorage, // level 66
    Unsized,               // an entry the compiler rules give no size
    SyncSlack,             // number: the slack bytes SYNC puts before it
    TableEndSlack,         // number: the slack bytes that end each occurrence of a table
    RedefinesFound,        // a redefinition of the entry just before it
    RedefinedNotFound,     // no entry of the name it redefines
    RedefinesNotAdjacent,  // a redefinition of an entry it does not directly follow
};
// The last kind: the kinds run from 0 to it.
inline constexpr LayoutNoteKind kLastLayoutNoteKind = LayoutNoteKind::RedefinesNotAdjacent;

// One part of a row's note: its kind, and the name, usage or number that kind says.
struct LayoutNote {
    LayoutNoteKind kind = LayoutNoteKind::ClassicPictureUnread;
    std::int64_t number = 0;
    std::u16string text;

    bool operator==(const LayoutNote&) const = default;
};
// A row's note, in the order its parts are written; empty for a row without one. Empty, it
// takes no memory beyond its own.
using LayoutNotes = std::vector<LayoutNote>;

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
    LayoutNotes notes;                  // why the entry is not sized or counted, when it is not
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
