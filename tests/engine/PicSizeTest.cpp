// The PICTURE size rules and the number reader, one row per case.
#include "engine/PicSize.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace zembro {
namespace {

// Messages need this conversion because a char16_t pointer streamed into one would not print as
// text. The argument must end with a zero unit, as the literals in the tables do.
std::string Show(const char16_t* text) {
    return platform::Utf8FromUtf16(text);
}

// Rows hold pointers to literals, so an entry ends at its first zero unit and the row owns
// nothing.
struct PicCase {
    const char16_t* entry; // as Step 3 passes it, ending with the blank of the period
    const char16_t* picture;
    // 64 bits wide because counts in the rows pass 32 bits, and expected sizes come close:
    // 9(4000000000) COMP-3 gives 4000000000 / 2 + 1 = 2000000001.
    std::int64_t size;
};

// Only rows without a stray parenthesis or an overflow belong in this suite, since its one test
// expects both flags to be clear. Entries that raise a flag go into the PicSizeFaults tests.
class PicSizeRules : public ::testing::TestWithParam<PicCase> {};

TEST_P(PicSizeRules, SizeAndPictureString) {
    const PicCase& c = GetParam();
    const PicSizeResult result = PicSizeDetailed(c.entry);
    EXPECT_EQ(result.size, c.size);
    // The picture is expected as written, with its V, P and repeat factors, even where those add
    // nothing to the size. Blanks before it are skipped: in "PIC  COMP-3 " the word is picture and
    // usage at once, so its five counted characters (P counts nothing) give 5 / 2 + 1 = 3.
    EXPECT_EQ(result.picture, std::u16string(c.picture));
    // PicSize stops at the largest 32-bit value, so a row whose size lies above 2147483647 would
    // fail here although PicSizeDetailed is right.
    EXPECT_EQ(PicSize(c.entry), c.size);
    EXPECT_FALSE(result.unpairedParen);
    EXPECT_FALSE(result.overflow);
    // An ASCII entry read as bytes sizes the same.
    const std::u16string_view entry(c.entry);
    // The check has to come before the narrowing: copying a unit of 0x80 or more into a char would
    // change the text, and the two readings could no longer be compared.
    if (std::all_of(entry.begin(), entry.end(), [](char16_t ch) { return ch < 0x80; })) {
        const std::string bytes(entry.begin(), entry.end());
        const PicSizeResult narrow = PicSizeDetailed(std::string_view(bytes));
        EXPECT_EQ(narrow.size, c.size);
        EXPECT_EQ(narrow.picture, std::u16string(c.picture));
        // With false as second argument the picture string is left empty. Only that is checked
        // here; the size of this call is not.
        EXPECT_TRUE(PicSizeDetailed(std::string_view(bytes), false).picture.empty());
    }
}

// S, V and P add no size, and a repeat factor applies to the one character before it: 99(3) is 1 +
// 3 = 4. COMP-3 and PACKED-DECIMAL give n / 2 + 1, so nine digits take 5 bytes. COMP and BINARY
// give 2 bytes up to 4 digits, 4 up to 9, 8 up to 18 and 0 beyond. BIT rounds up to whole bytes,
// 10 bits to 2. OCCURS does not multiply the size.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PicSizeRules,
    ::testing::Values(
        PicCase{u"03  WK-AAA             PIC  X(5) ", u"X(5)", 5},
        PicCase{u"03  WK-BBB             PIC  X(4)  OCCURS  3 ", u"X(4)", 4},
        PicCase{u"03  WK-CCC             PIC S9(9)  COMP-3 ", u"S9(9)", 5},
        PicCase{u"05 A PIC 9(5)V9(2) PACKED-DECIMAL ", u"9(5)V9(2)", 4},
        PicCase{u"05 A PIC S9(4) COMP ", u"S9(4)", 2},
        PicCase{u"05 A PIC S9(9) BINARY ", u"S9(9)", 4},
        PicCase{u"05 A PIC 9(18) COMP ", u"9(18)", 8},
        PicCase{u"05 A PIC 9(19) COMP ", u"9(19)", 0}, PicCase{u"05 A PIC N(10) ", u"N(10)", 20},
        PicCase{u"05 A PIC Z,ZZ9.99 ", u"Z,ZZ9.99", 8}, PicCase{u"05 A PIC -,--- ", u"-,---", 5},
        PicCase{u"05 A PIC 999PP ", u"999PP", 3},
        PicCase{u"05 A PIC 9(3)P(2) COMP-3 ", u"9(3)P(2)", 2},
        PicCase{u"05 A PIC 99(3) ", u"99(3)", 4}, PicCase{u"05 A PIC 1(10) BIT ", u"1(10)", 2},
        PicCase{u"05 A PIC 1(8) ", u"1(8)", 8}));

