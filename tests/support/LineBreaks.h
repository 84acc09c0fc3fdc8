// Line breaks as the work files count them (CR LF or a lone CR; a lone LF is no break), and
// a text cut into its lines for a test to compare.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::testing {

inline std::size_t CountLineBreaks(std::u16string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            ++breaks;
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        }
    }
    return breaks;
}

// The lines of a text ended by LF or CR LF (a program's output, a file), without their ends.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace zembro::testing
