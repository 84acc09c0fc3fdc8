// Files that cannot be created, written, read or closed, or whose disk is full: every one is
// named in a message, the run reports it, the user's text stays, and the next run works.
#include "engine/Engine.h"
#include "engine/EngineTexts.h"
#include "platform/Cp932.h"
#include "platform/FileLock.h"
#include "reliability/ReliabilitySupport.h"
#include "settings/SettingsIO.h"
#include "settings/clsIniFile.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/FakeSettingsWindow.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace zembro::reliability {
namespace {

using testing::FailingFiles;
using testing::FileOperation;

struct FaultCase {
    const char* label;
    std::string_view file;
    FileOperation operation;
    int code;
    bool debugMode; // the log and wkZembro.0021 exist only in logged runs
    bool batch;     // ZembroList.txt is written only in batch mode
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.label;
}

// The welcome example plus a line rejected for its indicator column, so Step 2 of a logged run
// writes wkZembro.0021.
const std::u16string kSourceWithRejection =
    std::u16string(kWelcomeSource) + u"\r\n000050/    03  WK-DDD   PIC X(3).";

class EngineFault : public FolderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EngineFault, IsNamedReportedAndTheNextRunWorks) {
    const FaultCase& fault = GetParam();
    const std::u16string text =
        fault.file == "wkZembro.0021" ? kSourceWithRejection : std::u16string(kWelcomeSource);
    RecordingHost host;
    host.sourceText = text;
    host.batchMode = fault.batch;
    host.batchPath = u"/src/A.CBL";
    EngineOptions options;
    FixedClock clock;
    platform::DiskFiles disk(folder_);
    FailingFiles files(disk);
    Engine engine(host, options, files, clock);
    engine.State().DebugMode = fault.debugMode;

    // The listing of a run without the fault, to compare with.
    const CountReport report = engine.StartCount();
    ASSERT_TRUE(host.messages.empty() || fault.file == "wkZembro.0021");
    ASSERT_EQ(report.total, kWelcomeTotal);
    const std::u16string listing = host.sourceText;
    const std::string listPath = PathOf("ZembroList.txt");
    std::filesystem::remove(listPath);

    files.FailOn(std::string(fault.file), fault.operation, fault.code);
    host.sourceText = text;
    host.messages.clear();
    host.closeCalls = 0;
    const CountReport failed = engine.StartCount();
    files.FailNothing();

    const std::u16string name = platform::Utf16FromUtf8(fault.file);
    if (fault.operation == FileOperation::Remove) {
        // A work file left behind is replaced by the next run; the count itself holds.
        EXPECT_EQ(failed.total, kWelcomeTotal);
        EXPECT_FALSE(failed.endProgram);
        EXPECT_FALSE(failed.fileFailed);
    } else {
        if (fault.file == "wkZembro.004" && fault.operation == FileOperation::Read) {
            // The result display has its own box: its text, a line break, the error number.
            const std::u16string expected = std::u16string(texts::kTextExpandFailed) + u"\r\n" +
                                            platform::Utf16FromUtf8(std::to_string(fault.code));
            ASSERT_FALSE(host.messages.empty());
            EXPECT_EQ(host.messages.front().text, expected);
            EXPECT_EQ(host.messages.front().icon, MessageIcon::Warning);
        } else {
            EXPECT_TRUE(HasMessageNaming(host, name)) << "no message names " << fault.file;
        }
        EXPECT_TRUE(failed.errorSeen || failed.endProgram);
        // The count is marked as not complete, so a caller never takes its total for a result.
        EXPECT_TRUE(failed.fileFailed || failed.endProgram);
        EXPECT_GE(failed.total, 0);
        if (failed.endProgram) {
            // Step 2's own failure: the stop box, then the end of the program.
            EXPECT_EQ(host.endProgramCalls, 1);
            EXPECT_EQ(host.messages.back().icon, MessageIcon::Critical);
        }
        if (fault.file.rfind("wkZembro.", 0) == 0) {
            EXPECT_EQ(host.sourceText, text) << "the user's text must stay";
        } else {
            // The log and the list do not touch the count: the listing is the usual one.
            EXPECT_TRUE(host.sourceText == text || host.sourceText == listing);
        }
    }

