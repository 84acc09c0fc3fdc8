// The program's icon, the one the desktop entry shows, for its windows.
#pragma once

#include <QIcon>

namespace zembro {

// The icon at every size it is installed in (16 to 256 pixels), from the program's resources.
QIcon ZembroIcon();

} // namespace zembro
