// The compiler counting rules against GnuCOBOL itself (cobc -std=ibm): for every copybook under
// tests/fixtures/compiler, every record's size and every field's offset within its record and
// its length must be what the compiler lays out. The compiler's generated C holds each field's
// offset and size (-fdump=ALL), its symbol listing each entry's size (-ftsymbols).
//
// Where these rules follow IBM instead of GnuCOBOL, the compiler measures the copybook spelt in
// terms GnuCOBOL sizes alike. A COMP-5 of 1-2 digits (2 bytes for IBM, 1 for GnuCOBOL) is
// widened to 3 digits on the way to the compiler. A national digit or insertion character (2
// bytes) and a table entry's SYNC slack at its end are written out by hand in a twin
// NAME.cobc.cpy (N for a national digit, FILLERs named ZSLACK-... for the slack bytes, left out
// of the comparison): where they go is the very rule under test, so the test does not compute it.
#include "EngineTestSupport.h"
#include "engine/CompilerRules.h"
#include "engine/CompilerSource.h"
#include "engine/LayoutExport.h"
#include "engine/SourceText.h"
#include "platform/Cp932.h"
#include "tests/support/LineBreaks.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zembro::testing {
namespace {

namespace fs = std::filesystem;
using namespace zembro::compiler;

struct Field {
    int level = 0;
    std::string name;
    long long offset = 0;
    long long size = 0;
    bool operator==(const Field&) const = default;
};

void PrintTo(const Field& f, std::ostream* os) {
    *os << f.level << ' ' << f.name << " at " << f.offset << " len " << f.size;
}

struct Record {
    std::string name;
    long long size = 0;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* os) {
    *os << r.name << " size " << r.size;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// Names compare without regard to case, as COBOL compares them.
std::string UpperName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return name;
}

bool IsSlackFiller(const std::string& name) {
    return name.rfind("ZSLACK", 0) == 0;
}

// What the rules give: the fields the compiler lists in its dump (no condition names, no
// RENAMES, nothing under a REDEFINES), the sizes of all entries, and the records.
struct Measured {
    std::vector<Field> dumped;
    std::vector<Field> listed; // every entry but 88, with its size as the listing gives it
    std::vector<Record> records;
    std::vector<Field> renamed; // each 66 entry's offset in its record and its length
    long long total = -1;       // with file descriptions: every record area's bytes
};

// The names that follow a word (FD, 66) that begins a line's program text, in order.
std::vector<std::string> NamesAfter(const std::string& copybook,
                                    const std::vector<std::string>& heads) {
    std::vector<std::string> names;
    for (const std::string& line : SplitLines(copybook)) {
        if (line.size() < 8 || line[6] != ' ') {
            continue;
        }
        std::istringstream words(line.substr(7, 65));
        std::string head;
        std::string name;
        words >> head >> name;
        if (std::find(heads.begin(), heads.end(), UpperName(head)) != heads.end()) {
            if (!name.empty() && name.back() == '.') {
                name.pop_back();
            }
            names.push_back(UpperName(name));
        }
    }
    return names;
}

// What a copybook's NAME.expect file says beside the layout (one line each, # comments):
//   cobc-error TEXT       the compiler refuses the copybook with a message holding TEXT; the
//                         rules still lay it out, with the count marked as not complete
//   reject LINE REASON    the reader rejects that line (1-based, of the copybook) for REASON
// A copybook without one is accepted by both, nothing rejected.
struct Expectations {
    std::string cobcError;
    std::vector<std::pair<int, std::string>> rejects;
    bool Complete() const { return cobcError.empty() && rejects.empty(); }
};

Expectations ReadExpectations(const fs::path& path) {
    Expectations expected;
    if (!fs::exists(path)) {
        return expected;
    }
    std::istringstream lines(ReadText(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "cobc-error") {
            std::getline(words >> std::ws, expected.cobcError);
        } else if (keyword == "reject") {
            int at = 0;
            std::string reason;
            words >> at >> reason;
            expected.rejects.emplace_back(at, reason);
        } else {
            EXPECT_TRUE(keyword.empty() || keyword[0] == '#') << "unknown line: " << line;
        }
    }
    return expected;
}

std::string ReasonName(RejectReason reason) {
    switch (reason) {
    case RejectReason::Indicator:
        return "Indicator";
    case RejectReason::Level:
        return "Level";
    case RejectReason::NotExpanded:
        return "NotExpanded";
    case RejectReason::NoPeriod:
        return "NoPeriod";
    case RejectReason::NulCharacter:
        return "NulCharacter";
    }
    return "?";
}

// The whole count under the compiler rules, the copybook pasted into the source box: each
// entry's position and length as the walk places them in the report's rows.
struct CountedRow {
    std::pair<std::int64_t, std::int64_t> place; // position and length, -1 for none
    std::string name;                            // upper case; FILLER for a row without one
};

std::vector<CountedRow> CountWithEngine(const std::string& copybook, bool complete) {
    RecordingHost host;
    host.sourceText = BoxText(SplitLines(copybook));
    EngineOptions options;
    options.OptCountRules = CountRules::Compiler;
    FixedClock clock;
    MemoryFiles files;
    Engine engine(host, options, files, clock);
    engine.KeepLayoutRows(true);
    const CountReport report = engine.StartCount();
    EXPECT_EQ(report.errorSeen, !complete);
    std::vector<CountedRow> placed;
    for (const LayoutRow& row : report.rows) {
        const std::string name = platform::Utf8FromUtf16(row.name);
        placed.push_back({{row.position.value_or(-1), row.length.value_or(-1)},
                          name.empty() ? "FILLER" : UpperName(name)});
    }
    return placed;
}

Measured MeasureWithRules(const std::string& copybook, const Expectations& expected) {
    std::vector<std::u16string> lines;
    for (const std::string& line : SplitLines(copybook)) {
        lines.push_back(platform::Utf16FromUtf8(line));
    }
    const SourceReading reading = ReadCompilerSource(lines);
    std::vector<std::pair<int, std::string>> rejects;
    for (const SourceReject& reject : reading.rejects) {
        rejects.emplace_back(reject.line, ReasonName(reject.reason));
    }
    EXPECT_EQ(rejects, expected.rejects) << "the lines the reader rejects";
    std::vector<EntryClauses> clauses;
    std::vector<std::int32_t> fileAreas;
    for (const SourceEntry& entry : reading.entries) {
        clauses.push_back(ReadEntryClauses(entry.text));
        fileAreas.push_back(entry.fileArea);
    }
    const RecordLayout layout = LayOutEntries(clauses, fileAreas);
    // The count run gives every entry the place the rules give it.
    const std::vector<CountedRow> counted = CountWithEngine(copybook, expected.Complete());
    EXPECT_EQ(counted.size(), clauses.size());
    for (std::size_t i = 0; i < std::min(counted.size(), clauses.size()); ++i) {
        if (clauses[i].level == 88 ||
            (clauses[i].level == 66 && !layout.entries[i].redefinesFound)) {
            continue; // no storage of their own: the export gives them no place
        }
        EXPECT_EQ(counted[i].place,
                  std::make_pair(layout.entries[i].position, layout.entries[i].size))
            << "count run, entry " << i;
    }
    Measured m;
    if (!NamesAfter(copybook, {"FD", "SD"}).empty()) {
        m.total = layout.total;
    }
    std::map<std::int32_t, int> recordsInArea; // records of each file description
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        if (clauses[i].level == 1 && reading.entries[i].fileArea != 0) {
            ++recordsInArea[reading.entries[i].fileArea];
        }
    }
    int skipBelow = 100; // level of a redefining entry whose subtree the dump leaves out
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        const EntryClauses& c = clauses[i];
        const PlacedEntry& p = layout.entries[i];
        const std::string name = c.name.empty() ? "FILLER" : platform::Utf8FromUtf16(c.name);
        if (c.level == 88) {
            continue;
        }
        const bool elementary = p.role != EntryRole::Group;
        // The listing gives a table group's whole size, an elementary item one occurrence; the
        // name is the count run's row's, FILLER for a row without one (an unnamed entry).
        const std::string rowName = i < counted.size() ? counted[i].name : name;
        m.listed.push_back({c.level, rowName, 0, elementary ? p.size : p.size * p.occurs});
        if (c.level == 1 || c.level == 77) {
            m.records.push_back({name, p.size});
            skipBelow = 100;
        }
        if (c.level <= skipBelow && c.level != 66) {
            skipBelow = 100;
        }
        if (c.level == 66) {
            if (p.redefinesFound) {
                m.renamed.push_back({c.level, name, p.offset, p.size});
            }
            continue;
        }
        if (c.level > skipBelow || recordsInArea[reading.entries[i].fileArea] > 1) {
            continue; // the compiler dumps the area of a file of several records as one field
        }
        if (p.redefines) {
            skipBelow = c.level;
            continue;
        }
        m.dumped.push_back({c.level, name, p.offset, p.size});
    }
    return m;
}

