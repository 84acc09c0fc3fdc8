#include "engine/PicSize.h"

#include "engine/EntryWords.h"
#include "engine/Saturating.h"
#include "platform/Cp932.h"
#include "platform/TextRules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace zembro {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

using detail::IsDigit;
using detail::IsNumberBlank;
using detail::WholeLeadingNumber;

// A half word, a word or a double word (2, 4 or 8 bytes): the first whose most count holds n
// (from 1); 0 beyond the last.
std::int64_t WordSize(std::int64_t n, const std::array<std::int64_t, 3>& mostCounts) {
    if (n < 1) {
        return 0;
    }
    std::int64_t bytes = 2;
    for (const std::int64_t most : mostCounts) {
        if (n <= most) {
            return bytes;
        }
        bytes *= 2;
    }
    return 0;
}

// Binary items by digit count (COMP, BINARY): up to 4, 9 and 18 digits.
std::int64_t BinarySize(std::int64_t digits) {
    return WordSize(digits, {4, 9, 18});
}

// Bytes of an H picture by its position count, the same steps as the binary items.
std::int64_t HSize(std::int64_t n) {
    return WordSize(n, {6, 11, 19});
}

// Indexes into kPicSizeWords.
enum PicWord { kPic, kPacked, kComp3, kBinary, kComp, kBit };

template <typename Char>
std::basic_string_view<Char> FindPictureString(std::basic_string_view<Char> entry,
                                               std::size_t pic) {
    if (pic == std::u16string_view::npos) {
        return {};
    }
    std::size_t start = pic + 4;
    while (start < entry.size() && entry[start] == Char(' ')) {
        ++start;
    }
    std::size_t end = start;
    while (end < entry.size() && entry[end] != Char(' ')) {
        ++end;
    }
    return entry.substr(start, end - start);
}

// The rules of LeadingNumber over UTF-16 text or ASCII bytes.
template <typename Char> double ReadLeadingNumber(std::basic_string_view<Char> text) {
    if (const std::optional<std::int64_t> whole = WholeLeadingNumber(text)) {
        return static_cast<double>(*whole);
    }
    // Blanks may stand anywhere, even between digits, so the number is gathered first. A zero
    // goes in front so that from_chars also takes a point without a digit before it (".5").
    std::string number = "0";
    bool negative = false;
    bool seenDigit = false;
    bool seenPoint = false;
    bool seenSign = false;
    for (const Char ch : text) {
        if (IsNumberBlank(ch)) {
            continue;
        }
        if ((ch == Char('+') || ch == Char('-')) && !seenSign && !seenDigit && !seenPoint) {
            seenSign = true;
            negative = ch == Char('-');
            continue;
        }
        if (IsDigit(ch)) {
            seenDigit = true;
            number += static_cast<char>(ch);
            continue;
        }
        if (ch == Char('.') && !seenPoint) {
            seenPoint = true;
            number += '.';
            continue;
        }
        break;
    }
    if (!seenDigit) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

} // namespace

double LeadingNumber(std::u16string_view text) {
    return ReadLeadingNumber(text);
}

double LeadingNumber(std::string_view asciiText) {
    return ReadLeadingNumber(asciiText);
}

std::int64_t RoundHalfEven(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is exact in a double; anything at or beyond it is clamped.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) {
        return kInt64Max;
    }
    if (value < -kLimit) {
        return kInt64Min;
    }
    // Most values are whole numbers already (levels, counts, line numbers).
    if (const auto whole = static_cast<std::int64_t>(value); static_cast<double>(whole) == value) {
        return whole;
    }
    const double rounded = platform::RoundHalfToEven(value);
    if (rounded >= kLimit) {
        return kInt64Max;
    }
    return static_cast<std::int64_t>(rounded);
}

namespace detail {

std::int64_t RoundedGeneralNumber(std::u16string_view text) {
    return RoundHalfEven(ReadLeadingNumber(text));
}

std::int64_t RoundedGeneralNumber(std::string_view bytes) {
    return RoundHalfEven(LeadingNumber(platform::DecodeCp932(bytes)));
}

} // namespace detail

namespace {
constexpr BlankWordList kPicSizeWordList(kPicSizeWords);
} // namespace

PicSizeResult PicSizeDetailed(std::u16string_view entry) {
    return PicSizeDetailed(entry, FindBlankWords(entry, kPicSizeWordList));
}

PicSizeResult PicSizeDetailed(std::string_view asciiEntry, bool keepPicture) {
    return PicSizeDetailed(asciiEntry, FindBlankWords(asciiEntry, kPicSizeWordList), keepPicture);
}

