/*
 * Calls ParseCountArguments directly on argument lists and checks what comes back, with no process
 * started. Each result carries an error text and the options side by side: an empty error means
 * the line was accepted, and the options are then compared. Accepted and refused lines stand in
 * tables walked by a loop, so a new form is usually one more row. Choices that a line may leave
 * open, such as the encoding, are compared as optionals, which keeps "not given" apart from each
 * given value. The tests share no state and can run in any order.
 */
#include "cli/CountCommandLine.h"

#include <gtest/gtest.h>

namespace zembro::count {
namespace {

// Rows are filled by position, so a member moved or inserted here shifts the meaning of the rows
// below.
struct ValidCase {
    std::vector<std::string> arguments;
    OutputMode mode;
    LayoutFormat format;
    std::vector<std::string> files;
    // Empty means the line has no --settings; the loop derives the expected hasSettingsPath from
    // it.
    std::string settingsPath;
};

// The defaults are pinned too: a row with no mode option expects Totals, one with no --format
// expects Csv. A lone - stays in the file list, an option may follow the files, and after -- even
// --listing is a file name.
TEST(ParseCountArguments, AcceptsTheDocumentedForms) {
    const ValidCase cases[] = {
        {{"a.cbl"}, OutputMode::Totals, LayoutFormat::Csv, {"a.cbl"}, ""},
        {{"a.cbl", "-", "b.cbl"},
         OutputMode::Totals,
         LayoutFormat::Csv,
         {"a.cbl", "-", "b.cbl"},
         ""},
        {{"--listing", "a.cbl"}, OutputMode::Listing, LayoutFormat::Csv, {"a.cbl"}, ""},
        {{"--log", "-"}, OutputMode::Log, LayoutFormat::Csv, {"-"}, ""},
        {{"--settings", "z.ini", "a.cbl"},
         OutputMode::Totals,
         LayoutFormat::Csv,
         {"a.cbl"},
         "z.ini"},
        {{"--settings=z.ini", "a.cbl"}, OutputMode::Totals, LayoutFormat::Csv, {"a.cbl"}, "z.ini"},
        {{"--layout", "--format", "json", "a.cbl"},
         OutputMode::Layout,
         LayoutFormat::Json,
         {"a.cbl"},
         ""},
        {{"--layout", "a.cbl", "-", "b.cbl"},
         OutputMode::Layout,
         LayoutFormat::Csv,
         {"a.cbl", "-", "b.cbl"},
         ""},
        {{"--layout", "--format=csv", "a.cbl"},
         OutputMode::Layout,
         LayoutFormat::Csv,
         {"a.cbl"},
         ""},
        {{"a.cbl", "--listing"}, OutputMode::Listing, LayoutFormat::Csv, {"a.cbl"}, ""},
        {{"--", "--listing"}, OutputMode::Totals, LayoutFormat::Csv, {"--listing"}, ""},
    };
    for (const ValidCase& c : cases) {
        const ParsedCommandLine parsed = ParseCountArguments(c.arguments);
        // front() needs at least one argument in the row. Several rows begin alike, so the
        // compared values have to tell those apart.
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.mode, c.mode);
        EXPECT_EQ(parsed.options.format, c.format);
        EXPECT_EQ(parsed.options.files, c.files);
        EXPECT_EQ(parsed.options.settingsPath, c.settingsPath);
        EXPECT_EQ(parsed.options.hasSettingsPath, !c.settingsPath.empty());
    }
}

// Only the presence of an error is checked, not its wording, so a row proves most when one thing
// alone is wrong with it. For example, --format json is refused here without --layout and accepted
// above with it.
TEST(ParseCountArguments, RejectsUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--listing"},
        {"--bogus", "a.cbl"},
        {"--listing", "a.cbl", "b.cbl"},
        {"--log", "a.cbl", "b.cbl"},
        {"--layout"},
        {"--listing", "--log", "a.cbl"},
        {"--layout", "--listing", "a.cbl"},
        {"--format", "json", "a.cbl"},
        {"--layout", "--format", "xml", "a.cbl"},
        {"--layout", "--format"},
        {"a.cbl", "--settings"},
        {"--encoding", "latin-1", "a.cbl"},
        {"--encoding=utf8", "a.cbl"},
        {"a.cbl", "--encoding"},
        {"--rules", "ibm", "a.cbl"},
        {"--rules=", "a.cbl"},
        {"a.cbl", "--rules"},
        {"--source-format", "variable", "a.cbl"},
    };
    for (const auto& arguments : cases) {
        EXPECT_NE(ParseCountArguments(arguments).error, "")
            << "accepted: " << ::testing::PrintToString(arguments);
    }
}