// PIC 9, 99, S9, S99 (or 9(1), 9(2)) COMP-5 as PIC 999 or S999 COMP-5: the same 2 bytes and
// alignment under GnuCOBOL as the shorter picture takes for IBM.
std::string WidenShortComp5(const std::string& copybook) {
    static const std::regex shortComp5(
        R"re((PIC(?:TURE)?\s+(?:IS\s+)?S?)(?:9{1,2}|9\(0*[12]\))(\s+(?:USAGE\s+(?:IS\s+)?)?COMP(?:UTATIONAL)?-5\b))re",
        std::regex::icase);
    return std::regex_replace(copybook, shortComp5, "$01999$02");
}

// Text past column 72 is the sequence area in fixed format: a widened line must still end
// before it.
bool WidenedLinesFit(const std::string& written, const std::string& widened) {
    const std::vector<std::string> before = SplitLines(written);
    const std::vector<std::string> after = SplitLines(widened);
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (after[i] != before[i] && after[i].size() > 72) {
            return false;
        }
    }
    return before.size() == after.size();
}

bool HasCobc() {
    return std::system("command -v cobc >/dev/null 2>&1") == 0;
}

// Compiles a program in dir (xcheck.cbl there, or the one at programPath) with its copybooks
// in the folders of includes; false with the compiler's messages when it refuses it.
bool RunCompiler(const fs::path& dir, std::string& diagnostics,
                 const std::string& programPath = "xcheck.cbl",
                 const std::vector<std::string>& includes = {}) {
    std::string options;
    for (const std::string& folder : includes) {
        options += " -I '" + folder + "'";
    }
    const std::string command = "cd '" + dir.string() +
                                "' && cobc -std=ibm -w -C -fdump=ALL -t xcheck.lst -ftsymbols" +
                                options + " -o xcheck.c '" + programPath + "' >cobc.txt 2>&1";
    const bool compiled = std::system(command.c_str()) == 0;
    diagnostics = ReadText(dir / "cobc.txt");
    return compiled;
}

