// Each record format with its broken forms, read from files.
#include "decode/RecordReader.h"

#include "DecodeTestSupport.h"
#include "decode/RecordIndex.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zembro::testing {
namespace {

using namespace zembro::decode;
namespace fs = std::filesystem;

// Writes small data files and checks how RecordReader splits them into records and how RecordIndex
// finds them again. Each test gets one temporary path, named after the process and the test and
// removed in TearDown. ReadAll writes the bytes there, reads to the end and returns copies of what
// it saw. The file stays until TearDown, so the index tests call ReadAll first and then open the
// same path themselves.
class RecordReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test contains a slash, which would otherwise be taken as a
        // directory in the path.
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = fs::temp_directory_path() /
                ("zembro-reader-" + std::to_string(::getpid()) + "-" + name);
    }
    // Removing a path that does not exist is no error, so a test that writes no file needs no
    // special case.
    void TearDown() override { fs::remove(path_); }

    // Every record of the file: its bytes, offset and problem, and how reading ended.
    struct Read {
        std::vector<std::string> records;
        std::vector<std::int64_t> offsets;
        std::vector<std::string> problems;
        RecordReader::Status end = RecordReader::Status::End;
        std::string failure;
    };
    Read ReadAll(const std::string& bytes, RecordFormat format, std::int64_t length,
                 std::int64_t first = 1) {
        // The stream truncates the file and closes at the end of the statement, so a test can call
        // ReadAll several times and Open sees just these bytes.
        std::ofstream(path_, std::ios::binary) << bytes;
        DataFile file;
        EXPECT_EQ(file.Open(path_.string()), "");
        RecordReader reader(file, format, length, ' ');
        Read read;
        // SkipTo answers Record when reading can go on. With any other status the loop never calls
        // Next, and that status becomes the end of the read.
        RecordReader::Status status = reader.SkipTo(first);
        while (status == RecordReader::Status::Record &&
               (status = reader.Next()) == RecordReader::Status::Record) {
            read.records.emplace_back(reader.Bytes());
            read.offsets.push_back(reader.Offset());
            read.problems.push_back(reader.Problem());
        }
        read.end = status;
        // Taken after the loop, so on a failure it is the reason for stopping and not the problem
        // of a record.
        read.failure = reader.Problem();
        return read;
    }

    fs::path path_;
};

// Eight bytes make two records of three and leave two over. The rest is still returned as a
// record, with a problem that gives both lengths.
TEST_F(RecordReaderTest, FixedRecordsAndAShortLastOne) {
    const Read read = ReadAll("abcdefgh", RecordFormat::Fixed, 3);
    EXPECT_EQ(read.records, (std::vector<std::string>{"abc", "def", "gh"}));
    EXPECT_EQ(read.offsets, (std::vector<std::int64_t>{0, 3, 6}));
    EXPECT_EQ(read.problems[2], "the last record has 2 bytes of 3");
    EXPECT_EQ(read.problems[1], "");
    EXPECT_EQ(read.end, RecordReader::Status::End);
}

TEST_F(RecordReaderTest, FixedRecordsSeekToTheFirstWanted) {
    const Read read = ReadAll("abcdefghi", RecordFormat::Fixed, 3, 3);
    EXPECT_EQ(read.records, (std::vector<std::string>{"ghi"}));
    EXPECT_EQ(read.offsets, (std::vector<std::int64_t>{6}));
    // Record 4 would start at offset 9, which is the end of the file, so nothing is read.
    EXPECT_TRUE(ReadAll("abcdefghi", RecordFormat::Fixed, 3, 4).records.empty());
}

// The first two bytes of an RDW hold the length, high byte first, and count the four RDW bytes
// too: 0007 stands before three bytes of data, and 0004 is an empty record. Offsets point at the
// RDW, not at the data, hence 0, 7 and 11.
TEST_F(RecordReaderTest, VariableRecordsBehindTheirRdw) {
    const Read read = ReadAll(Hex("00070000") + "abc" + Hex("00040000") + Hex("00050000") + "z",
                              RecordFormat::Variable, 10);
    EXPECT_EQ(read.records, (std::vector<std::string>{"abc", "", "z"}));
    EXPECT_EQ(read.offsets, (std::vector<std::int64_t>{0, 7, 11}));
    EXPECT_EQ(read.end, RecordReader::Status::End);
    EXPECT_EQ(
        ReadAll(Hex("00070000") + "abc" + Hex("00050000") + "z", RecordFormat::Variable, 10, 2)
            .records,
        (std::vector<std::string>{"z"}));
}

// The bytes are hex text. The number of records shows that those before the fault are still
// delivered.
struct BrokenRdwCase {
    const char* bytes;
    std::size_t records; // read before the failure
    const char* failure;
};

class BrokenRdwTest : public RecordReaderTest,
                      public ::testing::WithParamInterface<BrokenRdwCase> {};

TEST_P(BrokenRdwTest, StopsWithTheOffset) {
    const Read read = ReadAll(Hex(GetParam().bytes), RecordFormat::Variable, 10);
    EXPECT_EQ(read.records.size(), GetParam().records);
    EXPECT_EQ(read.end, RecordReader::Status::Failed);
    EXPECT_EQ(read.failure, GetParam().failure);
}

// In four cases a good record of five bytes comes first, so the fault is at offset 5. An RDW is
// bad when its last two bytes are not zero or its length is below 4. A well-formed length that
// runs past the end gets its own message, with the bytes left counted from the RDW: 0009 asks for
// nine where five remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRdwTest,
    ::testing::Values(BrokenRdwCase{"00050000 41 00050100 41", 1, "bad RDW 00050100 at offset 5"},
                      BrokenRdwCase{"00050000 41 00030000", 1, "bad RDW 00030000 at offset 5"},
                      BrokenRdwCase{"00050000 41 0009000041", 1,
                                    "the RDW at offset 5 gives 9 bytes, the file ends after 5"},
                      BrokenRdwCase{"00050000 41 0005", 1,
                                    "the file ends inside the RDW at offset 5"},
                      BrokenRdwCase{"F1F2F3F4", 0, "bad RDW F1F2F3F4 at offset 0"}));

