// The compiler counting rules one rule at a time: tables of entries and their storage, without
// files or a count run.
#include "engine/CompilerRules.h"

#include "engine/CompilerSource.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace zembro::testing {
namespace {

using namespace zembro::compiler;

// Only A to Z are shifted; digits and hyphens pass through, so COMP-3 becomes comp-3. The text is
// taken by value, so the caller's word stays as it was for the checks that follow.
std::u16string Lower(std::u16string text) {
    for (char16_t& ch : text) {
        if (ch >= u'A' && ch <= u'Z') {
            ch = static_cast<char16_t>(ch - u'A' + u'a');
        }
    }
    return text;
}

// The tables hold narrow UTF-8 text while the reader and the rules work on UTF-16. A const char*
// handed in here ends at its first NUL, but a std::string keeps its NULs, and the reader case with
// NUL characters depends on that.
std::u16string U(std::string_view utf8) {
    return platform::Utf16FromUtf8(utf8);
}

using namespace std::string_literals;

// The size of one entry standing alone (its own usage, no group around it).
std::optional<std::int64_t> SizeOf(const char* entry) {
    // The text goes through the same clause parser as a real entry, so a size case covers the
    // reading of the words as well as the size rule.
    const EntryClauses clauses = ReadEntryClauses(U(entry));
    // An entry that names no usage is sized as DISPLAY. In a whole layout it could take the usage
    // of its group instead, as GroupUsageAppliesToMembers below shows, so inherited usage cannot
    // be tested through this helper.
    return ElementarySize(clauses.usage.value_or(Usage::Display), clauses);
}

// One row of the size table: the entry as the reader would deliver it, with a blank where its
// period stood, and the bytes expected for one occurrence.
struct SizeCase {
    const char* entry;
    std::int64_t size; // -1: the rules give no size
};

// Holds no state; gtest needs a class of its own to tie the parameter type to the test below.
class ElementarySizeTest : public ::testing::TestWithParam<SizeCase> {};

// The entry text is streamed into each check because the cases carry no names of their own, so the
// text is what identifies a failing row.
TEST_P(ElementarySizeTest, GivesTheCompilersStorage) {
    const SizeCase& c = GetParam();
    const std::optional<std::int64_t> size = SizeOf(c.entry);
    // A negative expectation means that the rules must answer with no value at all. A size of 0
    // would not do, since that would pass for a real length.
    if (c.size < 0) {
        EXPECT_FALSE(size.has_value()) << c.entry;
    } else {
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // behaviour when it is empty.
        ASSERT_TRUE(size.has_value()) << c.entry;
        EXPECT_EQ(*size, c.size) << c.entry;
    }
}

// Some rows worked out. PIC S9(5) COMP-3 is 5 digits and a sign, 6 half bytes, so 3 bytes; 9(4)
// packed is 5 half bytes, rounded up to 3 bytes. $$$,$$9.99CR is 3 + 1 + 3 + 1 + 2 positions and 2
// for CR, so 12. S9(3) NATIONAL with a separate sign is 4 positions of 2 bytes, so 8. A binary or
// COMP-X picture of 19 digits is past the last step of its table and has no size.
const SizeCase kSizeCases[] = {
    // DISPLAY: one byte a character position; S, V and P take none.
    {"05 A PIC X(5) ", 5},
    {"05 A PIC S9(7)V99 ", 9},
    {"05 A PIC 999PP ", 3},
    {"05 A PIC SVPP99 ", 2},
    {"05 A PIC A(3) ", 3},
    {"05 A PIC XX(3)X ", 5},
    // any letter case, PICTURE IS, USAGE IS
    {"05 a pic x(10) ", 10},
    {"05 a picture is s9(4) usage is comp ", 2},
    {"05 A PIC 9(05) ", 5},
    // edited pictures: every symbol one position, CR and DB two
    {"05 A PIC Z,ZZ9.99- ", 9},
    {"05 A PIC $$$,$$9.99CR ", 12},
    {"05 A PIC ***,**9.99DB ", 12},
    {"05 A PIC +(5)9 ", 6},
    {"05 A PIC 9(3)/99/99 ", 9},
    {"05 A PIC XXBXX0X ", 7},
    // SIGN SEPARATE adds the sign's byte; an embedded sign adds none
    {"05 A PIC S9(3) SIGN LEADING SEPARATE ", 4},
    {"05 A PIC S9(3) SIGN IS TRAILING SEPARATE CHARACTER ", 4},
    {"05 A PIC S9(3) TRAILING SEPARATE ", 4},
    {"05 A PIC S9(3) SIGN TRAILING ", 3},
    // binary: 2, 4 or 8 bytes by digits, whatever the spelling
    {"05 A PIC 9 COMP ", 2},
    {"05 A PIC S9(4) BINARY ", 2},
    {"05 A PIC 9(5) COMP-4 ", 4},
    {"05 A PIC S9(9) COMPUTATIONAL ", 4},
    {"05 A PIC 9(10) COMPUTATIONAL-4 ", 8},
    {"05 A PIC S9(18) COMP ", 8},
    {"05 A PIC 9(19) COMP ", -1},
    {"05 A PIC 9(3)PPP COMP ", 2}, // scaling positions are no digits
    // COMP-5 follows the same table: one or two digits take a halfword
    {"05 A PIC 9 COMP-5 ", 2},
    {"05 A PIC S99 COMP-5 ", 2},
    {"05 A PIC 999 COMP-5 ", 2},
    {"05 A PIC 9(5) COMPUTATIONAL-5 ", 4},
    {"05 A PIC S9(12) COMP-5 ", 8},
    // packed decimal: two digits a byte and a half byte for the sign
    {"05 A PIC S9(5) COMP-3 ", 3},
    {"05 A PIC 9(4) PACKED-DECIMAL ", 3},
    {"05 A PIC S9(4)V99 COMPUTATIONAL-3 ", 4},
    {"05 A PIC 9(3)P(4) COMP-3 ", 2},
    // COMP-X: the fewest bytes that hold the largest value of the digits; PIC X(n) n bytes
    {"05 A PIC 9(5) COMP-X ", 3},
    {"05 A PIC 99 COMP-X ", 1},
    {"05 A PIC 9(3) COMPUTATIONAL-X ", 2},
    {"05 A PIC S9(7) COMP-X ", 3},
    {"05 A PIC 9(8) comp-x ", 4},
    {"05 A PIC 9(12)V99 COMP-X ", 6},
    {"05 A PIC 9(18) COMP-X ", 8},
    {"05 A PIC 9(19) COMP-X ", -1},
    {"05 A PIC X(3) COMP-X ", 3},
    {"05 A COMP-X ", -1},
    // usages of a fixed size, with or without a picture
    {"05 A COMP-1 ", 4},
    {"05 A USAGE COMP-2 ", 8},
    {"05 A COMPUTATIONAL-1 ", 4},
    {"05 A USAGE FLOAT-LONG ", 8},
    {"05 A FLOAT-SHORT ", 4},
    {"05 A POINTER ", 8},
    {"05 A USAGE IS PROCEDURE-POINTER ", 8},
    {"05 A FUNCTION-POINTER ", 8},
    {"05 A INDEX ", 4},
    {"05 A BINARY-CHAR UNSIGNED ", 1},
    {"05 A BINARY-SHORT SIGNED ", 2},
    {"05 A BINARY-LONG ", 4},
    {"05 A BINARY-DOUBLE ", 8},
    // national and double-byte: every position 2 bytes, digits and insertion characters too
    {"05 A PIC N(10) ", 20},
    {"05 A PIC NNBNN ", 10},
    {"05 A PIC 9(5) USAGE NATIONAL ", 10},
    {"05 A PIC S9(3) NATIONAL SIGN LEADING SEPARATE ", 8},
    {"05 A PIC G(4) DISPLAY-1 ", 8},
    {"05 A PIC N(4) DISPLAY-1 ", 8},
    // no size: an elementary item with neither picture nor fixed-size usage, or a picture
    // whose parentheses cannot be paired
    {"05 A ", -1},
    {"05 A PIC S9(4 COMP ", -1},
    {"05 A PIC X(A) ", -1},
    // clauses that do not change the storage, literals that look like clauses
    {"05 A PIC X(10) VALUE ' COMP-3 ' ", 10},
    {"05 A PIC X(8) VALUE \"A. B\" JUST RIGHT ", 8},
    {"05 A PIC 9(4) VALUE ZERO BLANK WHEN ZERO ", 4},
    {"05 FILLER PIC X(3) VALUE 'IT''S' ", 3},
    {"05 PIC X(4) ", 4},
};

// Without a name generator gtest numbers the cases by their place in the table, so a row inserted
// in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Entries, ElementarySizeTest, ::testing::ValuesIn(kSizeCases));

// Every spelling of the one table of usage words reads as its usage in any letter case; BIT,
// which only the classic rules know, is no usage of the compiler rules.
TEST(UsageWordsTest, EverySpellingReadsAsItsUsage) {
    // The loop runs over the table of the rules itself, so a spelling added there is checked here
    // without a change to this test.
    for (const UsageWord& spelling : kUsageWords) {
        const std::u16string word(spelling.word);
        // Both sides are optionals, so a word listed without a usage must read as no usage. The
        // char by char copy into a narrow string serves the failure message only and suits the
        // ASCII words of the table.
        EXPECT_EQ(UsageFromWord(word), spelling.usage) << std::string(word.begin(), word.end());
        EXPECT_EQ(UsageFromWord(Lower(word)), spelling.usage);
        // A word listed without a usage has no name to be written back with, and dereferencing its
        // empty optional would be undefined, so the round trip is limited to words that have one.
        if (spelling.usage) {
            // The name a usage is written back with is one of its own spellings.
            EXPECT_EQ(UsageFromWord(UsageName(*spelling.usage)), spelling.usage);
        }
    }
    // A word the rules do not take as a usage gives nullopt rather than falling back to DISPLAY;
    // the fallback is the caller's choice, as in SizeOf above.
    EXPECT_EQ(UsageFromWord(u"BIT"), std::nullopt);
    EXPECT_EQ(UsageFromWord(u"COMP-6"), std::nullopt);
    // Mixed case is tried by hand because the loop covers only the table's own spelling and its
    // all lower case form.
    EXPECT_EQ(UsageFromWord(u"Comp-3"), Usage::Packed);
}

// The function reports a digit count outside 1 to 18 as 0 bytes, whereas ElementarySize turns the
// same situation into an empty optional (PIC 9(19) COMP above).
TEST(BinarySizeTest, OneTableOfTwoFourAndEightBytes) {
    // The pairs stand on both sides of each step, 4 and 5, 9 and 10, 18 and 19, so a limit that is
    // off by one digit fails.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 2},  {4, 2},  {5, 4},
                                         {9, 4}, {10, 8}, {18, 8}, {19, 0}};
    for (const auto& [digits, bytes] : cases) {
        EXPECT_EQ(BinarySize(digits), bytes) << digits << " digits";
    }
}

