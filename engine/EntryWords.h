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
// of them, none longer than 16 characters), indexed by that letter. Keywords are upper-case
// words: only a blank before a capital letter can start one, and only the words with that
// first letter are compared. Built once as a constant, so a search does not index the words
// again for every entry.
template <std::size_t N> struct BlankWordList {
    static_assert(N <= 32);
    static constexpr std::size_t kHead = 8;      // code units of a UTF-16 text compared a step
    static constexpr std::size_t kByteHead = 16; // bytes of an ASCII text compared a step
    constexpr explicit BlankWordList(const std::array<std::u16string_view, N>& list) : words(list) {
        for (std::size_t k = 0; k < N; ++k) {
            byLetter[static_cast<std::size_t>(words[k][0] - u'A')] |= 1u << k;
            for (std::size_t j = 0; j < kHead && j < words[k].size(); ++j) {
                head[k][j] = words[k][j];
                headMask[k][j] = 0xFFFF;
            }
            for (std::size_t j = 0; j < kByteHead && j < words[k].size(); ++j) {
                byteHead[k][j] = static_cast<char>(words[k][j]);
                byteHeadMask[k][j] = static_cast<char>(0xFF);
            }
        }
    }
    std::array<std::u16string_view, N> words;
    std::array<std::uint32_t, 26> byLetter{}; // bit k: words[k] begins with that letter
    // The first units of each word, and a mask that keeps only those a shorter word has (the
    // rest of its head is zero): a word is compared with the text in one step.
    std::array<std::array<char16_t, kHead>, N> head{};
    std::array<std::array<char16_t, kHead>, N> headMask{};
    std::array<std::array<char, kByteHead>, N> byteHead{};
    std::array<std::array<char, kByteHead>, N> byteHeadMask{};
};

namespace detail {

// True when text begins with word; an ASCII text is compared byte for code unit.
template <typename Char>
bool StartsWithWord(std::basic_string_view<Char> text, std::u16string_view word) {
    if (text.size() < word.size()) {
        return false;
    }
    for (std::size_t j = 0; j < word.size(); ++j) {
        if (static_cast<char16_t>(text[j]) != word[j]) {
            return false;
        }
    }
    return true;
}

#if defined(__SSE2__)
// Whether the word's head matches the text's next units (all of a head's width are there);
// past the head only a longer word has more to compare. The same answer as StartsWithWord.
template <std::size_t N>
bool HeadMatches(std::u16string_view rest, const BlankWordList<N>& list, std::size_t k) {
    constexpr std::size_t kHead = BlankWordList<N>::kHead;
    const auto load = [](const char16_t* units) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    };
    const __m128i masked = _mm_and_si128(load(rest.data()), load(list.headMask[k].data()));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(masked, load(list.head[k].data()))) == 0xFFFF &&
           (list.words[k].size() <= kHead ||
            StartsWithWord(rest.substr(kHead), list.words[k].substr(kHead)));
}
template <std::size_t N>
bool HeadMatches(std::string_view rest, const BlankWordList<N>& list, std::size_t k) {
    const auto load = [](const char* bytes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    };
    const __m128i masked = _mm_and_si128(load(rest.data()), load(list.byteHeadMask[k].data()));
    static_assert(BlankWordList<N>::kByteHead == 16);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(masked, load(list.byteHead[k].data()))) == 0xFFFF &&
           (list.words[k].size() <= 16 ||
            StartsWithWord(rest.substr(16), list.words[k].substr(16)));
}

// Bit per position of the block at p: a blank there and a capital letter after it. Signed
// compares: a code unit from 0x8000 up, or a byte from 0x80 up, counts as negative and is no
// capital. A UTF-16 block is eight positions of two bits each, an ASCII block sixteen of one.
inline unsigned BlankBeforeCapital(const char16_t* p) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i capital = _mm_and_si128(_mm_cmpgt_epi16(next, _mm_set1_epi16(u'A' - 1)),
                                          _mm_cmplt_epi16(next, _mm_set1_epi16(u'Z' + 1)));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(here, _mm_set1_epi16(u' ')), capital)));
}
inline unsigned BlankBeforeCapital(const char* p) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(next, _mm_set1_epi8('A' - 1)),
                                          _mm_cmplt_epi8(next, _mm_set1_epi8('Z' + 1)));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(' ')), capital)));
}
#endif

template <typename Char, std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::basic_string_view<Char> text,
                                          const BlankWordList<N>& list) {
    constexpr std::size_t kBlock = 16 / sizeof(Char); // positions a step
    std::array<std::size_t, N> found;
    found.fill(std::u16string_view::npos);
    std::size_t missing = N;
    const std::size_t n = text.size();
    const Char* const p = text.data();
    const auto tryAt = [&](std::size_t i) {
        const std::basic_string_view<Char> rest = text.substr(i + 1);
        std::uint32_t candidates = list.byLetter[static_cast<std::size_t>(p[i + 1] - Char('A'))];
        while (candidates != 0) {
            const auto k = static_cast<std::size_t>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            if (found[k] != std::u16string_view::npos) {
                continue;
            }
#if defined(__SSE2__)
            const bool matches = rest.size() >= kBlock ? HeadMatches(rest, list, k)
                                                       : StartsWithWord(rest, list.words[k]);
#else
            const bool matches = StartsWithWord(rest, list.words[k]);
#endif
            if (matches) {
                found[k] = i;
                --missing;
            }
        }
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    constexpr unsigned kBitsPerPosition = sizeof(Char);
    constexpr unsigned kPositionBits = (1u << kBitsPerPosition) - 1;
    for (; i + kBlock + 1 <= n && missing > 0; i += kBlock) {
        unsigned bits = BlankBeforeCapital(p + i);
        while (bits != 0 && missing > 0) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(bits)) / kBitsPerPosition;
            tryAt(i + at);
            bits &= ~(kPositionBits << (kBitsPerPosition * at));
        }
    }
#endif
    for (; i + 1 < n && missing > 0; ++i) {
        const Char next = p[i + 1];
        if (p[i] == Char(' ') && next >= Char('A') && next <= Char('Z')) {
            tryAt(i);
        }
    }
    return found;
}

} // namespace detail

// Returns, for each keyword, the index of the blank before its first occurrence, or npos.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::u16string_view text, const BlankWordList<N>& list) {
    return detail::FindBlankWords(text, list);
}
// The same over a text of ASCII bytes, sixteen positions a step; the indexes are those of the
// same text in UTF-16.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::string_view asciiText,
                                          const BlankWordList<N>& list) {
    return detail::FindBlankWords(asciiText, list);
}

// The same for a list of words used once; a caller that searches many entries keeps a
// constexpr BlankWordList.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::u16string_view text,
                                          const std::array<std::u16string_view, N>& words) {
    return FindBlankWords(text, BlankWordList<N>(words));
}

} // namespace zembro
