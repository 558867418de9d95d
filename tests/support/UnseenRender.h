#pragma once
// A picture of what a graphics view shows, taken after what the window shows of it and without the
// window ever seeing the drawing of it. An Object view writes what it drew from (its fade, its
// title's look) as it paints, and the update that asks for would paint the window again: a view
// the code under test left unpainted would be mended by the very check that looks for it.

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>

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

} // namespace tallomer::test
