#include "engine/PicSize.h"

#include "engine/EntryWords.h"
#include "engine/Saturating.h"
#include "platform/Cp932.h"
#include "platform/TextRules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zembro {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

bool IsNumberBlank(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n';
}

bool IsDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

// Half-word, word and double-word binary items by digit count (COMP, BINARY).
std::int64_t BinarySize(std::int64_t digits) {
    if (digits >= 1 && digits <= 4) {
        return 2;
    }
    if (digits >= 5 && digits <= 9) {
        return 4;
    }
    if (digits >= 10 && digits <= 18) {
        return 8;
    }
    return 0;
}

// Bytes of an H picture by its position count, the same steps as the binary items.
std::int64_t HSize(std::int64_t n) {
    if (n >= 1 && n <= 6) {
        return 2;
    }
    if (n >= 7 && n <= 11) {
        return 4;
    }
    if (n >= 12 && n <= 19) {
        return 8;
    }
    return 0;
}

// Indexes into kPicSizeWords.
enum PicWord { kPic, kPacked, kComp3, kBinary, kComp, kBit };

std::u16string_view FindPictureString(std::u16string_view entry, std::size_t pic) {
    if (pic == std::u16string_view::npos) {
        return {};
    }
    std::size_t start = pic + 4;
    while (start < entry.size() && entry[start] == u' ') {
        ++start;
    }
    std::size_t end = start;
    while (end < entry.size() && entry[end] != u' ') {
        ++end;
    }
    return entry.substr(start, end - start);
}

} // namespace

double LeadingNumber(std::u16string_view text) {
    // Most texts are a few digits: levels, repeat factors, counts, line numbers.
    {
        std::size_t i = 0;
        while (i < text.size() && text[i] == u' ') {
            ++i;
        }
        std::int64_t value = 0;
        std::size_t digits = 0;
        while (i < text.size() && IsDigit(text[i]) && digits < 15) {
            value = value * 10 + (text[i] - u'0');
            ++digits;
            ++i;
        }
        while (i < text.size() && IsNumberBlank(text[i])) {
            ++i;
        }
        const bool ends = i == text.size() || (text[i] != u'.' && !IsDigit(text[i]));
        if (digits > 0 && ends) {
            return static_cast<double>(value);
        }
    }
    // Blanks may stand anywhere, even between digits, so the number is gathered first. A zero
    // goes in front so that from_chars also takes a point without a digit before it (".5").
    std::string number = "0";
    bool negative = false;
    bool seenDigit = false;
    bool seenPoint = false;
    bool seenSign = false;
    for (const char16_t ch : text) {
        if (IsNumberBlank(ch)) {
            continue;
        }
        if ((ch == u'+' || ch == u'-') && !seenSign && !seenDigit && !seenPoint) {
            seenSign = true;
            negative = ch == u'-';
            continue;
        }
        if (IsDigit(ch)) {
            seenDigit = true;
            number += static_cast<char>(ch);
            continue;
        }
        if (ch == u'.' && !seenPoint) {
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

std::int64_t RoundedLeadingNumber(std::string_view bytes) {
    // One to 14 digits between blanks, as Step 2 writes a line number (" 120 "): LeadingNumber
    // reads them as this whole number, which a double holds exactly, so RoundHalfEven keeps it.
    std::size_t i = bytes.find_first_not_of(' ');
    const std::size_t digitsFrom = i;
    std::int64_t value = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digitsFrom < 14) {
        value = value * 10 + (bytes[i] - '0');
        ++i;
    }
    if (i != digitsFrom && bytes.find_first_not_of(' ', i) == std::string_view::npos) {
        return value;
    }
    return RoundHalfEven(LeadingNumber(platform::DecodeCp932(bytes)));
}

PicSizeResult PicSizeDetailed(std::u16string_view entry) {
    static constexpr BlankWordList kList(kPicSizeWords);
    return PicSizeDetailed(entry, FindBlankWords(entry, kList));
}

PicSizeResult PicSizeDetailed(std::u16string_view entry,
                              const std::array<std::size_t, kPicSizeWords.size()>& words) {
    PicSizeResult result;
    const auto has = [&](PicWord word) { return words[word] != std::u16string_view::npos; };
    const std::u16string_view picture = FindPictureString(entry, words[kPic]);
    result.picture.assign(picture);

    // Positions are counted from the last symbol to the first, so a ")" is met before its "(".
    std::int64_t n = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(picture.size()) - 1;
    while (i >= 0) {
        const char16_t ch = picture[static_cast<std::size_t>(i)];
        if (ch == u'P' || ch == u'V' || ch == u'S') {
            --i; // scaling positions, the assumed point and the sign take no storage
            continue;
        }
        if (ch != u')') {
            n = SaturatingAdd(n, 1);
            --i;
            continue;
        }
        const std::size_t close = static_cast<std::size_t>(i);
        const std::size_t open = picture.rfind(u'(', close);
        if (open == std::u16string_view::npos || open == 0) {
            // No symbol to repeat: the stray factor is left out of the count.
            result.unpairedParen = true;
            i = open == std::u16string_view::npos ? i - 1 : -1;
            continue;
        }
        std::int64_t repeat =
            RoundHalfEven(LeadingNumber(picture.substr(open + 1, close - open - 1)));
        if (repeat < 0) {
            // A negative repeat would take bytes away from the record; it repeats nothing.
            result.negativeRepeat = true;
            repeat = 0;
        }
        if (picture[open - 1] != u'P') {
            n = SaturatingAdd(n, repeat);
        }
        i = static_cast<std::ptrdiff_t>(open) - 2;
    }

    bool doubleByte = false;
    bool hasH = false;
    for (const char16_t ch : picture) {
        doubleByte = doubleByte || ch == u'N' || ch == u'G' || ch == u'J';
        hasH = hasH || ch == u'H';
    }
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
    } else if (!picture.empty() && picture[0] == u'1' && has(kBit)) {
        // One byte for every started group of eight bits.
        size = n / 8 + (n % 8 != 0 ? 1 : 0);
    }
    // The count is kept in 64 bits, so one beyond 32 bits is still exact: only a size that
    // does not fit makes the total wrong.
    result.overflow = IsBeyond32Bits(size);
    result.size = size;
    return result;
}

std::int32_t PicSize(std::u16string_view entry) {
    const PicSizeResult result = PicSizeDetailed(entry);
    // A size past 32 bits saturates; PicSizeDetailed tells the caller about it.
    if (result.size > kInt32Max) {
        return static_cast<std::int32_t>(kInt32Max);
    }
    return static_cast<std::int32_t>(result.size);
}

bool IsLevelPrefix(std::u16string_view text) {
    // Code-unit order, a shorter text before every longer text that begins with it, written
    // out: "0" and "" fall below "00", while "9" falls below "99".
    if (text.empty()) {
        return false;
    }
    const char16_t first = text[0];
    if (text.size() == 1) {
        return first > u'0' && first <= u'9';
    }
    const char16_t second = text[1];
    return (first > u'0' || (first == u'0' && second > u'0')) &&
           (first < u'9' || (first == u'9' && second < u'9'));
}

} // namespace zembro
