// The system colour and font pickers on Qt's dialogs, with the contract the options dialog
// relies on: initial values in, a colour reference or -1, a font choice or none out.
#pragma once

#include "ui/DialogSeam.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace zembro {

// The font picker offers sizes from 8 to 24 points only.
inline constexpr int kFontSizeMin = 8;
inline constexpr int kFontSizeMax = 24;

std::int32_t RunColorPicker(QWidget* owner, std::int32_t initialColour);
std::optional<FontChoice> RunFontPicker(QWidget* owner, const FontRequest& request);

// A point size to the nearest whole point, halves to the even one (9.75 → 10, 10.5 → 10).
int WholePointSize(double points);

} // namespace zembro
