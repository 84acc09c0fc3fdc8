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
