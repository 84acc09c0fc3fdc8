// Digits as the log, the listing and the boxes show them, across the whole 64-bit range, and
// the cut of a listed line at its end column.
#include "engine/EngineImpl.h"
#include "platform/Cp932.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace zembro {
namespace {

struct DigitCase {
    std::int64_t value;
    std::u16string_view decimal;
    std::u16string_view threeDigits;
    std::u16string_view grouped;
};

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

const DigitCase kDigitCases[] = {
    {0, u"0", u"000", u"0"},
    {7, u"7", u"007", u"7"},
    {42, u"42", u"042", u"42"},
    {999, u"999", u"999", u"999"},
    {1000, u"1000", u"1000", u"1,000"},
    {-5, u"-5", u"-005", u"-5"},
    {-1234567, u"-1234567", u"-1234567", u"-1,234,567"},
    {kMax, u"9223372036854775807", u"9223372036854775807", u"9,223,372,036,854,775,807"},
    {kMin, u"-9223372036854775808", u"-9223372036854775808", u"-9,223,372,036,854,775,808"},
};

TEST(DigitFormat, DecimalPaddedAndGrouped) {
    for (const DigitCase& c : kDigitCases) {
        std::u16string decimal = u"x";
        AppendDecimal(decimal, c.value);
        EXPECT_EQ(decimal, u"x" + std::u16string(c.decimal)) << c.value;
        std::u16string three;
        AppendAtLeastThreeDigits(three, c.value);
        EXPECT_EQ(three, c.threeDigits) << c.value;
        EXPECT_EQ(FormatGrouped(c.value), c.grouped) << c.value;
    }
}

} // namespace
} // namespace zembro

namespace zembro {
namespace {

// The bytes a cut at limit keeps, walking the characters one by one: the reference for the
// cut that takes an ASCII line whole at once.
std::size_t CutSlowly(std::string_view raw, std::size_t limit) {
    std::size_t kept = 0;
    for (const char16_t ch : platform::DecodeCp932(raw)) {
        const std::size_t width = platform::Cp932CharWidth(ch);
        if (kept + width > limit) {
            break;
        }
        kept += width;
    }
    return kept;
}

TEST(Cp932Cut, KeepsWholeCharactersUpToTheEndColumn) {
    // A listing line is cut to 72 bytes: "漢" (0x8A 0xBF) ending exactly at the end column is
    // kept, one that would end past it is dropped whole.
    const std::string kanji = "\x8A\xBF";
    struct Case {
        const char* label;
        std::string raw;
        std::size_t kept;
    };
    const Case cases[] = {
        {"ascii, longer", std::string(80, 'A'), 72},
        {"ascii, shorter", std::string(10, 'A'), 10},
        {"double-byte ending at the end column", std::string(70, 'A') + kanji + "B", 72},
        {"double-byte ending at the end column, nothing after", std::string(70, 'A') + kanji, 72},
        {"double-byte across the end column", std::string(71, 'A') + kanji + "B", 71},
        {"half-width katakana at the end column", std::string(71, 'A') + "\xB1" + "B", 72},
        {"double-byte all the way",
         [&] {
             std::string all;
             for (int i = 0; i < 40; ++i) {
                 all += kanji;
             }
             return all;
         }(),
         72},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Cp932CutLength(c.raw, 72), c.kept) << c.label;
        EXPECT_EQ(CutSlowly(c.raw, 72), c.kept) << c.label;
    }
    // Every place of one double-byte character around the end column.
    for (std::size_t before = 60; before <= 76; ++before) {
        for (const std::string& after : {std::string(), std::string("B"), kanji}) {
            const std::string raw = std::string(before, 'A') + kanji + after;
            EXPECT_EQ(platform::Cp932CutLength(raw, 72), CutSlowly(raw, 72))
                << before << after.size();
        }
    }
}

} // namespace
} // namespace zembro
