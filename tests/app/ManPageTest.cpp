// The manual pages name every option the programs' usage texts name, so neither falls behind.
#include "cli/CommandLine.h"
#include "cli/CountCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>

namespace {

// The long options of a usage text: every "--name" word.
std::set<std::string> LongOptions(const std::string& text) {
    // A set, so an option the usage text mentions several times is looked up once.
    std::set<std::string> options;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        std::size_t end = at + 2;
        // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can
        // be.
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
            ++end;
        }
        // Skips a bare "--" with no name after it.
        if (end > at + 2) {
            options.insert(text.substr(at, end - at));
        }
        // Always at least two past the old position, so the search moves on even after a bare
        // "--".
        at = end;
    }
    return options;
}

// The page's text with roff's escaped hyphens ("\-") as plain ones.
std::string ReadManPage(const std::string& name) {
    std::ifstream in(std::string(ZEMBRO_MAN_PAGES) + "/" + name, std::ios::binary);
    // A page that cannot be opened gives an empty string, which the test reports. The extra
    // parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the backslash only; the hyphen is added on the next pass, so "\-\-help" becomes
        // "--help". Other roff escapes stay as they are.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// True when a line set in bold (.B, .BR, .BI: a tag or a synopsis line) names the option.
bool HasBoldLineWith(const std::string& page, const std::string& option) {
    std::size_t start = 0;
    while (start < page.size()) {
        std::size_t end = page.find('\n', start);
        // A last line without a newline is still examined; start then passes the end and stops the
        // loop.
        if (end == std::string::npos) {
            end = page.size();
        }
        const std::string line = page.substr(start, end - start);
        const std::size_t at = line.find(option);
        // A letter or digit right after the match means a longer word, so "--count" is not found
        // in "--counts".
        const bool wholeWord =
            at != std::string::npos &&
            (at + option.size() == line.size() ||
             !std::isalnum(static_cast<unsigned char>(line[at + option.size()])));
        if (line.starts_with(".B") && wholeWord) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

TEST(ManPages, NameEveryOptionOfTheUsageTexts) {
    const struct {
        const char* page;
        std::string usage;
    } programs[] = {
        {"zembro.1", zembro::WindowUsageText("/folder")},
        {"zembro-count.1", zembro::count::UsageText()},
    };
    for (const auto& program : programs) {
        const std::string page = ReadManPage(program.page);
        ASSERT_FALSE(page.empty()) << program.page;
        const std::set<std::string> options = LongOptions(program.usage);
        // Without this, a usage text that yields no options would pass the loop below unchecked.
        EXPECT_GE(options.size(), 2u) << program.page;
        for (const std::string& option : options) {
            EXPECT_TRUE(HasBoldLineWith(page, option))
                << option << " is not described in data/man/" << program.page;
        }
        EXPECT_NE(page.find(".SH EXIT STATUS"), std::string::npos) << program.page;
    }
    // Every exit status the usage text lists has its paragraph on the page.
    const struct {
        const char* page;
        std::string usage;
        // Statuses run from 0 to this without gaps. Raise it when a program gains an exit status,
        // or the check for one status too many fails.
        int highestStatus;
    } statuses[] = {
        {"zembro.1", zembro::WindowUsageText("/folder"), 3},
        {"zembro-count.1", zembro::count::UsageText(), 4},
    };
    for (const auto& program : statuses) {
        const std::string page = ReadManPage(program.page);
        // When the heading is missing, find gives npos and substr would throw; the min turns that
        // into an empty section, and the checks below fail normally.
        const std::string section =
            page.substr(std::min(page.find(".SH EXIT STATUS"), page.size()));
        for (int status = 0; status <= program.highestStatus; ++status) {
            const std::string number = std::to_string(status);
            // Matches the whole line, so status 1 is not satisfied by a paragraph for 10.
            EXPECT_NE(section.find("\n.B " + number + "\n"), std::string::npos)
                << program.page << " has no paragraph for exit status " << number;
            EXPECT_NE(program.usage.find(number + " "), std::string::npos)
                << program.page << ": the usage text does not list exit status " << number;
        }
        // The page must not describe a status beyond the highest one listed.
        EXPECT_EQ(section.find("\n.B " + std::to_string(program.highestStatus + 1) + "\n"),
                  std::string::npos)
            << program.page;
    }
    // These two names do not start with "--", so LongOptions never collects them and they need
    // checks of their own.
    EXPECT_NE(ReadManPage("zembro.1").find("ZEMBRO_HOME"), std::string::npos);
    EXPECT_NE(ReadManPage("zembro.1").find("/NOMSG"), std::string::npos);
}

// Under a C locale man formats for a device without Japanese glyphs: the pages must still read
// there, without a missing glyph or any other warning of troff's, and keep their Japanese
// labels where the device has them.
TEST(ManPages, ReadWithoutWarningsUnderTheCLocaleAndInUtf8) {
    if (std::system("command -v man >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "man is not installed";
    }
    for (const char* page : {"zembro.1", "zembro-count.1"}) {
        const std::string path = std::string(ZEMBRO_MAN_PAGES) + "/" + page;
        for (const char* locale : {"C", "C.UTF-8"}) {
            const std::string command = std::string("LANG=") + locale +
                                        " LC_ALL= MANWIDTH=80 man --warnings -l '" + path +
                                        "' 2>&1 >/dev/null";
            FILE* pipe = ::popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string warnings;
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                warnings += buffer;
            }
            EXPECT_EQ(::pclose(pipe), 0) << page << " " << locale;
            EXPECT_EQ(warnings, "") << page << " under LANG=" << locale;
        }
        const std::string command = "LANG=C.UTF-8 LC_ALL= MANWIDTH=80 man -l '" + path +
                                    "' 2>/dev/null | grep -c 'ﾌｧｲﾙの文字ｺｰﾄﾞ' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << page << " keeps its Japanese labels";
    }
}

} // namespace
