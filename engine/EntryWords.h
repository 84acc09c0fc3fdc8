// One pass over an entry for the keywords that the rules look for with a blank before them
// (" PIC ", " REDEFINES", " COMP ", ...). A search per keyword would read the entry a dozen
// times; this reads it once and compares only where a blank stands before a capital letter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembro {

// The keywords without their leading blank, each beginning with a capital letter (at most 32
// of them), indexed by that letter. Keywords are upper-case words: only a blank before a
// capital letter can start one, and only the words with that first letter are compared. Built
// once as a constant, so a search does not index the words again for every entry.
template <std::size_t N> struct BlankWordList {
    static_assert(N <= 32);
    constexpr explicit BlankWordList(const std::array<std::u16string_view, N>& list) : words(list) {
        for (std::size_t k = 0; k < N; ++k) {
            byLetter[static_cast<std::size_t>(words[k][0] - u'A')] |= 1u << k;
            for (std::size_t j = 0; j < kHead && j < words[k].size(); ++j) {
                head[k][j] = words[k][j];
                headMask[k][j] = 0xFFFF;
            }
        }
    }
    static constexpr std::size_t kHead = 8;
    std::array<std::u16string_view, N> words;
    std::array<std::uint32_t, 26> byLetter{}; // bit k: words[k] begins with that letter
    // The first eight code units of each word, and a mask that keeps only those a shorter word
    // has (the rest of its head is zero): eight units of an entry are compared in one step.
    std::array<std::array<char16_t, kHead>, N> head{};
    std::array<std::array<char16_t, kHead>, N> headMask{};
};

// Returns, for each keyword, the index of the blank before its first occurrence, or npos.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::u16string_view text, const BlankWordList<N>& list) {
    const std::array<std::u16string_view, N>& words = list.words;
    const std::array<std::uint32_t, 26>& byLetter = list.byLetter;
    constexpr std::size_t kHead = BlankWordList<N>::kHead;
    std::array<std::size_t, N> found;
    found.fill(std::u16string_view::npos);
    std::size_t missing = N;
    const std::size_t n = text.size();
    const char16_t* const p = text.data();
    const auto tryAt = [&](std::size_t i) {
        const std::u16string_view rest = text.substr(i + 1);
        std::uint32_t candidates = byLetter[static_cast<std::size_t>(p[i + 1] - u'A')];
#if defined(__SSE2__)
        const bool eightAhead = rest.size() >= kHead;
        const __m128i ahead = eightAhead
                                  ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest.data()))
                                  : _mm_setzero_si128();
#endif
        while (candidates != 0) {
            const auto k = static_cast<std::size_t>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            if (found[k] != std::u16string_view::npos) {
                continue;
            }
            bool matches = false;
#if defined(__SSE2__)
            if (eightAhead) {
                // The word's head against the entry's next eight units; past the head, only a
                // longer word has more to compare. The same answer as starts_with below.
                const auto load = [](const std::array<char16_t, kHead>& units) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data()));
                };
                const __m128i masked = _mm_and_si128(ahead, load(list.headMask[k]));
                matches =
                    _mm_movemask_epi8(_mm_cmpeq_epi16(masked, load(list.head[k]))) == 0xFFFF &&
                    (words[k].size() <= kHead ||
                     rest.substr(kHead).starts_with(words[k].substr(kHead)));
            } else
#endif
            {
                matches = rest.starts_with(words[k]);
            }
            if (matches) {
                found[k] = i;
                --missing;
            }
        }
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight positions at a time: a mask of those where a blank stands before a capital.
    const __m128i blank = _mm_set1_epi16(u' ');
    const __m128i beforeA = _mm_set1_epi16(u'A' - 1);
    const __m128i afterZ = _mm_set1_epi16(u'Z' + 1);
    for (; i + 9 <= n && missing > 0; i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        // Signed compares: a code unit from 0x8000 up counts as negative and is no capital.
        const __m128i capital =
            _mm_and_si128(_mm_cmpgt_epi16(next, beforeA), _mm_cmplt_epi16(next, afterZ));
        unsigned bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(here, blank), capital)));
        while (bits != 0 && missing > 0) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(bits)) / 2;
            tryAt(i + at);
            bits &= ~(3u << (2 * at));
        }
    }
#endif
    for (; i + 1 < n && missing > 0; ++i) {
        const char16_t next = p[i + 1];
        if (p[i] == u' ' && next >= u'A' && next <= u'Z') {
            tryAt(i);
        }
    }
    return found;
}

// The same for a list of words used once; a caller that searches many entries keeps a
// constexpr BlankWordList.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::u16string_view text,
                                          const std::array<std::u16string_view, N>& words) {
    return FindBlankWords(text, BlankWordList<N>(words));
}

} // namespace zembro