// Case matters: a small s counts as a character, so s9(4) is 5 where S9(4) would be 4. COMP-3
// leaves an N picture at two bytes per character. Where BIT and COMP both stand in the entry COMP
// decides, so 1(10) takes the 8 bytes of ten digits instead of 2.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PicSizeRules,
    ::testing::Values(PicCase{u"05 A PIC s9(4) ", u"s9(4)", 5},
                      PicCase{u"05 A PIC IS X(5) ", u"IS", 1},
                      PicCase{u"05 A PIC S9(3) SIGN LEADING SEPARATE ", u"S9(3)", 3},
                      PicCase{u"05 A PIC N(5) COMP-3 ", u"N(5)", 10},
                      PicCase{u"05 A PIC 9(05) ", u"9(05)", 5},
                      PicCase{u"05 A PIC X() ", u"X()", 0},
                      PicCase{u"05 A PIC X(10) VALUE ' COMP-3 ' ", u"X(10)", 6},
                      PicCase{u"05 A PIC 1(10) BIT COMP ", u"1(10)", 8},
                      PicCase{u"05 A PIC X(2)X(3) ", u"X(2)X(3)", 5}));

// Rows of the conversion table and the corners of its ranges.
INSTANTIATE_TEST_SUITE_P(
    Conversions, PicSizeRules,
    ::testing::Values(
        PicCase{u"05 A PIC G(3) ", u"G(3)", 6}, PicCase{u"05 A PIC J(4) COMP ", u"J(4)", 8},
        PicCase{u"05 A PIC H(6) ", u"H(6)", 2}, PicCase{u"05 A PIC H(7) ", u"H(7)", 4},
        PicCase{u"05 A PIC H(11) ", u"H(11)", 4}, PicCase{u"05 A PIC H(12) ", u"H(12)", 8},
        PicCase{u"05 A PIC H(19) ", u"H(19)", 8}, PicCase{u"05 A PIC H(20) ", u"H(20)", 0},
        PicCase{u"05 A PIC 9(4) COMP-3 ", u"9(4)", 3}, PicCase{u"05 A PIC 9 COMP ", u"9", 2},
        PicCase{u"05 A PIC 9(5) BINARY ", u"9(5)", 4},
        PicCase{u"05 A PIC 9(10) COMP ", u"9(10)", 8}, PicCase{u"05 A PIC 9(9) COMP ", u"9(9)", 4},
        PicCase{u"05 A PIC 9(18) COMP ", u"9(18)", 8},
        PicCase{u"05 A PIC 9(19) COMP ", u"9(19)", 0},
        PicCase{u"05 A PIC 9(4) COMP-4 ", u"9(4)", 4},
        PicCase{u"05 A PIC 9(4) COMP-5 ", u"9(4)", 4},
        PicCase{u"05 A PIC 9(4) COMPUTATIONAL-3 ", u"9(4)", 4},
        PicCase{u"05 A PIC 9(4) comp-3 ", u"9(4)", 4}, PicCase{u"05 A PIC 1(9) BIT ", u"1(9)", 2},
        PicCase{u"05 A PIC 1(16) BIT ", u"1(16)", 2}, PicCase{u"05 A PIC 1(17) BIT ", u"1(17)", 3},
        PicCase{u"05 A PIC X(8) BIT ", u"X(8)", 8}, PicCase{u"05 A PIC 9(5)CR ", u"9(5)CR", 7},
        PicCase{u"05 A PIC V(3)9 ", u"V(3)9", 4}, PicCase{u"05 A PIC X(2.5) ", u"X(2.5)", 2},
        PicCase{u"05 A PIC X(3.5) ", u"X(3.5)", 4}, PicCase{u"05 A PIC ", u"", 0},
        PicCase{u"05 A PIC  COMP-3 ", u"COMP-3", 3}, PicCase{u"05 A PIC X", u"X", 1},
        PicCase{u"05 A PICX(3) ", u"", 0},
        // A repeat factor of 0 repeats nothing, as an empty one does: no size, nothing to say.
        PicCase{u"05 A PIC X(0) ", u"X(0)", 0}, PicCase{u"05 A PIC X(0)9 COMP-3 ", u"X(0)9", 1},
        // Counts beyond 32 bits are kept exact: a size that fits is no overflow.
        PicCase{u"05 A PIC 9(4000000000) COMP-3 ", u"9(4000000000)", 2000000001},
        PicCase{u"05 A PIC 9(4294967296) COMP ", u"9(4294967296)", 0},
        PicCase{u"05 A PIC 1(4294967296) BIT ", u"1(4294967296)", 536870912},
        // Repeat factors that are not plain digits, or more of them than a quick read takes.
        PicCase{u"05 A PIC X(2.5) ", u"X(2.5)", 2}, PicCase{u"05 A PIC X(3.5) ", u"X(3.5)", 4},
        PicCase{u"05 A PIC X(+3) ", u"X(+3)", 3},
        PicCase{u"05 A PIC X(0000000000000007) ", u"X(0000000000000007)", 7},
        PicCase{u"05 A PIC X(000000000000012) ", u"X(000000000000012)", 12}));

