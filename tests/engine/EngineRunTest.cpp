// Whole runs through the Start command with a recording host: the edges of the run, the work
// files, batch mode and the failures of files and of the 32-bit range.
#include "EngineTestSupport.h"
#include "engine/EngineTexts.h"
#include "engine/Layout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

namespace zembro::testing {
namespace {

// Counts to 22 bytes: X(5) gives 5, X(4) OCCURS 3 gives 12, and S9(9) COMP-3 packs nine digits and
// a sign half-byte into 5. The expected totals of 22 and the four layout rows below rest on these
// lines, so a change here has to be carried through the tests that use them.
const std::vector<std::string> kWelcome = {
    "000010 01  WORK-AREA.",
    "000020     03  WK-AAA             PIC  X(5).",
    "000030     03  WK-BBB             PIC  X(4)  OCCURS  3.",
    "000040     03  WK-CCC             PIC S9(9)  COMP-3.",
};

// Builds the two-line text that tests outside batch mode expect as the second message, after the
// one that names the failure itself. The two halves are joined by CR LF.
std::u16string StandardWarning() {
    std::u16string text(texts::kTextCountMayBeWrong1);
    text += u"\r\n";
    text += texts::kTextCountMayBeWrong2;
    return text;
}

// Makes every operation of the given kinds on files whose name ends with suffix fail.
void FailFiles(FailingFiles& files, std::string suffix, std::vector<FileOperation> operations,
               int code = EACCES) {
    // The rule outlives this call, so it captures suffix, operations and code by value; references
    // to the parameters would dangle by the time the engine opens a file.
    files.SetRule([=](std::string_view path, FileOperation op) {
        // The length is tested first because path.size() - suffix.size() is unsigned and would
        // wrap for a shorter path. Matching the end of the name lets the rule work with a full
        // folder path, and it keeps wkZembro.002 and wkZembro.0021 apart, since neither name ends
        // with the other.
        const bool named = path.size() >= suffix.size() &&
                           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        for (const FileOperation wanted : operations) {
            if (named && op == wanted) {
                return code;
            }
        }
        // Zero lets the operation go through; any other value is the error code that the operation
        // fails with.
        return 0;
    });
}

using RunEdges = EngineFixture;

// With nothing in the box the command stops at its warning, before the status text, the busy
// pointer or a file is touched. The existing log shows that even a log from an earlier run is not
// truncated.
TEST_F(RunEdges, EmptySourceWarnsAndTouchesNothing) {
    // An earlier log stays as it was.
    std::ofstream(folder / "Zembro.log") << "earlier";
    // Batch mode is tried as well because a batch run normally closes the window. The close
    // counter is not reset between the passes, so zero after the second pass covers both.
    for (const bool batch : {false, true}) {
        host.messages.clear();
        host.batchMode = batch;
        host.sourceText.clear();
        engine->StartCount();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, texts::kTextNothingToCount);
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(host.statusTexts.empty());
        EXPECT_TRUE(host.busyPointer.empty());
        EXPECT_EQ(host.closeCalls, 0);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zembro.log"});
        EXPECT_EQ(ReadBytes("Zembro.log"), "earlier");
    }
}

// One report per run says everything of it: its total, its rules, where its log went, the
// comparison's count and the rows only when they were asked for.
TEST_F(RunEdges, OneReportSaysWhatTheRunDid) {
    struct Case {
        const char* label;
        const char* firstLine; // before the welcome example
        bool debugMode;
        bool keepRows;
        bool compare;
        // Signed 32-bit like the total of the report, while the comparison count below is 64-bit.
        std::int32_t total;
        std::string logFile;
        std::size_t rows;
        std::int64_t countedOtherwise;
    };
    // The last case tells the two rule sets apart. The entry with lower-case "pic" adds nothing to
    // the classic total, which stays 22, but it still gets a row (4 + 1 = 5), and the comparison
    // finds one entry that the compiler rules count otherwise.
    const Case cases[] = {
        {"plain", nullptr, false, false, false, 22, "", 0, 0},
        {"debug mode", nullptr, true, false, false, 22, "Zembro.log", 0, 0},
        {"DEBUG mark", "DEBUG * ON", false, false, false, 22, "Zembro.log", 0, 0},
        {"rows", nullptr, false, true, false, 22, "", 4, 0},
        {"lower-case pic", "000005 01  L-A  pic X(3).", false, true, true, 22, "", 5, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        if (c.firstLine != nullptr) {
            lines.push_back(c.firstLine);
        }
        lines.insert(lines.end(), kWelcome.begin(), kWelcome.end());
        host.sourceText = BoxText(lines);
        // One engine serves all the cases, so the three settings are written on each pass,
        // including when they are false. Otherwise the debug mode of the second case would carry
        // over and give the "rows" case a log.
        engine->State().DebugMode = c.debugMode;
        engine->KeepLayoutRows(c.keepRows);
        engine->CompareWithCompilerRules(c.compare);
        const CountReport report = engine->StartCount();
        EXPECT_EQ(report.rules, CountRules::Classic) << c.label;
        EXPECT_EQ(report.total, c.total) << c.label;
        EXPECT_FALSE(report.errorSeen) << c.label;
        EXPECT_EQ(report.logFile, c.logFile) << c.label;
        EXPECT_EQ(report.rows.size(), c.rows) << c.label;
        EXPECT_EQ(report.compilerCountedOtherwise, c.countedOtherwise) << c.label;
        if (!c.logFile.empty()) {
            EXPECT_NE(ReadBytes(c.logFile).find("<<< Total 22 Byte >>>"), std::string::npos);
        }
    }
}

// A sink a test reads back; its writes fail with failWith when that is set.
struct RecordingSink final : public platform::FileSink {
    // A failing write returns before the append, so bytes holds just what was accepted. The error
    // names "the sink", which differs from the name given to SendLog, so a test can tell which of
    // the two a message took.
    platform::FileError Write(std::string_view more) override {
        if (failWith != 0) {
            return platform::MakeFileError(failWith, "the sink", "cannot write");
        }
        bytes += more;
        return {};
    }
    platform::FileError Close() override {
        ++closes;
        return {};
    }
    std::string bytes;
    int closes = 0;
    int failWith = 0;
};

// A log sink the caller gives takes, byte for byte, the log that Zembro.log would hold; the
// report names it, and no Zembro.log is written. A sink that fails is a log that could not be
// written: reported, and the count goes on.
TEST_F(RunEdges, ALogSinkTakesTheLogZembroLogWouldHold) {
    // DebugMode is set to the opposite of mark, so in either pass exactly one of the two switches
    // turns the log on, and both ways must give a sink the same bytes as the file.
    for (const bool mark : {false, true}) {
        std::vector<std::string> lines = kWelcome;
        if (mark) {
            lines.insert(lines.begin(), "DEBUG * ON");
        }
        lines.push_back("000050     03  漢字           PIC  N(2).");
        lines.push_back("000060 REJECTED LINE");
        engine->State().DebugMode = !mark;
        host.sourceText = BoxText(lines);
        // Puts the log back into Zembro.log. In the second pass the engine would otherwise still
        // point at the failing sink of the first, a local that no longer exists.
        engine->SendLog(nullptr, {});
        const CountReport toFile = engine->StartCount();
        ASSERT_EQ(toFile.logFile, "Zembro.log");
        const std::string logged = ReadBytes("Zembro.log");
        // Removed so that the later check for its absence speaks about the run with the sink and
        // not about this one.
        std::filesystem::remove(folder / "Zembro.log");

        RecordingSink sink;
        engine->SendLog(&sink, "the caller's sink");
        // A run replaces the box text with its listing, so the source has to be put back before
        // the next count; without this the second run would count the listing of the first.
        host.sourceText = BoxText(lines);
        const CountReport toSink = engine->StartCount();
        EXPECT_EQ(toSink.logFile, "the caller's sink");
        EXPECT_EQ(sink.bytes, logged) << mark;
        // The engine closes a caller's sink once at the end of the run, even though it does not
        // own the object.
        EXPECT_EQ(sink.closes, 1);
        EXPECT_FALSE(Exists("Zembro.log"));
        EXPECT_EQ(toSink.total, toFile.total);

        // A full disk on the log's first write. The count still reaches the same total as with the
        // file, but fileFailed is set and the first message carries the sink's own error text.
        RecordingSink failing;
        failing.failWith = ENOSPC;
        engine->SendLog(&failing, "the caller's sink");
        host.messages.clear();
        host.sourceText = BoxText(lines);
        const CountReport failed = engine->StartCount();
        EXPECT_TRUE(failed.fileFailed);
        EXPECT_EQ(failed.total, toFile.total);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_NE(U8(host.messages[0].text).find("the sink: cannot write"), std::string::npos)
            << U8(host.messages[0].text);
    }
    // The sinks above were locals of the loop, so the engine is detached from the last one before
    // the test ends.
    engine->SendLog(nullptr, {});
}

// The listing in pieces is the listing file as read: put together, the text the whole-text
// sink gets; its last call comes once, at the end.
TEST_F(RunEdges, ListingPiecesAreTheListingFileAsRead) {
    // 3000 extra lines make the listing too long for one or two pieces, which the check on calls
    // below relies on. The double-byte names make the comparison sensitive to how the bytes are
    // put together.
    std::vector<std::string> lines = kWelcome;
    for (int i = 0; i < 3000; ++i) {
        lines.push_back("000050     03  漢字-" + std::to_string(i) + "        PIC  N(2).");
    }
    host.sourceText = BoxText(lines);
    engine->StartCount();
    // The first run has no piece receiver, so its listing lands in the box; this copy is the
    // reference for the second run.
    const std::u16string whole = host.sourceText;

    std::string pieces;
    int calls = 0;
    int lasts = 0;
    // The lambda counts calls and last flags, and on entry expects that no last piece has come
    // yet. Bytes are only joined here and turned into text after the run, so the result does not
    // depend on where one piece ends and the next begins.
    engine->SendListingPieces([&](std::string_view bytes, bool last) {
        EXPECT_EQ(lasts, 0) << "nothing after the last piece";
        pieces += bytes;
        ++calls;
        lasts += last ? 1 : 0;
    });
    host.sourceText = BoxText(lines);
    const CountReport report = engine->StartCount();
    EXPECT_FALSE(report.errorSeen);
    EXPECT_EQ(lasts, 1);
    EXPECT_GT(calls, 2) << "a listing of several pieces";
    EXPECT_TRUE(pieces.ends_with("\r\n"));
    // The bytes are converted as a whole and compared with the text that the box received in the
    // first run.
    EXPECT_EQ(ListingTextOf(pieces), whole);
    EXPECT_EQ(host.sourceText, BoxText(lines)) << "the box is left as it was";
    // One style call for each of the two runs: handing the listing out in pieces skips setting the
    // box text but not the styling call.
    EXPECT_EQ(host.styleCalls, 2);
    // The receiver holds references to locals of this test, so it is taken off before they go
    // away.
    engine->SendListingPieces(nullptr);
}

// A listing whose read fails part-way ends without its last piece, and the failure is the
// expand warning; a run that failed before its listing hands none of it.
TEST_F(RunEdges, ListingPiecesStopAtAFailure) {
    // The total expected in every case is 22 for the welcome example plus 3000 entries of 2 bytes,
    // 6022. It is the same in all three because these failures do not disturb the count itself.
    std::vector<std::string> many = kWelcome;
    for (int i = 0; i < 3000; ++i) {
        many.push_back("000050     03  FIELD-" + std::to_string(i) + "        PIC  X(2).");
    }
    struct Case {
        const char* name;
        const char* failing;
        FileOperation operation;
        int nth; // the failing operation of that file
        bool debugMode;
        bool anyPiece;
    };
    // The second read is the interesting one: the first has already delivered bytes, so the
    // receiver has been called when the failure comes. The log case needs debug mode, as the log
    // would otherwise not be opened at all.
    const Case cases[] = {
        {"listing unreadable", "wkZembro.004", FileOperation::Read, 1, false, false},
        {"listing unreadable part-way", "wkZembro.004", FileOperation::Read, 2, false, true},
        {"log not made", "Zembro.log", FileOperation::Open, 1, true, false},
    };
    for (const Case& c : cases) {
        // Assigning a fresh host clears texts, messages and counters in place. The engine keeps
        // working with this same object, so it must be overwritten and not replaced by another
        // one.
        host = RecordingHost{};
        host.sourceText = BoxText(many);
        int seen = 0;
        files.SetRule([&c, &seen](std::string_view path, FileOperation op) {
            // The counter moves only when both the file and the operation match, because && stops
            // early. With nth = 2 the first read of wkZembro.004 returns 0, the second returns
            // EIO, and a third would pass again.
            return path.ends_with(c.failing) && op == c.operation && ++seen == c.nth ? EIO : 0;
        });
        engine->State().DebugMode = c.debugMode;
        int calls = 0;
        bool last = false;
        engine->SendListingPieces([&](std::string_view, bool isLast) {
            ++calls;
            last = last || isLast;
        });
        const CountReport report = engine->StartCount();
        files.FailNothing();
        EXPECT_TRUE(report.fileFailed) << c.name;
        EXPECT_EQ(calls > 0, c.anyPiece) << c.name;
        // The missing last piece is how a receiver can tell a listing that was cut short from a
        // complete one, even when it has already been given some bytes.
        EXPECT_FALSE(last) << c.name;
        EXPECT_EQ(report.total, 6022) << c.name;
    }
    engine->SendListingPieces(nullptr);
    engine->State().DebugMode = false;
}

// The plain successful run: two status texts, the busy pointer switched on and then off, one style
// call and no message. The empty folder at the end shows that the work files are gone and that no
// log was made.
TEST_F(RunEdges, WelcomeExampleReportsTheTotalAndLeavesNoFiles) {
    host.sourceText = BoxText(kWelcome);
    const CountReport report = engine->StartCount();
    EXPECT_EQ(report.total, 22);
    EXPECT_FALSE(report.errorSeen);
    EXPECT_EQ(host.statusTexts, (std::vector<std::u16string>{u"Count Start", u"Total  22 Byte"}));
    EXPECT_EQ(host.busyPointer, (std::vector<bool>{true, false}));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.styleCalls, 1);
    EXPECT_TRUE(FolderEntries().empty()) << "no log without debug mode, no work file left";
}

// The mark must stand at the very start of the first line and in capitals, but text may follow it:
// "DEBUG * ON and more" turns the log on, two leading blanks or lower case do not. The comment
// line appears twice to show that DebugMode alone decides there.
TEST_F(RunEdges, TheLogIsOnForDebugModeOrAnExactFirstLine) {
    struct Case {
        const char* firstLine;
        bool debugMode;
        bool logged;
    };
    const Case cases[] = {
        {"DEBUG * ON", false, true},
        {"DEBUG * ON and more", false, true},
        {"debug * on", false, false},
        {"DEBUG * OFF", false, false},
        {"  DEBUG * ON", false, false},
        {"000005* plain comment", true, true},
        {"000005* plain comment", false, false},
    };
    for (const Case& c : cases) {
        // Clears the log of the case before, whose file would make Exists true for a case that
        // writes none.
        std::filesystem::remove(folder / "Zembro.log");
        std::vector<std::string> lines = kWelcome;
        lines.insert(lines.begin(), c.firstLine);
        host.sourceText = BoxText(lines);
        engine->State().DebugMode = c.debugMode;
        const CountReport report = engine->StartCount();
        EXPECT_EQ(Exists("Zembro.log"), c.logged) << c.firstLine;
        // The first line is a comment or an indicator-column rejection; it adds nothing.
        EXPECT_EQ(report.total, 22) << c.firstLine;
    }
}

// The second run has other source text and no debug mode. Equal bytes afterwards mean that it
// neither truncated the log nor added to it.
TEST_F(RunEdges, ARunWithoutTheLogKeepsTheLogOfAnEarlierRun) {
    host.sourceText = BoxText(kWelcome);
    engine->State().DebugMode = true;
    engine->StartCount();
    const std::string logged = ReadBytes("Zembro.log");
    ASSERT_FALSE(logged.empty());
    engine->State().DebugMode = false;
    host.sourceText = BoxText({"000010 01  OTHER PIC X."});
    engine->StartCount();
    EXPECT_EQ(ReadBytes("Zembro.log"), logged);
}

// Runs the four combinations of listing and log with a rejected line in the source, so that
// cleaning up is tested after an error was seen too. Apart from the log, which belongs to debug
// mode, the folder must be empty.
TEST_F(RunEdges, WorkFilesAreAllDeletedWhateverTheSettings) {
    std::vector<std::string> lines = kWelcome;
    lines.push_back("000050/    REJECTED BY ITS INDICATOR");
    for (const bool colCalc : {true, false}) {
        for (const bool debug : {true, false}) {
            engine->Options().OptColCalc = colCalc;
            engine->State().DebugMode = debug;
            // Filled again on every pass because a run with OptColCalc on leaves its listing in
            // the box.
            host.sourceText = BoxText(lines);
            engine->StartCount();
            std::vector<std::string> expected;
            if (debug) {
                expected.push_back("Zembro.log");
            }
            EXPECT_EQ(FolderEntries(), expected) << colCalc << debug;
            std::filesystem::remove(folder / "Zembro.log");
        }
    }
}

// Switching the option off drops both the box text and the style call, unlike a piece receiver,
// which still gets the style call. The total does not depend on it.
TEST_F(RunEdges, OptColCalcOffLeavesTheBoxAsItWas) {
    engine->Options().OptColCalc = false;
    host.sourceText = BoxText(kWelcome);
    const CountReport report = engine->StartCount();
    EXPECT_EQ(host.sourceText, BoxText(kWelcome));
    EXPECT_EQ(host.setSourceTextCalls, 0);
    EXPECT_EQ(host.styleCalls, 0);
    EXPECT_EQ(report.total, 22);
}

// The same number goes through two formats: 1,234 with a separator in the status and 1234 in the
// log. The elapsed time is 0.00 because the fixture's clock stands still between start and end.
TEST_F(RunEdges, GroupedTotalInTheStatusPlainDigitsInTheLog) {
    host.sourceText = BoxText({"000010 01  BIG  PIC X(1234)."});
    engine->State().DebugMode = true;
    engine->StartCount();
    EXPECT_EQ(host.statusTexts.back(), u"Total  1,234 Byte");
    const std::string log = ReadText("Zembro.log");
    EXPECT_NE(log.find("<<< Total 1234 Byte >>>          0.00" + U8(texts::kTextSeconds) + "\r\n"),
              std::string::npos);
}

TEST_F(RunEdges, ElapsedSecondsComeFromTheClock) {
    struct TickingClock : FixedClock {
        int calls = 0;
        // Readings go 100.00, 101.25, 102.50 and so on, since calls++ yields the old value. The
        // expected 1.25 therefore also requires the end of the run to be the very next reading
        // after its start; one more reading in between would give 2.50.
        double SecondsSinceMidnight() override { return 100.0 + 1.25 * calls++; }
    } ticking;
    // A second engine on the fixture's host, options and files, so that only the clock differs and
    // the log still lands in the test folder.
    Engine timed(host, options, files, ticking);
    timed.State().DebugMode = true;
    host.sourceText = BoxText(kWelcome);
    timed.StartCount();
    EXPECT_NE(ReadText("Zembro.log")
                  .find("<<< Total 22 Byte >>>          1.25" + U8(texts::kTextSeconds)),
              std::string::npos);
}

using BatchRuns = EngineFixture;

// The engine knows its files only through the store: a run in memory leaves the same log and
// listing as a run in the folder, and no file on disk.
TEST_F(RunEdges, ARunInMemoryWritesWhatARunOnDiskWrites) {
    // The rejected line gives log and listing something beyond the successful entries to agree on.
    std::vector<std::string> lines = kWelcome;
    lines.push_back("000050/    REJECTED BY ITS INDICATOR");
    engine->State().DebugMode = true;
    host.sourceText = BoxText(lines);
    const CountReport report = engine->StartCount();
    const std::u16string diskListing = host.sourceText;
    const std::string diskLog = ReadBytes("Zembro.log");
    ASSERT_FALSE(diskLog.empty());

    MemoryFiles memory;
    RecordingHost memoryHost;
    memoryHost.sourceText = BoxText(lines);
    // Options and clock are shared with the run on disk, leaving the store as the difference.
    // Because the clock is fixed, the elapsed time in both logs is the same and they can be
    // compared byte for byte.
    Engine inMemory(memoryHost, options, memory, clock);
    inMemory.State().DebugMode = true;
    const CountReport inMemoryReport = inMemory.StartCount();
    EXPECT_EQ(inMemoryReport.total, report.total);
    EXPECT_EQ(memoryHost.sourceText, diskListing);
    // Find returns a pointer that is null for a missing file, so this has to stop the test before
    // the next line dereferences it.
    ASSERT_NE(memory.Find("Zembro.log"), nullptr);
    EXPECT_EQ(*memory.Find("Zembro.log"), diskLog);
    EXPECT_EQ(memory.Names(), std::vector<std::string>{"Zembro.log"}) << "work files removed";
}

// Two runs must give two lines, which shows that the list file is appended to and not rewritten. A
// line is the batch path, a comma and the total in plain digits, 1234 and not 1,234, all in code
// page 932.
TEST_F(BatchRuns, AppendsOneListLineAndClosesTheWindow) {
    host.batchMode = true;
    // A path with double-byte characters, so that a list file written as UTF-8 would fail the
    // comparison.
    host.batchPath = U16("/src/売上/A.CBL");
    host.sourceText = BoxText({"000010 01  BIG  PIC X(1234).", "000020/ REJECTED"});
    engine->StartCount();
    host.sourceText = BoxText({"000010 01  SMALL  PIC X(7)."});
    engine->StartCount();
    const std::string expected = platform::EncodeCp932(U16("/src/売上/A.CBL,1234\r\n")) +
                                 platform::EncodeCp932(U16("/src/売上/A.CBL,7\r\n"));
    EXPECT_EQ(ReadBytes("ZembroList.txt"), expected);
    EXPECT_EQ(host.closeCalls, 2);
    // No warning in batch mode although a line was rejected, and no total in the status box.
    EXPECT_TRUE(host.messages.empty());
    // Each run leaves "Count Start" as its last status text; the total goes to the list file
    // instead.
    EXPECT_EQ(host.statusTexts, (std::vector<std::u16string>{u"Count Start", u"Count Start"}));
}

// A list file that cannot be written breaks the silence of batch mode with one warning that holds
// the full path and the system's error text. The general warning does not follow it, and the
// window is closed all the same so that a batch does not hang on it.
TEST_F(BatchRuns, AListFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
    host.batchMode = true;
    host.batchPath = u"A.CBL";
    host.sourceText = BoxText(kWelcome);
    FailFiles(files, "ZembroList.txt", {FileOperation::Open});
    const CountReport report = engine->StartCount();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_NE(U8(host.messages[0].text).find((folder / "ZembroList.txt").string()),
              std::string::npos);
    EXPECT_NE(U8(host.messages[0].text).find(std::strerror(EACCES)), std::string::npos);
    EXPECT_TRUE(report.errorSeen);
    EXPECT_EQ(host.closeCalls, 1);
}

using UnexpectedErrors = EngineFixture;

// A start column of 0 is not a file failure but an unexpected error: the run stops inside the
// count, shows one critical message and asks the host to end the program. Both the host call and
// the outcome's endProgram tell of it.
TEST_F(UnexpectedErrors, StartColumnBelowOneEndsTheProgram) {
    engine->Options().OptLinePos1 = 0;
    engine->State().DebugMode = true;
    host.sourceText = BoxText(kWelcome);
    const CountReport outcome = engine->StartCount();
    EXPECT_EQ(host.endProgramCalls, 1);
    EXPECT_TRUE(outcome.endProgram);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);
    // The message separates its parts with a lone CR, whereas the log ends its lines with CR LF.
    // That is why the tail of the log is built anew below and not copied from the message whole.
    const std::u16string head = std::u16string(texts::kTextUnexpectedError) + u"\r( 22 )";
    EXPECT_EQ(host.messages[0].text.substr(0, head.size()), head);
    // No Step 3, no report: the box keeps its text and the status shows no total.
    EXPECT_EQ(host.setSourceTextCalls, 0);
    EXPECT_EQ(host.statusTexts, std::vector<std::u16string>{u"Count Start"});
    EXPECT_EQ(host.closeCalls, 0);
    // The log ends with the two error lines.
    const std::string log = ReadText("Zembro.log");
    const std::string tail = U8(texts::kTextUnexpectedError) + "\r\n" +
                             U8(host.messages[0].text.substr(head.size() - 6)) + "\r\n";
    // Guards the subtraction in the next check: with a log shorter than tail the unsigned
    // difference would wrap.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

// The three files belong to Step 2, where a failed opening ends the program. The capture
// wkZembro.001 and the listing wkZembro.004 are treated more mildly: failing to open those gives a
// warning and the program stays up.
TEST_F(UnexpectedErrors, AWorkFileStep2CannotCreateEndsTheProgram) {
    for (const char* name : {"wkZembro.002", "wkZembro.003", "wkZembro.0021"}) {
        host = RecordingHost{};
        engine->State().DebugMode = true;
        host.sourceText = BoxText(kWelcome);
        FailFiles(files, name, {FileOperation::Open}, ENOSPC);
        engine->StartCount();
        EXPECT_EQ(host.endProgramCalls, 1) << name;
        ASSERT_EQ(host.messages.size(), 1u) << name;
        const std::string text = U8(host.messages[0].text);
        // The rule fails the opening with ENOSPC, whose value is 28 on Linux, and that number
        // appears between the parentheses.
        EXPECT_NE(text.find("( 28 )"), std::string::npos) << text;
        EXPECT_NE(text.find(name), std::string::npos) << text;
        EXPECT_EQ(host.setSourceTextCalls, 0);
    }
    // The next run, with the fault gone, counts normally.
    files.FailNothing();
    // The same engine goes on after a run that asked to end the program, so nothing of the failed
    // run may remain in its state; a fresh host separates the new counters from the old ones.
    host = RecordingHost{};
    host.sourceText = BoxText(kWelcome);
    const CountReport outcome = engine->StartCount();
    EXPECT_FALSE(outcome.endProgram);
    EXPECT_EQ(outcome.total, 22);
    EXPECT_EQ(host.endProgramCalls, 0);
}

// Each way a run can end reaches the caller as one outcome.
TEST_F(UnexpectedErrors, TheStartCommandReturnsTheOutcomeOfTheRun) {
    struct Case {
        const char* label;
        std::vector<std::string> lines;
        std::int16_t startColumn;
        const char* failingFile; // opening it fails, or nullptr
        std::int32_t total;
        bool errorSeen;
        const char* warningNames; // a text the warning holds, or nullptr for no warning
        bool endProgram;
    };
    std::vector<std::string> rejected = kWelcome;
    rejected.push_back("000050/    REJECTED BY ITS INDICATOR");
    // Failing to open wkZembro.004 gives a total of 0, because the rule hits its creation in Step
    // 3. A fault that comes only when the finished listing is read back leaves the total standing,
    // as AnUnreadableListingGivesTheExpandWarning shows.
    const Case cases[] = {
        {"clean", kWelcome, 7, nullptr, 22, false, nullptr, false},
        {"rejected line", rejected, 7, nullptr, 22, true, nullptr, false},
        {"listing fails", kWelcome, 7, "wkZembro.004", 0, true, "wkZembro.004", false},
        {"capture fails", kWelcome, 7, "wkZembro.001", 0, true, "wkZembro.001", false},
        {"start column 0", kWelcome, 0, nullptr, 0, false, nullptr, true},
    };
    for (const Case& c : cases) {
        host = RecordingHost{};
        host.sourceText = BoxText(c.lines);
        engine->Options().OptLinePos1 = c.startColumn;
        if (c.failingFile != nullptr) {
            files.FailOn(c.failingFile, FileOperation::Open, EACCES);
        } else {
            // Needed for the last case: the rule that blocks wkZembro.001 would otherwise still be
            // in force when the start column is tried.
            files.FailNothing();
        }
        const CountReport outcome = engine->StartCount();
        if (!c.endProgram) { // an ended run reports no total
            EXPECT_EQ(outcome.total, c.total) << c.label;
        }
        EXPECT_EQ(outcome.errorSeen, c.errorSeen) << c.label;
        EXPECT_EQ(outcome.endProgram, c.endProgram) << c.label;
        EXPECT_EQ(host.endProgramCalls, c.endProgram ? 1 : 0) << c.label;
        // errorSeen and warning are separate: a rejected line sets the flag but leaves warning
        // empty, while in the two file cases the warning names the file and is also the first
        // message shown.
        if (c.warningNames == nullptr) {
            EXPECT_EQ(outcome.warning, u"") << c.label;
        } else {
            EXPECT_NE(U8(outcome.warning).find(c.warningNames), std::string::npos) << c.label;
            ASSERT_FALSE(host.messages.empty()) << c.label;
            EXPECT_EQ(host.messages[0].text, outcome.warning) << "shown once, first";
        }
    }
}

using FileFailures = EngineFixture;

// Every opening fails whatever the path, so the run gets no further than its first file, the
// capture. It reports a total of 0 and leaves the box alone.
TEST_F(FileFailures, AnUnwritableFolderIsReportedAndTheNextRunWorks) {
    files.SetRule(
        [](std::string_view, FileOperation op) { return op == FileOperation::Open ? EACCES : 0; });
    host.sourceText = BoxText(kWelcome);
    const CountReport failed = engine->StartCount();
    EXPECT_EQ(host.endProgramCalls, 0);
    EXPECT_TRUE(failed.errorSeen);
    ASSERT_EQ(host.messages.size(), 2u); // the failure, then the Start command's warning
    const std::string failure = U8(host.messages[0].text);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_NE(failure.find((folder / "wkZembro.001").string()), std::string::npos) << failure;
    EXPECT_NE(failure.find(std::strerror(EACCES)), std::string::npos) << failure;
    EXPECT_EQ(host.messages[1].text, StandardWarning());
    EXPECT_EQ(host.sourceText, BoxText(kWelcome));
    EXPECT_EQ(failed.total, 0);
    EXPECT_TRUE(FolderEntries().empty());

    files.FailNothing();
    host.messages.clear();
    // The box is not filled again: the failed run left the source in it, and the same engine
    // counts it now. The single setSourceTextCalls afterwards belongs to this run alone.
    const CountReport next = engine->StartCount();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(next.errorSeen);
    EXPECT_EQ(next.total, 22);
    EXPECT_EQ(host.setSourceTextCalls, 1);
}

TEST_F(FileFailures, AStaleCaptureIsNeverCounted) {
    // A capture left by an earlier run must not be counted when this run cannot write its own.
    host.sourceText = BoxText({"000010 01  OLD PIC X(99)."});
    // Calling Step 1 alone leaves its capture behind, as a run that never came to its cleaning up
    // would. If the next run read that file, its total would be 99.
    engine->Step1CaptureInput();
    ASSERT_TRUE(Exists("wkZembro.001"));
    FailFiles(files, "wkZembro.001", {FileOperation::Open});
    host.sourceText = BoxText(kWelcome);
    const CountReport report = engine->StartCount();
    EXPECT_NE(report.total, 99);
    EXPECT_TRUE(report.errorSeen);
    EXPECT_EQ(host.sourceText, BoxText(kWelcome));
}

// Covers creating and writing the listing, and reading the two files Step 2 made for Step 3. The
// whole run then fails: the source stays in the box, two messages appear, and the work files are
// still removed.
TEST_F(FileFailures, Step3FailuresLeaveTheBoxAndNameTheFile) {
    struct Case {
        const char* name;
        FileOperation operation;
    };
    const Case cases[] = {
        {"wkZembro.004", FileOperation::Open},
        {"wkZembro.004", FileOperation::Write},
        {"wkZembro.002", FileOperation::Read},
        {"wkZembro.003", FileOperation::Read},
    };
    for (const Case& c : cases) {
        host = RecordingHost{};
        host.sourceText = BoxText(kWelcome);
        // Step 2 still writes its files; only Step 3's use of the file fails.
        FailFiles(files, c.name, {c.operation}, EIO);
        const CountReport report = engine->StartCount();
        files.FailNothing();
        EXPECT_EQ(host.endProgramCalls, 0) << c.name;
        EXPECT_TRUE(report.errorSeen) << c.name;
        EXPECT_EQ(host.sourceText, BoxText(kWelcome)) << c.name;
        ASSERT_EQ(host.messages.size(), 2u) << c.name;
        EXPECT_NE(U8(host.messages[0].text).find(c.name), std::string::npos) << c.name;
        EXPECT_TRUE(FolderEntries().empty()) << c.name;
    }
}

// The listing is complete when reading it back fails, so the count stands at 22 and the style call
// is made. Only the box misses its new text, and the expand warning comes ahead of the general
// one.
TEST_F(FileFailures, AnUnreadableListingGivesTheExpandWarning) {
    FailFiles(files, "wkZembro.004", {FileOperation::Read}, EIO);
    host.sourceText = BoxText(kWelcome);
    const CountReport report = engine->StartCount();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, std::u16string(texts::kTextExpandFailed) + u"\r\n5");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(host.messages[1].text, StandardWarning());
    EXPECT_EQ(host.sourceText, BoxText(kWelcome));
    EXPECT_EQ(host.styleCalls, 1);
    EXPECT_EQ(report.total, 22);
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(FileFailures, AListingNobodyShowsIsReadThroughButNotSet) {
    // A host that throws the text away gets no listing, yet an unreadable one is still reported.
    host.sourceText = BoxText(kWelcome);
    // The source is handed over directly, and the null second argument means that nobody takes the
    // listing. The box stays as it was, yet the style call is still made.
    const CountReport report = engine->StartCount(SourceInput::Held(host.sourceText), nullptr);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.setSourceTextCalls, 0);
    EXPECT_EQ(host.sourceText, BoxText(kWelcome));
    EXPECT_EQ(host.styleCalls, 1);
    EXPECT_EQ(report.total, 22);
    EXPECT_FALSE(report.errorSeen);

