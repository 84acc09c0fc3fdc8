// Whole runs under the compiler counting rules: the same work files, log sections and listing
// as under the classic rules, with the compiler's sizes, positions and decisions; and, under
// the classic rules, the count of entries the compiler rules would count otherwise.
#include "EngineTestSupport.h"
#include "engine/EngineTexts.h"
#include "engine/LayoutExport.h"
#include "platform/CopyLibrary.h"
#include "tests/support/LineBreaks.h"

namespace zembro::testing {
namespace {

// The position field of each listing line (columns 73 to 82), or "" for a line without one.
std::vector<std::string> Positions(const std::u16string& listing) {
    std::vector<std::string> positions;
    for (const std::string& line : SplitLines(U8(listing))) {
        std::string field = line.size() > 72 ? line.substr(72) : "";
        field.erase(0, field.find_first_not_of(' '));
        positions.push_back(field);
    }
    return positions;
}

class CompilerRun : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine->Options().OptCountRules = CountRules::Compiler;
    }
};

TEST_F(CompilerRun, WelcomeExampleCountsAsUnderTheClassicRules) {
    host.sourceText = BoxText({"000010 01  WORK-AREA.", "000020     03  WK-AAA   PIC  X(5).",
                               "000030     03  WK-BBB   PIC  X(4)  OCCURS  3.",
                               "000040     03  WK-CCC   PIC S9(9)  COMP-3."});
    const CountReport report = engine->StartCount();
    EXPECT_EQ(report.total, 22);
    EXPECT_FALSE(report.errorSeen);
    EXPECT_EQ(Positions(host.sourceText), (std::vector<std::string>{"1", "1", "6", "18"}));
    EXPECT_EQ(host.statusTexts.back(), u"Total  22 Byte");
    EXPECT_TRUE(FolderEntries().empty()); // every work file is gone
}

TEST_F(CompilerRun, ListingShowsRealPositionsWhereTheClassicRulesShowR) {
    host.sourceText = BoxText({
        "000010 01  REC.",
        "000020     05  A          PIC X(2).",
        "000030     05  B REDEFINES A.",
        "000040         10  B1     PIC X(2).",
        "000050         10  B2     PIC X(3).",
        "000060     05  C  PIC X. 05  D  PIC X(2).",
        "000070*    05  X  PIC X.",
        "000080     05  E          PIC S9(4) COMP SYNC.",
    });
    const CountReport report = engine->StartCount();
    // B is larger than A: C follows B's five bytes; D shares C's line (at 7); E is aligned on 2.
    EXPECT_EQ(Positions(host.sourceText),
              (std::vector<std::string>{"1", "1", "1", "1", "3", "6", "", "9"}));
    EXPECT_EQ(report.total, 10);
}

TEST_F(CompilerRun, LogKeepsItsSectionsWithTheCompilersDecisions) {
    engine->State().DebugMode = true;
    host.sourceText = BoxText({
        "000010 01  R.",
        "000020     05  A   PIC X(3).",
        "000030         88  A-ON VALUE 'ON '.",
        "000040     05  B   pic s9(4) comp-5 sync.",
        "000050     05  T   OCCURS 2.",
        "000060         10  T1  PIC X.",
        "000070         10  T2  PIC S9(9) BINARY SYNC.",
        "000080         10  T3  PIC X.",
        "000090     05  C   REDEFINES T PIC X(20).",
        "000100     COPY MOREREC.",
    });
    const CountReport report = engine->StartCount();
    EXPECT_TRUE(report.errorSeen); // the COPY statement finds no copybook
    const std::vector<std::string> log = SplitLines(ReadText("Zembro.log"));
    const auto has = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    // Step 2: each entry as the entry file holds it, numbered by the line of its period.
    EXPECT_TRUE(has("004 行目 05  B   pic s9(4) comp-5 sync "));
    EXPECT_TRUE(has("010 行目 000100     COPY MOREREC."));
    EXPECT_TRUE(has(" ERR理由 ｺﾋﾟｰ句 MOREREC が見つかりません。探したﾌｫﾙﾀﾞ: (なし)。"
                    "この行は処理対象外とします。"));
    EXPECT_TRUE(has("判定対象有効行数　　　　 (       9 ) 行"));
    EXPECT_TRUE(has("レベル番号判定不能行数　 (       1 ) 行"));
    // Step 3: the decisions, entries numbered in order.
    EXPECT_TRUE(has("001 行目 01  R    →   集団項目  26 Byte"));
    EXPECT_TRUE(has("002 行目 05  A   PIC X(3)    →  3 Byte"));
    EXPECT_TRUE(has("003 行目 88  A-ON VALUE 'ON '    →   条件名（領域なし）"));
    EXPECT_TRUE(
        has("004 行目 05  B   pic s9(4) comp-5 sync    →  2 Byte  COMP-5  境界合わせ 1 Byte"));
    EXPECT_TRUE(has("005 行目 05  T   OCCURS 2    →   集団項目  8 x 2 = 16 Byte  "
                    "表の要素末尾に境界合わせ 1 Byte"));
    EXPECT_TRUE(
        has("007 行目 10  T2  PIC S9(9) BINARY SYNC    →  4 Byte  COMP  境界合わせ 1 Byte"));
    EXPECT_TRUE(has("009 行目 05  C   REDEFINES T PIC X(20)    →  20 Byte  再定義"));
    EXPECT_TRUE(has("010 行目 01 dummy eof"));
    EXPECT_TRUE(has("<<< Total 26 Byte >>>          0.00 秒"));
    EXPECT_EQ(report.total, 26);
}

