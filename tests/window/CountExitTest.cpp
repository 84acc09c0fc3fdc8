// A count of the real window program that ends the program (a start column before the first,
// in batch mode): the work files it leaves are in the folder as a count without memory leaves
// them, whatever memory the count had, and stale files it never touched stay as they were.
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string Quote(const std::string& text) {
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
}

class CountExitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp_.IsMade()); }

    // The files of a fresh program folder after a batch count of source under the memory
    // given (ZEMBRO_COUNT_WORK_MEMORY), and the run's exit status.
    std::map<std::string, std::string> LeftBy(const std::string& memory, const std::string& source,
                                              int& status) {
        std::string folderName = "home-";
        folderName += memory;
        const fs::path home = fs::path(temp_.Path()) / folderName;
        fs::create_directory(home);
        WriteBytes(home / "Zembro.ini", "[Option]\r\nOptLinePos1=0\r\n");
        WriteBytes(home / "wkZembro.001", "stale 001\r\n");
        WriteBytes(home / "wkZembro.0021", "stale 0021\r\n");
        WriteBytes(home / "wkZembro.004", "stale 004\r\n");
        const fs::path file = fs::path(temp_.Path()) / "A.CBL";
        WriteBytes(file, source);
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ZEMBRO_HOME=";
        command += Quote(home.string());
        command += " ZEMBRO_COUNT_WORK_MEMORY=";
        command += memory;
        command += " ";
        command += Quote(ZEMBRO_PROGRAM);
        command += " ";
        command += Quote(file.string());
        command += " /NOMSG 2>/dev/null";
        const int run = std::system(command.c_str());
        status = WIFEXITED(run) ? WEXITSTATUS(run) : -1;
        std::map<std::string, std::string> left;
        for (const auto& entry : fs::directory_iterator(home)) {
            left[entry.path().filename().string()] = ReadAll(entry.path());
        }
        return left;
    }

    zembro::testing::TempFolder temp_{"zembro-count-exit"};
};

TEST_F(CountExitTest, WorkFilesLeftByACountThatEndsTheProgramAreAsBefore) {
    std::string small = "000010 01  WORK-AREA.\r\n000020     03  WK-AAA     PIC  X(5).\r\n";
    // A capture larger than one slab of memory (2 MiB), so part of it goes on in the folder.
    std::string large = small;
    while (large.size() < 3'000'000) {
        large += "000030*    a comment line of the kind a copybook holds, to make it larger\r\n";
    }
    for (const std::string& source : {small, large}) {
        SCOPED_TRACE(source.size());
        int status = 0;
        const auto onDisk = LeftBy("0", source, status);
        EXPECT_EQ(status, 1) << "the count ends the program";
        ASSERT_TRUE(onDisk.contains("wkZembro.001"));
        EXPECT_GT(onDisk.at("wkZembro.001").size(), source.size()) << "the capture, whole";
        EXPECT_EQ(onDisk.at("wkZembro.0021"), "stale 0021\r\n");
        for (const char* memory : {"8388608", "2097152"}) {
            SCOPED_TRACE(memory);
            EXPECT_EQ(LeftBy(memory, source, status), onDisk);
            EXPECT_EQ(status, 1);
        }
        fs::remove_all(fs::path(temp_.Path()) / "home-0");
        fs::remove_all(fs::path(temp_.Path()) / "home-8388608");
        fs::remove_all(fs::path(temp_.Path()) / "home-2097152");
    }
}

} // namespace
