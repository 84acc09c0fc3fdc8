// The loops that look at text many bytes at a time: runs of ASCII, blanks, line ends, letters.
// Each is written twice with the same contract: ScalarScan, plain C++ that any processor runs
// (eight bytes a step where a word of 64 bits can tell), and Sse2Scan, sixteen bytes a step.
// The program calls the free functions below, which take the SSE2 form where the processor
// has it; the tests run both forms through the same tables of cases, so the form a build does
// not use is compiled and checked all the same.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembro::platform {

// Two code units side by side, for FindFoldedPair.
struct FoldedPair {
    char16_t first;
    char16_t second;
};

namespace scan_detail {

inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;
inline constexpr std::uint64_t kBlanks = 0x2020202020202020u;
// The index in memory of the first and the last byte of a word whose bits are set in marks
// (not zero).
inline std::size_t FirstMarkedByte(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
    }
}
inline std::size_t LastMarkedByte(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return 7 - static_cast<std::size_t>(std::countl_zero(marks)) / 8;
    } else {
        return 7 - static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    }
}
// A byte's or a code unit's value as a number from 0 (no sign).
inline unsigned Value(char ch) {
    return static_cast<unsigned char>(ch);
}
inline unsigned Value(char16_t ch) {
    return ch;
}
template <typename Char> bool IsLowerOrTab(Char ch) {
    const unsigned v = Value(ch);
    return (v >= 'a' && v <= 'z') || v == '\t';
}
template <typename Char> bool IsCapital(Char ch) {
    const unsigned v = Value(ch);
    return v >= 'A' && v <= 'Z';
}

} // namespace scan_detail

