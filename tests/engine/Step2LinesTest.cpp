// The pieces of Step 2 and the OCCURS reader of Step 3, each over a table of values.
#include "engine/Step2Lines.h"

#include "EngineTestSupport.h"
#include "engine/EngineTexts.h"
#include "engine/Step3Occurs.h"
#include "platform/Cp932.h"
#include "platform/Program.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zembro::testing {
namespace {

// Tells whether a table row may also go to the overloads that take bytes: text wholly below 0x80
// has the same bytes in UTF-8 and in code page 932. An empty text passes.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

TEST(ClassifyLine, GivesTheKindOfEachLine) {
    struct Case {
        const char* line; // UTF-8
        std::size_t startIndex;
        LineKind kind;
    };
    const Case cases[] = {
        {"", 6, LineKind::Ignored},
        {"000010", 6, LineKind::Ignored}, // ends before the start column
        {"000010*    05  A PIC X.", 6, LineKind::Ignored},
        {"000010/    05  A PIC X.", 6, LineKind::IndicatorRejected},
        {"000010D    05  A PIC X.", 6, LineKind::IndicatorRejected},
        {"000010-    05  A PIC X.", 6, LineKind::IndicatorRejected},
        {"000010 01  REC.", 6, LineKind::Valid},
        {"ABCDEF 01  REC.", 6, LineKind::Valid},             // any single-byte sequence area
        {"ｱｲｳｴｵｶ 01  REC.", 6, LineKind::Valid},             // half-width katakana take one byte
        {"0000日0 01  REC.", 6, LineKind::SequenceRejected}, // six characters, seven bytes
        {"12 X", 2, LineKind::SequenceRejected},             // fewer than six characters
        {"000010 01  REC.", 7, LineKind::IndicatorRejected}, // column 8 holds "0"
        {"000010  01 REC.", 7, LineKind::Valid},
        {"000010 *   REC.", 7, LineKind::Ignored},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyLine(U16(c.line), c.startIndex), c.kind) << c.line;
        // An ASCII line read as its bytes is the same line.
        if (IsAscii(c.line)) {
            EXPECT_EQ(ClassifyLine(std::string_view(c.line), c.startIndex), c.kind) << c.line;
        }
    }
    EXPECT_EQ(ClassifyLine(platform::RulerText, 6), LineKind::Ignored);
    // Told from the ASCII bytes of a line that is not all ASCII, where they tell it: the same
    // kind as its decoded text.
    const struct {
        const char* line; // UTF-8, written in code page 932
        std::size_t startIndex;
        std::optional<LineKind> kind;
    } told[] = {
        {"000010* 顧客マスタの定義", 6, LineKind::Ignored},
        {"000010*ｱ", 6, LineKind::Ignored},
        {"000010/ 改ページ", 6, LineKind::IndicatorRejected},
        {"000010D 日本", 6, LineKind::IndicatorRejected},
        {"000010 01  顧客.", 6, std::nullopt}, // a blank: the sequence area and the area count
        {"0000日0* 注記", 6, std::nullopt},    // the columns are not the bytes
        {"00001日* 注記", 6, std::nullopt},
        {"000010*日本", 7, std::nullopt},
        {"000010 *日本", 7, LineKind::Ignored},
        {"日", 0, std::nullopt},
        {"*日本", 0, LineKind::Ignored},
    };
    for (const auto& c : told) {
        const std::string raw = platform::EncodeCp932(U16(c.line));
        ASSERT_FALSE(IsAscii(raw)) << c.line;
        EXPECT_EQ(ClassifyByLeadingAscii(raw, c.startIndex), c.kind) << c.line;
        if (c.kind) {
            EXPECT_EQ(ClassifyLine(U16(c.line), c.startIndex), *c.kind) << c.line;
        }
    }
    const std::string ruler = U8(platform::RulerText);
    EXPECT_EQ(ClassifyLine(ruler, 6), LineKind::Ignored);
    EXPECT_EQ(ClassifyLine(ruler.substr(1), 6), LineKind::IndicatorRejected); // "-" at column 7
}

