#include "platform/TextFile.h"

#include "tests/support/FailingFiles.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

TEST_F(TextFileTest, LinesOfEveryLengthAroundTheSearchStepsSplitWhereTheirCrIs) {
    // The line end is looked for sixteen bytes a step, the rest byte by byte.
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string line(length, static_cast<char>('a' + length % 26));
        if (length % 3 == 0) {
            line += '\n'; // a lone LF stays in the line
        }
        bytes += line + (length % 2 == 0 ? "\r\n" : "\r");
        expected.push_back(line);
    }
    WriteBytes("lengths.txt", bytes);
    EXPECT_EQ(ReadLines("lengths.txt"), expected);
}

TEST_F(TextFileTest, TellsWhetherALineIsAsciiWhereverItsHighByteStands) {
    // A byte from 0x80 up at every offset of the sixteen-byte steps, right before the line end
    // and across the refill of the buffer; the next line's bytes never count.
    std::string bytes;
    std::vector<bool> ascii;
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            std::string line(length, 'x');
            if (at < length) {
                line[at] = '\x82';
            }
            bytes += line + "\r\n";
            ascii.push_back(at == length);
        }
    }
    bytes +=
        std::string(65536 - bytes.size() % 65536 - 3, 'y') + "\x81\r\n"; // runs across a refill
    ascii.push_back(false);
    bytes += "plain\rlast\x9F"; // a lone CR, and no line end at the end
    ascii.push_back(true);
    ascii.push_back(false);
    WriteBytes("ascii.txt", bytes);
    TextLineReader reader;
    ASSERT_FALSE(reader.Open(PathOf("ascii.txt")));
    std::string_view line;
    bool isAscii = false;
    std::size_t count = 0;
    while (reader.ReadRawLineView(line, isAscii)) {
        ASSERT_LT(count, ascii.size());
        EXPECT_EQ(isAscii, ascii[count]) << count;
        EXPECT_EQ(isAscii,
                  std::all_of(line.begin(), line.end(),
                              [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            << count;
        ++count;
    }
    EXPECT_EQ(count, ascii.size());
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
    writer.WriteLineBytes("\x8C\x85");
    // A line built in place: only the committed bytes are kept, across a flush of the buffer.
    const std::string big(70000, 'q');
    char* room = writer.Reserve(big.size() + 10);
    ASSERT_NE(room, nullptr);
    std::copy(big.begin(), big.end(), room);
    writer.Commit(big.size());
    room = writer.Reserve(10);
    ASSERT_NE(room, nullptr);
    room[0] = '!';
    writer.Commit(1);
    ASSERT_FALSE(writer.Close());
    EXPECT_EQ(writer.Reserve(1), nullptr); // closed
    ASSERT_FALSE(ReadWholeFile(PathOf("w.txt"), bytes));
    EXPECT_EQ(bytes, "\x8C\x85 A\r\n\xB1\r\nz\r\n\x8C\x85\r\n" + big + "!");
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

namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(TextFileTest, ReplaceKeepsTheModeOfTheOldFile) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}}) {
        WriteBytes("kept.ini", "old\r\n");
        ASSERT_EQ(::chmod(PathOf("kept.ini").c_str(), mode), 0);
        ASSERT_FALSE(ReplaceWholeFile(PathOf("kept.ini"), "new\r\n"));
        EXPECT_EQ(ModeOf(PathOf("kept.ini")), mode) << std::oct << mode;
    }
    // A new file gets the mode every new file gets: read and write for all, less the umask.
    const mode_t mask = ::umask(027);
    ASSERT_FALSE(ReplaceWholeFile(PathOf("new.ini"), "x"));
    ::umask(mask);
    EXPECT_EQ(ModeOf(PathOf("new.ini")), mode_t{0640});
}

