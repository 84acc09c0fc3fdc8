// Many counts at once: 100 zembro-count processes started together, each counting its own
// file in its own temporary folder; every one prints its own correct line, none is lost, and
// each removes its folder.
#include "reliability/ReliabilitySupport.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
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

// The environment of this process with TMPDIR set to folder, where zembro-count makes the
// private folder of its run.
std::vector<std::string> EnvironmentWithTemporaryFolder(const std::string& folder) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "TMPDIR=", 7) != 0 &&
            std::strncmp(*variable, "ZEMBRO_COUNT_WORK_MEMORY=", 25) != 0) {
            variables.emplace_back(*variable);
        }
    }
    variables.push_back("TMPDIR=" + folder);
    // Every work file on disk: each run makes a private folder there (the folder is made only
    // for what does not fit in memory).
    variables.emplace_back("ZEMBRO_COUNT_WORK_MEMORY=0");
    return variables;
}

struct Spawned {
    pid_t pid = -1;
    int output = -1;
};

// Starts zembro-count on file with the given environment, its standard output into a pipe.
Spawned SpawnCount(const std::string& file, std::vector<std::string>& environment) {
    Spawned spawned;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return spawned;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string program = ZEMBRO_COUNT_PATH;
    std::string argument = file;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    if (::posix_spawn(&spawned.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
        0) {
        spawned.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    spawned.output = pipeEnds[0];
    return spawned;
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

    // The runs make their private folders here, so the test sees what they leave behind.
    const std::string temporary = PathOf("runs");
    ASSERT_TRUE(std::filesystem::create_directory(temporary));
    std::vector<std::string> environment = EnvironmentWithTemporaryFolder(temporary);

    // All started before any is waited for, so they really run side by side.
    for (CountProcess& run : runs) {
        const Spawned spawned = SpawnCount(run.file, environment);
        ASSERT_NE(spawned.pid, -1);
        run.pid = spawned.pid;
        run.output = spawned.output;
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
    // Each run removed its private folder.
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    EXPECT_EQ(Names().size(), static_cast<std::size_t>(kConcurrentRuns) + 1);
}

// The runs above really count in the folder they are given: without it, none can count.
TEST_F(ConcurrentCounts, ARunWithoutItsTemporaryFolderFails) {
    const std::string file = PathOf("copy.cpy");
    WriteBytes(file, CopybookOf(3));
    std::vector<std::string> environment = EnvironmentWithTemporaryFolder(PathOf("missing"));
    const Spawned spawned = SpawnCount(file, environment);
    ASSERT_NE(spawned.pid, -1);
    const std::string printed = ReadAll(spawned.output);
    ::close(spawned.output);
    int status = -1;
    ASSERT_EQ(::waitpid(spawned.pid, &status, 0), spawned.pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(printed, "");
}

} // namespace
} // namespace zembro::reliability