// The size follows from the largest unsigned value of the digits. Five digits reach 99,999, more
// than the 65,535 of two bytes, so 3 bytes; seven digits reach 9,999,999, still below the
// 16,777,216 values of three bytes, so 3 again; eight digits need a fourth. Seventeen digits pass
// what 7 bytes hold and take 8.
TEST(CompXSizeTest, FewestBytesForTheLargestValue) {
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {2, 1},  {3, 2},  {4, 2},  {5, 3},
                                         {7, 3},  {8, 4},  {9, 4},  {10, 5}, {12, 5}, {13, 6},
                                         {14, 6}, {15, 7}, {16, 7}, {17, 8}, {18, 8}, {19, 0}};
    for (const auto& [digits, bytes] : cases) {
        EXPECT_EQ(CompXSize(digits), bytes) << digits << " digits";
    }
}

// An alignment of 1 means that SYNC moves nothing. Usage and size both count: 4 bytes of COMP-1 go
// to a multiple of 4, but 4 bytes of NATIONAL stay where they are, and so do DISPLAY and packed
// items of any size shown here.
TEST(SyncAlignmentTest, BoundaryBySizeAndUsage) {
    EXPECT_EQ(SyncAlignment(Usage::CompX, 2), 2);
    EXPECT_EQ(SyncAlignment(Usage::CompX, 3), 1); // not a machine word: left where it is
    EXPECT_EQ(SyncAlignment(Usage::CompX, 8), 8);
    EXPECT_EQ(SyncAlignment(Usage::Binary, 2), 2);
    EXPECT_EQ(SyncAlignment(Usage::Comp5, 8), 8);
    EXPECT_EQ(SyncAlignment(Usage::BinaryChar, 1), 1);
    EXPECT_EQ(SyncAlignment(Usage::Comp1, 4), 4);
    EXPECT_EQ(SyncAlignment(Usage::Comp2, 8), 8);
    EXPECT_EQ(SyncAlignment(Usage::Index, 4), 4);
    EXPECT_EQ(SyncAlignment(Usage::Pointer, 8), 8);
    EXPECT_EQ(SyncAlignment(Usage::ProcedurePointer, 8), 8);
    EXPECT_EQ(SyncAlignment(Usage::Display, 5), 1);
    EXPECT_EQ(SyncAlignment(Usage::Packed, 5), 1);
    EXPECT_EQ(SyncAlignment(Usage::National, 4), 1);
}

TEST(EntryClausesTest, ReadsTheClausesThatDecideStorage) {
    // The entry is written in lower case on purpose: names are expected back in upper case. SYNC
    // stands straight after the index names, so the list of INDEXED BY must end at a clause word
    // and not swallow it as a third index.
    const EntryClauses c =
        ReadEntryClauses(U("05 tbl occurs 2 to 10 times depending on n ascending key is k1 k2 "
                           "indexed by ix1 ix2 sync "));
    EXPECT_EQ(c.level, 5);
    EXPECT_EQ(c.name, u"TBL");
    EXPECT_TRUE(c.hasOccurs);
    EXPECT_EQ(c.occursMin, 2);
    EXPECT_EQ(c.occursMax, 10);
    // Whether a DEPENDING ON is present and the name it gives are held apart. The layout takes the
    // maximum, here 10, and does not need the value of N.
    EXPECT_TRUE(c.dependingOn);
    EXPECT_EQ(c.dependingOnName, u"N");
    EXPECT_TRUE(c.sync);
    EXPECT_FALSE(c.hasPicture);

    // COMP is read as Usage::Binary, the one usage for COMP, COMP-4 and BINARY. The picture is
    // kept as written, with its parentheses, and is not expanded to 9999.
    const EntryClauses r = ReadEntryClauses(U("10 B REDEFINES A PIC 9(4) COMP "));
    EXPECT_EQ(r.redefines, u"A");
    EXPECT_EQ(r.picture, u"9(4)");
    EXPECT_EQ(r.usage, Usage::Binary);

    // A level may have a single digit, and FILLER is stored as an empty name, so an entry written
    // with FILLER and one written without a name look alike afterwards.
    const EntryClauses f = ReadEntryClauses(U("5 FILLER PIC X "));
    EXPECT_EQ(f.level, 5);
    EXPECT_TRUE(f.name.empty());

    // The optional word IS must be skipped without losing LEADING. Position and separation are two
    // flags because only SEPARATE adds a byte; LEADING alone leaves the size as it is.
    const EntryClauses lead = ReadEntryClauses(U("05 S PIC S9 SIGN IS LEADING SEPARATE "));
    EXPECT_TRUE(lead.signLeading);
    EXPECT_TRUE(lead.signSeparate);
    EXPECT_FALSE(ReadEntryClauses(U("05 S PIC S9 SIGN TRAILING ")).signLeading);

    // The qualifier IN REC is passed over: it must neither become part of the first name nor keep
    // THRU from being found.
    const EntryClauses n = ReadEntryClauses(U("66 R RENAMES A IN REC THRU B "));
    EXPECT_EQ(n.renamesFrom, u"A");
    EXPECT_EQ(n.renamesThru, u"B");
}

