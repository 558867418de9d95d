#pragma once
// What the window shows of a canvas, and how many of those pixels differ from another picture of it:
// a paint that leaves stale pixels behind is seen only in the window's backing store.

#include "tests/support/UnseenRender.h"
#include "services/ZEVFrontViewerServices.h"

#include <QGraphicsView>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cmath>

namespace e2e {

using tallomer::test::pixelsUnlike;
using tallomer::test::shownCanvas;
using tallomer::test::shownUnlike;

// What a full paint of `canvas` draws.
inline QImage fullPaintOf(QWidget* canvas) { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// As shownUnlike, against a full paint of the canvas.
inline long shownUnlikeAFullPaint(QWidget* window, QGraphicsView* view, const QRegion& part, long* compared = nullptr)
{
    return shownUnlike(
        window, view, [&] { return fullPaintOf(view->viewport()); }, part, compared);
}

// The part of `canvas` below the header views that lie over its top: the front frame (y-up); none
// while there is no front view.
inline QRegion belowTheHeaderViews(QWidget* canvas, const tallomer::ZEVFrontViewServices* front)
{
    if (!front)
        return {};
    const QRectF frame = front->frontFrame();
    return QRegion(0, int(std::ceil(canvas->height() - frame.height())), canvas->width(), int(frame.height()));
}

} // namespace e2e
