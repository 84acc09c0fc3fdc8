// Batch runs of the real window program on a machine without a display: each run counts,
// appends its line to ZembroList.txt and ends without showing a window.
#include "platform/Cp932.h"
#include "tests/support/EncodingCases.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The path in single quotes for the shell. (Built by appending: GCC 12 warns falsely about a
// literal added in front of a temporary string.)
std::string Quote(const std::string& text) {
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        home_ = temp_.Path();
    }

    // The command that runs one batch count with no display; arguments as the shell gets them.
    // runner goes in front of the program (another user's identity, say); standard error goes
    // to errors.
    std::string BatchCommand(const std::string& arguments, const std::string& runner = "",
                             const std::string& errors = "/dev/null") const {
        std::string command = runner;
        command += "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ZEMBRO_HOME=";
        command += Quote(home_.string());
        command += " ";
        command += Quote(ZEMBRO_PROGRAM);
        command += " ";
        command += arguments;
        command += " 2>";
        command += Quote(errors);
        return command;
    }
    struct ParallelRun {
        std::vector<std::string> expected; // the list line each run should add, sorted
        std::vector<int> statuses;         // exit status of each run
        std::vector<std::string> errors;   // standard error of each run
    };
    // Starts runs batch counts at once in the folder, each of its own copybook, and waits for
    // all of them.
    ParallelRun RunInParallel(int runs, const std::string& runner = "") const {
        ParallelRun result;
        std::string script;
        for (int i = 0; i < runs; ++i) {
            std::string name = "P";
            name += std::to_string(i);
            name += ".CBL";
            const fs::path file = WriteCopybook(name, 100 + i * 37);
            result.expected.push_back(file.string() + "," + std::to_string(100 + i * 37 + 2));
            const std::string tag = std::to_string(i);
            script += "(" +
                      BatchCommand(Quote(file.string()) + " /NOMSG", runner,
                                   (home_ / ("err" + tag)).string()) +
                      "; echo $? >" + Quote((home_ / ("status" + tag)).string()) + ") &\n";
        }
        script += "wait\n";
        const fs::path scriptPath = home_ / "run.sh";
        WriteBytes(scriptPath, script);
        std::string run = "sh ";
        run += Quote(scriptPath.string());
        EXPECT_EQ(std::system(run.c_str()), 0);
        for (int i = 0; i < runs; ++i) {
            const std::string tag = std::to_string(i);
            result.statuses.push_back(std::atoi(ReadAll(home_ / ("status" + tag)).c_str()));
            result.errors.push_back(ReadAll(home_ / ("err" + tag)));
            fs::remove(home_ / ("status" + tag));
            fs::remove(home_ / ("err" + tag));
        }
        std::sort(result.expected.begin(), result.expected.end());
        return result;
    }
    // The lines of ZembroList.txt, sorted; false in the flag when a line does not end in CR LF.
    std::vector<std::string> ListLines(bool& allEndInCrLf) const {
        std::vector<std::string> lines;
        const std::string list = ReadAll(home_ / "ZembroList.txt");
        std::size_t start = 0;
        for (std::size_t end; (end = list.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            lines.push_back(list.substr(start, end - start));
        }
        allEndInCrLf = start == list.size();
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    int RunBatch(const std::string& arguments) const {
        return std::system(BatchCommand(arguments).c_str());
    }
    // The exit status of one run (-1 when it did not exit), its standard error kept in errors.
    int RunBatchKeepingErrors(const std::string& arguments, std::string& errors) const {
        const fs::path errorFile = home_.parent_path() / (home_.filename().string() + ".err");
        const std::string command = BatchCommand(arguments, "", errorFile.string());
        const int status = std::system(command.c_str());
        errors = ReadAll(errorFile);
        fs::remove(errorFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A copybook of one record of the given size.
    fs::path WriteCopybook(const std::string& name, int bytes) const {
        const fs::path path = home_ / name;
        WriteBytes(path, "000010 01  REC.\r\n000020     03 F PIC X(" + std::to_string(bytes) +
                             ").\r\n000030     03 G PIC S9(4) COMP.\r\n");
        return path;
    }
    std::vector<std::string> LeftoverFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("wkZembro.") || name == "Zembro.log") {
                names.push_back(name);
            }
        }
        return names;
    }

    zembro::testing::TempFolder temp_{"zembro-batch"};
    fs::path home_;
};

TEST_F(BatchTest, CountsARealFileAndLeavesNoWorkFile) {
    const fs::path file = WriteCopybook("A.CBL", 1234);
    ASSERT_EQ(RunBatch(Quote(file.string()) + " /NOMSG"), 0);
    EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"), file.string() + ",1236\r\n");
    EXPECT_TRUE(LeftoverFiles().empty());
    EXPECT_TRUE(fs::exists(home_ / "Zembro.ini")) << "the close saved the settings";

    // The list only grows.
    ASSERT_EQ(RunBatch(std::string("/nomsg ") + Quote(file.string())), 0);
    EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"),
              file.string() + ",1236\r\n" + file.string() + ",1236\r\n");
}