TEST(PicSizeFaults, AStrayParenthesisIsReportedAndNeverGivesANegativeSize) {
    struct Case {
        const char16_t* entry;
        std::int64_t size;
    };
    // The size is still worked out from what remains. For ") COMP-3" no character is counted, and
    // the packed rule gives 0 / 2 + 1 = 1, not 0.
    const Case cases[] = {
        {u"05 A PIC X) ", 1},                                // ")" with no "(": left out
        {u"05 A PIC (5)X ", 1},                              // nothing stands before "(" to repeat
        {u"05 A PIC (5) ", 0},      {u"05 A PIC )X(2) ", 2}, // the first ")" has no "(" to its left
        {u"05 A PIC ) COMP-3 ", 1},                          // n = 0 under COMP-3
    };
    for (const Case& c : cases) {
        const PicSizeResult result = PicSizeDetailed(c.entry);
        EXPECT_TRUE(result.unpairedParen) << Show(c.entry);
        EXPECT_EQ(result.size, c.size) << Show(c.entry);
        EXPECT_GE(PicSize(c.entry), 0);
    }
}

// The X adds 0 and the 9 after it adds 1, so the size is 1. Taking the factor as it stands would
// give -5 + 1 = -4.
TEST(PicSizeFaults, ANegativeRepeatFactorRepeatsNothing) {
    const PicSizeResult result = PicSizeDetailed(u"05 A PIC X(-5)9 ");
    EXPECT_TRUE(result.negativeRepeat);
    EXPECT_EQ(result.size, 1);
}

TEST(PicSizeFaults, CountsBeyond32BitsAreReportedNotWrapped) {
    struct Case {
        const char16_t* entry;
        std::int64_t size;
    };
    // Each row passes the 32-bit limit in its own way: by one factor, by the sum 2147483647 + 1,
    // by doubling 1073741824 for N, and by a factor that does not even fit 64 bits, which ends at
    // the 64-bit maximum.
    const Case cases[] = {
        {u"05 A PIC X(2147483648) ", 2147483648},
        {u"05 A PIC X(2147483647)X ", 2147483648},
        {u"05 A PIC N(1073741824) ", 2147483648},
        {u"05 A PIC X(99999999999999999999) ", std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        const PicSizeResult result = PicSizeDetailed(c.entry);
        // The flag does not mean that the size is lost: up to the 64-bit maximum the exact value
        // is still returned beside it.
        EXPECT_TRUE(result.overflow) << Show(c.entry);
        EXPECT_EQ(result.size, c.size) << Show(c.entry);
        EXPECT_GE(PicSize(c.entry), 0);
    }
    // The short form has no flag to return, so it gives the 32-bit maximum in place of a larger
    // size.
    EXPECT_EQ(PicSize(u"05 A PIC X(2147483648) "), std::numeric_limits<std::int32_t>::max());
    // These two are the last values below the limit: 2147483647 itself still fits, and 1073741823
    // double-width characters take 2147483646 bytes.
    EXPECT_FALSE(PicSizeDetailed(u"05 A PIC X(2147483647) ").overflow);
    EXPECT_FALSE(PicSizeDetailed(u"05 A PIC N(1073741823) ").overflow);
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char16_t* text;
        double value;
    };
    // Blanks, tabs and line feeds are skipped even between digits, so "1 2" is 12, while "1 TO 10"
    // stops at the T and gives 1. A sign counts only before the digits ("5-3" is 5), and a second
    // point ends the number ("1.2.3" is 1.2). Text without a leading number gives 0.
    const Case cases[] = {
        {u" 5 ", 5},    {u"1 2", 12},    {u"3TIMES", 3},   {u"1 TO 10 DEPENDING ON N", 1},
        {u"-CNT", 0},   {u"", 0},        {u"\t7\n", 7},    {u"-12", -12},
        {u"+ 4", 4},    {u"- 4", -4},    {u"2.75X", 2.75}, {u"1.2.3", 1.2},
        {u"007", 7},    {u".5", 0.5},    {u"ABC12", 0},    {u"--5", 0},
        {u"5-3", 5},    {u"\u30009", 0}, // a full-width space is no blank
        {u"\uFF11", 0},                  // nor is a full-width digit a digit
    };
    for (const Case& c : cases) {
        // The comparison allows a few units in the last place, which fractions such as 1.2 may
        // need, and takes 0 and -0 as equal, so "-CNT" may give either.
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << Show(c.text);
    }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        std::int64_t rounded;
    };
    // Values beyond the 64-bit range end at its limits and NaN gives 0. Both need handling before
    // the conversion, because casting such a double to an integer is undefined in C++.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {0.5, 0},
        {1.5, 2},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999, 2},
        {2.5001, 3},
        {-0.4, 0},
        {7, 7},
        {-7, -7},
        {1e30, std::numeric_limits<std::int64_t>::max()},
        {-1e30, std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
    }
}

