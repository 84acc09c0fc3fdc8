// Runs the built zembro-count on the fixture files, as a script would.
#include "cli/CountRun.h"
#include "engine/Engine.h"
#include "engine/EngineTexts.h"
#include "engine/LayoutExport.h"
#include "engine/SourceText.h"
#include "platform/Cp932.h"
#include "tests/support/EncodingCases.h"
#include "tests/support/LineBreaks.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zembro::testing::SplitLines;

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

// "cd DIR && " followed by start.
std::string ShellCommandIn(const fs::path& dir, std::string_view start) {
    std::string command = "cd ";
    command += ShellQuote(dir.string());
    command += " && ";
    command += start;
    return command;
}

std::vector<std::string> CountCommandWords(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{ZEMBRO_COUNT_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs zembro-count in a scratch copy of the fixtures folder, so relative FILE names (which
// appear in the listing's header line) are short and stable.
class CountToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               (std::string("zembro-app-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        for (const auto& entry : fs::directory_iterator(ZEMBRO_APP_FIXTURES)) {
            fs::copy_file(entry.path(), dir_ / entry.path().filename());
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    // How the shell starts the run: what it does before, and where standard input and output
    // are redirected from and to.
    struct Shell {
        std::string before;
        std::string input = "<stdin.txt";
        std::string output = ">stdout.txt";
    };

    RunResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return Run(arguments, input, Shell{});
    }
    RunResult Run(const std::vector<std::string>& arguments, const std::string& input,
                  const Shell& shell) {
        WriteFileBytes(dir_ / "stdin.txt", input);
        fs::remove(dir_ / "stdout.txt");
        std::string command = ShellCommandIn(dir_, shell.before + "TMPDIR=");
        command += ShellQuote((dir_ / "tmp").string());
        for (const std::string& word : CountCommandWords(arguments)) {
            command += ' ';
            command += ShellQuote(word);
        }
        command += ' ' + shell.input + ' ' + shell.output + " 2>stderr.txt";
        const int raw = std::system(command.c_str());
        RunResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadFileBytes(dir_ / "stdout.txt");
        result.err = ReadFileBytes(dir_ / "stderr.txt");
        return result;
    }

    std::string Fixture(const std::string& name) { return ReadFileBytes(dir_ / name); }

    // Every private folder of a run is gone once it ends.
    bool HasLeftovers() { return !fs::is_empty(dir_ / "tmp"); }

    fs::path dir_;
};

TEST_F(CountToolTest, PrintsFileAndTotalPerFile) {
    const RunResult r = Run({"welcome.cbl", "nested.cbl", "two-records.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "welcome.cbl,22\nnested.cbl,25\ntwo-records.cbl,7\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(HasLeftovers());
}

TEST_F(CountToolTest, CompilerRulesFromTheCommandLineOrTheSettings) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--rules", "compiler", "lower-case.cbl"},
          std::vector<std::string>{"--settings", "compiler-rules.ini", "lower-case.cbl"},
          std::vector<std::string>{"--rules=compiler", "--settings", "colcalc-off.ini",
                                   "lower-case.cbl"}}) {
        const RunResult r = Run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        // 10 + 2 (COMP-5) + 8 (POINTER) + 3 + 4 (a separate sign)
        EXPECT_EQ(r.out, "lower-case.cbl,27\n") << arguments.front();
        EXPECT_EQ(r.err, "") << arguments.front();
    }
    const RunResult classic =
        Run({"--rules", "classic", "--settings", "compiler-rules.ini", "welcome.cbl"});
    EXPECT_EQ(classic.out, "welcome.cbl,22\n");
}

TEST_F(CountToolTest, FreeFormatSourceByTheOption) {
    // Lines past column 72 and no sequence area: only free format reads them whole.
    const RunResult free =
        Run({"--rules", "compiler", "--source-format", "free", "free-format.cpy"});
    EXPECT_EQ(free.status, 0) << free.err;
    EXPECT_EQ(free.out, "free-format.cpy,81\n");
    EXPECT_EQ(free.err, "");
    const RunResult fixed = Run({"--rules", "compiler", "free-format.cpy"});
    EXPECT_EQ(fixed.status, 1);
}

TEST_F(CountToolTest, CompilerListingShowsTheRealPositionsOfARedefinition) {
    const RunResult r = Run({"--rules", "compiler", "--listing", "redefines.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Fixture("redefines-compiler.listing"));
    EXPECT_FALSE(HasLeftovers());
}

TEST_F(CountToolTest, ClassicRulesNoteOnceWhatTheCompilerRulesCountOtherwise) {
    const std::string note =
        "zembro-count: note: 8 entries are counted otherwise by a COBOL compiler (lower-case "
        "words, usages or clauses the classic rules do not read, tabs); --rules compiler "
        "counts them as a compiler does\n";
    // Four such entries a file, one note for both files; output and status as without it.
    const RunResult r = Run({"lower-case.cbl", "welcome.cbl", "lower-case.cbl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "lower-case.cbl,10\nwelcome.cbl,22\nlower-case.cbl,10\n");
    EXPECT_EQ(r.err, note);

    const RunResult listing = Run({"--listing", "welcome.cbl"});
    EXPECT_EQ(listing.err, "");
    const RunResult compiler = Run({"--rules", "compiler", "lower-case.cbl"});
    EXPECT_EQ(compiler.err, "");
}

TEST_F(CountToolTest, ReadsPastedTextFromStandardInput) {
    // Pasted text has no header lines; LF line ends become the box's CR LF.
    std::string pasted = Fixture("welcome.cbl");
    pasted.erase(std::remove(pasted.begin(), pasted.end(), '\r'), pasted.end());
    const RunResult r = Run({"-"}, pasted);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "-,22\n");

    const RunResult listing = Run({"--listing", "-"}, pasted);
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_EQ(listing.out, Fixture("welcome-pasted.listing"));
}

// The bytes written to it.
struct ByteSink final : public zembro::platform::FileSink {
    zembro::platform::FileError Write(std::string_view more) override {
        bytes += more;
        return {};
    }
    zembro::platform::FileError Close() override { return {}; }
    std::string bytes;
};

// The times of day and the seconds a log shows.
std::string WithoutTimes(const std::string& log) {
    static const std::regex times("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]|[0-9]+\\.[0-9][0-9]");
    return std::regex_replace(log, times, "#");
}

// Every mode counts its input as it is read, a FILE or standard input, and prints exactly what
// a count of the whole text gives: on a text of several read pieces, with Japanese across
// their ends, every kind of line end, and (for a file) its first character that is no ASCII
// after the first piece, so the encoding is settled late.
TEST_F(CountToolTest, EveryModeStreamsItsInputAndPrintsWhatTheWholeTextGives) {
    std::string ascii;
    std::string utf8;
    for (int i = 0; i < 4000; ++i) {
        const std::string number = std::to_string(100000 + i).substr(1);
        const std::string end = i % 7 == 0 ? "\r" : i % 5 == 0 ? "\n" : "\r\n";
        const std::string entry = number + "     05  F" + number + " PIC X(3)." + end;
        ascii += i == 0 ? "000000 01  REC." + end : entry;
        utf8 += i == 0        ? "000000 01  REC." + end
                : i % 97 == 0 ? number + "*    日本語の注記です、ｶﾅも。" + end
                              : entry;
    }
    const std::string late = ascii + "000000*    日本語\r\n";
    using zembro::platform::EncodeCp932;
    using zembro::platform::Utf16FromUtf8;
    const struct {
        const char* name;
        std::string bytes;
        bool pasted;
    } inputs[] = {
        {"pasted", utf8, true},
        {"utf-8 file", utf8, false},
        {"code page 932 file", EncodeCp932(Utf16FromUtf8(utf8)), false},
        {"utf-8 late", late, false},
        {"code page 932 late", EncodeCp932(Utf16FromUtf8(late)), false},
        {"pasted late", late, true},
    };
    const zembro::EngineOptions options;
    for (const auto& input : inputs) {
        WriteFileBytes(dir_ / "big.cbl", input.bytes);
        const std::string file = input.pasted ? "-" : "big.cbl";
        bool utf8File = false;
        std::u16string text;
        if (input.pasted) {
            text = zembro::NormaliseLineEnds(Utf16FromUtf8(input.bytes));
        } else {
            zembro::LoadedSourceText loaded = zembro::BuildLoadedSourceTextFromFile(
                u"big.cbl", input.bytes, zembro::platform::EncodingChoice::Auto, 7);
            text = std::move(loaded.text);
            utf8File = loaded.encoding == zembro::platform::TextEncoding::Utf8;
        }
        const std::int32_t headerLines = input.pasted ? 0 : 2;
        std::ostringstream messages;
        // The count of the text held whole, its listing and log as the engine writes them.
        std::string listingBytes;
        ByteSink logSink;
        zembro::count::CountOutputs outputs;
        outputs.keepRows = true;
        outputs.debugMode = true;
        outputs.listing = [&listingBytes](std::string_view bytes, bool) { listingBytes += bytes; };
        outputs.log = &logSink;
        outputs.logName = "the test's sink";
        const zembro::count::CountResult whole =
            zembro::count::CountSourceText(text, options, outputs, messages, headerLines);
        ASSERT_EQ(whole.report.logFile, "the test's sink") << input.name;

        const std::string stdinBytes = input.pasted ? input.bytes : "";
        const RunResult totals = Run({file}, stdinBytes);
        EXPECT_EQ(totals.out, file + "," + std::to_string(whole.report.total) + "\n") << input.name;
        const RunResult listing = Run({"--listing", file}, stdinBytes);
        EXPECT_EQ(listing.out,
                  zembro::count::FormatListingText(zembro::ListingTextOf(listingBytes)))
            << input.name;
        const RunResult log = Run({"--log", file}, stdinBytes);
        const std::string note = utf8File ? "ﾌｧｲﾙの文字ｺｰﾄﾞ: UTF-8\n" : "";
        EXPECT_EQ(WithoutTimes(log.out),
                  WithoutTimes(note + zembro::count::FormatLogText(logSink.bytes)))
            << input.name;
        const RunResult layout = Run({"--layout", file}, stdinBytes);
        EXPECT_EQ(layout.out,
                  zembro::FormatLayoutCsvHeader() + zembro::FormatLayoutCsvRows(whole.report, file))
            << input.name;
        for (const RunResult* run : {&totals, &listing, &log, &layout}) {
            EXPECT_EQ(run->status, whole.report.errorSeen ? 1 : 0) << input.name << run->err;
        }
    }
}

TEST_F(CountToolTest, ListingCarriesThePositions) {
    const RunResult r = Run({"--listing", "welcome.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Fixture("welcome.listing"));
    EXPECT_FALSE(HasLeftovers());
}

TEST_F(CountToolTest, ListingWithoutPositionExpansionIsTheCountedText) {
    const RunResult r = Run({"--listing", "--settings", "colcalc-off.ini", "welcome.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = "******* welcome.cbl *******\n"
                           "----+-*--1----+----2----+----3----+----4----+----5----+----6----+--"
                           "--7--******\n" +
                           Fixture("welcome.cbl") + "\n";
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    EXPECT_EQ(r.out, expected);
}

TEST_F(CountToolTest, LogHoldsTheStep3Section) {
    const RunResult r = Run({"--log", "welcome.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    const std::regex time("\\d\\d:\\d\\d:\\d\\d");
    const std::string log = std::regex_replace(r.out, time, "hh:mm:ss");
    const std::string section = std::regex_replace(Fixture("welcome-step3.log"), time, "hh:mm:ss");
    EXPECT_NE(log.find(section), std::string::npos) << log;
    EXPECT_NE(log.find("<<< Total 22 Byte >>>"), std::string::npos) << log;
    EXPECT_FALSE(HasLeftovers());
}

TEST_F(CountToolTest, ExitStatusTellsTheOutcome) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;     // exact standard output
        std::string errPart; // part of standard error ("" when it must be empty)
        Shell shell = {};
    };
    // A file-size limit of one block (512 bytes) that the kernel enforces with EFBIG, its
    // signal ignored: a work file that goes to the private folder cannot be written there.
    // Work files go there when they are given no memory, or when they outgrow it.
    const Shell tinyFiles{"trap '' XFSZ; ulimit -f 1; "};
    const Shell tinyFilesNoMemory{"trap '' XFSZ; ulimit -f 1; ZEMBRO_COUNT_WORK_MEMORY=0 "};
    const Shell tinyFilesOneSlab{"trap '' XFSZ; ulimit -f 1; ZEMBRO_COUNT_WORK_MEMORY=2097152 "};
    // Address space for a source of 300 MB, not for its decoded text.
    const Shell littleMemory{"ulimit -v 400000; "};
    const Case cases[] = {
        {{"welcome.cbl"}, 0, "welcome.cbl,22\n", ""},
        // The rejected line is reported, the rest still counted and printed.
        {{"rejected.cbl"}, 1, "rejected.cbl,3\n", "Zembro: "},
        {{"rejected.cbl", "welcome.cbl"}, 1, "rejected.cbl,3\nwelcome.cbl,22\n", "Zembro: "},
        {{}, 2, "", "no FILE"},
        {{"--bogus", "welcome.cbl"}, 2, "", "--bogus"},
        {{"--listing", "welcome.cbl", "nested.cbl"}, 2, "", "one FILE"},
        {{"--log", "welcome.cbl", "nested.cbl"}, 2, "", "one FILE"},
        {{"missing.cbl"}, 2, "", "missing.cbl"},
        {{"missing.cbl", "welcome.cbl"}, 2, "welcome.cbl,22\n", "missing.cbl"},
        {{"--settings", "missing.ini", "welcome.cbl"}, 2, "", "missing.ini"},
        // Only plain files are read; a link to one is followed.
        {{"fifo.cbl"}, 2, "", "fifo.cbl: cannot read: it is a FIFO"},
        {{"folder.cbl"}, 2, "", "folder.cbl"},
        {{"huge.cbl"}, 2, "", "huge.cbl: cannot read: 1073741825 bytes, more than the"},
        {{"link.cbl"}, 0, "link.cbl,22\n", ""},
        {{"--settings", "fifo.cbl", "welcome.cbl"}, 2, "", "fifo.cbl: cannot read: it is a FIFO"},
        {{"--encoding", "sjis", "welcome.cbl"}, 2, "", "--encoding takes auto, cp932 or utf-8"},
        // Standard input that cannot be read: a folder, or closed.
        {{"-"}, 2, "", "zembro-count: standard input: cannot read: Is a directory", {"", "</"}},
        {{"-"},
         2,
         "",
         "zembro-count: standard input: cannot read: Bad file descriptor",
         {"", "<&-"}},
        // A repeat factor of 0 gives no size and no warning; a count of positions beyond 32
        // bits whose size fits is no overflow.
        {{"zero-repeat.cbl"}, 0, "zero-repeat.cbl,3\n", ""},
        {{"big-count.cbl"}, 0, "big-count.cbl,2000000001\n", ""},
        {{"--settings", "start-column-zero.ini", "welcome.cbl"}, 3, "", "Zembro: "},
        // A work file that cannot be written: its message, and no total for that file.
        {{"long.cbl"}, 3, "", "/wkZembro.001: cannot write: File too large", tinyFilesNoMemory},
        {{"outgrown.cbl"}, 3, "", "/wkZembro.001: cannot write: File too large", tinyFiles},
        {{"long.cbl"}, 0, "long.cbl,452\n", "", tinyFiles}, // its work files fit in memory
        // In one slab the entries fit, the listing does not: only a count that prints the
        // listing writes it, so only that one fails.
        {{"outgrown-listing.cbl"}, 0, "outgrown-listing.cbl,100022\n", "", tinyFilesOneSlab},
        {{"--listing", "outgrown-listing.cbl"},
         3,
         "",
         "/wkZembro.004: cannot write: File too large",
         tinyFilesOneSlab},
        {{"sparse.cbl"}, 3, "", "zembro-count: not enough memory for this count", littleMemory},
        // Output that cannot be written says so.
        {{"welcome.cbl"},
         4,
         "",
         "zembro-count: cannot write the output: No space left on device",
         {"", "<stdin.txt", ">/dev/full"}},
        {{"--help"},
         4,
         "",
         "zembro-count: cannot write the output",
         {"", "<stdin.txt", ">/dev/full"}},
        {{"--help"}, 0, "", ""},
    };
    ASSERT_EQ(::mkfifo((dir_ / "fifo.cbl").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.cbl");
    WriteFileBytes(dir_ / "huge.cbl", "");
    fs::resize_file(dir_ / "huge.cbl", (std::uintmax_t{1} << 30) + 1);
    fs::create_symlink(dir_ / "welcome.cbl", dir_ / "link.cbl");
    std::string longSource = Fixture("welcome.cbl");
    while (longSource.size() < 4096) {
        longSource += "000050     03  WK-DDD             PIC  X(5).\r\n";
    }
    WriteFileBytes(dir_ / "long.cbl", longSource);
    std::string outgrownListing = Fixture("welcome.cbl");
    for (int i = 0; i < 20000; ++i) {
        outgrownListing += "000050     03  WK-DDD             PIC  X(5).\r\n";
    }
    WriteFileBytes(dir_ / "outgrown-listing.cbl", outgrownListing);
    std::string outgrown;
    // Longer than the memory by more than the file-size limit.
    while (outgrown.size() <= zembro::count::kDefaultWorkFileMemory + 4096) {
        outgrown += "000050     03  WK-DDD             PIC  X(5).\r\n";
    }
    WriteFileBytes(dir_ / "outgrown.cbl", outgrown);
    WriteFileBytes(dir_ / "zero-repeat.cbl",
                   "000010 01  A PIC X(0).\r\n000020 01  B PIC X(3).\r\n");
    WriteFileBytes(dir_ / "big-count.cbl", "000010 01  A PIC 9(4000000000) COMP-3.\r\n");
    WriteFileBytes(dir_ / "sparse.cbl", "");
    fs::resize_file(dir_ / "sparse.cbl", std::uintmax_t{300} << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + c.shell.before + c.shell.input +
                     " " + c.shell.output);
        const RunResult r = Run(c.arguments, "", c.shell);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.arguments != std::vector<std::string>{"--help"}) {
            EXPECT_EQ(r.out, c.out);
        }
        if (c.errPart.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(HasLeftovers());
}

// Ctrl-C, a kill, a closed terminal or Ctrl-\\ in the middle of a count: the counter ends by
// that signal, and its private folder goes with it. (A closed pipe is an output failure.)
TEST_F(CountToolTest, ASignalDuringTheCountRemovesThePrivateFolder) {
    std::string source = "000000 01  REC.\r\n";
    for (int i = 0; i < 500000; ++i) {
        source += "000010     03  WK-AAA             PIC  X(5).\r\n";
    }
    WriteFileBytes(dir_ / "large.cbl", source);
    const std::string program = ZEMBRO_COUNT_PATH;
    const std::string tmp = (dir_ / "tmp").string();
    const std::string file = (dir_ / "large.cbl").string();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a shell would start it, whatever this process ignores; no core file.
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
                std::signal(s, SIG_DFL);
            }
            const struct rlimit noCore { 0, 0 };
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits until the count has its work files, then sends the signal.
        bool counting = false;
        for (int i = 0; i < 20000 && !counting; ++i) {
            for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) {
                counting = counting || fs::exists(entry.path() / "wkZembro.001");
            }
            if (!counting) {
                ::usleep(100);
            }
        }
        EXPECT_TRUE(counting) << "the count never made its work files";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(HasLeftovers());
        fs::remove_all(dir_ / "tmp");
        fs::create_directories(dir_ / "tmp");
    }
}

// Signals at random moments of a run over many files, each of which makes its own private
// folder: whenever the signal comes (before a folder is made, while it is made, while it is
// removed), no folder is left behind.
TEST_F(CountToolTest, SignalsAtRandomMomentsLeaveNoFolder) {
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        name += ".cbl";
        files.push_back((dir_ / name).string());
        WriteFileBytes(files.back(), "000010 01  A PIC X(5).\r\n");
    }
    const std::string program = ZEMBRO_COUNT_PATH;
    const std::string tmp = (dir_ / "tmp").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& file : files) {
        argv.push_back(file.data());
    }
    argv.push_back(nullptr);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    std::uint32_t seed = 20270103;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int signalled = 0;
    for (int run = 0; run < 60; ++run) {
        const int signal = signals[next() % std::size(signals)];
        const useconds_t delay = next() % 40000; // up to 40 ms into the run
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (const int s : signals) {
                std::signal(s, SIG_DFL);
            }
            const struct rlimit noCore { 0, 0 };
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::setenv("ZEMBRO_COUNT_WORK_MEMORY", "0", 1); // a folder for every file
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::usleep(delay);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << status;
        signalled += WIFSIGNALED(status) ? 1 : 0;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) {
            left.push_back(entry.path().filename().string());
        }
        ASSERT_TRUE(left.empty()) << "run " << run << ", " << ::strsignal(signal) << " after "
                                  << delay << " us left " << left.front();
    }
    EXPECT_GT(signalled, 30); // most runs were still counting when the signal came
}

// The private folder is made only for work files that go to disk: a count whose files fit in
// memory needs no TMPDIR, and one that needs it and cannot make it names the folder.
TEST_F(CountToolTest, TheTemporaryFolderIsMadeOnlyWhenAFileGoesToDisk) {
    fs::remove_all(dir_ / "tmp"); // TMPDIR names a folder that is not there
    const RunResult inMemory = Run({"welcome.cbl", "nested.cbl"});
    EXPECT_EQ(inMemory.status, 0) << inMemory.err;
    EXPECT_EQ(inMemory.out, "welcome.cbl,22\nnested.cbl,25\n");
    EXPECT_EQ(inMemory.err, "");

    const RunResult onDisk =
        Run({"welcome.cbl", "nested.cbl"}, "", Shell{"ZEMBRO_COUNT_WORK_MEMORY=0 "});
    EXPECT_EQ(onDisk.status, 3);
    EXPECT_EQ(onDisk.out, "");
    const std::string folder = (dir_ / "tmp").string() +
                               "/zembro-count.XXXXXX: cannot create the temporary folder: No "
                               "such file or directory\n";
    EXPECT_NE(onDisk.err.find(folder), std::string::npos) << onDisk.err;
    EXPECT_NE(onDisk.err.find(folder, onDisk.err.find(folder) + 1), std::string::npos)
        << "both files are tried: " << onDisk.err;
    fs::create_directories(dir_ / "tmp");
}

// The log goes to standard output as it is written, not through the work files: a count whose
// work files cannot be made still prints its log, the failure named is the work file's, and
// the count has failed (status 3). A listing, made after the failure, is not printed.
TEST_F(CountToolTest, TheLogOfACountWhoseWorkFilesFailIsPrintedAndTheFailureNamed) {
    fs::remove_all(dir_ / "tmp"); // TMPDIR names a folder that is not there
    const Shell onDisk{"ZEMBRO_COUNT_WORK_MEMORY=0 "};
    const RunResult log = Run({"--log", "welcome.cbl"}, "", onDisk);
    EXPECT_EQ(log.status, 3);
    EXPECT_EQ(SplitLines(log.out).at(0), "画面入力テキストは以下の通りです。");
    EXPECT_NE(log.out.find("<<< Total 0 Byte >>>"), std::string::npos) << log.out;
    EXPECT_EQ(log.err.rfind("Zembro: " + std::string(zembro::platform::Utf8FromUtf16(
                                             zembro::texts::kTextWorkFileFailed)),
                            0),
              0u)
        << log.err;
    EXPECT_EQ(log.err.find("Zembro.log"), std::string::npos) << log.err;
    const RunResult listing = Run({"--listing", "welcome.cbl"}, "", onDisk);
    EXPECT_EQ(listing.status, 3);
    EXPECT_EQ(listing.out, "");
    fs::create_directories(dir_ / "tmp");
}

// A closed pipe is an output failure: exit status 4 and a message, not death by SIGPIPE.
TEST_F(CountToolTest, AClosedPipeIsAnOutputFailure) {
    std::string source;
    for (int i = 0; i < 20000; ++i) {
        source += "000010 01  A" + std::to_string(i) + " PIC X(5).\r\n";
    }
    WriteFileBytes(dir_ / "many.cbl", source);
    const std::string command =
        ShellCommandIn(dir_, "bash -c '" + std::string(ZEMBRO_COUNT_PATH) +
                                 " --layout many.cbl 2>err.txt | head -c 10 >/dev/null; "
                                 "echo ${PIPESTATUS[0]} >status.txt'");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Fixture("status.txt"), "4\n");
    EXPECT_EQ(Fixture("err.txt"), "zembro-count: cannot write the output: Broken pipe\n");
}

// A full disk under the output: said once, with its own reason.
TEST_F(CountToolTest, AnOutputFailureIsReportedOnceWithItsReason) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--listing", "welcome.cbl"},
          std::vector<std::string>{"welcome.cbl", "nested.cbl"},
          std::vector<std::string>{"--help"}}) {
        const RunResult r = Run(arguments, "", Shell{"", "<stdin.txt", ">/dev/full"});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, "zembro-count: cannot write the output: No space left on device\n");
    }
}

