#include "platform/FileLock.h"

#include "tests/support/TempFolder.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

namespace {

namespace fs = std::filesystem;

class FileLockFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        folder_ = temp_.Path();
    }
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

    zembro::testing::TempFolder temp_{"zembro-lock"};
    std::string folder_;
};

// What is at the lock's name when no lock can be held there: the lock says so and names the
// file, and a file a link points to is neither created nor changed.
TEST_F(FileLockFolder, NoLockThroughALinkOrOnAnythingButAPlainFile) {
    std::ofstream(PathOf("victim")) << "precious";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"link to a file", [&](const std::string& at) { fs::create_symlink(PathOf("victim"), at); },
         "symbolic link"},
        {"dangling link", [&](const std::string& at) { fs::create_symlink(PathOf("nowhere"), at); },
         "symbolic link"},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "not a plain file"},
        {"folder", [](const std::string& at) { fs::create_directory(at); }, "not a plain file"},
    };
    for (const Case& c : cases) {
        const std::string at = PathOf(std::string("Zembro.lock.") + std::to_string(&c - cases));
        c.plant(at);
        FileLock lock(at);
        EXPECT_FALSE(lock.IsHeld()) << c.name;
        EXPECT_NE(lock.Error().message.find(at), std::string::npos) << c.name;
        EXPECT_NE(lock.Error().message.find(c.reason), std::string::npos)
            << c.name << ": " << lock.Error().message;
    }
    std::ifstream victim(PathOf("victim"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
    EXPECT_FALSE(fs::exists(PathOf("nowhere")));
}

// A lock file the user cannot write (made by another user in a shared folder) still locks:
// it is opened for reading, and flock excludes the other holders all the same. The holder runs
// as another user when the test runs as root, since root may write any file.
TEST_F(FileLockFolder, ALockFileThatCannotBeWrittenStillExcludesTheOthers) {
    const std::string path = PathOf("Zembro.lock");
    std::ofstream(path).close();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);

    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(10);
        }
        if (::open(path.c_str(), O_RDWR) >= 0) {
            ::_exit(11); // the file could be written: the case is not the one meant
        }
        FileLock lock(path);
        const char held = lock.IsHeld() ? 'h' : 'n';
        if (::write(toParent[1], &held, 1) != 1) {
            ::_exit(12);
        }
        char done = 0;
        if (::read(toChild[0], &done, 1) != 1) {
            ::_exit(13);
        }
        ::_exit(lock.IsHeld() ? 0 : 14);
    }
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    EXPECT_EQ(held, 'h');
    // While the other user holds it, nobody else gets it.
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    const char done = 'd';
    ASSERT_EQ(::write(toChild[1], &done, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Once it is let go, the next holder gets it.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
        ::close(fd);
    }
}

} // namespace