// A misspelt path is a failure, not the welcome text's total: no list line, the reason on
// standard error, exit status 1.
TEST_F(BatchTest, AMissingPathListsNothingAndFails) {
    std::string errors;
    EXPECT_EQ(RunBatchKeepingErrors("/no/such/file.cbl /NOMSG", errors), 1);
    EXPECT_FALSE(fs::exists(home_ / "ZembroList.txt"));
    EXPECT_NE(
        errors.find("Zembro: ファイル展開中にエラーが発生しました\n2 ファイルが見つかりません\n"),
        std::string::npos)
        << errors;
}

struct ExitCase {
    const char* name;
    const char* blocker; // a folder made in the program folder under this name, or ""
    bool fileIsAFolder;  // the batch path names a folder, which cannot be loaded
    int status;
};

TEST_F(BatchTest, ExitStatusSaysWhetherTheCountAndItsListLineSucceeded) {
    const ExitCase cases[] = {
        {"counted and listed", "", false, 0},
        {"list cannot be written", "ZembroList.txt", false, 1},
        {"work file cannot be written", "wkZembro.001", false, 1},
        {"file cannot be loaded", "", true, 1},
    };
    for (const ExitCase& c : cases) {
        for (const auto& entry : fs::directory_iterator(home_)) {
            fs::remove_all(entry.path());
        }
        fs::path file = WriteCopybook("E.CBL", 10);
        if (c.fileIsAFolder) {
            file = home_ / "folder.cbl";
            fs::create_directory(file);
        }
        if (*c.blocker != '\0') {
            fs::create_directory(home_ / c.blocker);
        }
        std::string errors;
        EXPECT_EQ(RunBatchKeepingErrors(Quote(file.string()) + " /NOMSG", errors), c.status)
            << c.name;
        if (c.status == 0) {
            EXPECT_EQ(errors.find("Zembro: "), std::string::npos) << c.name << ": " << errors;
            EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"), file.string() + ",12\r\n");
        } else {
            // The message the batch count shows, written to standard error without a display.
            EXPECT_NE(errors.find("Zembro: "), std::string::npos) << c.name << ": " << errors;
        }
    }
}

