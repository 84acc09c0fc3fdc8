// One pass over an entry for the keywords that the rules look for with a blank before them
// (" PIC ", " REDEFINES", " COMP ", ...). A search per keyword would read the entry a dozen
// times; this reads it once and compares only where a blank stands.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zembro {

// words: the keywords without their leading blank, each beginning with a capital letter. Returns,
// for each, the index of the blank before its first occurrence, or npos.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::u16string_view text,
                                          const std::array<std::u16string_view, N>& words) {
    std::array<std::size_t, N> found;
    found.fill(std::u16string_view::npos);
    std::size_t missing = N;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i + 1 < n && missing > 0; ++i) {
        const char16_t next = text[i + 1];
        // Keywords are upper-case words: only a blank before a capital letter can start one.
        if (text[i] != u' ' || next < u'A' || next > u'Z') {
            continue;
        }
        const std::u16string_view rest = text.substr(i + 1);
        for (std::size_t k = 0; k < N; ++k) {
            if (words[k][0] == next && found[k] == std::u16string_view::npos &&
                rest.starts_with(words[k])) {
                found[k] = i;
                --missing;
            }
        }
    }
    return found;
}

} // namespace zembro
