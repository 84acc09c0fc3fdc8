// Line breaks as the work files count them: CR LF or a lone CR; a lone LF is no break.
#pragma once

#include <cstddef>
#include <string_view>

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

} // namespace zembro::testing
