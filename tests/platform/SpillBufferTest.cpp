/*
 * Tests a buffer that holds appended bytes in memory up to a limit and moves to a temporary file
 * beyond it, then hands everything back in one drain and is empty again. The second test changes
 * TMPDIR, which the whole process shares, and restores it at the end.
 */
#include "platform/SpillBuffer.h"

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace zembro::platform {
namespace {

// Without an error pointer a failed drain fails the test; with one, the caller must look at the
// failure itself.
std::string Drained(SpillBuffer& buffer, FileError* error = nullptr) {
    std::string out;
    FileError failure = buffer.Drain([&out](std::string_view piece) { out += piece; });
    if (error != nullptr) {
        *error = std::move(failure);
    } else {
        EXPECT_FALSE(failure) << failure.message;
    }
    return out;
}

// The bytes come back in order whether they stayed in memory, went to the file, or both; the
// buffer serves again after a drain.
TEST(SpillBuffer, GivesBackWhatWasPutAsideInOrder) {
    // The 500 pieces come to 2890 bytes, so a limit of 1000 is passed on the way and 1 << 20 is
    // never reached.
    const struct {
        std::size_t limit;
        bool usesFile;
    } cases[] = {{0, true}, {1, true}, {7, true}, {1000, true}, {1 << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        SpillBuffer buffer(c.limit);
        for (int use = 0; use < 2; ++use) {
            std::string expected;
            for (int i = 0; i < 500; ++i) {
                const std::string piece = std::to_string(i) + std::string(i % 5, 'x') + ",";
                buffer.Append(piece);
                expected += piece;
            }
            EXPECT_EQ(buffer.UsesFile(), c.usesFile);
            EXPECT_EQ(Drained(buffer), expected);
            EXPECT_FALSE(buffer.UsesFile());
            EXPECT_EQ(Drained(buffer), ""); // emptied
        }
    }
}

// The file leaves no name behind; a file that cannot be made is a failure that names where.
TEST(SpillBuffer, LeavesNothingBehindAndReportsAFileItCannotMake) {
    testing::TempFolder folder("spill");
    ASSERT_TRUE(folder.IsMade());
    const char* old = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate what getenv returned; afterwards the
    // pointer only tells whether the variable was set.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TMPDIR", folder.Path().c_str(), 1);
    {
        SpillBuffer buffer(4);
        buffer.Append("0123456789");
        EXPECT_TRUE(buffer.UsesFile());
        // Checked while the file is in use, not after the buffer has gone.
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
        EXPECT_EQ(Drained(buffer), "0123456789");
    }
    const std::string missing = folder.Path() + "/missing";
    ::setenv("TMPDIR", missing.c_str(), 1);
    SpillBuffer buffer(4);
    buffer.Append("0123456789");
    EXPECT_TRUE(buffer.Failed());
    FileError error;
    // A failed buffer gives back nothing at all, not even the bytes that fitted the limit.
    EXPECT_EQ(Drained(buffer, &error), "");
    EXPECT_TRUE(error);
    EXPECT_NE(error.message.find(missing), std::string::npos) << error.message;
    if (old != nullptr) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

} // namespace
} // namespace zembro::platform