TEST_F(CompilerRun, FreeFormatSourceByTheOption) {
    const std::vector<std::string> free = {"01 R.", "  05 A PIC X(3).", "  05 B PIC 9(4) COMP."};
    host.sourceText = BoxText(free);
    const CountReport asFixed = engine->StartCount();
    EXPECT_TRUE(asFixed.errorSeen); // read as fixed format: "01 R." is the sequence area

    host.sourceText = BoxText(free);
    engine->Options().SourceFormatFree = true;
    const CountReport asFree = engine->StartCount();
    EXPECT_FALSE(asFree.errorSeen);
    EXPECT_EQ(asFree.total, 5);
}

TEST_F(CompilerRun, UnsizedEntriesAreReportedAndCountNothing) {
    engine->State().DebugMode = true;
    host.sourceText = BoxText(
        {"000010 01  R.", "000020     05  A   PIC 9(19) COMP.", "000030     05  B   PIC X."});
    const CountReport report = engine->StartCount();
    EXPECT_TRUE(report.errorSeen);
    EXPECT_EQ(report.total, 1);
    const std::string log = ReadText("Zembro.log");
    EXPECT_NE(log.find(" ERR理由 " + U8(texts::kTextUnsized)), std::string::npos);
}

TEST_F(CompilerRun, TheReportKeepsLengthsAndRulings) {
    engine->KeepLayoutRows(true);
    host.sourceText = BoxText({"000010 01  R.", "000020     05  A   PIC X(3).",
                               "000030     05  P   POINTER SYNC.", "000040     05  G   COMP-3.",
                               "000050         10  G1  PIC 9(5)."});
    const CountReport report = engine->StartCount();
    EXPECT_EQ(report.rules, CountRules::Compiler);
    EXPECT_EQ(report.total, 19);
    const std::vector<LayoutRow>& rows = report.rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].length, 19);
    EXPECT_EQ(rows[0].kind, LayoutRowKind::Group);
    EXPECT_EQ(rows[2].position, 9);
    EXPECT_EQ(rows[2].length, 8);
    EXPECT_EQ(rows[2].kind, LayoutRowKind::Elementary);
    EXPECT_EQ(rows[2].usage, u"POINTER");
    EXPECT_EQ(LayoutNoteText(rows[2].notes), u"SYNC: 5 slack bytes");
    EXPECT_TRUE(rows[2].counted);
    EXPECT_EQ(rows[4].usage, u"COMP-3"); // from its group
    EXPECT_EQ(rows[4].length, 3);
}

