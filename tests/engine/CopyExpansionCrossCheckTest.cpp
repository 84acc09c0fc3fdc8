// COPY expansion against GnuCOBOL's preprocessor: for every program under tests/fixtures/copy,
// the words of the expanded text (`cobc -E -I lib`) and those the expansion gives over the
// copybook folder on disk are the same, in the same order. The fixtures keep to what both
// read alike: cobc tries the extensions in another order, does not look in a nested
// copybook's own folder, and drops a COPY's REPLACING while a REPLACE is in force.
#include "engine/CopyExpansion.h"
#include "platform/CopyLibrary.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zembro::copybook {
namespace {

namespace fs = std::filesystem;

fs::path FixtureDir() {
    return fs::path(ZEMBRO_FIXTURE_DIR) / "copy";
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> ProgramNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FixtureDir())) {
        if (entry.path().extension() == ".cbl") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CopyExpansionCrossCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(CopyExpansionCrossCheck, SameWordsAsTheCompilersPreprocessor) {
    if (std::system("command -v cobc >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "cobc is not installed";
    }
    testing::TempFolder folder("zembro-copy-xcheck");
    ASSERT_TRUE(folder.IsMade());
    const fs::path out = fs::path(folder.Path()) / "expanded.txt";
    const std::string command = "cd '" + FixtureDir().string() + "' && cobc -E -I lib '" +
                                GetParam() + ".cbl' >'" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::string expected;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("#")) {
            expected += line + "\n";
        }
    }

    std::string bytes;
    const std::string path = (FixtureDir() / (GetParam() + ".cbl")).string();
    ASSERT_FALSE(platform::ReadUserFile(path, bytes));
    const std::vector<std::u16string> lines = platform::SplitCopybookLines(
        platform::DecodeSourceText(bytes, platform::EncodingChoice::Auto).text);
    platform::DiskCopyLibrary library(platform::EncodingChoice::Auto);
    ExpansionOptions options;
    options.sourceFolder = FixtureDir().string();
    options.searchFolders = {(FixtureDir() / "lib").string()};
    const Expansion expansion = ExpandCopies(lines, options, library);
    std::string actual;
    for (const std::u16string& line : ExpandedWords(expansion, options)) {
        actual += platform::Utf8FromUtf16(line) + "\n";
    }
    for (const CopyNote& note : expansion.notes) {
        EXPECT_FALSE(note.problem) << "COPY at line " << note.origin.line << ": " << note.detail;
    }
    EXPECT_EQ(SplitWords(actual), SplitWords(expected)) << actual;
}

INSTANTIATE_TEST_SUITE_P(Programs, CopyExpansionCrossCheck, ::testing::ValuesIn(ProgramNames()));

} // namespace
} // namespace zembro::copybook
