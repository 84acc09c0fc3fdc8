// PICTURE size rules and the number reader of the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zembro {

// The number at the start of a text: blanks (space, tab, line feed) ignored wherever they
// stand, an optional sign, digits with an optional decimal point and fraction. 0 when the text
// has no leading number.
double LeadingNumber(std::u16string_view text);

// LeadingNumber rounded to the nearest integer, halves to the even neighbour, clamped to the
// 64-bit range.
std::int64_t RoundHalfEven(double value);

struct PicSizeResult {
    std::int64_t size = 0;       // bytes; never negative
    std::u16string picture;      // the picture string found after " PIC "
    bool unpairedParen = false;  // a ")" without a "(" (or a leading "("): the size may be wrong
    bool overflow = false;       // a count or size beyond 32 bits
    bool negativeRepeat = false; // a repeat factor below 0, counted as 0 so no bytes are lost
};

// The storage size of one elementary entry (text as Step 3 passes it: " PICTURE " already
// replaced by " PIC "). Sizes beyond 32 bits are reported through overflow, not wrapped.
PicSizeResult PicSizeDetailed(std::u16string_view entry);
std::int32_t PicSize(std::u16string_view entry);

// True when the first two characters of text (fewer when shorter) compare greater than "00"
// and less than "99" in code-unit order.
bool IsLevelPrefix(std::u16string_view text);

} // namespace zembro