    // Step 3 opens the listing for writing first: the failing opening is the second one.
    for (const FileOperation failing : {FileOperation::Open, FileOperation::Read}) {
        host = RecordingHost{};
        host.sourceText = BoxText(kWelcome);
        int opens = 0;
        // Anything but the tested operation on wkZembro.004 passes. A read fails at once, because
        // the first half of the condition is already true; for openings the counter lets number 1
        // through and fails number 2. Both ways the listing gets written but cannot be read back.
        files.SetRule([&](std::string_view path, FileOperation op) {
            if (!path.ends_with("wkZembro.004") || op != failing) {
                return 0;
            }
            return op != FileOperation::Open || ++opens == 2 ? EIO : 0;
        });
        const CountReport report = engine->StartCount(SourceInput::Held(host.sourceText), nullptr);
        files.FailNothing();
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[0].text, std::u16string(texts::kTextExpandFailed) + u"\r\n5");
        EXPECT_EQ(host.messages[1].text, StandardWarning());
        EXPECT_EQ(host.setSourceTextCalls, 0);
        EXPECT_EQ(host.styleCalls, 1);
        EXPECT_EQ(report.total, 22);
        EXPECT_TRUE(FolderEntries().empty());
    }
}

// A caller that shows no listing has none written: Step 3 neither makes wkZembro.004 nor reads
// the captured text again, so nothing that could fail there fails the count, and the total,
// the comparison and the log are those of a run with its listing.
TEST_F(FileFailures, AListingNotWantedIsNeitherMadeNorReadAgain) {
    // Each case counts the same source twice, first with the listing and then without, and
    // compares the two reports. The rule records the operations on files, so the test can also
    // prove what was not opened.
    std::vector<std::string> lines = kWelcome;
    lines.push_back("000050*    A COMMENT AFTER THE LAST ENTRY");
    struct Case {
        const char* name;
        CountRules rules;
        bool debugMode;
    };
    const Case cases[] = {
        {"classic", CountRules::Classic, false},
        {"classic, logged", CountRules::Classic, true},
        {"compiler", CountRules::Compiler, false},
        {"compiler, logged", CountRules::Compiler, true},
    };
    for (const Case& c : cases) {
        engine->Options().OptCountRules = c.rules;
        engine->State().DebugMode = c.debugMode;
        // The comparison stays on in both runs, so that compilerCountedOtherwise has to agree as
        // well as the totals.
        engine->CompareWithCompilerRules(true);
        std::vector<std::pair<std::string, FileOperation>> seen;
        files.SetRule([&seen](std::string_view path, FileOperation op) {
            seen.emplace_back(std::filesystem::path(path).filename().string(), op);
            return 0;
        });
        // Reads the record at the moment it is called, so after seen.clear() the same helper
        // speaks about the second run.
        const auto opensOf = [&seen](std::string_view name) {
            return std::count(seen.begin(), seen.end(),
                              std::pair{std::string(name), FileOperation::Open});
        };

        host = RecordingHost{};
        host.sourceText = BoxText(lines);
        const CountReport listed = engine->StartCount(SourceInput::Held(host.sourceText), nullptr);
        const std::string listedLog = c.debugMode ? ReadBytes("Zembro.log") : "";
        ASSERT_FALSE(listed.errorSeen) << c.name;
        ASSERT_EQ(opensOf("wkZembro.004"), 2) << c.name << ": written, then read through";
        const auto captureOpens = opensOf("wkZembro.001");

        // The record and the log of the listed run must both go: old openings would spoil the
        // counts, and an old log would make the comparison pass without a new one being written.
        seen.clear();
        std::filesystem::remove(folder / "Zembro.log");
        host = RecordingHost{};
        host.sourceText = BoxText(lines);
        engine->WriteListing(false);
        files.SetRule([&seen](std::string_view path, FileOperation op) {
            const std::string name = std::filesystem::path(path).filename().string();
            seen.emplace_back(name, op);
            return name == "wkZembro.004" ? EIO : 0; // were it made or read, the count would fail
        });
        const CountReport report = engine->StartCount(SourceInput::Held(host.sourceText), nullptr);
        // Switched on again within the loop because the next case starts with a run that needs its
        // listing.
        engine->WriteListing(true);
        files.FailNothing();
        EXPECT_FALSE(report.fileFailed) << c.name;
        EXPECT_FALSE(report.errorSeen) << c.name;
        EXPECT_TRUE(host.messages.empty()) << c.name;
        EXPECT_EQ(report.total, listed.total) << c.name;
        EXPECT_EQ(report.walkTotal, listed.walkTotal) << c.name;
        EXPECT_EQ(report.compilerCountedOtherwise, listed.compilerCountedOtherwise) << c.name;
        EXPECT_EQ(host.styleCalls, 1) << c.name;
        EXPECT_EQ(host.setSourceTextCalls, 0) << c.name;
        EXPECT_EQ(opensOf("wkZembro.004"), 0) << c.name;
        // The listed run opens the capture once more than this one, to copy the source into the
        // listing. One opening fewer is the saving that WriteListing(false) is meant to bring.
        EXPECT_EQ(opensOf("wkZembro.001"), captureOpens - 1) << c.name << ": not read a third time";
        if (c.debugMode) {
            EXPECT_EQ(ReadBytes("Zembro.log"), listedLog) << c.name;
            std::filesystem::remove(folder / "Zembro.log");
        }
        EXPECT_TRUE(FolderEntries().empty()) << c.name;
    }
    engine->State().DebugMode = false;
    engine->Options().OptCountRules = CountRules::Classic;
}

