// Whole debug runs against golden folders: input.cbl (the source box text as pasted, UTF-8),
// listing.txt (the box text after the count), log.txt (Zembro.log) and expect.txt (total,
// ErrorSeen and the settings of the run). Line ends are LF in the files; the box and the log
// use CR LF. One final LF of input.cbl and listing.txt ends their last line and is not text.
//
// ZEMBRO_GOLDEN_WRITE=1 writes what a run gives into listing.txt and log.txt of every folder,
// for a new case; review the result by hand before committing it.
#include "EngineTestSupport.h"
#include "engine/EngineTexts.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace zembro::testing {
namespace {

const std::filesystem::path kGoldenDir = ZEMBRO_GOLDEN_DIR;

std::vector<std::string> GoldenCases() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDir)) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Replace(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::string DropFinalLf(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

std::map<std::string, std::string> ReadExpect(const std::filesystem::path& path) {
    std::map<std::string, std::string> values;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

class GoldenRun : public EngineFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(GoldenRun, ListingLogAndTotal) {
    const std::filesystem::path dir = kGoldenDir / GetParam();
    auto expect = ReadExpect(dir / "expect.txt");
    ASSERT_TRUE(expect.count("total")) << "expect.txt needs total=";
    ASSERT_TRUE(expect.count("error_seen")) << "expect.txt needs error_seen=";
    const auto flag = [&](const char* key, bool fallback) {
        return expect.count(key) ? expect[key] == "1" : fallback;
    };
    const auto number = [&](const char* key, int fallback) {
        return expect.count(key) ? std::stoi(expect[key]) : fallback;
    };
    engine->Options().OptColCalc = flag("OptColCalc", true);
    engine->Options().OptCOMEPos = flag("OptCOMEPos", true);
    engine->Options().OptLine2 = flag("OptLine2", true);
    engine->Options().OptLinePos1 = static_cast<std::int16_t>(number("OptLinePos1", 7));
    engine->Options().OptLinePos2 = static_cast<std::int16_t>(number("OptLinePos2", 73));
    engine->State().DebugMode = flag("debug", true);

    const std::string input =
        Replace(Replace(DropFinalLf(ReadFile(dir / "input.cbl")), "\r\n", "\n"), "\n", "\r\n");
    host.sourceText = U16(input);
    const CountReport report = engine->StartCount();

    const std::string listing = Replace(U8(host.sourceText), "\r\n", "\n");
    const std::string log = Replace(ReadText(kLogFileName), "\r\n", "\n");
    if (std::getenv("ZEMBRO_GOLDEN_WRITE") != nullptr) {
        WriteFile(dir / "listing.txt", listing + "\n");
        WriteFile(dir / "log.txt", log);
    }

    EXPECT_EQ(report.total, std::stoll(expect["total"]));
    EXPECT_EQ(report.errorSeen, expect["error_seen"] == "1");
    EXPECT_EQ(listing, DropFinalLf(ReadFile(dir / "listing.txt")));
    EXPECT_EQ(log, ReadFile(dir / "log.txt"));

    // The Start command's report follows from the total and ErrorSeen.
    ASSERT_FALSE(host.statusTexts.empty());
    EXPECT_EQ(U8(host.statusTexts.back()), "Total  " + expect["status_total"] + " Byte");
    if (expect["error_seen"] == "1") {
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
        std::u16string warning(texts::kTextCountMayBeWrong1);
        warning += u"\r\n";
        warning += texts::kTextCountMayBeWrong2;
        EXPECT_EQ(host.messages[0].text, warning);
    } else {
        EXPECT_TRUE(host.messages.empty());
    }
    // Only the log stays behind; the work files are gone.
    const auto leftovers = FolderEntries();
    EXPECT_EQ(leftovers, std::vector<std::string>{std::string(kLogFileName)});
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenRun, ::testing::ValuesIn(GoldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace zembro::testing
