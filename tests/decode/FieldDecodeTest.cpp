// Each kind of item from exact bytes, host and PC: one row per case.
#include "decode/FieldDecode.h"

#include "DecodeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace zembro::testing {
namespace {

using namespace zembro::decode;

// A row gives either a value or a problem. Rows that decode leave problem at its default, which
// the test then does not look at.
struct ZonedCase {
    const char* bytes; // hex
    SignForm sign;
    int scale;
    bool host;
    const char* value; // null: the problem below
    DecodeProblem problem = DecodeProblem::None;
};

class ZonedTest : public ::testing::TestWithParam<ZonedCase> {};

// In the failing branch only the problem is compared; what is left in out is not part of the
// check.
TEST_P(ZonedTest, DecodesOrNamesTheProblem) {
    const ZonedCase& c = GetParam();
    std::string out;
    const FieldResult result = DecodeZoned(Hex(c.bytes), c.sign, c.scale, c.host, out);
    if (c.value != nullptr) {
        EXPECT_TRUE(result) << c.bytes;
        EXPECT_EQ(out, c.value) << c.bytes;
    } else {
        EXPECT_EQ(result.problem, c.problem) << c.bytes;
    }
}

// An embedded sign shares the byte of the first or last digit, while a separate one has a byte of
// its own. Three bytes therefore hold three digits with kTrail but two with kTrailSep: F1 F2 4E is
// 12.
constexpr SignForm kNone = SignForm::None;
constexpr SignForm kTrail = SignForm::TrailingEmbedded;
constexpr SignForm kLead = SignForm::LeadingEmbedded;
constexpr SignForm kTrailSep = SignForm::TrailingSeparate;
constexpr SignForm kLeadSep = SignForm::LeadingSeparate;

// In 30 31 32 33 70 the last byte is digit 0 with a minus, so the digits are 01230; scale 2 and
// dropping the leading zero give -12.30. A sign is accepted only where the form puts it: 71 inside
// the digits is BadDigit, and in a separate sign's place BadSign. Host zones A and B also count as
// plus and minus, but zone 9 does not. Blanks are bad digits, not zeros, and a negative zero loses
// its minus but keeps its decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZonedTest,
    ::testing::Values(
        // PC, GnuCOBOL -fsign=ASCII: a negative digit is 0x70 + digit ("0000q" is -1).
        ZonedCase{"3030303071", kTrail, 0, false, "-1"},
        ZonedCase{"3030303031", kTrail, 0, false, "1"},
        ZonedCase{"3031323370", kTrail, 2, false, "-12.30"},
        ZonedCase{"3031323330", kTrail, 2, false, "12.30"},
        // PC, -fsign=EBCDIC: { A-I positive, } J-R negative.
        ZonedCase{"303030304A", kTrail, 0, false, "-1"},
        ZonedCase{"3030303041", kTrail, 0, false, "1"},
        ZonedCase{"303132337D", kTrail, 2, false, "-12.30"},
        ZonedCase{"303132337B", kTrail, 2, false, "12.30"},
        ZonedCase{"3132335B", kTrail, 0, false, nullptr, DecodeProblem::BadSign},
        // Leading sign in the first byte, and separate signs.
        ZonedCase{"703435", kLead, 0, false, "-45"},
        ZonedCase{"2D303035", kLeadSep, 0, false, "-5"},
        ZonedCase{"3030372B", kTrailSep, 0, false, "7"},
        ZonedCase{"3030372A", kTrailSep, 0, false, nullptr, DecodeProblem::BadSign},
        ZonedCase{"30303771", kTrailSep, 0, false, nullptr, DecodeProblem::BadSign},
        ZonedCase{"3071302B", kTrailSep, 0, false, nullptr, DecodeProblem::BadDigit},
        // Host: F zones, the sign in the last zone (C and F positive, D negative).
        ZonedCase{"F0F1F2F3D0", kTrail, 2, true, "-12.30"},
        ZonedCase{"F0F1F2F3C5", kTrail, 2, true, "12.35"},
        ZonedCase{"F0F1F2F3F5", kTrail, 0, true, "1235"},
        ZonedCase{"D1F2F3", kLead, 0, true, "-123"}, ZonedCase{"60F1F2", kLeadSep, 0, true, "-12"},
        ZonedCase{"F1F24E", kTrailSep, 0, true, "12"},
        ZonedCase{"F1F2D3", kNone, 0, true, nullptr, DecodeProblem::NegativeUnsigned},
        ZonedCase{"F1C2F3", kTrail, 0, true, nullptr, DecodeProblem::BadDigit},
        ZonedCase{"F1F2A3", kTrail, 0, true, "123"}, ZonedCase{"F1F2B3", kTrail, 0, true, "-123"},
        ZonedCase{"F1F293", kTrail, 0, true, nullptr, DecodeProblem::BadSign},
        ZonedCase{"4040F1", kNone, 0, true, nullptr, DecodeProblem::BadDigit},
        ZonedCase{"202031", kNone, 0, false, nullptr, DecodeProblem::BadDigit},
        // P scaling written out; digits left of the point.
        ZonedCase{"313233", kNone, -2, false, "12300"},
        ZonedCase{"3132", kNone, 4, false, "0.0012"}, ZonedCase{"303030", kNone, 0, false, "0"},
        ZonedCase{"F0F0D0", kTrail, 2, true, "0.00"}));