// Without the listing, the files the count itself reads still fail it.
TEST_F(FileFailures, WithoutTheListingTheEntriesStillFailTheCount) {
    // With the listing off, wkZembro.002 and wkZembro.003 are still read, since the count takes
    // its entries from them. A read error there must therefore fail the run just as it does with
    // the listing.
    engine->WriteListing(false);
    for (const char* name : {"wkZembro.002", "wkZembro.003"}) {
        host = RecordingHost{};
        host.sourceText = BoxText(kWelcome);
        FailFiles(files, name, {FileOperation::Read}, EIO);
        const CountReport report = engine->StartCount(SourceInput::Held(host.sourceText), nullptr);
        files.FailNothing();
        EXPECT_TRUE(report.fileFailed) << name;
        EXPECT_TRUE(report.errorSeen) << name;
        ASSERT_FALSE(host.messages.empty()) << name;
        EXPECT_NE(U8(host.messages[0].text).find(name), std::string::npos) << name;
        EXPECT_TRUE(FolderEntries().empty()) << name;
    }
}

// The log is a by-product: failing to open it sets errorSeen and shows its warning, followed by
// the general one, but the total is right and the listing still reaches the box.
TEST_F(FileFailures, ALogThatCannotBeCreatedIsReportedButTheCountGoesOn) {
    FailFiles(files, "Zembro.log", {FileOperation::Open});
    engine->State().DebugMode = true;
    host.sourceText = BoxText(kWelcome);
    const CountReport report = engine->StartCount();
    EXPECT_EQ(report.total, 22);
    EXPECT_TRUE(report.errorSeen);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_NE(U8(host.messages[0].text).find("Zembro.log"), std::string::npos);
    EXPECT_EQ(host.setSourceTextCalls, 1);
}

