// zembro-count --decode as a script runs it: a copybook and a data file in a scratch folder,
// the output, the messages and the exit status of each case.
#include "tests/decode/DecodeTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zembro::testing {
namespace {

namespace fs = std::filesystem;

// Holds the result of one run of the tool. The status stays -1 unless a normal exit code was read,
// so a run that broke off can't pass for one of the expected codes 0, 1 and 2.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the CRLF line ends that the CSV tests compare. A file that can't be opened
// gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One record takes 11 bytes: TRAN-ID is bytes 1 to 4, AMT bytes 5 to 9 (five digits, the sign
// carried in the last one), and QTY bytes 10 and 11 (three digits and a sign, two to a byte). The
// offsets and positions in the tests below follow from this, so a change here changes them too.
constexpr const char* kCopybook = "      * 取引レコード\n"
                                  "       01 TRAN-REC.\n"
                                  "          05 TRAN-ID   PIC X(4).\n"
                                  "          05 AMT       PIC S9(3)V99.\n"
                                  "          05 QTY       PIC S9(3) COMP-3.\n";

class DecodeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterized tests contain a slash, as in IsAUsageError/0, which would
        // otherwise turn the scratch folder into two nested ones.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("zembro-decode-" + name + "-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Write("rec.cpy", kCopybook);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a later Decode reads them. It creates no folders: a name such as lib/TAIL.cpy needs its
        // folder first.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    // Runs the tool through the shell from inside the scratch folder, so tests pass bare file
    // names and the messages show them without a path. Arguments are only wrapped in single
    // quotes, so none may contain one. Each run overwrites out.txt and err.txt, but both are read
    // into the result before it returns, so an earlier ToolRun stays valid after a second call.
    ToolRun Decode(const std::vector<std::string>& arguments) {
        std::string command = "cd '" + dir_.string() + "' && '" ZEMBRO_COUNT_PATH "'";
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        command += " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        ToolRun run;
        // std::system returns a wait status, not the exit code, so the code has to be unpacked
        // before it can be compared with 0, 1 or 2.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadBytes(dir_ / "out.txt");
        run.err = ReadBytes(dir_ / "err.txt");
        return run;
    }

    fs::path dir_;
};

// Three records: PC zoned with GnuCOBOL's signs, packed.
std::string ThreeRecords() {
    // The letter ending an amount is a digit with a minus sign: p is 0 and y is 9, so 0123p is
    // -12.30 and 9999y is -999.99. In the packed bytes the last half-byte is the sign: 012C is +12
    // and 999D is -999. The records start at offsets 0, 11 and 22, which the tests that cut this
    // string with substr depend on.
    return "A001"
           "0123p" +
           Hex("012C") +
           "B002"
           "9999y" +
           Hex("999D") +
           "C003"
           "00000" +
           Hex("000C");
}