TEST_F(CompilerRun, UnnamedEntriesAreFillersAndRenamesGetTheirAreasPlace) {
    engine->KeepLayoutRows(true);
    host.sourceText = BoxText({
        "000010 01  R.",
        "000020     05  PIC X(4).",
        "000030     05  FILLER PIC X.",
        "000040     05  VALUE 'A' PIC X.",
        "000050     05.",
        "000060         10  USAGE COMP-3 PIC 9(3).",
        "000070         10  SYNC PIC S9(4) COMP.",
        "000080     05  OCCURS 2 PIC X.",
        "000090     05  POINTER.",
        "000100     05  A   PIC X(2).",
        "000110     05  B   PIC X(4).",
        "000120 66  RN-AB RENAMES A THRU B.",
        "000130 66  RN-B RENAMES B.",
        "000140 66  RN-X RENAMES NONE.",
    });
    const CountReport counted = engine->StartCount();
    const std::vector<LayoutRow>& rows = counted.rows;
    ASSERT_EQ(rows.size(), 14u);
    for (const std::size_t unnamed : {1u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        EXPECT_EQ(rows[unnamed].name, u"") << unnamed;
        EXPECT_NE(LayoutNoteText(rows[unnamed].notes).find(u"no name: a FILLER"),
                  std::u16string::npos)
            << unnamed;
    }
    EXPECT_EQ(rows[2].name, u"FILLER"); // as written, a name of its own
    EXPECT_EQ(rows[1].kind, LayoutRowKind::Elementary);
    EXPECT_EQ(rows[4].kind, LayoutRowKind::Group);
    EXPECT_EQ(rows[5].usage, u"COMP-3");

    // A, at 21, and B, at 23: RENAMES A THRU B takes their 6 bytes, counted once, in R.
    EXPECT_EQ(rows[9].position, 21);
    EXPECT_EQ(rows[11].kind, LayoutRowKind::Renames);
    EXPECT_EQ(rows[11].position, 21);
    EXPECT_EQ(rows[11].length, 6);
    EXPECT_FALSE(rows[11].counted);
    EXPECT_EQ(rows[12].position, 23);
    EXPECT_EQ(rows[12].length, 4);
    EXPECT_FALSE(rows[13].position.has_value()); // nothing of that name: no place
    EXPECT_FALSE(rows[13].length.has_value());
    EXPECT_EQ(counted.total, 26);
}

TEST_F(CompilerRun, RecordsOfOneFileDescriptionShareItsArea) {
    engine->KeepLayoutRows(true);
    host.sourceText = BoxText({
        "000010 FILE SECTION.",
        "000020 FD  F1.",
        "000030 01  F1-A   PIC X(10).",
        "000040 01  F1-B   PIC X(30).",
        "000050 WORKING-STORAGE SECTION.",
        "000060 01  W      PIC X(5).",
    });
    const CountReport counted = engine->StartCount();
    EXPECT_FALSE(counted.errorSeen);
    EXPECT_EQ(counted.total, 35);
    EXPECT_EQ(Positions(host.sourceText), (std::vector<std::string>{"", "", "1", "1", "", "31"}));
    const std::vector<LayoutRow>& rows = counted.rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].line, 4);
    EXPECT_EQ(rows[2].position, 31);
}

TEST_F(CompilerRun, ARedefinitionApartFromItsEntryIsLaidOutAndInDoubt) {
    engine->State().DebugMode = true;
    engine->KeepLayoutRows(true);
    host.sourceText =
        BoxText({"000010 01  R.", "000020     05  A   PIC X(2).", "000030     05  B   PIC X(4).",
                 "000040     05  C   REDEFINES A PIC X."});
    const CountReport counted = engine->StartCount();
    EXPECT_TRUE(counted.errorSeen);
    EXPECT_EQ(counted.total, 6);
    const std::string log = ReadText("Zembro.log");
    EXPECT_NE(log.find(" ERR理由 " + U8(texts::kTextRedefinesNotAdjacent)), std::string::npos);
    ASSERT_EQ(counted.rows.size(), 4u);
    EXPECT_EQ(counted.rows[3].position, 1);
    EXPECT_EQ(LayoutNoteText(counted.rows[3].notes),
              u"redefines an entry it does not directly follow: rejected by the compiler");
}

