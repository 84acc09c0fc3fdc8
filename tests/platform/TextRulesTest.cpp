// The shared text rules, each over a table of cases.
#include "platform/TextRules.h"

#include "platform/Cp932.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

namespace zembro::platform {
namespace {

// Trimming stops at the first character outside the chosen set. With Blanks::Space, "\t a \t"
// therefore comes back unchanged: the tabs shield the spaces behind them. A text of blanks alone
// trims to empty from either end.
TEST(TextRules, TrimTakesTheChosenBlanksFromTheEnds) {
    struct Case {
        std::string_view text;
        Blanks blanks;
        std::string_view leading, trailing, both;
    };
    const Case cases[] = {
        {"  a b  ", Blanks::Space, "a b  ", "  a b", "a b"},
        {"\t a \t", Blanks::Space, "\t a \t", "\t a \t", "\t a \t"},
        {"\t a \t", Blanks::SpaceAndTab, "a \t", "\t a", "a"},
        {"", Blanks::Space, "", "", ""},
        {"   ", Blanks::SpaceAndTab, "", "", ""},
        {"x", Blanks::Space, "x", "x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimLeadingBlanks(c.text, c.blanks), c.leading) << c.text;
        EXPECT_EQ(TrimTrailingBlanks(c.text, c.blanks), c.trailing) << c.text;
        EXPECT_EQ(TrimBlanks(c.text, c.blanks), c.both) << c.text;
    }
    // The same rule for UTF-16; an ideographic space is no blank.
    EXPECT_EQ(TrimBlanks(std::u16string_view(u"\u3000 a \u3000")), u"\u3000 a \u3000");
    // No set is passed here, so this also pins that the default takes plain spaces.
    EXPECT_EQ(TrimBlanks(std::u16string_view(u"  日本  ")), u"日本");
    EXPECT_EQ(TrimBlanks(std::u16string_view(u"\ta\t"), Blanks::SpaceAndTab), u"a");
}

TEST(TextRules, OnlyAsciiLettersFoldTheirCase) {
    EXPECT_TRUE(EqualsAsciiNoCase(std::string_view("NoMsg"), "nomsg"));
    EXPECT_TRUE(EqualsAsciiNoCase(std::string_view("True"), "TRUE"));
    EXPECT_FALSE(EqualsAsciiNoCase(std::string_view("True"), "Tru"));
    // A fold that merely flipped or masked bit 0x20 would call these equal; the letter range has
    // to be checked first.
    EXPECT_FALSE(EqualsAsciiNoCase(std::string_view("a["), "A{"));      // '[' and '{' differ by 32
    EXPECT_FALSE(EqualsAsciiNoCase(std::u16string_view(u"ａ"), u"Ａ")); // full-width stays
    EXPECT_TRUE(EqualsAsciiNoCase(std::u16string_view(u"Pic x"), u"PIC X"));
    // In UTF-8 the é is two bytes above 0x7F, and both must pass through untouched.
    EXPECT_EQ(AsciiUpperCopy(std::string_view("comp-3 é")), "COMP-3 é");
    EXPECT_EQ(AsciiUpperCopy(std::u16string_view(u"pic ｘ")), u"PIC ｘ");
}

TEST(TextRules, DigitsAndBlanksOfAnEntry) {
    struct Case {
        std::u16string_view text;
        bool digits;
    };
    const Case cases[] = {
        {u"05", true},  {u"0", true},   {u"", false},   {u"5a", false},
        {u" 5", false}, {u"１", false}, {u"-1", false}, {u"123456789012345678901", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAsciiDigits(c.text), c.digits) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_TRUE(IsBlankOrTab(u' '));
    EXPECT_TRUE(IsBlankOrTab(u'\t'));
    EXPECT_FALSE(IsBlankOrTab(u'\u3000')); // an ideographic space separates no words
    EXPECT_FALSE(IsBlankOrTab(u'\r'));
}

TEST(TextRules, HalvesRoundToTheEvenNeighbour) {
    struct Case {
        double value, rounded;
    };
    // At 1e15 doubles lie 0.125 apart, so the added half is held exactly and is a true tie. The
    // result for -0.5 may be 0 or -0, since the two compare equal.
    const Case cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2},   {3.5, 4}, {-0.5, 0},          {-1.5, -2},  {-2.5, -2},
        {2.4, 2}, {2.6, 3}, {-2.6, -3}, {7, 7},   {1e15 + 0.5, 1e15}, {-7.25, -7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfToEven(c.value), c.rounded) << c.value;
    }
    // NaN is unequal even to itself, so it cannot be a row compared with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(RoundHalfToEven(std::nan(""))));
}

// Blanks around the number and one sign are accepted, and digits may be absent on one side of the
// point but not on both. Exponents, hex prefixes, inner blanks and full-width digits make the
// whole text no number.
TEST(TextRules, ADecimalNumberStandsAlone) {
    struct Case {
        std::string_view text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"12", 12},
        {" \t-5 ", -5},
        {"+8", 8},
        {"2.5", 2.5},
        {".5", 0.5},
        {"5.", 5},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e3", std::nullopt},
        {"12 3", std::nullopt},
        {"0x10", std::nullopt},
        {"１", std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty optional differs from one holding 0, so a failed read reported as zero would
        // not pass.
        EXPECT_EQ(ReadDecimalNumber(c.text), c.number) << c.text;
    }
}

TEST(TextRules, TheCutKeepsDoubleByteCharactersWhole) {
    struct Case {
        std::string bytes;
        std::size_t limit, kept;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abcdef", 4, 4},
        {"ab\x93\xfa", 3, 2}, // the lead byte would stand alone
        {"ab\x93\xfa", 4, 4},
        {"\x93\xfa\x96{", 3, 2}, // "{" is a trail byte here, not a character of its own
        {"\xb1\xb2\xb3", 2, 2},  // half-width katakana take one byte each
        {"\x80\xa0\xfd", 2, 2},  // single bytes outside the lead ranges
        {"a\xfc\x40z", 2, 1},    // 0xFC leads the last row
        {"", 0, 0},
        {"abc", 0, 0},
        // A second byte may itself be in the lead ranges: it pairs with the lead before it.
        {"\x81\x81\x81\x81", 3, 2},
        {"\x81\x81\x81\x81", 2, 2},
        {"a\x81\x81\x81\x81", 4, 3},
        {"\xe0\x9f\xe0\x9f\xe0", 4, 4},
        {"\x81 \x81 ", 3, 2}, // a lead byte takes any byte after it along
        {"\x81 \x81 ", 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932CutLength(c.bytes, c.limit), c.kept) << c.bytes << " at " << c.limit;
    }
    // Against the walk from the first byte, over random bytes rich in lead bytes.
    std::mt19937 random(932);
    constexpr std::string_view kBytes = "A \x40\x7f\x80\x81\x9f\xa0\xb1\xdf\xe0\xfc\xfd";
    std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(static_cast<std::size_t>(round % 90), 'A');
        for (char& ch : bytes) {
            ch = kBytes[pick(random)];
        }
        const std::size_t limit = static_cast<std::size_t>(round % 83);
        std::size_t walked = bytes.size();
        if (bytes.size() > limit) {
            walked = 0;
            while (walked < limit) {
                const std::size_t width =
                    IsCp932LeadByte(static_cast<unsigned char>(bytes[walked])) ? 2 : 1;
                if (walked + width > limit) {
                    break;
                }
                walked += width;
            }
        }
        ASSERT_EQ(Cp932CutLength(bytes, limit), walked) << round;
    }
    // Every cut of an encoded text decodes without a broken character.
    const std::string encoded = EncodeCp932(u"A日本語Bｱ漢字C");
    for (std::size_t limit = 0; limit <= encoded.size(); ++limit) {
        const std::size_t kept = Cp932CutLength(encoded, limit);
        EXPECT_LE(kept, limit);
        EXPECT_GE(kept + 1, limit) << "at most the first half of one character is dropped";
        EXPECT_EQ(DecodeCp932(encoded.substr(0, kept)).find(u'\uFFFD'), std::u16string::npos);
    }
}

} // namespace
} // namespace zembro::platform