// What the compiler gives for a program compiled by RunCompiler: files are the names of its
// file descriptions, renames those of its RENAMES entries.
bool MeasureProgramWithCompiler(const fs::path& dir, const std::string& programPath,
                                const std::vector<std::string>& includes, Measured& m,
                                std::string& diagnostics,
                                const std::vector<std::string>& files = {},
                                const std::vector<std::string>& renames = {}) {
    if (!RunCompiler(dir, diagnostics, programPath, includes)) {
        return false;
    }
    // Fields named in the dump by a static field: static cob_field f_12 = {2, b_10 + 4, ...
    std::map<std::string, std::pair<long long, long long>> statics;
    const std::string header = ReadText(dir / "xcheck.c.l.h");
    const std::regex fieldDecl(
        R"re(static cob_field (f_\d+)\s*=\s*\{(\d+),\s*b_\d+(?:\s*\+\s*(\d+))?)re");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), fieldDecl);
         it != std::sregex_iterator(); ++it) {
        statics[(*it)[1]] = {std::stoll((*it)[2]), (*it)[3].matched ? std::stoll((*it)[3]) : 0};
    }
    // A RENAMES entry's field, named in a comment: static cob_field f_14 = {6, b_8 + 2, ...
    const std::regex namedDecl(
        R"re(static cob_field f_\d+\s*=\s*\{(\d+),\s*b_\d+(?:\s*\+\s*(\d+))?[^;]*;\s*/\* (\S+) \*/)re");
    std::map<std::string, Field> named;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), namedDecl);
         it != std::sregex_iterator(); ++it) {
        named[UpperName((*it)[3])] = {66, UpperName((*it)[3]),
                                      (*it)[2].matched ? std::stoll((*it)[2]) : 0,
                                      std::stoll((*it)[1])};
    }
    for (const std::string& name : renames) {
        const auto found = named.find(name);
        if (found != named.end()) {
            m.renamed.push_back(found->second);
        }
    }
    const std::string generated = ReadText(dir / "xcheck.c");
    const std::regex dump(
        R"re(cob_dump_field(?:_ext)?\s*\(\s*(\d+),\s*"([^"]+)",\s*(?:&(f_\d+)|COB_SET_FLD\(\w+,\s*(.+?),\s*b_\d+(?:\s*\+\s*(\d+))?,\s*&a_\d+\)))re");
    for (auto it = std::sregex_iterator(generated.begin(), generated.end(), dump);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& d = *it;
        Field f{std::stoi(d[1]), UpperName(d[2]), 0, -1};
        if (f.level == 0) {
            continue; // an index name: storage of its own, outside the records
        }
        if (d[3].matched) {
            const auto found = statics.find(d[3]);
            if (found == statics.end()) {
                diagnostics = "no declaration of " + std::string(d[3]);
                return false;
            }
            f.size = found->second.first;
            f.offset = found->second.second;
        } else {
            const std::string size = d[4];
            // A table of variable length has its size as an expression: the listing has it.
            f.size = std::all_of(size.begin(), size.end(), ::isdigit) ? std::stoll(size) : -1;
            f.offset = d[5].matched ? std::stoll(d[5]) : 0;
        }
        if (!IsSlackFiller(f.name)) {
            m.dumped.push_back(f);
        }
    }
    // SIZE  TYPE  LVL  NAME  PICTURE
    const std::regex row(R"re(^(\d{5}) (\S+)\s+(\d\d)\s+(\S+?),?(?:\s|$))re");
    const std::string listing = ReadText(dir / "xcheck.lst");
    // A file's record area (SIZE FILE NAME) holds the records listed under it, up to the next
    // section; the other records have areas of their own.
    const std::regex fileRow(R"re(^(\d{5}) FILE\s+(\S+))re");
    bool inFile = false;
    for (const std::string& line : SplitLines(listing)) {
        std::smatch r;
        if (std::regex_search(line, r, fileRow)) {
            inFile = true;
            m.total = std::max(m.total, 0LL) + std::stoll(r[1]);
            continue;
        }
        if (line.find(" SECTION") != std::string::npos) {
            inFile = false;
        }
        if (!std::regex_search(line, r, row)) {
            continue;
        }
        const int level = std::stoi(r[3]);
        if (!files.empty() && !inFile && (level == 1 || level == 77) &&
            line.find("REDEFINES") == std::string::npos) {
            m.total = std::max(m.total, 0LL) + std::stoll(r[1]);
        }
        Field f{std::stoi(r[3]), UpperName(r[4]), 0, std::stoll(r[1])};
        if (IsSlackFiller(f.name)) {
            continue;
        }
        m.listed.push_back(f);
        if (f.level == 1 || f.level == 77) {
            m.records.push_back({f.name, f.size});
        }
    }
    return !m.dumped.empty();
}

// What the compiler gives for the same copybook (or its twin).
bool MeasureWithCompiler(const fs::path& dir, const std::string& copybook, Measured& m,
                         std::string& diagnostics) {
    // A copybook with file descriptions brings its own sections; each file gets a SELECT. Each
    // RENAMES entry is displayed, so that the compiler declares its field with its offset.
    const std::vector<std::string> files = NamesAfter(copybook, {"FD", "SD"});
    const std::vector<std::string> renames = NamesAfter(copybook, {"66"});
    {
        std::ofstream out(dir / "xcheck.cbl");
        out << "       IDENTIFICATION DIVISION.\n"
               "       PROGRAM-ID. XCHECK.\n";
        if (!files.empty()) {
            out << "       ENVIRONMENT DIVISION.\n"
                   "       INPUT-OUTPUT SECTION.\n"
                   "       FILE-CONTROL.\n";
            for (const std::string& file : files) {
                out << "           SELECT " << file << " ASSIGN TO \"" << file << "\".\n";
            }
        }
        out << "       DATA DIVISION.\n";
        if (files.empty()) {
            out << "       WORKING-STORAGE SECTION.\n";
        }
        out << copybook << "       PROCEDURE DIVISION.\n";
        for (const std::string& name : renames) {
            out << "           DISPLAY " << name << ".\n";
        }
        out << "           STOP RUN.\n";
    }
    return MeasureProgramWithCompiler(dir, "xcheck.cbl", {}, m, diagnostics, files, renames);
}

std::vector<std::string> CopybookNames() {
    std::vector<std::string> names;
    const fs::path dir = fs::path(ZEMBRO_FIXTURE_DIR) / "compiler";
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".cpy") && !file.ends_with(".cobc.cpy")) {
            names.push_back(file.substr(0, file.size() - 4));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CompilerCrossCheckCopybook, ShortComp5IsWidenedAndNothingElse) {
    struct Case {
        const char* written;
        const char* measured;
    };
    const Case cases[] = {
        {"PIC 9 COMP-5.", "PIC 999 COMP-5."},
        {"PIC S99 COMP-5 SYNC.", "PIC S999 COMP-5 SYNC."},
        {"pic 9(2) usage is computational-5.", "pic 999 usage is computational-5."},
        {"PICTURE IS S9(1) COMP-5.", "PICTURE IS S999 COMP-5."},
        {"PIC 999 COMP-5.", "PIC 999 COMP-5."},
        {"PIC 9(5) COMP-5.", "PIC 9(5) COMP-5."},
        {"PIC 99 COMP.", "PIC 99 COMP."},
        {"PIC 99 COMP-3.", "PIC 99 COMP-3."},
        {"PIC X9 COMP-5.", "PIC X9 COMP-5."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidenShortComp5(c.written), c.measured) << c.written;
    }
}

class CompilerCrossCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(CompilerCrossCheck, EveryRecordAndFieldAsTheCompilerLaysItOut) {
    if (!HasCobc()) {
        GTEST_SKIP() << "cobc is not installed";
    }
    const fs::path fixtures = fs::path(ZEMBRO_FIXTURE_DIR) / "compiler";
    const std::string copybook = ReadText(fixtures / (GetParam() + ".cpy"));
    const fs::path twin = fixtures / (GetParam() + ".cobc.cpy");
    const std::string written = fs::exists(twin) ? ReadText(twin) : copybook;
    const std::string oracleCopybook = WidenShortComp5(written);
    ASSERT_TRUE(WidenedLinesFit(written, oracleCopybook)) << oracleCopybook;

    const Expectations expectations = ReadExpectations(fixtures / (GetParam() + ".expect"));

    TempFolder folder("zembro-compiler-xcheck");
    ASSERT_TRUE(folder.IsMade());
    Measured expected;
    std::string diagnostics;
    const bool compiled = MeasureWithCompiler(folder.Path(), oracleCopybook, expected, diagnostics);
    const Measured actual = MeasureWithRules(copybook, expectations);
    if (!expectations.cobcError.empty()) {
        // The compiler refuses it; the rules lay it out all the same and say it is in doubt.
        EXPECT_FALSE(compiled);
        EXPECT_NE(diagnostics.find(expectations.cobcError), std::string::npos) << diagnostics;
        std::cout << "[ cobc ] " << GetParam() << ": refused by both\n";
        return;
    }
    ASSERT_TRUE(compiled) << diagnostics;