// The order of the two steps matters: cut first, then trim. With 60 X, six blanks and YYYY, the
// cut at byte 66 drops YYYY and bares the six blanks, which the trim then removes. Trimming first
// would leave them in the area.
TEST(TakeArea, CutsAt66BytesWithoutHalfACharacterAndDropsTrailingBlanks) {
    // 32 double-byte characters make 64 bytes. Behind one blank they end at byte 65, so one more
    // character would need bytes 66 and 67 and has to go whole.
    const std::string kanji32 = [] {
        std::string text;
        for (int i = 0; i < 32; ++i) {
            text += "日";
        }
        return text;
    }();
    struct Case {
        std::string tail; // UTF-8
        std::string area;
    };
    const Case cases[] = {
        {" 01  REC.   ", " 01  REC."},
        {"", ""},
        {"      ", ""},
        {std::string(70, 'X'), std::string(66, 'X')},
        {std::string(60, 'X') + "      YYYY", std::string(60, 'X')}, // the cut leaves blanks
        {" " + kanji32 + "日", " " + kanji32},               // 67 bytes: the last character goes
        {std::string(65, 'X') + "日", std::string(65, 'X')}, // its first half would be byte 66
        {std::string(64, 'X') + "日Z", std::string(64, 'X') + "日"},
        {"  ９  PIC N(2).  ", "  ９  PIC N(2)."},
        {"  VALUE '表'   ", "  VALUE '表'"}, // its second byte is 0x5C
    };
    // One buffer serves all the rows and starts filled, so an area that was appended to, or not
    // cleared for an empty tail, would show up.
    std::string area = "left over";
    for (const Case& c : cases) {
        TakeArea(U16(c.tail), area);
        // The decoded text makes a failure readable. The comparison after it is on the bytes
        // themselves, since different code page 932 bytes can decode to the same character.
        EXPECT_EQ(U8(platform::DecodeCp932(area)), c.area) << c.tail;
        EXPECT_EQ(area, platform::EncodeCp932(U16(c.area))) << c.tail;
        if (IsAscii(c.tail)) {
            // This overload returns the area instead of filling a buffer; being ASCII, it compares
            // with the UTF-8 column directly.
            EXPECT_EQ(TakeArea(std::string_view(c.tail)), c.area) << c.tail;
        }
    }
}

TEST(EntryJoiner, JoinsTheLinesOfAnEntryUpToItsPeriod) {
    struct Step {
        const char* area;
        std::int32_t line;
        EntryJoiner::Step step;
        const char* entry; // after Step::Entry
        std::int32_t startLine;
    };
    const Step steps[] = {
        {" 01  REC.", 1, EntryJoiner::Step::Entry, "01  REC ", 1},
        {"     05  A", 2, EntryJoiner::Step::Open, nullptr, 0},
        {"         PIC X.", 3, EntryJoiner::Step::Entry, "05  A  PIC X ", 2},
        {"     PIC X.", 4, EntryJoiner::Step::LevelRejected, nullptr, 0},
        {"", 5, EntryJoiner::Step::Open, nullptr, 0},
        {" 05 B.", 6, EntryJoiner::Step::Entry, "05 B ", 6},
        {"     05  C  PIC", 7, EntryJoiner::Step::Open, nullptr, 0},
        {"     9(3)", 8, EntryJoiner::Step::Open, nullptr, 0},
        // "9(" compares as a level prefix, so the start line moved to line 8.
        {"     COMP-3.", 9, EntryJoiner::Step::Entry, "05  C  PIC  9(3)  COMP-3 ", 8},
        {"00", 10, EntryJoiner::Step::Open, nullptr, 0},
        {"ZZ.", 11, EntryJoiner::Step::LevelRejected, nullptr, 0}, // "00" is no level
        // Double-byte characters: none of their bytes is a blank, a period or a digit.
        {"     05  日本語", 12, EntryJoiner::Step::Open, nullptr, 0},
        {"       PIC N(3).", 13, EntryJoiner::Step::Entry, "05  日本語  PIC N(3) ", 12},
        {"   ９９  A.", 14, EntryJoiner::Step::LevelRejected, nullptr, 0}, // full-width digits
        {"   0ア.", 15, EntryJoiner::Step::Entry, "0ア ", 15},             // "0" then above "0"
        {"   9ア.", 16, EntryJoiner::Step::LevelRejected, nullptr, 0},     // "9" then above "9"
        {"   日.", 17, EntryJoiner::Step::LevelRejected, nullptr, 0},
        {"   05  A  VALUE '表'.", 18, EntryJoiner::Step::Entry, "05  A  VALUE '表' ", 18},
        // Indentation of more than one and two eight-byte steps.
        {"                 05  D.", 19, EntryJoiner::Step::Entry, "05  D ", 19},
        {"         ", 20, EntryJoiner::Step::Open, nullptr, 0},
        {"                A.", 21, EntryJoiner::Step::LevelRejected, nullptr, 0},
    };
    EntryJoiner joiner;
    for (const Step& s : steps) {
        // The entry of one line is read in its area, which lasts while it is looked at.
        const std::string area = platform::EncodeCp932(U16(s.area));
        ASSERT_EQ(joiner.Add(area, s.line), s.step) << "line " << s.line;
        if (s.step == EntryJoiner::Step::Entry) {
            // As written: a blank in the period's place.
            const std::string entry = std::string(joiner.EntryBody()) + " ";
            EXPECT_EQ(U8(platform::DecodeCp932(entry)), s.entry) << "line " << s.line;
            EXPECT_EQ(joiner.StartLine(), s.startLine) << "line " << s.line;
        }
    }
}