    // The next run, with nothing failing, works as if nothing had happened.
    host.sourceText = text;
    host.messages.clear();
    host.endProgramCalls = 0;
    std::filesystem::remove(listPath);
    const CountReport next = engine.StartCount();
    EXPECT_FALSE(next.endProgram);
    EXPECT_FALSE(next.fileFailed);
    EXPECT_EQ(next.total, kWelcomeTotal);
    EXPECT_EQ(host.sourceText, listing);
    EXPECT_TRUE(WorkFilesLeft().empty());
    if (fault.file != "wkZembro.0021") {
        EXPECT_TRUE(host.messages.empty());
        EXPECT_FALSE(next.errorSeen);
    }
    if (fault.batch) {
        EXPECT_EQ(ReadBytes(listPath), "/src/A.CBL,22\r\n");
    }
}

constexpr FaultCase kFaultCases[] = {
    {"capture_open", "wkZembro.001", FileOperation::Open, EACCES, false, false},
    {"capture_write", "wkZembro.001", FileOperation::Write, ENOSPC, false, false},
    {"capture_close", "wkZembro.001", FileOperation::Close, EIO, false, false},
    {"capture_read", "wkZembro.001", FileOperation::Read, EIO, false, false},
    {"capture_remove", "wkZembro.001", FileOperation::Remove, EACCES, false, false},
    {"entries_open", "wkZembro.002", FileOperation::Open, EACCES, false, false},
    {"entries_write", "wkZembro.002", FileOperation::Write, ENOSPC, false, false},
    {"entries_close", "wkZembro.002", FileOperation::Close, EIO, false, false},
    {"entries_read", "wkZembro.002", FileOperation::Read, EIO, false, false},
    {"entries_remove", "wkZembro.002", FileOperation::Remove, EACCES, false, false},
    {"starts_open", "wkZembro.003", FileOperation::Open, EACCES, false, false},
    {"starts_write", "wkZembro.003", FileOperation::Write, ENOSPC, false, false},
    {"starts_read", "wkZembro.003", FileOperation::Read, EIO, false, false},
    {"rejections_open", "wkZembro.0021", FileOperation::Open, EACCES, true, false},
    {"rejections_write", "wkZembro.0021", FileOperation::Write, ENOSPC, true, false},
    {"rejections_read", "wkZembro.0021", FileOperation::Read, EIO, true, false},
    {"listing_open", "wkZembro.004", FileOperation::Open, EACCES, false, false},
    {"listing_write", "wkZembro.004", FileOperation::Write, ENOSPC, false, false},
    {"listing_close", "wkZembro.004", FileOperation::Close, EIO, false, false},
    {"listing_read", "wkZembro.004", FileOperation::Read, EIO, false, false},
    {"listing_remove", "wkZembro.004", FileOperation::Remove, EACCES, false, false},
    {"log_open", "Zembro.log", FileOperation::Open, EACCES, true, false},
    {"log_write", "Zembro.log", FileOperation::Write, ENOSPC, true, false},
    {"log_close", "Zembro.log", FileOperation::Close, EIO, true, false},
    {"list_open", "ZembroList.txt", FileOperation::Open, EACCES, false, true},
    {"list_write", "ZembroList.txt", FileOperation::Write, ENOSPC, false, true},
    {"list_close", "ZembroList.txt", FileOperation::Close, EIO, false, true},
};