TEST_F(DecodeToolTest, FixedRecordsAsCsvAndJson) {
    Write("tran.dat", ThreeRecords());
    const ToolRun csv = Decode({"--rules", "compiler", "--decode", "tran.dat", "rec.cpy"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "record,TRAN-ID,AMT,QTY\r\n"
                       "1,A001,-12.30,12\r\n"
                       "2,B002,-999.99,-999\r\n"
                       "3,C003,0.00,0\r\n");
    EXPECT_EQ(csv.err, "");
    // 2:1 means one record starting from the second. The record keeps its number in the file, 2,
    // and its offset, 11, rather than being counted from the start of the selection.
    const ToolRun json =
        Decode({"--decode=tran.dat", "--format", "json", "--records", "2:1", "rec.cpy"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"record\":2,\"offset\":11,\"fields\":{\"TRAN-ID\":\"B002\",\"AMT\":"
                        "\"-999.99\",\"QTY\":\"-999\"},\"errors\":[]}\n");
}

TEST_F(DecodeToolTest, AShortLastRecordIsDecodedAsFarAsItGoesAndNamed) {
    // 27 bytes are two whole records and 5 bytes of the third: all of TRAN-ID and one byte of AMT.
    // TRAN-ID is still printed; AMT and QTY are left empty, and one message at AMT covers both.
    Write("tran.dat", ThreeRecords().substr(0, 27));
    const ToolRun run = Decode({"--decode", "tran.dat", "rec.cpy"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "record,TRAN-ID,AMT,QTY\r\n"
                       "1,A001,-12.30,12\r\n"
                       "2,B002,-999.99,-999\r\n"
                       "3,C003,,\r\n");
    EXPECT_EQ(run.err, "zembro-count: tran.dat: record 3: the last record has 5 bytes of 11\n"
                       "zembro-count: tran.dat: record 3: AMT at position 5: the record ends "
                       "after 5 bytes, before this item and the items after it\n");
}

TEST_F(DecodeToolTest, AnItemThatDoesNotDecodeIsEmptyAndNamedWithItsBytes) {
    // The space (hex 20) inside 12 45 is the third byte of AMT, and 0123 ends in 3 where a sign
    // half-byte belongs. Each fault empties only its own column: QTY of record 1 and AMT of record
    // 2 still decode.
    Write("tran.dat", "A001"
                      "12 45" +
                          Hex("012C") +
                          "A002"
                          "00001" +
                          Hex("0123"));
    const ToolRun run = Decode({"--decode", "tran.dat", "rec.cpy"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "record,TRAN-ID,AMT,QTY\r\n1,A001,,12\r\n2,A002,0.01,\r\n");
    EXPECT_EQ(run.err,
              "zembro-count: tran.dat: record 1: AMT at position 5: not a digit at its byte 3 "
              "(bytes 3132203435)\n"
              "zembro-count: tran.dat: record 2: QTY at position 10: not a sign at its byte 2 "
              "(bytes 0123)\n");
}

TEST_F(DecodeToolTest, VariableRecordsStopAtABadRdwWithItsOffset) {
    // The length in an RDW counts its own 4 bytes: 000F is 15, for 4 plus a record of 11. So the
    // second RDW is at offset 15. It differs from the first only in its last two bytes, 0100
    // instead of 0000, and that is enough to stop: the 11 good bytes after it are not printed.
    Write("tran.dat", Hex("000F0000") + ThreeRecords().substr(0, 11) + Hex("000F0100") +
                          ThreeRecords().substr(11, 11));
    const ToolRun run = Decode({"--decode", "tran.dat", "--record-format", "variable", "rec.cpy"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "record,TRAN-ID,AMT,QTY\r\n1,A001,-12.30,12\r\n");
    EXPECT_EQ(run.err, "zembro-count: tran.dat: bad RDW 000F0100 at offset 15; decoding stops "
                       "there\n");
}

TEST_F(DecodeToolTest, VariableRecordsOfAnOdoTableTakeTheirLengthFromTheObject) {
    Write("odo.cpy", "       01 ORDER-REC.\n"
                     "          05 LINES PIC 9.\n"
                     "          05 ITEM OCCURS 1 TO 3 DEPENDING ON LINES PIC X(2).\n");
    // Each record holds one digit plus two bytes per ITEM, so with the RDW the lengths are 4+3=7
    // and 4+7=11, and the offsets 0, 7 and 18 point at the RDWs. The third record says 3 items but
    // carries one: the missing two become null, with a single error at ITEM(2), position 1+2+1=4.
    Write("odo.dat",
          Hex("00070000") + "1ab" + Hex("000B0000") + "3abcdef" + Hex("00070000") + "3ab");
    const ToolRun run = Decode(
        {"--decode", "odo.dat", "--record-format", "variable", "--format", "json", "odo.cpy"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "{\"record\":1,\"offset\":0,\"fields\":{\"LINES\":\"1\",\"ITEM\":[\"ab\"]},"
              "\"errors\":[]}\n"
              "{\"record\":2,\"offset\":7,\"fields\":{\"LINES\":\"3\",\"ITEM\":[\"ab\",\"cd\","
              "\"ef\"]},\"errors\":[]}\n"
              "{\"record\":3,\"offset\":18,\"fields\":{\"LINES\":\"3\",\"ITEM\":[\"ab\",null,"
              "null]},\"errors\":[{\"field\":\"ITEM(2)\",\"position\":4,\"bytes\":\"\","
              "\"message\":\"the record ends after 3 bytes, before this item and the items "
              "after it\"}]}\n");
}

TEST_F(DecodeToolTest, LinesArePaddedWithSpaces) {
    // The layout is 4+5+3=12 bytes, since the separate sign takes a byte of its own. The first
    // line has 9 characters, so REST is all padding. The second has no sign, so N receives 0012
    // and one padding space, and its first byte, 30, is not a sign. One line ends in CRLF and the
    // other in LF, and neither ending reaches the data.
    Write("tran.txt", "A001-0012\r\nB0020012\n");
    Write("text.cpy", "       01 T.\n          05 ID PIC X(4).\n          05 N PIC S9(4) SIGN "
                      "LEADING SEPARATE.\n          05 REST PIC X(3).\n");
    const ToolRun run = Decode({"--decode", "tran.txt", "--record-format", "line", "text.cpy"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "record,ID,N,REST\r\n1,A001,-12,   \r\n2,B002,,   \r\n");
    EXPECT_EQ(run.err, "zembro-count: tran.txt: record 2: N at position 5: not a sign at its "
                       "byte 1 (bytes 3030313220)\n");
}

// Host bytes made by iconv: mixed SO/SI text, a pure double-byte item, host zoned and packed.
TEST_F(DecodeToolTest, AHostRecordInCodePage930) {
    iconv_t cd = iconv_open("IBM930", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // The final space matters: a single-byte character after the double-byte ones makes iconv
    // write the SI shift. Without it the SI would come only from a separate reset call.
    std::string utf8 = "ｶﾅ日本 ";
    char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    std::string host(32, '\0');
    char* out = host.data();
    std::size_t outLeft = host.size();
    ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    // iconv moves the pointers and lowers the counts as it goes, so outLeft is the unused part of
    // the 32 bytes: 23 here.
    host.resize(host.size() - outLeft); // ｶ ﾅ SO 日 本 SI space: 9 bytes
    ASSERT_EQ(host.size(), 9U);
    Write("host.cpy", "       01 H.\n          05 NAME PIC X(9).\n          05 KANJI PIC G(2).\n"
                      "          05 AMT PIC S9(3)V99.\n          05 P PIC S9(3) COMP-3.\n");
    // substr(3, 4) skips the two kana and the SO, leaving the two double-byte characters without
    // shift codes, as the PIC G item expects them. In the zoned amount the D of the last byte, D0,
    // is the minus sign: 01230 becomes -12.30.
    Write("host.dat", host + host.substr(3, 4) + Hex("F0F1F2F3D0") + Hex("123D"));
    const ToolRun run = Decode({"--decode", "host.dat", "--data-encoding", "cp930", "host.cpy"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "record,NAME,KANJI,AMT,P\r\n1,ｶﾅ日本 ,日本,-12.30,-123\r\n");
}

TEST_F(DecodeToolTest, TheByteOrdersOfGnuCobolsIbmDialect) {
    Write("bin.cpy", "       01 B.\n          05 C PIC S9(4) COMP.\n          05 N PIC S9(4) "
                     "COMP-5.\n          05 F COMP-1.\n");
    // Each value shows which order was used: FFFE read big-endian is -2, 0201 read little-endian
    // is hex 0102, or 258 (big-endian would give 513), and 0000C03F read little-endian is the
    // float 3FC00000, or 1.5.
    Write("bin.dat", Hex("FFFE 0201 0000C03F"));
    const ToolRun run = Decode({"--decode", "bin.dat", "--byte-order", "big,little", "bin.cpy"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "record,C,N,F\r\n1,-2,258,1.5\r\n");
}

TEST_F(DecodeToolTest, RedefineChoosesTheAlternativeAndSpreadsheetIsFormulaSafe) {
    Write("red.cpy", "       01 R.\n          05 BODY PIC X(3).\n          05 NUM REDEFINES BODY "
                     "PIC S9(3).\n");
    // Two records of 3 bytes. As text, =1+ would start a formula in a spreadsheet, so it gets a
    // leading apostrophe, while 12r is left alone. As NUM, =1+ has no valid digits and comes out
    // empty with status 1, and 12r is -122, r being a negative 2.
    Write("red.dat", "=1+"
                     "12r");
    EXPECT_EQ(Decode({"--decode", "red.dat", "--spreadsheet", "red.cpy"}).out,
              "\xEF\xBB\xBFrecord,BODY\r\n1,'=1+\r\n2,12r\r\n");
    // The names are given in lower case to show that they match the copybook's BODY and NUM
    // whatever their case.
    const ToolRun number = Decode({"--decode", "red.dat", "--redefine", "body=num", "red.cpy"});
    EXPECT_EQ(number.out, "record,NUM\r\n1,\r\n2,-122\r\n");
    EXPECT_EQ(number.status, 1);
}

TEST_F(DecodeToolTest, CheckReportsTheSizeAndTheItemsThatFail) {
    // 33 bytes, a fourth record of 11 whose AMT ends in a space, and 3 stray bytes make 47. The
    // stray bytes count as a fifth decoded record: too short for the 4 bytes of TRAN-ID, it adds
    // one to TRAN-ID and one to the record's own line.
    Write("tran.dat", ThreeRecords() + "A0049999" + Hex("20") + Hex("000C") + "xyz");
    const ToolRun run = Decode({"--decode", "tran.dat", "--check", "rec.cpy"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "data: tran.dat, 47 bytes\n"
                       "record: TRAN-REC, 11 bytes, fixed records\n"
                       "size: 4 whole records, then 3 bytes from offset 44 that make no whole "
                       "record\n"
                       "records decoded: 5\n"
                       "records with items that do not decode: 2\n"
                       "  (the record): 1\n"
                       "  AMT: 1\n"
                       "  TRAN-ID: 1\n");
    Write("good.dat", ThreeRecords());
    const ToolRun good = Decode({"--decode", "good.dat", "--check", "rec.cpy"});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "data: good.dat, 33 bytes\n"
                        "record: TRAN-REC, 11 bytes, fixed records\n"
                        "size: 3 whole records\n"
                        "records decoded: 3\n"
                        "records with items that do not decode: 0\n");
}

// A record built from copybooks decodes as the count lays it out: COPY looks in the
// copybook's folder, then in the -I folders.
TEST_F(DecodeToolTest, ARecordBuiltFromCopybooksDecodes) {
    // The folder has to exist before Write puts TAIL.cpy in it.
    fs::create_directories(dir_ / "lib");
    Write("main.cpy", "       01 R.\n          05 HEAD PIC X(2).\n          COPY BODY.\n"
                      "          COPY TAIL.\n");
    Write("BODY.cpy", "          05 AMT PIC S9(3) COMP-3.\n");
    Write("lib/TAIL.cpy", "          05 NOTE PIC X(3).\n");
    Write("r.dat", "AB" + Hex("123D") + "xyz");
    const ToolRun run = Decode({"--decode", "r.dat", "-I", "lib", "main.cpy"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "record,HEAD,AMT,NOTE\r\n1,AB,-123,xyz\r\n");
    // Without -I only the copybook's own folder is searched, so BODY is found and TAIL is not. The
    // test looks for the message anywhere in the error text, so other messages may stand beside
    // it.
    const ToolRun missing = Decode({"--decode", "r.dat", "main.cpy"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("main.cpy: line 4: COPY TAIL copied nothing"), std::string::npos)
        << missing.err;
}

struct UsageCase {
    std::vector<std::string> arguments;
    const char* message; // the first line on standard error
};

// Inherits the scratch folder, so rec.cpy exists in each case.
class DecodeUsageTest : public DecodeToolTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(DecodeUsageTest, IsAUsageError) {
    const ToolRun run = Decode(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    // With no newline in the text, find returns npos and substr takes all of it, so a one-line
    // message without a line end still compares.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), GetParam().message);
    EXPECT_EQ(run.out, "");
}

// No case creates x.dat, so those cases also show that a wrong option is reported ahead of the
// missing data file. The last two pass rec.cpy as the data as well, so that a readable file exists
// and the run gets as far as looking up the record or entry name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUsageTest,
    ::testing::Values(
        UsageCase{{"--decode", "x.dat", "rec.cpy", "b.cpy"},
                  "zembro-count: --decode takes one FILE, the copybook"},
        UsageCase{{"--decode", "x.dat", "--layout", "rec.cpy"},
                  "zembro-count: --decode excludes --listing, --log and --layout"},
        UsageCase{{"--record-format", "line", "rec.cpy"},
                  "zembro-count: --record, --record-format, --data-encoding, --byte-order, "
                  "--redefine, --records and --check belong to --decode"},
        UsageCase{{"--decode", "x.dat", "--rules", "classic", "rec.cpy"},
                  "zembro-count: --decode decodes by the layout of the compiler rules, not "
                  "--rules classic"},
        UsageCase{{"--decode", "x.dat", "--data-encoding", "ebcdic", "rec.cpy"},
                  "zembro-count: --data-encoding takes cp932, utf-8, cp037, cp1140, cp930, "
                  "cp939, cp1390 or cp1399"},
        UsageCase{{"--decode", "x.dat", "--records", "0", "rec.cpy"},
                  "zembro-count: --records takes FIRST or FIRST:COUNT, whole numbers from 1"},
        UsageCase{{"--decode", "x.dat", "--redefine", "A", "rec.cpy"},
                  "zembro-count: --redefine takes NAME=ALTERNATIVE"},
        UsageCase{{"--decode", "x.dat", "--check", "--format", "json", "rec.cpy"},
                  "zembro-count: --check prints a report: --format and --spreadsheet do not "
                  "go with it"},
        UsageCase{{"--decode", "missing.dat", "rec.cpy"},
                  "zembro-count: cannot read missing.dat: No such file or directory"},
        UsageCase{{"--decode", "rec.cpy", "--record", "OTHER", "rec.cpy"},
                  "zembro-count: rec.cpy: the copybook has no 01 record OTHER"},
        UsageCase{{"--decode", "rec.cpy", "--redefine", "AMT=QTY", "rec.cpy"},
                  "zembro-count: rec.cpy: the record has no redefined entry AMT"}));

} // namespace
} // namespace zembro::testing