TEST_F(CompilerRun, TheSiblingAfterARedefinitionIsElementaryAndAnUnsizedEntryIsNotCounted) {
    engine->KeepLayoutRows(true);
    host.sourceText = BoxText({"000010 01  R.", "000020     05  A   PIC X(2).",
                               "000030     05  B   REDEFINES A.", "000040         10  B1  PIC X.",
                               "000050     05  C   PIC X.", "000060     05  D   PIC 9(19) COMP."});
    const CountReport counted = engine->StartCount();
    const std::vector<LayoutRow>& rows = counted.rows;
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].kind, LayoutRowKind::Redefines);
    EXPECT_EQ(rows[3].kind, LayoutRowKind::Redefines);
    EXPECT_EQ(rows[4].kind, LayoutRowKind::Elementary);
    EXPECT_TRUE(rows[4].counted);
    EXPECT_EQ(rows[5].kind, LayoutRowKind::Elementary);
    EXPECT_FALSE(rows[5].counted);
    EXPECT_EQ(LayoutNoteText(rows[5].notes), u"no size: 0 bytes");
    EXPECT_TRUE(counted.errorSeen);
}

// A size beyond 32 bits is reported even where OCCURS 0 keeps it out of the total: under the
// classic rules by the box of the total and the layout's note, under the compiler rules (whose
// repeat factors stop at 32 bits) as an entry without a size.
TEST_F(EngineFixture, APictureBeyond32BitsInAnOccurs0EntryIsStillReported) {
    const std::vector<std::string> lines = {
        "000010 01  R.", "000020     05  A PIC X(5000000000) OCCURS 0.", "000030     05  B PIC X."};
    engine->KeepLayoutRows(true);
    host.sourceText = BoxText(lines);
    const CountReport classic = engine->StartCount();
    EXPECT_TRUE(classic.errorSeen);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_TRUE(host.messages[0].text.starts_with(texts::kTextTotalOverflow));
    ASSERT_EQ(classic.rows.size(), 3u);
    EXPECT_EQ(LayoutNoteText(classic.rows[1].notes), u"a size beyond 32 bits");

    host = RecordingHost{};
    engine->Options().OptCountRules = CountRules::Compiler;
    host.sourceText = BoxText(lines);
    const CountReport compiler = engine->StartCount();
    EXPECT_TRUE(compiler.errorSeen);
    ASSERT_EQ(compiler.rows.size(), 3u);
    EXPECT_FALSE(compiler.rows[1].counted);
    EXPECT_EQ(LayoutNoteText(compiler.rows[1].notes), u"no size: 0 bytes");
    EXPECT_EQ(compiler.total, 1);
}

// The classic rules' layout: the usage they size an entry by, and on an entry whose usage word
// they do not read what the compiler rules give it.
TEST_F(EngineFixture, ClassicLayoutNamesTheUsageItSizedBy) {
    engine->KeepLayoutRows(true);
    host.sourceText = BoxText({"000010 01  R.", "000020     05  A PIC 9(3) COMPUTATIONAL-5.",
                               "000030     05  B PIC J(3).", "000040     05  C PIC 9(3) COMP-X."});
    const CountReport counted = engine->StartCount();
    const std::vector<LayoutRow>& rows = counted.rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].usage, u"DISPLAY");
    EXPECT_EQ(LayoutNoteText(rows[1].notes), u"compiler rules: 2 bytes as COMP-5");
    EXPECT_EQ(rows[2].usage, u"DISPLAY-1");
    EXPECT_EQ(rows[2].length, 6);
    EXPECT_EQ(rows[3].usage, u"DISPLAY");
    EXPECT_EQ(LayoutNoteText(rows[3].notes), u"compiler rules: 2 bytes as COMP-X");
    EXPECT_EQ(LayoutNoteText(rows[2].notes), u"");
    EXPECT_EQ(counted.compilerCountedOtherwise, 2); // A and C
}

// The comparison's reading of each entry under the classic rules, on the entry's row.
TEST_F(EngineFixture, AnEntrysOwnUsageWinsOverItsGroupsInTheComparison) {
    engine->KeepLayoutRows(true);
    host.sourceText =
        BoxText({"000010 01  R.", "000020     05  G   COMP-3.",
                 "000030         10  A   PIC 9(4) COMP-5.", "000040         10  B   PIC 9(4)."});
    const CountReport report = engine->StartCount();
    ASSERT_EQ(report.rows.size(), 4u);
    EXPECT_EQ(report.compilerCountedOtherwise, 2);
    EXPECT_EQ(LayoutNoteText(report.rows[2].notes),
              u"compiler rules: 2 bytes as COMP-5"); // its own, not COMP-3
    EXPECT_EQ(LayoutNoteText(report.rows[3].notes),
              u"compiler rules: 3 bytes as COMP-3"); // the group's
}

