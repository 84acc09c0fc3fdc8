#include "platform/FileLock.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using zembro::platform::FileLock;

namespace {

TEST(FileLock, HoldersTakeTurns) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zembro-lock-" + std::to_string(::getpid())))
            .string();
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                FileLock lock(path); // flock is per open file, so threads exclude each other
                ASSERT_TRUE(lock.IsHeld());
                if (inside.fetch_add(1) != 0) {
                    ++overlaps;
                }
                std::this_thread::yield();
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(overlaps.load(), 0);
    std::filesystem::remove(path);
}

TEST(FileLock, ReportsALockFileThatCannotBeCreated) {
    FileLock lock("/no/such/folder/wkZembro.lock");
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(lock.Error().code, ENOENT);
    EXPECT_NE(lock.Error().message.find("wkZembro.lock"), std::string::npos);
}

} // namespace
