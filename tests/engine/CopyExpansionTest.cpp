// COPY expansion over a copybook library in memory: each kind of COPY and REPLACING, nested,
// recursive and missing copybooks, the search order, the bounds, and lines that stay as read.
#include "engine/CopyExpansion.h"

#include "platform/Cp932.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zembro::copybook {
namespace {

// Fixed-format lines: seven columns before the program text.
std::vector<std::u16string> Fixed(std::initializer_list<const char*> texts) {
    // The seven blanks fill the sequence area, columns 1 to 6, and leave the indicator in column 7
    // blank, so each text is read as an ordinary program line starting in column 8. Comment and
    // continuation lines need their indicator in column 7, so the tests write those out by hand
    // instead of using this helper.
    std::vector<std::u16string> lines;
    for (const char* text : texts) {
        lines.push_back(u"       " + platform::Utf16FromUtf8(text));
    }
    return lines;
}

// An 80-column card: sequence number, the text from column 7, identification from column 73.
std::u16string Card(const char* sequence, const char* text, const char* identification) {
    // The sequence must be six characters long, because the text that follows supplies column 7
    // itself: a blank for an ordinary line, '*' for a comment.
    std::string card = std::string(sequence) + text;
    // For ASCII text the resize brings the card to exactly 72 columns, cutting what is longer, so
    // the identification starts in column 73. Six digits and " 01  A PIC X." make 19 characters,
    // so 53 blanks follow.
    card.resize(72, ' ');
    card += identification;
    return platform::Utf16FromUtf8(card);
}

// The text of a copybook as a library holds it: the lines of Fixed, each ended by CR LF, the last
// one too.
std::u16string Book(std::initializer_list<const char*> texts) {
    std::u16string text;
    for (const std::u16string& line : Fixed(texts)) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

// Despite the name, each element is the words of a whole line, joined by single blanks, as in "01
// A PIC X.". A line left without words, such as one that held only a COPY statement, has no
// element. UTF-8 lets the cases compare against plain literals and keeps failure messages
// readable.
std::vector<std::string> Words(const Expansion& expansion, const ExpansionOptions& options) {
    std::vector<std::string> words;
    for (const std::u16string& line : ExpandedWords(expansion, options)) {
        words.push_back(platform::Utf8FromUtf16(line));
    }
    return words;
}

// One row of the table below. The source is taken to lie in /src, so books under that path are
// found without any search folder, while books elsewhere need their folder in searchFolders.
struct Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // that GoogleTest accepts there.
    const char* name;
    std::vector<std::u16string> source;
    // Pairs of a full path and the copybook's text. The path includes the extension, since finding
    // the right one is part of what is tested.
    std::vector<std::pair<std::string, std::u16string>> books;
    std::vector<std::string> searchFolders;
    std::vector<std::string> words;
    // An empty optional stands for a COPY that was expanded. RecursionRefused expects two of them
    // and then Recursive: LOOP1 and LOOP2 are copied, and the COPY of LOOP1 inside LOOP2 is
    // refused. A COPY that is left as written, as in the procedure division, has no element at
    // all.
    std::vector<std::optional<CopyProblem>> problems; // of each COPY met, in order
};

class CopyExpansionCase : public ::testing::TestWithParam<Case> {};

// The expansion of lines given with their code page 932 bytes, as a count reads a file.
Expansion ExpandFromBytes(const std::vector<std::u16string>& lines, const ExpansionOptions& options,
                          CopyLibrary& library) {
    // Builds by hand, from the expander's two callbacks, the same structure that ExpandCopies
    // returns, so that both can go to ExpectSameLines. A member the callbacks do not fill has to
    // be set here as well, as copybooks is at the end.
    Expansion expansion;
    CopyExpander expander(
        options, library,
        [&](LineForm form, std::u16string_view text, const LineOrigin& origin) {
            // The text arrives as a view, so it is copied into a string that the expansion owns.
            expansion.lines.push_back(ExpandedLine{std::u16string(text), form, origin});
        },
        [&](const CopyNote& note) { expansion.notes.push_back(note); });
    for (const std::u16string& line : lines) {
        // The line goes in twice, as text and as its code page 932 bytes. Both must describe the
        // same line, or the comparison with the run on text alone means nothing.
        expander.AddLine(line, platform::EncodeCp932(line));
    }
    // A COPY statement can run over several lines, so the expander has to be told that no more
    // lines follow. This comes before the list of copybooks is taken, so that the list covers the
    // whole source.
    expander.Finish();
    expansion.copybooks = expander.Copybooks();
    return expansion;
}

// Two expansions line for line: text, form and origin.
void ExpectSameLines(const Expansion& a, const Expansion& b) {
    // Indexing both vectors below needs equal sizes. The ASSERT leaves only this helper on a
    // mismatch; the calling test goes on.
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].text, b.lines[i].text) << i;
        EXPECT_EQ(a.lines[i].form, b.lines[i].form) << i;
        EXPECT_EQ(a.lines[i].origin.copybook, b.lines[i].origin.copybook) << i;
        EXPECT_EQ(a.lines[i].origin.line, b.lines[i].origin.line) << i;
        EXPECT_EQ(a.lines[i].origin.sourceLine, b.lines[i].origin.sourceLine) << i;
    }
    // Of the notes only the number is compared, and the loop above leaves out the depth of an
    // origin. A difference in a note's problem or detail does not show here.
    EXPECT_EQ(a.notes.size(), b.notes.size());
    EXPECT_EQ(a.copybooks, b.copybooks);
}