struct ScalarScan {
    // How many bytes at the start are ASCII (below 0x80).
    static std::size_t AsciiPrefixLength(std::string_view bytes) {
        using namespace scan_detail;
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            if (const std::uint64_t high = LoadWord(p + i) & kHighBits; high != 0) {
                return i + FirstMarkedByte(high);
            }
        }
        while (i < n && Value(p[i]) < 0x80) {
            ++i;
        }
        return i;
    }

    // True when every byte is ASCII.
    static bool IsAscii(std::string_view bytes) {
        using namespace scan_detail;
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        std::uint64_t ored = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            ored |= LoadWord(p + i); // without stopping: several words a step
        }
        unsigned tail = 0;
        for (; i < n; ++i) {
            tail |= Value(p[i]);
        }
        return (ored & kHighBits) == 0 && tail < 0x80;
    }

    // Writes the ASCII bytes at the start of bytes to out as code units (out has room for
    // bytes.size()); returns how many: AsciiPrefixLength(bytes).
    static std::size_t WidenAsciiPrefix(std::string_view bytes, char16_t* out) {
        using namespace scan_detail;
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        for (; i + 8 <= n && (LoadWord(p + i) & kHighBits) == 0; i += 8) {
            for (std::size_t k = 0; k < 8; ++k) {
                out[i + k] = static_cast<char16_t>(p[i + k]);
            }
        }
        for (; i < n && Value(p[i]) < 0x80; ++i) {
            out[i] = static_cast<char16_t>(p[i]);
        }
        return i;
    }

    // Writes the code units below 0x80 at the start of units to out as bytes (out has room
    // for units.size()); returns how many.
    static std::size_t NarrowAsciiPrefix(std::u16string_view units, char* out) {
        const char16_t* const p = units.data();
        const std::size_t n = units.size();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint64_t four;
            std::memcpy(&four, p + i, sizeof four);
            if ((four & 0xFF80FF80FF80FF80u) != 0) {
                break;
            }
            for (std::size_t k = 0; k < 4; ++k) {
                out[i + k] = static_cast<char>(p[i + k]);
            }
        }
        for (; i < n && p[i] < 0x80; ++i) {
            out[i] = static_cast<char>(p[i]);
        }
        return i;
    }

    // The first CR in [from, end), or null. When a byte from 0x80 up stands before it (before
    // end, when there is none), high is made nonzero; it is never cleared.
    static const char* FindCr(const char* from, const char* end, unsigned& high) {
        for (; from < end; ++from) {
            if (*from == '\r') {
                return from;
            }
            high |= scan_detail::Value(*from) & 0x80u;
        }
        return nullptr;
    }

    // Where the first CR or LF at or after from is; bytes.size() when there is none.
    static std::size_t FindLineEnd(std::string_view bytes, std::size_t from) {
        while (from < bytes.size() && bytes[from] != '\r' && bytes[from] != '\n') {
            ++from;
        }
        return from;
    }

    // True when bytes are ASCII and every line end in them is a CR LF (neither a lone CR nor a
    // lone LF). That holds when no byte has its top bit, the first byte is no LF, the last no
    // CR, and each byte after the first is an LF exactly when the byte before it is a CR.
    static bool IsAsciiWithCrLfLines(std::string_view bytes) {
        if (bytes.empty()) {
            return true;
        }
        if (bytes.front() == '\n' || bytes.back() == '\r' || scan_detail::Value(bytes[0]) >= 0x80) {
            return false;
        }
        return IsAsciiWithCrLfLinesFrom(bytes, 1);
    }
    // The same for the bytes from i (at least 1) on, each with the byte before it; the ends of
    // bytes are not looked at.
    static bool IsAsciiWithCrLfLinesFrom(std::string_view bytes, std::size_t i) {
        for (; i < bytes.size(); ++i) {
            if (scan_detail::Value(bytes[i]) >= 0x80 ||
                (bytes[i] == '\n') != (bytes[i - 1] == '\r')) {
                return false;
            }
        }
        return true;
    }

    // How many blanks (" ") the bytes begin with.
    static std::size_t LeadingBlankCount(std::string_view bytes) {
        using namespace scan_detail;
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            if (const std::uint64_t others = LoadWord(p + i) ^ kBlanks; others != 0) {
                return i + FirstMarkedByte(others);
            }
        }
        while (i < n && p[i] == ' ') {
            ++i;
        }
        return i;
    }

    // The length of bytes without the blanks (" ") at their end.
    static std::size_t LengthWithoutTrailingBlanks(std::string_view bytes) {
        using namespace scan_detail;
        const char* const p = bytes.data();
        std::size_t end = bytes.size();
        for (; end >= 8; end -= 8) {
            if (const std::uint64_t others = LoadWord(p + end - 8) ^ kBlanks; others != 0) {
                return end - 8 + LastMarkedByte(others) + 1;
            }
        }
        while (end > 0 && p[end - 1] == ' ') {
            --end;
        }
        return end;
    }

    // True when the text holds a lower-case ASCII letter or a tab.
    template <typename Char> static bool HasLowerCaseOrTab(std::basic_string_view<Char> text) {
        for (const Char ch : text) {
            if (scan_detail::IsLowerOrTab(ch)) {
                return true;
            }
        }
        return false;
    }

    // A bit for each position of the sixteen bytes at p where a blank stands and a capital
    // letter (A to Z) after it; p[16] is read too. ASCII bytes: bit i for byte i. UTF-16
    // code units: eight positions, bits 2i and 2i + 1 for unit i.
    static unsigned BlankBeforeCapitalBits(const char* p) {
        unsigned bits = 0;
        for (unsigned i = 0; i < 16; ++i) {
            if (p[i] == ' ' && scan_detail::IsCapital(p[i + 1])) {
                bits |= 1u << i;
            }
        }
        return bits;
    }
    static unsigned BlankBeforeCapitalBits(const char16_t* p) {
        unsigned bits = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if (p[i] == u' ' && scan_detail::IsCapital(p[i + 1])) {
                bits |= 3u << (2 * i);
            }
        }
        return bits;
    }

    // True when the sixteen bytes at block, where mask has bits, equal pattern (which is zero
    // wherever mask is).
    static bool BlockEqualsUnderMask(const void* block, const void* pattern, const void* mask) {
        const auto* const b = static_cast<const char*>(block);
        const auto* const q = static_cast<const char*>(pattern);
        const auto* const m = static_cast<const char*>(mask);
        using scan_detail::LoadWord;
        return (LoadWord(b) & LoadWord(m)) == LoadWord(q) &&
               (LoadWord(b + 8) & LoadWord(m + 8)) == LoadWord(q + 8);
    }

    // Where the first code unit at or after from that lies outside [low, high] is (low at
    // least 1); text.size() when there is none.
    static std::size_t FindUnitOutside(std::u16string_view text, std::size_t from, char16_t low,
                                       char16_t high) {
        while (from < text.size() && text[from] >= low && text[from] <= high) {
            ++from;
        }
        return from;
    }

    // Where the first code unit at or after from that is one of units is; text.size() when
    // there is none.
    static std::size_t FindUnitOf(std::u16string_view text, std::size_t from,
                                  std::span<const char16_t> units) {
        for (; from < text.size(); ++from) {
            for (const char16_t unit : units) {
                if (text[from] == unit) {
                    return from;
                }
            }
        }
        return text.size();
    }

    // Where the first place at or after from is whose code unit and the next, each with the
    // bit 0x20 set (so an ASCII letter in lower case), are one of the pairs (given so: lower
    // case, and the unit 0x20 has set); text.size() when there is none. Words of a few letters
    // in any letter case are found so by their first two.
    static std::size_t FindFoldedPair(std::u16string_view text, std::size_t from,
                                      std::span<const FoldedPair> pairs) {
        for (; from + 1 < text.size(); ++from) {
            const char16_t first = static_cast<char16_t>(text[from] | 0x20);
            const char16_t second = static_cast<char16_t>(text[from + 1] | 0x20);
            for (const FoldedPair& pair : pairs) {
                if (first == pair.first && second == pair.second) {
                    return from;
                }
            }
        }
        return text.size();
    }
    // The same over bytes (the pairs are ASCII): a line of code page 932 holds the pair where
    // its text does, and at most a few more places (a second byte of a double-byte character).
    static std::size_t FindFoldedPair(std::string_view bytes, std::size_t from,
                                      std::span<const FoldedPair> pairs) {
        for (; from + 1 < bytes.size(); ++from) {
            const unsigned first = scan_detail::Value(bytes[from]) | 0x20;
            const unsigned second = scan_detail::Value(bytes[from + 1]) | 0x20;
            for (const FoldedPair& pair : pairs) {
                if (first == pair.first && second == pair.second) {
                    return from;
                }
            }
        }
        return bytes.size();
    }
};

