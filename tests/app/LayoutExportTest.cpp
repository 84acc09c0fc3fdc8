/*
 * Replays hand-built walk events into a row recorder and checks the rows it places, then checks
 * how such rows are written as CSV, JSON and note text. Small builders make the events, Replay
 * feeds them in order, and the expected positions and lengths are worked out by hand in tables of
 * cases. The recorder keeps its state between calls, so some tests feed one event at a time to see
 * when a row reaches a sink, while others read the rows at the end. One test starts from source
 * text instead and runs the whole count. The rest call the text, quoting and 64-bit arithmetic
 * helpers directly.
 */
#include "engine/LayoutExport.h"

#include "cli/CountRun.h"
#include "engine/ClassicRows.h"
#include "engine/EntryWords.h"
#include "engine/PicSize.h"
#include "engine/Saturating.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zembro {
namespace {

// UTF-8 in a test's source, UTF-16 in the rows.
std::u16string U16(std::string_view utf8) {
    return platform::Utf16FromUtf8(utf8);
}
std::string U8(std::u16string_view utf16) {
    return platform::Utf8FromUtf16(utf16);
}

// One event of the walk as Step 3 hands it to the rows.
struct WalkEvent {
    // The type decides which of the fields below count: Entry uses entry, OccursEnd uses index and
    // bytes, End uses bytes alone. bytes is therefore the length of one occurrence in one case and
    // the total of the walk in the other.
    enum class Type { Entry, OccursEnd, End } type;
    WalkedEntry entry;
    std::size_t index = 0;
    std::int64_t bytes = 0;
};

// Also stands for entries that only look like groups to the walk, such as a level 88 or an item
// without a picture, since nothing here marks a size. An occurs of 1 means no OCCURS clause; 0 is
// a table with no occurrences.
WalkEvent Group(std::int32_t level, std::u16string name, std::int64_t position,
                std::int64_t occurs = 1) {
    WalkedEntry e;
    e.level = level;
    e.name = std::move(name);
    e.kind = WalkedEntry::Kind::Group;
    e.position = position;
    e.occurs = occurs;
    e.hasOccurs = occurs != 1;
    return {WalkEvent::Type::Entry, e};
}

// The picture text is a single X whatever picSize says, so a length expected in a row comes from
// picSize and not from reading the picture.
WalkEvent Item(std::int32_t level, std::u16string name, std::int64_t position, std::int64_t picSize,
               std::int64_t occurs = 1) {
    WalkedEntry e;
    e.level = level;
    e.name = std::move(name);
    e.kind = WalkedEntry::Kind::Elementary;
    e.position = position;
    e.sized = true;
    e.picSize = picSize;
    e.occurs = occurs;
    e.hasOccurs = occurs != 1;
    e.picture = std::u16string(1, u'X');
    e.usage = u"DISPLAY";
    return {WalkEvent::Type::Entry, e};
}

// position of an ignored entry carries no meaning; a wrong value shows rows that use it.
// text: the rest of the entry after its name, read here as the walk reads it (REDEFINES and
// the word after it, a picture sized as PicSize sizes it).
WalkEvent Ignored(std::int32_t level, std::u16string name, std::u16string text = u"",
                  std::int64_t occurs = 1) {
    WalkedEntry e;
    e.occurs = occurs;
    e.hasOccurs = occurs != 1;
    e.level = level;
    e.kind = WalkedEntry::Kind::Ignored;
    // The entry is rebuilt as source text with a blank on both sides of each word, so the searches
    // below match whole words even at the end. The level in this text is a fixed 05; the real one
    // is set on the entry above.
    std::u16string entry = u"05 " + name + u" " + text + u" ";
    // Must come before the search for " PIC ": a case written as PICTURE XX is sized only once its
    // keyword has the short form.
    ReplacePictureKeyword(entry);
    if (const std::size_t at = entry.find(u" REDEFINES "); at != std::u16string::npos) {
        e.hasRedefines = true;
        // 11 is the length of " REDEFINES " with both blanks. In "05 D REDEFINES C " the match is
        // at 4, so the name starts at 15 and the blank at 16 ends it, giving "C". The blank
        // appended to the entry guarantees that this second search finds an end.
        const std::size_t start = at + 11;
        e.redefines = entry.substr(start, entry.find(u' ', start) - start);
    }
    if (entry.find(u" PIC ") != std::u16string::npos) {
        const PicSizeResult picture = PicSizeDetailed(entry);
        e.sized = true;
        e.picSize = picture.size;
        e.picture = picture.picture;
        e.usage = u"DISPLAY";
    }
    // Moved only now, because the entry text above is built from the name.
    e.name = std::move(name);
    e.position = 777;
    return {WalkEvent::Type::Entry, e};
}

// index is the row of the table, counted from 0 in the order of placing, and bytes is the length
// of one occurrence. OccursEnd(1, 11) closes the second row placed at 11 bytes, however often the
// table occurs.
WalkEvent OccursEnd(std::size_t index, std::int64_t bytes) {
    return {WalkEvent::Type::OccursEnd, {}, index, bytes};
}

// total is the last byte the walk counted, which closes the groups still open: after End(34) a
// first record that starts at 1 is 34 bytes long.
WalkEvent End(std::int64_t total) {
    return {WalkEvent::Type::End, {}, 0, total};
}

// What the recorder makes of one entry.
struct Placed {
    LayoutRowKind kind;
    // Both values stay empty for a row without storage, such as a condition name; that is not the
    // same as a length of 0.
    std::optional<std::int64_t> position;
    std::optional<std::int64_t> length;
};

constexpr LayoutRowKind kG = LayoutRowKind::Group;
constexpr LayoutRowKind kE = LayoutRowKind::Elementary;
constexpr LayoutRowKind kR = LayoutRowKind::Redefines;
constexpr LayoutRowKind kC = LayoutRowKind::Condition;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// rows holds one expectation for each Entry event, in the same order. OccursEnd and End change
// rows already placed and add none.
struct WalkCase {
    const char* title;
    std::vector<WalkEvent> events;
    std::vector<Placed> rows;
};

// Keeps nothing of its own, so a test may pass the events in one call or spread them over several
// with the same result. Inner tables have to end before the tables around them, as they do in the
// walk.
void Replay(ClassicRows& rows, const std::vector<WalkEvent>& events) {
    for (const WalkEvent& event : events) {
        switch (event.type) {
        case WalkEvent::Type::Entry:
            rows.Place(event.entry);
            break;
        case WalkEvent::Type::OccursEnd:
            rows.EndOccursGroup(event.index, event.bytes);
            break;
        case WalkEvent::Type::End:
            rows.EndWalk(event.bytes);
            break;
        }
    }
}

// In the first case G holds X and Y, 2 + 1 = 3 bytes, and Z takes 4 bytes twice, so one occurrence
// of T is 3 + 8 = 11 bytes. Three occurrences fill bytes 1 to 33, which puts B at 34. The length
// of a row is that of one occurrence, so T shows 11 and not 33.
TEST(ClassicRows, PlacesEveryEntryFromTheWalk) {
    const std::nullopt_t none = std::nullopt;
    // The cases with redefinitions depend on the recorder working out positions itself. In the
    // third, B lies over A at 1; T takes 2 bytes three times, so U follows at 7 and B is 6 + 1 = 7
    // bytes long, one more than A, without moving C from 7. In the case of the empty table, T has
    // an occurrence of 4 bytes but none of them counts, so B is back at 3, where T began.
    const WalkCase cases[] = {
        {"plain group inside a table ends with the first occurrence",
         {Group(1, u"A", 1), Group(5, u"T", 1, 3), Group(10, u"G", 1), Item(15, u"X", 1, 2),
          Item(15, u"Y", 3, 1), Item(10, u"Z", 4, 4, 2), OccursEnd(1, 11), Item(5, u"B", 34, 1),
          End(34)},
         {{kG, 1, 34}, {kG, 1, 11}, {kG, 1, 3}, {kE, 1, 2}, {kE, 3, 1}, {kE, 4, 4}, {kE, 34, 1}}},
        {"a redefinition lies over the area it redefines and closes a group at the offset",
         {Group(1, u"R", 1), Group(5, u"C", 1), Item(10, u"C1", 1, 3),
          Ignored(5, u"D", u"REDEFINES C"), Ignored(10, u"D1", u"PIC X(2)"), Item(5, u"E", 4, 2),
          End(5)},
         {{kG, 1, 5}, {kG, 1, 3}, {kE, 1, 3}, {kR, 1, 2}, {kR, 1, 2}, {kE, 4, 2}}},
        {"a table inside a redefinition multiplies out",
         {Group(1, u"R", 1), Item(5, u"A", 1, 6), Ignored(5, u"B", u"REDEFINES A"),
          Ignored(10, u"T", u"OCCURS 3", 3), Ignored(15, u"T1", u"PICTURE XX"),
          Ignored(10, u"U", u"PIC X"), Item(5, u"C", 7, 1), End(7)},
         {{kG, 1, 7}, {kE, 1, 6}, {kR, 1, 7}, {kR, 1, 2}, {kR, 1, 2}, {kR, 7, 1}, {kE, 7, 1}}},
        {"a redefining first entry is left out alone and takes its members' bytes",
         {Ignored(1, u"R2", u"REDEFINES R1"), Item(5, u"F", 1, 3), End(3)},
         {{kR, 1, 3}, {kE, 1, 3}}},
        {"a condition name under an item takes no bytes and has no position",
         {Group(1, u"R", 1), Item(5, u"S", 1, 1), Group(88, u"S-ON", 2), Item(5, u"T", 2, 1),
          End(2)},
         {{kG, 1, 2}, {kE, 1, 1}, {kC, none, none}, {kE, 2, 1}}},
        {"a second record starts where the first ended",
         {Group(1, u"R1", 1), Item(5, u"F1", 1, 3), Group(1, u"R2", 4), Item(5, u"F2", 4, 2, 2),
          End(7)},
         {{kG, 1, 3}, {kE, 1, 3}, {kG, 4, 4}, {kE, 4, 2}}},
        {"a table of tables multiplies out",
         {Group(1, u"TBL", 1), Group(5, u"ROW", 1, 3), Group(10, u"CELL", 1, 4),
          Item(15, u"FLD", 1, 2), OccursEnd(2, 2), OccursEnd(1, 8), Item(5, u"NXT", 25, 1),
          End(25)},
         {{kG, 1, 25}, {kG, 1, 8}, {kG, 1, 2}, {kE, 1, 2}, {kE, 25, 1}}},
        {"an empty table moves the offset back",
         {Group(1, u"R", 1), Item(5, u"A", 1, 2), Group(5, u"T", 3, 0), Group(10, u"G", 3),
          Item(15, u"X", 3, 4), OccursEnd(2, 4), Item(5, u"B", 3, 1), End(3)},
         {{kG, 1, 3}, {kE, 1, 2}, {kG, 3, 4}, {kG, 3, 4}, {kE, 3, 4}, {kE, 3, 1}}},
        {"offsets stop at the 64-bit end instead of wrapping",
         {Group(1, u"R", 1), Item(5, u"A", 1, kMax, 2), Item(5, u"B", kMax, 1), End(kMax)},
         {{kG, 1, kMax}, {kE, 1, kMax}, {kE, kMax, 1}}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new recorder for each case, because open groups and offsets would otherwise carry over
        // from the case before.
        ClassicRows recorder;
        Replay(recorder, c.events);
        // Stops the test on a mismatch, since the loop below indexes the recorded rows by the
        // expected ones.
        ASSERT_EQ(recorder.Rows().size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const LayoutRow& row = recorder.Rows()[i];
            EXPECT_EQ(row.kind, c.rows[i].kind) << "row " << i;
            EXPECT_EQ(row.position, c.rows[i].position) << "row " << i;
            EXPECT_EQ(row.length, c.rows[i].length) << "row " << i;
            // Whatever the input, nothing the export writes is negative.
            for (const auto& value :
                 {row.position, row.length, LayoutRowEnd(row), LayoutRowTotal(row)}) {
                // A row without a position or length passes as 0 here; whether it should have one
                // is checked by the comparisons above.
                EXPECT_GE(value.value_or(0), 0) << "row " << i;
            }
        }
    }
}

TEST(ClassicRows, IgnoresAnOccursEndOutsideTheRows) {
    ClassicRows recorder;
    recorder.Place(Group(1, u"R", 1).entry);
    recorder.Place(Item(5, u"A", 1, 0).entry);
    // Only rows 0 and 1 exist, so index 5 names none. The 10 bytes must not reach another row
    // either: R is still expected to end with a length of 0.
    recorder.EndOccursGroup(5, 10);
    recorder.EndWalk(0);
    ASSERT_EQ(recorder.Rows().size(), 2u);
    EXPECT_EQ(recorder.Rows()[0].length, 0);
}

// Each row goes on once nothing can change it: a record's rows when the next record the walk
// counts starts, a redefinition's when the walk counts again, an entry the walk took for a group
// when the next entry of its own storage tells whether it has members. A REDEFINES still finds the
// area of a record whose rows have gone.
TEST(ClassicRows, HandsOnEachRowOnceNothingCanChangeIt) {
    // R1 brings five rows, which leave together when R2 starts. R3 and R3A are not counted, so R2
    // and F3 wait through them. Z is counted again and releases those four, and as an elementary
    // item with nothing left to settle it goes on at once itself: 5 + 4 + 1 = 10. R4 then waits
    // for the end of the walk.
    std::vector<LayoutRow> handedOn;
    ClassicRows rows([&handedOn](LayoutRow&& row) { handedOn.push_back(std::move(row)); });
    const struct {
        WalkEvent event;
        std::size_t handedOn; // rows handed on after the event
    } steps[] = {
        {Group(1, u"R1", 1), 0},
        {Item(5, u"F1", 1, 3), 0},
        {Group(5, u"P", 4), 0},     // no picture: a group, or an item if no member follows
        {Group(88, u"P-ON", 4), 0}, // a condition name is no member
        {Item(5, u"F2", 4, 2), 0},
        {Group(1, u"R2", 6), 5},
        {Item(5, u"F3", 6, 1), 5},
        {Ignored(1, u"R3", u"REDEFINES R1"), 5}, // R2 ends where the walk counts again
        {Ignored(5, u"R3A", u"PIC X(2)"), 5},
        {Item(1, u"Z", 7, 1), 10},
        {Ignored(1, u"R4", u"REDEFINES r2"), 10},
        {End(7), 11},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(U8(step.event.entry.name));
        // One event at a time into the same recorder, so the count checked next belongs to this
        // event alone.
        Replay(rows, {step.event});
        EXPECT_EQ(handedOn.size(), step.handedOn);
    }
    // The checks below index up to the eleventh row, so a missing one has to end the test here.
    ASSERT_EQ(handedOn.size(), 11u);
    EXPECT_TRUE(rows.Rows().empty()); // a sink takes them all
    // F1 with 3 bytes and F2 with 2. P adds nothing, as it has neither a picture nor a member.
    EXPECT_EQ(handedOn[0].length, 5);
    EXPECT_EQ(handedOn[2].kind, kE); // P: no member
    // P was placed as a group and turned into an item when F2, on its own level, followed. Its
    // length is then unknown rather than 0.
    EXPECT_EQ(handedOn[2].length, std::nullopt);
    EXPECT_EQ(handedOn[5].length, 1);
    EXPECT_EQ(handedOn[7].position, 1); // R3 over R1
    EXPECT_EQ(handedOn[8].position, 1);
    EXPECT_EQ(handedOn[10].position, 6); // R4 over R2, named in lower case
}

// A redefinition lies over the latest earlier sibling of the name it gives, in any letter case,
// or else over the sibling just before it; so among a few siblings and among many.
TEST(ClassicRows, ARedefinitionFindsTheSiblingItNames) {
    // With 4 siblings, A0 to A3 lie at 1 to 4 and the second A1 at 5. B names a1 and lands at 5,
    // on the later of the two. C names A2 and lands at 3, because the A2 at 6 has level 10. D
    // names nothing that exists and takes the position of C, also 3. With 40 siblings only the
    // position of B changes, to 41.
    for (const int siblings : {4, 40}) {
        SCOPED_TRACE(siblings);
        std::vector<WalkEvent> events = {Group(1, u"R", 1)};
        for (int i = 0; i < siblings; ++i) {
            events.push_back(Item(5, u"A" + U16(std::to_string(i)), 1 + i, 1));
        }
        events.push_back(Item(5, u"A1", 1 + siblings, 1)); // a second A1, the latest
        events.push_back(Group(10, u"A2", 2 + siblings));  // of another level: not a sibling
        events.push_back(Item(15, u"X", 2 + siblings, 1));
        events.push_back(Ignored(5, u"B", u"REDEFINES a1"));
        events.push_back(Ignored(5, u"C", u"REDEFINES A2"));
        events.push_back(Ignored(5, u"D", u"REDEFINES NONE"));
        events.push_back(End(2 + siblings));
        ClassicRows rows;
        Replay(rows, events);
        const std::vector<LayoutRow>& placed = rows.Rows();
        // Each event but End makes one row, so the last three rows are B, C and D.
        ASSERT_EQ(placed.size(), events.size() - 1);
        EXPECT_EQ(placed[placed.size() - 3].position, 1 + siblings); // the latest A1
        EXPECT_EQ(placed[placed.size() - 2].position, 3);            // A2 of level 5
        EXPECT_EQ(placed[placed.size() - 1].position, 3);            // the one just before: C
    }
}

// However many records, the rows held are those of the record still open.
TEST(ClassicRows, HoldsNoMoreThanTheOpenRecord) {
    std::size_t handedOn = 0;
    ClassicRows rows([&handedOn](LayoutRow&&) { ++handedOn; });
    constexpr std::int64_t kRecords = 20000;
    // The first free byte, as the walk would give it: each record takes 2 + 1 bytes, so the
    // records start at 1, 4, 7 and so on.
    std::int64_t position = 1;
    for (std::int64_t record = 0; record < kRecords; ++record) {
        std::u16string name = u"R"; // appended: GCC 12 warns falsely of u"R" + a string
        name += U16(std::to_string(record));
        // The group is replayed alone so that the count can be checked at the moment a new record
        // starts, before it has any members.
        Replay(rows, {Group(1, name, position)});
        // At record n the 3 * n rows of the earlier records must have gone and the new group must
        // still be held. ASSERT ends the test at the first miss instead of reporting thousands of
        // them.
        ASSERT_EQ(handedOn, static_cast<std::size_t>(record) * 3);
        Replay(rows, {Item(5, name + u"-A", position, 2), Item(5, name + u"-B", position + 2, 1)});
        position += 3;
    }
    // No further record follows to release the last one, so the end of the walk has to do it.
    // position is one past the last byte, hence the 1 taken off.
    Replay(rows, {End(position - 1)});
    EXPECT_EQ(handedOn, static_cast<std::size_t>(kRecords) * 3);
}

// The comparison with the compiler rules and the rows it annotates agree on which entries are
// counted otherwise: a condition name or a RENAMES entry after an item without a picture is
// none of its members, for both.
TEST(ClassicComparison, CountsTheEntriesWhoseRowsItAnnotates) {
    // The expected names show where the two ways of counting part. L-TEXT is missing from the
    // first list because PIC X(3) counts alike in both. In the third case G has a real member
    // after its condition name, so it is a group and the note goes to G1, which takes the pointer
    // usage from it.
    const struct {
        const char* title;
        std::vector<std::string> lines;
        std::vector<std::string> annotated; // the names of the rows with a compiler note
    } cases[] = {
        {"lower-case words, usages and clauses",
         {"000010 01  lower-rec.", "000020     05  l-name     pic x(10).",
          "000030     05  L-CODE     PIC S9(4) COMP-5.", "000040     05  L-PTR      POINTER.",
          "000050     05  L-TEXT     PIC X(3).",
          "000060     05  L-SIGN     PIC S9(3) SIGN LEADING SEPARATE."},
         {"l-name", "L-CODE", "L-PTR", "L-SIGN"}},
        {"condition names under items without a picture",
         {"000010 01  R.", "000020     05  P    USAGE POINTER.",
          "000030         88  P-NULL VALUE NULL.", "000040     05  X    PIC X.",
          "000050     05  I    INDEX.", "000060         88  I-ON VALUE 1.",
          "000070 66  RN RENAMES X."},
         {"P", "I"}},
        {"a pointer group with a condition name before its member",
         {"000010 01  R.", "000020     05  G    POINTER.", "000030         88  G-NULL VALUE NULL.",
          "000040         10  G1.", "000050     05  X    PIC X."},
         {"G1"}},
        {"an item without a picture last in the source",
         {"000010 01  R.", "000020     05  P INDEX."},
         {"P"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::u16string text;
        for (const std::string& line : c.lines) {
            // Each line gets its own line end, the last one too, so the source ends with a
            // complete line.
            text += U16(line) + u"\r\n";
        }
        std::ostringstream messages;
        const count::CountResult result = count::CountSourceText(std::move(text), EngineOptions{},
                                                                 count::KeepingRows(), messages);
        std::vector<std::string> annotated;
        for (const LayoutRow& row : result.report.rows) {
            // Either kind of compiler note marks the row, and a row with several notes still
            // counts once. That keeps the list comparable with the tally in the report.
            const bool compilerNote =
                std::any_of(row.notes.begin(), row.notes.end(), [](const LayoutNote& note) {
                    return note.kind == LayoutNoteKind::CompilerBytes ||
                           note.kind == LayoutNoteKind::CompilerBytesWithSlack;
                });
            if (compilerNote) {
                annotated.push_back(U8(row.name));
            }
        }
        EXPECT_EQ(annotated, c.annotated);
        // The tally is kept apart from the notes on the rows, so the list alone would not show the
        // two drifting apart.
        EXPECT_EQ(result.report.compilerCountedOtherwise,
                  static_cast<std::int64_t>(c.annotated.size()));
    }
}

// Quotes appear only around a field with a comma, a quote, a CR or an LF, and a quote inside is
// doubled: Q"T becomes "Q""T". Parentheses and Japanese text stay bare, as does an empty field.
TEST(QuoteCsvField, QuotesWhatRfc4180Requires) {
    const std::pair<const char*, const char*> cases[] = {
        {"WK-AAA", "WK-AAA"},     {"", ""},
        {"A,B", "\"A,B\""},       {"Q\"T", "\"Q\"\"T\""},
        {"L1\nL2", "\"L1\nL2\""}, {"C\rR", "\"C\rR\""},
        {"X(5)", "X(5)"},         {"項目", "項目"},
    };
    for (const auto& [field, quoted] : cases) {
        EXPECT_EQ(QuoteCsvField(field), quoted) << field;
    }
}

TEST(QuoteJsonString, EscapesQuotesBackslashesAndControls) {
    const std::pair<const char*, const char*> cases[] = {
        {"A", "\"A\""},          {"Q\"T", "\"Q\\\"T\""},
        {"B\\S", "\"B\\\\S\""},  {"T\tX", "\"T\\u0009X\""},
        {"\x1f", "\"\\u001f\""}, {"項目", "\"項目\""},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(QuoteJsonString(text), quoted) << text;
    }
}

TEST(FormatLayout, WritesEmptyValuesAsEmptyFieldsAndNulls) {
    ClassicRows recorder;
    // One row of each sort that leaves cells empty: a group without usage or picture, a
    // redefinition with no bytes, a condition name without a position, and an item without a name.
    Replay(recorder, {Group(1, u"R", 1), Ignored(5, u"B", u"REDEFINES R"), Group(88, u"ON", 1),
                      Item(5, u"", 1, 2), End(2)});
    CountReport report;
    report.total = 2;
    report.walkTotal = 2;
    report.errorSeen = true;
    report.headerLines = 2;
    report.rows = recorder.TakeRows();
    report.rows[3].line = 7;
    EXPECT_EQ(FormatLayoutCsvHeader(), "file,line,level,name,kind,usage,picture,position,length,"
                                       "end,occurs,total,redefines,counted,note,copybook\r\n");
    // The redefinition starts at 1 with length 0, so its end is 1 + 0 - 1 = 0, one before its
    // position. The condition name has no position, length, end or total, yet still an occurs of
    // 1.
    EXPECT_EQ(FormatLayoutCsvRows(report, "a,\"b\".cbl"),
              "\"a,\"\"b\"\".cbl\",-2,1,R,group,,,1,2,2,1,2,,true,,\r\n"
              "\"a,\"\"b\"\".cbl\",-2,5,B,redefines,,,1,0,0,1,0,R,false,"
              "\"redefines R: its bytes are counted once, in the area it redefines\",\r\n"
              "\"a,\"\"b\"\".cbl\",-2,88,ON,condition,,,,,,1,,,false,,\r\n"
              "\"a,\"\"b\"\".cbl\",5,5,,elementary,DISPLAY,X,1,2,2,1,2,,true,,\r\n");
    // The byte FF is not UTF-8, so the readable name shows a substitute character, while
    // file_bytes gives the bytes of the name in hex, from which the exact name can be recovered.
    const std::string json = FormatLayoutJsonLine(report, "a\xff\"b\".cbl");
    EXPECT_EQ(
        json,
        "{\"file\":\"a\xef\xa3\xb3\\\"b\\\".cbl\",\"file_bytes\":\"61ff2262222e63626c\","
        "\"rules\":\"classic\",\"total\":2,\"listingTotal\":2,"
        "\"errorSeen\":true,\"entries\":["
        "{\"line\":-2,\"level\":1,\"name\":\"R\",\"kind\":\"group\",\"usage\":null,"
        "\"picture\":null,\"position\":1,\"length\":2,\"end\":2,\"occurs\":1,\"total\":2,"
        "\"redefines\":null,\"counted\":true,\"note\":null,\"copybook\":null},"
        "{\"line\":-2,\"level\":5,\"name\":\"B\",\"kind\":\"redefines\",\"usage\":null,"
        "\"picture\":null,\"position\":1,\"length\":0,\"end\":0,\"occurs\":1,\"total\":0,"
        "\"redefines\":\"R\",\"counted\":false,\"note\":\"redefines R: its bytes are "
        "counted once, in the area it redefines\",\"copybook\":null},"
        "{\"line\":-2,\"level\":88,\"name\":\"ON\",\"kind\":\"condition\",\"usage\":null,"
        "\"picture\":null,\"position\":null,\"length\":null,\"end\":null,\"occurs\":1,"
        "\"total\":null,\"redefines\":null,\"counted\":false,\"note\":null,\"copybook\":null},"
        "{\"line\":5,\"level\":5,\"name\":null,\"kind\":\"elementary\",\"usage\":"
        "\"DISPLAY\",\"picture\":\"X\",\"position\":1,\"length\":2,\"end\":2,\"occurs\":1,"
        "\"total\":2,\"redefines\":null,\"counted\":true,\"note\":null,\"copybook\":null}]}\n");
    EXPECT_EQ(json.find('\n'), json.size() - 1); // one line per file
}

// Rows written one at a time as they come give the lines the whole report gives, whether the
// entries waited in memory or in a temporary file, for one file or several in turn.
TEST(FormatLayout, RowsWrittenAsTheyComeGiveTheWholeReportsText) {
    std::vector<WalkEvent> events;
    std::int64_t position = 1;
    for (int record = 0; record < 300; ++record) {
        std::u16string name = u"R"; // appended: GCC 12 warns falsely of u"R" + a string
        name += U16(std::to_string(record));
        events.push_back(Group(1, name, position));
        events.push_back(Item(5, name + u"-A", position, 2));
        events.push_back(Ignored(5, name + u"-B", u"REDEFINES " + name + u"-A PIC X"));
        events.push_back(Group(88, name + u"-ON", position + 2));
        // The name starts with an equals sign and holds a quote, so it needs the apostrophe for
        // spreadsheets and the quoting of both formats.
        events.push_back(Item(5, u"=\"" + name, position + 2, 3));
        position += 5;
    }
    events.push_back(End(position - 1));
    CountReport report;
    // 300 records of 5 bytes each: position ends at 1501 and the total is 1500.
    report.walkTotal = position - 1;
    report.total = static_cast<std::int32_t>(position - 1);
    report.headerLines = 2;
    {
        ClassicRows rows;
        Replay(rows, events);
        report.rows = rows.TakeRows();
    }
    // The limits on what may wait in memory run from nothing, through less than the rows need, to
    // the writer's own default. The text must not depend on which one applies.
    for (const std::size_t memory :
         {std::size_t{0}, std::size_t{100}, LayoutJsonLineWriter::kEntryMemory}) {
        SCOPED_TRACE(memory);
        // Both writers live through the two files below, so anything left over from the first
        // would show in the second.
        LayoutJsonLineWriter json(report.headerLines, memory);
        // The CSV writer takes its file name once, here, which is why the comparison below expects
        // a.cbl even in the round for the second file. The JSON writer gets the name with each
        // line.
        LayoutCsvRowWriter csv("a.cbl", report.headerLines, CsvReader::Spreadsheet);
        for (const char* file : {"a.cbl", "b\xff.cbl"}) {
            std::string csvText;
            for (const LayoutRow& row : report.rows) {
                json.Add(row);
                csv.Append(row, csvText);
            }
            std::string line;
            // The name and the totals come after the rows, in this call. The line arrives in
            // pieces, so they have to be joined before the comparison.
            const platform::FileError error =
                json.WriteLine(report, file, [&line](std::string_view piece) { line += piece; });
            EXPECT_FALSE(error) << error.message;
            EXPECT_EQ(line, FormatLayoutJsonLine(report, file));
            EXPECT_EQ(csvText, FormatLayoutCsvRows(report, "a.cbl", CsvReader::Spreadsheet));
        }
    }
}

// Each invalid byte gives one U+FFFD, written EF BF BD. The two bytes of a character cut short
// therefore give two of them and not one for the pair, and the number of replacements tells how
// many bytes were lost.
TEST(ValidUtf8, ReplacesEveryByteThatIsNotUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"a.cbl", "a.cbl"},
        {"\xe9\xa0\x85\xe7\x9b\xae.cbl", "\xe9\xa0\x85\xe7\x9b\xae.cbl"}, // 項目
        {"\x8d\x80\x96\xda.cbl",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.cbl"}, // code page 932
        {"\xe9\xa0", "\xef\xbf\xbd\xef\xbf\xbd"},                 // cut short
    };
    for (const auto& [bytes, valid] : cases) {
        EXPECT_EQ(ValidUtf8(bytes), valid) << bytes;
    }
}

// One rule for the 64-bit end: a saturated value stays saturated in what is worked out from it.
TEST(Saturation, OneRuleForEveryExtent) {
    const struct {
        std::int64_t position, length, end;
    } ends[] = {
        {1, 3, 3},       {5, 0, 4},
        {1, 0, 0},       {kMax, 0, kMax}, // was kMax - 1: an end before its position
        {kMax, 1, kMax}, {kMax - 1, 5, kMax},
        {2, kMax, kMax}, {1, kMax, kMax},
    };
    // An end is position + length - 1: 1 and 3 give 3, and an empty extent at 5 ends at 4. A
    // position already at the limit stands for anything beyond it, so its end stays there too,
    // even with length 0.
    for (const auto& c : ends) {
        EXPECT_EQ(ExtentEnd(c.position, c.length), c.end) << c.position << "+" << c.length;
        // Holds for saturated values as well: an extent ends at the earliest one byte before it
        // starts.
        EXPECT_GE(ExtentEnd(c.position, c.length), c.position - 1);
    }
    const struct {
        std::int64_t start, end, length;
    } lengths[] = {
        {0, 3, 3},
        {4, 4, 0},
        {7, 3, 0},
        {kMax - 1, kMax, kMax},
        {4, kMax, kMax},
        {kMax, kMax, kMax},
        {-5, kMax - 1, kMax},
    };
    // start is the offset before the first byte, so the length is end - start: 0 to 3 gives 3. An
    // end before its start gives 0. An end at the limit gives the limit whatever the start, and so
    // does a difference too large for 64 bits, as from -5 to kMax - 1.
    for (const auto& c : lengths) {
        EXPECT_EQ(ExtentLength(c.start, c.end), c.length) << c.start << ".." << c.end;
    }
    // A position counts from 1 and an offset from 0. At the limit nothing is taken off, or a
    // saturated value would look like an exact one.
    EXPECT_EQ(PositionOffset(1), 0);
    EXPECT_EQ(PositionOffset(kMax), kMax);
}

TEST(ClassicRows, SaturatedRowsAgreeWithEachOther) {
    ClassicRows recorder;
    // A alone reaches past the limit from position 5, so what follows it sits at kMax, and G and R
    // have to close over saturated members.
    Replay(recorder, {Group(1, u"R", 1), Group(5, u"G", 5), Item(10, u"A", 5, kMax),
                      Item(10, u"B", kMax, 0), Item(5, u"C", kMax, 3), End(kMax)});
    const std::vector<LayoutRow>& rows = recorder.Rows();
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Both values are read through below, so a row without them must end the test first.
        ASSERT_TRUE(rows[i].position && rows[i].length);
        // The same rule as for single extents, here on rows whose values were worked out in
        // separate steps.
        EXPECT_GE(*LayoutRowEnd(rows[i]), *rows[i].position - 1);
    }
    EXPECT_EQ(LayoutRowEnd(rows[3]), kMax); // position kMax, length 0
    // A group takes at least what its members take.
    EXPECT_GE(*rows[1].length, *LayoutRowTotal(rows[2]));
    EXPECT_GE(*rows[0].length, *rows[1].length);
}

// Only the first character decides: an equals sign, plus, minus, at sign, tab or CR gets the
// apostrophe, while A=B stays as it is. Text that already begins with an apostrophe gets no second
// one. Pictures such as +ZZ9 and -9(5) are ordinary here, so this is no rare case.
TEST(SpreadsheetSafeText, PutsAnApostropheBeforeWhatWouldRunAsAFormula) {
    const std::pair<std::string, std::string> cases[] = {
        {"=SUM(7,8)", "'=SUM(7,8)"},
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
        {"+ZZ9", "'+ZZ9"},
        {"-9(5)", "'-9(5)"},
        {"@A", "'@A"},
        {"\tA", "'\tA"},
        {"\rA", "'\rA"},
        {"WK-AAA", "WK-AAA"},
        {"9(5)V99", "9(5)V99"},
        {"A=B", "A=B"},
        {"'=A", "'=A"},
        {"", ""},
        {"項目", "項目"},
    };
    for (const auto& [text, safe] : cases) {
        EXPECT_EQ(SpreadsheetSafeText(text), safe) << text;
        // The UTF-16 form has to agree with the UTF-8 one case by case.
        EXPECT_EQ(SpreadsheetSafeText(platform::Utf16FromUtf8(text)), platform::Utf16FromUtf8(safe))
            << text;
    }
}

// Each kind of note as the export writes it: these words are what programs reading the CSV and
// JSON match, so they stay as they are.
TEST(LayoutNoteText, WritesEachKindInItsEnglishWords) {
    using K = LayoutNoteKind;
    // A note is a kind, a number and a text. The number is a count of bytes and the text a name or
    // usage; a kind whose words use neither has 0 and an empty text.
    const std::pair<LayoutNote, std::u16string_view> cases[] = {
        {{K::ClassicPictureUnread, 0, {}}, u"no PICTURE clause the classic rules read: no bytes"},
        {{K::Redefines, 0, u"顧客-R"},
         u"redefines 顧客-R: its bytes are counted once, in the area it redefines"},
        {{K::InsideRedefinition, 0, u"B"}, u"inside the redefinition B: not counted"},
        {{K::FirstEntryRedefines, 0, {}},
         u"the first entry: nothing counted before it to redefine, so it alone is left out and "
         u"its members are counted"},
        {{K::UsageWithoutPicture, 0, u"POINTER"},
         u"USAGE POINTER without a PICTURE clause: the classic rules give it no bytes"},
        {{K::WithoutPicture, 0, {}},
         u"without a PICTURE clause: the classic rules give it no bytes"},
        {{K::BinaryWithoutSize, 0, {}},
         u"a binary item of no digits or more than 18 digits: no size under the classic rules"},
        {{K::UnpairedParentheses, 0, {}},
         u"the parentheses of the picture do not pair: the size may be wrong"},
        {{K::NegativeRepeat, 0, {}}, u"a negative repeat factor counted as 0"},
        {{K::NegativeOccurs, 0, {}}, u"a negative OCCURS count counted as 0"},
        {{K::UnreadableOccurs, 0, {}}, u"the OCCURS count cannot be read: counted as 0"},
        {{K::SizeBeyond32Bits, 0, {}}, u"a size beyond 32 bits"},
        {{K::LevelReadsAsZero, 0, {}},
         u"its level reads as 0: the classic rules stop here and count nothing from here on"},
        {{K::AfterLevelZero, 0, {}}, u"after an entry whose level reads as 0: not counted"},
        {{K::CompilerBytes, 12, u"COMP-5"}, u"compiler rules: 12 bytes as COMP-5"},
        {{K::CompilerBytesWithSlack, 8, u"POINTER"},
         u"compiler rules: 8 bytes as POINTER and SYNC slack"},
        {{K::Filler, 0, {}}, u"no name: a FILLER"},
        {{K::ConditionName, 0, {}}, u"condition name, no storage"},
        {{K::RenamesWithoutStorage, 0, {}}, u"renames, no storage of its own"},
        {{K::Unsized, 0, {}}, u"no size: 0 bytes"},
        {{K::SyncSlack, 5, {}}, u"SYNC: 5 slack bytes"},
        {{K::TableEndSlack, 3, {}}, u"table entry ends with 3 slack bytes"},
        {{K::RedefinesFound, 0, {}}, u"redefines"},
        {{K::RedefinedNotFound, 0, {}}, u"redefined entry not found"},
        {{K::RedefinesNotAdjacent, 0, {}},
         u"redefines an entry it does not directly follow: rejected by the compiler"},
    };
    std::set<LayoutNoteKind> kinds;
    for (const auto& [note, text] : cases) {
        EXPECT_EQ(LayoutNoteText(note), text) << U8(text);
        // A list of one note reads like the note alone, with no separator before or after it.
        EXPECT_EQ(LayoutNoteText(LayoutNotes{note}), text) << U8(text);
        kinds.insert(note.kind);
    }
    // Every kind has its words here.
    for (int kind = 0; kind <= static_cast<int>(kLastLayoutNoteKind); ++kind) {
        EXPECT_TRUE(kinds.contains(static_cast<LayoutNoteKind>(kind))) << kind;
    }
    EXPECT_EQ(LayoutNoteText(LayoutNotes{}), u"");
}

// Several parts, in their order, "; " between them; in a CSV cell and a JSON string as any
// text is.
TEST(LayoutNoteText, JoinsThePartsOfANoteInTheirOrder) {
    // The middle part carries a number and a text while the others need less, so the joined text
    // also shows that no value slips from one part to the next.
    const LayoutNotes notes = {{LayoutNoteKind::UsageWithoutPicture, 0, u"INDEX"},
                               {LayoutNoteKind::CompilerBytes, 4, u"INDEX"},
                               {LayoutNoteKind::SizeBeyond32Bits, 0, {}}};
    EXPECT_EQ(LayoutNoteText(notes),
              u"USAGE INDEX without a PICTURE clause: the classic rules give it no bytes; compiler "
              u"rules: 4 bytes as INDEX; a size beyond 32 bits");
    CountReport report;
    LayoutRow row;
    row.line = 1;
    row.level = 5;
    row.name = u"I";
    row.notes = {{LayoutNoteKind::InsideRedefinition, 0, u"\"Q\""}};
    report.rows = {row};
    // The field text has its quotes as they are. Doubling them for CSV or escaping them for JSON
    // is left to the two formats checked below.
    EXPECT_EQ(LayoutFieldText(report, row, LayoutColumn::Note),
              u"inside the redefinition \"Q\": not counted");
    // The fragment starts at the counted cell and ends with the comma before the last column, so
    // it also fixes the place of the note in the row.
    EXPECT_NE(FormatLayoutCsvRows(report, "a.cbl")
                  .find(",false,\"inside the redefinition \"\"Q\"\": not counted\","),
              std::string::npos);
    EXPECT_NE(FormatLayoutJsonLine(report, "a.cbl")
                  .find(",\"note\":\"inside the redefinition \\\"Q\\\": not counted\","),
              std::string::npos);
}

TEST(FormatLayout, WritesSafeTextCellsForASpreadsheetAndNumbersAsNumbers) {
    CountReport report;
    report.headerLines = 2;
    LayoutRow row;
    row.line = 1; // -1 in the file: a number, left as it is
    row.level = 5;
    row.name = u"=SUM(7,8)";
    row.kind = LayoutRowKind::Elementary;
    row.usage = u"DISPLAY";
    row.picture = u"+ZZ9";
    row.position = 1;
    row.length = 4;
    row.redefines = u"@R";
    row.counted = true;
    row.notes = {{LayoutNoteKind::SyncSlack, 3, {}}};
    report.rows = {row};
    // The apostrophe goes in before the CSV quoting: the name has a comma, so it comes out as
    // "'=SUM(7,8)" with the apostrophe inside the quotes. The line number -1 starts with a minus
    // sign but is no text cell, so it stays a number.
    EXPECT_EQ(FormatLayoutCsvRows(report, "=1+2.cbl", CsvReader::Spreadsheet),
              "'=1+2.cbl,-1,5,\"'=SUM(7,8)\",elementary,DISPLAY,'+ZZ9,1,4,4,1,4,'@R,true,"
              "SYNC: 3 slack bytes,\r\n");
    // For a program every cell stays as written.
    EXPECT_EQ(FormatLayoutCsvRows(report, "=1+2.cbl"),
              "=1+2.cbl,-1,5,\"=SUM(7,8)\",elementary,DISPLAY,+ZZ9,1,4,4,1,4,@R,true,"
              "SYNC: 3 slack bytes,\r\n");
    // The text of a single cell follows the same rule, without any CSV quoting.
    EXPECT_EQ(LayoutSpreadsheetFieldText(report, row, LayoutColumn::Line), u"-1");
    EXPECT_EQ(LayoutSpreadsheetFieldText(report, row, LayoutColumn::Picture), u"'+ZZ9");
}

TEST(LayoutFileText, DecodesAsTheHeaderLineAndKeepsDifferentNamesApart) {
    // A name is read as UTF-8 if it is valid, otherwise as code page 932, so both spellings of 顧客
    // give the same cell. A byte that forms no character is written as \x and two hex digits: in
    // 85 40 only the first is escaped, as 40 is a plain @. A CR is escaped as well; left in, it
    // would let the rest of the name stand as a line of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"a.cbl", "a.cbl"},
        {"\xe9\xa1\xa7\xe5\xae\xa2.cpy", "\xe9\xa1\xa7\xe5\xae\xa2.cpy"}, // 顧客 in UTF-8
        {"\x8c\xda\x8b\x71.cpy", "\xe9\xa1\xa7\xe5\xae\xa2.cpy"},         // 顧客 in code page 932
        {"\xff.cpy", "\xef\xa3\xb3.cpy"},                                 // U+F8F3
        {"\xfe.cpy", "\xef\xa3\xb2.cpy"},                                 // U+F8F2
        {"a\x81", "a\\x81"},          // a lead byte without its second byte
        {"a\x81\x7f", "a\\x81\\x7F"}, // no character: both bytes escaped
        {"\x85\x40.cpy", "\\x85@.cpy"},
        {"a\rb", "a\\x0Db"},
        {"a\r000010 01  EVIL PIC X(100).\r", "a\\x0D000010 01  EVIL PIC X(100).\\x0D"},
    };
    std::set<std::string> cells;
    for (const auto& [name, cell] : cases) {
        EXPECT_EQ(LayoutFileText(name), cell) << name;
        cells.insert(LayoutFileText(name));
    }
    // A set drops equal cells, so its size shows whether two other names have fallen together: ten
    // names must give nine cells.
    EXPECT_EQ(cells.size(), std::size(cases) - 1); // only the two 顧客 agree
}

} // namespace
} // namespace zembro