using RangeFaults = EngineFixture;

// The sum is kept in more than 32 bits, so the message can name the true size while the report's
// total stops at the largest 32-bit value.
TEST_F(RangeFaults, ATotalBeyond32BitsIsReportedNotWrapped) {
    struct Case {
        std::vector<std::string> lines;
        std::int64_t computed;
    };
    // The cases overflow in three ways: by adding, 2147483647 + 1; by repeating, 65536 x 65536 =
    // 4294967296, which would wrap to exactly 0 in 32 bits; and within one picture, whose repeat
    // count of 3000000000 does not fit by itself.
    const Case cases[] = {
        {{"000010 01  R.", "000020     05  A PIC X(2147483647).", "000030     05  B PIC X."},
         2147483648},
        {{"000010 01  R.", "000020     05  T OCCURS 65536.", "000030         10  C PIC X(65536)."},
         4294967296},
        {{"000010 01  A PIC X(3000000000)."}, 3000000000},
    };
    for (const Case& c : cases) {
        host = RecordingHost{};
        host.sourceText = BoxText(c.lines);
        const CountReport report = engine->StartCount();
        EXPECT_TRUE(report.errorSeen);
        EXPECT_EQ(report.total, std::numeric_limits<std::int32_t>::max());
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_NE(U8(host.messages[0].text).find(std::to_string(c.computed) + " Byte"),
                  std::string::npos)
            << U8(host.messages[0].text);
        EXPECT_EQ(host.messages[1].text, StandardWarning());
    }
}