// Offsets count the line ends as well: 4 after "ab" with CR LF, 9 after "abcd" with LF, 17 after
// "abcdef" with CR LF. A last line without an end is still a record, and a longer line is cut to
// the record length and marked with a problem.
TEST_F(RecordReaderTest, LinesEndWithLfOrCrLfAndShortOnesArePadded) {
    const Read read = ReadAll("ab\r\nabcd\nabcdef\r\nxy", RecordFormat::Line, 4);
    EXPECT_EQ(read.records, (std::vector<std::string>{"ab  ", "abcd", "abcd", "xy  "}));
    EXPECT_EQ(read.offsets, (std::vector<std::int64_t>{0, 4, 9, 17}));
    EXPECT_EQ(read.problems[1], "");
    EXPECT_EQ(read.problems[2], "the line has 6 bytes, more than the record's 4");
    // The empty line is a record of blanks, but the LF that ends it does not start another one.
    EXPECT_EQ(ReadAll("ab\n\n", RecordFormat::Line, 2).records,
              (std::vector<std::string>{"ab", "  "}));
    EXPECT_TRUE(ReadAll("", RecordFormat::Line, 2).records.empty());
}

// The count leaves out the CR and LF. The next line must still be read correctly, so the reader
// has to pass over the whole long line and not just the three bytes it returns.
TEST_F(RecordReaderTest, ALongLineIsCountedNotKept) {
    const Read read = ReadAll(std::string(3'000'000, 'x') + "\r\nab\n", RecordFormat::Line, 3);
    ASSERT_EQ(read.records.size(), 2U);
    EXPECT_EQ(read.records[0], "xxx");
    EXPECT_EQ(read.problems[0], "the line has 3000000 bytes, more than the record's 3");
    EXPECT_EQ(read.records[1], "ab ");
}

// Any record of an index reads as the same record read in order, across the index's steps.
TEST_F(RecordReaderTest, AnIndexReachesEveryRecordAsReadingInOrderDoes) {
    struct Case {
        RecordFormat format;
        std::string bytes;
    };
    std::string variable;
    std::string lines;
    for (int n = 1; n <= 100; ++n) {
        const std::string text = std::to_string(n);
        // The second RDW byte is the text's length plus 4, from 5 for one digit to 7 for "100".
        variable += Hex("00") + static_cast<char>(4 + text.size()) + Hex("0000") + text;
        lines += text + (n % 2 == 0 ? "\r\n" : "\n");
    }
    // Each format gives 100 records; for the fixed one, 299 bytes are 99 full records and a last
    // one of two bytes.
    for (const Case& c : {Case{RecordFormat::Variable, variable}, Case{RecordFormat::Line, lines},
                          Case{RecordFormat::Fixed, std::string(299, 'x')}}) {
        // Gives the expected records and also leaves the file at path_ for the index to read.
        const Read inOrder = ReadAll(c.bytes, c.format, 3);
        DataFile file;
        ASSERT_EQ(file.Open(path_.string()), "");
        RecordIndex index(c.format, 3, file.Size());
        // Stays false, so Build is not cut short and Complete must hold.
        std::atomic<bool> cancel{false};
        index.Build(file, ' ', cancel);
        EXPECT_TRUE(index.Complete());
        ASSERT_EQ(index.Count(), static_cast<std::int64_t>(inOrder.records.size()));
        RecordReader reader(file, c.format, 3, ' ');
        // The numbers cover both ends and the records around 32 and 64. One reader serves them
        // all, so index.Read has to place it afresh for each number.
        for (const std::int64_t n : {1, 2, 32, 33, 34, 64, 65, 99, 100}) {
            if (n > index.Count()) {
                continue;
            }
            ASSERT_EQ(index.Read(n, reader), RecordReader::Status::Record) << n;
            EXPECT_EQ(reader.Number(), n);
            EXPECT_EQ(std::string(reader.Bytes()),
                      inOrder.records[static_cast<std::size_t>(n - 1)]);
            EXPECT_EQ(reader.Offset(), inOrder.offsets[static_cast<std::size_t>(n - 1)]);
        }
    }
}

TEST_F(RecordReaderTest, AnIndexStopsAtABadRdwAndSaysWhere) {
    // Called only to write the file; its result is not needed. The two good records take 10 bytes,
    // and the broken RDW is the last four of 14.
    ReadAll(Hex("00050000") + "a" + Hex("00050000") + "b" + Hex("FFFF0000"), RecordFormat::Variable,
            3);
    DataFile file;
    ASSERT_EQ(file.Open(path_.string()), "");
    RecordIndex index(RecordFormat::Variable, 3, file.Size());
    std::atomic<bool> cancel{false};
    index.Build(file, ' ', cancel);
    // The records before the fault remain counted, and the problem is the reader's own message:
    // FFFF is 65535, with four bytes left.
    EXPECT_EQ(index.Count(), 2);
    EXPECT_EQ(index.Problem(), "the RDW at offset 10 gives 65535 bytes, the file ends after 4");
}

TEST_F(RecordReaderTest, AMissingFileSaysWhy) {
    DataFile file;
    // Open returns the system's text on failure; the other tests rely on it being empty on
    // success.
    EXPECT_EQ(file.Open("/nonexistent/zembro-data"), "No such file or directory");
}

} // namespace
} // namespace zembro::testing
