// The system colour and font pickers on Qt's dialogs, with the contract the options dialog
// relies on: initial values in, a colour reference or -1, a font choice or none out.
#pragma once

#include <cstdint>
#include <optional>

#include "window/DialogSeam.h"

class QWidget;

namespace zembro {

std::int32_t RunColorPicker(QWidget* owner, std::int32_t initialColour);
std::optional<FontChoice> RunFontPicker(QWidget* owner, const FontRequest& request);

} // namespace zembro