// There is no host flag or byte order here, as DecodePacked takes neither: the same bytes mean the
// same number on both sides.
struct PackedCase {
    const char* bytes;
    bool isSigned;
    int scale;
    const char* value;
    DecodeProblem problem = DecodeProblem::None;
};

class PackedTest : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedTest, DecodesOrNamesTheProblem) {
    const PackedCase& c = GetParam();
    std::string out;
    const FieldResult result = DecodePacked(Hex(c.bytes), c.isSigned, c.scale, out);
    if (c.value != nullptr) {
        EXPECT_TRUE(result) << c.bytes;
        EXPECT_EQ(out, c.value) << c.bytes;
    } else {
        EXPECT_EQ(result.problem, c.problem) << c.bytes;
    }
}

// The last half byte is the sign and the others are digits: 01 23 0D with scale 2 is -12.30. B
// counts as minus like D. A digit in the sign's place, as in 12 34 56, is BadSign, and a minus on
// an unsigned item is NegativeUnsigned rather than a dropped sign. The row of nines is far too
// large for a 64-bit integer, so every digit must come through exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackedTest,
    ::testing::Values(PackedCase{"12345D", true, 0, "-12345"},
                      PackedCase{"12345C", true, 0, "12345"},
                      PackedCase{"12345F", false, 0, "12345"},
                      PackedCase{"01230D", true, 2, "-12.30"}, PackedCase{"0C", true, 0, "0"},
                      PackedCase{"12345B", true, 1, "-1234.5"},
                      PackedCase{"1A345C", true, 0, nullptr, DecodeProblem::BadDigit},
                      PackedCase{"A2345C", true, 0, nullptr, DecodeProblem::BadDigit},
                      PackedCase{"123456", true, 0, nullptr, DecodeProblem::BadSign},
                      PackedCase{"12345D", false, 0, nullptr, DecodeProblem::NegativeUnsigned},
                      PackedCase{"999999999999999999999999999999999999999C", true, 0,
                                 "999999999999999999999999999999999999999"}));

// No problem is listed because each of these rows must decode. The item's width is simply the
// number of bytes given.
struct BinaryCase {
    const char* bytes;
    ByteOrder order;
    bool isSigned;
    int scale;
    const char* value;
};

class BinaryTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryTest, Decodes) {
    const BinaryCase& c = GetParam();
    std::string out;
    EXPECT_TRUE(DecodeBinary(Hex(c.bytes), c.order, c.isSigned, c.scale, out)) << c.bytes;
    EXPECT_EQ(out, c.value) << c.bytes;
}

constexpr ByteOrder kBig = ByteOrder::Big;
constexpr ByteOrder kLittle = ByteOrder::Little;

// FFFFFB2E is -1234, which scale 2 turns into -12.34, and 007B is 123, which scale -2 turns into
// 12300. The eight-byte rows sit at the limits of the signed and unsigned ranges. 8000000000000000
// has no positive counterpart in 64 signed bits, so its size cannot be had by plain signed
// negation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryTest,
    ::testing::Values(
        BinaryCase{"FFFE", kBig, true, 0, "-2"}, BinaryCase{"FEFF", kLittle, true, 0, "-2"},
        BinaryCase{"FFFE", kBig, false, 0, "65534"}, BinaryCase{"0102", kLittle, true, 0, "513"},
        BinaryCase{"FFFFFB2E", kBig, true, 2, "-12.34"},
        BinaryCase{"7FFFFFFFFFFFFFFF", kBig, true, 0, "9223372036854775807"},
        BinaryCase{"8000000000000000", kBig, true, 0, "-9223372036854775808"},
        BinaryCase{"FFFFFFFFFFFFFFFF", kBig, false, 0, "18446744073709551615"},
        BinaryCase{"80", kBig, true, 0, "-128"}, BinaryCase{"007B", kBig, false, -2, "12300"}));

// The order matters only to IEEE rows; DecodeIbmHexFloat takes none. Four bytes are a single and
// eight a double.
struct FloatCase {
    const char* bytes;
    bool ibm;
    ByteOrder order;
    const char* value;
};

class FloatTest : public ::testing::TestWithParam<FloatCase> {};

// Shortest means within the item's own precision: the single 3DCCCCCD must give 0.1, not the
// longer decimal that a widening to double would show.
TEST_P(FloatTest, GivesTheShortestDecimalThatReadsBack) {
    const FloatCase& c = GetParam();
    std::string out;
    const FieldResult result =
        c.ibm ? DecodeIbmHexFloat(Hex(c.bytes), out) : DecodeIeeeFloat(Hex(c.bytes), c.order, out);
    EXPECT_TRUE(result) << c.bytes;
    EXPECT_EQ(out, c.value) << c.bytes;
}