TEST(CountReportLines, LabelsEachCountRightAlignedInEight) {
    Step2Counts counts;
    counts.lines = 10;
    counts.ignored = 2;
    counts.sequenceRejected = 3;
    counts.valid = 5;
    counts.entries = 4;
    counts.levelRejected = 1;
    const auto line = [](std::u16string_view label, std::u16string_view count) {
        return std::u16string(label) + std::u16string(count) +
               std::u16string(texts::kTextCountTail);
    };
    const std::array<std::u16string, 6> expected = {
        line(texts::kTextCountAllLines, u"      10"),
        line(texts::kTextCountValidLines, u"       5"),
        line(texts::kTextCountInvalidLines, u"       5"),
        line(texts::kTextCountEntries, u"       4"),
        line(texts::kTextCountSequenceRejected, u"       3"),
        line(texts::kTextCountLevelRejected, u"       1"),
    };
    EXPECT_EQ(CountReportLines(LogCounts(counts)), expected);

    // Grouped by thousands; a count wider than eight is kept whole.
    Step2Counts big;
    big.valid = 1234567;
    big.ignored = 2147483647;
    big.sequenceRejected = 2147483647;
    const std::array<std::u16string, 6> lines = CountReportLines(LogCounts(big));
    EXPECT_EQ(lines[0], line(texts::kTextCountAllLines, u"4,296,201,861"));
    EXPECT_EQ(lines[1], line(texts::kTextCountValidLines, u"1,234,567"));
    EXPECT_EQ(lines[2], line(texts::kTextCountInvalidLines, u"4,294,967,294"));
    EXPECT_EQ(lines[3], line(texts::kTextCountEntries, u"       0"));
}

TEST(ReadOccurs, ReadsTheCountAfterTheFirstOccurs) {
    struct Case {
        const char* entry;
        // Passed in by the caller; each row expects it back as the clause's presence, even when no
        // number follows the word.
        bool hasWord;
        bool present;
        // The rounded number with its sign kept. The repeat count beside it turns a negative
        // number into 0, so -2 gives -2 and 0. Without the word both are 1, while a word with no
        // readable number gives 0.
        std::int64_t written;
        std::int64_t times;
        bool negative;
    };
    const Case cases[] = {
        {"05  A  PIC X ", false, false, 1, 1, false},
        {"05  A  PIC X  OCCURS 3 ", true, true, 3, 3, false},
        {"05  A  OCCURS  2.5 ", true, true, 2, 2, false}, // halves to the even count
        {"05  A  OCCURS  3.5  TIMES ", true, true, 4, 4, false},
        {"05  A  OCCURS 1 2 ", true, true, 12, 12, false}, // blanks inside a number are skipped
        {"05  A  OCCURS -2 ", true, true, -2, 0, true},
        {"05  A  OCCURS ", true, true, 0, 0, false}, // nothing after the word
        {"05  A  OCCURS  X ", true, true, 0, 0, false},
        {"05  XOCCURS  OCCURS 5 ", true, true, 0, 0, false}, // the first "OCCURS" counts
        {"05  A  OCCURS 99999999999 ", true, true, 99999999999, 99999999999, false},
    };
    for (const Case& c : cases) {
        const OccursClause clause = ReadOccurs(U16(c.entry), c.hasWord);
        EXPECT_EQ(clause.present, c.present) << c.entry;
        EXPECT_EQ(clause.written, c.written) << c.entry;
        EXPECT_EQ(clause.times, c.times) << c.entry;
        EXPECT_EQ(clause.negative, c.negative) << c.entry;
    }
}

} // namespace
} // namespace zembro::testing
