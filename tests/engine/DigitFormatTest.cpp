// Digits as the log, the listing and the boxes show them, across the whole 64-bit range.
#include "engine/EngineImpl.h"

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