// Entries (as the reader delivers them) and the offset and size of each entry after the layout.
struct LayoutCase {
    // Becomes the name of the gtest case, so it has to be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    // In source order, since level numbers get their meaning from the entries before them.
    std::vector<const char*> entries;
    // Offsets count from 0 at the start of the entry's own record, not of the whole layout.
    // Conditions (88) are listed too, as offset 0 and size 0, so that there is one pair for each
    // entry.
    std::vector<std::pair<std::int64_t, std::int64_t>> placed; // offset, size of one occurrence
    // Bytes of the record areas together. A redefining record adds only what it has beyond the
    // area it shares: in RedefiningRecordSharesItsArea, 10 bytes redefined by 40 make an area of
    // 40, and with R3's single byte the total is 41.
    std::int64_t total;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Uses the overload without file areas, so each record gets an area of its own unless it redefines
// another.
TEST_P(LayoutTest, PlacesEveryEntry) {
    const LayoutCase& c = GetParam();
    std::vector<EntryClauses> clauses;
    for (const char* entry : c.entries) {
        clauses.push_back(ReadEntryClauses(U(entry)));
    }
    const RecordLayout layout = LayOutEntries(clauses);
    // Stops the test when the counts differ; the loop indexes both vectors with the same i and
    // would otherwise run past the shorter one.
    ASSERT_EQ(layout.entries.size(), c.placed.size());
    for (std::size_t i = 0; i < c.placed.size(); ++i) {
        EXPECT_EQ(layout.entries[i].offset, c.placed[i].first) << c.entries[i];
        EXPECT_EQ(layout.entries[i].size, c.placed[i].second) << c.entries[i];
    }
    EXPECT_EQ(layout.total, c.total);
}

// SyncSlackOfATableEntryAtItsEnd worked out: T starts at 7, unaligned; T1 is at 7, T2 falls on 8,
// a multiple of 4, and T3 at 12 ends the entry at 13. Those 6 bytes are filled up to 8, so that T2
// of the second entry, at 16, is aligned again; the record is 7 + 3 * 8 = 31 bytes. In
// RedefinesTakesTheLargerArea, B with 5 bytes over the 2 of A pushes D to 5, and E with 8 over the
// 6 of D pushes F to 13.
const LayoutCase kLayoutCases[] = {
    {"WelcomeExample",
     {"01 WORK-AREA ", "03 WK-AAA PIC X(5) ", "03 WK-BBB PIC X(4) OCCURS 3 ",
      "03 WK-CCC PIC S9(9) COMP-3 "},
     {{0, 22}, {0, 5}, {5, 4}, {17, 5}},
     22},
    {"GroupUsageAppliesToMembers",
     {"01 R ", "05 G COMP-3 ", "10 A PIC 9(5) ", "10 B PIC S9(3) ", "05 P POINTER ", "10 P1 ",
      "10 P2 "},
     {{0, 21}, {0, 5}, {0, 3}, {3, 2}, {5, 16}, {5, 8}, {13, 8}},
     21},
    {"SyncSlackBeforeTheItem",
     {"01 R ", "05 A PIC X(3) ", "05 B PIC S9(4) COMP SYNC ", "05 C PIC X ",
      "05 D PIC S9(18) COMP-5 SYNC ", "05 E POINTER SYNC ", "05 F PIC X SYNC ",
      "05 G PIC S9(5) COMP-3 SYNC "},
     {{0, 28}, {0, 3}, {4, 2}, {6, 1}, {8, 8}, {16, 8}, {24, 1}, {25, 3}},
     28},
    {"SyncSlackOfATableEntryAtItsEnd",
     {"01 R ", "05 A PIC X(7) ", "05 T OCCURS 3 ", "10 T1 PIC X ", "10 T2 PIC S9(9) COMP SYNC ",
      "10 T3 PIC X "},
     {{0, 31}, {0, 7}, {7, 8}, {7, 1}, {8, 4}, {12, 1}},
     31},
    {"SyncInsideAGroupCountsInTheGroup",
     {"01 R ", "05 A PIC X(5) ", "05 T OCCURS 2 ", "10 T1 PIC X ", "10 G ",
      "15 G1 PIC S9(9) COMP SYNC ", "15 G2 PIC X "},
     {{0, 21}, {0, 5}, {5, 8}, {5, 1}, {6, 7}, {8, 4}, {12, 1}},
     21},
    {"SyncInARedefiningGroupFillsTheTableEntry",
     {"01 R ", "05 T OCCURS 2 ", "10 A PIC X(8) ", "10 B REDEFINES A ", "15 B1 PIC X ",
      "15 B2 PIC S9(9) COMP SYNC ", "10 C PIC X "},
     {{0, 24}, {0, 12}, {0, 8}, {0, 8}, {0, 1}, {4, 4}, {8, 1}},
     24},
    {"ARedefiningGroupWithoutSyncAfterTheLastSyncItemLeavesTheEntryUnfilled",
     {"01 R ", "05 T OCCURS 2 ", "10 A PIC S9(9) COMP SYNC ", "10 B PIC X(2) ", "10 G REDEFINES B ",
      "15 G1 PIC X(2) ", "10 C PIC X "},
     {{0, 14}, {0, 7}, {0, 4}, {4, 2}, {4, 2}, {4, 2}, {6, 1}},
     14},
    {"ARedefiningSyncItemIsNeitherAlignedNorFillsTheEntry",
     {"01 R ", "05 A PIC X ", "05 T OCCURS 2 ", "10 B PIC X(8) ",
      "10 C REDEFINES B PIC S9(9) COMP SYNC ", "10 D PIC X "},
     {{0, 19}, {0, 1}, {1, 9}, {1, 8}, {1, 4}, {9, 1}},
     19},
    {"CompXSyncAlignsOnlyAWordSize",
     {"01 R ", "05 A PIC X ", "05 B PIC 9(5) COMP-X SYNC ", "05 C PIC 9(4) COMP-X SYNC "},
     {{0, 6}, {0, 1}, {1, 3}, {4, 2}},
     6},
    {"OccursDependingOnTakesTheMaximum",
     {"01 R ", "05 N PIC 99 ", "05 T OCCURS 1 TO 10 TIMES DEPENDING ON N INDEXED BY IX ",
      "10 T1 PIC X(3) ", "10 T2 PIC 9 COMP-3 "},
     {{0, 42}, {0, 2}, {2, 4}, {2, 3}, {5, 1}},
     42},
    {"RedefinesTakesTheLargerArea",
     {"01 R ", "05 A PIC X(2) ", "05 B REDEFINES A PIC X(5) ", "05 C REDEFINES A PIC X(4) ",
      "05 D PIC X(6) ", "05 E REDEFINES D ", "10 E1 PIC X(3) ", "10 E2 PIC X(5) ", "05 F PIC X "},
     {{0, 14}, {0, 2}, {0, 5}, {0, 4}, {5, 6}, {5, 8}, {5, 3}, {8, 5}, {13, 1}},
     14},
    {"RedefiningRecordSharesItsArea",
     {"01 R1 ", "05 A PIC X(10) ", "01 R2 REDEFINES R1 ", "05 B PIC X(40) ", "01 R3 ",
      "05 C PIC X "},
     {{0, 10}, {0, 10}, {0, 40}, {0, 40}, {0, 1}, {0, 1}},
     41},
    {"ConditionsAndRenamesTakeNoStorage",
     {"01 R ", "05 A PIC X(3) ", "88 A-ON VALUE 'ON ' ", "05 B PIC X(5) ",
      "66 R-AB RENAMES A THRU B ", "77 W PIC S9(4) COMP "},
     {{0, 8}, {0, 3}, {0, 0}, {3, 5}, {0, 8}, {0, 2}},
     10},
    {"LevelNumbersByNumberNotBySpacing",
     {"1 R ", "3 A ", "7 A1 PIC X ", "3 B PIC XX ", "03 C PIC X(3) "},
     {{0, 6}, {0, 1}, {0, 1}, {1, 2}, {3, 3}},
     6},
    {"EntriesBeforeTheFirstRecordFormOne",
     {"05 A PIC X(4) ", "05 B PIC S9(4) COMP SYNC ", "01 R ", "05 C PIC X "},
     {{0, 4}, {4, 2}, {0, 1}, {0, 1}},
     7},
};

INSTANTIATE_TEST_SUITE_P(Records, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // Gives the case's own name in place of an index, so one layout can
                             // be picked with a test filter.
                             return std::string(info.param.name);
                         });

