#pragma once
// A drag over one widget as the window system hands it on: the enter, the moves, then the drop or
// the leave, each sent at once with the same data and offered actions and the left button held,
// each answering what the widget told the drag. Events made here have no drag source: the drag
// comes from another program, or is the program's own drag replayed by a test's drag runner.

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QWidget>

namespace tallomer::test {

// Whether the widget took the event, and the action it chose.
struct DragAnswer {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
    // What the drag ends as for its source: the action, or none when it was refused.
    Qt::DropAction taken() const { return accepted ? action : Qt::IgnoreAction; }
};

class DragOver {
public:
    // `data` must outlive the drag.
    DragOver(QWidget* target, const QMimeData* data, Qt::DropActions offered)
        : target_(target), data_(data), offered_(offered)
    {
    }

    DragAnswer enter(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) const
    {
        QDragEnterEvent e(at, offered_, data_, Qt::LeftButton, keys);
        return send(e);
    }
    DragAnswer move(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) const
    {
        QDragMoveEvent e(at, offered_, data_, Qt::LeftButton, keys);
        return send(e);
    }
    DragAnswer drop(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) const
    {
        QDropEvent e(QPointF(at), offered_, data_, Qt::LeftButton, keys);
        return send(e);
    }
    void leave() const
    {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(target_, &e);
    }

    // In at `at`, moved there and let go there; answers the drop.
    DragAnswer enterMoveDrop(QPoint at) const
    {
        enter(at);
        move(at);
        return drop(at);
    }
    // In at `at` and let go there at once, with no move between.
    DragAnswer enterDrop(QPoint at) const
    {
        enter(at);
        return drop(at);
    }

private:
    DragAnswer send(QDropEvent& e) const
    {
        QCoreApplication::sendEvent(target_, &e);
        return {e.isAccepted(), e.dropAction()};
    }

    QWidget* target_;
    const QMimeData* data_;
    Qt::DropActions offered_;
};

} // namespace tallomer::test