#if defined(__SSE2__)
struct Sse2Scan {
    static __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static unsigned Signs(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

    static std::size_t AsciiPrefixLength(std::string_view bytes) {
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            if (const unsigned signs = Signs(Load(p + i)); signs != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(signs));
            }
        }
        return i + ScalarScan::AsciiPrefixLength(bytes.substr(i));
    }

    static bool IsAscii(std::string_view bytes) {
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        // Four blocks ored together before their signs are looked at.
        for (; i + 64 <= n; i += 64) {
            const __m128i ored = _mm_or_si128(_mm_or_si128(Load(p + i), Load(p + i + 16)),
                                              _mm_or_si128(Load(p + i + 32), Load(p + i + 48)));
            if (Signs(ored) != 0) {
                return false;
            }
        }
        return ScalarScan::IsAscii(bytes.substr(i));
    }

    static std::size_t WidenAsciiPrefix(std::string_view bytes, char16_t* out) {
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i sixteen = Load(p + i);
            if (Signs(sixteen) != 0) {
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(sixteen, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8),
                             _mm_unpackhi_epi8(sixteen, zero));
        }
        return i + ScalarScan::WidenAsciiPrefix(bytes.substr(i), out + i);
    }

    static std::size_t NarrowAsciiPrefix(std::u16string_view units, char* out) {
        const char16_t* const p = units.data();
        const std::size_t n = units.size();
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i low = Load(p + i);
            const __m128i high = Load(p + i + 8);
            const __m128i above = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(-128));
            if (Signs(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF) {
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
        }
        return i + ScalarScan::NarrowAsciiPrefix(units.substr(i), out + i);
    }

    // Lines are short (most under 80 bytes): inline, where a call of memchr would cost as much
    // as the search.
    static const char* FindCr(const char* from, const char* end, unsigned& high) {
        const __m128i cr = _mm_set1_epi8('\r');
        for (; end - from >= 16; from += 16) {
            const __m128i bytes = Load(from);
            const unsigned signs = Signs(bytes);
            if (const unsigned crs = Signs(_mm_cmpeq_epi8(bytes, cr)); crs != 0) {
                const unsigned at = static_cast<unsigned>(std::countr_zero(crs));
                high |= signs & ((1u << at) - 1);
                return from + at;
            }
            high |= signs;
        }
        return ScalarScan::FindCr(from, end, high);
    }

    static std::size_t FindLineEnd(std::string_view bytes, std::size_t from) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; from <= bytes.size() && bytes.size() - from >= 16; from += 16) {
            const __m128i chunk = Load(bytes.data() + from);
            const unsigned ends =
                Signs(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
            if (ends != 0) {
                return from + static_cast<std::size_t>(std::countr_zero(ends));
            }
        }
        return ScalarScan::FindLineEnd(bytes, from);
    }

    // Each sixteen bytes are compared with the sixteen that start one byte earlier.
    static bool IsAsciiWithCrLfLines(std::string_view bytes) {
        if (bytes.empty()) {
            return true;
        }
        if (bytes.front() == '\n' || bytes.back() == '\r' || scan_detail::Value(bytes[0]) >= 0x80) {
            return false;
        }
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        std::size_t i = 1;
        // The faults of four steps are looked at together.
        for (; i + 64 <= n; i += 64) {
            __m128i faults = _mm_setzero_si128();
            for (std::size_t step = 0; step < 64; step += 16) {
                const __m128i here = Load(p + i + step);
                const __m128i before = Load(p + i + step - 1);
                const __m128i lineEnds =
                    _mm_xor_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(before, cr));
                faults = _mm_or_si128(faults, _mm_or_si128(here, lineEnds));
            }
            if (Signs(faults) != 0) {
                return false;
            }
        }
        return ScalarScan::IsAsciiWithCrLfLinesFrom(bytes, i);
    }

    static std::size_t LeadingBlankCount(std::string_view bytes) {
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        const __m128i blank = _mm_set1_epi8(' ');
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            if (const unsigned blanks = Signs(_mm_cmpeq_epi8(Load(p + i), blank));
                blanks != 0xFFFF) {
                return i + static_cast<std::size_t>(std::countr_one(blanks));
            }
        }
        return i + ScalarScan::LeadingBlankCount(bytes.substr(i));
    }

    static std::size_t LengthWithoutTrailingBlanks(std::string_view bytes) {
        const char* const p = bytes.data();
        std::size_t end = bytes.size();
        const __m128i blank = _mm_set1_epi8(' ');
        for (; end >= 16; end -= 16) {
            const unsigned others = ~Signs(_mm_cmpeq_epi8(Load(p + end - 16), blank)) & 0xFFFF;
            if (others != 0) {
                return end - 16 + static_cast<std::size_t>(std::bit_width(others));
            }
        }
        return ScalarScan::LengthWithoutTrailingBlanks(bytes.substr(0, end));
    }

    // Signed compares: a unit from 0x8000 up, or a byte from 0x80 up, counts as negative and
    // is neither a letter nor a tab.
    static bool LowerOrTabIn(const char16_t* p) {
        const __m128i here = Load(p);
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi16(here, _mm_set1_epi16(u'a' - 1)),
                                            _mm_cmplt_epi16(here, _mm_set1_epi16(u'z' + 1)));
        return Signs(_mm_or_si128(lower, _mm_cmpeq_epi16(here, _mm_set1_epi16(u'\t')))) != 0;
    }
    static bool LowerOrTabIn(const char* p) {
        const __m128i here = Load(p);
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(here, _mm_set1_epi8('a' - 1)),
                                            _mm_cmplt_epi8(here, _mm_set1_epi8('z' + 1)));
        return Signs(_mm_or_si128(lower, _mm_cmpeq_epi8(here, _mm_set1_epi8('\t')))) != 0;
    }
    template <typename Char> static bool HasLowerCaseOrTab(std::basic_string_view<Char> text) {
        constexpr std::size_t kBlock = 16 / sizeof(Char);
        const Char* const p = text.data();
        const std::size_t n = text.size();
        if (n < kBlock) {
            return ScalarScan::HasLowerCaseOrTab(text);
        }
        std::size_t i = 0;
        for (; i + kBlock <= n; i += kBlock) {
            if (LowerOrTabIn(p + i)) {
                return true;
            }
        }
        // The last block, overlapping those looked at.
        return i < n && LowerOrTabIn(p + n - kBlock);
    }

    // Signed compares: a unit from 0x8000 up, or a byte from 0x80 up, is no capital.
    static unsigned BlankBeforeCapitalBits(const char* p) {
        const __m128i here = Load(p);
        const __m128i next = Load(p + 1);
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(next, _mm_set1_epi8('A' - 1)),
                                              _mm_cmplt_epi8(next, _mm_set1_epi8('Z' + 1)));
        return Signs(_mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(' ')), capital));
    }
    static unsigned BlankBeforeCapitalBits(const char16_t* p) {
        const __m128i here = Load(p);
        const __m128i next = Load(p + 1);
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi16(next, _mm_set1_epi16(u'A' - 1)),
                                              _mm_cmplt_epi16(next, _mm_set1_epi16(u'Z' + 1)));
        return Signs(_mm_and_si128(_mm_cmpeq_epi16(here, _mm_set1_epi16(u' ')), capital));
    }

    static bool BlockEqualsUnderMask(const void* block, const void* pattern, const void* mask) {
        const __m128i masked = _mm_and_si128(Load(block), Load(mask));
        return Signs(_mm_cmpeq_epi8(masked, Load(pattern))) == 0xFFFF;
    }

    // Unsigned: a unit below low saturates to 0 less low - 1; one above high does not to 0
    // less high.
    static std::size_t FindUnitOutside(std::u16string_view text, std::size_t from, char16_t low,
                                       char16_t high) {
        const char16_t* const p = text.data();
        const std::size_t n = text.size();
        const __m128i belowLow = _mm_set1_epi16(static_cast<short>(low - 1));
        const __m128i atHigh = _mm_set1_epi16(static_cast<short>(high));
        const __m128i zero = _mm_setzero_si128();
        for (; from + 8 <= n; from += 8) {
            const __m128i units = Load(p + from);
            const __m128i below = _mm_cmpeq_epi16(_mm_subs_epu16(units, belowLow), zero);
            const __m128i within = _mm_cmpeq_epi16(_mm_subs_epu16(units, atHigh), zero);
            if (const unsigned outside =
                    Signs(_mm_or_si128(below, _mm_andnot_si128(within, _mm_set1_epi16(-1))));
                outside != 0) {
                return from + static_cast<std::size_t>(std::countr_zero(outside)) / 2;
            }
        }
        return ScalarScan::FindUnitOutside(text, from, low, high);
    }

    // Eight units a step, each against every unit sought (up to eight of them; more go one
    // unit at a time); the last step ends at the text's end, looking again at units that
    // hold none.
    static std::size_t FindUnitOf(std::u16string_view text, std::size_t from,
                                  std::span<const char16_t> units) {
        const char16_t* const p = text.data();
        const std::size_t n = text.size();
        constexpr std::size_t kMostUnits = 8;
        if (n < 8 || from >= n || units.size() > kMostUnits) {
            return ScalarScan::FindUnitOf(text, from, units);
        }
        __m128i sought[kMostUnits] = {};
        for (std::size_t k = 0; k < units.size(); ++k) {
            sought[k] = _mm_set1_epi16(static_cast<short>(units[k]));
        }
        const auto marksAt = [&](std::size_t at) {
            const __m128i here = Load(p + at);
            __m128i found = _mm_setzero_si128();
            for (std::size_t k = 0; k < units.size(); ++k) {
                found = _mm_or_si128(found, _mm_cmpeq_epi16(here, sought[k]));
            }
            return Signs(found);
        };
        for (; from + 8 <= n; from += 8) {
            if (const unsigned marks = marksAt(from); marks != 0) {
                return from + static_cast<std::size_t>(std::countr_zero(marks)) / 2;
            }
        }
        if (from >= n) {
            return n;
        }
        const std::size_t last = n - 8;
        const unsigned marks = marksAt(last) >> (2 * (from - last));
        return marks != 0 ? from + static_cast<std::size_t>(std::countr_zero(marks)) / 2 : n;
    }

    // Eight places a step: each unit and the next, folded, against each pair.
    static std::size_t FindFoldedPair(std::u16string_view text, std::size_t from,
                                      std::span<const FoldedPair> pairs) {
        const char16_t* const p = text.data();
        const std::size_t n = text.size();
        const __m128i fold = _mm_set1_epi16(0x20);
        for (; from + 9 <= n; from += 8) {
            const __m128i first = _mm_or_si128(Load(p + from), fold);
            const __m128i second = _mm_or_si128(Load(p + from + 1), fold);
            __m128i found = _mm_setzero_si128();
            for (const FoldedPair& pair : pairs) {
                const __m128i a =
                    _mm_cmpeq_epi16(first, _mm_set1_epi16(static_cast<short>(pair.first)));
                const __m128i b =
                    _mm_cmpeq_epi16(second, _mm_set1_epi16(static_cast<short>(pair.second)));
                found = _mm_or_si128(found, _mm_and_si128(a, b));
            }
            if (const unsigned marks = Signs(found); marks != 0) {
                return from + static_cast<std::size_t>(std::countr_zero(marks)) / 2;
            }
        }
        return ScalarScan::FindFoldedPair(text, from, pairs);
    }
    // Sixteen places a step; the last step ends at the last place (those it looks at again
    // hold no pair), so a line of 80 bytes takes five steps and no byte-by-byte tail.
    static std::size_t FindFoldedPair(std::string_view bytes, std::size_t from,
                                      std::span<const FoldedPair> pairs) {
        const char* const p = bytes.data();
        const std::size_t n = bytes.size();
        constexpr std::size_t kMostPairs = 8; // each pair's bytes in registers once
        if (n < 17 || from + 1 >= n || pairs.size() > kMostPairs) {
            return ScalarScan::FindFoldedPair(bytes, from, pairs);
        }
        __m128i firsts[kMostPairs] = {};
        __m128i seconds[kMostPairs] = {};
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            firsts[k] = _mm_set1_epi8(static_cast<char>(pairs[k].first));
            seconds[k] = _mm_set1_epi8(static_cast<char>(pairs[k].second));
        }
        const __m128i fold = _mm_set1_epi8(0x20);
        const auto marksAt = [&](std::size_t at) {
            const __m128i first = _mm_or_si128(Load(p + at), fold);
            const __m128i second = _mm_or_si128(Load(p + at + 1), fold);
            __m128i found = _mm_setzero_si128();
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                found = _mm_or_si128(found, _mm_and_si128(_mm_cmpeq_epi8(first, firsts[k]),
                                                          _mm_cmpeq_epi8(second, seconds[k])));
            }
            return Signs(found);
        };
        for (; from + 17 <= n; from += 16) {
            if (const unsigned marks = marksAt(from); marks != 0) {
                return from + static_cast<std::size_t>(std::countr_zero(marks));
            }
        }
        if (from + 1 >= n) {
            return n;
        }
        // The places before from were looked at: from n - 17 on, a mark is at from or after.
        const std::size_t last = n - 17;
        const unsigned marks = marksAt(last) >> (from - last);
        return marks != 0 ? from + static_cast<std::size_t>(std::countr_zero(marks)) : n;
    }
};
using ByteScan = Sse2Scan;
#else
using ByteScan = ScalarScan;
#endif