// Position and offset differ in base and in scope: a position starts at 1 and runs through all the
// records, an offset starts at 0 in each record. C, the last entry, is at offset 2 of R2, and R2
// begins at position 11, so C is at 13.
TEST(LayoutTest, PositionsRunOnAcrossRecords) {
    std::vector<EntryClauses> clauses;
    for (const char* entry :
         {"01 R1 ", "05 A PIC X(10) ", "01 R2 ", "05 B PIC X(2) ", "05 C PIC X(3) "}) {
        clauses.push_back(ReadEntryClauses(U(entry)));
    }
    const RecordLayout layout = LayOutEntries(clauses);
    const std::int64_t positions[] = {1, 1, 11, 11, 13};
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        EXPECT_EQ(layout.entries[i].position, positions[i]) << i;
    }
    // Records are numbered from 0, so 1 is the second record, R2.
    EXPECT_EQ(layout.entries[4].record, 1);
    EXPECT_EQ(layout.entries[4].offset, 2);
}

// One occurrence of T is 2,000,000,000 * 999,999,999 bytes, just under 2 * 10^18, which a signed
// 64-bit number holds (about 9.2 * 10^18). Multiplied by T's own OCCURS it no longer fits, and the
// size has to stop at the largest value.
TEST(LayoutTest, SizesStopAtThe64BitEndInsteadOfWrapping) {
    std::vector<EntryClauses> clauses;
    for (const char* entry :
         {"01 R ", "05 T OCCURS 999999999999999999 ", "10 A PIC X(2000000000) OCCURS 999999999 ",
          "05 B PIC S9(4) COMP SYNC ", "01 S ", "05 C PIC X "}) {
        clauses.push_back(ReadEntryClauses(U(entry)));
    }
    const RecordLayout layout = LayOutEntries(clauses);
    // This limit is an odd number, so B with its SYNC is a trap of its own: rounding the offset up
    // to an even one would step past the end if the alignment did not stop there too.
    constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(layout.entries[1].size, 1999999998000000000); // one occurrence still fits
    EXPECT_EQ(layout.entries[0].size, kEnd);                // the table's occurrences do not
    EXPECT_EQ(layout.total, kEnd);
    // A sum that wrapped would come out negative. B, S and C all come after the table that reaches
    // the limit, so the loop shows that later entries keep usable places as well.
    for (const PlacedEntry& placed : layout.entries) {
        EXPECT_GE(placed.offset, 0);
        EXPECT_GE(placed.position, 1);
    }
}

TEST(LayoutTest, ARedefinitionMustFollowTheEntryItRedefines) {
    struct Case {
        std::vector<const char*> entries;
        // Adjacent does not mean the very next entry: others that redefine the same entry, and the
        // members below it, may stand between. C REDEFINES A after B REDEFINES A is adjacent, but
        // after a B with storage of its own it is not.
        std::vector<bool> adjacent; // of each entry; true for those that redefine nothing
    };
    const Case cases[] = {
        {{"01 R ", "05 A PIC X(2) ", "05 B REDEFINES A PIC X ", "05 C REDEFINES A PIC X "},
         {true, true, true, true}},
        {{"01 R ", "05 A PIC X(2) ", "05 B PIC X(4) ", "05 C REDEFINES A PIC X "},
         {true, true, true, false}},
        {{"01 R ", "05 D ", "10 D1 PIC X ", "05 E REDEFINES D ", "10 E1 PIC X "},
         {true, true, true, true, true}},
        {{"01 S PIC X(3) ", "01 T PIC X(3) ", "01 U REDEFINES S PIC X(2) "}, {true, true, false}},
        {{"01 S PIC X(3) ", "01 U REDEFINES S PIC X(2) ", "01 V REDEFINES S PIC X "},
         {true, true, true}},
    };
    // Each case is laid out from a fresh vector, so that names such as A or S cannot be found in
    // the case before.
    for (const Case& c : cases) {
        std::vector<EntryClauses> clauses;
        for (const char* entry : c.entries) {
            clauses.push_back(ReadEntryClauses(U(entry)));
        }
        const RecordLayout layout = LayOutEntries(clauses);
        for (std::size_t i = 0; i < clauses.size(); ++i) {
            EXPECT_EQ(layout.entries[i].redefinesAdjacent, c.adjacent[i]) << c.entries[i];
            // True also for an entry without a REDEFINES clause: the flag turns false only for a
            // name that was looked for and not found.
            EXPECT_TRUE(layout.entries[i].redefinesFound) << c.entries[i];
        }
    }
    // Laid out over the entry it names all the same.
    std::vector<EntryClauses> apart;
    for (const char* entry : {"01 R ", "05 A PIC X(2) ", "05 B PIC X(4) ",
                              "05 C REDEFINES A "
                              "PIC X "}) {
        apart.push_back(ReadEntryClauses(U(entry)));
    }
    // Being out of order is only reported. C still starts at 0, over A, and not at 6, where the
    // storage after B would begin.
    EXPECT_EQ(LayOutEntries(apart).entries[3].offset, 0);
}

TEST(LayoutTest, TheRecordsOfAFileDescriptionShareOneArea) {
    std::vector<EntryClauses> clauses;
    for (const char* entry : {"01 F1-A PIC X(10) ", "01 F1-B PIC X(30) ", "01 F2-A PIC X(4) ",
                              "05 W-X PIC X(2) ", "01 W PIC X(5) "}) {
        clauses.push_back(ReadEntryClauses(U(entry)));
    }
    // The second argument gives the file area of each entry, side by side with the clauses; 0
    // means outside any file description. F1-A and F1-B share area 1, which is as long as the
    // longer of them, 30 bytes, so F2-A starts at 31, W-X at 35 and W at 37.
    const RecordLayout layout = LayOutEntries(clauses, {1, 1, 2, 0, 0});
    const std::int64_t positions[] = {1, 1, 31, 35, 37};
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        EXPECT_EQ(layout.entries[i].position, positions[i]) << i;
    }
    // The 10 bytes of F1-A are missing from the sum because they lie within the 30 of F1-B.
    EXPECT_EQ(layout.total, 30 + 4 + 2 + 5);
    // An 05 outside the area of the record before it starts a record of its own.
    EXPECT_EQ(layout.entries[3].record, 3);
    // Without file descriptions the records follow one another, and W-X is a member of F2-A.
    EXPECT_EQ(LayOutEntries(clauses).total, 10 + 30 + 2 + 5);
}

