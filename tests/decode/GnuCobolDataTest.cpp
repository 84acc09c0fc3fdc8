// Records that GnuCOBOL programs write (cobc -std=ibm, each sign convention and binary byte
// order), decoded through the same copybook: the values must be the ones the program MOVEd.
// Skipped where cobc is not installed.
#include "DecodeTestSupport.h"
#include "decode/DecodeOutput.h"
#include "decode/RecordDecoder.h"
#include "decode/RecordReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zembro::testing {
namespace {

using namespace zembro::decode;
namespace fs = std::filesystem;

// Compiles a small COBOL program with cobc, runs it, and checks that RecordDecoder gets back the
// values the program moved. The copybook below is used twice: pasted into the program's FD and
// laid out for the decoder, so both sides describe the same bytes. RecordsWritten pairs the MOVE
// statements with the expected columns, Program turns them into source text, and the test reads
// out.dat through RecordReader. The test runs once per Convention, which ties compiler flags to
// the byte order the decoder is told.
constexpr const char* kCopybook = "01 REC.\n"
                                  "   05 Z1 PIC S9(5).\n"
                                  "   05 Z2 PIC S9(3)V99.\n"
                                  "   05 Z3 PIC S9(3) SIGN LEADING SEPARATE.\n"
                                  "   05 Z4 PIC S9(3) SIGN TRAILING SEPARATE.\n"
                                  "   05 Z5 PIC 9(3)PP.\n"
                                  "   05 Z6 PIC S9(3) SIGN LEADING.\n"
                                  "   05 P1 PIC S9(5) COMP-3.\n"
                                  "   05 P2 PIC S9(3)V99 COMP-3.\n"
                                  "   05 P3 PIC 9(4) COMP-3.\n"
                                  "   05 B1 PIC S9(4) COMP.\n"
                                  "   05 B2 PIC S9(9) BINARY.\n"
                                  "   05 B3 PIC 9(4)V99 COMP.\n"
                                  "   05 B4 PIC S9(18) COMP.\n"
                                  "   05 C5 PIC S9(4) COMP-5.\n"
                                  "   05 F1 COMP-1.\n"
                                  "   05 F2 COMP-2.\n"
                                  "   05 T1 PIC X(6).\n"
                                  "   05 GRP OCCURS 2.\n"
                                  "      10 Q PIC S9(3)V9 COMP-3.\n";

// The order of the values is the copybook's column order, with Q(1) and Q(2) as the last two of
// 19. A new copybook item needs a MOVE and a value in both records.
struct Moves {
    const char* statements;          // COBOL MOVE statements for one record
    std::vector<std::string> values; // what each column must read
};

const std::vector<Moves>& RecordsWritten() {
    // Built on the first call and then shared, so Program and the test loop walk the same list in
    // the same order. Expected texts carry the picture's scale and size: -12.3 in S9(3)V99 reads
    // "-12.30", 'AB CD' in X(6) reads with one trailing blank, and 12300 in 9(3)PP is stored as
    // 123 and read back as 12300. The floating-point values are exact in binary, so their text
    // does not depend on rounding.
    static const std::vector<Moves> records = {
        {"MOVE -1 TO Z1 MOVE -12.3 TO Z2 MOVE -5 TO Z3 MOVE 7 TO Z4 MOVE 12300 TO Z5 "
         "MOVE -45 TO Z6 MOVE -12345 TO P1 MOVE 123.45 TO P2 MOVE 42 TO P3 MOVE -2 TO B1 "
         "MOVE 123456789 TO B2 MOVE 12.34 TO B3 MOVE -987654321012345678 TO B4 MOVE 258 TO C5 "
         "MOVE 1.5 TO F1 MOVE 0.375 TO F2 MOVE 'AB CD' TO T1 MOVE -1.5 TO Q(1) MOVE 99.9 TO Q(2)",
         {"-1", "-12.30", "-5", "7", "12300", "-45", "-12345", "123.45", "42", "-2", "123456789",
          "12.34", "-987654321012345678", "258", "1.5", "0.375", "AB CD ", "-1.5", "99.9"}},
        {"MOVE 98765 TO Z1 MOVE 0.01 TO Z2 MOVE 0 TO Z3 MOVE -999 TO Z4 MOVE 0 TO Z5 "
         "MOVE 9 TO Z6 MOVE 0 TO P1 MOVE -0.05 TO P2 MOVE 9999 TO P3 MOVE 9999 TO B1 "
         "MOVE -1 TO B2 MOVE 0 TO B3 MOVE 1 TO B4 MOVE -300 TO C5 "
         "MOVE -2.25 TO F1 MOVE 1.0E10 TO F2 MOVE '=X' TO T1 MOVE 0 TO Q(1) MOVE -0.1 TO Q(2)",
         {"98765", "0.01", "0", "-999", "0", "9", "0", "-0.05", "9999", "9999", "-1", "0.00", "1",
          "-300", "-2.25", "1e+10", "=X    ", "0.0", "-0.1"}},
    };
    return records;
}

// Writes fixed-format source: seven blanks put headers and the 01 level in column 8, eleven put
// statements in column 12.
std::string Program() {
    std::string program = "       IDENTIFICATION DIVISION.\n"
                          "       PROGRAM-ID. WRITER.\n"
                          "       ENVIRONMENT DIVISION.\n"
                          "       INPUT-OUTPUT SECTION.\n"
                          "       FILE-CONTROL.\n"
                          "           SELECT OUT-FILE ASSIGN TO 'out.dat'\n"
                          "               ORGANIZATION IS SEQUENTIAL.\n"
                          "       DATA DIVISION.\n"
                          "       FILE SECTION.\n"
                          "       FD OUT-FILE.\n";
    std::istringstream copybook(kCopybook);
    std::string line;
    while (std::getline(copybook, line)) {
        // The copybook goes in straight after the FD, which makes REC the file's record. The
        // prefix moves each level number into the area where fixed format allows it.
        program += "       " + line + "\n";
    }
    program += "       PROCEDURE DIVISION.\n"
               "           OPEN OUTPUT OUT-FILE\n";
    for (const Moves& record : RecordsWritten()) {
        std::istringstream moves(record.statements);
        std::string word;
        std::string statement;
        // Puts each MOVE on a line of its own, because fixed format ignores text beyond column 72.
        // The words are joined again with one blank, so a literal must not hold two blanks in a
        // row or the word MOVE.
        while (moves >> word) {
            if (word == "MOVE" && !statement.empty()) {
                program += "           " + statement + "\n";
                statement.clear();
            }
            statement += (statement.empty() ? "" : " ") + word;
        }
        // The last statement has no MOVE after it to flush it, so it is written here, ahead of the
        // WRITE.
        program += "           " + statement + "\n";
        program += "           WRITE REC\n";
    }
    program += "           CLOSE OUT-FILE\n"
               "           STOP RUN.\n";
    return program;
}

// The shell's "command -v" exits with 0 only when it finds the name, and its output is discarded.
bool HaveCobc() {
    return std::system("command -v cobc >/dev/null 2>&1") == 0;
}

// The flags go into the cobc command as they are, and binaryOrder must name the order they
// produce. The sign convention is not passed to the decoder, so one set of options has to read
// both kinds of embedded sign.
struct Convention {
    const char* flags;
    ByteOrder binaryOrder;
};

class GnuCobolDataTest : public ::testing::TestWithParam<Convention> {};

TEST_P(GnuCobolDataTest, DecodesWhatTheProgramMoved) {
    if (!HaveCobc()) {
        GTEST_SKIP() << "cobc is not installed";
    }
    // The process id and the hash of the flags give each convention its own directory, so runs
    // side by side do not overwrite each other's writer.cbl and out.dat.
    const fs::path dir =
        fs::temp_directory_path() / ("zembro-cobdata-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(std::hash<std::string>()(GetParam().flags)));
    fs::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the source is complete on disk
    // before cobc reads it.
    std::ofstream(dir / "writer.cbl") << Program();
    // The program names out.dat without a path, so the shell must change into the directory first.
    // The && keeps the writer from running after a failed compile, whose messages are in cobc.txt.
    const std::string command = "cd '" + dir.string() + "' && cobc -x -std=ibm " +
                                GetParam().flags +
                                " -o writer writer.cbl >cobc.txt 2>&1 && ./writer";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    DecodeOptions options;
    // -std=ibm writes COMP in the order asked for, COMP-5 and floating point natively.
    options.conventions.binaryOrder = GetParam().binaryOrder;
    // Little is the order of the host this test expects. COMP-5 shows the difference: 258 is
    // stored as 02 01, which would read as 513 the other way round.
    options.conventions.nativeOrder = ByteOrder::Little;
    RecordDecoder::Made made = RecordDecoder::Make(LayoutOf(kCopybook), options);
    ASSERT_TRUE(made.decoder) << made.error;
    DataFile file;
    ASSERT_EQ(file.Open((dir / "out.dat").string()), "");
    // Sequential records have no separators, so the size must be an exact multiple: the items add
    // up to 77 bytes, and two records to 154. A wrong item size shows here before it shifts the
    // values below.
    EXPECT_EQ(file.Size(), made.decoder->Layout().recordLength *
                               static_cast<std::int64_t>(RecordsWritten().size()));
    RecordReader reader(file, RecordFormat::Fixed, made.decoder->Layout().recordLength, ' ');
    DecodedRecord decoded;
    for (const Moves& expected : RecordsWritten()) {
        ASSERT_EQ(reader.Next(), RecordReader::Status::Record);
        made.decoder->Decode(reader.Bytes(), decoded);
        // Reports each decode error by its own text, which says more than the mismatch of the
        // whole value list. The same DecodedRecord serves both records, so Decode must replace
        // what the previous one left.
        for (const DecodeError& error : decoded.errors) {
            ADD_FAILURE() << DescribeError(error);
        }
        EXPECT_EQ(decoded.values, expected.values) << GetParam().flags;
    }
    EXPECT_EQ(reader.Next(), RecordReader::Status::End);
    // Reached only when no ASSERT has ended the test; after a failed one the directory stays, with
    // the source and cobc.txt in it.
    fs::remove_all(dir);
}

// The first two cases give no byte order flag and so also check that -std=ibm writes COMP high
// byte first. The third is the one where COMP is little-endian.
INSTANTIATE_TEST_SUITE_P(
    Conventions, GnuCobolDataTest,
    ::testing::Values(Convention{"-fsign=ASCII", ByteOrder::Big},
                      Convention{"-fsign=EBCDIC", ByteOrder::Big},
                      Convention{"-fsign=ASCII -fbinary-byteorder=native", ByteOrder::Little},
                      Convention{"-fsign=EBCDIC -fbinary-byteorder=big-endian", ByteOrder::Big}));

} // namespace
} // namespace zembro::testing