// A work-file failure (here a full disk, a tmpfs of its own in a mount namespace of its own)
// fails that FILE; the run goes on with the next, and says nothing of rejected lines.
TEST_F(CountToolTest, AFullDiskFailsEachFileAndTheRunGoesOn) {
    WriteFileBytes(dir_ / "t1.cbl", "000010 01  A PIC X(5).\r\n");
    const auto runOnFullDisk = [&](int freeKilobytes) {
        const std::string script =
            "mount -t tmpfs -o size=128k tmpfs tmp || exit 99; "
            "dd if=/dev/zero of=tmp/fill bs=1k count=" +
            std::to_string(128 - freeKilobytes) +
            " 2>/dev/null; ZEMBRO_COUNT_WORK_MEMORY=0 TMPDIR=tmp " +
            std::string(ZEMBRO_COUNT_PATH) +
            " t1.cbl welcome.cbl t1.cbl >stdout.txt 2>stderr.txt; echo $? >status.txt; "
            "rm tmp/fill; ls -A tmp >left.txt";
        const std::string command =
            ShellCommandIn(dir_, "unshare -m sh -c " + ShellQuote(script) + " 2>/dev/null");
        return std::system(command.c_str());
    };
    for (const auto& [freeKilobytes, failure] :
         {std::pair{0, "/wkZembro.001: cannot write: No space left on device"},
          std::pair{8, "/wkZembro.003: cannot write: No space left on device"}}) {
        SCOPED_TRACE(freeKilobytes);
        if (runOnFullDisk(freeKilobytes) != 0) {
            GTEST_SKIP() << "no tmpfs can be mounted here (it needs a mount namespace)";
        }
        EXPECT_EQ(Fixture("status.txt"), "3\n");
        EXPECT_EQ(Fixture("stdout.txt"), "");
        const std::string err = Fixture("stderr.txt");
        std::size_t failures = 0;
        for (std::size_t at = err.find(failure); at != std::string::npos;
             at = err.find(failure, at + 1)) {
            ++failures;
        }
        EXPECT_EQ(failures, 3u) << err; // every FILE was tried
        EXPECT_EQ(err.find(zembro::platform::Utf8FromUtf16(zembro::texts::kTextCountMayBeWrong1)),
                  std::string::npos)
            << err;
        EXPECT_EQ(Fixture("left.txt"), "");
    }
}