TEST_F(RangeFaults, AStrayParenthesisIsCountedWithoutItAndLogged) {
    engine->State().DebugMode = true;
    host.sourceText = BoxText({"000010 01  R.", "000020     05  A PIC X(3)).",
                               "000030     05  B PIC (4)X.", "000040     05  C PIC X(-2)."});
    const CountReport report = engine->StartCount();
    // X(3)) pairs its last ")" with "(": 3 bytes; (4)X has nothing to repeat: 1; X(-2): 0.
    EXPECT_EQ(report.total, 4);
    EXPECT_TRUE(report.errorSeen);
    const std::string log = ReadText("Zembro.log");
    const std::string arrow = U8(texts::kTextSizeArrow);
    const std::string reason = "\r\n" + U8(texts::kTextReason);
    // A reason follows the size directly for the two pictures that could not be read as written.
    // The search for X(3)) is expected to find nothing, as its 3 bytes get no reason line.
    EXPECT_NE(log.find("PIC (4)X " + arrow + "1 Byte" + reason), std::string::npos) << log;
    EXPECT_NE(log.find("PIC X(-2) " + arrow + "0 Byte" + reason), std::string::npos) << log;
    EXPECT_EQ(log.find("PIC X(3)) " + arrow + "3 Byte" + reason), std::string::npos) << log;
}

