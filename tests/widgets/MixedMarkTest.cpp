// The dash a menu item of mixed state wears: drawn for the screen it shows on, so that on a dense
// screen its edges stay within a pixel rather than being a 16-pixel drawing stretched.

#include "widgets/ZEVMixedMark.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The rows of the middle column that hold some of the dash, and those that hold it whole.
std::pair<int, int> dashRows(const QImage& image)
{
    int some = 0, whole = 0;
    const int x = image.width() / 2;
    for (int y = 0; y < image.height(); ++y) {
        const int a = qAlpha(image.pixel(x, y));
        some += a > 8;
        whole += a > 247;
    }
    return {some, whole};
}

TEST(MixedMark, TheDashHasTheScreensPixelsAndSharpEdges)
{
    for (const double ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap dash = tallomer::ZEVMixedMark().pixmap(QSize(16, 16), ratio);
        ASSERT_EQ(dash.deviceIndependentSize(), QSizeF(16, 16));
        ASSERT_EQ(dash.size(), QSize(16, 16) * int(ratio));
        // Two points thick: every row it touches it fills, with no half-covered row either side.
        const auto [some, whole] = dashRows(dash.toImage().convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(some, int(2 * ratio));
        EXPECT_EQ(whole, int(2 * ratio));
    }
}

} // namespace
