// One pass over an entry for the keywords that the rules look for with a blank before them
// (" PIC ", " REDEFINES", " COMP ", ...). A search per keyword would read the entry a dozen
// times; this reads it once and compares only where a blank stands before a capital letter.
#pragma once

#include "platform/ByteScan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zembro {

// Zero bytes after an ASCII text that let the keyword pass read whole blocks up to its end.
inline constexpr std::size_t kBlankWordsPadding = 16;

// The keywords without their leading blank, each beginning with a capital letter and at least
// four characters long (at most 32 of them), indexed by their first four characters. Keywords
// are upper-case words: only a blank before a capital letter can start one, and only the words
// that begin with the four characters there are compared. Built once as a constant, so a
// search does not index the words again for every entry.
template <std::size_t N> struct BlankWordList {
    static_assert(N <= 32);
    static constexpr std::size_t kHead = 8;      // code units of a UTF-16 text compared a step
    static constexpr std::size_t kByteHead = 16; // bytes of an ASCII text compared a step
    constexpr explicit BlankWordList(const std::array<std::u16string_view, N>& list) : words(list) {
        for (std::size_t k = 0; k < N; ++k) {
            if (words[k].size() < 4) {
                throw "every keyword has at least four characters";
            }
            for (std::size_t j = 0; j < kHead && j < words[k].size(); ++j) {
                head[k][j] = words[k][j];
                headMask[k][j] = 0xFFFF;
            }
            for (std::size_t j = 0; j < kByteHead && j < words[k].size(); ++j) {
                byteHead[k][j] = static_cast<char>(words[k][j]);
                byteHeadMask[k][j] = static_cast<char>(0xFF);
            }
            prefix[k] = PrefixKey(words[k][0], words[k][1], words[k][2], words[k][3]);
        }
        // A multiplier that gives every distinct prefix a slot of its own.
        for (multiplier = 0x9E3779B1u;; multiplier += 2) {
            if (multiplier < 0x9E3779B1u) {
                throw "no multiplier keeps the prefixes apart";
            }
            slots = {};
            bool apart = true;
            for (std::size_t k = 0; k < N && apart; ++k) {
                Slot& slot = slots[SlotOf(prefix[k], multiplier)];
                apart = slot.key == 0 || slot.key == prefix[k];
                slot.key = prefix[k];
                slot.words |= 1u << k;
            }
            if (apart) {
                break;
            }
        }
    }
    // The first four characters of a word as one number, in the order of the bytes in memory
    // on a little-endian machine. Every word has at least four; none holds a zero.
    static constexpr std::uint32_t PrefixKey(char16_t a, char16_t b, char16_t c, char16_t d) {
        return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 |
               static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(d) << 24;
    }
    std::array<std::u16string_view, N> words;
    // The first units of each word, and a mask that keeps only those a shorter word has (the
    // rest of its head is zero): a word is compared with the text in one step.
    std::array<std::array<char16_t, kHead>, N> head{};
    std::array<std::array<char16_t, kHead>, N> headMask{};
    std::array<std::array<char, kByteHead>, N> byteHead{};
    std::array<std::array<char, kByteHead>, N> byteHeadMask{};
    std::array<std::uint32_t, N> prefix{}; // PrefixKey of each word
    // The words by their prefix in a table without collisions: a text's four characters are
    // looked up in one step. An empty slot's key is zero, which no text begins with.
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t words = 0; // bit k: words[k] begins with key
    };
    static constexpr unsigned kSlotBits = 6;
    static constexpr std::size_t SlotOf(std::uint32_t key, std::uint32_t multiplier) {
        return static_cast<std::uint32_t>(key * multiplier) >> (32 - kSlotBits);
    }
    std::array<Slot, std::size_t{1} << kSlotBits> slots{};
    std::uint32_t multiplier = 0;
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

