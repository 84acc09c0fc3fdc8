#include "engine/LayoutExport.h"

#include <gtest/gtest.h>
#include <optional>

namespace zembro {
namespace {

// One event of the walk as the engine reports it.
struct WalkEvent {
    enum class Type { Entry, OccursEnd, End } type;
    LayoutEntry entry;
    std::size_t index = 0;
    std::int64_t bytes = 0;
};

WalkEvent Group(std::int32_t level, std::u16string name, std::int64_t position,
                std::int64_t occurs = 1) {
    LayoutEntry e;
    e.level = level;
    e.name = std::move(name);
    e.kind = LayoutKind::Group;
    e.position = position;
    e.occurs = occurs;
    e.hasOccurs = occurs != 1;
    return {WalkEvent::Type::Entry, e};
}

WalkEvent Item(std::int32_t level, std::u16string name, std::int64_t position, std::int64_t picSize,
               std::int64_t occurs = 1) {
    LayoutEntry e;
    e.level = level;
    e.name = std::move(name);
    e.kind = LayoutKind::Elementary;
    e.position = position;
    e.picSize = picSize;
    e.occurs = occurs;
    e.hasOccurs = occurs != 1;
    e.picture = u"X";
    return {WalkEvent::Type::Entry, e};
}

// position of an ignored entry carries no meaning; a wrong value shows a recorder that uses it.
WalkEvent Ignored(std::int32_t level, std::u16string name) {
    LayoutEntry e;
    e.level = level;
    e.name = std::move(name);
    e.kind = LayoutKind::Ignored;
    e.position = 777;
    return {WalkEvent::Type::Entry, e};
}

WalkEvent OccursEnd(std::size_t index, std::int64_t bytes) {
    return {WalkEvent::Type::OccursEnd, {}, index, bytes};
}

WalkEvent End(std::int64_t total) {
    return {WalkEvent::Type::End, {}, 0, total};
}

struct WalkCase {
    const char* title;
    std::vector<WalkEvent> events;
    std::vector<std::optional<std::int64_t>> lengths;
};

TEST(LayoutRecorder, WorksOutGroupLengthsFromTheWalk) {
    const WalkCase cases[] = {
        {"plain group inside a table ends with the first occurrence",
         {Group(1, u"A", 1), Group(5, u"T", 1, 3), Group(10, u"G", 1), Item(15, u"X", 1, 2),
          Item(15, u"Y", 3, 1), Item(10, u"Z", 4, 4, 2), OccursEnd(1, 11), Item(5, u"B", 34, 1),
          End(34)},
         {34, 11, 3, 2, 1, 4, 1}},
        {"an ignored entry closes a group at the running offset",
         {Group(1, u"R", 1), Group(5, u"C", 1), Item(10, u"C1", 1, 3), Ignored(5, u"D"),
          Ignored(10, u"D1"), Item(5, u"E", 4, 2), End(5)},
         {5, 3, 3, std::nullopt, std::nullopt, 2}},
        {"a condition name under an item takes no bytes",
         {Group(1, u"R", 1), Item(5, u"S", 1, 1), Group(88, u"S-ON", 2), Item(5, u"T", 2, 1),
          End(2)},
         {2, 1, 0, 1}},
        {"a second record starts where the first ended",
         {Group(1, u"R1", 1), Item(5, u"F1", 1, 3), Group(1, u"R2", 4), Item(5, u"F2", 4, 2, 2),
          End(7)},
         {3, 3, 4, 2}},
        {"a table of tables multiplies out",
         {Group(1, u"TBL", 1), Group(5, u"ROW", 1, 3), Group(10, u"CELL", 1, 4),
          Item(15, u"FLD", 1, 2), OccursEnd(2, 2), OccursEnd(1, 8), Item(5, u"NXT", 25, 1),
          End(25)},
         {25, 8, 2, 2, 1}},
        {"an empty table moves the offset back",
         {Group(1, u"R", 1), Item(5, u"A", 1, 2), Group(5, u"T", 3, 0), Group(10, u"G", 3),
          Item(15, u"X", 3, 4), OccursEnd(2, 4), Item(5, u"B", 3, 1), End(3)},
         {3, 2, 4, 4, 4, 1}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.title);
        LayoutRecorder recorder;
        for (const WalkEvent& event : c.events) {
            switch (event.type) {
            case WalkEvent::Type::Entry:
                recorder.OnEntry(event.entry);
                break;
            case WalkEvent::Type::OccursEnd:
                recorder.OnOccursGroupEnd(event.index, event.bytes);
                break;
            case WalkEvent::Type::End:
                recorder.OnWalkEnd(event.bytes);
                break;
            }
        }
        ASSERT_EQ(recorder.Rows().size(), c.lengths.size());
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(recorder.Rows()[i].length, c.lengths[i]) << "row " << i;
        }
        EXPECT_TRUE(recorder.HasWalkEnded());
    }
}

TEST(LayoutRecorder, IgnoresAnOccursEndOutsideTheRows) {
    LayoutRecorder recorder;
    recorder.OnEntry(Group(1, u"R", 1).entry);
    recorder.OnOccursGroupEnd(5, 10);
    recorder.OnWalkEnd(0);
    ASSERT_EQ(recorder.Rows().size(), 1u);
    EXPECT_EQ(recorder.Rows()[0].length, 0);
}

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
    LayoutRecorder recorder;
    for (const WalkEvent& event : {Group(1, u"R", 1), Ignored(5, u"B"), Item(5, u"", 1, 2)}) {
        recorder.OnEntry(event.entry);
    }
    recorder.OnWalkEnd(2);
    EXPECT_EQ(FormatLayoutCsv(recorder.Rows()),
              "line,level,name,kind,position,length,occurs,total,picture\r\n"
              "0,1,R,group,1,2,1,2,\r\n"
              "0,5,B,ignored,,,1,,\r\n"
              "0,5,,elementary,1,2,1,2,X\r\n");
    EXPECT_EQ(FormatLayoutJson(recorder.Rows(), "a,\"b\".cbl", 2, true),
              "{\"file\":\"a,\\\"b\\\".cbl\",\"total\":2,\"errorSeen\":true,\"entries\":[\n"
              "{\"line\":0,\"level\":1,\"name\":\"R\",\"kind\":\"group\",\"position\":1,"
              "\"length\":2,\"occurs\":1,\"total\":2,\"picture\":null},\n"
              "{\"line\":0,\"level\":5,\"name\":\"B\",\"kind\":\"ignored\",\"position\":null,"
              "\"length\":null,\"occurs\":1,\"total\":null,\"picture\":null},\n"
              "{\"line\":0,\"level\":5,\"name\":null,\"kind\":\"elementary\",\"position\":1,"
              "\"length\":2,\"occurs\":1,\"total\":2,\"picture\":\"X\"}\n"
              "]}\n");
}

} // namespace
} // namespace zembro
