// The stores of the program's files: on disk and in memory they hold the same bytes after the
// same operations, and they report a missing file the same way.
#include "platform/WorkFiles.h"

#include "platform/TextFile.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zembro::platform {
namespace {

enum class StoreKind { Disk, Memory };

class WorkFilesTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        if (GetParam() == StoreKind::Disk) {
            store_ = std::make_unique<DiskFiles>(temp_.Path());
        } else {
            store_ = std::make_unique<testing::MemoryFiles>();
        }
    }
    std::string Bytes(std::string_view name) {
        std::string bytes;
        EXPECT_FALSE(ReadWholeFile(*store_, name, bytes)) << name;
        return bytes;
    }

    testing::TempFolder temp_{"zembro-workfiles"};
    std::unique_ptr<WorkFiles> store_;
};

TEST_P(WorkFilesTest, WritersCreateAndAppendReadersSplitLines) {
    TextFileWriter writer;
    ASSERT_FALSE(writer.Open(*store_, "a.txt", WriteMode::Create));
    writer.WriteLine(u"\u691C\u7D22 one");
    writer.WriteBytes("two\rthree");
    ASSERT_FALSE(writer.Close());
    ASSERT_FALSE(writer.Open(*store_, "a.txt", WriteMode::Append));
    writer.WriteLine(u" four");
    ASSERT_FALSE(writer.Close());
    EXPECT_EQ(Bytes("a.txt"), "\x8C\x9F\x8D\xF5 one\r\ntwo\rthree four\r\n");

    TextLineReader reader;
    ASSERT_FALSE(reader.Open(*store_, "a.txt"));
    std::string line;
    std::vector<std::string> lines;
    while (reader.ReadRawLine(line)) {
        lines.push_back(line);
    }
    EXPECT_FALSE(reader.Error());
    EXPECT_EQ(lines, (std::vector<std::string>{"\x8C\x9F\x8D\xF5 one", "two", "three four"}));

    // Create starts the file anew.
    ASSERT_FALSE(writer.Open(*store_, "a.txt", WriteMode::Create));
    ASSERT_FALSE(writer.Close());
    EXPECT_EQ(Bytes("a.txt"), "");
    EXPECT_TRUE(store_->Exists("a.txt"));
}

TEST_P(WorkFilesTest, ReplaceRenameAndRemove) {
    ASSERT_FALSE(ReplaceWholeFile(*store_, "s.ini", "old\r\n"));
    ASSERT_FALSE(ReplaceWholeFile(*store_, "s.ini", "new\r\n"));
    EXPECT_EQ(Bytes("s.ini"), "new\r\n");
    ASSERT_FALSE(store_->Rename("s.ini", "t.ini"));
    EXPECT_FALSE(store_->Exists("s.ini"));
    EXPECT_EQ(Bytes("t.ini"), "new\r\n");
    EXPECT_FALSE(store_->Remove("t.ini"));
    EXPECT_FALSE(store_->Exists("t.ini"));
    EXPECT_FALSE(store_->Remove("never.txt")) << "a missing file is no error";
}

TEST_P(WorkFilesTest, AMissingFileCannotBeOpenedAndIsNamed) {
    TextLineReader reader;
    const FileError error = reader.Open(*store_, "gone.txt");
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_NE(error.message.find("gone.txt: cannot open for reading: "), std::string::npos)
        << error.message;
    std::string bytes = "stale";
    EXPECT_EQ(ReadWholeFile(*store_, "gone.txt", bytes).code, ENOENT);
    EXPECT_EQ(bytes, "");
}

TEST_P(WorkFilesTest, LargeFilesPassWhole) {
    std::string big;
    for (int i = 0; i < 50000; ++i) {
        big += "000010     03  WK-" + std::to_string(i) + "  PIC X(5).\r\n";
    }
    TextFileWriter writer;
    ASSERT_FALSE(writer.Open(*store_, "big", WriteMode::Create));
    writer.WriteBytes(big);
    ASSERT_FALSE(writer.Close());
    EXPECT_EQ(Bytes("big"), big);
}

INSTANTIATE_TEST_SUITE_P(Stores, WorkFilesTest,
                         ::testing::Values(StoreKind::Disk, StoreKind::Memory),
                         [](const auto& info) {
                             return std::string(info.param == StoreKind::Disk ? "disk" : "memory");
                         });

TEST(DiskFiles, NamesAFileByItsPathInMessages) {
    DiskFiles disk("/no/such/folder");
    EXPECT_EQ(disk.PathOf("wkZembro.001"), "/no/such/folder/wkZembro.001");
    TextFileWriter writer;
    const FileError error = writer.Open(disk, "wkZembro.001", WriteMode::Create);
    EXPECT_EQ(error.message,
              std::string("/no/such/folder/wkZembro.001: cannot open for writing: ") +
                  std::strerror(ENOENT));
    EXPECT_EQ(DiskFiles().PathOf("/a/b"), "/a/b");
}

} // namespace
} // namespace zembro::platform