// Whether word k begins rest, from its head (ahead: the first sixteen bytes of rest, zeros
// past its end) compared in one step; past the head only a longer word has more to compare.
// The same answer as StartsWithWord.
template <std::size_t N>
bool HeadMatches(const char16_t* ahead, std::u16string_view rest, const BlankWordList<N>& list,
                 std::size_t k) {
    constexpr std::size_t kHead = BlankWordList<N>::kHead;
    return platform::BlockEqualsUnderMask(ahead, list.head[k].data(), list.headMask[k].data()) &&
           (list.words[k].size() <= kHead ||
            StartsWithWord(rest.substr(kHead), list.words[k].substr(kHead)));
}
template <std::size_t N>
bool HeadMatches(const char* ahead, std::string_view rest, const BlankWordList<N>& list,
                 std::size_t k) {
    constexpr std::size_t kHead = BlankWordList<N>::kByteHead;
    static_assert(kHead == 16);
    return platform::BlockEqualsUnderMask(ahead, list.byteHead[k].data(),
                                          list.byteHeadMask[k].data()) &&
           (list.words[k].size() <= kHead ||
            StartsWithWord(rest.substr(kHead), list.words[k].substr(kHead)));
}

// The words whose first four characters are those at the start of rest: a bit for each. A text
// of fewer than four, or with a character beyond ASCII among them, begins no word.
template <typename Char, std::size_t N>
std::uint32_t WordsWithPrefix(std::basic_string_view<Char> rest, const BlankWordList<N>& list) {
    if (rest.size() < 4) {
        return 0;
    }
    std::uint32_t key;
    if constexpr (sizeof(Char) == 1) {
        key = static_cast<std::uint32_t>(static_cast<unsigned char>(rest[0])) |
              static_cast<std::uint32_t>(static_cast<unsigned char>(rest[1])) << 8 |
              static_cast<std::uint32_t>(static_cast<unsigned char>(rest[2])) << 16 |
              static_cast<std::uint32_t>(static_cast<unsigned char>(rest[3])) << 24;
    } else {
        if ((rest[0] | rest[1] | rest[2] | rest[3]) >= 0x80) {
            return 0;
        }
        key = BlankWordList<N>::PrefixKey(rest[0], rest[1], rest[2], rest[3]);
    }
    const auto& slot = list.slots[BlankWordList<N>::SlotOf(key, list.multiplier)];
    return slot.key == key ? slot.words : 0;
}

