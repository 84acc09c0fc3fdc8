// The window program's command-line grammar: the kind and the path follow from the text.
#include "cli/CommandLine.h"
#include "fuzz/FuzzSupport.h"
#include "platform/TextRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

using zembro::CommandLine;

namespace {

std::string Upper(std::string_view text) {
    return zembro::platform::AsciiUpperCopy(text);
}

// The text with every blank-separated word equal to the switch emptied, the blanks kept:
// how the grammar removes the switch, said as words instead of positions.
std::string WithoutSwitchWords(std::string_view text, bool& found) {
    std::string rest;
    found = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        const std::string_view word =
            text.substr(start, blank == std::string_view::npos ? text.npos : blank - start);
        if (Upper(word) == zembro::kBatchSwitch) {
            found = true;
        } else {
            rest += word;
        }
        if (blank == std::string_view::npos) {
            return rest;
        }
        rest += ' ';
        start = blank + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CommandLine first = zembro::ParseCommandLine(text);
    const CommandLine again = zembro::ParseCommandLine(text);
    ZEMBRO_FUZZ_CHECK(first.kind == again.kind && first.path == again.path);

    bool hasSwitch = false;
    const std::string rest = WithoutSwitchWords(text, hasSwitch);
    if (Upper(text) == "DEBUG") {
        ZEMBRO_FUZZ_CHECK(first.kind == CommandLine::Kind::Debug && first.path.empty());
    } else if (text.empty()) {
        ZEMBRO_FUZZ_CHECK(first.kind == CommandLine::Kind::Empty && first.path.empty());
    } else if (hasSwitch) {
        ZEMBRO_FUZZ_CHECK(first.kind == CommandLine::Kind::Batch);
        // The path is what is left without the switch words: shorter by at least one switch,
        // no blank at either end.
        ZEMBRO_FUZZ_CHECK(first.path.size() + zembro::kBatchSwitch.size() <= text.size());
        ZEMBRO_FUZZ_CHECK(first.path.empty() ||
                          (first.path.front() != ' ' && first.path.back() != ' '));
        const std::size_t firstKept = rest.find_first_not_of(' ');
        const std::string trimmed =
            firstKept == std::string::npos
                ? std::string()
                : rest.substr(firstKept, rest.find_last_not_of(' ') - firstKept + 1);
        ZEMBRO_FUZZ_CHECK(first.path == trimmed);
    } else {
        ZEMBRO_FUZZ_CHECK(first.kind == CommandLine::Kind::Path && first.path == text);
    }
    return 0;
}
