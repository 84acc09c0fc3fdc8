// The window program's command-line grammar: the kind and the path follow from the text.
#include "fuzz/FuzzSupport.h"
#include "window/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

using zembro::CommandLine;

namespace {

char AsciiUpper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        ch = AsciiUpper(ch);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CommandLine first = zembro::ParseCommandLine(text);
    const CommandLine again = zembro::ParseCommandLine(text);
    ZEMBRO_FUZZ_CHECK(first.kind == again.kind && first.path == again.path);

    const std::string upper = Upper(text);
    if (upper == "DEBUG") {
        ZEMBRO_FUZZ_CHECK(first.kind == CommandLine::Kind::Debug && first.path.empty());
    } else if (text.empty()) {
        ZEMBRO_FUZZ_CHECK(first.kind == CommandLine::Kind::Empty && first.path.empty());
    } else if (upper.find(zembro::kBatchSwitch) != std::string::npos) {
        ZEMBRO_FUZZ_CHECK(first.kind == CommandLine::Kind::Batch);
        // The path is what is left without the switches: shorter by at least one switch, no
        // blank at either end, and its bytes appear in the text in their order.
        ZEMBRO_FUZZ_CHECK(first.path.size() + zembro::kBatchSwitch.size() <= text.size());
        ZEMBRO_FUZZ_CHECK(first.path.empty() ||
                          (first.path.front() != ' ' && first.path.back() != ' '));
        std::size_t at = 0;
        for (char ch : first.path) {
            at = text.find(ch, at);
            ZEMBRO_FUZZ_CHECK(at != std::string_view::npos);
            ++at;
        }
        // Counting the switch once more from the left gives the same path: removal is
        // one pass, so a switch built from the pieces around a removed one stays.
        std::string rest;
        for (std::size_t i = 0; i < text.size();) {
            if (upper.compare(i, zembro::kBatchSwitch.size(), zembro::kBatchSwitch) == 0) {
                i += zembro::kBatchSwitch.size();
            } else {
                rest += text[i++];
            }
        }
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
