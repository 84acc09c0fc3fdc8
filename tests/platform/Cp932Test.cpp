/*
 * Checks the conversions between cp932 bytes, UTF-8 bytes and UTF-16 text, with the byte counts
 * and widths that go with them. Tables pin single cases, while loops run over the double-byte
 * codes, the pairs of bytes and random lines. In the loops the functions are held against each
 * other: an encoded character must come back through the decoder, and the recoding must equal a
 * decode followed by an encode. A mistake that both sides share would therefore show only in the
 * tables.
 */
#include "platform/Cp932.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace zembro::platform;

namespace {

// One text and its bytes. Some literals in the table are cut before b, c and d, because these are
// hex digits and would lengthen the escape in front of them.
struct Cp932Case {
    const char* label;
    std::u16string text;
    std::string bytes;
};

// Pairs that must map both ways, byte for byte.
const Cp932Case kRoundTrips[] = {
    {"ascii with backslash and tilde", u"A\\~z09 ", "A\\~z09 "},
    {"half-width katakana", u"ｿｰｽ", "\xBF\xB0\xBD"},
    {"full-width kanji and kana", u"桁目", "\x8C\x85\x96\xDA"},
    {"full-width space", u"\u3000", "\x81\x40"},
    {"full-width tilde", u"\uFF5E", "\x81\x60"},
    {"NEC special row (circled one)", u"\u2460", "\x87\x40"},
    {"IBM extension (small roman one)", u"\u2170", "\xFA\x40"},
    {"single bytes Microsoft adds", u"\u0080\u00A0\uF8F1\uF8F2\uF8F3", "\x80\xA0\xFD\xFE\xFF"},
    {"signs below U+0100 that are no ASCII", u"a§b×c°d±",
     "a\x81\x98"
     "b\x81\x7E"
     "c\x81\x8B"
     "d\x81\x7D"},
    {"the last half-width katakana", u"ｺﾋﾟｰ", "\xBA\xCB\xDF\xB0"},
};

TEST(Cp932, MapsBothWays) {
    for (const auto& c : kRoundTrips) {
        EXPECT_EQ(EncodeCp932(c.text), c.bytes) << c.label;
        EXPECT_EQ(DecodeCp932(c.bytes), c.text) << c.label;
        EXPECT_EQ(Cp932ByteLength(c.text), c.bytes.size()) << c.label;
    }
}

TEST(Cp932, WritesWhatItCannotHoldAsOneQuestionMark) {
    // A surrogate pair is one character and gives one question mark, so four units of "x", emoji
    // and "y" become three bytes; a lone surrogate gives one of its own.
    const struct {
        const char* label;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"hangul", u"a\uAC00b", "a?b"},
        {"emoji as a surrogate pair", u"x\U0001F600y", "x?y"},
        {"lone high surrogate", std::u16string{u'a', char16_t(0xD800), u'b'}, "a?b"},
        {"lone low surrogate", std::u16string{char16_t(0xDC00)}, "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeCp932(c.text), c.bytes) << c.label;
        EXPECT_EQ(Cp932ByteLength(c.text), c.bytes.size()) << c.label;
    }
}

TEST(Cp932, KeepsOneWayExtrasOfTheEncoder) {
    // The wave dash that input methods produce is written as the full-width tilde.
    EXPECT_EQ(EncodeCp932(u"\u301C"), "\x81\x60");
    // The way back gives U+FF5E and not the U+301C that went in, so such a text changes in a round
    // trip.
    EXPECT_EQ(DecodeCp932("\x81\x60"), u"\uFF5E");
}

TEST(Cp932, DecodesBrokenSequencesByteByByte) {
    // A lead byte without a fitting trail gives one U+FFFD by itself, and decoding goes on with
    // the very next byte: 0x82 0x20 0x82 0xA0 keeps its blank and still yields U+3042.
    const struct {
        const char* label;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"lead byte at the end", "AB\x82", u"AB\uFFFD"},
        {"lead byte before a blank", "\x82 A", u"\uFFFD A"},
        {"lead byte before a control", "\x88\x0D", u"\uFFFD\r"},
        {"unassigned lead byte keeps its ascii trail", "\x85\x41", u"\uFFFDA"},
        {"valid after invalid", "\x82\x20\x82\xA0", u"\uFFFD \u3042"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeCp932(c.bytes), c.text) << c.label;
    }
}