INSTANTIATE_TEST_SUITE_P(Files, EngineFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A batch count whose work files or log fail writes no list line: a line with the total of a
// count that did not complete (0 after a failed Step 1) would read as a real result.
class BatchFault : public FolderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BatchFault, WritesNoListLine) {
    const FaultCase& fault = GetParam();
    RecordingHost host;
    host.sourceText = std::u16string(kWelcomeSource);
    host.batchMode = true;
    host.batchPath = u"/src/A.CBL";
    EngineOptions options;
    FixedClock clock;
    platform::DiskFiles disk(folder_);
    FailingFiles files(disk);
    Engine engine(host, options, files, clock);
    engine.State().DebugMode = fault.debugMode;
    files.FailOn(std::string(fault.file), fault.operation, fault.code);
    const CountReport failed = engine.StartCount();
    files.FailNothing();
    EXPECT_TRUE(failed.fileFailed || failed.endProgram);
    EXPECT_FALSE(std::filesystem::exists(PathOf("ZembroList.txt")))
        << ReadBytes(PathOf("ZembroList.txt"));
    // The failure is told (a listing that cannot be read back by its error number alone).
    EXPECT_TRUE(fault.operation == FileOperation::Read
                    ? !host.messages.empty()
                    : HasMessageNaming(host, platform::Utf16FromUtf8(fault.file)));

    host.sourceText = std::u16string(kWelcomeSource);
    EXPECT_FALSE(engine.StartCount().fileFailed);
    EXPECT_EQ(ReadBytes(PathOf("ZembroList.txt")), "/src/A.CBL,22\r\n");
}

constexpr FaultCase kBatchFaultCases[] = {
    {"capture_write", "wkZembro.001", FileOperation::Write, ENOSPC, false, true},
    {"capture_open", "wkZembro.001", FileOperation::Open, ENOSPC, false, true},
    {"entries_write", "wkZembro.002", FileOperation::Write, ENOSPC, false, true},
    {"starts_write", "wkZembro.003", FileOperation::Write, ENOSPC, false, true},
    {"listing_write", "wkZembro.004", FileOperation::Write, ENOSPC, false, true},
    {"listing_read", "wkZembro.004", FileOperation::Read, EIO, false, true},
    {"log_write", "Zembro.log", FileOperation::Write, ENOSPC, true, true},
};