using Step2Files = EngineFixture;

// Steps 1 and 2 are called by themselves because a whole run would delete the files that are
// examined here. An entry is gathered until a line closes it with a period; OPEN-END has none, so
// it is not written.
TEST_F(Step2Files, EntriesAndStartLinesAsStep3ReadsThem) {
    host.sourceText = BoxText({
        "000010 01  REC.",
        "000020     03  FLD    PIC X(4)",
        "000030                VALUE 'AB'.",
        "000040     05  TBL OCCURS",
        "000050         10 TIMES.",
        "000060     05  OPEN-END PIC X",
    });
    engine->Step1CaptureInput();
    engine->Step2ExtractLines();
    // Lines of one entry are joined with two blanks and the closing period becomes one, as in
    // "X(4)  VALUE 'AB' ". The dummy line marks the end for the reader in Step 3.
    EXPECT_EQ(ReadText("wkZembro.002"), "01  REC \r\n"
                                        "03  FLD    PIC X(4)  VALUE 'AB' \r\n"
                                        "05  TBL OCCURS  10 TIMES \r\n"
                                        "01 dummy eof\r\n");
    EXPECT_EQ(ReadText("wkZembro.003"), " 1 \r\n 2 \r\n 5 \r\n01 dummy eof\r\n");
    // This file serves Step 2 internally and is gone when the step ends, whereas the other two
    // must stay for Step 3.
    EXPECT_FALSE(Exists("wkZembro.0021"));
}

