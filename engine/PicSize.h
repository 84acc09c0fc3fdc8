// PICTURE size rules and the number reader of the engine.
#pragma once

#include "engine/CobolWords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembro {

// The number at the start of a text: blanks (space, tab, line feed) ignored wherever they
// stand, an optional sign, digits with an optional decimal point and fraction. 0 when the text
// has no leading number.
double LeadingNumber(std::u16string_view text);
// The same for a text of ASCII bytes.
double LeadingNumber(std::string_view asciiText);

// LeadingNumber rounded to the nearest integer, halves to the even neighbour, clamped to the
// 64-bit range.
std::int64_t RoundHalfEven(double value);

namespace detail {

template <typename Char> constexpr bool IsNumberBlank(Char ch) {
    return ch == Char(' ') || ch == Char('\t') || ch == Char('\n');
}

template <typename Char> constexpr bool IsDigit(Char ch) {
    return ch >= Char('0') && ch <= Char('9');
}

// Most leading numbers are a few digits (levels, repeat factors, counts, line numbers): when
// the text starts with at most 15 digits, after blanks, that no point or further digit goes
// on, their whole value is what LeadingNumber gives, and no rounding changes it. Nothing when
// the general reader must look. Over code page 932 bytes the answer is that of the decoded
// text: a byte from 0x80 up, like the character it begins, is no digit, point or blank.
template <typename Char>
constexpr std::optional<std::int64_t> WholeLeadingNumber(std::basic_string_view<Char> text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == Char(' ')) {
        ++i;
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]) && digits < 15) {
        value = value * 10 + (text[i] - Char('0'));
        ++digits;
        ++i;
    }
    while (i < text.size() && IsNumberBlank(text[i])) {
        ++i;
    }
    const bool ends = i == text.size() || (text[i] != Char('.') && !IsDigit(text[i]));
    if (digits > 0 && ends) {
        return value;
    }
    return std::nullopt;
}

// RoundHalfEven(LeadingNumber(text)) by the general reader (bytes decoded first).
std::int64_t RoundedGeneralNumber(std::u16string_view text);
std::int64_t RoundedGeneralNumber(std::string_view bytes);

} // namespace detail

// RoundHalfEven(LeadingNumber(text)); a whole number, as most are, is read directly, inline.
inline std::int64_t RoundedLeadingNumber(std::u16string_view text) {
    const std::optional<std::int64_t> whole = detail::WholeLeadingNumber(text);
    return whole ? *whole : detail::RoundedGeneralNumber(text);
}
// The same for a text in code page 932 bytes, such as a line number of a work file: a text
// that starts with a whole number is read without decoding.
inline std::int64_t RoundedLeadingNumber(std::string_view bytes) {
    const std::optional<std::int64_t> whole = detail::WholeLeadingNumber(bytes);
    return whole ? *whole : detail::RoundedGeneralNumber(bytes);
}

struct PicSizeResult {
    std::int64_t size = 0;       // bytes; never negative
    std::u16string picture;      // the picture string found after " PIC "
    bool unpairedParen = false;  // a ")" without a "(" (or a leading "("): the size may be wrong
    bool overflow = false;       // a size beyond 32 bits (a count beyond them is kept exact)
    bool negativeRepeat = false; // a repeat factor below 0, counted as 0 so no bytes are lost
};

// The storage size of one elementary entry (text as Step 3 passes it: " PICTURE " already
// replaced by " PIC "). Sizes beyond 32 bits are reported through overflow, not wrapped.
PicSizeResult PicSizeDetailed(std::u16string_view entry);
// The same for an entry of ASCII bytes; without keepPicture the result's picture stays empty
// (a walk that shows nobody the picture).
PicSizeResult PicSizeDetailed(std::string_view asciiEntry, bool keepPicture = true);
std::int32_t PicSize(std::u16string_view entry);

// The same, for a caller that has already found the words of kPicSizeWords (FindBlankWords
// over the entry with them, or with a word list that holds them): a walk reads each entry once.
PicSizeResult PicSizeDetailed(std::u16string_view entry,
                              const std::array<std::size_t, kPicSizeWords.size()>& words);
// The same for an entry of ASCII bytes: the same result as for the entry in UTF-16.
PicSizeResult PicSizeDetailed(std::string_view asciiEntry,
                              const std::array<std::size_t, kPicSizeWords.size()>& words,
                              bool keepPicture = true);

// True when the first two characters of text (fewer when shorter) compare greater than "00"
// and less than "99" in code-unit order.
bool IsLevelPrefix(std::u16string_view text);
// The same for code page 932 bytes: a byte from 0x80 up (and the "?" that a character without
// a code becomes) orders above the digits as any character from U+0080 up does, so the answer
// is that of the decoded text.
bool IsLevelPrefix(std::string_view bytes);

} // namespace zembro