TEST(SourceReaderTest, EachFileDescriptionsRecordsAreInItsArea) {
    // The FD and SD lines, with their own clauses, and the section headers yield neither entries
    // nor rejects; they only change the area that the following records are put in.
    const SourceReading reading = ReadCompilerSource({
        u"       FILE SECTION.",
        u"       FD  F1 RECORD CONTAINS 30 CHARACTERS.",
        u"       01  F1-A PIC X(10).",
        u"       01  F1-B PIC X(30).",
        u"       SD  S1.",
        u"       01  S1-A PIC X(4).",
        u"       WORKING-STORAGE SECTION.",
        u"       01  W PIC X(5).",
    });
    ASSERT_EQ(reading.entries.size(), 4u);
    // FD and SD entries are numbered together from 1 as they come, so the SD after one FD is area
    // 2. The WORKING-STORAGE header sets the number back to 0; without that, W would be laid over
    // the sort file's record.
    EXPECT_EQ(reading.entries[0].fileArea, 1);
    EXPECT_EQ(reading.entries[1].fileArea, 1);
    EXPECT_EQ(reading.entries[2].fileArea, 2);
    EXPECT_EQ(reading.entries[3].fileArea, 0);
    EXPECT_TRUE(reading.rejects.empty());
}

// Twenty digits are more than a binary item can have. The entry stays in the layout, so that
// indexes still match the source, but it takes no bytes, and B follows at offset 0.
TEST(LayoutTest, UnsizedEntriesAreMarked) {
    std::vector<EntryClauses> clauses;
    for (const char* entry : {"01 R ", "05 A PIC 9(20) COMP ", "05 B PIC X "}) {
        clauses.push_back(ReadEntryClauses(U(entry)));
    }
    const RecordLayout layout = LayOutEntries(clauses);
    EXPECT_EQ(layout.entries[1].role, EntryRole::Unsized);
    EXPECT_EQ(layout.entries[2].offset, 0);
}

// An 80-column card of ASCII: the line padded to column 72, an identification area after it.
std::string Card(std::string line) {
    // The length is counted in bytes, and resize also cuts what is longer. A line with kanji must
    // not go through here: a kanji takes three bytes in UTF-8 but two columns, so the
    // identification area would start at the wrong column.
    line.resize(72, ' ');
    return line + "ZC100001";
}

// Source lines and the entries the reader makes of them.
struct ReaderCase {
    // Used as the gtest case name, under the same limits as the names of the layout cases.
    const char* name;
    // Held as std::string, not const char*, so that a line can contain NUL characters; such a line
    // is written with the s suffix to keep them.
    std::vector<std::string> lines;
    // The text has a blank in place of its closing period. The line is counted from 1 and is the
    // one where the entry begins, even if its period stands lines later.
    std::vector<std::pair<const char*, int>> entries; // text, start line
    // Expected in the order of the source lines, counted from 1. A reject does not always cost the
    // entry: a line with NUL characters is reported and its entry is still read.
    std::vector<std::pair<int, RejectReason>> rejects;
};

class SourceReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(SourceReaderTest, ReadsEntriesAsTheCompilerDoes) {
    const ReaderCase& c = GetParam();
    std::vector<std::u16string> lines;
    for (const std::string& line : c.lines) {
        lines.push_back(U(line));
    }
    const SourceReading reading = ReadCompilerSource(lines);
    // The counts are asserted before the loop because both lists are indexed alike; the same holds
    // for the rejects below.
    ASSERT_EQ(reading.entries.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(platform::Utf8FromUtf16(reading.entries[i].text), c.entries[i].first);
        EXPECT_EQ(reading.entries[i].startLine, c.entries[i].second);
    }
    ASSERT_EQ(reading.rejects.size(), c.rejects.size());
    for (std::size_t i = 0; i < c.rejects.size(); ++i) {
        EXPECT_EQ(reading.rejects[i].line, c.rejects[i].first);
        EXPECT_EQ(reading.rejects[i].reason, c.rejects[i].second);
    }
}

