/*
 * Translates a Qt key event into the pair of numbers the search bindings use, a Windows
 * virtual-key code and a modifier mask. The two lookups keep no state and do not depend on each
 * other.
 */
#include "ui/Keys.h"

#include <QKeyEvent>

namespace zembro {

int VirtualKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // F5 lies 4 above F1, which gives 116.
        return 112 + (qtKey - Qt::Key_F1);
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey; // Qt uses the ASCII codes of upper-case letters and digits, as Windows does
    }
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    default:
        return 0;
    }
}

int ShiftMask(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= 4;
    }
    return mask;
}

// Ctrl+Shift+F3 becomes code 114 with mask 3; a key without a code keeps its mask beside code 0.
SearchKey SearchKeyFromEvent(const QKeyEvent& event) {
    return SearchKey{VirtualKeyCode(event.key()), ShiftMask(event.modifiers())};
}

} // namespace zembro