// Runs a row twice, once on the text of the lines and once on their bytes. The expected words and
// problems are checked on the first run only; the second is held to the first.
TEST_P(CopyExpansionCase, ExpandsAsTheCompilerReads) {
    const Case& c = GetParam();
    MemoryCopyLibrary library;
    for (const auto& [path, text] : c.books) {
        library.Add(path, text);
    }
    // The bounds and the source format keep their defaults, so a row can vary only the source, the
    // books and the search folders.
    ExpansionOptions options;
    options.sourceFolder = "/src";
    options.searchFolders = c.searchFolders;
    const Expansion expansion = ExpandCopies(c.source, options, library);
    EXPECT_EQ(Words(expansion, options), c.words);
    // Collects one element per COPY met, in the order of the notes. Comparing whole vectors
    // catches a missing or an extra note as well as a wrong problem.
    std::vector<std::optional<CopyProblem>> problems;
    for (const CopyNote& note : expansion.notes) {
        problems.push_back(note.problem);
    }
    EXPECT_EQ(problems, c.problems);
    // The lines' bytes looked at in place of their text: the same expansion.
    ExpectSameLines(ExpandFromBytes(c.source, options, library), expansion);
}

// The number 5 stands here in three ways, which the pair 5 BY 8 tells apart. In X(5) the
// parentheses make it a word of its own, giving X(8). In X(50) it is part of a longer word, and in
// the literal "5" it is quoted text, so both stay. The tag :PFX: on the other hand is replaced
// inside a word: :PFX:-ID becomes CU-ID.
const std::u16string kCust =
    Book({"01  :PFX:-REC.", "    05  :PFX:-ID    PIC X(5).", "    05  :PFX:-NAME  PIC X(50).",
          "    05  FILLER      PIC X(5) VALUE \"5\"."});

