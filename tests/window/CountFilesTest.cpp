// The window's count keeps its work files in memory: the folder sees each made empty, then
// only what the count leaves when it ends (whole), never the bytes of a file it removed; the
// log, the list and any other file go to the folder at once.
#include "engine/Engine.h"
#include "platform/MemoryFiles.h"
#include "platform/PooledFiles.h"
#include "platform/TextFile.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/WorkFileText.h"
#include "window/CountCommand.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace zembro::testing {
namespace {

using platform::FileError;
using platform::MemoryFiles;
using platform::WriteMode;

constexpr std::size_t kBudget = 4 * platform::PooledFiles::kSlabSize;

using testing::WorkFileLines;
using testing::WriteInPieces;

std::string Read(platform::WorkFiles& files, std::string_view name) {
    std::string bytes;
    return platform::ReadWholeFile(files, name, bytes) ? "(none)" : bytes;
}

std::string Held(const MemoryFiles& folder, std::string_view name) {
    const std::string* bytes = folder.Find(name);
    return bytes != nullptr ? *bytes : "(none)";
}

TEST(CountFilesTest, WorkFilesStayInMemoryAndTheFolderGetsTheRestAtOnce) {
    MemoryFiles folder;
    CountFiles files(folder);
    files.BeginCount(kBudget);
    const std::string capture = WorkFileLines(300'000, 'A');
    ASSERT_FALSE(WriteInPieces(files, kWorkFile001, capture));
    ASSERT_FALSE(WriteInPieces(files, kLogFileName, "log\r\n"));
    ASSERT_FALSE(WriteInPieces(files, kListFileName, "A.CBL,1\r\n", WriteMode::Append));
    EXPECT_EQ(Read(files, kWorkFile001), capture);
    EXPECT_TRUE(files.Exists(kWorkFile001));
    EXPECT_EQ(Held(folder, kWorkFile001), "") << "made empty, its bytes only in memory";
    EXPECT_EQ(Held(folder, kLogFileName), "log\r\n") << "a log must survive a crash";
    EXPECT_EQ(Held(folder, kListFileName), "A.CBL,1\r\n");
    EXPECT_EQ(files.Where(kWorkFile001), folder.Where(kWorkFile001));

    ASSERT_FALSE(files.Remove(kWorkFile001));
    EXPECT_FALSE(files.Exists(kWorkFile001));
    files.EndCount();
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Zembro.log", "ZembroList.txt"}));
}

// The folder holds stale files of an older count; what the count leaves is there whole
// afterwards, a file larger than the memory too.
TEST(CountFilesTest, TheFolderEndsAsACountMadeThereLeavesIt) {
    const std::string big = WorkFileLines(platform::PooledFiles::kSlabSize + 300'001, 'B');
    struct Case {
        const char* name;
        std::size_t budget;
    } const cases[] = {
        {"in memory", kBudget},
        {"one slab: the large file goes on in the folder", platform::PooledFiles::kSlabSize},
        {"no memory: all in the folder", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles folder;
        folder.Put(kWorkFile001, "stale 001\r\n");
        folder.Put(kWorkFile0021, "stale 0021\r\n");
        folder.Put(kWorkFile004, "stale 004\r\n");
        CountFiles files(folder);
        files.BeginCount(c.budget);
        ASSERT_FALSE(WriteInPieces(files, kWorkFile001, "capture\r\n"));
        ASSERT_FALSE(WriteInPieces(files, kWorkFile002, big));
        ASSERT_FALSE(WriteInPieces(files, kWorkFile003, "000\r\n"));
        ASSERT_FALSE(WriteInPieces(files, kWorkFile003, "END\r\n", WriteMode::Append));
        ASSERT_FALSE(files.Remove(kWorkFile001));
        ASSERT_FALSE(files.Remove(kWorkFile004)); // never made by this count: a stale file
        EXPECT_EQ(Read(files, kWorkFile001), "(none)");
        EXPECT_EQ(Read(files, kWorkFile004), "(none)");
        EXPECT_EQ(Read(files, kWorkFile0021), "stale 0021\r\n") << "untouched: the folder's";
        files.EndCount();
        EXPECT_EQ(folder.Names(),
                  (std::vector<std::string>{"wkZembro.002", "wkZembro.0021", "wkZembro.003"}));
        EXPECT_EQ(Held(folder, kWorkFile002), big);
        EXPECT_EQ(Held(folder, kWorkFile003), "000\r\nEND\r\n");
        EXPECT_EQ(Held(folder, kWorkFile0021), "stale 0021\r\n");
        // Let go of: the store reads the folder again.
        EXPECT_EQ(Read(files, kWorkFile002), big);
    }
}

TEST(CountFilesTest, ANameTheFolderRefusesFailsAsItDidAndANextCountWorks) {
    MemoryFiles memory;
    FailingFiles folder(memory);
    CountFiles files(folder);
    folder.FailOn(std::string(kWorkFile002), FileOperation::Open, EISDIR);
    files.BeginCount(kBudget);
    ASSERT_FALSE(WriteInPieces(files, kWorkFile001, "capture\r\n"));
    const FileError error = WriteInPieces(files, kWorkFile002, "entries\r\n");
    EXPECT_EQ(error.code, EISDIR);
    EXPECT_NE(error.message.find(memory.Where(kWorkFile002)), std::string::npos) << error.message;
    files.EndCount();
    EXPECT_EQ(Held(memory, kWorkFile001), "capture\r\n") << "left by the failed count";

    folder.FailNothing();
    files.BeginCount(kBudget);
    ASSERT_FALSE(WriteInPieces(files, kWorkFile002, "entries\r\n"));
    ASSERT_FALSE(files.Remove(kWorkFile002));
    ASSERT_FALSE(files.Remove(kWorkFile001));
    files.EndCount();
    EXPECT_TRUE(memory.Names().empty());
}

// A file whose whole cannot be written to the folder at the end is not left there in part.
TEST(CountFilesTest, AFileThatCannotBeLeftWholeIsNotLeftAtAll) {
    MemoryFiles memory;
    FailingFiles folder(memory);
    CountFiles files(folder);
    files.BeginCount(kBudget);
    ASSERT_FALSE(WriteInPieces(files, kWorkFile001, WorkFileLines(200'000, 'C')));
    folder.FailOn(std::string(kWorkFile001), FileOperation::Write, ENOSPC);
    files.EndCount();
    EXPECT_TRUE(memory.Names().empty());
}

} // namespace
} // namespace zembro::testing
