#pragma once
// A picture of what a graphics view shows, taken after what the window shows of it and without the
// window ever seeing the drawing of it, and how many of its pixels differ from that drawing. An
// Object view writes what it drew from (its fade, its title's look) as it paints, and the update
// that asks for would paint the window again: a view the code under test left unpainted would be
// mended by the very check that looks for it. A paint that leaves stale pixels behind is seen only
// in the window's backing store.

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace tallomer::test {

// `grab()` (what the window shows) and then `draw()` (the reference), each a QImage. What the scene
// was asked before the grab reaches `view` as it would have; what the drawing asks reaches no view.
template <class Grab, class Draw>
std::pair<QImage, QImage> shownThenDrawn(QGraphicsView& view, Grab&& grab, Draw&& draw)
{
    QGraphicsScene* scene = view.scene();
    if (scene)
        QCoreApplication::sendPostedEvents(scene, QEvent::MetaCall);
    QImage shown = grab();
    const QGraphicsView::ViewportUpdateMode mode = view.viewportUpdateMode();
    view.setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    QImage drawn = draw();
    // The scene's updates are queued calls: spent now, while the view takes none of them.
    if (scene)
        QCoreApplication::sendPostedEvents(scene, QEvent::MetaCall);
    view.setViewportUpdateMode(mode);
    return {std::move(shown), std::move(drawn)};
}

// What `window`'s backing store holds of `canvas`, the window itself or one of its children.
inline QImage shownCanvas(QWidget* window, QWidget* canvas)
{
    const QPoint corner = canvas->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), corner.x(), corner.y(), canvas->width(), canvas->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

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
    const auto [shown, drawn] = shownThenDrawn(
        *view, [&] { return shownCanvas(window, view->viewport()); }, reference);
    return pixelsUnlike(shown, drawn, part, compared);
}

} // namespace tallomer::test
