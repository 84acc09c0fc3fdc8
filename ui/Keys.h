// Qt key events as the search bindings see them: Windows virtual-key codes and shift mask.
#pragma once

#include "ui/SearchKeys.h"

#include <Qt>

class QKeyEvent;

namespace zembro {

// Virtual-key code of a Qt key (F1 = 112 ... F24 = 135, Enter 13, letters and digits their
// ASCII codes), 0 for a key without one.
int VirtualKeyCode(int qtKey);
// Shift mask of Qt modifiers: Shift 1, Ctrl 2, Alt 4.
int ShiftMask(Qt::KeyboardModifiers modifiers);
// Both, for one key event.
SearchKey SearchKeyFromEvent(const QKeyEvent& event);

} // namespace zembro