// A comment, a line with nothing after its sequence number and a "/" line leave no entry. Both
// files still get their end marker, so Step 3 finds one even for empty input, and the rejected "/"
// line sets ErrorSeen.
TEST_F(Step2Files, NoValidLineGivesOnlyTheEndMarkers) {
    host.sourceText = BoxText({"000010* COMMENT", "000020", "000030/ EJECT"});
    engine->Step1CaptureInput();
    engine->Step2ExtractLines();
    EXPECT_EQ(ReadText("wkZembro.002"), "01 dummy eof\r\n");
    EXPECT_EQ(ReadText("wkZembro.003"), "01 dummy eof\r\n");
    EXPECT_TRUE(engine->State().ErrorSeen);
}

TEST_F(Step2Files, ColumnSettingsChooseTheExaminedArea) {
    struct Case {
        bool comePos;
        bool line2;
        std::int16_t pos1;
        std::int16_t pos2;
        std::int32_t start;
        std::int32_t end;
    };
    // With OptCOMEPos off the area is columns 7 to 73 whatever the other options say, which is why
    // pos1 and pos2 hold 8 and 80 there. With it on, pos1 gives the start, and the end is pos2 if
    // OptLine2 is set and 999 if not.
    const Case cases[] = {
        {false, true, 8, 80, 7, 73},
        {false, false, 8, 80, 7, 73},
        {true, true, 8, 80, 8, 80},
        {true, false, 8, 80, 8, 999},
    };
    for (const Case& c : cases) {
        engine->Options().OptCOMEPos = c.comePos;
        engine->Options().OptLine2 = c.line2;
        engine->Options().OptLinePos1 = c.pos1;
        engine->Options().OptLinePos2 = c.pos2;
        host.sourceText = BoxText(kWelcome);
        engine->Step1CaptureInput();
        engine->Step2ExtractLines();
        EXPECT_EQ(engine->State().DataStartColumn, c.start);
        EXPECT_EQ(engine->State().DataEndColumn, c.end);
    }
}

TEST_F(Step2Files, StartColumnEightLooksAtColumnEightOnly) {
    engine->Options().OptLinePos1 = 8;
    host.sourceText = BoxText({
        "000010X 01  REC.",               // column 7 is not examined
        "000020  *   05  GONE PIC X(9).", // column 8 holds "*": a comment
        "000030 /05  BAD  PIC X(9).",     // column 8 "/" is no blank
        "ＡＢ0030  05  WIDE PIC X(9).",   // the sequence test still covers columns 1-6
        "000040      05  A    PIC X(2).",
    });
    // Only the last line adds bytes, 2. A 9-byte picture stands on each of the three lines before
    // it, so counting one of them by mistake would show in the total.
    const CountReport report = engine->StartCount();
    EXPECT_EQ(report.total, 2);
    EXPECT_TRUE(report.errorSeen);
}

TEST_F(Step2Files, LineEndsAndTheAreaCut) {
    // A lone CR ends a line; a lone LF stays inside it (and is no blank).
    host.sourceText = U16("000010 01  A PIC X(2).\r000020 01  B PIC X(3).\n\r\n"
                          "000030 01  C PIC X(4).");
    engine->Step1CaptureInput();
    engine->Step2ExtractLines();
    EXPECT_EQ(ReadText("wkZembro.002"),
              "01  A PIC X(2) \r\n01  B PIC X(3).\n  01  C PIC X(4) \r\n01 dummy eof\r\n");
    EXPECT_EQ(ReadText("wkZembro.003"), " 1 \r\n 3 \r\n01 dummy eof\r\n");
}

TEST_F(Step2Files, AnAreaCutInsideADoubleByteCharacterDropsTheBrokenHalf) {
    // 65 single bytes then a double-byte character: byte 66 is its first half.
    const std::string area = "01  A PIC N(1) VALUE N'" + std::string(42, 'x') + "漢'.";
    // The area begins after column 7, so its byte 66 is column 73, the last one examined, and the
    // second half of the character would be in column 74. The second line only supplies the period
    // that the cut took away.
    host.sourceText = BoxText({"000010 " + area, "000020     ."});
    engine->Step1CaptureInput();
    engine->Step2ExtractLines();
    const std::string kept = "01  A PIC N(1) VALUE N'" + std::string(42, 'x');
    // The three blanks after the kept text are the two that join the lines and the one that
    // replaces the period; nothing of the half character remains.
    EXPECT_EQ(ReadText("wkZembro.002"), kept + "   \r\n01 dummy eof\r\n");
}

using Rows = EngineFixture;