// The forms the program uses; see ScalarScan for what each does.
inline std::size_t AsciiPrefixLength(std::string_view bytes) {
    return ByteScan::AsciiPrefixLength(bytes);
}
inline bool IsAscii(std::string_view bytes) {
    return ByteScan::IsAscii(bytes);
}
inline std::size_t WidenAsciiPrefix(std::string_view bytes, char16_t* out) {
    return ByteScan::WidenAsciiPrefix(bytes, out);
}
inline std::size_t NarrowAsciiPrefix(std::u16string_view units, char* out) {
    return ByteScan::NarrowAsciiPrefix(units, out);
}
inline const char* FindCr(const char* from, const char* end, unsigned& high) {
    return ByteScan::FindCr(from, end, high);
}
inline std::size_t FindLineEnd(std::string_view bytes, std::size_t from) {
    return ByteScan::FindLineEnd(bytes, from);
}
inline bool IsAsciiWithCrLfLines(std::string_view bytes) {
    return ByteScan::IsAsciiWithCrLfLines(bytes);
}
inline std::size_t LeadingBlankCount(std::string_view bytes) {
    return ByteScan::LeadingBlankCount(bytes);
}
inline std::size_t LengthWithoutTrailingBlanks(std::string_view bytes) {
    return ByteScan::LengthWithoutTrailingBlanks(bytes);
}
template <typename Char> bool HasLowerCaseOrTab(std::basic_string_view<Char> text) {
    return ByteScan::HasLowerCaseOrTab(text);
}
inline unsigned BlankBeforeCapitalBits(const char* p) {
    return ByteScan::BlankBeforeCapitalBits(p);
}
inline unsigned BlankBeforeCapitalBits(const char16_t* p) {
    return ByteScan::BlankBeforeCapitalBits(p);
}
inline bool BlockEqualsUnderMask(const void* block, const void* pattern, const void* mask) {
    return ByteScan::BlockEqualsUnderMask(block, pattern, mask);
}
inline std::size_t FindUnitOutside(std::u16string_view text, std::size_t from, char16_t low,
                                   char16_t high) {
    return ByteScan::FindUnitOutside(text, from, low, high);
}
inline std::size_t FindFoldedPair(std::u16string_view text, std::size_t from,
                                  std::span<const FoldedPair> pairs) {
    return ByteScan::FindFoldedPair(text, from, pairs);
}
inline std::size_t FindUnitOf(std::u16string_view text, std::size_t from,
                              std::span<const char16_t> units) {
    return ByteScan::FindUnitOf(text, from, units);
}
inline std::size_t FindFoldedPair(std::string_view bytes, std::size_t from,
                                  std::span<const FoldedPair> pairs) {
    return ByteScan::FindFoldedPair(bytes, from, pairs);
}

} // namespace zembro::platform
