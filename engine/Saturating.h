// 64-bit arithmetic that stops at the ends of its range instead of wrapping. Sizes and offsets
// are kept in 64 bits so a count past 32 bits can be reported rather than wrapped; a value
// that reaches the 64-bit ends is far past 32 bits and is reported the same way.
#pragma once

#include <cstdint>
#include <limits>

namespace zembro {

inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

inline std::int64_t SaturatingSubtract(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return difference;
}

inline std::int64_t SaturatingMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

// The one rule for extents at the 64-bit end (every column of the layout, every set of rules):
// a position, length or offset that reached it stands for "beyond every number", so an end or
// a length worked out from it stays there; anything else is worked out saturated. So an end is
// never before its position less one, and a group is never shorter than what its members take.
inline constexpr std::int64_t kSaturated = std::numeric_limits<std::int64_t>::max();

// The last byte of an extent: position + length - 1.
inline std::int64_t ExtentEnd(std::int64_t position, std::int64_t length) {
    if (position == kSaturated || length == kSaturated) {
        return kSaturated;
    }
    return SaturatingAdd(SaturatingSubtract(position, 1), length);
}

// The 0-based offset of a 1-based position.
inline std::int64_t PositionOffset(std::int64_t position) {
    return position == kSaturated ? kSaturated : SaturatingSubtract(position, 1);
}

// The bytes between two offsets (0-based, the first byte and one past the last); never
// negative.
inline std::int64_t ExtentLength(std::int64_t startOffset, std::int64_t endOffset) {
    if (endOffset == kSaturated) {
        return kSaturated;
    }
    const std::int64_t length = SaturatingSubtract(endOffset, startOffset);
    return length < 0 ? 0 : length;
}

inline bool IsBeyond32Bits(std::int64_t value) {
    return value > std::numeric_limits<std::int32_t>::max() ||
           value < std::numeric_limits<std::int32_t>::min();
}

} // namespace zembro