TEST_F(CountToolTest, EncodingDecidesHowEachFileIsRead) {
    const std::vector<zembro::testing::EncodingCase> files = zembro::testing::EncodingCases();
    std::vector<std::string> names;
    for (const auto& file : files) {
        WriteFileBytes(dir_ / file.name, file.bytes);
        names.push_back(file.name);
    }
    // The settings file's choice holds without --encoding; --encoding wins over it.
    WriteFileBytes(dir_ / "cp932.ini", "[Option]\r\nOptEncoding=cp932\r\n");
    struct Invocation {
        std::vector<std::string> options;
        std::size_t outcome; // index into the outcomes of a case
    };
    const Invocation runs[] = {
        {{}, 0},
        {{"--encoding", "auto"}, 0},
        {{"--encoding=cp932"}, 1},
        {{"--encoding", "utf-8"}, 2},
        {{"--settings", "cp932.ini"}, 1},
        {{"--settings", "cp932.ini", "--encoding", "auto"}, 0},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(::testing::PrintToString(run.options));
        std::vector<std::string> arguments = run.options;
        arguments.insert(arguments.end(), names.begin(), names.end());
        const RunResult r = Run(arguments);
        std::string expected;
        int status = 0;
        for (const auto& file : files) {
            expected += std::string(file.name) + "," +
                        std::to_string(file.outcomes[run.outcome].total) + "\n";
            status = file.outcomes[run.outcome].rejected ? 1 : status;
        }
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.status, status) << r.err;
    }
    EXPECT_FALSE(HasLeftovers());
}

