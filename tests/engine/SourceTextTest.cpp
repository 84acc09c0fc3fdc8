// The loaded-file text: header lines and line ends, from decoded text and from code page 932.
#include "engine/SourceText.h"

#include "platform/Cp932.h"
#include "platform/Program.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zembro {
namespace {

struct LineEndCase {
    const char* name;
    std::string bytes;       // the file's code page 932 bytes
    std::u16string expected; // its contents in the source box
};

const LineEndCase kLineEndCases[] = {
    {"empty", "", u""},
    {"crlf", "A\r\nB\r\n", u"A\r\nB\r\n"},
    {"lone_lf", "A\nB", u"A\r\nB"},
    {"lone_cr", "A\rB\r", u"A\r\nB\r\n"},
    {"mixed", "A\r\r\nB\n\rC\n\n", u"A\r\n\r\nB\r\n\r\nC\r\n\r\n"},
    {"cr_at_end", "A\r", u"A\r\n"},
    {"double_byte", "\x82\xa0\r\n\x82\xa2\n", u"\u3042\r\n\u3044\r\n"},
    {"lead_byte_before_cr", "X\x82\r\nY", u"X\uFFFD\r\nY"},
    {"lead_byte_before_lf", "X\x82\nY\x82\r", u"X\uFFFD\r\nY\uFFFD\r\n"},
    {"lf_first", "\nA", u"\r\nA"},
    {"lf_last_after_cr_lf", "A\r\n\n", u"A\r\n\r\n"},
};

TEST(SourceTextTest, LoadedTextHasHeadersAndCrLfLineEnds) {
    const std::u16string headers =
        u"*** A.CBL *******\r\n" + std::u16string(platform::RulerText) + u"\r\n";
    for (const LineEndCase& c : kLineEndCases) {
        EXPECT_EQ(NormaliseLineEnds(platform::DecodeCp932(c.bytes)), c.expected) << c.name;
        EXPECT_EQ(BuildLoadedSourceText(u"A.CBL", platform::DecodeCp932(c.bytes), 3),
                  headers + c.expected)
            << c.name;
        EXPECT_EQ(BuildLoadedSourceTextFromCp932(u"A.CBL", c.bytes, 3), headers + c.expected)
            << c.name;
    }
}

TEST(SourceTextTest, FileBytesAndDecodedTextGiveTheSameBoxText) {
    // Line ends, lead bytes and other bytes in random order: the line ends counted in the
    // bytes must be those of the decoded text, or the text comes out too long or too short.
    const char pieces[] = {'\r', '\n', 'A', '\x82', '\xa0', '\xff', '\x80', '\x40', '\0'};
    std::uint32_t seed = 99;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int length = round % 40;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes += pieces[(seed >> 16) % sizeof pieces];
        }
        ASSERT_EQ(BuildLoadedSourceTextFromCp932(u"F", bytes, 1),
                  BuildLoadedSourceText(u"F", platform::DecodeCp932(bytes), 1))
            << round;
    }
}

TEST(SourceTextTest, LoadedFilePathIsFoundOnlyBehindBothHeaderLines) {
    const std::u16string ruler(platform::RulerText);
    const struct {
        const char* title;
        std::u16string text;
        std::optional<std::u16string> path;
    } cases[] = {
        {"a loaded file", BuildLoadedSourceText(u"C:\\A.CBL", u"01 A.\r\n", 7), u"C:\\A.CBL"},
        {"no stars, a blank in the path", BuildLoadedSourceText(u"a b.cbl", u"", 0), u"a b.cbl"},
        {"a hundred stars", BuildLoadedSourceText(u"/x.cbl", u"", 250), u"/x.cbl"},
        {"the header lines alone", u"* p *******\r\n" + ruler, u"p"},
        {"pasted text", u"000010 01  WORK-AREA.\r\n" + ruler + u"\r\n", std::nullopt},
        {"a header line without the ruler", u"******* p *******\r\n01 A.\r\n", std::nullopt},
        {"a longer line that begins like the ruler", u"* p *******\r\n" + ruler + u"X",
         std::nullopt},
        {"one line", u"******* p *******", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadedFilePathOf(c.text), c.path) << c.title;
    }
}

} // namespace
} // namespace zembro