TEST_F(TextFileTest, ReplaceRemovesOnlyWhatKilledReplacesOfTheSameFileLeft) {
    // A process number that no process has: a child that has ended and been waited for.
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);

    WriteBytes("Zembro.ini", "old\r\n");
    WriteBytes("victim.txt", "precious");
    const std::vector<std::string> leftovers = {
        "Zembro.ini.tmp-Ab3xY9",                  // a killed replace of this version
        "Zembro.ini.tmp-000000",                  // digits only are letters too
        "Zembro.ini.tmp" + std::to_string(ended), // of an earlier version, its saver gone
    };
    const std::vector<std::string> others = {
        "Zembro.ini.tmp" + std::to_string(::getpid()), // an earlier version saving right now
        "Zembro.ini.tmp-Ab3xY",                        // not the pattern: five letters
        "Zembro.ini.tmp-Ab3xY90",                      // seven
        "Zembro.ini.tmp-Ab_xY9",                       // not a letter or digit
        "Zembro.ini.tmpnotes",
        "Zembro.ini.bak",
        "Other.ini.tmp-Ab3xY9",
        "Zembro.ini.tmp-Locked", // a replace under way holds its lock
    };
    for (const std::string& name : leftovers) {
        WriteBytes(name, "half");
    }
    for (const std::string& name : others) {
        WriteBytes(name, "mine");
    }
    fs::create_symlink(PathOf("victim.txt"), PathOf("Zembro.ini.tmp-LinkAB"));
    const int locked = ::open(PathOf("Zembro.ini.tmp-Locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    ASSERT_FALSE(ReplaceWholeFile(PathOf("Zembro.ini"), "new\r\n"));
    ::close(locked);

    std::vector<std::string> expected = others;
    expected.push_back("Zembro.ini");
    expected.push_back("victim.txt");
    expected.push_back("Zembro.ini.tmp-LinkAB");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder_), expected);
    std::string bytes;
    ASSERT_FALSE(ReadWholeFile(PathOf("victim.txt"), bytes));
    EXPECT_EQ(bytes, "precious");
    ASSERT_FALSE(ReadWholeFile(PathOf("Zembro.ini"), bytes));
    EXPECT_EQ(bytes, "new\r\n");
}

TEST_F(TextFileTest, ReplaceDoesNotFollowALinkAtTheOldPredictableName) {
    // Earlier versions wrote the replacing file under the name and the process number; a link
    // planted there must not lead the write anywhere.
    WriteBytes("Zembro.ini", "old\r\n");
    WriteBytes("victim.txt", "precious");
    fs::create_symlink(PathOf("victim.txt"), PathOf("Zembro.ini.tmp" + std::to_string(::getpid())));
    ASSERT_FALSE(ReplaceWholeFile(PathOf("Zembro.ini"), "new\r\n"));
    std::string bytes;
    ASSERT_FALSE(ReadWholeFile(PathOf("victim.txt"), bytes));
    EXPECT_EQ(bytes, "precious");
    ASSERT_FALSE(ReadWholeFile(PathOf("Zembro.ini"), bytes));
    EXPECT_EQ(bytes, "new\r\n");
    EXPECT_FALSE(fs::is_symlink(PathOf("Zembro.ini")));
}

} // namespace

namespace {

TEST_F(TextFileTest, WholeFilesOfEverySizeAroundTheReadPiecesReadWhole) {
    // The first read asks for the size and one byte more; then pieces from 4 KiB that double.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
          std::size_t{12289}, std::size_t{(1 << 20) + 3}}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>('a' + i % 23);
        }
        WriteBytes("w.bin", bytes);
        std::string read = "stale";
        ASSERT_FALSE(ReadWholeFile(PathOf("w.bin"), read)) << size;
        EXPECT_EQ(read, bytes) << size;
        ASSERT_FALSE(ReadUserFile(PathOf("w.bin"), read)) << size;
        EXPECT_EQ(read, bytes) << size;
    }
}

} // namespace

namespace {

TEST_F(TextFileTest, ASurrogatePairAcrossTheWritersPieceIsOneQuestionMark) {
    // The writer encodes a long text in pieces of 64 Ki code units; a character beyond the BMP
    // that straddles the end of a piece is still one character, written as one "?".
    constexpr std::size_t kPiece = 1 << 16;
    for (const std::size_t before : {kPiece - 2, kPiece - 1, kPiece, 2 * kPiece - 1}) {
        std::u16string text(before, u'a');
        text += u"\U0001F600b";
        text += std::u16string(70000, u'c');
        TextFileWriter writer;
        ASSERT_FALSE(writer.Open(PathOf("pair.txt"), TextFileWriter::Mode::Create));
        writer.Write(text);
        ASSERT_FALSE(writer.Close());
        std::string bytes;
        ASSERT_FALSE(ReadWholeFile(PathOf("pair.txt"), bytes));
        std::string expected(before, 'a');
        expected += "?b";
        expected += std::string(70000, 'c');
        EXPECT_EQ(bytes.size(), expected.size()) << before;
        EXPECT_TRUE(bytes == expected) << before;
    }
}

} // namespace
