// PICTURE size rules and the number reader of the engine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// RoundHalfEven(LeadingNumber(text)) for a text in code page 932 bytes, such as a line number
// of a work file. A line of plain digits, as Step 2 writes them, is read without decoding.
std::int64_t RoundedLeadingNumber(std::string_view bytes);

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

// The words PicSizeDetailed looks for, each with a blank before it.
inline constexpr std::array<std::u16string_view, 6> kPicSizeWords = {
    u"PIC ", u"PACKED-DECIMAL ", u"COMP-3 ", u"BINARY ", u"COMP ", u"BIT "};
// The same, for a caller that has already found those words (FindBlankWords over the entry
// with kPicSizeWords, or a word list that holds them): a walk reads each entry once.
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
