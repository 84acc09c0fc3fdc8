// Window geometry is kept in twips (1440 to the logical inch) and converted here only.
#pragma once

#include <cstdint>

namespace zembro {

inline constexpr double kTwipsPerInch = 1440.0;

// pixels = twips × logical DPI / 1440, rounded to the nearest pixel.
int PixelsFromTwips(double twips, double logicalDpi);
// The inverse, rounded to the nearest twip.
std::int32_t TwipsFromPixels(double pixels, double logicalDpi);

} // namespace zembro
