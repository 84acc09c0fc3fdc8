#include "window/CommandLine.h"

#include <cstddef>

namespace zembro {
namespace {

char AsciiUpper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Only ASCII letters fold; the bytes of a multibyte UTF-8 character never match an ASCII one.
bool EqualsAsciiNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (AsciiUpper(text[at + i]) != AsciiUpper(word[i])) {
            return false;
        }
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

CommandLine ParseCommandLine(std::string_view text) {
    CommandLine result;
    if (text.size() == 5 && EqualsAsciiNoCase(text, 0, "DEBUG")) {
        result.kind = CommandLine::Kind::Debug;
        return result;
    }
    if (text.empty()) {
        return result;
    }
    // One pass from the left removes every occurrence of the switch, as a text replace does.
    std::string rest;
    bool hasSwitch = false;
    for (std::size_t i = 0; i < text.size();) {
        if (EqualsAsciiNoCase(text, i, kBatchSwitch)) {
            hasSwitch = true;
            i += kBatchSwitch.size();
        } else {
            rest += text[i++];
        }
    }
    if (hasSwitch) {
        result.kind = CommandLine::Kind::Batch;
        result.path = std::string(TrimBlanks(rest));
    } else {
        result.kind = CommandLine::Kind::Path;
        result.path = std::string(text);
    }
    return result;
}

} // namespace zembro
