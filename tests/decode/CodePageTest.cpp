// Text in every data code page: host bytes are made by glibc's iconv from UTF-8 (and, for
// pure double-byte items, its SO and SI taken off), then decoded back.
#include "decode/CodePage.h"

#include "DecodeTestSupport.h"
#include "decode/FieldDecode.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>

namespace zembro::testing {
namespace {

using namespace zembro::decode;

// UTF-8 text encoded by iconv in the named code page.
std::string Encode(const char* code, const std::string& utf8) {
    iconv_t cd = iconv_open(code, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code;
    // Four output bytes for each input byte, plus eight, leave room for shifts: a kanji of three
    // UTF-8 bytes takes two host bytes and at most an SO and an SI. A short buffer would make
    // iconv fail.
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1)) << utf8;
    // The call with no input flushes the converter. In a host code page with shifts, a text that
    // ends in double-byte mode gets its closing SI only here, so this must come before
    // iconv_close.
    iconv(cd, nullptr, nullptr, &to, &outLeft);
    iconv_close(cd);
    // outLeft is the room still unused after both calls, so this cuts off the zero fill that would
    // otherwise be decoded as text.
    out.resize(out.size() - outLeft);
    return out;
}

// Erasing by value is enough because the halves of a host double-byte character lie at 0x40 and
// above, so 0x0E and 0x0F can only be shifts.
std::string WithoutShifts(std::string bytes) {
    std::erase_if(bytes, [](char ch) { return ch == 0x0E || ch == 0x0F; });
    return bytes;
}

// encoding and iconvName must mean the same code page, since one decodes what the other encoded.
// The text is both the input and the expected result.
struct TextCase {
    DataEncoding encoding;
    const char* iconvName;
    const char* text; // UTF-8
};

class MixedTextTest : public ::testing::TestWithParam<TextCase> {};

// DecodeText returns kDecodedWhole when every byte was read and otherwise the offset where it
// stopped, as BadTextTest checks.
TEST_P(MixedTextTest, ReadsBackWhatIconvWrote) {
    const TextCase& c = GetParam();
    TextDecoder decoder(c.encoding);
    std::string out;
    EXPECT_EQ(decoder.DecodeText(Encode(c.iconvName, c.text), out), kDecodedWhole);
    EXPECT_EQ(out, c.text);
}

// The rows for code pages with shifts change between single and double bytes inside one text, so
// SO and SI are crossed in both directions and must leave no trace in the output. Trailing spaces,
// half-width and ideographic, must survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixedTextTest,
    ::testing::Values(TextCase{DataEncoding::Cp930, "IBM930", "ｱｲｳ ABC 123 日本語　ﾃｽﾄ  "},
                      TextCase{DataEncoding::Cp939, "IBM939", "abc XYZ 漢字かな カナ  "},
                      TextCase{DataEncoding::Cp1390, "IBM1390", "ABC 日本 ｶﾅ 123"},
                      TextCase{DataEncoding::Cp1399, "IBM1399", "abc 日本 ｶﾅ €"},
                      TextCase{DataEncoding::Cp037, "IBM037", "Hello, World! 123 [x]"},
                      TextCase{DataEncoding::Cp1140, "IBM1140", "Price: 12 €"},
                      TextCase{DataEncoding::Cp932, "CP932", "ABC ｱｲｳ 日本語　①"},
                      TextCase{DataEncoding::Utf8, "UTF-8", "ABC 日本語 😀"}));

class DoubleByteTest : public ::testing::TestWithParam<TextCase> {};

