// The work-file paths that convert and split in blocks: an ASCII run ends at every offset of a
// block, a text straddles the size the short-text path takes, a line straddles a read chunk.
// Each is checked against a character-by-character reference.
#include "EngineTestSupport.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zembro::testing {
namespace {

// Decodes one character at a time, so no run of ASCII is taken as a block.
std::u16string DecodeSlowly(std::string_view bytes) {
    std::u16string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (platform::IsCp932LeadByte(lead) && i + 1 < bytes.size()) {
            const std::u16string pair = platform::DecodeCp932(bytes.substr(i, 2));
            if (pair.size() == 1) {
                out += pair;
                i += 2;
                continue;
            }
        }
        out += platform::DecodeCp932(bytes.substr(i, 1));
        ++i;
    }
    return out;
}

std::string EncodeSlowly(std::u16string_view text) {
    std::string out;
    for (const char16_t ch : text) {
        out += platform::EncodeCp932(std::u16string_view(&ch, 1));
    }
    return out;
}

TEST(WorkFileBuffer, BlocksOfAsciiEndAtEveryOffset) {
    // "漢" is 0x8A 0xBF; "ｱ" is the single byte 0xB1; 0x81 0x20 is a broken pair. U+00A7,
    // U+00D7, U+00B0 and U+00B1 (section, times, degree, plus-minus) are below 0x100 and yet no
    // ASCII: the encoder's four-unit block must not take them for ASCII. 0xDF is the last
    // half-width katakana, 0x80 and 0xA0 the single bytes Microsoft adds.
    const std::vector<std::string> breaks = {
        "\x8A\xBF",         "\xB1", "\x81\x20", "\x81", "\x81\x98", "\x81\x7E",
        "\x81\x8B\x81\x7D", "\xDF", "\xCB\xDF", "\x80", "\xA0"};
    for (const std::string& brk : breaks) {
        for (std::size_t before = 0; before <= 40; ++before) {
            for (std::size_t after : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 33u}) {
                const std::string bytes =
                    std::string(before, 'A') + brk + std::string(after, 'z') + brk;
                const std::u16string decoded = platform::DecodeCp932(bytes);
                ASSERT_EQ(decoded, DecodeSlowly(bytes)) << before << " " << after;
                ASSERT_EQ(platform::EncodeCp932(decoded), EncodeSlowly(decoded))
                    << before << " " << after;
            }
        }
    }
}

TEST(WorkFileBuffer, ShortAndLongTextsAppendAlike) {
    // Both sides of the sizes that go through a stack buffer (512 bytes in, 1024 bytes out).
    for (std::size_t length : {0u, 1u, 511u, 512u, 513u, 1023u, 1024u, 1025u, 5000u}) {
        std::string bytes;
        for (std::size_t i = 0; bytes.size() < length; ++i) {
            bytes += i % 5 == 0 ? std::string("\x93\xFA") : std::string(1, 'a' + i % 26);
        }
        bytes.resize(length); // may cut a pair in two: the lead byte decodes on its own
        std::u16string appended = u"head";
        platform::AppendDecodedCp932(bytes, appended);
        EXPECT_EQ(appended, u"head" + DecodeSlowly(bytes)) << length;

        std::string encoded = "head";
        platform::AppendCp932(appended, encoded);
        EXPECT_EQ(encoded, "head" + EncodeSlowly(appended)) << length;

        std::u16string scratch(length + 7, u'#');
        EXPECT_EQ(platform::DecodeCp932Over(bytes, scratch), DecodeSlowly(bytes)) << length;
    }
}

TEST(WorkFileBuffer, ReusedScratchHoldsOnlyTheNewLine) {
    std::u16string scratch;
    EXPECT_EQ(platform::DecodeCp932Over("a long first line", scratch), u"a long first line");
    EXPECT_EQ(platform::DecodeCp932Over("\x8A\xBF"
                                        "b",
                                        scratch),
              u"漢b");
    EXPECT_EQ(platform::DecodeCp932Over("", scratch), u"");
}

class WorkFileLines : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        folder_ = temp_.Path();
    }
    std::string Write(const std::string& bytes) {
        const std::string path = (folder_ / "lines.txt").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TempFolder temp_{"zembro-buffer"};
    std::filesystem::path folder_;
};

TEST_F(WorkFileLines, LinesAcrossReadChunksComeOutWhole) {
    // Lines of every length near the 64 KB read chunk, so a CR, a CR LF or a line falls on
    // each side of a chunk's end; decoded and raw reads must agree with a plain split.
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t length = 65500; length < 65560; length += 3) {
        std::string line(length, 'x');
        line[length / 2] = '\n';                    // a lone LF stays inside the line
        line[length - 1] = static_cast<char>(0x8A); // a lead byte whose pair is cut by CR
        bytes += line;
        bytes += length % 2 == 0 ? "\r\n" : "\r";
        expected.push_back(line);
    }
    bytes += "last";
    expected.emplace_back("last");
    const std::string path = Write(bytes);

    platform::TextLineReader raw;
    platform::TextLineReader decoded;
    ASSERT_FALSE(raw.Open(path));
    ASSERT_FALSE(decoded.Open(path));
    std::string rawLine;
    std::u16string line = u"left over from before";
    for (const std::string& want : expected) {
        ASSERT_TRUE(raw.ReadRawLine(rawLine));
        ASSERT_EQ(rawLine, want);
        ASSERT_TRUE(decoded.ReadLine(line));
        ASSERT_EQ(line, DecodeSlowly(want));
    }
    EXPECT_FALSE(raw.ReadRawLine(rawLine));
    EXPECT_TRUE(raw.AtEnd());
    EXPECT_FALSE(raw.Error());
}

TEST_F(WorkFileLines, ReadThroughReachesTheEndAndReportsAFailedRead) {
    const std::string path = Write(std::string(200000, 'y') + "\r\nz");
    platform::TextLineReader reader;
    ASSERT_FALSE(reader.Open(path));
    std::string first;
    ASSERT_TRUE(reader.ReadRawLine(first));
    EXPECT_EQ(first.size(), 200000u);
    EXPECT_TRUE(reader.ReadThrough());
    EXPECT_TRUE(reader.AtEnd());

    int reads = 0;
    FailingFiles files(platform::DiskPaths());
    files.SetRule([&](std::string_view, FileOperation operation) {
        return operation == FileOperation::Read && ++reads == 3 ? EIO : 0;
    });
    platform::TextLineReader failing;
    ASSERT_FALSE(failing.Open(files, path));
    EXPECT_FALSE(failing.ReadThrough());
    EXPECT_EQ(failing.Error().code, EIO);
    EXPECT_EQ(reads, 3);
}

} // namespace
} // namespace zembro::testing
