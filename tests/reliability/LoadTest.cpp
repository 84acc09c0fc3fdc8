// Many counts at once: 100 zembro-count processes started together, each counting its own
// file in its own temporary folder; every one prints its own correct line and none is lost.
#include "reliability/ReliabilitySupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zembro::reliability {
namespace {

constexpr int kConcurrentRuns = 100;

struct CountProcess {
    std::string file;
    std::string expectedLine;
    pid_t pid = -1;
    int output = -1; // read end of the child's standard output
    std::string printed;
    int status = -1;
};

// A copybook whose total tells the runs apart: n items of n bytes under one group, one of
// them in a table of three.
std::string CopybookOf(int n) {
    std::string text = "000010 01  REC" + std::to_string(n) + ".\r\n";
    for (int i = 1; i <= n % 7 + 1; ++i) {
        text += "000020     05  F" + std::to_string(i) + " PIC X(" + std::to_string(n) + ").\r\n";
    }
    text += "000030     05  T PIC 9(4) COMP OCCURS 3.\r\n";
    return text;
}

int TotalOf(int n) {
    return (n % 7 + 1) * n + 2 * 3;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return bytes;
        }
    }
}

class ConcurrentCounts : public FolderTest {};

TEST_F(ConcurrentCounts, HundredRunsAllCorrect) {
    std::vector<CountProcess> runs(kConcurrentRuns);
    for (int n = 0; n < kConcurrentRuns; ++n) {
        CountProcess& run = runs[static_cast<std::size_t>(n)];
        run.file = PathOf("copy" + std::to_string(n) + ".cpy");
        WriteBytes(run.file, CopybookOf(n + 1));
        run.expectedLine = run.file + "," + std::to_string(TotalOf(n + 1)) + "\n";
    }

    // All started before any is waited for, so they really run side by side.
    for (CountProcess& run : runs) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
        std::string program = ZEMBRO_COUNT_PATH;
        std::vector<char*> argv{program.data(), run.file.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        run.output = pipeEnds[0];
    }
    for (CountProcess& run : runs) {
        run.printed = ReadAll(run.output);
        ::close(run.output);
        ASSERT_EQ(::waitpid(run.pid, &run.status, 0), run.pid);
    }

    for (const CountProcess& run : runs) {
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.file;
        EXPECT_EQ(run.printed, run.expectedLine);
    }
    // Each run removed its private folder; nothing was left in the shared one but the inputs.
    EXPECT_EQ(Names().size(), static_cast<std::size_t>(kConcurrentRuns));
}

} // namespace
} // namespace zembro::reliability
