#include "widgets/ZEVWindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tallomer::placement {

namespace {

QPointer<QWidget>& principale()
{
    static QPointer<QWidget> w;
    return w;
}

// The manager's decorations around a window's content; none before it has framed the window.
QMargins decorations(const QWidget* w)
{
    if (!w || !w->isVisible())
        return {};
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

QRect inside(QRect r, const QRect& area)
{
    r.setSize(r.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
    return r;
}

// The size given to the window, by the program or the user; none for a window never sized, whose
// size is Qt's stock 640 x 480 whatever its contents, which would cover more than they need.
QSize ownSize(const QWidget* w)
{
    return w->testAttribute(Qt::WA_Resized) ? w->size() : QSize(0, 0);
}

// The decorations of a window not yet framed are guessed from another window's, and a maximised
// one is shown without some of its borders: once the manager has framed the window, the frame it
// really got is fitted back inside the available area, once. Later moves are the user's own.
class FitOnceFramed final : public QObject {
public:
    // Found again by name: the class has no meta-object of its own, so a search by type would
    // take any child for it.
    static constexpr const char* kName = "tallomerFitOnceFramed";
    explicit FitOnceFramed(QWidget* window) : QObject(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide) {
            deleteLater();
            return false;
        }
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const QMargins margins = decorations(w);
        if (margins.isNull())
            return false;
        QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
        if (!screen)
            screen = w->screen();
        deleteLater();
        w->removeEventFilter(this);
        if (!screen)
            return false;
        const QRect available = screen->availableGeometry();
        const QRect frame = w->frameGeometry();
        if (available.contains(frame))
            return false;
        const QRect fitted = inside(frame, available);
        w->resize(fitted.size().shrunkBy(margins).expandedTo(w->minimumSize()));
        w->move(fitted.topLeft());
        return false;
    }
};

void fitOnceFramed(QWidget* window)
{
    if (!window->findChild<QObject*>(QLatin1String(FitOnceFramed::kName), Qt::FindDirectChildrenOnly))
        new FitOnceFramed(window);
}

} // namespace

QRect frameBeside(const QRect& anchor, QSize frame, const QRect& available)
{
    frame = frame.boundedTo(available.size());
    const int roomRight = available.right() - anchor.right();
    const int roomLeft = anchor.left() - available.left();
    if (roomRight >= frame.width())
        return inside(QRect(QPoint(anchor.right() + 1, anchor.top()), frame), available);
    if (roomLeft >= frame.width())
        return inside(QRect(QPoint(anchor.left() - frame.width(), anchor.top()), frame), available);
    // A window that fills the screen's width may leave room under or over it.
    if (available.bottom() - anchor.bottom() >= frame.height())
        return inside(QRect(QPoint(anchor.left(), anchor.bottom() + 1), frame), available);
    if (anchor.top() - available.top() >= frame.height())
        return inside(QRect(QPoint(anchor.left(), anchor.top() - frame.height()), frame), available);
    // No room anywhere: over its lower corner on the roomier side, against the screen's edge, so
    // that it hides as little of the anchor as it can.
    const int left = roomRight >= roomLeft ? available.right() + 1 - frame.width() : available.left();
    return inside(QRect(QPoint(left, anchor.bottom() + 1 - frame.height()), frame), available);
}

void setMainWindow(QWidget* window) { principale() = window; }

QWidget* mainWindow() { return principale().data(); }

void placeBeside(QWidget* window, const QWidget* anchor)
{
    if (!window)
        return;
    if (!anchor) {
        QWidget* m = mainWindow();
        anchor = m && m->isVisible() && m != window ? m : nullptr;
    } else {
        anchor = anchor->window();
    }
    QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    window->ensurePolished();
    const QSize wanted = ownSize(window).expandedTo(window->sizeHint()).expandedTo(window->minimumSizeHint());
    const QMargins margins = window->isVisible() ? decorations(window) : decorations(anchor);
    const QSize outer = wanted.grownBy(margins);
    const QRect frame = anchor ? frameBeside(anchor->frameGeometry(), outer, available)
                               : inside(QRect(QPoint(available.left() + (available.width() - outer.width()) / 2,
                                                     available.top() + (available.height() - outer.height()) / 2),
                                              outer),
                                        available);
    window->resize(frame.size().shrunkBy(margins).expandedTo(window->minimumSize()));
    // move() places the outer frame, the manager's decorations' corner.
    window->move(frame.topLeft());
    if (!window->isVisible())
        fitOnceFramed(window);
}

void keepOverMainWindow(QWidget* window)
{
    QWidget* main = mainWindow();
    if (!window || !main || main == window->window() || !main->isVisible())
        return;
    window = window->window();
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(main->windowHandle());
}

void placeAt(QWidget* window, QPoint corner)
{
    if (!window)
        return;
    QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    window->ensurePolished();
    const QSize wanted = ownSize(window).expandedTo(window->sizeHint());
    const QMargins margins = window->isVisible() ? decorations(window) : decorations(mainWindow());
    const QRect frame = inside(QRect(corner, wanted.grownBy(margins)), screen->availableGeometry());
    window->resize(frame.size().shrunkBy(margins).expandedTo(window->minimumSize()));
    window->move(frame.topLeft());
    if (!window->isVisible())
        fitOnceFramed(window);
}

} // namespace tallomer::placement
