/*
 * Gathers the PNG images of eight sizes from the program's resources into a single QIcon.
 */
#include "ui/Icon.h"

#include <QSize>
#include <QString>

namespace zembro {

QIcon ZembroIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/example.zembro.Zembro.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

} // namespace zembro