// Two cases traced. X(1 and the continuation 0). are joined without a blank and give X(10); in a
// literal the quote that opens the continuation is dropped, so 'AB. and 'CD' become 'AB.CD'. In
// the last tab line the text starts at column 9 and ends at 23; the seven tabs after it lead to
// 24, 32 and so on up to 72, so the .X lands in column 73 and is cut off. An unclosed entry is
// reported at the line where it starts.
const ReaderCase kReaderCases[] = {
    {"CommentAndDebuggingLines",
     {"000010 01  R.", "000020*    05  A  PIC X.", "000030/    05  B  PIC X.",
      "000040D    05  C  PIC X.", "000050d    05  D  PIC X.", "000060     05  E  PIC X."},
     {{"01  R ", 1}, {"05  E  PIC X ", 6}},
     {}},
    {"ContinuationOfAWordAndOfALiteral",
     {"       01  R.", "           05  J  PIC X(1", "      -    0).",
      "           05  B  PIC X(4) VALUE 'AB.", "      -    'CD'."},
     {{"01  R ", 1}, {"05  J  PIC X(10) ", 2}, {"05  B  PIC X(4) VALUE 'AB.CD' ", 4}},
     {}},
    {"TabsExpandToEveryEighthColumnBeforeTheCut",
     {"\t   05  A\tPIC X(3).", "      \t05 T2 PIC X(3).", "\t05 T3 PIC X(3).\t\t\t\t\t\t\t.X"},
     {{"05  A        PIC X(3) ", 1}, {"05 T2 PIC X(3) ", 2}, {"05 T3 PIC X(3) ", 3}},
     {}},
    {"PeriodsAndQuotesInsideLiteralsAndSeveralEntriesOnALine",
     {"       05 A PIC X(6) VALUE \"A. 'B\". 05 B PIC 9.99.",
      "       05 C PIC X VALUE '.'.   *> a comment. 05 D PIC X."},
     {{"05 A PIC X(6) VALUE \"A. 'B\" ", 1}, {"05 B PIC 9.99 ", 1}, {"05 C PIC X VALUE '.' ", 2}},
     {}},
    {"FreeFormatByDirective",
     {"       >>SOURCE FORMAT FREE", "*> a comment", "05 K PIC X(3).",
      "  05 L pic x(100) value 'x'.", ">>SOURCE FORMAT FIXED", "       05  M  PIC X."},
     {{"05 K PIC X(3) ", 3}, {"05 L pic x(100) value 'x' ", 4}, {"05  M  PIC X ", 6}},
     {}},
    {"CopyIsReportedNotExpanded",
     {"       01  R.", "           COPY CUSTREC.", "           05  A  PIC X."},
     {{"01  R ", 1}, {"05  A  PIC X ", 3}},
     {{2, RejectReason::NotExpanded}}},
    {"BadIndicatorAndBadLevel",
     {"       01  R.", "      X    05  A  PIC X.", "           50  B  PIC X.",
      "           FOO BAR."},
     {{"01  R ", 1}},
     {{2, RejectReason::Indicator}, {3, RejectReason::Level}, {4, RejectReason::Level}}},
    {"APeriodEndingALineIsPartOfTheWordAContinuationLineGoesOnWith",
     {"       01  R.", "           05  A  PIC Z9.", "", "      *    a comment between",
      "      -    99.", "           05  B  PIC 9(3) VALUE 12.", "      -    5.",
      "           05  C  PIC X."},
     {{"01  R ", 1},
      {"05  A  PIC Z9.99 ", 2},
      {"05  B  PIC 9(3) VALUE 12.5 ", 6},
      {"05  C  PIC X ", 8}},
     {}},
    {"NulCharactersAreBlanksAndReported",
     {"       01  R.", "           05  A PIC X(3).\0\0\0\0"s, "           05  B PIC X(5)."},
     {{"01  R ", 1}, {"05  A PIC X(3) ", 2}, {"05  B PIC X(5) ", 3}},
     {{2, RejectReason::NulCharacter}}},
    {"AnEntryThatNoPeriodClosesIsRejected",
     {"       01  R.", "           05  A PIC X(2).", "           05  B PIC X(4)",
      "               VALUE 'AB'"},
     {{"01  R ", 1}, {"05  A PIC X(2) ", 2}},
     {{3, RejectReason::NoPeriod}}},
    {"AProcedureDivisionHeaderWhosePeriodEndsItsLine",
     {"       01  R PIC X.", "       PROCEDURE DIVISION.", "           DISPLAY R"},
     {{"01  R PIC X ", 1}},
     {}},
    {"Level49IsAnEntryLevel50IsNot",
     {"       01  R.", "           49  A  PIC X.", "           50  B  PIC X."},
     {{"01  R ", 1}, {"49  A  PIC X ", 2}},
     {{3, RejectReason::Level}}},
    {"ListingControlWordsAreNoEntries",
     {"       01  R.", "       EJECT", "       SKIP1", "           SKIP2.", "       skip3",
      "           05  A  PIC X."},
     {{"01  R ", 1}, {"05  A  PIC X ", 6}},
     {}},
    {"CardsWithIdentificationAreaAndTrailingBlanks",
     {Card("000010 01  CR1-REC."), "000020*    漢字のコメント COPY X.",
      Card("000030     03  CR1-AMOUNT       PIC S9(9)V99"), Card("000040          COMP-3."),
      "000050     03  CR1-KANJI  PIC N(3).      03 CR1-B PIC X.     ",
      Card("000060     03  CR1-C  PIC X(2)     VALUE 'A.B'."),
      "000070 EXEC SQL DECLARE X. Y END-EXEC.", "000080     03  CR1-D  PIC X(2).\t\t \t"},
     {{"01  CR1-REC ", 1},
      {"03  CR1-AMOUNT       PIC S9(9)V99  COMP-3 ", 3},
      {"03  CR1-KANJI  PIC N(3) ", 5},
      {"03 CR1-B PIC X ", 5},
      {"03  CR1-C  PIC X(2)     VALUE 'A.B' ", 6},
      {"03  CR1-D  PIC X(2) ", 8}},
     {{7, RejectReason::NotExpanded}}},
    {"HeadersAndTheProcedureDivision",
     {"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. X.", "       DATA DIVISION.",
      "       WORKING-STORAGE SECTION.", "       01  R PIC X.", "       PROCEDURE DIVISION.",
      "           DISPLAY R."},
     {{"01  R PIC X ", 5}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Sources, SourceReaderTest, ::testing::ValuesIn(kReaderCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) {
                             // The struct's own name serves as the case name, so a failure tells
                             // which kind of source went wrong.
                             return std::string(info.param.name);
                         });

TEST(EntryWordsTest, SplitsAtBlanksOutsideLiterals) {
    // A comma or semicolon separates words only where a blank follows or it stands alone: A,B;C
    // and 9,99 stay whole, while the comma after 'A B' is dropped. Inside a literal nothing
    // separates, doubled quotes are kept as written, prefixes such as X and N stay attached, and a
    // literal left open runs to the end of the text.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"   ", {}},
        {"05 A PIC X(3) ", {"05", "A", "PIC", "X(3)"}},
        {"05\tA\t\tPIC  X", {"05", "A", "PIC", "X"}},
        {"88 C VALUE 'A B', 'C;D'; \"E\"\"F\" X'41' N'漢 字'.",
         {"88", "C", "VALUE", "'A B'", "'C;D'", "\"E\"\"F\"", "X'41'", "N'漢 字'."}},
        {"05 A,B;C , ; PIC 9,99", {"05", "A,B;C", "PIC", "9,99"}},
        {"05 A VALUE 'It''s' ", {"05", "A", "VALUE", "'It''s'"}},
        {"05 A VALUE 'open to the end", {"05", "A", "VALUE", "'open to the end"}},
    };
    for (const auto& [text, want] : cases) {
        std::vector<std::string> words;
        for (const std::u16string& word : SplitEntryWords(U(text))) {
            words.push_back(platform::Utf8FromUtf16(word));
        }
        EXPECT_EQ(words, want) << text;
        // The reader gives the same words, one at a time.
        const std::u16string entry = U(text);
        std::size_t k = 0;
        // An empty word marks the end of the text. The bound on k is asserted before want is
        // indexed, so a reader that never stops fails here instead of reading past the vector.
        for (EntryWordReader reader(entry); !reader.Word().empty(); reader.Advance(), ++k) {
            ASSERT_LT(k, want.size()) << text;
            EXPECT_EQ(platform::Utf8FromUtf16(reader.Word()), want[k]) << text;
        }
        // Catches a reader that stops too early, which the checks inside the loop would not
        // notice.
        EXPECT_EQ(k, want.size()) << text;
    }
}

// The characters of text that start within the byte columns [first, last), one at a time.
std::u16string_view SliceColumnByColumn(std::u16string_view text, std::size_t first,
                                        std::size_t last) {
    std::size_t column = 0;
    // The length of the text doubles as the mark for "no start found yet" and leaves an empty
    // slice when the text ends before the first column.
    std::size_t begin = text.size();
    std::size_t end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Tested before the end, so that a slice with first equal to last gets the same index for
        // both and comes out empty.
        if (column >= first && begin == text.size()) {
            begin = i;
        }
        if (column >= last) {
            end = i;
            break;
        }
        // Only the start of a character counts. For 漢A and the columns [1, 3), the kanji starts at
        // 0 and is left out although it covers column 1; A starts at column 2 and is the whole
        // result.
        column += platform::Cp932CharWidth(text[i]);
    }
    // Taking the smaller index keeps the unsigned length from wrapping if last is before first.
    return text.substr(std::min(begin, end), end - std::min(begin, end));
}

TEST(SliceColumnsTest, AgreesWithAWalkColumnByColumn) {
    // Lines of ASCII, double-byte and half-width characters in runs that end at every place of
    // the several-characters steps the slicing takes over ASCII.
    const std::u16string pieces[] = {u"A", u"BCDE", u"FGHIJKL", U("漢"), U("ｱ"), U("字ｲ"), u" "};
    // A fixed seed makes the 300 lines the same on each run, so a failure can be repeated.
    std::uint32_t seed = 27;
    const auto next = [&] {
        // The arithmetic is unsigned, where overflow wraps by definition. The result is taken from
        // the upper bits because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int line = 0; line < 300; ++line) {
        std::u16string text;
        const std::size_t count = next() % 24;
        for (std::size_t i = 0; i < count; ++i) {
            text += pieces[next() % std::size(pieces)];
        }
        // A character is at most two columns wide, so twice the length is enough to move the start
        // past the end of even an all kanji line, where both functions must give an empty slice.
        for (std::size_t first = 0; first <= 2 * text.size() + 1; ++first) {
            // For each start an empty slice, a single column, which can fall on the second half of
            // a wide character, and two longer ones.
            for (const std::size_t last : {first, first + 1, first + 5, first + 66}) {
                ASSERT_EQ(SliceColumns(text, first, last), SliceColumnByColumn(text, first, last))
                    << platform::Utf8FromUtf16(text) << " [" << first << ", " << last << ")";
            }
        }
    }
}

