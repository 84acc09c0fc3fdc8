/*
 * Converts twips to pixels and back: at 96 DPI, 1440 twips are 96 pixels.
 */
#include "ui/Twips.h"

#include <cmath>

namespace zembro {

int PixelsFromTwips(double twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips * logicalDpi / kTwipsPerInch));
}

std::int32_t TwipsFromPixels(double pixels, double logicalDpi) {
    // Keeps the division below from a zero DPI.
    if (logicalDpi <= 0) {
        return 0;
    }
    return static_cast<std::int32_t>(std::lround(pixels * kTwipsPerInch / logicalDpi));
}

} // namespace zembro