TEST_F(BatchTest, AnUnreadableFileWarnsListsNothingAndFails) {
    // No read access: the run writes the warning of a failed load with the error's number and
    // its reason to standard error and ends with a failure status; no list line is written. As
    // root the run takes another user's identity, since root may read any file.
    const fs::path file = WriteCopybook("U.CBL", 10);
    fs::permissions(file, fs::perms::none);
    std::string runner;
    if (::geteuid() == 0) {
        fs::permissions(home_, fs::perms::all);
        runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const fs::path errorFile = home_ / "errors";
    const int status = std::system(
        BatchCommand(Quote(file.string()) + " /NOMSG", runner, errorFile.string()).c_str());
    const std::string errors = ReadAll(errorFile);
    fs::remove(errorFile);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("Zembro: ファイル展開中にエラーが発生しました\n" +
                          std::to_string(EACCES) + " ファイルを読む権限がありません\n"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(home_ / "ZembroList.txt"));
    EXPECT_TRUE(LeftoverFiles().empty());
}

TEST_F(BatchTest, NotEnoughMemoryEndsWithAMessageAndNoListLine) {
    // 300 MB of source (a sparse file reads as zeros) is one line without a line end: the
    // count must hold it whole, and with its copies that is more than the address space given.
    // The program says so and fails, and it does not abort.
    const fs::path file = home_ / "large.cbl";
    WriteBytes(file, "");
    fs::resize_file(file, std::uintmax_t{300} << 20);
    const fs::path errorFile = home_.parent_path() / (home_.filename().string() + ".err");
    const std::string command =
        BatchCommand(Quote(file.string()) + " /NOMSG", "ulimit -v 800000; ", errorFile.string());
    const int status = std::system(command.c_str());
    const std::string errors = ReadAll(errorFile);
    fs::remove(errorFile);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3) << errors;
    EXPECT_NE(errors.find("zembro: not enough memory to go on"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(home_ / "ZembroList.txt"));

    // The same limit leaves room for a count of a usual size.
    const fs::path small = WriteCopybook("S.CBL", 10);
    EXPECT_EQ(
        std::system(BatchCommand(Quote(small.string()) + " /NOMSG", "ulimit -v 800000; ").c_str()),
        0);
    EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"), small.string() + ",12\r\n");
}

TEST_F(BatchTest, HelpAndVersionPrintToStandardOutputAndExitZero) {
    for (const char* option : {"--help", "--version"}) {
        const fs::path out = home_ / "out.txt";
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ZEMBRO_HOME=";
        command += Quote(home_.string()) + " " + Quote(ZEMBRO_PROGRAM) + " " + option + " >" +
                   Quote(out.string()) + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << option;
        const std::string text = ReadAll(out);
        EXPECT_TRUE(
            text.starts_with(std::string(option) == "--help" ? "Usage: zembro" : "zembro 2.3.0\n"))
            << text;
        if (std::string(option) == "--help") {
            EXPECT_NE(text.find("\n  " + home_.string() + "\n"), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(fs::exists(home_ / "Zembro.ini")) << "neither starts the program";
}

TEST_F(BatchTest, TheListLineIsCodePage932) {
    const fs::path file = WriteCopybook("桁数.CBL", 7);
    ASSERT_EQ(RunBatch(Quote(file.string()) + " /NOMSG"), 0);
    const std::u16string path = zembro::platform::Utf16FromUtf8(file.string());
    EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"), zembro::platform::EncodeCp932(path) + ",9\r\n");
}

TEST_F(BatchTest, ANameInCodePage932BytesOpensAndIsListedInThoseBytes) {
    // The name is no UTF-8. The program gets its bytes as they are and opens the file by them;
    // the list holds the name decoded from code page 932 and written back: the same bytes.
    const std::string name = zembro::platform::EncodeCp932(u"顧客.CBL");
    const fs::path file = WriteCopybook(name, 7);
    ASSERT_EQ(RunBatch(Quote(file.string()) + " /NOMSG"), 0);
    EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"), file.string() + ",9\r\n");
}

TEST_F(BatchTest, AUtf8CopybookCountsAsItsText) {
    const fs::path file = home_ / "kanji.cbl";
    WriteBytes(file, zembro::platform::Utf8FromUtf16(zembro::testing::kKanjiNameCopybook));
    ASSERT_EQ(RunBatch(Quote(file.string()) + " /NOMSG"), 0);
    EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"), file.string() + ",7\r\n");

    // With the setting at cp932 the file reads as the program always read it.
    WriteBytes(home_ / "Zembro.ini", "[Option]\r\nOptEncoding=cp932\r\n");
    ASSERT_EQ(RunBatch(Quote(file.string()) + " /NOMSG"), 0);
    EXPECT_EQ(ReadAll(home_ / "ZembroList.txt"),
              file.string() + ",7\r\n" + file.string() + ",4\r\n");
}

TEST_F(BatchTest, ParallelRunsInOneFolderEachAddOneCorrectLine) {
    // Fifty copies share the work files of one folder; each must count its own file.
    const ParallelRun run = RunInParallel(50);
    bool allEndInCrLf = false;
    EXPECT_EQ(ListLines(allEndInCrLf), run.expected);
    EXPECT_TRUE(allEndInCrLf) << "every line ends with CR LF";
    EXPECT_EQ(run.statuses, std::vector<int>(50, 0));
    EXPECT_TRUE(LeftoverFiles().empty());
}

TEST_F(BatchTest, ALockFileThatCannotBeWrittenStillMakesParallelRunsTakeTurns) {
    // Zembro.lock made by another user in a shared folder: this user can read it, not write
    // it. The runs lock it all the same, so each adds its own correct line. As root the runs
    // take another user's identity, since root may write any file.
    WriteBytes(home_ / "Zembro.lock", "");
    fs::permissions(home_ / "Zembro.lock",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string runner;
    if (::geteuid() == 0) {
        fs::permissions(home_, fs::perms::all);
        runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const ParallelRun run = RunInParallel(20, runner);
    bool allEndInCrLf = false;
    EXPECT_EQ(ListLines(allEndInCrLf), run.expected);
    EXPECT_TRUE(allEndInCrLf);
    EXPECT_EQ(run.statuses, std::vector<int>(20, 0));
    EXPECT_TRUE(LeftoverFiles().empty());
}

TEST_F(BatchTest, NoLockMeansNoCountAClearRefusalAndAFailureStatus) {
    // A link at Zembro.lock cannot be locked (it is never followed): no run counts, each says
    // why, naming the file, and ends with a failure status; no list line is written and the
    // file the link points to is never made.
    fs::create_symlink(home_ / "elsewhere", home_ / "Zembro.lock");
    const ParallelRun run = RunInParallel(20);
    for (std::size_t i = 0; i < run.statuses.size(); ++i) {
        EXPECT_NE(run.statuses[i], 0) << "run " << i;
        EXPECT_NE(run.errors[i].find("Zembro.lock: cannot open the lock file: it is a symbolic "
                                     "link, which is not followed"),
                  std::string::npos)
            << run.errors[i];
    }
    EXPECT_FALSE(fs::exists(home_ / "ZembroList.txt"));
    EXPECT_FALSE(fs::exists(home_ / "elsewhere"));
    EXPECT_TRUE(LeftoverFiles().empty());
}

} // namespace

namespace {

TEST(Readme, ShipsBesideTheProgramInCodePage932WithCrLf) {
    const std::string bytes = ReadAll(fs::path(ZEMBRO_PROGRAM).parent_path() / "Readme.txt");
    ASSERT_FALSE(bytes.empty());
    const std::u16string text = zembro::platform::DecodeCp932(bytes);
    EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_NE(text.find(u"Byte数を計算します"), std::u16string::npos);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }
}

} // namespace