INSTANTIATE_TEST_SUITE_P(Files, BatchFault, ::testing::ValuesIn(kBatchFaultCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Under the compiler rules too, a work file that fails while Step 3 reads the entries or
// writes the listing leaves a count that is not complete: a caller must not take its total.
class CompilerRulesFault : public FolderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CompilerRulesFault, MarksTheCountNotComplete) {
    const FaultCase& fault = GetParam();
    RecordingHost host;
    host.sourceText = std::u16string(kWelcomeSource);
    EngineOptions options;
    options.OptCountRules = CountRules::Compiler;
    FixedClock clock;
    platform::DiskFiles disk(folder_);
    FailingFiles files(disk);
    Engine engine(host, options, files, clock);

    files.FailOn(std::string(fault.file), fault.operation, fault.code);
    const CountReport failed = engine.StartCount();
    files.FailNothing();
    EXPECT_TRUE(failed.fileFailed);
    EXPECT_TRUE(HasMessageNaming(host, platform::Utf16FromUtf8(fault.file)))
        << "no message names " << fault.file;
    EXPECT_EQ(host.sourceText, kWelcomeSource) << "the user's text must stay";

    host.messages.clear();
    const CountReport next = engine.StartCount();
    EXPECT_FALSE(next.fileFailed);
    EXPECT_EQ(next.total, kWelcomeTotal);
    EXPECT_TRUE(host.messages.empty());
}

constexpr FaultCase kStep3FaultCases[] = {
    {"entries_read", "wkZembro.002", FileOperation::Read, EIO, false, false},
    {"starts_read", "wkZembro.003", FileOperation::Read, EIO, false, false},
    {"listing_open", "wkZembro.004", FileOperation::Open, EACCES, false, false},
    {"listing_write", "wkZembro.004", FileOperation::Write, ENOSPC, false, false},
    {"listing_close", "wkZembro.004", FileOperation::Close, EIO, false, false},
};

INSTANTIATE_TEST_SUITE_P(Files, CompilerRulesFault, ::testing::ValuesIn(kStep3FaultCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A device node of the kind of /dev/full at the file's name gives the real ENOSPC of a full
// disk. (A link to /dev/full would not do: the program's files are never reached through one.)
class FullDisk : public FolderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FullDisk, IsNamedReportedAndTheNextRunWorks) {
    const FaultCase& fault = GetParam();
    struct stat full {};
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) {
        GTEST_SKIP() << "no /dev/full on this machine";
    }
    if (::mknod(PathOf(fault.file).c_str(), S_IFCHR | 0666, full.st_rdev) != 0) {
        GTEST_SKIP() << "a device node cannot be made here (it needs CAP_MKNOD)";
    }
    RecordingHost host;
    host.sourceText = std::u16string(kWelcomeSource);
    host.batchMode = fault.batch;
    host.batchPath = u"/src/A.CBL";
    EngineOptions options;
    FixedClock clock;
    platform::DiskFiles files(folder_);
    Engine engine(host, options, files, clock);
    engine.State().DebugMode = fault.debugMode;

    const CountReport outcome = engine.StartCount();
    EXPECT_TRUE(HasMessageNaming(host, platform::Utf16FromUtf8(fault.file)));
    EXPECT_TRUE(HasMessageNaming(host, u"No space left on device"));
    EXPECT_TRUE(outcome.errorSeen);
    EXPECT_FALSE(outcome.endProgram);
    if (fault.file.rfind("wkZembro.", 0) == 0) {
        EXPECT_EQ(host.sourceText, kWelcomeSource);
    }

    std::filesystem::remove(PathOf(fault.file));
    host.sourceText = std::u16string(kWelcomeSource);
    host.messages.clear();
    const CountReport report = engine.StartCount();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(report.errorSeen);
    EXPECT_EQ(report.total, kWelcomeTotal);
    EXPECT_NE(host.sourceText, kWelcomeSource);
    EXPECT_TRUE(WorkFilesLeft().empty());
}

constexpr FaultCase kFullDiskCases[] = {
    {"capture", "wkZembro.001", FileOperation::Write, ENOSPC, false, false},
    {"listing", "wkZembro.004", FileOperation::Write, ENOSPC, false, false},
    {"log", "Zembro.log", FileOperation::Write, ENOSPC, true, false},
    {"list", "ZembroList.txt", FileOperation::Write, ENOSPC, false, true},
};

INSTANTIATE_TEST_SUITE_P(Files, FullDisk, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A link planted at one of the program's own names, pointing to another file or to none: the
// run refuses the name with a message that says so, the file it points to stays as it was, and
// a missing one is not created. The run after the link is gone works.
class PlantedLink : public FolderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PlantedLink, IsRefusedAndTheFileItPointsToStays) {
    const FaultCase& fault = GetParam();
    const std::u16string text =
        fault.file == "wkZembro.0021" ? kSourceWithRejection : std::u16string(kWelcomeSource);
    const std::string victim = PathOf("victim.txt");
    const std::string precious = "precious\r\n";
    const std::string nowhere = PathOf("nowhere.txt");
    for (const std::string& target : {victim, nowhere}) {
        WriteBytes(victim, precious);
        std::filesystem::remove(PathOf(fault.file));
        std::filesystem::create_symlink(target, PathOf(fault.file));
        RecordingHost host;
        host.sourceText = text;
        host.batchMode = fault.batch;
        host.batchPath = u"/src/A.CBL";
        EngineOptions options;
        FixedClock clock;
        platform::DiskFiles files(folder_);
        Engine engine(host, options, files, clock);
        engine.State().DebugMode = fault.debugMode;

        const CountReport refused = engine.StartCount();
        EXPECT_TRUE(HasMessageNaming(host, platform::Utf16FromUtf8(fault.file))) << target;
        EXPECT_TRUE(HasMessageNaming(host, u"symbolic link")) << target;
        EXPECT_TRUE(refused.errorSeen || refused.endProgram) << target;
        EXPECT_EQ(ReadBytes(victim), precious) << target;
        EXPECT_FALSE(std::filesystem::exists(nowhere)) << target;
        if (fault.file.rfind("wkZembro.", 0) == 0) {
            EXPECT_EQ(host.sourceText, text) << "the user's text must stay";
        }

        std::filesystem::remove(PathOf(fault.file));
        host.sourceText = text;
        host.messages.clear();
        host.endProgramCalls = 0;
        const CountReport next = engine.StartCount();
        EXPECT_FALSE(next.endProgram);
        EXPECT_EQ(next.total, kWelcomeTotal);
        EXPECT_TRUE(WorkFilesLeft().empty());
    }
}

constexpr FaultCase kPlantedLinkCases[] = {
    {"capture", "wkZembro.001", FileOperation::Open, ELOOP, false, false},
    {"entries", "wkZembro.002", FileOperation::Open, ELOOP, false, false},
    {"starts", "wkZembro.003", FileOperation::Open, ELOOP, false, false},
    {"rejections", "wkZembro.0021", FileOperation::Open, ELOOP, true, false},
    {"listing", "wkZembro.004", FileOperation::Open, ELOOP, false, false},
    {"log", "Zembro.log", FileOperation::Open, ELOOP, true, false},
    {"list", "ZembroList.txt", FileOperation::Open, ELOOP, false, true},
};

INSTANTIATE_TEST_SUITE_P(Files, PlantedLink, ::testing::ValuesIn(kPlantedLinkCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A hard link planted at one of the program's own names: a second name of another file, which
// a write would truncate or append to. Refused as a symbolic link is; the file stays as it was.
class PlantedHardLink : public FolderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PlantedHardLink, IsRefusedAndTheFileItSharesStays) {
    const FaultCase& fault = GetParam();
    const std::u16string text =
        fault.file == "wkZembro.0021" ? kSourceWithRejection : std::u16string(kWelcomeSource);
    const std::string victim = PathOf("victim.txt");
    const std::string precious = "precious\r\n";
    WriteBytes(victim, precious);
    std::filesystem::create_hard_link(victim, PathOf(fault.file));
    RecordingHost host;
    host.sourceText = text;
    host.batchMode = fault.batch;
    host.batchPath = u"/src/A.CBL";
    EngineOptions options;
    FixedClock clock;
    platform::DiskFiles files(folder_);
    Engine engine(host, options, files, clock);
    engine.State().DebugMode = fault.debugMode;

    const CountReport refused = engine.StartCount();
    EXPECT_TRUE(HasMessageNaming(host, platform::Utf16FromUtf8(fault.file)));
    EXPECT_TRUE(HasMessageNaming(host, u"hard link"));
    EXPECT_TRUE(refused.errorSeen || refused.endProgram);
    EXPECT_EQ(ReadBytes(victim), precious);

    std::filesystem::remove(PathOf(fault.file));
    host.sourceText = text;
    host.messages.clear();
    const CountReport next = engine.StartCount();
    EXPECT_FALSE(next.endProgram);
    EXPECT_EQ(next.total, kWelcomeTotal);
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedHardLink, ::testing::ValuesIn(kPlantedLinkCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FolderTest, TheLockRefusesAHardLink) {
    const std::string victim = PathOf("victim.txt");
    WriteBytes(victim, "precious\r\n");
    std::filesystem::create_hard_link(victim, PathOf(platform::kWorkLockName));
    const platform::FileLock lock(PathOf(platform::kWorkLockName));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_NE(lock.Error().message.find("hard link"), std::string::npos) << lock.Error().message;
    EXPECT_EQ(ReadBytes(victim), "precious\r\n");
}

// The main window as the settings see it, with fixed values.
testing::FakeSettingsWindow FixedSettingsWindow() {
    testing::FakeSettingsWindow window;
    window.left = 1200;
    window.top = 900;
    window.width = 9000;
    window.height = 6000;
    window.searchBar = true;
    window.history = {"WK-AAA", "PIC"};
    return window;
}

enum class IniFault { InjectedOpen, InjectedWrite, InjectedClose, InjectedReplace, FullDisk };

class SettingsFileFault : public FolderTest, public ::testing::WithParamInterface<IniFault> {};

// A save that cannot write leaves the old file exactly as it was and no temporary file beside
// it; the next save works.
TEST_P(SettingsFileFault, KeepsTheOldFileWhole) {
    const std::string iniPath = PathOf("Zembro.ini");
    const std::string old = "[Settings]\r\nMainLeft=15\r\n[Option]\r\nOptLinePos1=8\r\n";
    WriteBytes(iniPath, old);
    AppSettings settings;
    settings.OptLinePos1 = 12;
    testing::FakeSettingsWindow window = FixedSettingsWindow();

    const IniFault fault = GetParam();
    struct rlimit savedLimit {};
    if (fault == IniFault::FullDisk) {
        // The kernel refuses the write of the replacing file: a file-size limit below the
        // file's size stands in for a full disk (the temporary file's name is unguessable,
        // so nothing can be planted there). The store on disk itself meets it.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &savedLimit);
        struct rlimit tight = savedLimit;
        tight.rlim_cur = old.size() / 2;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    }
    FailingFiles failing(platform::DiskPaths());
    platform::WorkFiles& files = fault == IniFault::FullDisk
                                     ? platform::DiskPaths()
                                     : static_cast<platform::WorkFiles&>(failing);
    if (fault != IniFault::FullDisk) {
        failing.SetRule([fault](std::string_view path, FileOperation operation) {
            if (path.find("Zembro.ini") == std::string::npos) {
                return 0;
            }
            switch (fault) {
            case IniFault::InjectedOpen:
                return operation == FileOperation::Open && path.find(".tmp") != std::string::npos
                           ? EACCES
                           : 0;
            case IniFault::InjectedWrite:
                return operation == FileOperation::Write && path.find(".tmp") != std::string::npos
                           ? ENOSPC
                           : 0;
            case IniFault::InjectedClose:
                return operation == FileOperation::Close ? EIO : 0;
            case IniFault::InjectedReplace:
                return operation == FileOperation::Rename ? EXDEV : 0;
            case IniFault::FullDisk:
                return 0;
            }
            return 0;
        });
    }

    clsIniFile ini;
    ini.pFileName = iniPath;
    ini.pFiles = &files;
    EXPECT_FALSE(ini.mSetString("Option", "OptLinePos1", "9"));
    // The failed write cleans up after itself; so does the save that follows it.
    SaveSettings(window, settings, iniPath, files);
    ini.pFiles = &platform::DiskPaths();
    if (fault == IniFault::FullDisk) {
        ::setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, SIG_DFL);
    }

    EXPECT_EQ(ReadBytes(iniPath), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"Zembro.ini"});

    SaveSettings(window, settings, iniPath);
    EXPECT_EQ(ini.mGetString("Option", "OptLinePos1"), "12");
    EXPECT_EQ(ini.mGetString("Settings", "MainLeft"), "1200");
    EXPECT_EQ(ini.mGetString("Search", "KeyWord01"), "PIC");
}

INSTANTIATE_TEST_SUITE_P(Writes, SettingsFileFault,
                         ::testing::Values(IniFault::InjectedOpen, IniFault::InjectedWrite,
                                           IniFault::InjectedClose, IniFault::InjectedReplace,
                                           IniFault::FullDisk));

// A settings file that cannot be read is never replaced by one holding a single key.
class SettingsFileRead : public FolderTest {};

TEST_F(SettingsFileRead, UnreadableFileIsNeverOverwritten) {
    const std::string iniPath = PathOf("Zembro.ini");
    const std::string old = "[Option]\r\nOptLinePos1=8\r\nTextFontName=IPAGothic\r\n";
    WriteBytes(iniPath, old);
    FailingFiles files(platform::DiskPaths());
    files.FailOn(iniPath, FileOperation::Read, EIO);
    clsIniFile ini;
    ini.pFileName = iniPath;
    ini.pFiles = &files;
    EXPECT_FALSE(ini.mSetString("Option", "OptLinePos1", "9"));
    EXPECT_EQ(ini.mGetString("Option", "OptLinePos1", "7"), "7");
    ini.pFiles = &platform::DiskPaths();
    EXPECT_EQ(ReadBytes(iniPath), old);
}

} // namespace
} // namespace zembro::reliability