TEST(Cp932, EveryDecodableCodeRoundTripsThroughTheEncoder) {
    // For every double-byte code that decodes, encoding the character gives a code that
    // decodes to the same character (duplicates may choose another code).
    int checked = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string text = DecodeCp932(bytes);
            // A pair that does not decode may give U+FFFD and a second character, or U+FFFD alone;
            // the two halves of the test skip both.
            if (text.size() != 1 || text[0] == 0xFFFD) {
                continue;
            }
            const std::string again = EncodeCp932(text);
            ASSERT_EQ(again.size(), 2u) << std::hex << lead << trail;
            EXPECT_EQ(DecodeCp932(again), text) << std::hex << lead << trail;
            ++checked;
        }
    }
    // Guards against a decoder that rejects nearly everything, with which the loop would skip its
    // checks and pass.
    EXPECT_GT(checked, 7000); // JIS X 0208 plus the NEC and IBM extensions
}

TEST(Cp932, RecodingGivesWhatADecodeAndAnEncodeGive) {
    // The recoding, and whether the bytes recode to themselves, each against the decode and
    // encode it stands for.
    const auto recoded = [](std::string_view bytes) {
        // The text already in out must survive, which shows that the recoding appends.
        std::string out = "kept:";
        AppendRecodedCp932(bytes, out);
        const std::string expected = EncodeCp932(DecodeCp932(bytes));
        EXPECT_EQ(Cp932RecodesToItself(bytes), expected == bytes)
            << testing::PrintToString(std::string(bytes));
        return out;
    };
    // Every pair of bytes, alone and before an ASCII byte and a lone lead byte.
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            // The added byte matters when the second byte of the pair is a lead byte: alone it
            // ends the text, here it has a follower to be tried as its trail.
            for (const std::string& bytes : {pair, pair + "A", pair + "\x81"}) {
                ASSERT_EQ(recoded(bytes), "kept:" + EncodeCp932(DecodeCp932(bytes)))
                    << std::hex << first << " " << second;
            }
        }
    }
    // Lines of any bytes, rich in lead bytes, with ASCII runs longer than a scan's step.
    std::mt19937 random(932);
    constexpr std::string_view kBytes =
        "A \x40\x7f\x80\x81\x87\x9f\xa0\xb1\xe0\xed\xfa\xfc\xfd\xff";
    std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
    std::uniform_int_distribution<std::size_t> run(0, 40);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes;
        // The round sets the least length, from 0 to 119, and the last run may overshoot it. A run
        // of 0 puts two of the chosen bytes side by side, and so forms pairs.
        while (bytes.size() < static_cast<std::size_t>(round % 120)) {
            bytes += std::string(run(random), 'B');
            bytes += kBytes[pick(random)];
        }
        ASSERT_EQ(recoded(bytes), "kept:" + EncodeCp932(DecodeCp932(bytes))) << round;
    }
}

TEST(Cp932, CharWidthCountsDoubleByteCharacters) {
    EXPECT_EQ(Cp932CharWidth(u'A'), 1u);
    EXPECT_EQ(Cp932CharWidth(u'ｱ'), 1u);
    EXPECT_EQ(Cp932CharWidth(u'ア'), 2u);
    EXPECT_EQ(Cp932CharWidth(u'\uAC00'), 1u); // written as "?"
}

TEST(Utf8, ConvertsBothWaysAndReplacesMalformedInput) {
    EXPECT_EQ(Utf16FromUtf8("a\xE6\xA1\x81\xF0\x9F\x98\x80"), u"a桁\U0001F600");
    EXPECT_EQ(Utf8FromUtf16(u"a桁\U0001F600"), "a\xE6\xA1\x81\xF0\x9F\x98\x80");
    // Malformed input gives one U+FFFD for each byte in these three cases, not one for the whole
    // sequence.
    EXPECT_EQ(Utf16FromUtf8("\xE6\xA1"), u"\uFFFD\uFFFD");           // cut short
    EXPECT_EQ(Utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");           // overlong
    EXPECT_EQ(Utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
    EXPECT_EQ(Utf8FromUtf16(std::u16string{char16_t(0xD800)}), "\xEF\xBF\xBD");
}

} // namespace
