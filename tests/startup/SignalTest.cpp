// The running window program: a real signal (SIGTERM, SIGHUP) closes it as its close button does
// (settings and search history saved, exit status 0), a second signal during that close ends it
// at once; "--open FILE" loads a file without the box that echoes a bare path.
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bit of signal in a mask line of /proc/PID/status ("SigCgt:\t0000000000004002").
bool MaskHas(const std::string& status, const std::string& field, int signal) {
    const std::size_t at = status.find(field + ":\t");
    if (at == std::string::npos) {
        return false;
    }
    const unsigned long long mask =
        std::stoull(status.substr(at + field.size() + 2, 16), nullptr, 16);
    return (mask >> (signal - 1)) & 1U;
}

class SignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        home_ = temp_.Path();
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }

    // Starts the window program on the offscreen platform (its boxes go to standard error,
    // kept in errors_) and waits until it catches SIGTERM and SIGHUP, that is, until its event
    // loop is about to run.
    bool Start(const char* first = nullptr, const char* second = nullptr) {
        child_ = ::fork();
        if (child_ == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("ZEMBRO_HOME", home_.c_str(), 1);
            std::freopen(errors_.c_str(), "w", stderr);
            ::execl(ZEMBRO_PROGRAM, ZEMBRO_PROGRAM, first, second, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 1000; ++i) {
            const std::string status = ReadAll("/proc/" + std::to_string(child_) + "/status");
            if (MaskHas(status, "SigCgt", SIGTERM) && MaskHas(status, "SigCgt", SIGHUP)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int Wait() {
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return status;
    }

    zembro::testing::TempFolder temp_{"zembro-signal"};
    fs::path home_;
    std::string errors_ =
        fs::temp_directory_path() / ("zembro-signal-" + std::to_string(::getpid()) + ".err");
    pid_t child_ = -1;
};

TEST_F(SignalTest, TermAndHangUpCloseTheWindowAndSaveTheSettings) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // A search history the close must keep.
        std::ofstream(home_ / "Zembro.ini", std::ios::binary | std::ios::trunc)
            << "[Search]\r\nKeyWord00=WK-AAA\r\nKeyWord01=ZZZ\r\n";
        ASSERT_TRUE(Start());
        ASSERT_EQ(::kill(child_, signal), 0);
        const int status = Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the close";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string ini = ReadAll(home_ / "Zembro.ini");
        EXPECT_NE(ini.find("[Settings]"), std::string::npos) << "the close wrote the settings";
        EXPECT_NE(ini.find("KeyWord00=WK-AAA\r\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("KeyWord01=ZZZ\r\n"), std::string::npos) << ini;
    }
}

// Both signals are pending when the program goes on: the first asks for the close, the second
// comes before the close has run and ends the program by its default action.
// A desktop's "Open with" runs zembro --open FILE: the file is loaded (its folder is remembered)
// and no box shows its path first, as one does for zembro FILE.
TEST_F(SignalTest, OpenLoadsTheFileWithoutTheEchoBox) {
    fs::create_directory(home_ / "src");
    const std::string file = (home_ / "src" / "A.cpy").string();
    std::ofstream(file, std::ios::binary) << "000010 01  A PIC X(3).\r\n";
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "--open FILE" : "FILE");
        ASSERT_TRUE(open ? Start("--open", file.c_str()) : Start(file.c_str()));
        ASSERT_EQ(::kill(child_, SIGTERM), 0);
        ASSERT_TRUE(WIFEXITED(Wait()));
        const std::string errors = ReadAll(errors_);
        EXPECT_EQ(errors.find("Zembro: " + file + "\n") != std::string::npos, !open) << errors;
        EXPECT_NE(
            ReadAll(home_ / "Zembro.ini").find("OptPath=" + (home_ / "src").string() + "/\r\n"),
            std::string::npos)
            << "loaded: its folder is remembered";
        fs::remove(home_ / "Zembro.ini");
    }
    fs::remove(errors_);
}

TEST_F(SignalTest, ASecondSignalDuringTheCloseEndsAtOnce) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(::kill(child_, SIGSTOP), 0);
    int stopped = 0;
    ASSERT_EQ(::waitpid(child_, &stopped, WUNTRACED), child_);
    ASSERT_TRUE(WIFSTOPPED(stopped));
    ASSERT_EQ(::kill(child_, SIGTERM), 0);
    ASSERT_EQ(::kill(child_, SIGHUP), 0);
    ASSERT_EQ(::kill(child_, SIGCONT), 0);
    const int status = Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    const int by = WTERMSIG(status);
    EXPECT_TRUE(by == SIGTERM || by == SIGHUP) << by;
}

} // namespace