// A word takes the first pair that matches and is not looked at again: with LEADING PRE BY POST
// and TRAILING -A BY -B, PRE-A becomes POST-A, not POST-B, and PRE-PRE-A-A loses only its first
// PRE. Likewise A BY B with B BY C turns A into B and leaves it there. Pseudo-text may match
// across line ends: "PIC X(3). 05 B" starts on A's line and ends on B's, its replacement stands on
// the first of them, and the rest, "PIC X(2).", stays on the second.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyExpansionCase,
    ::testing::Values(
        Case{"PlainCopy",
             Fixed({"01  A PIC X.", "COPY INNER.", "01  C PIC X."}),
             {{"/src/INNER.cpy", Book({"01  B PIC X(3)."})}},
             {},
             {"01 A PIC X.", "01 B PIC X(3).", "01 C PIC X."},
             {std::nullopt}},
        Case{"TagReplacedInsideWords",
             Fixed({"COPY CUST REPLACING ==:PFX:== BY ==CU==."}),
             {{"/src/CUST.cpy", kCust}},
             {},
             {"01 CU-REC.", "05 CU-ID PIC X(5).", "05 CU-NAME PIC X(50).",
              "05 FILLER PIC X(5) VALUE \"5\"."},
             {std::nullopt}},
        Case{"ParenthesesSeparateWords",
             Fixed({"COPY CUST REPLACING ==:PFX:== BY ==CU== 5 BY 8."}),
             {{"/src/CUST.cpy", kCust}},
             {},
             {"01 CU-REC.", "05 CU-ID PIC X(8).", "05 CU-NAME PIC X(50).",
              "05 FILLER PIC X(8) VALUE \"5\"."},
             {std::nullopt}},
        Case{"TagInsidePicture",
             Fixed({"COPY LEN REPLACING ==:LEN:== BY ==12==."}),
             {{"/src/LEN.cpy", Book({"01  L PIC X(:LEN:)."})}},
             {},
             {"01 L PIC X(12)."},
             {std::nullopt}},
        Case{"LeadingOrTrailingOncePerWord",
             Fixed({"COPY P REPLACING LEADING ==PRE== BY ==POST==",
                    "                 TRAILING ==-A== BY ==-B==."}),
             {{"/src/P.cpy",
               Book({"01  PRE-A PIC X.", "01  PRE-PRE-A-A PIC X.", "01  X-PRE PIC X."})}},
             {},
             {"01 POST-A PIC X.", "01 POST-PRE-A-A PIC X.", "01 X-PRE PIC X."},
             {std::nullopt}},
        Case{"PseudoTextAcrossLineEnds",
             Fixed({"COPY Q REPLACING ==PIC X(3). 05 B== BY ==PIC X(4). 05 BB==."}),
             {{"/src/Q.cpy", Book({"01  R.", "    05 A PIC X(3).", "    05 B PIC X(2)."})}},
             {},
             {"01 R.", "05 A PIC X(4). 05 BB", "PIC X(2)."},
             {std::nullopt}},
        Case{"WordAndLiteralOperands",
             Fixed({"COPY W REPLACING OLD-NAME BY NEW-NAME 'A' BY 'B'."}),
             {{"/src/W.cpy", Book({"01  OLD-NAME PIC X VALUE 'A'.", "01  OLD-NAMES PIC X."})}},
             {},
             {"01 NEW-NAME PIC X VALUE 'B'.", "01 OLD-NAMES PIC X."},
             {std::nullopt}},
        Case{"ReplacedTextIsNotScannedAgain",
             Fixed({"COPY W REPLACING ==A== BY ==B== ==B== BY ==C==."}),
             {{"/src/W.cpy", Book({"01  A PIC X.", "01  B PIC X."})}},
             {},
             {"01 B PIC X.", "01 C PIC X."},
             {std::nullopt}},
        Case{"CopyAfterAnEntryOnTheSameLine",
             Fixed({"01  B PIC X. COPY INNER. 01  C PIC X."}),
             {{"/src/INNER.cpy", Book({"01  I PIC X(3)."})}},
             {},
             {"01 B PIC X.", "01 I PIC X(3).", "01 C PIC X."},
             {std::nullopt}},
        Case{"CopyInsideAGroupJoinsItsLevels",
             Fixed({"01  G.", "    05  T OCCURS 2.", "        COPY FIELDS.", "    05  Z PIC X."}),
             {{"/src/FIELDS.cpy", Book({"    10  F1 PIC X.", "    10  F2 PIC 9(3)."})}},
             {},
             {"01 G.", "05 T OCCURS 2.", "10 F1 PIC X.", "10 F2 PIC 9(3).", "05 Z PIC X."},
             {std::nullopt}},
        Case{"NestedCopyGoesThroughTheOuterReplacing",
             Fixed({"COPY OUTER REPLACING ==:PFX:== BY ==AA==."}),
             {{"/src/OUTER.cpy", Book({"01  :PFX:-OUT.", "    COPY INNER.", "    05 X PIC 9."})},
              {"/src/INNER.cpy", Book({"    05  :PFX:-IN PIC X(3)."})}},
             {},
             {"01 AA-OUT.", "05 AA-IN PIC X(3).", "05 X PIC 9."},
             {std::nullopt, std::nullopt}},
        Case{"RecursionRefused",
             Fixed({"COPY LOOP1.", "01  AFTER PIC X."}),
             {{"/src/LOOP1.cpy", Book({"01  L1 PIC X.", "COPY LOOP2."})},
              {"/src/LOOP2.cpy", Book({"01  L2 PIC X.", "COPY LOOP1."})}},
             {},
             {"01 L1 PIC X.", "01 L2 PIC X.", "01 AFTER PIC X."},
             {std::nullopt, std::nullopt, CopyProblem::Recursive}},
        Case{"MissingCopybookIsReportedAndTheRestCounted",
             Fixed({"01  A PIC X.", "COPY NOWHERE.", "01  C PIC X."}),
             {},
             {"/lib"},
             {"01 A PIC X.", "01 C PIC X."},
             {CopyProblem::NotFound}},
        Case{"IncludingFolderWinsOverSearchFolders",
             Fixed({"COPY X."}),
             {{"/src/X.cpy", Book({"01 FROM-SRC PIC X."})},
              {"/lib1/X.cpy", Book({"01 FROM-LIB1 PIC X."})}},
             {"/lib1"},
             {"01 FROM-SRC PIC X."},
             {std::nullopt}},
        Case{"NameFoundOnlyInTheSecondFolder",
             Fixed({"COPY Y."}),
             {{"/lib2/Y.cpy", Book({"01 FROM-LIB2 PIC X."})}},
             {"/lib1", "/lib2"},
             {"01 FROM-LIB2 PIC X."},
             {std::nullopt}},
        Case{"NestedCopyLooksInItsOwnFolderFirst",
             Fixed({"COPY A."}),
             {{"/lib1/A.cpy", Book({"COPY B."})},
              {"/lib1/B.cpy", Book({"01 B-OF-LIB1 PIC X."})},
              {"/lib2/B.cpy", Book({"01 B-OF-LIB2 PIC X."})}},
             {"/lib2", "/lib1"},
             {"01 B-OF-LIB1 PIC X."},
             {std::nullopt, std::nullopt}},
        Case{"OfLibraryIsItsSubfolderOnly",
             Fixed({"COPY Z OF SUB.", "COPY Z IN NOSUCH."}),
             {{"/lib/SUB/Z.cpy", Book({"01 SUB-Z PIC X."})}, {"/lib/Z.cpy", Book({"01 Z PIC X."})}},
             {"/lib"},
             {"01 SUB-Z PIC X."},
             {std::nullopt, CopyProblem::NotFound}},
        Case{"ExtensionsInOrder",
             Fixed({"COPY E."}),
             {{"/src/E.CPY", Book({"01 UPPER-CPY PIC X."})},
              {"/src/E.cbl", Book({"01 LOWER-CBL PIC X."})},
              {"/src/E.cpy", Book({"01 LOWER-CPY PIC X."})}},
             {},
             {"01 LOWER-CPY PIC X."},
             {std::nullopt}},
        Case{"NameAsWrittenFirstAndQuotedNameIsAFileName",
             Fixed({"COPY N.", "COPY \"sub/q.txt\"."}),
             {{"/src/N", Book({"01 BARE PIC X."})},
              {"/src/N.cpy", Book({"01 WITH-EXT PIC X."})},
              {"/src/sub/q.txt", Book({"01 QUOTED PIC X."})}},
             {},
             {"01 BARE PIC X.", "01 QUOTED PIC X."},
             {std::nullopt, std::nullopt}},
        Case{"SuppressIsRead",
             Fixed({"COPY INNER SUPPRESS."}),
             {{"/src/INNER.cpy", Book({"01 I PIC X."})}},
             {},
             {"01 I PIC X."},
             {std::nullopt}},
        Case{"ReplaceAppliesAfterCopyingAndUntilOff",
             Fixed({"REPLACE ==X(3)== BY ==X(4)==.", "COPY INNER REPLACING ==:PFX:== BY ==BB==.",
                    "01 XX-A PIC X(3). 01 XX-B", "      PIC X(3).", "REPLACE OFF.",
                    "01 XX-C PIC X(3)."}),
             {{"/src/INNER.cpy", Book({"    05  :PFX:-IN  PIC X(3)."})}},
             {},
             {"05 BB-IN PIC X(4).", "01 XX-A PIC X(4). 01 XX-B", "PIC X(4).", "01 XX-C PIC X(3)."},
             {std::nullopt}},
        Case{"CopyInTheProcedureDivisionIsNotRead",
             Fixed({"DATA DIVISION.", "01 A PIC X.", "PROCEDURE DIVISION.", "COPY PARAS."}),
             {},
             {},
             {"DATA DIVISION.", "01 A PIC X.", "PROCEDURE DIVISION.", "COPY PARAS."},
             {}},
        // As cobc -E gives it: ALSO adds to the pairs in force, LAST OFF takes them back.
        Case{"ReplaceAlsoAndLastOff",
             Fixed({"REPLACE ==AA== BY ==BB==.", "01 AA PIC X. 01 CC PIC X.",
                    "REPLACE ALSO ==CC== BY ==DD==.", "01 AA PIC X. 01 CC PIC X.",
                    "REPLACE LAST OFF.", "01 AA PIC X. 01 CC PIC X.", "REPLACE OFF.",
                    "01 AA PIC X. 01 CC PIC X."}),
             {},
             {},
             {"01 BB PIC X. 01 CC PIC X.", "01 BB PIC X. 01 DD PIC X.", "01 BB PIC X. 01 CC PIC X.",
              "01 AA PIC X. 01 CC PIC X."},
             {}},
        Case{"CopyOutsideTheDataDivisionIsLeftAsWritten",
             Fixed({"IDENTIFICATION DIVISION.", "PROGRAM-ID. P.", "ENVIRONMENT DIVISION.",
                    "FILE-CONTROL.", "    COPY SELECTS.", "DATA DIVISION.", "COPY INNER."}),
             {{"/src/INNER.cpy", Book({"01 I PIC X."})}},
             {},
             {"IDENTIFICATION DIVISION.", "PROGRAM-ID. P.", "ENVIRONMENT DIVISION.",
              "FILE-CONTROL.", "COPY SELECTS.", "DATA DIVISION.", "01 I PIC X."},
             {std::nullopt}},
        Case{"ContinuationAfterACommentUnderReplacing",
             Fixed({"COPY D REPLACING ==PIC== BY ==PICTURE==."}),
             {{"/src/D.cpy", u"       01  R.\r\n           05  D PIC 9(1\r\n"
                             u"      * a comment between the line and its continuation\r\n"
                             u"      -    2).\r\n           05  E PIC X.\r\n"}},
             {},
             {"01 R.", "05 D PICTURE 9(12).", "05 E PICTURE X."},
             {std::nullopt}},
        Case{"CopyStatementOverSeveralLines",
             Fixed({"COPY", "   CUST", "   REPLACING ==:PFX:==", "   BY ==K==", "   ."}),
             {{"/src/CUST.cpy", kCust}},
             {},
             {"01 K-REC.", "05 K-ID PIC X(5).", "05 K-NAME PIC X(50).",
              "05 FILLER PIC X(5) VALUE \"5\"."},
             {std::nullopt}},
        Case{"MalformedCopyStatement",
             Fixed({"COPY INNER REPLACING ==A== WITH ==B==.", "01 A PIC X."}),
             {{"/src/INNER.cpy", Book({"01 I PIC X."})}},
             {},
             {"01 A PIC X."},
             {CopyProblem::Malformed}},
        Case{"SequenceAndIdentificationAreasAreCut",
             {Card("000100", " 01  A PIC X.", "PROG0001"),
              Card("000200", "     COPY CUST REPLACING ==:PFX:== BY ==S==.", "PROG0002"),
              Card("000300", " 01  C PIC X.", "PROG0003")},
             {{"/src/CUST.cpy", Card("000010", " 01  :PFX:-REC.", "CUST0001") + u"\r\n" +
                                    Card("000020", "     05  :PFX:-ID PIC X(5).", "CUST0002")}},
             {},
             {"01 A PIC X.", "01 S-REC.", "05 S-ID PIC X(5).", "01 C PIC X."},
             {std::nullopt}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Shorthand for the tests that do not come from the table. It takes the options by value and
// always sets the source folder to /src, so a folder set by the caller is lost, while search
// folders and bounds are kept.
Expansion Expand(const std::vector<std::u16string>& source, MemoryCopyLibrary& library,
                 ExpansionOptions options = {}) {
    options.sourceFolder = "/src";
    return ExpandCopies(source, options, library);
}

// A line no statement touches must come out character for character, with its sequence number and
// form Raw, so that later steps read it like an uncopied source.
TEST(CopyExpansion, LinesNothingChangesStayAsRead) {
    MemoryCopyLibrary library;
    // Lines that could tempt the expander into rewriting them: COPY inside a comment, a literal
    // left open and continued on the next line by the '-' in column 7, and Japanese text after the
    // period.
    const std::vector<std::u16string> source = {
        u"000010 01  REC.", u"000020* a comment with COPY in it",
        u"000030     05  A  PIC X(10) VALUE 'ABC", u"000040-    'DEF'.",
        u"000050     05  B  PIC 9(3).  漢字のｺﾒﾝﾄ"};
    const Expansion expansion = Expand(source, library);
    ASSERT_EQ(expansion.lines.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(expansion.lines[i].form, LineForm::Raw) << i;
        EXPECT_EQ(expansion.lines[i].text, source[i]) << i;
        // A copybook index of -1 means the source itself, and line numbers count from 1.
        EXPECT_EQ(expansion.lines[i].origin.copybook, -1);
        EXPECT_EQ(expansion.lines[i].origin.line, static_cast<std::int32_t>(i) + 1);
    }
}

TEST(CopyExpansion, LinesReadAsBytesAreSeenAsTheirText) {
    // Statements at every place of a step of sixteen bytes and at a line's end, and kanji
    // whose second byte is a letter (コ is 0x83 0x52, "R"; ゴ 0x83 0x53, "S"; Ｄ 0x82 0x63,
    // "c", so Ｄopy looks like COPY): the bytes find what the text finds, and a second byte
    // that looks like a letter changes nothing.
    MemoryCopyLibrary library;
    // The book sits in the source folder, so each COPY below is found and leaves exactly one note.
    library.Add("/src/INNER.cpy", Book({"05 I PIC X."}));
    std::vector<std::u16string> source = {
        Card("000010", " 01  REC.", "ＣＯＰＹ"),
        Card("000020", "*  コピー句のコメント COPY は読まない", "REPLACE"),
        Card("000030", "     05  Aコ  PIC N(3).", "コゴ$SＣo"),
        Card("000040", "     05  B  PIC X(3) VALUE 'Ｄopy'.", "00000040"),
    };
    // Seven blanks and 0 to 19 more put the statement's first letter at offsets 7 to 26. These are
    // twenty places in a row, so each of the sixteen places in a step is met at least once.
    for (std::size_t blanks = 0; blanks < 20; ++blanks) {
        const std::string line = "       " + std::string(blanks, ' ') + "CoPy INNER.";
        source.push_back(platform::Utf16FromUtf8(line));
        // An ordinary entry between the statements, with "copy" in its identification area. Were
        // that area read as program text, the count of notes below would no longer be twenty.
        source.push_back(Card("000050", "     05  C  PIC X.", "ｺﾋﾟｰcopy"));
    }
    // The operand is a full-width letter, two bytes in code page 932, so the replacing itself is
    // also compared between bytes and text. REPLACE OFF ends it before the source does.
    source.push_back(Card("000060", "     REPLACE ==Ｃ== BY ==D==.", ""));
    source.push_back(Card("000070", "     05  Ｃ  PIC X.", ""));
    source.push_back(Card("000080", "     REPLACE OFF.", ""));
    ExpansionOptions options;
    options.sourceFolder = "/src";
    const Expansion expansion = ExpandCopies(source, options, library);
    // One note for each of the twenty COPY INNER lines. The words in the comment, in the literal
    // and in the identification areas add none. Without this check both readings could miss the
    // same statements and still agree.
    EXPECT_EQ(expansion.notes.size(), 20u);
    ExpectSameLines(ExpandFromBytes(source, options, library), expansion);
}

TEST(CopyExpansion, AStatementIsSeenWhereverItsWordStandsOnTheLine) {
    // The look for lines that hold no statement passes several characters a step: COPY at
    // every place of such a step and in the line's last characters, in either letter case.
    for (const char* word : {"COPY", "copy", "CoPy"}) {
        // Fixed puts seven blanks in front, so the word starts at offsets 7 to 18, twelve places
        // in a row.
        for (std::size_t blanks = 0; blanks < 12; ++blanks) {
            // A new library for each place, so no run depends on an earlier one.
            MemoryCopyLibrary library;
            library.Add("/src/INNER.cpy", Book({"05 I PIC X."}));
            const std::string line = std::string(blanks, ' ') + word + " INNER.";
            const Expansion expansion = Expand(Fixed({"01 R.", line.c_str()}), library);
            // The note shows that the statement was seen, and the entry in copybooks that its name
            // was read correctly and the book found. The line is printed on failure because the
            // position is what matters.
            EXPECT_EQ(expansion.notes.size(), 1u) << line;
            EXPECT_EQ(expansion.copybooks.size(), 1u) << line;
        }
    }
}

TEST(CopyExpansion, CopiedLinesTellTheirCopybookAndLine) {
    MemoryCopyLibrary library;
    // The nested COPY stands between two entries, so the order shows where the inner lines go:
    // after OUTER's first line and before its third.
    library.Add("/src/OUTER.cpy", Book({"01  O.", "    COPY INNER.", "    05 X PIC 9."}));
    library.Add("/src/INNER.cpy", u"      * inner\r\n           05  I PIC X(3).\r\n");
    const Expansion expansion =
        Expand(Fixed({"01 A PIC X.", "COPY OUTER.", "01 C PIC X."}), library);
    ASSERT_EQ(expansion.copybooks, (std::vector<std::string>{"/src/OUTER.cpy", "/src/INNER.cpy"}));
    struct Want {
        std::int32_t copybook, line, sourceLine, depth;
        LineForm form;
    };
    const std::vector<Want> want = {
        {-1, 1, 1, 0, LineForm::Raw},         {0, 1, 2, 1, LineForm::Raw},
        {1, 1, 2, 2, LineForm::Raw},          {1, 2, 2, 2, LineForm::Raw},
        {0, 2, 2, 1, LineForm::ProgramText},  {0, 3, 2, 1, LineForm::Raw},
        {-1, 2, 2, 0, LineForm::ProgramText}, {-1, 3, 3, 0, LineForm::Raw}};
    ASSERT_EQ(expansion.lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const LineOrigin& origin = expansion.lines[i].origin;
        EXPECT_EQ(origin.copybook, want[i].copybook) << i;
        EXPECT_EQ(origin.line, want[i].line) << i;
        EXPECT_EQ(origin.sourceLine, want[i].sourceLine) << i;
        EXPECT_EQ(origin.depth, want[i].depth) << i;
        EXPECT_EQ(expansion.lines[i].form, want[i].form) << i;
    }
}

TEST(CopyExpansion, ACopybookIsReadOncePerCount) {
    MemoryCopyLibrary library;
    library.Add("/src/INNER.cpy", Book({"05 I PIC X."}));
    // Three statements for one book: each gets its own note, but the library is opened once and
    // the book is listed once. The later copies therefore work from the text read the first time.
    const Expansion expansion = Expand(
        Fixed({"01 A.", "COPY INNER.", "01 B.", "COPY INNER.", "01 C.", "COPY INNER."}), library);
    EXPECT_EQ(library.OpenCount("/src/INNER.cpy"), 1);
    EXPECT_EQ(expansion.notes.size(), 3u);
    EXPECT_EQ(expansion.copybooks.size(), 1u);
}

TEST(CopyExpansion, NotFoundNamesTheFoldersSearched) {
    MemoryCopyLibrary library;
    ExpansionOptions options;
    // Expand adds /src, which is why the expected list has three folders although only two are set
    // here.
    options.searchFolders = {"/lib1", "/lib2"};
    const Expansion expansion = Expand(Fixed({"COPY GONE."}), library, options);
    ASSERT_EQ(expansion.notes.size(), 1u);
    // The folders appear in the order of the search, that of the including text first. They are
    // listed as folders, without the file names and extensions tried in them.
    EXPECT_EQ(expansion.notes[0].searched, (std::vector<std::string>{"/src", "/lib1", "/lib2"}));
    EXPECT_EQ(expansion.notes[0].name.name, u"GONE");
    EXPECT_EQ(expansion.notes[0].origin.sourceLine, 1);
}

TEST(CopyExpansion, DepthIsBounded) {
    MemoryCopyLibrary library;
    // Each book copies the next one and no name comes twice, so the chain is stopped by the depth
    // and not by the check for recursion. The ten extra books make sure that the copy beyond the
    // bound would be found if it were looked for.
    for (int i = 0; i < kMaxCopyDepth + 10; ++i) {
        // The strings behind the c_str() pointers are temporaries that live until the end of this
        // whole statement, so they are still there while Book reads them. Moving the list into a
        // variable of its own would leave the pointers dangling.
        library.Add("/src/D" + std::to_string(i) + ".cpy",
                    Book({("05 F" + std::to_string(i) + " PIC X.").c_str(),
                          ("COPY D" + std::to_string(i + 1) + ".").c_str()}));
    }
    const Expansion expansion = Expand(Fixed({"01 R.", "COPY D0."}), library);
    ASSERT_FALSE(expansion.notes.empty());
    // D0 is at depth 1, so with a bound of 3 the books D0, D1 and D2 would be read and the COPY of
    // D3, on a line at depth 3, refused. That gives as many copybooks as the bound and a last note
    // whose origin has the depth of the bound.
    EXPECT_EQ(expansion.notes.back().problem, CopyProblem::TooDeep);
    EXPECT_EQ(expansion.notes.back().origin.depth, kMaxCopyDepth);
    EXPECT_EQ(expansion.copybooks.size(), static_cast<std::size_t>(kMaxCopyDepth));
}

TEST(CopyExpansion, CopiedTextIsBounded) {
    MemoryCopyLibrary library;
    // Each line has 19 characters with its seven blanks, so one copy takes 38, or 42 with the line
    // ends, and two take 76 or 84. The limit of 60 lies between them however line ends are
    // counted.
    library.Add("/src/BIG.cpy", Book({"05 F1 PIC X.", "05 F2 PIC X."}));
    ExpansionOptions options;
    options.maxCopiedChars = 60; // room for one copy of the two lines, not for two
    const Expansion expansion =
        Expand(Fixed({"01 R.", "COPY BIG.", "COPY BIG."}), library, options);
    ASSERT_EQ(expansion.notes.size(), 2u);
    EXPECT_FALSE(expansion.notes[0].problem);
    // The bound is on the text copied over the whole expansion, not on the text read: the second
    // COPY is refused although its book is already known and fits by itself.
    EXPECT_EQ(expansion.notes[1].problem, CopyProblem::TooMuchText);
}

TEST(CopyExpansion, UnreadableCopybookIsReported) {
    // Finds whatever it is asked for and then fails to open it, which separates Unreadable from
    // NotFound.
    class FailingLibrary final : public CopyLibrary {
    public:
        std::optional<std::string> Find(const std::vector<std::string>& candidates) override {
            // The first candidate is the name as written, without an extension, hence "/src/PIPE"
            // in the expected detail. The list must not be empty; the source folder set below
            // provides for that.
            return candidates.front();
        }
        CopybookText Open(const std::string& path) override {
            // No text, and a message in the second member. The message has to reach the note's
            // detail unchanged.
            return CopybookText{{}, path + ": cannot read: it is a FIFO"};
        }
    } library;
    ExpansionOptions options;
    options.sourceFolder = "/src";
    // Calls ExpandCopies directly, because Expand takes only a library in memory.
    const Expansion expansion = ExpandCopies(Fixed({"COPY PIPE."}), options, library);
    ASSERT_EQ(expansion.notes.size(), 1u);
    EXPECT_EQ(expansion.notes[0].problem, CopyProblem::Unreadable);
    EXPECT_EQ(expansion.notes[0].detail, "/src/PIPE: cannot read: it is a FIFO");
}

TEST(CopyExpansion, FreeFormatSource) {
    MemoryCopyLibrary library;
    // The option holds for copybooks as well: this text starts in column 1, where fixed format
    // would take "05 I P" for the sequence area. It also ends its line with LF alone.
    library.Add("/src/INNER.cpy", u"05 I PIC X(2).\n");
    ExpansionOptions options;
    options.freeFormat = true;
    // The entry after the COPY on the same line must follow the copied text, and the *> comment
    // must not show among the words.
    const Expansion expansion =
        Expand({u"01 R. *> record", u"  COPY INNER. 05 J PIC X."}, library, options);
    EXPECT_EQ(Words(expansion, options),
              (std::vector<std::string>{"01 R.", "05 I PIC X(2).", "05 J PIC X."}));
}

TEST(CopyExpansion, CandidatePathsInOrder) {
    // All candidates of one folder come before those of the next, so a book with a late extension
    // in an early folder wins over an exact name further on. Per folder that is the bare name and
    // six extensions, 14 paths for the two. The library is a subfolder, and the slash that ends
    // "b/" is not doubled.
    const std::vector<std::string> paths =
        CandidatePaths(CopybookName{u"C", u"L", false}, {"/a", "b/"});
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/L/C", "/a/L/C.cpy", "/a/L/C.CPY", "/a/L/C.cbl",
                                               "/a/L/C.CBL", "/a/L/C.cob", "/a/L/C.COB", "b/L/C",
                                               "b/L/C.cpy", "b/L/C.CPY", "b/L/C.cbl", "b/L/C.CBL",
                                               "b/L/C.cob", "b/L/C.COB"}));
    // An absolute file name is its own only candidate: the folder /a is not put before it and no
    // extension is added.
    EXPECT_EQ(CandidatePaths(CopybookName{u"/abs/q.txt", u"", true}, {"/a"}),
              (std::vector<std::string>{"/abs/q.txt"}));
}

} // namespace
} // namespace zembro::copybook