// Records built from copybooks: the copied entries counted in place, each with its copybook
// and line; the listing keeps the user's own lines, with the position where the copied text
// starts beside each COPY statement.
class CompilerCopyRun : public CompilerRun {
protected:
    void SetUp() override {
        CompilerRun::SetUp();
        engine->SetCopyLibrary(&library);
        engine->Options().CopySourceFolder = "/src";
        engine->Options().CopyFolders = {"/lib"};
        library.Add("/lib/CUST.cpy", u"       01  :P:-REC.\r\n"
                                     u"      * 顧客\r\n"
                                     u"           05  :P:-ID    PIC X(5).\r\n"
                                     u"           05  :P:-AMT   PIC S9(7) COMP-3.\r\n");
        library.Add("/lib/TBL.cpy", u"               10  T-A  PIC X.\r\n"
                                    u"               10  T-B  PIC S9(4) COMP.\r\n");
    }
    platform::MemoryCopyLibrary library;
};

TEST_F(CompilerCopyRun, CopiedEntriesAreCountedInPlace) {
    engine->KeepLayoutRows(true);
    host.sourceText =
        BoxText({"000010 01  HEAD PIC X(2).", "000020     COPY CUST REPLACING ==:P:== BY ==C==.",
                 "000030 01  T.", "000040     05  ROW OCCURS 3.", "000050         COPY TBL.",
                 "000060 01  LAST-ONE PIC X."});
    const CountReport counted = engine->StartCount();
    EXPECT_FALSE(counted.errorSeen);
    // HEAD 2, C-REC 9, T 3 x 3, LAST-ONE 1.
    EXPECT_EQ(counted.total, 21);
    EXPECT_EQ(Positions(host.sourceText),
              (std::vector<std::string>{"1", "3", "12", "12", "12", "21"}));
    const std::vector<LayoutRow>& rows = counted.rows;
    ASSERT_EQ(rows.size(), 9u);
    struct Want {
        const char16_t* name;
        std::int32_t line;
        const char16_t* copybook;
        std::int32_t copybookLine;
    };
    const Want want[] = {{u"HEAD", 1, u"", 0},
                         {u"C-REC", 2, u"/lib/CUST.cpy", 1},
                         {u"C-ID", 2, u"/lib/CUST.cpy", 3},
                         {u"C-AMT", 2, u"/lib/CUST.cpy", 4},
                         {u"T", 3, u"", 0},
                         {u"ROW", 4, u"", 0},
                         {u"T-A", 5, u"/lib/TBL.cpy", 1},
                         {u"T-B", 5, u"/lib/TBL.cpy", 2},
                         {u"LAST-ONE", 6, u"", 0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, want[i].name) << i;
        EXPECT_EQ(rows[i].line, want[i].line) << i;
        EXPECT_EQ(rows[i].copybook, want[i].copybook) << i;
        EXPECT_EQ(rows[i].copybookLine, want[i].copybookLine) << i;
    }
    EXPECT_EQ(rows[3].position, 8);
    EXPECT_EQ(rows[7].position, 13);

    // The listing holds the user's own lines: counted again it gives the same total.
    const std::u16string listing = host.sourceText;
    host.sourceText = listing;
    const CountReport report = engine->StartCount();
    EXPECT_EQ(report.total, 21);
    EXPECT_EQ(host.sourceText, listing);
}

TEST_F(CompilerCopyRun, TheLogShowsEachCopyAndTheCopiedLines) {
    engine->State().DebugMode = true;
    host.sourceText =
        BoxText({"000010 01  HEAD PIC X(2).", "000020     COPY CUST REPLACING ==:P:== BY ==C==."});
    engine->StartCount();
    const std::vector<std::string> log = SplitLines(ReadText("Zembro.log"));
    const auto has = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(has("002 行目 COPY CUST  →  /lib/CUST.cpy"));
    EXPECT_TRUE(has("002 行目 05  C-ID    PIC X(5)   ［ｺﾋﾟｰ句 /lib/CUST.cpy 3 行目］"));
    EXPECT_TRUE(has("003 行目 05  C-ID    PIC X(5)    →  5 Byte  ［ｺﾋﾟｰ句 /lib/CUST.cpy 3 行目］"));
}

