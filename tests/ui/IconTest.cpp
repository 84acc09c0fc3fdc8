// The window icon comes from the program's resources at every installed size.
#include "ui/Icon.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace zembro {
namespace {

TEST(Icon, EverySizeIsInTheResourcesAndDrawn) {
    const QIcon icon = ZembroIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image(QStringLiteral(":/icons/%1x%1/example.zembro.Zembro.png").arg(size));
        ASSERT_FALSE(image.isNull()) << size;
        EXPECT_EQ(image.size(), QSize(size, size));
        // The tile is opaque in its middle and clear in its corners.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 64) << size;
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    }
}

} // namespace
} // namespace zembro