TEST_F(CountToolTest, TheListingShowsTheJapaneseTextOfAUtf8File) {
    const std::string utf8 = zembro::platform::Utf8FromUtf16(zembro::testing::kKanjiNameCopybook);
    WriteFileBytes(dir_ / "kanji.cbl", utf8);
    const RunResult r = Run({"--listing", "--settings", "colcalc-off.ini", "kanji.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string body = utf8;
    body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
    EXPECT_EQ(r.out, "******* kanji.cbl *******\n" +
                         std::string(SplitLines(Fixture("welcome.listing"))[1]) + "\n" + body +
                         "\n");
}

TEST_F(CountToolTest, TheLogNamesAFileReadAsUtf8OnALineBeforeIt) {
    WriteFileBytes(dir_ / "kanji.cbl",
                   zembro::platform::Utf8FromUtf16(zembro::testing::kKanjiNameCopybook));
    const RunResult utf8 = Run({"--log", "kanji.cbl"});
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    const std::vector<std::string> lines = SplitLines(utf8.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ﾌｧｲﾙの文字ｺｰﾄﾞ: UTF-8");
    EXPECT_EQ(lines[1], "画面入力テキストは以下の通りです。");
    EXPECT_NE(utf8.out.find("顧客連絡先電話番号確認用区分"), std::string::npos) << utf8.out;
    EXPECT_NE(utf8.out.find("<<< Total 7 Byte >>>"), std::string::npos) << utf8.out;

    // Read as code page 932, the log is the classic one from its first line.
    const RunResult classic = Run({"--log", "--encoding", "cp932", "kanji.cbl"});
    EXPECT_EQ(SplitLines(classic.out).at(0), "画面入力テキストは以下の通りです。");
    EXPECT_NE(classic.out.find("<<< Total 4 Byte >>>"), std::string::npos) << classic.out;
    const RunResult welcome = Run({"--log", "welcome.cbl"});
    EXPECT_EQ(SplitLines(welcome.out).at(0), "画面入力テキストは以下の通りです。");
}

TEST_F(CountToolTest, AFileNamedInCodePage932BytesOpensAndShowsItsName) {
    // The name is no UTF-8: the bytes open the file, the header shows the name decoded.
    const std::string name = zembro::platform::EncodeCp932(u"顧客.cbl");
    WriteFileBytes(dir_ / name, Fixture("two-records.cbl"));
    const RunResult totals = Run({name});
    EXPECT_EQ(totals.status, 0) << totals.err;
    EXPECT_EQ(totals.out, name + ",7\n");
    const RunResult listing = Run({"--listing", name});
    EXPECT_EQ(SplitLines(listing.out).at(0), "******* 顧客.cbl *******");
}

TEST_F(CountToolTest, UnexpectedErrorShowsTheEngineMessage) {
    const RunResult r = Run({"--settings", "start-column-zero.ini", "welcome.cbl"});
    EXPECT_EQ(r.status, 3);
    // The stop box of Step 2, first line copied from the engine's text.
    EXPECT_NE(r.err.find("予期せぬエラーが発生しました"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(CountToolTest, EngineMessagesGoToStandardErrorAsUtf8LinesEndedByLf) {
    // Each box is "Zembro: " and its text, whose line breaks (CR LF, or the lone CR of the stop
    // box of Step 2) become LF, and one LF after it; nothing else is written.
    const auto utf8 = [](std::u16string_view text) {
        return zembro::platform::Utf8FromUtf16(text);
    };
    using namespace zembro::texts;
    const RunResult stop = Run({"--settings", "start-column-zero.ini", "welcome.cbl"});
    EXPECT_EQ(stop.err, "Zembro: " + utf8(kTextUnexpectedError) + "\n( " + std::to_string(EINVAL) +
                            " )" + utf8(kTextStartColumnBelowOne) + " (0)\n");
    const RunResult rejected = Run({"rejected.cbl"});
    EXPECT_EQ(rejected.err,
              "Zembro: " + utf8(kTextCountMayBeWrong1) + "\n" + utf8(kTextCountMayBeWrong2) + "\n");

    std::ostringstream messages;
    zembro::count::CountHost host(u"", messages);
    host.ShowMessage(u"one\rtwo\r\nthree\n\rfour", zembro::MessageIcon::Warning,
                     zembro::MessageButtons::Ok);
    // The boxes of a count are written when it ends.
    host.WriteMessages(false);
    EXPECT_EQ(messages.str(), "Zembro: one\ntwo\nthree\n\nfour\n");

    // After a count that failed, the warning that its total may be wrong is left out: the
    // failure has been told, and it was no rejected line.
    messages.str("");
    const std::u16string mayBeWrong =
        std::u16string(kTextCountMayBeWrong1) + u"\r\n" + std::u16string(kTextCountMayBeWrong2);
    for (const bool failed : {true, false}) {
        host.ShowMessage(u"failed", zembro::MessageIcon::Warning, zembro::MessageButtons::Ok);
        host.ShowMessage(mayBeWrong, zembro::MessageIcon::Warning, zembro::MessageButtons::Ok);
        host.WriteMessages(failed);
    }
    EXPECT_EQ(messages.str(),
              "Zembro: failed\nZembro: failed\nZembro: " + utf8(kTextCountMayBeWrong1) + "\n" +
                  utf8(kTextCountMayBeWrong2) + "\n");
}

TEST_F(CountToolTest, HelpAndVersion) {
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zembro-count", 0), 0u) << help.out;
    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zembro-count 2.3.0\n");
}

// Fields of one CSV row (RFC 4180 quoting), for reading the tool's output back.
std::vector<std::string> SplitCsvRow(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char ch = row[i];
        if (quoted && ch == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += ch;
        }
    }
    return fields;
}

constexpr const char* kLayoutHeader = "file,line,level,name,kind,usage,picture,position,length,"
                                      "end,occurs,total,redefines,counted,note,copybook";

// The CSV rows of one file after the header, in order.
struct LayoutCase {
    const char* file;
    std::vector<std::string> rows;
};

// The comparison with the compiler rules annotates the rows of the same walk that it counts:
// the entries the note on standard error counts are the entries whose rows say what the
// compiler rules give them, the SIGN LEADING SEPARATE one too.
TEST_F(CountToolTest, LayoutNotesNameEveryEntryTheCompilerNoteCounts) {
    const RunResult r = Run({"--layout", "lower-case.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("note: 4 entries are counted otherwise"), std::string::npos) << r.err;
    std::vector<std::string> annotated;
    for (const std::string& line : SplitLines(r.out)) {
        const std::vector<std::string> fields = SplitCsvRow(line);
        ASSERT_EQ(fields.size(), 16u) << line;
        if (fields[14].find("compiler rules: ") != std::string::npos) {
            annotated.push_back(fields[3]);
        }
    }
    EXPECT_EQ(annotated, (std::vector<std::string>{"l-name", "L-CODE", "L-PTR", "L-SIGN"}));
}

// A JSON line gives its total before its entries, so a large layout's entries wait in a
// temporary file of their own under TMPDIR, which leaves nothing behind; where that file cannot
// be made, the file's count fails with a message and no line, and CSV, written as the rows
// come, needs no such file.
TEST_F(CountToolTest, LayoutJsonOfManyEntriesWaitsInATemporaryFile) {
    std::string source;
    constexpr int kEntries = 20000; // well over a megabyte of entries
    for (int i = 0; i < kEntries; ++i) {
        source += "000010 01  A" + std::to_string(i) + " PIC X(5).\r\n";
    }
    WriteFileBytes(dir_ / "many.cbl", source);
    const RunResult json = Run({"--layout", "--format", "json", "many.cbl", "welcome.cbl"});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> lines = SplitLines(json.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0].rfind("{\"file\":\"many.cbl\",\"rules\":\"classic\",\"total\":100000,"
                       "\"listingTotal\":100000,\"errorSeen\":false,\"entries\":[{\"line\":1,",
                       0),
        0u)
        << lines[0].substr(0, 200);
    std::size_t entries = 0;
    for (std::size_t at = lines[0].find("{\"line\":"); at != std::string::npos;
         at = lines[0].find("{\"line\":", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, static_cast<std::size_t>(kEntries));
    EXPECT_NE(lines[0].find("\"name\":\"A19999\",\"kind\":\"elementary\""), std::string::npos);
    EXPECT_TRUE(lines[0].ends_with("\"copybook\":null}]}"))
        << lines[0].substr(lines[0].size() - 80);
    EXPECT_EQ(lines[1].rfind("{\"file\":\"welcome.cbl\",", 0), 0u) << lines[1];
    EXPECT_FALSE(HasLeftovers());

    fs::remove_all(dir_ / "tmp"); // TMPDIR names a folder that is not there
    const RunResult failed = Run({"--layout", "--format", "json", "many.cbl", "welcome.cbl"});
    EXPECT_EQ(failed.status, 3);
    EXPECT_EQ(failed.out, lines[1] + "\n"); // the small one's entries stay in memory
    EXPECT_NE(failed.err.find((dir_ / "tmp").string() +
                              "/zembro-spill.XXXXXX: cannot create the temporary file: No such "
                              "file or directory\n"),
              std::string::npos)
        << failed.err;
    const RunResult csv = Run({"--layout", "many.cbl"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(SplitLines(csv.out).size(), static_cast<std::size_t>(kEntries) + 1);
    fs::create_directories(dir_ / "tmp");
}

TEST_F(CountToolTest, LayoutCsvFollowsTheWalk) {
    const LayoutCase cases[] = {
        {"welcome.cbl",
         {"welcome.cbl,1,1,WORK-AREA,group,,,1,22,22,1,22,,true,",
          "welcome.cbl,2,3,WK-AAA,elementary,DISPLAY,X(5),1,5,5,1,5,,true,",
          "welcome.cbl,3,3,WK-BBB,elementary,DISPLAY,X(4),6,4,9,3,12,,true,",
          "welcome.cbl,4,3,WK-CCC,elementary,COMP-3,S9(9),18,5,22,1,5,,true,"}},
        {"nested.cbl",
         {"nested.cbl,1,1,TBL,group,,,1,25,25,1,25,,true,",
          "nested.cbl,2,5,ROW,group,,,1,8,8,3,24,,true,",
          "nested.cbl,3,10,CELL,group,,,1,2,2,4,8,,true,",
          "nested.cbl,4,15,FLD,elementary,DISPLAY,X(2),1,2,2,1,2,,true,",
          "nested.cbl,5,5,NXT,elementary,DISPLAY,X,25,1,25,1,1,,true,"}},
        // The redefinition lies over A, sized by its pictures, and is not counted.
        {"redefines.cbl",
         {"redefines.cbl,1,1,REC,group,,,1,7,7,1,7,,true,",
          "redefines.cbl,2,5,A,elementary,DISPLAY,X(4),1,4,4,1,4,,true,",
          "redefines.cbl,3,5,B,redefines,,,1,4,4,1,4,A,false,\"redefines A: its bytes are "
          "counted once, in the area it redefines\"",
          "redefines.cbl,4,10,B1,redefines,DISPLAY,X(2),1,2,2,1,2,,false,inside the "
          "redefinition B: not counted",
          "redefines.cbl,5,10,B2,redefines,DISPLAY,X(2),3,2,4,1,2,,false,inside the "
          "redefinition B: not counted",
          "redefines.cbl,6,5,C,elementary,DISPLAY,9(3),5,3,7,1,3,,true,"}},
        {"two-records.cbl",
         {"two-records.cbl,1,1,R1,group,,,1,3,3,1,3,,true,",
          "two-records.cbl,2,5,F1,elementary,DISPLAY,X(3),1,3,3,1,3,,true,",
          "two-records.cbl,3,1,R2,group,,,4,4,7,1,4,,true,",
          "two-records.cbl,4,5,F2,elementary,DISPLAY,X(2),4,2,5,2,4,,true,"}},
        // The walk stops at a level that reads as 0; the entries from there on are listed,
        // not counted.
        {"level-zero.cbl",
         {"level-zero.cbl,1,1,R,group,,,1,2,2,1,2,,true,",
          "level-zero.cbl,2,5,F,elementary,DISPLAY,X(2),1,2,2,1,2,,true,",
          "level-zero.cbl,3,0,BAD,elementary,,X,,,,1,,,false,its level reads as 0: the classic "
          "rules stop here and count nothing from here on",
          "level-zero.cbl,4,5,G,elementary,,X,,,,1,,,false,after an entry whose level reads as "
          "0: not counted"}},
        {"quoting.cbl",
         {"quoting.cbl,1,1,R,group,,,1,3,3,1,3,,true,",
          "quoting.cbl,2,5,\"A,B\",elementary,DISPLAY,X(2),1,2,2,1,2,,true,",
          "quoting.cbl,3,5,\"Q\"\"T\",elementary,DISPLAY,X,3,1,3,1,1,,true,"}},
        // Condition names and renames take no storage; the classic rules leave a lower-case
        // picture and an item without a picture unsized, and say why; the comparison says
        // what the compiler rules give each entry they count otherwise.
        {"conditions.cbl",
         {"conditions.cbl,1,1,R,group,,,1,5,5,1,5,,true,",
          "conditions.cbl,2,5,FLAG,elementary,DISPLAY,X,1,1,1,1,1,,true,",
          "conditions.cbl,3,88,FLAG-ON,condition,,,,,,1,,,false,",
          "conditions.cbl,4,5,low,elementary,,x(3),2,,,1,,,false,no PICTURE clause the classic "
          "rules read: no bytes; compiler rules: 3 bytes as DISPLAY",
          "conditions.cbl,5,5,IX,elementary,,,2,,,1,,,false,USAGE INDEX without a PICTURE "
          "clause: the classic rules give it no bytes; compiler rules: 4 bytes as INDEX",
          "conditions.cbl,6,5,AMT,elementary,DISPLAY,S9(4),2,4,5,1,4,,true,compiler rules: 2 "
          "bytes as COMP-5",
          "conditions.cbl,7,66,ALIAS,renames,,,,,,1,,,false,"}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult r = Run({"--layout", c.file});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected = {kLayoutHeader};
        for (const std::string& row : c.rows) {
            expected.push_back(row + ","); // an entry of the file itself: no copybook
        }
        EXPECT_EQ(SplitLines(r.out), expected);
        EXPECT_EQ(r.out.size() - r.out.find_last_of('\n'), 1u); // ends with a record end
        // The counted records' totals add up to what the plain run counts.
        long long recordBytes = 0;
        for (const std::string& row : c.rows) {
            const std::vector<std::string> fields = SplitCsvRow(row + ",");
            ASSERT_EQ(fields.size(), 16u) << row;
            if (fields[2] == "1" && fields[13] == "true") {
                recordBytes += std::stoll(fields[11]);
            }
        }
        EXPECT_EQ(Run({c.file}).out,
                  std::string(c.file) + "," + std::to_string(recordBytes) + "\n");
    }
}

TEST_F(CountToolTest, LayoutOfSeveralFilesHasOneHeader) {
    const RunResult r = Run({"--layout", "two-records.cbl", "missing.cbl", "welcome.cbl"});
    EXPECT_EQ(r.status, 2); // the missing file is reported, the others laid out
    EXPECT_NE(r.err.find("missing.cbl"), std::string::npos) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 9u) << r.out;
    EXPECT_EQ(lines[0], kLayoutHeader);
    EXPECT_EQ(lines[1].rfind("two-records.cbl,1,1,R1,", 0), 0u);
    EXPECT_EQ(lines[5], "welcome.cbl,1,1,WORK-AREA,group,,,1,22,22,1,22,,true,,");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 9);

    const RunResult json = Run({"--layout", "--format", "json", "welcome.cbl", "nested.cbl"});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> objects = SplitLines(json.out);
    ASSERT_EQ(objects.size(), 2u) << json.out;
    EXPECT_EQ(objects[0].rfind("{\"file\":\"welcome.cbl\",\"rules\":\"classic\",\"total\":22,"
                               "\"listingTotal\":22,\"errorSeen\":false,\"entries\":[{\"line\":1,",
                               0),
              0u)
        << objects[0];
    EXPECT_EQ(objects[1].rfind("{\"file\":\"nested.cbl\",\"rules\":\"classic\",\"total\":25,", 0),
              0u)
        << objects[1];
}

TEST_F(CountToolTest, LayoutLinesAreThoseOfTheFileOrThePastedText) {
    // A loaded file has two header lines in front of it; pasted text has none. Both give the
    // line of the source itself.
    std::string pasted = Fixture("redefines.cbl");
    pasted.erase(std::remove(pasted.begin(), pasted.end(), '\r'), pasted.end());
    const RunResult fromFile = Run({"--layout", "redefines.cbl"});
    const RunResult fromPaste = Run({"--layout", "-"}, pasted);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    ASSERT_EQ(fromPaste.status, 0) << fromPaste.err;
    const std::vector<std::string> fileLines = SplitLines(fromFile.out);
    const std::vector<std::string> pasteLines = SplitLines(fromPaste.out);
    ASSERT_EQ(fileLines.size(), 7u);
    ASSERT_EQ(pasteLines.size(), fileLines.size());
    for (std::size_t i = 1; i < fileLines.size(); ++i) {
        std::vector<std::string> fileFields = SplitCsvRow(fileLines[i]);
        const std::vector<std::string> pasteFields = SplitCsvRow(pasteLines[i]);
        EXPECT_EQ(fileFields[1], std::to_string(i)) << fileLines[i];
        EXPECT_EQ(pasteFields[0], "-");
        fileFields[0] = "-";
        EXPECT_EQ(fileFields, pasteFields);
    }
}

TEST_F(CountToolTest, FileNamesAreQuotedAndKeptValidUtf8) {
    // A comma in a name is quoted in the totals and the layout; a name that is not UTF-8 (one
    // in code page 932) is decoded as the header line decodes it, so its CSV and JSON stay
    // valid, and the JSON carries its bytes as well.
    const std::string commaName = "a,\"b\".cbl";
    const std::string cp932Name = "\x8d\x80\x96\xda.cbl"; // 項目.cbl in code page 932
    WriteFileBytes(dir_ / commaName, Fixture("welcome.cbl"));
    WriteFileBytes(dir_ / cp932Name, Fixture("welcome.cbl"));

    const RunResult totals = Run({commaName, "welcome.cbl"});
    EXPECT_EQ(totals.status, 0) << totals.err;
    EXPECT_EQ(totals.out, "\"a,\"\"b\"\".cbl\",22\nwelcome.cbl,22\n");

    const RunResult csv = Run({"--layout", commaName, cp932Name});
    EXPECT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> lines = SplitLines(csv.out);
    ASSERT_EQ(lines.size(), 9u) << csv.out;
    EXPECT_EQ(SplitCsvRow(lines[1])[0], commaName);
    const std::string decoded = "\xe9\xa0\x85\xe7\x9b\xae.cbl"; // 項目.cbl
    EXPECT_EQ(SplitCsvRow(lines[5])[0], decoded);

    const RunResult json = Run({"--layout", "--format=json", cp932Name, commaName});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> objects = SplitLines(json.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(
        objects[0].rfind("{\"file\":\"" + decoded + "\",\"file_bytes\":\"8d8096da2e63626c\",", 0),
        0u)
        << objects[0];
    EXPECT_EQ(objects[1].rfind("{\"file\":\"a,\\\"b\\\".cbl\",", 0), 0u) << objects[1];
    EXPECT_EQ(json.out.find("\x8d"), std::string::npos);
}

TEST_F(CountToolTest, LayoutSizesSaturateLikeTheCount) {
    // 10^20 repeats and two occurrences pass the 64-bit range: every figure stops at its end,
    // as the count's own total does, and none wraps below zero.
    const RunResult r =
        Run({"--layout", "-"}, "       01 A PIC X(99999999999999999999) OCCURS 2.\n");
    EXPECT_EQ(r.status, 1); // the count warns that its total is beyond 32 bits
    EXPECT_NE(r.err.find("9223372036854775807"), std::string::npos) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[1], "-,1,1,A,elementary,DISPLAY,X(99999999999999999999),1,"
                        "9223372036854775807,9223372036854775807,2,9223372036854775807,,true,a "
                        "size beyond 32 bits,");

    // Tables that occur no times take no bytes, even when one occurrence has stopped at the
    // 64-bit end: the entry after them starts right after A, in the layout and the listing.
    const std::string tables = "       01 R.\n"
                               "           05 A PIC X.\n"
                               "           05 T OCCURS 0.\n"
                               "             10 U OCCURS 0.\n"
                               "               15 V PIC X(99999999999999999999) OCCURS 2.\n"
                               "           05 N PIC X.\n";
    const RunResult layout = Run({"--layout", "-"}, tables);
    const std::vector<std::string> rows = SplitLines(layout.out);
    ASSERT_EQ(rows.size(), 7u) << layout.out;
    EXPECT_EQ(rows[1], "-,1,1,R,group,,,1,2,2,1,2,,true,,");
    EXPECT_EQ(rows[3], "-,3,5,T,group,,,2,0,1,0,0,,true,,");
    EXPECT_EQ(rows[4], "-,4,10,U,group,,,2,9223372036854775807,9223372036854775807,0,0,,true,,");
    EXPECT_EQ(rows[6], "-,6,5,N,elementary,DISPLAY,X,2,1,2,1,1,,true,,");
    const RunResult listing = Run({"--listing", "-"}, tables);
    const std::vector<std::string> listed = SplitLines(listing.out);
    ASSERT_GE(listed.size(), 6u) << listing.out;
    EXPECT_EQ(listed[5].substr(72), "         2");
}

TEST_F(CountToolTest, ControlCharactersOfAFileNameNeverReachTheCountedText) {
    // A CR in the name would start a line of its own in the header line: one that is counted.
    const std::string name = "a\r000010 01  EVIL PIC X(100).\r";
    WriteFileBytes(dir_ / name, "000010 01  A PIC X(3).\r\n");
    const RunResult totals = Run({name});
    EXPECT_EQ(totals.status, 0) << totals.err;
    EXPECT_EQ(totals.out, "\"" + name + "\",3\n");

    const RunResult listing = Run({"--listing", name});
    const std::vector<std::string> lines = SplitLines(listing.out);
    ASSERT_EQ(lines.size(), 4u) << listing.out;
    EXPECT_EQ(lines[0], "******* a\\x0D000010 01  EVIL PIC X(100).\\x0D *******");
    EXPECT_EQ(lines[2].substr(72), "         1");

    const RunResult layout = Run({"--layout", name, "welcome.cbl"});
    EXPECT_EQ(layout.status, 0) << layout.err;
    const std::vector<std::string> rows = SplitLines(layout.out);
    ASSERT_EQ(rows.size(), 6u) << layout.out;
    EXPECT_EQ(rows[1], "a\\x0D000010 01  EVIL PIC X(100).\\x0D,1,1,A,elementary,DISPLAY,X(3),1,3,"
                       "3,1,3,,true,,");
    EXPECT_EQ(layout.out.find("EVIL,"), std::string::npos);
}

TEST_F(CountToolTest, LayoutJsonTotalIsTheWalksWithTheListingTotalBeside) {
    const RunResult r = Run({"--layout", "--format=json", "-"},
                            "       01 A PIC X(9999999999).\n       01 B PIC X(2).\n");
    EXPECT_EQ(r.status, 1); // beyond 32 bits
    EXPECT_EQ(r.out.rfind("{\"file\":\"-\",\"rules\":\"classic\",\"total\":10000000001,"
                          "\"listingTotal\":2147483647,",
                          0),
              0u)
        << r.out;
}

// The cells of a CSV as a spreadsheet's reader sees them: Python's csv module, after the UTF-8
// byte order mark. Prints one line per cell: its row, its column and the cell in repr().
std::string CsvCellsThroughPython(const fs::path& csv) {
    const std::string script = "import csv,sys\n"
                               "raw=open(sys.argv[1],'rb').read()\n"
                               "print('bom' if raw.startswith(b'\\xef\\xbb\\xbf') else 'nobom')\n"
                               "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',"
                               "newline='')))\n"
                               "for i,row in enumerate(rows):\n"
                               "  for j,cell in enumerate(row):\n"
                               "    print(i,rows[0][j],repr(cell))\n";
    WriteFileBytes(csv.parent_path() / "cells.py", script);
    const std::string command = "python3 " + ShellQuote((csv.parent_path() / "cells.py").string()) +
                                " " + ShellQuote(csv.string()) + " >" +
                                ShellQuote((csv.parent_path() / "cells.txt").string());
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadFileBytes(csv.parent_path() / "cells.txt");
}

TEST_F(CountToolTest, SpreadsheetCsvCellsNeverStartAFormula) {
    const std::string name = "=1+2.cbl";
    WriteFileBytes(dir_ / name, "000010 01  =SUM(7;8).\r\n"
                                "000020     05  @LINK PIC +ZZ9.\r\n"
                                "000030     05  -AMT  PIC -9(5).\r\n"
                                "000040     05  +B REDEFINES -AMT PIC X(6).\r\n");
    const RunResult safe = Run({"--layout", "--spreadsheet", name});
    EXPECT_EQ(safe.status, 0) << safe.err;
    WriteFileBytes(dir_ / "safe.csv", safe.out);
    const std::string cells = CsvCellsThroughPython(dir_ / "safe.csv");
    EXPECT_EQ(cells.rfind("bom\n", 0), 0u) << cells;
    for (const std::string expected :
         {"1 file \"'=1+2.cbl\"", "1 name \"'=SUM(7;8)\"", "2 name \"'@LINK\"",
          "2 picture \"'+ZZ9\"", "3 name \"'-AMT\"", "3 picture \"'-9(5)\"", "4 name \"'+B\"",
          "4 redefines \"'-AMT\"", "3 position '5'", "2 line '2'"}) {
        EXPECT_NE(cells.find("\n" + expected + "\n"), std::string::npos) << expected << cells;
    }
    // No text cell starts with what a spreadsheet runs.
    const std::regex runs("^\\d+ \\w+ [\"'][=+\\-@\\t\\r]");
    for (const std::string& line : SplitLines(cells)) {
        EXPECT_FALSE(std::regex_search(line, runs)) << line;
    }

    // For programs, the cells stay as written and no mark comes first.
    const RunResult plain = Run({"--layout", name});
    WriteFileBytes(dir_ / "plain.csv", plain.out);
    const std::string raw = CsvCellsThroughPython(dir_ / "plain.csv");
    EXPECT_EQ(raw.rfind("nobom\n", 0), 0u) << raw;
    EXPECT_NE(raw.find("\n1 name '=SUM(7;8)'\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\n2 picture '+ZZ9'\n"), std::string::npos) << raw;

    EXPECT_EQ(Run({"--spreadsheet", name}).status, 2);
    EXPECT_EQ(Run({"--layout", "--format=json", "--spreadsheet", name}).status, 2);
}

// COPY under the compiler rules: the including file's folder first, then each -I folder in
// order; a copybook in UTF-8 copied into a code page 932 file; a missing one rejected.
TEST_F(CountToolTest, CopybooksAreFoundInTheFileFolderThenInEachIFolder) {
    fs::create_directories(dir_ / "prog");
    fs::create_directories(dir_ / "lib1");
    fs::create_directories(dir_ / "lib2" / "SUB");
    fs::create_directories(dir_ / "lib0");
    // 顧客 in code page 932 in a comment of the program.
    WriteFileBytes(dir_ / "prog" / "main.cbl", "      * \x8c\xda\x8b\x71\r\n"
                                               "       01  R.\r\n"
                                               "           COPY NEAR.\r\n"
                                               "           COPY FAR.\r\n"
                                               "           COPY DEEP OF SUB.\r\n"
                                               "           COPY TEXT.\r\n");
    WriteFileBytes(dir_ / "prog" / "NEAR.cpy", "           05  N1  PIC X(2).\r\n");
    WriteFileBytes(dir_ / "lib1" / "NEAR.cpy", "           05  N1  PIC X(50).\r\n");
    WriteFileBytes(dir_ / "lib2" / "FAR.cpy", "           05  F1  PIC X(3).\r\n");
    WriteFileBytes(dir_ / "lib2" / "SUB" / "DEEP.cbl", "           05  D1  PIC X(4).\r\n");
    // 'エラー' in UTF-8: the copybook is read as a UTF-8 file, counted as code page 932.
    WriteFileBytes(dir_ / "lib1" / "TEXT.cpy",
                   "           05  T1  PIC X(6) VALUE '\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc'.\r\n");
    const RunResult r =
        Run({"--rules", "compiler", "-I", "lib1", "-Ilib2", "--layout", "prog/main.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = SplitLines(r.out);
    ASSERT_EQ(rows.size(), 6u) << r.out;
    EXPECT_EQ(rows[1], "prog/main.cbl,2,1,R,group,,,1,15,15,1,15,,true,,");
    EXPECT_EQ(rows[2],
              "prog/main.cbl,1,5,N1,elementary,DISPLAY,X(2),1,2,2,1,2,,true,,prog/NEAR.cpy");
    EXPECT_EQ(rows[3],
              "prog/main.cbl,1,5,F1,elementary,DISPLAY,X(3),3,3,5,1,3,,true,,lib2/FAR.cpy");
    EXPECT_EQ(rows[4],
              "prog/main.cbl,1,5,D1,elementary,DISPLAY,X(4),6,4,9,1,4,,true,,lib2/SUB/DEEP.cbl");
    EXPECT_EQ(rows[5],
              "prog/main.cbl,1,5,T1,elementary,DISPLAY,X(6),10,6,15,1,6,,true,,lib1/TEXT.cpy");
    EXPECT_EQ(Run({"--rules", "compiler", "-I", "lib1", "-I", "lib2", "prog/main.cbl"}).out,
              "prog/main.cbl,15\n");

    // The settings' OptCopyPath folders come after the -I folders.
    WriteFileBytes(dir_ / "copy.ini", "[Option]\r\nOptCopyPath=lib1; lib2\r\n");
    EXPECT_EQ(Run({"--rules", "compiler", "--settings", "copy.ini", "prog/main.cbl"}).out,
              "prog/main.cbl,15\n");
    WriteFileBytes(dir_ / "lib0" / "FAR.cpy", "           05  F1  PIC X(30).\r\n");
    EXPECT_EQ(
        Run({"--rules", "compiler", "--settings", "copy.ini", "-I", "lib0", "prog/main.cbl"}).out,
        "prog/main.cbl,42\n");

    // Without the folders FAR, DEEP and TEXT are missing: rejected lines, the rest counted.
    const RunResult missing = Run({"--rules", "compiler", "prog/main.cbl"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "prog/main.cbl,2\n");
    const RunResult log = Run({"--rules", "compiler", "--log", "-I", "lib1", "prog/main.cbl"});
    EXPECT_NE(log.out.find("ERR理由 ｺﾋﾟｰ句 FAR が見つかりません。探したﾌｫﾙﾀﾞ: prog; lib1。"),
              std::string::npos)
        << log.out;
    EXPECT_EQ(Run({"-I"}).status, 2);
}

TEST_F(CountToolTest, LayoutJsonCarriesTotalsAndNulls) {
    const RunResult r = Run({"--layout", "--format", "json", "redefines.cbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string entry = "{\"line\":%,\"level\":%,\"name\":\"%\",\"kind\":\"%\",\"usage\":%,"
                              "\"picture\":%,\"position\":%,\"length\":%,\"end\":%,\"occurs\":1,"
                              "\"total\":%,\"redefines\":%,\"counted\":%,\"note\":%,"
                              "\"copybook\":null}";
    const auto fill = [&](const std::vector<std::string>& values) {
        std::string out;
        std::size_t next = 0;
        for (const char ch : entry) {
            out += ch == '%' ? values.at(next++) : std::string(1, ch);
        }
        return out;
    };
    const std::string note = "inside the redefinition B: not counted";
    const std::string expected =
        "{\"file\":\"redefines.cbl\",\"rules\":\"classic\",\"total\":7,\"listingTotal\":7,"
        "\"errorSeen\":false,"
        "\"entries\":[" +
        fill({"1", "1", "REC", "group", "null", "null", "1", "7", "7", "7", "null", "true",
              "null"}) +
        "," +
        fill({"2", "5", "A", "elementary", "\"DISPLAY\"", "\"X(4)\"", "1", "4", "4", "4", "null",
              "true", "null"}) +
        "," +
        fill({"3", "5", "B", "redefines", "null", "null", "1", "4", "4", "4", "\"A\"", "false",
              "\"redefines A: its bytes are counted once, in the area it redefines\""}) +
        "," +
        fill({"4", "10", "B1", "redefines", "\"DISPLAY\"", "\"X(2)\"", "1", "2", "2", "2", "null",
              "false", "\"" + note + "\""}) +
        "," +
        fill({"5", "10", "B2", "redefines", "\"DISPLAY\"", "\"X(2)\"", "3", "2", "4", "2", "null",
              "false", "\"" + note + "\""}) +
        "," +
        fill({"6", "5", "C", "elementary", "\"DISPLAY\"", "\"9(3)\"", "5", "3", "7", "3", "null",
              "true", "null"}) +
        "]}\n";
    EXPECT_EQ(r.out, expected);

    const RunResult rejected = Run({"--layout", "--format=json", "rejected.cbl"});
    EXPECT_EQ(rejected.status, 1);
    EXPECT_EQ(rejected.out.rfind("{\"file\":\"rejected.cbl\",\"rules\":\"classic\",\"total\":3,"
                                 "\"listingTotal\":3,\"errorSeen\":true,",
                                 0),
              0u)
        << rejected.out;
}

} // namespace

namespace {

// One field as both sides see it: level, name, length of one occurrence, offset in its record.
struct FieldPlace {
    int level;
    std::string name;
    long long length;
    long long offset;
    bool operator==(const FieldPlace&) const = default;
};

void PrintTo(const FieldPlace& f, std::ostream* os) {
    *os << f.level << ' ' << f.name << " len " << f.length << " at " << f.offset;
}

TEST_F(CountToolTest, LayoutPositionsAgreeWithGnuCobol) {
    if (std::system("command -v cobc >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "cobc is not installed";
    }
    // The copybook as the working storage of a fixed-format program.
    std::string copybook = Fixture("crosscheck.cpy");
    copybook.erase(std::remove(copybook.begin(), copybook.end(), '\r'), copybook.end());
    WriteFileBytes(dir_ / "xcheck.cbl", "       IDENTIFICATION DIVISION.\n"
                                        "       PROGRAM-ID. XCHECK.\n"
                                        "       DATA DIVISION.\n"
                                        "       WORKING-STORAGE SECTION.\n" +
                                            copybook +
                                            "       PROCEDURE DIVISION.\n"
                                            "           STOP RUN.\n");
    const std::string compile =
        ShellCommandIn(dir_, "cobc -std=ibm -C -fdump=ALL -o xcheck.c xcheck.cbl 2>/dev/null");
    ASSERT_EQ(std::system(compile.c_str()), 0);

    // cob_dump_field_ext (level, "NAME", COB_SET_FLD(f0, length, b_N + offset, ...
    std::vector<FieldPlace> expected;
    const std::string generated = Fixture("xcheck.c");
    const std::regex dump(
        R"re(cob_dump_field(?:_ext)?\s*\(\s*(\d+),\s*"([^"]+)",\s*COB_SET_FLD\(\w+,\s*(\d+),\s*b_\d+(?:\s*\+\s*(\d+))?)re");
    for (auto it = std::sregex_iterator(generated.begin(), generated.end(), dump);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        expected.push_back(
            {std::stoi(m[1]), m[2], std::stoll(m[3]), m[4].matched ? std::stoll(m[4]) : 0});
    }
    ASSERT_GT(expected.size(), 10u);

    const RunResult r = Run({"--layout", "crosscheck.cpy"});
    ASSERT_EQ(r.status, 0) << r.err;
    // cobc lists neither condition names nor redefining entries; each record starts at 0.
    std::vector<FieldPlace> actual;
    long long recordPosition = 1;
    const std::vector<std::string> lines = SplitLines(r.out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = SplitCsvRow(lines[i]);
        ASSERT_EQ(f.size(), 16u) << lines[i];
        if (f[4] == "redefines" || f[4] == "condition") {
            continue;
        }
        const long long position = std::stoll(f[7]);
        if (f[2] == "1") {
            recordPosition = position;
        }
        actual.push_back({std::stoi(f[2]), f[3], std::stoll(f[8]), position - recordPosition});
    }
    EXPECT_EQ(actual, expected);
}

// Text that is hard to convert in pieces: line ends of every kind, a double-byte character,
// a lead byte before a line end or at the end, bytes that decode to nothing, NULs (where the
// listing ends), a CR LF just before that NUL or at the very end.
std::vector<std::string> TrickyCp932Texts() {
    using namespace std::string_literals;
    return {
        ""s,
        "abc"s,
        "abc\r\n"s,
        "abc\r\n\r\n"s,
        "a\r"s,
        "a\r\r\n"s,
        "\r\n"s,
        "\n"s,
        "a\rb\nc\r\nd\n\re"s,
        "000010 01  \x93\xfa\x96{.\r\n000020 05 \x82\xa0 PIC N.\r\n"s,
        "\x95\x5c\x81\x40\xed\x40\xfa\x5c\x87\x40\r\n"s,
        "abc\x93\r\nxyz\x82\n\x93"s,
        "\x93\x93\xfa\x93\x30\x81\x7f\x81\r"s,
        "\x80\xa0\xfd\xfe\xff\xb1\xb2\xdf\r\n"s,
        "ab\r\n\0cd\r\n"s,
        "\0"s,
        "ab\r\n\0"s,
        "ab\r\0\r\n"s,
        "\x93\0xyz\r\n"s,
        "\x81\r\n\x82\xa0\x82\xa2\0\x82\xa4"s,
        // Runs of ASCII longer than a scan's step around Japanese with trail bytes in the
        // ASCII range.
        "000010*    COMMENT-TEXT-LONGER-THAN-SIXTEEN \x93\xfa\x96{\x8c\xea\x82\xcc\x95\x5c"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xb1\xb2\xb3"
        "abcdefghijklmnopqrstuvwxyz\x81\x40\r\n"s,
    };
}

// The converted text of pieces, given as cut.
std::string ConvertPieces(zembro::count::Utf8TextOutput::Form form,
                          const std::vector<std::string_view>& pieces) {
    std::string out;
    zembro::count::Utf8TextOutput output(form, [&out](std::string_view utf8) { out += utf8; });
    for (const std::string_view piece : pieces) {
        output.Add(piece);
    }
    output.End();
    return out;
}

// The listing and the log converted as they come give exactly the bytes of the whole text
// converted at once, wherever the pieces are cut: at every byte, and a byte a piece.
TEST(Utf8TextOutput, PiecesCutAnywhereGiveTheWholeTextsConversion) {
    using Form = zembro::count::Utf8TextOutput::Form;
    std::vector<std::string> texts = TrickyCp932Texts();
    std::string all;
    for (const std::string& text : texts) {
        all += text;
    }
    texts.push_back(all);
    for (const std::string& text : texts) {
        const std::string listing = zembro::count::FormatListingText(zembro::ListingTextOf(text));
        const std::string log = zembro::count::FormatLogText(text);
        const std::string_view bytes(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::vector<std::string_view> pieces = {bytes.substr(0, cut), bytes.substr(cut)};
            EXPECT_EQ(ConvertPieces(Form::Listing, pieces), listing) << text << " cut at " << cut;
            EXPECT_EQ(ConvertPieces(Form::Log, pieces), log) << text << " cut at " << cut;
        }
        std::vector<std::string_view> bytewise;
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytewise.push_back(bytes.substr(i, 1));
        }
        EXPECT_EQ(ConvertPieces(Form::Listing, bytewise), listing) << text;
        EXPECT_EQ(ConvertPieces(Form::Log, bytewise), log) << text;
    }
    // The empty listing is one empty line; the empty log nothing.
    EXPECT_EQ(ConvertPieces(Form::Listing, {}), "\n");
    EXPECT_EQ(ConvertPieces(Form::Log, {}), "");
}

// The log's sink writes the converted log, and what it held back when it is closed.
TEST(Utf8TextOutput, TheLogSinkWritesTheConvertedLogAndEndsItOnClose) {
    std::string out;
    zembro::count::Utf8LogSink sink([&out](std::string_view utf8) { out += utf8; });
    EXPECT_FALSE(sink.Write("\x93\xfa \x96{\r"));
    EXPECT_EQ(out, "日 "); // the last character and the CR may belong with what follows
    EXPECT_FALSE(sink.Write("\n\x82"));
    EXPECT_FALSE(sink.Close());
    EXPECT_EQ(out, zembro::count::FormatLogText("\x93\xfa \x96{\r\n\x82"));
}

} // namespace