TEST(ParseCountArguments, EncodingTakesTheThreeWords) {
    // Empty is not the same as Auto: it lets a settings file's choice hold, while a given auto
    // overrides that choice.
    EXPECT_EQ(ParseCountArguments({"a.cbl"}).options.encoding, std::nullopt);
    struct Case {
        std::vector<std::string> arguments;
        platform::EncodingChoice choice;
    };
    // The word is matched in either letter case, as UTF-8 and utf-8 show, but its hyphen counts:
    // utf8 is refused above.
    const Case cases[] = {
        {{"--encoding", "auto", "a.cbl"}, platform::EncodingChoice::Auto},
        {{"--encoding=cp932", "a.cbl"}, platform::EncodingChoice::Cp932},
        {{"a.cbl", "--encoding", "UTF-8"}, platform::EncodingChoice::Utf8},
        {{"--log", "--encoding", "utf-8", "a.cbl"}, platform::EncodingChoice::Utf8},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCountArguments(c.arguments);
        EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(c.arguments);
        // An empty optional equals no value, so this also fails when the option was not taken at
        // all.
        EXPECT_EQ(parsed.options.encoding, c.choice) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.options.files, std::vector<std::string>{"a.cbl"});
    }
}

TEST(ParseCountArguments, RulesAndSourceFormat) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<CountRules> rules;
        // Three states: true for free, false for fixed, empty when the line does not say.
        std::optional<bool> freeFormat;
    } cases[] = {
        {{"a.cbl"}, std::nullopt, std::nullopt},
        {{"--rules", "compiler", "a.cbl"}, CountRules::Compiler, std::nullopt},
        {{"--rules=classic", "a.cbl"}, CountRules::Classic, std::nullopt},
        {{"--rules", "compiler", "--source-format", "free", "a.cbl"}, CountRules::Compiler, true},
        {{"--source-format=fixed", "--layout", "a.cbl"}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = ParseCountArguments(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.rules, c.rules);
        EXPECT_EQ(parsed.options.freeFormat, c.freeFormat);
        EXPECT_EQ(parsed.options.files, std::vector<std::string>{"a.cbl"});
    }
}

// The decoding options take their values in both forms, and an option is never read as a
// shorter one it starts with (--record-format is no --record, --records no --record).
TEST(ParseCountArguments, DecodeOptionsTakeAValueAfterABlankOrAnEqualsSign) {
    // Both lists mean the same, so one set of expectations serves them.
    const std::vector<std::string> forms[] = {
        {"--rules", "compiler", "--decode", "d.dat", "--record", "R", "--record-format", "line",
         "--records", "2:3", "c.cpy"},
        {"--rules=compiler", "--decode=d.dat", "--record=R", "--record-format=line",
         "--records=2:3", "c.cpy"},
    };
    for (const std::vector<std::string>& arguments : forms) {
        const ParsedCommandLine parsed = ParseCountArguments(arguments);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_EQ(parsed.error, "");
        // No mode option is in the line; --decode itself selects the mode.
        EXPECT_EQ(parsed.options.mode, OutputMode::Decode);
        EXPECT_EQ(parsed.options.decode.dataPath, "d.dat");
        EXPECT_EQ(parsed.options.decode.record, "R");
        EXPECT_EQ(parsed.options.decode.format, decode::RecordFormat::Line);
        // 2:3 is a start and a count, not a start and an end: three records from the second, so 2,
        // 3 and 4.
        EXPECT_EQ(parsed.options.decode.first, 2);
        EXPECT_EQ(parsed.options.decode.count, 3);
        EXPECT_EQ(parsed.options.files, std::vector<std::string>{"c.cpy"});
    }
    // A value left off at the end of the line is an error, not the next option's name.
    EXPECT_NE(ParseCountArguments({"--rules", "compiler", "c.cpy", "--decode"}).error, "");
}

TEST(ParseCountArguments, HelpAndVersionNeedNoFile) {
    // A line without a file is otherwise an error, as --listing alone shows above; these two
    // options lift that rule.
    EXPECT_TRUE(ParseCountArguments({"--help"}).options.help);
    EXPECT_EQ(ParseCountArguments({"--help"}).error, "");
    EXPECT_TRUE(ParseCountArguments({"--version"}).options.version);
    EXPECT_EQ(ParseCountArguments({"--version"}).error, "");
}

} // namespace
} // namespace zembro::count