// Plain digits are read as bytes; the value is that of the decoding reader for every line,
// with the expected value written out so both cannot drift together.
TEST(RoundedLeadingNumber, ReadsBytesAsTheDecodingReaderDoes) {
    struct Case {
        const char* bytes;
        std::int64_t value;
    };
    // The 15-digit rows are still exact on the way through a double, which holds every whole
    // number up to 2 to the 53rd, about 9.007e15. Fractions round half to even here too: 12.5
    // gives 12 and 13.5 gives 14.
    const Case cases[] = {
        {"", 0},
        {"7", 7},
        {"000120", 120},
        {"12345678901234", 12345678901234},   // 14 digits: read as bytes
        {"123456789012345", 123456789012345}, // 15: through LeadingNumber
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {" 12", 12},
        {"12 ", 12},
        {" 120 ", 120}, // as Step 2 writes a line number
        {"   ", 0},
        {" 12345678901234  ", 12345678901234},
        {" 123456789012345 ", 123456789012345},
        {"12 3", 123},
        {"12\t", 12},
        {"1 2", 12},
        {"12.5", 12},
        {"13.5", 14},
        {"-4", -4},
        {"12A", 12},
        {"\x82\x50", 0}, // a full-width digit is no digit
        {"3\x82\x50", 3},
    };
    for (const Case& c : cases) {
        const std::string_view bytes(c.bytes);
        EXPECT_EQ(RoundedLeadingNumber(bytes), c.value) << c.bytes;
        EXPECT_EQ(RoundedLeadingNumber(bytes),
                  RoundHalfEven(LeadingNumber(platform::DecodeCp932(bytes))))
            << c.bytes;
    }
}

// Every text of up to two characters from around the digits and beyond ASCII, against the
// comparison of strings it stands for.
TEST(IsLevelPrefix, AgreesWithTheStringComparison) {
    // The slash and the colon are the neighbours of 0 and 9 in code order, so a range check that
    // is off by one shows up. The last two units have their top bit set and would sort below the
    // digits if they were compared as signed 16-bit values.
    const std::u16string units = u"/089:A \u8000\uFF10";
    std::vector<std::u16string> texts = {u""};
    for (const char16_t first : units) {
        texts.push_back(std::u16string(1, first));
        for (const char16_t second : units) {
            texts.push_back(std::u16string{first, second});
            // The third character must change nothing, as only the first two are compared.
            texts.push_back(std::u16string{first, second, u'5'});
        }
    }
    for (const std::u16string& text : texts) {
        // A text shorter than two characters gives the whole of it, and an empty one an empty
        // prefix; substr throws only for a start beyond the end.
        const std::u16string_view prefix = std::u16string_view(text).substr(0, 2);
        EXPECT_EQ(IsLevelPrefix(text),
                  prefix > std::u16string_view(u"00") && prefix < std::u16string_view(u"99"))
            << Show(text.c_str());
    }
}

TEST(IsLevelPrefix, ComparesTheFirstTwoCharacters) {
    struct Case {
        const char16_t* text;
        bool result;
    };
    // A text that is a mere beginning of the other sorts before it: "9" is below "99" and passes,
    // "0" is below "00" and fails. Otherwise the first differing character decides, digit or not:
    // "0A" passes because A sorts after 0, "9Z" fails because Z sorts after 9, and "0 A" fails
    // because a blank sorts before 0.
    const Case cases[] = {
        {u"01  WORK-AREA", true},
        {u"66 R RENAMES A", true},
        {u"77 X", true},
        {u"88 OK VALUE 1", true},
        {u"98", true},
        {u"5 A", true},
        {u"9", true},
        {u"1", true},
        {u"00 A", false},
        {u"99 A", false},
        {u"0 A", false},
        {u"0", false},
        {u"", false},
        {u"A1", false},
        {u"\uFF10\uFF11 A", false},
        {u"-1", false},
        {u"0A", true},
        {u"9Z", false},
        {u"10 TIMES.", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLevelPrefix(c.text), c.result) << Show(c.text);
    }
}

} // namespace
} // namespace zembro
