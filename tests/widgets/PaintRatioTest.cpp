// The pixels a point the desk's images and titles are blitted at, told once for a canvas's
// paint: a painter on any other device, or after the paint, gets that device's own.

#include "widgets/ZEVPaintRatio.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using tallomer::ZEVPaintRatio;

TEST(ZEVPaintRatio, APaintToldItsRatioAnswersItOnlyForItsDeviceAndOnlyWhileItLasts)
{
    QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    QImage other(8, 8, QImage::Format_ARGB32_Premultiplied);
    other.setDevicePixelRatio(3);
    QPainter onCanvas(&canvas);
    QPainter onOther(&other);
    EXPECT_EQ(ZEVPaintRatio::of(onCanvas), 2);
    {
        const ZEVPaintRatio::Scope told(&canvas, 1.5);
        EXPECT_EQ(ZEVPaintRatio::of(onCanvas), 1.5);
        // An image drawn for a drag or a copy in the middle of the paint keeps its own.
        EXPECT_EQ(ZEVPaintRatio::of(onOther), 3);
        {
            const ZEVPaintRatio::Scope inner(&other, 4);
            EXPECT_EQ(ZEVPaintRatio::of(onOther), 4);
            EXPECT_EQ(ZEVPaintRatio::of(onCanvas), 2) << "a paint within the paint covers the outer one";
        }
        EXPECT_EQ(ZEVPaintRatio::of(onCanvas), 1.5) << "the outer paint holds again once the inner one ends";
    }
    EXPECT_EQ(ZEVPaintRatio::of(onCanvas), 2);
    QPainter idle;
    EXPECT_EQ(ZEVPaintRatio::of(idle), 1);
}