// A pure double-byte item holds pairs and no shifts, so the SO and SI iconv adds for host code
// pages are taken off first. Cp932 marks double bytes by their lead byte and goes in as encoded.
TEST_P(DoubleByteTest, ReadsPureDoubleByteWithoutShifts) {
    const TextCase& c = GetParam();
    TextDecoder decoder(c.encoding);
    std::string bytes = Encode(c.iconvName, c.text);
    if (IsHostEncoding(c.encoding)) {
        bytes = WithoutShifts(bytes);
    }
    std::string out;
    EXPECT_EQ(decoder.DecodeDoubleByte(bytes, out), kDecodedWhole);
    EXPECT_EQ(out, c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleByteTest,
                         ::testing::Values(TextCase{DataEncoding::Cp930, "IBM930",
                                                    "日本語　テスト"},
                                           TextCase{DataEncoding::Cp939, "IBM939", "漢字　"},
                                           TextCase{DataEncoding::Cp1390, "IBM1390", "全角"},
                                           TextCase{DataEncoding::Cp1399, "IBM1399", "全角"},
                                           TextCase{DataEncoding::Cp932, "CP932", "日本語　"}));

// The same byte is a half-width katakana in 930 and a lower-case letter in 939.
TEST(CodePageTest, Byte81IsKatakanaUnder930AndLowerCaseUnder939) {
    std::string kana;
    std::string latin;
    TextDecoder cp930(DataEncoding::Cp930);
    TextDecoder cp939(DataEncoding::Cp939);
    EXPECT_EQ(cp930.DecodeText(Hex("81"), kana), kDecodedWhole);
    EXPECT_EQ(cp939.DecodeText(Hex("81"), latin), kDecodedWhole);
    EXPECT_EQ(kana, "ｱ");
    EXPECT_EQ(latin, "a");
}

// One pair gives one U+3000, not two blanks, although 0x40 alone is the EBCDIC space.
TEST(CodePageTest, DoubleByteSpaceIsIdeographicSpace) {
    TextDecoder cp930(DataEncoding::Cp930);
    std::string out;
    EXPECT_EQ(cp930.DecodeDoubleByte(Hex("4040"), out), kDecodedWhole);
    EXPECT_EQ(out, "\u3000");
    TextDecoder cp932(DataEncoding::Cp932);
    // Cleared so that the comparison below sees the Cp932 result alone.
    out.clear();
    EXPECT_EQ(cp932.DecodeDoubleByte(Hex("8140"), out), kDecodedWhole);
    EXPECT_EQ(out, "\u3000");
}

// doubleByte picks DecodeDoubleByte over DecodeText. The offset counts from zero in decoded bytes,
// not in hex digits.
struct BadTextCase {
    DataEncoding encoding;
    bool doubleByte;
    const char* bytes;
    std::size_t at; // the first byte that does not decode
};

class BadTextTest : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(BadTextTest, NamesTheFirstByteThatDoesNotDecode) {
    const BadTextCase& c = GetParam();
    TextDecoder decoder(c.encoding);
    std::string out;
    const std::string bytes = Hex(c.bytes);
    EXPECT_EQ(c.doubleByte ? decoder.DecodeDoubleByte(bytes, out) : decoder.DecodeText(bytes, out),
              c.at)
        << c.bytes;
}

// The offset is that of the character's first byte, even when a later byte is at fault: in 41 42
// 81 20 the trail 20 is wrong, but the answer is 2, where the lead 81 stands. Shifts count too: in
// C1 0E FF FF 0F the bad pair starts at 2, after the SO. Cp037 has no double-byte characters, so
// that read stops at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTextTest,
    ::testing::Values(BadTextCase{DataEncoding::Cp932, false, "41428120", 2}, // bad trail byte
                      BadTextCase{DataEncoding::Cp932, false, "414281", 2},   // lead at the end
                      BadTextCase{DataEncoding::Cp932, true, "814041", 2},    // half a character
                      BadTextCase{DataEncoding::Cp932, true, "4142", 0},      // no DBCS at all
                      BadTextCase{DataEncoding::Utf8, false, "41C328", 1},
                      BadTextCase{DataEncoding::Utf8, false, "41FF", 1},
                      BadTextCase{DataEncoding::Cp930, true, "4040FFFF", 2},
                      BadTextCase{DataEncoding::Cp930, true, "404041", 2},
                      BadTextCase{DataEncoding::Cp930, false, "C10EFFFF0F", 2},
                      BadTextCase{DataEncoding::Cp037, true, "4040", 0}));

// D83D DE00 is a surrogate pair and becomes one character. A low surrogate on its own and a unit
// cut in half both stop at their own first byte, which is 2 after the good 0041.
TEST(CodePageTest, NationalIsUtf16BigEndian) {
    std::string out;
    EXPECT_EQ(DecodeUtf16Be(Hex("65E5 672C 0041 3000 D83D DE00"), out), kDecodedWhole);
    EXPECT_EQ(out, "日本A　😀");
    out.clear();
    EXPECT_EQ(DecodeUtf16Be(Hex("0041 DC00"), out), 2U);
    out.clear();
    EXPECT_EQ(DecodeUtf16Be(Hex("0041 00"), out), 2U);
}

// Going through AllDataEncodings means an encoding added there is checked too. Two encodings
// sharing a name would fail, since a name reads back as one of them.
TEST(CodePageTest, EveryNameReadsBack) {
    for (const DataEncoding encoding : AllDataEncodings()) {
        EXPECT_EQ(DataEncodingFromName(DataEncodingName(encoding)), encoding);
    }
    EXPECT_FALSE(DataEncodingFromName("cp999").has_value());
}

} // namespace
} // namespace zembro::testing
