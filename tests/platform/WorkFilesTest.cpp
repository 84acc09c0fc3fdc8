// The stores of the program's files: on disk, in memory and in pooled blocks that overflow to
// disk they hold the same bytes after the same operations, and they report a missing file the
// same way.
#include "platform/WorkFiles.h"

#include "platform/PooledFiles.h"
#include "platform/TextFile.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zembro::platform {
namespace {

// Pooled: every file fits in the pool. Overflowing: the pool has no room, so every byte goes
// through to the folder on disk.
enum class StoreKind { Disk, Memory, Pooled, Overflowing };

class WorkFilesTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        switch (GetParam()) {
        case StoreKind::Disk:
            store_ = std::make_unique<DiskFiles>(temp_.Path());
            break;
        case StoreKind::Memory:
            store_ = std::make_unique<testing::MemoryFiles>();
            break;
        case StoreKind::Pooled:
            store_ = std::make_unique<PooledFiles>(disk_, 4 * PooledFiles::kSlabSize);
            break;
        case StoreKind::Overflowing:
            store_ = std::make_unique<PooledFiles>(disk_, 0);
            break;
        }
    }
    std::string Bytes(std::string_view name) {
        std::string bytes;
        EXPECT_FALSE(ReadWholeFile(*store_, name, bytes)) << name;
        return bytes;
    }

    testing::TempFolder temp_{"zembro-workfiles"};
    DiskFiles disk_{temp_.Path()};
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

TEST_P(WorkFilesTest, ALastReadingReadsWhatAReadingDoes) {
    std::string big;
    for (int i = 0; big.size() < 5 * PooledFiles::kLastReadPiece / 2; ++i) {
        big += "000010     03  WK-" + std::to_string(i) + "  PIC X(5).\r\n";
    }
    TextFileWriter writer;
    ASSERT_FALSE(writer.Open(*store_, "big", WriteMode::Create));
    writer.WriteBytes(big);
    ASSERT_FALSE(writer.Close());
    TextLineReader reader;
    ASSERT_FALSE(reader.OpenForLastRead(*store_, "big"));
    std::string joined;
    std::string_view line;
    while (reader.ReadRawLineView(line)) {
        joined += line;
        joined += "\r\n";
    }
    EXPECT_FALSE(reader.Error());
    EXPECT_EQ(joined, big);
    reader.Close();
    EXPECT_FALSE(store_->Remove("big"));
    EXPECT_FALSE(store_->Exists("big"));
}

std::string StoreName(StoreKind kind) {
    switch (kind) {
    case StoreKind::Disk:
        return "disk";
    case StoreKind::Memory:
        return "memory";
    case StoreKind::Pooled:
        return "pooled";
    case StoreKind::Overflowing:
        return "overflowing";
    }
    return "unknown";
}

INSTANTIATE_TEST_SUITE_P(Stores, WorkFilesTest,
                         ::testing::Values(StoreKind::Disk, StoreKind::Memory, StoreKind::Pooled,
                                           StoreKind::Overflowing),
                         [](const auto& info) { return StoreName(info.param); });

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

