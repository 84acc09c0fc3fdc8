// A file of the pool written whole to the store it overflows to, and let go of: the part in
// memory, then the part that had gone on there, under the file's own name and nothing beside it.
#include "platform/MemoryFiles.h"
#include "platform/PooledFiles.h"
#include "platform/TextFile.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/WorkFileText.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace zembro::platform {
namespace {

using testing::WorkFileLines;
using testing::WriteInPieces;

TEST(PooledFilesMoveTest, AFileGoesWholeToTheOverflowStoreUnderItsName) {
    constexpr std::size_t slab = PooledFiles::kSlabSize;
    const struct {
        const char* name;
        std::size_t bytes;
    } cases[] = {
        {"empty", 0},
        {"within a block", 1000},
        {"across blocks", 3 * PooledFiles::kBlockSize + 17},
        {"past the slab: the rest had gone on there", slab + 300'001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles overflow;
        PooledFiles pooled(overflow, slab);
        const std::string bytes = WorkFileLines(c.bytes, 'A');
        ASSERT_FALSE(WriteInPieces(pooled, "wkZembro.003", "kept\r\n"));
        ASSERT_FALSE(WriteInPieces(pooled, "wkZembro.002", bytes));
        ASSERT_FALSE(pooled.MoveToOverflow("wkZembro.002"));
        EXPECT_FALSE(pooled.Exists("wkZembro.002"));
        ASSERT_NE(overflow.Find("wkZembro.002"), nullptr);
        EXPECT_EQ(*overflow.Find("wkZembro.002"), bytes);
        EXPECT_EQ(overflow.Names(), std::vector<std::string>{"wkZembro.002"});
        // The others stay in memory, and a file not held is no error.
        std::string other;
        EXPECT_FALSE(ReadWholeFile(pooled, "wkZembro.003", other));
        EXPECT_EQ(other, "kept\r\n");
        EXPECT_FALSE(pooled.MoveToOverflow("wkZembro.001"));
        EXPECT_EQ(overflow.Names(), std::vector<std::string>{"wkZembro.002"});
    }
}

// A file whose bytes are not all there any more, or that cannot be written there whole, leaves
// nothing under its name.
TEST(PooledFilesMoveTest, AFileThatCannotGoWholeLeavesNothing) {
    constexpr std::size_t slab = PooledFiles::kSlabSize;
    MemoryFiles memory;
    testing::FailingFiles overflow(memory);
    PooledFiles pooled(overflow, slab);

    ASSERT_FALSE(
        WriteInPieces(pooled, "wkZembro.002", WorkFileLines(4 * PooledFiles::kLastReadPiece, 'B')));
    std::unique_ptr<FileSource> last;
    ASSERT_FALSE(pooled.OpenLastReader("wkZembro.002", last));
    std::string_view piece;
    ASSERT_TRUE(last->Lend(piece));
    ASSERT_TRUE(last->Lend(piece)); // the first piece's blocks are given back
    last.reset();
    const FileError lost = pooled.MoveToOverflow("wkZembro.002");
    EXPECT_EQ(lost.code, EIO);
    EXPECT_FALSE(pooled.Exists("wkZembro.002"));

    ASSERT_FALSE(WriteInPieces(pooled, "wkZembro.001", WorkFileLines(slab + 1000, 'C')));
    overflow.FailOn("wkZembro.001", testing::FileOperation::Write, ENOSPC);
    EXPECT_EQ(pooled.MoveToOverflow("wkZembro.001").code, ENOSPC);
    EXPECT_FALSE(pooled.Exists("wkZembro.001"));
    EXPECT_TRUE(memory.Names().empty());
}

} // namespace
} // namespace zembro::platform
