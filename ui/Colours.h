// Colour references as the settings store them: 0x00BBGGRR, or with the top bit set the index
// of a system colour (15 button face, 8 window text, 5 window), mapped to palette roles here.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zembro {

// The colour a reference names; system colours come from the application palette.
QColor ColourFromReference(std::int32_t reference);
// The plain 0x00BBGGRR reference of a colour (never a system colour).
std::int32_t ReferenceFromColour(const QColor& colour);

// A colour reference held as decimal text, as the settings keep it: blanks around it allowed,
// a sign, digits, within 32 bits. Nothing for any other text.
std::optional<std::int32_t> ColourReferenceFromText(std::string_view text);

} // namespace zembro