// A tab fills up to the next multiple of 8 and yields at least one blank: after AB it makes 6, but
// after the 8 letters, already on a stop, a full 8. The kanji case also makes 6, where counting
// characters would give 7.
TEST(ExpandTabsTest, StopsEveryEightColumnsCountedInBytes) {
    EXPECT_EQ(ExpandTabs(u"\tA"), u"        A");
    EXPECT_EQ(ExpandTabs(u"AB\tC"), u"AB      C");
    EXPECT_EQ(ExpandTabs(u"ABCDEFGH\tI"), u"ABCDEFGH        I");
    // A full-width character takes two columns.
    EXPECT_EQ(ExpandTabs(U("漢\tA")), U("漢      A"));
}

TEST(SourceReaderTest, FreeFormatFromTheStartUntilADirective) {
    // The final true starts the reader in free format, without the directive line that the table
    // cases need. The long VALUE shows that nothing is cut at column 72 until the FIXED directive;
    // after it the number 000050 is skipped again as a sequence area.
    const SourceReading reading = ReadCompilerSource(
        {u"******* A.CPY *******", u"01 R.",
         u"   05 A PIC X(100) VALUE 'long enough to pass the seventy-second column'.",
         u"*> a comment", u">>SOURCE FORMAT FIXED", u"000050     05  B  PIC X."},
        7, true);
    ASSERT_EQ(reading.entries.size(), 3u);
    EXPECT_EQ(reading.entries[0].text, u"01 R ");
    EXPECT_EQ(reading.entries[1].startLine, 3);
    EXPECT_EQ(reading.entries[2].text, u"05  B  PIC X ");
    EXPECT_TRUE(reading.rejects.empty());
    // These lines are counted as ignored, not rejected, which is why the reject list is empty.
    EXPECT_EQ(reading.counts.ignoredLines, 3); // the file load's header, a comment, a directive
}

TEST(SourceReaderTest, APeriodInColumn72EndsTheEntryUnlessTheNextLineContinuesIt) {
    std::u16string withPeriod = u"000060     05  A PIC";
    // After 69 characters the Z goes to column 70, the 9 to 71 and the period to 72, the last
    // column that is read; the digits after it fall into the part that is cut off.
    withPeriod.resize(69, u' ');
    withPeriod += u"Z9.12345678"; // the period in column 72, a sequence number after it
    // Guards the built line: with the period one place off, the test would pass or fail for a
    // reason other than the one it is about.
    ASSERT_EQ(withPeriod.find(u'.'), 71u);
    const SourceReading continued = ReadCompilerSource(
        {u"000050 01  R.", withPeriod, u"000070-    99.", u"000080 05 B PIC X."});
    ASSERT_EQ(continued.entries.size(), 3u);
    EXPECT_EQ(ReadEntryClauses(continued.entries[1].text).picture, u"Z9.99");
    EXPECT_EQ(continued.entries[1].endLine, 3);
    EXPECT_TRUE(continued.rejects.empty());

    // The same line followed by an ordinary one: now the period closes the entry, and the picture
    // is Z9.
    const SourceReading ended =
        ReadCompilerSource({u"000050 01  R.", withPeriod, u"000070     05 B PIC X."});
    ASSERT_EQ(ended.entries.size(), 3u);
    EXPECT_EQ(ReadEntryClauses(ended.entries[1].text).picture, u"Z9");
    EXPECT_EQ(ended.entries[1].endLine, 2);
    EXPECT_TRUE(ended.rejects.empty());
}

TEST(SourceReaderTest, TextFromColumn73OnIsNotRead) {
    // A period in column 73 ends nothing; the entry goes on to the next line's period.
    std::u16string first = u"           05  H  PIC X(2)";
    // Fills columns 1 to 72, so the period appended next stands in column 73.
    first.resize(72, u' ');
    first += u". 05 X PIC X(9).";
    const SourceReading reading =
        ReadCompilerSource({u"       01  R.", first, u"               VALUE 'AB'."});
    ASSERT_EQ(reading.entries.size(), 2u);
    // The padding of the first line and the indent of the second come down to two blanks at the
    // join, and neither the period nor the second 05 leaves a trace.
    EXPECT_EQ(reading.entries[1].text, u"05  H  PIC X(2)  VALUE 'AB' ");
    EXPECT_EQ(reading.entries[1].startLine, 2);
}

TEST(SourceReaderTest, ALineOfOneColumnCharactersIsCutWhereItsKanjiTwinIsCut) {
    // A line of ASCII has its columns at its characters' places; its twin, a kanji in place of
    // the first two characters of the sequence area, is cut column by column: both read the
    // same (short lines, text past column 72, a period in column 72, a control character).
    const auto padded = [](std::u16string line, std::size_t columns, std::u16string_view more) {
        // Works on its own copy of the line. The line given must not be longer than columns,
        // because resize would cut it.
        line.resize(columns, u' ');
        return line + std::u16string(more);
    };
    const std::vector<std::u16string> plain = {
        u"000010 01  R.",
        u"00002",
        u"000030",
        u"000040 ",
        u"000050*    05  A  PIC X.",
        padded(u"000060     05  B  PIC X(2)", 72, u". 05 X PIC X(9)."),
        u"000070           VALUE 'AB'.",
        u"000080     05  C  PIC X(4) VALUE 'AB",
        u"000090-    'CD'.",
        u"000100     05  D\fPIC X.",
        padded(u"000110     05  E  PIC", 69, u"Z9.ID000110"),
        u"000120-    99.",
        u"000130     05  F  PIC X.",
    };
    std::vector<std::u16string> twins;
    // The kanji is one character of two columns and replaces two characters of one column each.
    // Every later character thus keeps its column but moves down one index, which a cut by index
    // would get wrong. The change lies in the sequence area, so the entries must not differ.
    for (const std::u16string& line : plain) {
        std::u16string twin = line;
        // A line of fewer than two characters has nothing to swap and would be indexed out of
        // range.
        if (line.size() >= 2) {
            twin[0] = u'漢';
            twin.erase(1, 1);
        }
        twins.push_back(std::move(twin));
    }
    const SourceReading a = ReadCompilerSource(plain);
    const SourceReading b = ReadCompilerSource(twins);
    // Fixed at six, the 01 and B to F, so that two readings that are wrong in the same way, such
    // as both empty, do not pass as equal.
    ASSERT_EQ(a.entries.size(), 6u);
    ASSERT_EQ(b.entries.size(), a.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(b.entries[i].text, a.entries[i].text) << i;
        EXPECT_EQ(b.entries[i].startLine, a.entries[i].startLine) << i;
    }
    EXPECT_EQ(a.entries[1].text, u"05  B  PIC X(2)  VALUE 'AB' ");
    EXPECT_TRUE(a.entries[4].text.ends_with(u" Z9.99 "));
    EXPECT_EQ(b.rejects.size(), a.rejects.size());
    EXPECT_EQ(b.counts.ignoredLines, a.counts.ignoredLines);
    EXPECT_EQ(b.counts.validLines, a.counts.validLines);
}

