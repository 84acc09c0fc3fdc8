// The engine's totals against a COBOL compiler's own record lengths (GnuCOBOL, IBM dialect),
// for the subset of rules both follow. Rules of this tool that real COBOL does not share
// (a separate sign adds nothing, OCCURS n TO m counts n, COMP-5 is not recognised) stay out.
#include "EngineTestSupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zembro::testing {
namespace {

// Checks the engine's record totals against a compiler instead of against numbers written by hand.
// Each case is a copybook that goes two ways: CompilerLength builds it into a program that prints
// the record's length, and the engine counts the same lines as its source text. The two numbers
// must agree. Without cobc the test is skipped.
struct CopybookCase {
    const char* name;
    const char* record; // the name of the level-01 record
    std::vector<std::string> lines;
};

// The lines are fixed-format source with sequence numbers in columns 1 to 6, and both sides get
// them unchanged. The record name must be that of the case's level 01 entry. The Redefines case,
// for example, comes to 16: A is 4 while B and C add nothing, D is 2, and T is 2 * (3 + 2) because
// T2 shares the bytes of T1.
const CopybookCase kCopybooks[] = {
    {"WelcomeExample",
     "WORK-AREA",
     {"000010 01  WORK-AREA.", "000020     03  WK-AAA             PIC  X(5).",
      "000030     03  WK-BBB             PIC  X(4)  OCCURS  3.",
      "000040     03  WK-CCC             PIC S9(9)  COMP-3."}},
    {"NumericAndEdited",
     "NUM-REC",
     {"000010 01  NUM-REC.", "000020     05  N1    PIC 9(5)V9(2).",
      "000030     05  N2    PIC S9(7)V99.", "000040     05  N3    PIC Z,ZZ9.99.",
      "000050     05  N4    PIC -,---.", "000060     05  N5    PIC 999PP.",
      "000070     05  N6    PIC 99(3).", "000080     05  N7    PIC 9(5)CR."}},
    {"PackedAndBinary",
     "BIN-REC",
     {"000010 01  BIN-REC.", "000020     05  P1    PIC S9(9)  COMP-3.",
      "000030     05  P2    PIC 9(5)V9(2) PACKED-DECIMAL.", "000040     05  P3    PIC 9(4) COMP-3.",
      "000050     05  B1    PIC S9(4) COMP.", "000060     05  B2    PIC S9(9) BINARY.",
      "000070     05  B3    PIC 9(18) COMP.", "000080     05  B4    PIC 9(5) BINARY.",
      "000090     05  B5    PICTURE 9(10) COMP."}},
    {"NestedOccurs",
     "TBL",
     {"000010 01  TBL.", "000020     05  ROW OCCURS 3.", "000030         10  CELL OCCURS 4.",
      "000040             15  FLD PIC X(2).", "000050             15  NUM PIC S9(3) COMP-3.",
      "000060     05  NXT PIC X.", "000070     05  ARR PIC 9(4) COMP OCCURS 5 TIMES."}},
    {"Redefines",
     "REC",
     {"000010 01  REC.", "000020     05  A           PIC X(4).",
      "000030     05  B REDEFINES A PIC 9(4).", "000040     05  C REDEFINES A.",
      "000050         10  C1      PIC X(2).", "000060         10  C2      PIC X(2).",
      "000070     05  D           PIC 9(3) COMP-3.", "000080     05  T OCCURS 2.",
      "000090         10  T1      PIC X(3).", "000100         10  T2 REDEFINES T1 PIC 9(3).",
      "000110         10  T3      PIC XX."}},
    {"DoubleByteAndContinued",
     "DBCS-REC",
     {"000010 01  DBCS-REC.", "000020     05  K1    PIC N(10).", "000030     05  K2    PIC X(8)",
      "000040                     VALUE SPACE.", "000050*    A COMMENT LINE",
      "000060     05  K3    PIC N(2) OCCURS 3.", "000070     05  K4    PIC X(3)  VALUE 'ABC'.",
      "000080         88  K4-ON VALUE 'ON '."}},
};

bool HasCobc() {
    return std::system("command -v cobc >/dev/null 2>&1") == 0;
}

// Compiles the copybook in a program that shows its record's length and returns that length,
// or -1 when the program cannot be built or run.
long long CompilerLength(const std::filesystem::path& dir, const CopybookCase& c) {
    const std::filesystem::path source = dir / "xcheck.cbl";
    const std::filesystem::path program = dir / "xcheck";
    {
        // The inner block closes the stream, so the source is complete before the compiler starts.
        std::ofstream out(source);
        out << "       IDENTIFICATION DIVISION.\n"
               "       PROGRAM-ID. XCHECK.\n"
               "       DATA DIVISION.\n"
               "       WORKING-STORAGE SECTION.\n";
        for (const std::string& line : c.lines) {
            out << line << '\n';
        }
        // The program prints nothing but the length, so its first line of output is the whole
        // answer.
        out << "       PROCEDURE DIVISION.\n"
               "           DISPLAY FUNCTION BYTE-LENGTH("
            << c.record
            << ").\n"
               "           STOP RUN.\n";
    }
    // The paths are in single quotes so that the shell keeps a folder name with blanks in one
    // piece.
    const std::string compile = "cobc -x -w -std=ibm -o '" + program.string() + "' '" +
                                source.string() + "' >'" + (dir / "cobc.txt").string() + "' 2>&1";
    if (std::system(compile.c_str()) != 0) {
        return -1;
    }
    std::string command = "'";
    command.append(program.string()).append("'");
    FILE* run = ::popen(command.c_str(), "r");
    if (run == nullptr) {
        return -1;
    }
    std::array<char, 128> buffer{};
    const bool read = std::fgets(buffer.data(), buffer.size(), run) != nullptr;
    // Runs even when nothing could be read, because pclose also waits for the program and frees
    // the stream. That is why the result of fgets is kept and tested afterwards together with the
    // exit status.
    const int status = ::pclose(run);
    if (!read || status != 0) {
        return -1;
    }
    // atoll stops at the line end and gives 0 for text that is not a number; the caller refuses 0
    // just as it does -1.
    return std::atoll(buffer.data());
}

// Joins the engine fixture, which supplies folder, host and engine, with the copybook cases as
// parameters.
class CobolCrossCheck : public EngineFixture, public ::testing::WithParamInterface<CopybookCase> {};

TEST_P(CobolCrossCheck, TotalEqualsTheCompilersRecordLength) {
    if (!HasCobc()) {
        GTEST_SKIP() << "cobc is not installed";
    }
    const CopybookCase& c = GetParam();
    const long long expected = CompilerLength(folder, c);
    // Fatal, because without a length from the compiler there is nothing to compare the engine
    // with.
    ASSERT_GT(expected, 0) << "cobc could not build the check program for " << c.name;
    // Clears away the check's own files before the engine runs, so that the folder no longer holds
    // them during the count.
    std::filesystem::remove(folder / "xcheck");
    std::filesystem::remove(folder / "xcheck.cbl");
    std::filesystem::remove(folder / "cobc.txt");

    host.sourceText = BoxText(c.lines);
    const CountReport report = engine->StartCount();
    // Checked apart from the total, since a count that met an error could still arrive at the
    // right number.
    EXPECT_FALSE(report.errorSeen);
    EXPECT_EQ(report.total, expected);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Copybooks, CobolCrossCheck, ::testing::ValuesIn(kCopybooks),
                         [](const ::testing::TestParamInfo<CopybookCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zembro::testing
