#pragma once
// What the window shows of a canvas, and how many of those pixels differ from another picture of it:
// a paint that leaves stale pixels behind is seen only in the window's backing store.

#include "tests/support/UnseenRender.h"

#include <QGraphicsView>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace e2e {

// What `window`'s backing store holds of `canvas`, one of its children.
inline QImage shownCanvas(QWidget* window, QWidget* canvas)
{
    const QPoint corner = canvas->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), corner.x(), corner.y(), canvas->width(), canvas->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What a full paint of `canvas` draws.
inline QImage fullPaintOf(QWidget* canvas) { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many pixels of `part` differ between two pictures of the same canvas, -1 when their sizes
// differ; `compared`, where given, counts up those looked at.
inline long pixelsUnlike(const QImage& a, const QImage& b, const QRegion& part, long* compared = nullptr)
{
    if (a.size() != b.size())
        return -1;
    long differing = 0;
    for (const QRect& r : part)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y);
                if (compared)
                    ++*compared;
            }
    return differing;
}

// How many pixels of `part` of the canvas of `view` the window shows otherwise than `reference()`
// draws them: the window grabbed first, as the code under test left it, and the reference drawn
// unseen by it, so that neither this check nor the next finds a view the drawing mended.
template <class Reference>
long shownUnlike(QWidget* window, QGraphicsView* view, Reference&& reference, const QRegion& part,
                 long* compared = nullptr)
{
    if (!view)
        return -1;
    const auto [shown, drawn] = tallomer::test::shownThenDrawn(
        *view, [&] { return shownCanvas(window, view->viewport()); }, reference);
    return pixelsUnlike(shown, drawn, part, compared);
}

// As above, against a full paint of the canvas.
inline long shownUnlikeAFullPaint(QWidget* window, QGraphicsView* view, const QRegion& part, long* compared = nullptr)
{
    return shownUnlike(
        window, view, [&] { return fullPaintOf(view->viewport()); }, part, compared);
}

} // namespace e2e