namespace {

template <typename Char>
PicSizeResult SizePicture(std::basic_string_view<Char> entry,
                          const std::array<std::size_t, kPicSizeWords.size()>& words,
                          bool keepPicture) {
    PicSizeResult result;
    const auto has = [&](PicWord word) { return words[word] != std::u16string_view::npos; };
    const std::basic_string_view<Char> picture = FindPictureString(entry, words[kPic]);
    if (keepPicture) {
        result.picture.assign(picture.begin(), picture.end());
    }

    // Positions are counted from the last symbol to the first, so a ")" is met before its "(".
    std::int64_t n = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(picture.size()) - 1;
    while (i >= 0) {
        const Char ch = picture[static_cast<std::size_t>(i)];
        if (ch == Char('P') || ch == Char('V') || ch == Char('S')) {
            --i; // scaling positions, the assumed point and the sign take no storage
            continue;
        }
        if (ch != Char(')')) {
            n = SaturatingAdd(n, 1);
            --i;
            continue;
        }
        const std::size_t close = static_cast<std::size_t>(i);
        const std::size_t open = picture.rfind(Char('('), close);
        if (open == std::basic_string_view<Char>::npos || open == 0) {
            // No symbol to repeat: the stray factor is left out of the count.
            result.unpairedParen = true;
            i = open == std::basic_string_view<Char>::npos ? i - 1 : -1;
            continue;
        }
        std::int64_t repeat = RoundedLeadingNumber(picture.substr(open + 1, close - open - 1));
        if (repeat < 0) {
            // A negative repeat would take bytes away from the record; it repeats nothing.
            result.negativeRepeat = true;
            repeat = 0;
        }
        if (picture[open - 1] != Char('P')) {
            n = SaturatingAdd(n, repeat);
        }
        i = static_cast<std::ptrdiff_t>(open) - 2;
    }

    // One table lookup a symbol: N, G and J are double-byte symbols, H sizes as binary.
    static constexpr auto kSymbolKind = [] {
        std::array<std::uint8_t, 128> kinds{};
        kinds['N'] = kinds['G'] = kinds['J'] = 1;
        kinds['H'] = 2;
        return kinds;
    }();
    unsigned kinds = 0;
    for (const Char ch : picture) {
        const auto unit = static_cast<std::make_unsigned_t<Char>>(ch);
        kinds |= unit < 128 ? kSymbolKind[unit] : 0u;
    }
    const bool doubleByte = (kinds & 1) != 0;
    const bool hasH = (kinds & 2) != 0;
    std::int64_t size = n;
    if (doubleByte) {
        // Double-byte characters take two bytes each.
        size = n > kInt64Max / 2 ? kInt64Max : 2 * n;
    } else if (hasH) {
        size = HSize(n);
    } else if (has(kPacked) || has(kComp3)) {
        // COMP-3 packs two digits a byte and keeps a half byte for the sign.
        size = n / 2 + 1;
    } else if (has(kBinary) || has(kComp)) {
        size = BinarySize(n);
    } else if (!picture.empty() && picture[0] == Char('1') && has(kBit)) {
        // One byte for every started group of eight bits.
        size = n / 8 + (n % 8 != 0 ? 1 : 0);
    }
    // The count is kept in 64 bits, so one beyond 32 bits is still exact: only a size that
    // does not fit makes the total wrong.
    result.overflow = IsBeyond32Bits(size);
    result.size = size;
    return result;
}

} // namespace

PicSizeResult PicSizeDetailed(std::u16string_view entry,
                              const std::array<std::size_t, kPicSizeWords.size()>& words) {
    return SizePicture(entry, words, true);
}

PicSizeResult PicSizeDetailed(std::string_view asciiEntry,
                              const std::array<std::size_t, kPicSizeWords.size()>& words,
                              bool keepPicture) {
    return SizePicture(asciiEntry, words, keepPicture);
}

std::int32_t PicSize(std::u16string_view entry) {
    const PicSizeResult result = PicSizeDetailed(entry);
    // A size past 32 bits saturates; PicSizeDetailed tells the caller about it.
    if (result.size > kInt32Max) {
        return static_cast<std::int32_t>(kInt32Max);
    }
    return static_cast<std::int32_t>(result.size);
}

namespace {

// Code-unit order (byte order for bytes, taken unsigned), a shorter text before every longer
// text that begins with it, written out: "0" and "" fall below "00", while "9" falls below
// "99".
template <typename Unit> bool LevelPrefixOf(const Unit* text, std::size_t size) {
    if (size == 0) {
        return false;
    }
    const Unit first = text[0];
    if (size == 1) {
        return first > Unit('0') && first <= Unit('9');
    }
    const Unit second = text[1];
    return (first > Unit('0') || (first == Unit('0') && second > Unit('0'))) &&
           (first < Unit('9') || (first == Unit('9') && second < Unit('9')));
}

} // namespace

bool IsLevelPrefix(std::u16string_view text) {
    return LevelPrefixOf(text.data(), text.size());
}

bool IsLevelPrefix(std::string_view bytes) {
    return LevelPrefixOf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

} // namespace zembro