// padded: kBlankWordsPadding zero bytes follow the text and may be read. foundBits, when
// given, gets bit k set for each words[k] found.
template <typename Char, std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::basic_string_view<Char> text,
                                          const BlankWordList<N>& list, bool padded,
                                          std::uint32_t* foundBits = nullptr) {
    constexpr std::size_t kBlock = 16 / sizeof(Char); // positions a step
    constexpr std::uint32_t kAll = N == 32 ? ~0u : (1u << N) - 1;
    std::array<std::size_t, N> found;
    found.fill(std::u16string_view::npos);
    std::uint32_t foundMask = 0; // bit k: words[k] found
    const std::size_t n = text.size();
    const Char* const p = text.data();
    const auto tryAt = [&](std::size_t i) {
        const std::basic_string_view<Char> rest = text.substr(i + 1);
        std::uint32_t candidates = WordsWithPrefix(rest, list) & ~foundMask;
        if (candidates == 0) {
            return;
        }
        // The next block of the text; near its end, the rest padded with zeros, which no word
        // holds, so a word longer than the rest cannot match.
        const Char* ahead = rest.data();
        Char paddedRest[kBlock];
        if (rest.size() < kBlock && !padded) {
            std::fill(std::copy(rest.begin(), rest.end(), paddedRest), paddedRest + kBlock,
                      Char(0));
            ahead = paddedRest;
        }
        while (candidates != 0) {
            const auto k = static_cast<std::size_t>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            const bool matches = HeadMatches(ahead, rest, list, k);
            if (matches) {
                found[k] = i;
                foundMask |= 1u << k;
            }
        }
    };
    const auto missing = [&] { return foundMask != kAll; };
    std::size_t i = 0;
    constexpr unsigned kBitsPerPosition = sizeof(Char);
    constexpr unsigned kPositionBits = (1u << kBitsPerPosition) - 1;
    const auto tryBlock = [&](std::size_t from, unsigned bits) {
        while (bits != 0 && missing()) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(bits)) / kBitsPerPosition;
            tryAt(from + at);
            bits &= ~(kPositionBits << (kBitsPerPosition * at));
        }
    };
    if (padded) {
        // A block reaches at most sixteen bytes past the last position; the zeros there are
        // no blank and no capital.
        for (; i + 1 < n && missing(); i += kBlock) {
            tryBlock(i, platform::BlankBeforeCapitalBits(p + i));
        }
    }
    for (; i + kBlock + 1 <= n && missing(); i += kBlock) {
        tryBlock(i, platform::BlankBeforeCapitalBits(p + i));
    }
    // The positions left, as the last block of the text: it overlaps the blocks before, whose
    // positions are masked off, so every position is still tried once and in order.
    if (n >= kBlock + 1 && i + 1 < n && missing()) {
        const std::size_t from = n - kBlock - 1;
        const unsigned done = static_cast<unsigned>(i - from) * kBitsPerPosition;
        tryBlock(from, platform::BlankBeforeCapitalBits(p + from) & ~((1u << done) - 1));
        i = n;
    }
    for (; i + 1 < n && missing(); ++i) {
        const Char next = p[i + 1];
        if (p[i] == Char(' ') && next >= Char('A') && next <= Char('Z')) {
            tryAt(i);
        }
    }
    if (foundBits != nullptr) {
        *foundBits = foundMask;
    }
    return found;
}

} // namespace detail

// Returns, for each keyword, the index of the blank before its first occurrence, or npos.
// foundBits, when given, gets bit k set for each word k found.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::u16string_view text, const BlankWordList<N>& list,
                                          std::uint32_t* foundBits = nullptr) {
    return detail::FindBlankWords(text, list, false, foundBits);
}
// The same over a text of ASCII bytes, sixteen positions a step; the indexes are those of the
// same text in UTF-16. zerosAfter: zero bytes that follow the text in memory and may be read
// (kBlankWordsPadding of them spare the copy of its last block).
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::string_view asciiText, const BlankWordList<N>& list,
                                          std::size_t zerosAfter = 0,
                                          std::uint32_t* foundBits = nullptr) {
    static_assert(sizeof(char) * kBlankWordsPadding == 16);
    return detail::FindBlankWords(asciiText, list, zerosAfter >= kBlankWordsPadding, foundBits);
}

// The same for a list of words used once; a caller that searches many entries keeps a
// constexpr BlankWordList.
template <std::size_t N>
std::array<std::size_t, N> FindBlankWords(std::u16string_view text,
                                          const std::array<std::u16string_view, N>& words) {
    return FindBlankWords(text, BlankWordList<N>(words));
}

// The classic rules size an entry as if PICTURE were written PIC: every " PICTURE " becomes
// " PIC ", scanning on after each replacement.
template <typename Char> void ReplacePictureKeyword(std::basic_string<Char>& text) {
    static constexpr Char kLong[] = {' ', 'P', 'I', 'C', 'T', 'U', 'R', 'E', ' '};
    static constexpr Char kShort[] = {' ', 'P', 'I', 'C', ' '};
    const std::basic_string_view<Char> longWord(kLong, std::size(kLong));
    std::size_t at = text.find(longWord);
    while (at != std::basic_string<Char>::npos) {
        text.replace(at, longWord.size(), kShort, std::size(kShort));
        at = text.find(longWord, at + std::size(kShort));
    }
}

} // namespace zembro
