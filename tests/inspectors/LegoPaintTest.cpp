// A table's presence intervals blitted from kept drawings look as drawn anew: over opaque and
// translucent grounds, at every place within a pixel, opaque and translucent, thin and thick
// outlines, on plain and double-density devices; a drawing is never taken for another of other
// colours, size or place within a pixel; and what is kept stays bounded.

#include "inspectors/table/ZEVLegoPaint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace tallomer;

// A ground as the table's rows show under their legos: a band of grey going translucent.
QImage ground(QSize size, double ratio)
{
    QImage img(size * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(90, 90, 90, 255));
    g.setColorAt(0.5, QColor(200, 180, 160, 200));
    g.setColorAt(1, QColor(30, 60, 90, 90));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    return img;
}

struct Drawn {
    QImage kept, anew;
};

Drawn both(const QRectF& r, const QColor& fill, const QColor& stroke, double width, double ratio)
{
    Drawn d{ground(QSize(220, 40), ratio), ground(QSize(220, 40), ratio)};
    for (auto [img, kept] : {std::pair{&d.kept, true}, std::pair{&d.anew, false}}) {
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing);
        // Twice over: the second of the kept ones comes from what the first left.
        for (int i = 0; i < 2; ++i)
            (kept ? ZEVDrawLego : ZEVDrawLegoAnew)(p, r, fill, stroke, width);
    }
    return d;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

TEST(LegoPaint, AKeptLegoLooksAsOneDrawnAnewWhereverItFallsWithinAPixel)
{
    const QColor opaque(140, 140, 140), edge(40, 70, 200), translucent = QColor::fromRgbF(0.65f, 0.74f, 0.65f, 0.6f);
    for (double ratio : {1.0, 2.0})
        for (double fx : {0.0, 0.25, 0.5, 0.8})
            for (double fy : {0.0, 0.5})
                for (double width : {1.0, 1.5}) {
                    const QRectF r(10 + fx, 4.5 + fy, 150.3 + fx, 14);
                    for (auto [fill, stroke] :
                         {std::pair{opaque, opaque}, std::pair{opaque, edge}, std::pair{translucent, translucent}}) {
                        const Drawn d = both(r, fill, stroke, width, ratio);
                        // Where the outline lies over the body's own edge the two are blended in one
                        // step rather than two: a few levels of rounding (a translucent lego over a
                        // translucent ground), no more.
                        EXPECT_LE(largestDifference(d.kept, d.anew), fill.alpha() == 255 ? 2 : 3)
                            << "ratio " << ratio << " at " << fx << "," << fy << " width " << width << " fill "
                            << qPrintable(fill.name(QColor::HexArgb));
                    }
                }
}

TEST(LegoPaint, AKeptDrawingIsNeverTakenForALegoOfOtherColoursSizeOrPlace)
{
    const QRectF r(10.25, 4.5, 120, 14);
    const QColor grey(140, 140, 140), blue(40, 70, 200);
    auto alone = [](const QRectF& at, const QColor& fill, const QColor& stroke, double width) {
        QImage img(220, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        ZEVDrawLego(p, at, fill, stroke, width);
        return img;
    };
    const QImage first = alone(r, grey, grey, 1.0);
    EXPECT_EQ(alone(r, grey, grey, 1.0), first) << "the same lego, blitted, draws the same";
    for (const QImage& other :
         {alone(r, grey, blue, 1.0), alone(r, blue, grey, 1.0), alone(r, grey, grey, 1.5),
          alone(r.adjusted(0, 0, 30, 0), grey, grey, 1.0), alone(r.translated(0.5, 0), grey, grey, 1.0)})
        EXPECT_NE(other, first);
    // Moved by whole pixels it is the same drawing moved.
    const QImage moved = alone(r.translated(7, 3), grey, grey, 1.0);
    EXPECT_EQ(moved.copy(7, 3, 200, 30), first.copy(0, 0, 200, 30));
}

TEST(LegoPaint, WhatIsKeptStaysBoundedAndAWidePainterOrTransformDrawsAnew)
{
    QImage img(1400, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 600; ++i)
        ZEVDrawLego(p, QRectF(2 + i % 7 * 0.125, 4.5, 1200 + i, 14), Qt::gray, Qt::darkGray, 1.0);
    EXPECT_GT(ZEVLegosKept(), 0);
    EXPECT_LE(ZEVLegoKeptBytes(), ZEVLegoKeptBytesMost);

    // A scaled painter lands on no whole pixels: drawn anew, as it would have been.
    QImage a(100, 40, QImage::Format_ARGB32_Premultiplied), b(100, 40, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::white);
    b.fill(Qt::white);
    for (auto [img2, kept] : {std::pair{&a, true}, std::pair{&b, false}}) {
        QPainter q(img2);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(1.3, 1.3);
        (kept ? ZEVDrawLego : ZEVDrawLegoAnew)(q, QRectF(3.3, 2.5, 50, 14), Qt::gray, Qt::blue, 1.0);
    }
    EXPECT_EQ(a, b);
}

} // namespace
