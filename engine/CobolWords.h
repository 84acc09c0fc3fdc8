// The COBOL words that the counting rules and the layout writers read, each listed once: the
// usages with every spelling, the clause keywords, the special level numbers and the keywords
// the classic rules search for. Both rule sets and the writers take their words from here, so
// a word added for one is known to all.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zembro {

namespace compiler {

// The usage an entry is stored with. Binary covers COMP, COMPUTATIONAL, COMP-4 and BINARY.
enum class Usage {
    Display,
    National,
    Display1,
    Binary,
    Comp5,
    Packed,
    Comp1,
    Comp2,
    Pointer,
    ProcedurePointer,
    FunctionPointer,
    Index,
    BinaryChar,
    BinaryShort,
    BinaryLong,
    BinaryDouble,
    CompX, // COMP-X: the fewest bytes that hold the picture's largest value
};

} // namespace compiler

// Level numbers that are not a place in the hierarchy of 01-49.
inline constexpr std::int32_t kRenamesLevel = 66;     // RENAMES: no storage of its own
inline constexpr std::int32_t kIndependentLevel = 77; // an item of its own, like an 01
inline constexpr std::int32_t kConditionLevel = 88;   // a condition name: no storage

// One spelling of a usage. usage: what the compiler rules store it as (none for BIT, which
// only the classic rules know). classic: the classic rules read this spelling (in upper case).
struct UsageWord {
    std::u16string_view word;
    std::optional<compiler::Usage> usage;
    bool classic = false;
};

inline constexpr std::array kUsageWords = {
    UsageWord{u"DISPLAY", compiler::Usage::Display},
    UsageWord{u"NATIONAL", compiler::Usage::National},
    UsageWord{u"DISPLAY-1", compiler::Usage::Display1},
    UsageWord{u"COMP", compiler::Usage::Binary, true},
    UsageWord{u"COMPUTATIONAL", compiler::Usage::Binary},
    UsageWord{u"COMP-4", compiler::Usage::Binary},
    UsageWord{u"COMPUTATIONAL-4", compiler::Usage::Binary},
    UsageWord{u"BINARY", compiler::Usage::Binary, true},
    UsageWord{u"COMP-5", compiler::Usage::Comp5},
    UsageWord{u"COMPUTATIONAL-5", compiler::Usage::Comp5},
    UsageWord{u"COMP-3", compiler::Usage::Packed, true},
    UsageWord{u"COMPUTATIONAL-3", compiler::Usage::Packed},
    UsageWord{u"PACKED-DECIMAL", compiler::Usage::Packed, true},
    UsageWord{u"COMP-1", compiler::Usage::Comp1},
    UsageWord{u"COMPUTATIONAL-1", compiler::Usage::Comp1},
    UsageWord{u"FLOAT-SHORT", compiler::Usage::Comp1},
    UsageWord{u"COMP-2", compiler::Usage::Comp2},
    UsageWord{u"COMPUTATIONAL-2", compiler::Usage::Comp2},
    UsageWord{u"FLOAT-LONG", compiler::Usage::Comp2},
    UsageWord{u"POINTER", compiler::Usage::Pointer},
    UsageWord{u"PROCEDURE-POINTER", compiler::Usage::ProcedurePointer},
    UsageWord{u"PROGRAM-POINTER", compiler::Usage::ProcedurePointer},
    UsageWord{u"FUNCTION-POINTER", compiler::Usage::FunctionPointer},
    UsageWord{u"INDEX", compiler::Usage::Index},
    UsageWord{u"BINARY-CHAR", compiler::Usage::BinaryChar},
    UsageWord{u"BINARY-SHORT", compiler::Usage::BinaryShort},
    UsageWord{u"BINARY-LONG", compiler::Usage::BinaryLong},
    UsageWord{u"BINARY-DOUBLE", compiler::Usage::BinaryDouble},
    UsageWord{u"COMP-X", compiler::Usage::CompX},
    UsageWord{u"COMPUTATIONAL-X", compiler::Usage::CompX},
    UsageWord{u"BIT", std::nullopt, true},
};

// The words other than usages that begin a clause: a list of names (KEY IS, INDEXED BY) or of
// values (VALUE) ends at the next of them.
inline constexpr std::array<std::u16string_view, 26> kClauseWords = {
    u"PIC",       u"PICTURE",  u"USAGE",    u"OCCURS",  u"REDEFINES",    u"SIGN",
    u"LEADING",   u"TRAILING", u"SEPARATE", u"SYNC",    u"SYNCHRONIZED", u"JUST",
    u"JUSTIFIED", u"BLANK",    u"VALUE",    u"VALUES",  u"ASCENDING",    u"DESCENDING",
    u"INDEXED",   u"EXTERNAL", u"GLOBAL",   u"RENAMES", u"DEPENDING",    u"TIMES",
    u"BASED",     u"KEY"};

// The words by which the classic rules size a picture, each with the blank after it, in the
// order PicSize tries them (each is found with a blank before it too).
inline constexpr std::array<std::u16string_view, 6> kPicSizeWords = {
    u"PIC ", u"PACKED-DECIMAL ", u"COMP-3 ", u"BINARY ", u"COMP ", u"BIT "};

// Words the classic rules do not read (they read PIC, PICTURE, COMP, BINARY, COMP-3,
// PACKED-DECIMAL, BIT, OCCURS and REDEFINES, upper case only), each after a blank, as the
// starts of the usage and clause words above that the walk looks for in its one pass over an
// entry.
inline constexpr std::array<std::u16string_view, 19> kWordsClassicSkips = {u"COMP-1",
                                                                           u"COMP-2",
                                                                           u"COMP-4",
                                                                           u"COMP-5",
                                                                           u"COMP-X",
                                                                           u"COMPUTATIONAL",
                                                                           u"POINTER",
                                                                           u"PROCEDURE-POINTER",
                                                                           u"PROGRAM-POINTER",
                                                                           u"FUNCTION-POINTER",
                                                                           u"INDEX ",
                                                                           u"BINARY-",
                                                                           u"FLOAT-",
                                                                           u"NATIONAL",
                                                                           u"DISPLAY-1",
                                                                           u"SEPARATE",
                                                                           u"SYNC",
                                                                           u"DEPENDING",
                                                                           u"SIGN "};

// Every usage the classic rules size otherwise than the compiler rules is among the words the
// walk looks for: a usage added to kUsageWords alone would be counted alike unseen.
constexpr bool IsEveryOtherUsageLookedFor() {
    for (const UsageWord& usage : kUsageWords) {
        if (usage.classic || usage.usage == compiler::Usage::Display) {
            continue;
        }
        bool found = false;
        for (const std::u16string_view skip : kWordsClassicSkips) {
            found = found || (skip.back() == u' ' ? usage.word == skip.substr(0, skip.size() - 1)
                                                  : usage.word.starts_with(skip));
        }
        if (!found) {
            return false;
        }
    }
    return true;
}
static_assert(IsEveryOtherUsageLookedFor());

} // namespace zembro
