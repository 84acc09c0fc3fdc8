#include "platform/TextFile.h"

#include "tests/support/FailingFiles.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zembro::platform;
using zembro::testing::FailingFiles;
using zembro::testing::FileOperation;
namespace fs = std::filesystem;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        folder_ = temp_.Path();
    }
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

    void WriteBytes(const std::string& name, const std::string& bytes) const {
        ASSERT_FALSE(ReplaceWholeFile(PathOf(name), bytes));
    }

    std::vector<std::string> ReadLines(const std::string& name) const {
        TextLineReader reader;
        EXPECT_FALSE(reader.Open(PathOf(name)));
        std::vector<std::string> lines;
        std::string line;
        while (reader.ReadRawLine(line)) {
            lines.push_back(line);
        }
        EXPECT_FALSE(reader.Error());
        return lines;
    }

    zembro::testing::TempFolder temp_{"zembro-textfile"};
    std::string folder_;
};

TEST_F(TextFileTest, SplitsAtCrLfOrLoneCrAndKeepsLoneLf) {
    const struct {
        const char* label;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},          {"lone cr", "a\rb\r", {"a", "b"}},
        {"lone lf stays", "a\nb\r\n", {"a\nb"}},     {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
        {"no final line end", "a\r\nb", {"a", "b"}}, {"empty file", "", {}},
        {"only a line end", "\r\n", {""}},
    };
    for (const auto& c : cases) {
        WriteBytes("t.txt", c.bytes);
        EXPECT_EQ(ReadLines("t.txt"), c.lines) << c.label;
    }
}

TEST_F(TextFileTest, CrLfAcrossTheReadChunkIsOneLineEnd) {
    // The reader fills 64 KiB at a time; a CR as the last byte of a chunk must see its LF.
    for (std::size_t length : {65535u, 65536u, 65537u, 131071u}) {
        std::string bytes(length, 'x');
        bytes += "\r\nnext\r\n";
        WriteBytes("big.txt", bytes);
        const auto lines = ReadLines("big.txt");
        ASSERT_EQ(lines.size(), 2u) << length;
        EXPECT_EQ(lines[0].size(), length);
        EXPECT_EQ(lines[1], "next");
    }
}

TEST_F(TextFileTest, WriterEncodesCp932WithCrLf) {
    TextFileWriter writer;
    ASSERT_FALSE(writer.Open(PathOf("w.txt"), TextFileWriter::Mode::Create));
    writer.WriteLine(u"桁 A");
    writer.Write(u"ｱ");
    writer.WriteLine(u"");
    ASSERT_FALSE(writer.Close());
    std::string bytes;
    ASSERT_FALSE(ReadWholeFile(PathOf("w.txt"), bytes));
    EXPECT_EQ(bytes, "\x8C\x85 A\r\n\xB1\r\n");

    ASSERT_FALSE(writer.Open(PathOf("w.txt"), TextFileWriter::Mode::Append));
    writer.WriteLine(u"z");
    ASSERT_FALSE(writer.Close());
    ASSERT_FALSE(ReadWholeFile(PathOf("w.txt"), bytes));
    EXPECT_EQ(bytes, "\x8C\x85 A\r\n\xB1\r\nz\r\n");
}

TEST_F(TextFileTest, ReportsFailuresWithTheFileName) {
    std::string bytes;
    const FileError missing = ReadWholeFile(PathOf("none.txt"), bytes);
    EXPECT_EQ(missing.code, ENOENT);
    EXPECT_NE(missing.message.find("none.txt"), std::string::npos);

    const FileError folder = ReadWholeFile(folder_, bytes);
    EXPECT_EQ(folder.code, EISDIR);

    TextFileWriter full;
    ASSERT_FALSE(full.Open("/dev/full", TextFileWriter::Mode::Append));
    full.WriteLine(u"x");
    EXPECT_EQ(full.Close().code, ENOSPC);
}

TEST_F(TextFileTest, InjectedFaultsFailTheNamedOperation) {
    DiskFiles disk(folder_);
    FailingFiles files(disk);
    files.FailOn("w.txt", FileOperation::Write, ENOSPC);
    TextFileWriter writer;
    ASSERT_FALSE(writer.Open(files, "w.txt", TextFileWriter::Mode::Create));
    writer.WriteLine(u"lost");
    const FileError error = writer.Close();
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_NE(error.message.find("w.txt"), std::string::npos);
}

TEST_F(TextFileTest, FailedReplaceKeepsTheOldFile) {
    WriteBytes("keep.ini", "old\r\n");
    FailingFiles files(DiskPaths());
    files.SetRule([](std::string_view, FileOperation operation) {
        return operation == FileOperation::Write ? ENOSPC : 0;
    });
    EXPECT_TRUE(ReplaceWholeFile(files, PathOf("keep.ini"), "new\r\n"));
    std::string bytes;
    ASSERT_FALSE(ReadWholeFile(PathOf("keep.ini"), bytes));
    EXPECT_EQ(bytes, "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1)
        << "no temporary file left behind";
}

TEST_F(TextFileTest, RemoveFileIgnoresAMissingFile) {
    EXPECT_FALSE(RemoveFile(PathOf("never.txt")));
    WriteBytes("gone.txt", "x");
    EXPECT_FALSE(RemoveFile(PathOf("gone.txt")));
    EXPECT_FALSE(fs::exists(PathOf("gone.txt")));
}

} // namespace