// A pool of one slab over a folder: what does not fit in the slab goes to a file of the same
// name in the folder, and is read back after the blocks.
class PooledFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp_.IsMade()); }

    static std::string Lines(std::size_t bytes, char mark) {
        std::string text;
        for (int i = 0; text.size() < bytes; ++i) {
            text += mark + std::to_string(i) + "     03  WK-ITEM PIC X(5).\r\n";
        }
        text.resize(bytes);
        return text;
    }
    void Write(std::string_view name, std::string_view bytes, WriteMode mode = WriteMode::Create) {
        std::unique_ptr<FileSink> sink;
        ASSERT_FALSE(pooled_.OpenWriter(name, mode, sink));
        // In pieces that do not line up with the blocks.
        for (std::size_t at = 0; at < bytes.size(); at += 40'000) {
            ASSERT_FALSE(sink->Write(bytes.substr(at, 40'000)));
        }
        ASSERT_FALSE(sink->Close());
    }
    std::string Read(std::string_view name) {
        std::string bytes;
        EXPECT_FALSE(ReadWholeFile(pooled_, name, bytes)) << name;
        return bytes;
    }
    std::string OnDisk(std::string_view name) {
        std::string bytes;
        return ReadWholeFile(disk_, name, bytes) ? "(none)" : bytes;
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder temp_{"zembro-pooled"};
    DiskFiles disk_{temp_.Path()};
    PooledFiles pooled_{disk_, PooledFiles::kSlabSize};
};

TEST_F(PooledFilesTest, AFileLargerThanThePoolGoesOnInTheFolder) {
    const std::size_t slab = PooledFiles::kSlabSize;
    const std::string big = Lines(slab + 300'001, 'A');
    Write("wkZembro.001", big);
    EXPECT_EQ(OnDisk("wkZembro.001"), big.substr(slab)) << "only what did not fit";
    EXPECT_EQ(Read("wkZembro.001"), big);

    // Lines that cross blocks and the step from the pool to the folder split as anywhere else.
    TextLineReader reader;
    ASSERT_FALSE(reader.Open(pooled_, "wkZembro.001"));
    std::string line;
    std::string joined;
    while (reader.ReadRawLine(line)) {
        joined += line;
        joined += "\r\n";
    }
    EXPECT_FALSE(reader.Error());
    EXPECT_EQ(joined.substr(0, big.size()), big);

    // Appended bytes follow the part in the folder.
    Write("wkZembro.001", "END\r\n", WriteMode::Append);
    EXPECT_EQ(Read("wkZembro.001"), big + "END\r\n");
    EXPECT_EQ(pooled_.SlabBytes(), slab);
}

TEST_F(PooledFilesTest, RemovedFilesGiveTheirBlocksToTheNext) {
    const std::size_t slab = PooledFiles::kSlabSize;
    Write("wkZembro.001", Lines(slab / 2, 'A'));
    Write("wkZembro.002", Lines(slab / 2, 'B'));
    EXPECT_TRUE(FolderEntries().empty());
    ASSERT_FALSE(pooled_.Remove("wkZembro.001"));
    EXPECT_FALSE(pooled_.Exists("wkZembro.001"));
    // Started anew, a file gives back its blocks as well.
    Write("wkZembro.002", Lines(slab / 4, 'C'));
    const std::string third = Lines(slab * 3 / 4, 'D');
    Write("wkZembro.003", third);
    EXPECT_TRUE(FolderEntries().empty()) << "the freed blocks were enough";
    EXPECT_EQ(Read("wkZembro.002"), Lines(slab / 4, 'C'));
    EXPECT_EQ(Read("wkZembro.003"), third);
    EXPECT_EQ(pooled_.SlabBytes(), slab);
}

// Step 3 reads the source for the last time while it writes a listing a little longer: the
// blocks read go to the listing, so both fit in a pool that could not hold the two together.
TEST_F(PooledFilesTest, ALastReadingGivesItsBlocksToTheFilesStillBeingWritten) {
    const std::size_t slab = PooledFiles::kSlabSize;
    const std::string source = Lines(slab * 3 / 5, 'A');
    Write("wkZembro.001", source);
    TextLineReader reader;
    ASSERT_FALSE(reader.OpenForLastRead(pooled_, "wkZembro.001"));
    TextFileWriter listing;
    ASSERT_FALSE(listing.Open(pooled_, "wkZembro.004", WriteMode::Create));
    std::string_view line;
    while (reader.ReadRawLineView(line)) {
        listing.WriteLineBytes(line);
        listing.WriteBytes(line.substr(0, 4)); // a listing line is longer than its source line
    }
    EXPECT_FALSE(reader.Error());
    ASSERT_FALSE(listing.Close());
    EXPECT_TRUE(FolderEntries().empty()) << "the listing went to the blocks the source gave back";
    EXPECT_EQ(pooled_.SlabBytes(), slab);
    std::string expected;
    ForEachRawLine(source, [&expected](std::string_view raw) {
        expected += raw;
        expected += "\r\n";
        expected += raw.substr(0, 4);
    });
    EXPECT_EQ(Read("wkZembro.004"), expected);
    EXPECT_GT(source.size() + expected.size(), slab);

    // The file read for the last time is only removed or made anew.
    TextLineReader again;
    EXPECT_EQ(again.Open(pooled_, "wkZembro.001").code, EIO);
    EXPECT_EQ(again.OpenForLastRead(pooled_, "wkZembro.001").code, EIO);
    Write("wkZembro.001", "new\r\n");
    EXPECT_EQ(Read("wkZembro.001"), "new\r\n");
    ASSERT_FALSE(pooled_.Remove("wkZembro.001"));
    EXPECT_FALSE(pooled_.Exists("wkZembro.001"));
}

TEST_F(PooledFilesTest, ALastReadingOfAFileInTheFolderTooReadsItWhole) {
    const std::string big = Lines(PooledFiles::kSlabSize + 300'001, 'A');
    Write("wkZembro.001", big);
    std::unique_ptr<FileSource> source;
    ASSERT_FALSE(pooled_.OpenLastReader("wkZembro.001", source));
    std::string bytes;
    std::string_view piece;
    while (source->Lend(piece) && !piece.empty()) {
        EXPECT_LE(piece.size(), PooledFiles::kLastReadPiece);
        bytes += piece;
    }
    // The part in the folder is read, not lent.
    std::string rest(400'000, '\0');
    std::size_t got = 0;
    ASSERT_FALSE(source->Read(rest.data(), rest.size(), got));
    bytes += rest.substr(0, got);
    EXPECT_EQ(bytes, big);
    // What was given back serves the next file.
    Write("wkZembro.004", Lines(PooledFiles::kSlabSize, 'B'));
    EXPECT_EQ(OnDisk("wkZembro.004"), "(none)");
}

TEST_F(PooledFilesTest, TheFolderPartFollowsRenameRemoveAndANewStart) {
    const std::string big = Lines(PooledFiles::kSlabSize + 1000, 'A');
    Write("a", big);
    ASSERT_FALSE(pooled_.Rename("a", "b"));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"b"});
    EXPECT_EQ(Read("b"), big);

    // The pool is full: all of c is in the folder, and renamed over b it replaces b there.
    Write("c", "small");
    ASSERT_FALSE(pooled_.Rename("c", "b"));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"b"});
    EXPECT_EQ(Read("b"), "small");

    // b's blocks are free again: d is held in the pool, e goes on in the folder, and d renamed
    // over e takes e's part in the folder away.
    Write("d", "tiny");
    Write("e", big);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"b", "e"}));
    ASSERT_FALSE(pooled_.Rename("d", "e"));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"b"});
    EXPECT_EQ(Read("e"), "tiny");

    Write("b", "anew"); // the old part in the folder goes with the old file
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_EQ(Read("b"), "anew");

    ASSERT_FALSE(pooled_.Remove("e"));
    Write("f", big);
    ASSERT_FALSE(pooled_.Remove("f"));
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_FALSE(pooled_.Exists("f"));
    EXPECT_EQ(pooled_.Rename("gone", "b").code, ENOENT);
}