    EXPECT_EQ(actual.records, expected.records);
    EXPECT_EQ(actual.renamed, expected.renamed);
    EXPECT_EQ(actual.total, expected.total) << "the bytes of every record area";
    ASSERT_EQ(actual.dumped.size(), expected.dumped.size());
    for (std::size_t i = 0; i < expected.dumped.size(); ++i) {
        Field want = expected.dumped[i];
        if (want.size < 0) {
            want.size = actual.dumped[i].size; // compared through the listing below
        }
        EXPECT_EQ(actual.dumped[i], want) << "field " << i;
    }
    ASSERT_EQ(actual.listed.size(), expected.listed.size());
    for (std::size_t i = 0; i < expected.listed.size(); ++i) {
        EXPECT_EQ(actual.listed[i], expected.listed[i]) << "entry " << i;
    }
    RecordProperty("fields", static_cast<int>(expected.dumped.size()));
    std::cout << "[ cobc ] " << GetParam() << ": " << expected.records.size() << " records, "
              << expected.dumped.size() << " fields placed, " << expected.listed.size()
              << " entries sized, " << expected.renamed.size() << " renames placed\n";
}

INSTANTIATE_TEST_SUITE_P(Copybooks, CompilerCrossCheck, ::testing::ValuesIn(CopybookNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace zembro::testing

namespace zembro::testing {
namespace {

// Programs built from copybooks (tests/fixtures/copy, their copybooks in lib): every record's
// size and every field's offset and length as the compiler lays them out, counted by the
// engine with the copybooks found through -I.
Measured MeasureProgramWithEngine(const fs::path& program, const fs::path& library) {
    const std::string bytes = ReadText(program);
    RecordingHost host;
    host.sourceText = BuildLoadedSourceTextFromFile(platform::Utf16FromUtf8(program.string()),
                                                    bytes, platform::EncodingChoice::Auto, 7)
                          .text;
    EngineOptions options;
    options.OptCountRules = CountRules::Compiler;
    options.CopySourceFolder = program.parent_path().string();
    options.CopyFolders = {library.string()};
    FixedClock clock;
    MemoryFiles files;
    Engine engine(host, options, files, clock);
    engine.KeepLayoutRows(true);
    const CountReport counted = engine.StartCount();
    EXPECT_FALSE(counted.errorSeen);
    Measured m;
    std::int64_t recordStart = 1;
    for (const LayoutRow& row : counted.rows) {
        if (row.level == 88) {
            continue;
        }
        const std::string name =
            row.name.empty() ? "FILLER" : UpperName(platform::Utf8FromUtf16(row.name));
        const bool elementary = !row.usage.empty();
        const long long length = row.length.value_or(0);
        m.listed.push_back({row.level, name, 0, elementary ? length : length * row.occurs});
        if (row.level == 1 || row.level == 77) {
            recordStart = row.position.value_or(1);
            m.records.push_back({name, length});
        }
        if (row.level == 66 || row.kind == LayoutRowKind::Redefines) {
            continue;
        }
        m.dumped.push_back({row.level, name, row.position.value_or(0) - recordStart, length});
    }
    return m;
}

std::vector<std::string> CopyProgramNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(ZEMBRO_FIXTURE_DIR) / "copy")) {
        if (entry.path().extension() == ".cbl") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CompilerCopyCrossCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(CompilerCopyCrossCheck, RecordsBuiltFromCopybooksAsTheCompilerLaysThemOut) {
    if (!HasCobc()) {
        GTEST_SKIP() << "cobc is not installed";
    }
    const fs::path fixtures = fs::path(ZEMBRO_FIXTURE_DIR) / "copy";
    TempFolder folder("zembro-copy-layout-xcheck");
    ASSERT_TRUE(folder.IsMade());
    Measured expected;
    std::string diagnostics;
    ASSERT_TRUE(MeasureProgramWithCompiler(folder.Path(),
                                           (fixtures / (GetParam() + ".cbl")).string(),
                                           {(fixtures / "lib").string()}, expected, diagnostics))
        << diagnostics;
    const Measured actual =
        MeasureProgramWithEngine(fixtures / (GetParam() + ".cbl"), fixtures / "lib");
    EXPECT_EQ(actual.records, expected.records);
    EXPECT_EQ(actual.dumped, expected.dumped);
    EXPECT_EQ(actual.listed, expected.listed);
    std::cout << "[ cobc ] " << GetParam() << ": " << expected.records.size() << " records, "
              << expected.dumped.size() << " fields placed\n";
}

INSTANTIATE_TEST_SUITE_P(Programs, CompilerCopyCrossCheck, ::testing::ValuesIn(CopyProgramNames()));

} // namespace
} // namespace zembro::testing
