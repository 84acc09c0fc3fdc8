// Colour references as the settings store them: 0x00BBGGRR, or with the top bit set the index
// of a system colour (15 button face, 8 window text, 5 window), mapped to palette roles here.
#pragma once

#include <QColor>
#include <cstdint>

namespace zembro {

// The colour a reference names; system colours come from the application palette.
QColor ColourFromReference(std::int32_t reference);
// The plain 0x00BBGGRR reference of a colour (never a system colour).
std::int32_t ReferenceFromColour(const QColor& colour);

} // namespace zembro