// Asking for rows must not alter a run, so the same source is counted without and then with them,
// and the listings are compared. The rows themselves are checked field by field.
TEST_F(Rows, TheWalkPlacesEveryEntryInOrderAndChangesNothing) {
    const std::vector<std::string> lines = {
        "000010 01  TBL.",
        "000020     05  ROW OCCURS 3.",
        "000030         10  FLD PIC X(2).",
        "000040         10  ALT REDEFINES FLD PIC 9(2).",
        "000050     05  NXT PICTURE S9(4) COMP OCCURS 2.",
        "000060 01  STOP-HERE.",
    };
    host.sourceText = BoxText(lines);
    const CountReport plain = engine->StartCount();
    const std::u16string plainListing = host.sourceText;
    EXPECT_TRUE(plain.rows.empty()); // not asked for

    engine->KeepLayoutRows(true);
    host = RecordingHost{};
    host.sourceText = BoxText(lines);
    const CountReport report = engine->StartCount();
    EXPECT_EQ(host.sourceText, plainListing);
    EXPECT_EQ(report.total, 10);
    EXPECT_EQ(report.walkTotal, 10);

    struct Expected {
        std::int32_t line;
        std::int32_t level;
        const char16_t* name;
        LayoutRowKind kind;
        std::int64_t position;
        std::optional<std::int64_t> length;
        std::int64_t occurs;
        const char16_t* picture;
        const char16_t* usage;
        bool counted;
    };
    // Lengths are for one occurrence. ROW is 2 bytes long and occurs 3 times, so it fills
    // positions 1 to 6 and NXT starts at 7. NXT takes 2 x 2 = 4 bytes, up to position 10, which is
    // the total and the length of TBL, and STOP-HERE is placed at 11.
    const Expected expected[] = {
        {1, 1, u"TBL", LayoutRowKind::Group, 1, 10, 1, u"", u"", true},
        {2, 5, u"ROW", LayoutRowKind::Group, 1, 2, 3, u"", u"", true},
        {3, 10, u"FLD", LayoutRowKind::Elementary, 1, 2, 1, u"X(2)", u"DISPLAY", true},
        // Skipped by the walk, placed over the entry it redefines.
        {4, 10, u"ALT", LayoutRowKind::Redefines, 1, 2, 1, u"9(2)", u"DISPLAY", false},
        {5, 5, u"NXT", LayoutRowKind::Elementary, 7, 2, 2, u"S9(4)", u"COMP", true},
        // No member and no picture: no bytes.
        {6, 1, u"STOP-HERE", LayoutRowKind::Elementary, 11, std::nullopt, 1, u"", u"", false},
    };
    // Has to end the test on a mismatch, because the loop indexes rows by the size of expected.
    ASSERT_EQ(report.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const LayoutRow& got = report.rows[i];
        const Expected& want = expected[i];
        EXPECT_EQ(got.line, want.line) << i;
        EXPECT_EQ(got.level, want.level) << i;
        EXPECT_EQ(got.name, want.name) << i;
        EXPECT_EQ(got.kind, want.kind) << i;
        EXPECT_EQ(got.position, want.position) << i;
        EXPECT_EQ(got.length, want.length) << i;
        EXPECT_EQ(got.occurs, want.occurs) << i;
        EXPECT_EQ(got.picture, want.picture) << i;
        EXPECT_EQ(got.usage, want.usage) << i;
        EXPECT_EQ(got.counted, want.counted) << i;
    }
    EXPECT_EQ(report.rows[3].redefines, u"FLD");
}

// A redefinition written with PICTURE before REDEFINES: the walk sizes its picture apart, so
// the name it redefines is read where the walk found the word.
TEST_F(Rows, ARedefinitionAfterItsPictureIsPlacedOverWhatItRedefines) {
    engine->KeepLayoutRows(true);
    host.sourceText = BoxText({"000010 01  R.", "000020     05  A PIC X(2).",
                               "000030     05  B PICTURE X(3) REDEFINES A.",
                               "000040     05  C PICTURE X REDEFINES."});
    const CountReport report = engine->StartCount();
    // B is longer than the A it lies over, 3 bytes against 2, and C has a picture as well; neither
    // adds to the total, which is A's 2 bytes.
    EXPECT_EQ(report.total, 2);
    ASSERT_EQ(report.rows.size(), 4u);
    EXPECT_EQ(report.rows[2].kind, LayoutRowKind::Redefines);
    EXPECT_EQ(report.rows[2].redefines, u"A");
    EXPECT_EQ(report.rows[2].position, 1);
    EXPECT_EQ(report.rows[2].length, 3);
    EXPECT_EQ(report.rows[2].picture, u"X(3)");
    EXPECT_EQ(report.rows[3].redefines, u""); // nothing after the word
}

TEST_F(Rows, TheEntriesAfterALevelOfZeroGetRowsAndChangeNothing) {
    // The walk ends at a level that reads as 0; the rows still hold the entries from there to
    // the end, while the listing, the log and the total stay as without them.
    const std::vector<std::string> lines = {
        "000010 01  R.",
        "000020     05  F PIC X(2).",
        "000030 0A  BAD PIC X.",
        "000040     05  G PIC X.",
    };
    // Debug mode is on so that the log can be compared along with the listing and the total.
    engine->State().DebugMode = true;
    host.sourceText = BoxText(lines);
    engine->StartCount();
    const std::u16string plainListing = host.sourceText;
    const std::string plainLog = ReadText("Zembro.log");

    engine->KeepLayoutRows(true);
    host = RecordingHost{};
    host.sourceText = BoxText(lines);
    const CountReport report = engine->StartCount();
    EXPECT_EQ(host.sourceText, plainListing);
    // The log's clock is fixed, so the two logs match byte for byte.
    EXPECT_EQ(ReadText("Zembro.log"), plainLog);
    EXPECT_EQ(report.total, 2);

    ASSERT_EQ(report.rows.size(), 4u);
    EXPECT_TRUE(report.rows[1].counted);
    // Both entries after the stop are read for name, line and picture but have no position and are
    // not counted. G shows that a proper level 05 does not start the walk again. With one entry to
    // a line, index i belongs to line i + 1.
    for (const std::size_t i : {2u, 3u}) {
        EXPECT_FALSE(report.rows[i].counted) << i;
        EXPECT_FALSE(report.rows[i].position) << i;
        EXPECT_EQ(report.rows[i].line, static_cast<std::int32_t>(i + 1)) << i;
        EXPECT_EQ(report.rows[i].kind, LayoutRowKind::Elementary) << i;
        EXPECT_EQ(report.rows[i].picture, u"X") << i;
    }
    EXPECT_EQ(report.rows[2].level, 0);
    EXPECT_EQ(report.rows[3].name, u"G");
    // The group's length covers F alone; the X of the two entries after the stop is not added.
    EXPECT_EQ(report.rows[0].length, 2);
}

// One group and 999 one-byte fields make 1000 entries and 999 bytes. The number at the start of a
// log line has at least three digits and simply grows, so 999 is followed by four-digit numbers,
// and the end marker, logged as one more entry, gets 1001.
TEST_F(Rows, LogNumbersEntriesWithFourDigitsFromOneThousand) {
    std::vector<std::string> lines = {"000000 01  R."};
    for (int i = 1; i < 1000; ++i) {
        lines.push_back("000000     05  F PIC X.");
    }
    engine->State().DebugMode = true;
    host.sourceText = BoxText(lines);
    const CountReport report = engine->StartCount();
    EXPECT_EQ(report.total, 999);
    const std::string log = ReadText("Zembro.log");
    const std::string mark = U8(texts::kTextLineMark);
    EXPECT_NE(
        log.find("\r\n999" + mark + "05  F PIC X " + U8(texts::kTextSizeArrow) + "1 Byte\r\n"),
        std::string::npos);
    EXPECT_NE(log.find("\r\n1001" + mark + "01 dummy eof\r\n"), std::string::npos);
}

} // namespace
} // namespace zembro::testing