// Lines read from lent blocks, from blocks that lie apart in memory and from the part in the
// folder split as the bytes do, whatever falls on a block's edge.
TEST_F(PooledFilesTest, LinesAcrossLentBlocksAndIntoTheFolderComeOutWhole) {
    constexpr std::size_t kBlock = PooledFiles::kBlockSize;
    const auto edgy = [](char mark, std::size_t bytes) {
        std::string text = Lines(bytes, mark);
        const auto at = [&](std::size_t block, std::ptrdiff_t offset) -> char& {
            return text[block * kBlock + offset];
        };
        at(1, -1) = '\r'; // CR LF split over the edge
        at(1, 0) = '\n';
        at(2, -2) = '\r'; // a line end right at the edge
        at(2, -1) = '\n';
        at(3, -1) = '\r'; // a lone CR at the edge
        at(3, 0) = 'X';
        at(4, 0) = '\r'; // a line end right after it
        at(4, 1) = '\n';
        at(5, -3) = '\x8A'; // a double-byte character over it
        at(5, -2) = '\xBF';
        at(5, 1) = '\xB1';
        std::fill(&at(6, -100), &at(8, 100), 'Y'); // a line over more than two blocks
        text.back() = 'Z';                         // no line end at the end
        return text;
    };
    const auto expectSplitAsBytes = [this](std::string_view name, const std::string& bytes) {
        SCOPED_TRACE(std::string(name));
        std::vector<std::pair<std::string, bool>> expected;
        ForEachRawLine(bytes, [&](std::string_view line) {
            const bool ascii = std::all_of(line.begin(), line.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            });
            expected.emplace_back(line, ascii);
        });
        TextLineReader reader;
        ASSERT_FALSE(reader.Open(pooled_, name));
        std::vector<std::pair<std::string, bool>> lines;
        std::string_view line;
        bool ascii = false;
        while (reader.ReadRawLineView(line, ascii)) {
            lines.emplace_back(line, ascii);
        }
        EXPECT_FALSE(reader.Error());
        EXPECT_TRUE(reader.AtEnd());
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i], expected[i]) << "line " << i;
        }
        TextLineReader through;
        ASSERT_FALSE(through.Open(pooled_, name));
        EXPECT_TRUE(through.ReadThrough());
        EXPECT_TRUE(through.AtEnd());
    };

    // Written a block at a time in turn, the two files' blocks alternate in memory.
    const std::string a = edgy('A', 10 * kBlock + 777);
    const std::string b = edgy('B', 10 * kBlock + 5);
    std::unique_ptr<FileSink> sinkA;
    std::unique_ptr<FileSink> sinkB;
    ASSERT_FALSE(pooled_.OpenWriter("a", WriteMode::Create, sinkA));
    ASSERT_FALSE(pooled_.OpenWriter("b", WriteMode::Create, sinkB));
    for (std::size_t at = 0; at < a.size() || at < b.size(); at += kBlock) {
        if (at < a.size()) {
            ASSERT_FALSE(sinkA->Write(std::string_view(a).substr(at, kBlock)));
        }
        if (at < b.size()) {
            ASSERT_FALSE(sinkB->Write(std::string_view(b).substr(at, kBlock)));
        }
    }
    ASSERT_FALSE(sinkA->Close());
    ASSERT_FALSE(sinkB->Close());
    expectSplitAsBytes("a", a);
    expectSplitAsBytes("b", b);

    // Written alone, a file is lent in one piece; this one outgrows the pool, and its lines go
    // on over the step from the pool to the folder.
    const std::string c = edgy('C', PooledFiles::kSlabSize);
    Write("c", c);
    EXPECT_FALSE(FolderEntries().empty());
    expectSplitAsBytes("c", c);
}