// In 42640000 the exponent is 0x42 - 0x40 = 2 and the fraction 0x64 / 256, so the value is
// 0.390625 * 256 = 100. IEEE negative zero is written without its minus. The last row is 1 plus 2
// to the power -52, where one digit fewer would already read back as another number.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatTest,
    ::testing::Values(
        // IEEE as GnuCOBOL writes COMP-1 / COMP-2 on this machine (little-endian).
        FloatCase{"0000C03F", false, kLittle, "1.5"},
        FloatCase{"9A9999999999B93F", false, kLittle, "0.1"},
        FloatCase{"3DCCCCCD", false, kBig, "0.1"}, FloatCase{"C0000000", false, kBig, "-2"},
        FloatCase{"00000000", false, kBig, "0"}, FloatCase{"80000000", false, kBig, "0"},
        FloatCase{"4415AF1D78B58C40", false, kBig, "1e+20"},
        // IBM hexadecimal: sign, exponent of 16 in excess 64, fraction.
        FloatCase{"41180000", true, kBig, "1.5"}, FloatCase{"C1100000", true, kBig, "-1"},
        FloatCase{"42640000", true, kBig, "100"}, FloatCase{"401999999999999A", true, kBig, "0.1"},
        FloatCase{"4019999A", true, kBig, "0.1"}, FloatCase{"00000000", true, kBig, "0"},
        FloatCase{"7FFFFFFF", true, kBig, "7.237005e+75"},
        FloatCase{"00100000", true, kBig, "5.397605e-79"},
        FloatCase{"4110000000000001", true, kBig, "1.0000000000000002"}));

// A value read back from its shortest form gives the same IBM bytes: 0.1 in 56 bits differs
// from 0.1 in 53, so the IBM form needs its own search.
TEST(IbmHexFloatTest, ShortestFormsRoundTripOverManyValues) {
    // The fixed start makes each run test the same 2000 values, so a failure can be repeated. The
    // unsigned product is meant to wrap.
    std::uint64_t state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::string bytes(8, '\0');
        for (int k = 0; k < 8; ++k) {
            bytes[static_cast<std::size_t>(k)] = static_cast<char>(state >> (8 * k));
        }
        bytes[1] = static_cast<char>(bytes[1] | 0x10); // normalised: the first digit is not 0
        // This leaves 0x30 to 0x4F: the sign bit is clear and the exponent of 16 runs from -16 to
        // 15. The value is thus positive, which the conversion to an unsigned integer below relies
        // on.
        bytes[0] = static_cast<char>(0x30 + (bytes[0] & 0x1F));
        std::string out;
        ASSERT_TRUE(DecodeIbmHexFloat(bytes, out));
        // An IBM fraction has 56 bits and a double only 53, so the text is read into a long
        // double. The check needs one that is wider than a double.
        const long double read = std::strtold(out.c_str(), nullptr);
        const int exponent = (static_cast<unsigned char>(bytes[0]) & 0x7F) - 64;
        std::uint64_t fraction = 0;
        for (std::size_t k = 1; k < 8; ++k) {
            fraction = (fraction << 8) | static_cast<unsigned char>(bytes[k]);
        }
        // The value is fraction / 2^56 * 16^exponent, so this undoes the scaling. For 1.5 the
        // exponent is 1 and 1.5 * 2^52 is the fraction 0x18000000000000. The shortest decimal is
        // seldom the exact value, and rint takes up the difference of less than half a unit.
        const long double back = std::rint(std::ldexp(read, 56 - 4 * exponent));
        EXPECT_EQ(static_cast<std::uint64_t>(back), fraction) << out;
        // Guards against needlessly long output: 18 digits, a point and an exponent such as e-20
        // come to 23 characters.
        EXPECT_LE(out.size(), 23U);
    }
}

// The digits carry no sign or point of their own; negative and scale supply them.
struct ScaledCase {
    bool negative;
    const char* digits;
    int scale;
    const char* value;
};

class ScaledDecimalTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledDecimalTest, WritesExactlyThePicturesScale) {
    const ScaledCase& c = GetParam();
    std::string out;
    AppendScaledDecimal(c.negative, c.digits, c.scale, out);
    EXPECT_EQ(out, c.value);
}

// A positive scale fixes the number of decimals: 01230 with scale 2 is split into 012 and 30, then
// loses its leading zero. With too few digits, zeros fill the gap, so 12 with scale 5 is 0.00012.
// A negative scale appends zeros, except that zero stays a single 0. Zero never gets a minus.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledDecimalTest,
    ::testing::Values(ScaledCase{true, "01230", 2, "-12.30"},
                      ScaledCase{false, "00005", 3, "0.005"}, ScaledCase{true, "0000", 2, "0.00"},
                      ScaledCase{false, "123", -2, "12300"}, ScaledCase{false, "000", -2, "0"},
                      ScaledCase{true, "7", 0, "-7"}, ScaledCase{false, "12", 5, "0.00012"}));

} // namespace
} // namespace zembro::testing