TEST_F(CompilerCopyRun, AMissingOrRecursiveCopybookIsARejectedLineAndTheRestIsCounted) {
    library.Add("/lib/SELF.cpy", u"       01  S PIC X.\r\n       COPY SELF.\r\n");
    engine->State().DebugMode = true;
    host.sourceText = BoxText({"000010 01  A PIC X(2).", "000020     COPY NOWHERE.",
                               "000030     COPY SELF.", "000040 01  B PIC X(3)."});
    const CountReport report = engine->StartCount();
    EXPECT_TRUE(report.errorSeen);
    EXPECT_EQ(report.total, 6);
    const std::string log = ReadText("Zembro.log");
    EXPECT_NE(
        log.find("002 行目 000020     COPY NOWHERE.\r\n ERR理由 ｺﾋﾟｰ句 NOWHERE が見つかりません。"
                 "探したﾌｫﾙﾀﾞ: /src; /lib。この行は処理対象外とします。"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(" ERR理由 ｺﾋﾟｰ句 /lib/SELF.cpy は展開中のｺﾋﾟｰ句のため、再び展開しません。"
                       "この行は処理対象外とします。  ［ｺﾋﾟｰ句 /lib/SELF.cpy 2 行目］"),
              std::string::npos)
        << log;
}

TEST_F(CompilerCopyRun, TheClassicRulesRejectCopyAsBefore) {
    engine->Options().OptCountRules = CountRules::Classic;
    host.sourceText = BoxText({"000010 01  A PIC X(2).", "000020     COPY CUST."});
    const CountReport report = engine->StartCount();
    EXPECT_TRUE(report.errorSeen);
    EXPECT_EQ(report.total, 2);
    EXPECT_EQ(library.OpenCount("/lib/CUST.cpy"), 0);
}

// Sources under the classic rules, and how many of their entries the compiler rules count
// otherwise; the classic total stays what it is without the comparison.
struct ComparisonCase {
    const char* name;
    std::vector<std::string> lines;
    std::int64_t countedOtherwise;
};

class ClassicComparisonRun : public EngineFixture,
                             public ::testing::WithParamInterface<ComparisonCase> {};

TEST_P(ClassicComparisonRun, CountsTheEntriesTheCompilerRulesCountOtherwise) {
    const ComparisonCase& c = GetParam();
    host.sourceText = BoxText(c.lines);
    const CountReport plain = engine->StartCount();
    EXPECT_EQ(plain.compilerCountedOtherwise, 0); // not asked for

    host.sourceText = BoxText(c.lines);
    engine->CompareWithCompilerRules(true);
    const CountReport compared = engine->StartCount();
    EXPECT_EQ(compared.compilerCountedOtherwise, c.countedOtherwise);
    EXPECT_EQ(compared.total, plain.total);
}

const ComparisonCase kComparisonCases[] = {
    {"UpperCaseClassicEntries",
     {"000010 01  R.", "000020     05  A   PIC X(3).", "000030     05  B   PIC S9(4) COMP.",
      "000040     05  C   PIC 9(5) COMP-3 VALUE ZERO.", "000050     05  D   PIC N(2)."},
     0},
    {"LowerCasePicture",
     {"000010 01  r.", "000020     05  a   pic x(3).", "000030     05  B   PIC X."},
     1},
    {"UsagesTheClassicRulesDoNotRead",
     {"000010 01  R.", "000020     05  A   PIC S9(4) COMP-5.", "000030     05  B   COMP-1.",
      "000040     05  C   PIC 9(3) COMPUTATIONAL-3.", "000050     05  D   INDEX."},
     4},
    {"PointerGroupIsAGroupForBoth",
     {"000010 01  R.", "000020     05  G   POINTER.", "000030         10  P1.",
      "000040         10  P2.", "000050     05  X   PIC X."},
     2},
    {"GroupUsageReachesItsMembers",
     {"000010 01  R.", "000020     05  G   COMP-3.", "000030         10  A   PIC 9(5).",
      "000040         10  B   PIC 9(3).", "000050     05  C   PIC 9(5)."},
     2},
    {"ClausesTheClassicRulesDoNotRead",
     {"000010 01  R.", "000020     05  A   PIC S9(3) SIGN LEADING SEPARATE.",
      "000030     05  N   PIC 99.", "000040     05  T   PIC X OCCURS 1 TO 9 DEPENDING ON N.",
      "000050     05  B   PIC S9(4) COMP SYNC.", "000060     05  C   PIC S9(3) SIGN TRAILING."},
     3},
    {"ATabBetweenWords", {"000010 01  R.", "000020     05  A\tPIC X(3)."}, 1},
    {"RedefinitionsAreLeftToTheClassicRules",
     {"000010 01  R.", "000020     05  A   PIC X(2).", "000030     05  B   REDEFINES A.",
      "000040         10  b1  pic x(2)."},
     0},
};

INSTANTIATE_TEST_SUITE_P(Sources, ClassicComparisonRun, ::testing::ValuesIn(kComparisonCases),
                         [](const ::testing::TestParamInfo<ComparisonCase>& info) {
                             return std::string(info.param.name);
                         });

// The comparison first looks for a lower-case letter or a tab eight characters at a time, then
// one at a time at the end of the entry: the one that tells it is met at every place in the
// blocks and in the tail, and an entry without it counts alike.
TEST_F(EngineFixture, ClassicComparisonFindsALowerCaseLetterOrTabAnywhereInTheEntry) {
    engine->CompareWithCompilerRules(true);
    std::string name;
    for (int length = 1; length <= 24; ++length) {
        name += static_cast<char>('A' + length % 26);
        const struct {
            std::string entry;
            std::int64_t countedOtherwise;
        } cases[] = {
            {"05  " + name + "   PIC X(3).", 0},
            {"05  " + name + "   pic X(3).", 1},  // the classic rules read no picture here
            {"05  " + name + "\tPIC X(3).", 1},   // nor here: no blank before PIC
            {"05  " + name + "x   PIC X(3).", 0}, // a lower-case name: sized alike
        };
        for (const auto& c : cases) {
            host.sourceText = BoxText({"000010 01  R.", "000020     " + c.entry});
            EXPECT_EQ(engine->StartCount().compilerCountedOtherwise, c.countedOtherwise) << c.entry;
        }
    }
}

// Rows handed to a sink record by record are the rows a run keeps: the records of a file
// description sharing one area, a record that redefines one two records back, a 77 item, a
// condition name and a RENAMES entry each in its place.
TEST_F(CompilerRun, RowsGivenToASinkAreTheRowsARunKeeps) {
    const std::u16string text = BoxText({
        "000010 FD  F1.",
        "000020 01  F1-A    PIC X(10).",
        "000030 01  F1-B.",
        "000040     05  F1-B1  PIC X(30).",
        "000050 WORKING-STORAGE SECTION.",
        "000060 01  A.",
        "000070     05  A1  PIC 9(4) COMP SYNC.",
        "000080         88  A1-ON VALUE 1.",
        "000090     05  A2  PIC X(3).",
        "000100 66  A-ALL RENAMES A1 THRU A2.",
        "000110 01  B   PIC X(7).",
        "000120 01  C REDEFINES A PIC X(20).",
        "000130 77  W   PIC S9(9) COMP-3.",
    });
    host.sourceText = text;
    engine->KeepLayoutRows(true);
    const CountReport kept = engine->StartCount();
    ASSERT_EQ(kept.rows.size(), 11u);

    std::vector<LayoutRow> sent;
    host.sourceText = text;
    engine->SendLayoutRows([&](LayoutRow&& row) { sent.push_back(std::move(row)); });
    const CountReport streamed = engine->StartCount();
    EXPECT_TRUE(streamed.rows.empty());
    EXPECT_EQ(streamed.total, kept.total);
    ASSERT_EQ(sent.size(), kept.rows.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].line, kept.rows[i].line) << i;
        EXPECT_EQ(sent[i].name, kept.rows[i].name) << i;
        EXPECT_EQ(sent[i].kind, kept.rows[i].kind) << i;
        EXPECT_EQ(sent[i].position, kept.rows[i].position) << i;
        EXPECT_EQ(sent[i].length, kept.rows[i].length) << i;
        EXPECT_EQ(sent[i].notes, kept.rows[i].notes) << i;
    }
    // F1-B shares F1-A's area; C stands over A although B comes between.
    const std::int64_t positions[] = {1, 1, 1, 31, 31, -1, 33, 31, 36, 31, 51}; // -1: none
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].position.value_or(-1), positions[i]) << U8(sent[i].name);
    }
}

} // namespace
} // namespace zembro::testing
