#include "objects/view/ZEVPaintCut.h"

#include "widgets/ZEVBlitBatch.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

void drawCut(QPainter& painter, const QPointF& at, const QImage& image, const QSize& pixels, qreal ratio,
             const ZEVPaintCut* cut, bool kept)
{
    const auto whole = [&] {
        if (kept)
            ZEVBlitBatch::drawKeptImage(painter, at, QSizeF(pixels) / ratio, image);
        else
            ZEVBlitBatch::drawImage(painter, at, image);
    };
    const QTransform& t = painter.transform();
    // The parts are cut in the image's pixels, which are points only at a ratio of 1.
    if (!cut || t.type() > QTransform::TxTranslate || ratio != 1.0) {
        whole();
        return;
    }
    // The engine sets a whole image's corner on the nearest device pixel, and a part given that
    // pixel lands where the whole image puts it; but for a corner near half way between two,
    // where the engine's own rounding may go either way, the whole image is drawn.
    const double x = at.x() + t.dx(), y = at.y() + t.dy();
    const auto nearHalf = [](double v) { return std::abs(v - std::floor(v) - 0.5) < 1.0 / 32; };
    if (nearHalf(x) || nearHalf(y)) {
        whole();
        return;
    }
    const int x0 = int(std::floor(x + 0.5)), y0 = int(std::floor(y + 0.5));
    const int x1 = x0 + pixels.width(), y1 = y0 + pixels.height();
    // One blit of the bounds of the parts: what they leave out lies under the opaque images of
    // views above, drawn over it later in the same paint. A part a blit would cost more than the
    // pixels it spares.
    int left = x1, top = y1, right = x0, bottom = y0;
    // The parts come from the top down, and a view's title, picture and badge each lie across a
    // few of its rows: the parts above and below the image are not read.
    const auto from = std::partition_point(cut->begin(), cut->end(), [y0](const QRect& r) { return r.bottom() < y0; });
    for (auto it = from; it != cut->end() && it->y() < y1; ++it) {
        const QRect& r = *it;
        const int l = std::max(x0, r.x()), t0 = std::max(y0, r.y());
        const int rr = std::min(x1, r.x() + r.width()), b = std::min(y1, r.y() + r.height());
        if (rr <= l || b <= t0)
            continue;
        left = std::min(left, l);
        top = std::min(top, t0);
        right = std::max(right, rr);
        bottom = std::max(bottom, b);
    }
    if (right <= left || bottom <= top)
        return;
    if (left == x0 && top == y0 && right == x1 && bottom == y1) {
        whole();
        return;
    }
    const int w = right - left, h = bottom - top;
    const QRectF target(left - t.dx(), top - t.dy(), w, h), source(left - x0, top - y0, w, h);
    if (kept)
        ZEVBlitBatch::drawKeptImage(painter, target, image, source);
    else
        ZEVBlitBatch::drawImage(painter, target, image, source);
}

} // namespace

void drawImageCut(QPainter& painter, const QPointF& at, const QImage& image, const ZEVPaintCut* cut)
{
    drawCut(painter, at, image, image.size(), image.devicePixelRatio(), cut, false);
}

void drawKeptImageCut(QPainter& painter, const QPointF& at, const QImage& image, const QSize& pixels, qreal ratio,
                      const ZEVPaintCut* cut)
{
    drawCut(painter, at, image, pixels, ratio, cut, true);
}

} // namespace tallomer