// A reader that hands its entries on as they end gives the entries and rejected lines, in
// their order, that a reader keeping them gives; the entry handed on shares no buffer with the
// next.
TEST(SourceReaderTest, ASinkGetsEachEntryAndRejectedLineAsTheReaderWouldKeepThem) {
    // Copies what it is given, because the references are needed only during the call while the
    // comparison comes after the reader has finished.
    struct Collect final : SourceSink {
        std::vector<SourceEntry> entries;
        std::vector<SourceReject> rejects;
        void OnEntry(const SourceEntry& entry) override { entries.push_back(entry); }
        void OnReject(const SourceReject& reject) override { rejects.push_back(reject); }
    };
    std::u16string withPeriod = u"000060     05  A PIC";
    withPeriod.resize(69, u' ');
    withPeriod += u"Z9.12345678";
    // The third source gathers what gets rejected: an unknown indicator, words without a level, a
    // COPY, NUL characters and a last entry without a period. Its NUL line is built with an
    // explicit length of 25, 23 characters and 2 NULs, since a plain literal would end at the
    // first NUL.
    const std::vector<std::vector<std::u16string>> sources = {
        {u"000010 01  R.", u"000020     05  A PIC X. 05 B PIC 9(3) COMP.",
         u"000030     05  C PIC X(4)", u"000040         VALUE 'A.B'."},
        {u"000010 01  R.", withPeriod, u"000070-    99.", u"000080 05 B PIC X."},
        {u"000010 01  R.", u"000020x    05  A PIC X.", u"000030     AB CD.", u"000040     COPY X.",
         std::u16string(u"000050     05  N PIC X.\0\0", 25), u"000060     05  E PIC X"},
        {u"       FILE SECTION.", u"       FD  F1.", u"       01  F1-A PIC X(10).",
         u"       WORKING-STORAGE SECTION.", u"       01  W PIC X."},
    };
    for (const std::vector<std::u16string>& lines : sources) {
        const SourceReading kept = ReadCompilerSource(lines);
        Collect sink;
        // Set up with 7 and false and driven by hand, where ReadCompilerSource(lines) above does
        // the same work in one call.
        CompilerSourceReader reader(7, false);
        // The sink is attached before the first line, so that no entry ends while the reader is
        // still keeping them itself.
        reader.SendTo(sink);
        for (const std::u16string& line : lines) {
            reader.AddLine(line);
        }
        // Needed after the last line: only the end of the source shows that an entry still open
        // will get no period.
        reader.Finish();
        // With a sink attached the reader keeps no second copy; what it hands on is gone from its
        // own lists.
        EXPECT_TRUE(reader.Entries().empty());
        EXPECT_TRUE(reader.Rejects().empty());
        // The second line goes into the message because the first is the same in three of the four
        // sources.
        ASSERT_EQ(sink.entries.size(), kept.entries.size()) << platform::Utf8FromUtf16(lines[1]);
        for (std::size_t i = 0; i < kept.entries.size(); ++i) {
            EXPECT_EQ(sink.entries[i].text, kept.entries[i].text);
            EXPECT_EQ(sink.entries[i].startLine, kept.entries[i].startLine);
            EXPECT_EQ(sink.entries[i].endLine, kept.entries[i].endLine);
            EXPECT_EQ(sink.entries[i].fileArea, kept.entries[i].fileArea);
        }
        ASSERT_EQ(sink.rejects.size(), kept.rejects.size());
        for (std::size_t i = 0; i < kept.rejects.size(); ++i) {
            EXPECT_EQ(sink.rejects[i].line, kept.rejects[i].line);
            EXPECT_EQ(sink.rejects[i].raw, kept.rejects[i].raw);
            EXPECT_EQ(sink.rejects[i].reason, kept.rejects[i].reason);
        }
        // The counts stay with the reader even when entries go to a sink, so both ways must report
        // the same figures.
        EXPECT_EQ(reader.Counts().entries, kept.counts.entries);
        EXPECT_EQ(reader.Counts().entriesRejected, kept.counts.entriesRejected);
    }
}

// Where the entries break into records, each placed alone: an 01 or 77 entry, an entry after
// a 77 item, an entry in another file description's record area, and the first entry of all
// (a condition name or RENAMES entry begins one only there).
TEST(RecordPlacerTest, BeginsARecordWhereNothingCanHangBelowTheRecordBefore) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> entries; // level, file area
        std::vector<bool> begins;
    };
    // In the row of 77 items the 05 begins a record because nothing can hang below a 77, and the
    // 10 then belongs to that 05. In the last row the 05 in area 2 begins a record although an 05
    // went before it, since that one lies in area 1; the final 05 does so again on leaving area 2.
    const std::vector<Case> cases = {
        {"01 and its members", {{1, 0}, {5, 0}, {10, 0}, {5, 0}}, {true, false, false, false}},
        {"a second 01", {{1, 0}, {5, 0}, {1, 0}, {5, 0}}, {true, false, true, false}},
        {"77 items", {{77, 0}, {77, 0}, {5, 0}, {10, 0}}, {true, true, true, false}},
        {"88 and 66 stay",
         {{1, 0}, {88, 0}, {66, 0}, {5, 0}, {88, 0}},
         {true, false, false, false, false}},
        {"88 under a 77", {{77, 0}, {88, 0}, {77, 0}}, {true, false, true}},
        {"condition first", {{88, 0}, {5, 0}, {1, 0}}, {true, false, true}},
        {"members first", {{5, 0}, {10, 0}, {1, 0}}, {true, false, true}},
        {"another file area",
         {{1, 1}, {5, 1}, {5, 2}, {1, 2}, {5, 0}},
         {true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        // A new placer for each case: the answer depends on the entries asked about before, so a
        // placer carried over would not treat the next case's first entry as the first of all.
        RecordPlacer placer;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            // Asked exactly once for each entry and in source order, because each call also moves
            // the placer on.
            EXPECT_EQ(placer.BeginsRecord(c.entries[i].first, c.entries[i].second), c.begins[i])
                << c.name << ", entry " << i;
        }
    }
}

// Records placed one at a time still find what they need of the ones before: a record that
// redefines one two records back stands at its start, and a file description's records share
// its area; the entries of each record are given, placed and forgotten before the next.
TEST(RecordPlacerTest, ARecordPlacedAloneFindsTheRecordsItNeedsBefore) {
    RecordPlacer placer;
    // Filled anew by each PlaceRecord, so index 0 is the first entry of the record just placed,
    // not of the first record.
    std::vector<PlacedEntry> placed;
    const auto place = [&](std::vector<const char*> texts, std::int32_t fileArea) {
        std::vector<EntryClauses> clauses;
        for (const char* text : texts) {
            clauses.push_back(ReadEntryClauses(U(text)));
            // The answer is dropped because the texts passed in already make up one record; the
            // call is still made for each entry, in order, before the record is placed.
            placer.BeginsRecord(clauses.back().level, fileArea);
        }
        placer.PlaceRecord(clauses, std::vector<std::int32_t>(clauses.size(), fileArea), placed);
        // Returned as a copy, so a result that is kept, like that of record C below, is not
        // changed by the next record.
        return placed;
    };
    EXPECT_EQ(place({"01 A ", "05 A1 PIC X(6) ", "05 A2 PIC X(4) "}, 0)[2].position, 7);
    // The condition name takes no bytes and reports the position of B, 11, right behind the 10
    // bytes of A.
    EXPECT_EQ(place({"01 B PIC X(3) ", "88 B-ON VALUE 'ON' "}, 0)[1].position, 11);
    // C goes back to position 1 and reaches to 20, over A and also over B at 11 to 13. The total
    // is therefore 20, the furthest byte reached, and not 13 + 20.
    const std::vector<PlacedEntry> c = place({"01 C REDEFINES A ", "05 C1 PIC X(20) "}, 0);
    EXPECT_EQ(c[1].position, 1);
    EXPECT_TRUE(c[0].redefinesFound);
    EXPECT_FALSE(c[0].redefinesAdjacent); // B stands between
    EXPECT_EQ(placer.Total(), 20);
    EXPECT_EQ(place({"01 F-A PIC X(8) "}, 1)[0].position, 21);
    // The same start as F-A, as both are in file area 1. The area grows from 8 to 12 bytes, 21 to
    // 32, so W follows at 33 and the total ends at 20 + 12 + 1.
    EXPECT_EQ(place({"01 F-B PIC X(12) "}, 1)[0].position, 21);
    EXPECT_EQ(place({"77 W PIC X "}, 0)[0].position, 33);
    EXPECT_EQ(placer.Total(), 33);
}

} // namespace
} // namespace zembro::testing