TEST_F(PooledFilesTest, AWriterPutsItsBytesInTheLentBlocksAndOnIntoTheFolder) {
    // Two writers in turn, each call of a writer in a kind of its own, with lines that stand
    // over the edges of the blocks; the pool holds one slab, so both files go on in the folder.
    // Each file must hold what the same calls write to a store that lends no room.
    const auto writeAll = [](WorkFiles& store, std::size_t bytesEach) {
        TextFileWriter a;
        TextFileWriter b;
        ASSERT_FALSE(a.Open(store, "a", WriteMode::Create));
        ASSERT_FALSE(b.Open(store, "b", WriteMode::Create));
        std::size_t written = 0;
        for (std::size_t i = 0; written < bytesEach; ++i) {
            TextFileWriter& writer = i % 3 == 2 ? b : a;
            const std::string line(1 + i * 37 % 300, static_cast<char>('A' + i % 26));
            switch (i % 7) {
            case 0:
            case 1:
            case 2:
                writer.WriteLineBytes(line);
                break;
            case 3:
                writer.WriteLine(u"\u691C\u7D22 " + std::u16string(line.begin(), line.end()));
                break;
            case 4: {
                // Room for more than is used.
                char* const room = writer.Reserve(line.size() + 100);
                ASSERT_NE(room, nullptr);
                std::memcpy(room, line.data(), line.size());
                writer.Commit(line.size());
                break;
            }
            case 5:
                if (i % 5 == 0) {
                    writer.WriteBytes(std::string(70'000, 'L'));
                    written += 70'000;
                } else {
                    writer.WriteBytes(line);
                }
                break;
            case 6:
                writer.WriteBytes(std::string(TextFileWriter::kBufferLimit / 2, 'H'));
                written += TextFileWriter::kBufferLimit / 2;
                break;
            }
            written += line.size();
        }
        ASSERT_FALSE(a.Close());
        ASSERT_FALSE(b.Close());
    };
    testing::MemoryFiles plain;
    writeAll(plain, 3 * PooledFiles::kSlabSize);
    writeAll(pooled_, 3 * PooledFiles::kSlabSize);
    EXPECT_FALSE(FolderEntries().empty());
    for (const char* name : {"a", "b"}) {
        ASSERT_NE(plain.Find(name), nullptr);
        const std::string bytes = Read(name);
        EXPECT_EQ(bytes.size(), plain.Find(name)->size()) << name;
        EXPECT_TRUE(bytes == *plain.Find(name)) << name;
    }

    // Files that fit write nothing to the folder.
    testing::TempFolder folder{"zembro-roomy"};
    ASSERT_TRUE(folder.IsMade());
    DiskFiles disk(folder.Path());
    PooledFiles roomy(disk, 4 * PooledFiles::kSlabSize);
    writeAll(roomy, PooledFiles::kSlabSize / 2);
    testing::MemoryFiles small;
    writeAll(small, PooledFiles::kSlabSize / 2);
    for (const char* name : {"a", "b"}) {
        std::string bytes;
        ASSERT_FALSE(ReadWholeFile(roomy, name, bytes)) << name;
        EXPECT_TRUE(bytes == *small.Find(name)) << name;
        EXPECT_FALSE(disk.Exists(name)) << name;
    }
}

TEST_F(PooledFilesTest, TheStoreTakesItsFolderPartsWithIt) {
    {
        PooledFiles pooled(disk_, 0);
        std::unique_ptr<FileSink> sink;
        ASSERT_FALSE(pooled.OpenWriter("wkZembro.004", WriteMode::Create, sink));
        ASSERT_FALSE(sink->Write("listing\r\n"));
        ASSERT_FALSE(sink->Close());
        EXPECT_EQ(OnDisk("wkZembro.004"), "listing\r\n");
        EXPECT_EQ(pooled.SlabBytes(), 0u);
    }
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(PooledFilesTest, AFolderThatFailsIsReportedByItsPath) {
    DiskFiles missing("/no/such/folder");
    PooledFiles pooled(missing, 0);
    std::unique_ptr<FileSink> sink;
    ASSERT_FALSE(pooled.OpenWriter("wkZembro.002", WriteMode::Create, sink));
    const FileError error = sink->Write("x");
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(error.message,
              std::string("/no/such/folder/wkZembro.002: cannot open for writing: ") +
                  std::strerror(ENOENT));
    EXPECT_EQ(pooled.Where("wkZembro.002"), "/no/such/folder/wkZembro.002");
}

} // namespace
} // namespace zembro::platform
