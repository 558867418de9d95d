/*
 * Draws and drives tool bar buttons with three states: on, off and mixed, kept as a mixed flag
 * beside Qt's checked flag. A cell, when set, paints a small rounded fill chosen by the state,
 * then the icon and title; without one the style paints. A press records the state and time, and
 * siClickLong, asked afterwards, treats a press held at least kLongClickDelay as long: it clicks,
 * then schedules a return to the recorded state. A drag entering an enabled button shows it mixed
 * and schedules a click after kSpringDelay; the first move restarts that wait, leaving restores
 * the state unless the click happened, and a drop cancels it. The space controller and the drag's
 * sequence number come from process-wide functions, and every delay goes through the shared
 * Scheduler keyed on the button.
 */
#include "widgets/ZEVButton.h"

#include "runtime/Scheduler.h"
#include "widgets/ZEVLightGround.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>

namespace tallomer {

namespace {
// A function-local static, so it exists before the first setter or lookup; empty until
// setSpaceControllerFinder, which spaceController checks for.
ZEVButton::SpaceControllerFinder& finder()
{
    static ZEVButton::SpaceControllerFinder f;
    return f;
}
// Empty until setDragSequenceProvider; dragEnterEvent then passes 0 as the sequence number.
ZEVButton::DragSequenceProvider& sequenceProvider()
{
    static ZEVButton::DragSequenceProvider p;
    return p;
}
// A grey of level w at opacity a: white(0.6, 0.5) is a mid grey, half see-through.
QColor white(qreal w, qreal a) { return QColor::fromRgbF(w, w, w, a); }

// A disabled button's image greyed as on a light desktop: the icon would grey it by the desktop's
// colours, which under a dark theme darken it into the cells' light grounds.
void paintIcon(QPainter& painter, const QIcon& icon, const QRect& rect, bool enabled, QIcon::State state)
{
    if (enabled) {
        icon.paint(&painter, rect, Qt::AlignCenter, QIcon::Normal, state);
        return;
    }
    // The pixmap is asked for at the device's pixel ratio so the greyed image stays sharp; 1 when
    // the painter has no device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap normal = icon.pixmap(rect.size(), ratio, QIcon::Normal, state);
    // An icon with no pixmap for this size and state draws nothing at all when disabled.
    if (normal.isNull())
        return;
    QStyleOption option;
    option.palette = ZEVLightGroundPalette();
    const QPixmap greyed = QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
    // Centred by the pixmap's size in points: a 12-point pixmap in a 16-wide rect starts 2 points
    // in.
    const QSizeF shown = greyed.deviceIndependentSize();
    painter.drawPixmap(QPointF(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2),
                       greyed);
}
} // namespace

// ---- cells ------------------------------------------------------------------------------------

void ZEVButtonCellBase::drawBezelWithFrame(QPainter& painter, const QRectF& frame, int state) const
{
    QPainterPath path;
    // A corner radius of one point, in the frame's own coordinates.
    path.addRoundedRect(frame, 1, 1);
    painter.fillPath(path, fillColorForState(state));
}

void ZEVButtonCellBase::drawWithFrame(QPainter& painter, const QRectF& frame, int state, const QIcon& icon,
                                  const QString& title, bool enabled) const
{
    // The painter belongs to the widget's paint: its antialiasing and pen are given back by
    // restore.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBezelWithFrame(painter, frame, state);

    // Two points in at the sides and one at top and bottom, so the icon and title never touch the
    // bezel's edge.
    QRectF content = frame.adjusted(2, 1, -2, -1);
    if (!icon.isNull() && imagePosition_ == ZEVImagePosition::ImageLeft) {
        // The image is at most 16 points and shrinks with a shorter button: a frame 20 high leaves
        // content 18 high, so 16; the title then starts side + 6 = 22 points in.
        const double side = std::min(16.0, content.height());
        const QRectF image(content.x() + 2, content.center().y() - side / 2, side, side);
        // Only the on state picks the icon's On variant; mixed draws as off.
        paintIcon(painter, icon, image.toRect(), enabled, state == kZEVStateOn ? QIcon::On : QIcon::Off);
        painter.setPen(enabled ? QColor(Qt::black) : disabledTitleColor_);
        painter.drawText(content.adjusted(side + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    } else if (!icon.isNull()) {
        // With ImageOnly the icon fills the whole content and the title is not drawn.
        paintIcon(painter, icon, content.toRect(), enabled, state == kZEVStateOn ? QIcon::On : QIcon::Off);
    } else if (!title.isEmpty()) {
        painter.setPen(enabled ? QColor(Qt::black) : disabledTitleColor_);
        painter.drawText(content, Qt::AlignCenter, title);
    }
    painter.restore();
}

QColor ZEVButtonCell2::fillColorForState(int state) const
{
    // On: opaque white; mixed: a light grey at 85 % opacity; off: a mid grey half see-through.
    if (state == kZEVStateOn)
        return white(1.0, 1.0);
    if (state == kZEVStateMixed)
        return white(0.85, 0.85);
    return white(0.6, 0.5);
}

QColor ZEVButtonCell4::fillColorForState(int state) const
{
    if (state == kZEVStateOn)
        return white(1.0, 1.0);
    if (state == kZEVStateMixed)
        return white(0.85, 0.85);
    // Unlike ZEVButtonCell2, an off button has a fully transparent bezel and shows only its icon
    // or title.
    return white(0.6, 0.0);
}

// ---- button -----------------------------------------------------------------------------------

ZEVButton::ZEVButton(QWidget* parent) : QToolButton(parent) { setAcceptDrops(true); }

ZEVButton::~ZEVButton() = default;

// Replaces the one finder every button uses, not just this one's.
void ZEVButton::setSpaceControllerFinder(SpaceControllerFinder f) { finder() = std::move(f); }
void ZEVButton::setDragSequenceProvider(DragSequenceProvider p) { sequenceProvider() = std::move(p); }

void ZEVButton::setCliqueTarget(QObject* target, std::function<void(ZEVButton*)> performClique)
{
    // Held as a QPointer, so a destroyed target reads as null and performClique falls back to
    // click().
    cliqueTarget_ = target;
    cliqueHandler_ = std::move(performClique);
}

void ZEVButton::setCell(std::unique_ptr<ZEVButtonCellBase> cell)
{
    // The old cell is destroyed here; a null cell sends paintEvent back to the style.
    cell_ = std::move(cell);
    update();
}

int ZEVButton::state() const
{
    // Mixed wins over the checked flag.
    if (mixed_)
        return kZEVStateMixed;
    return isChecked() ? kZEVStateOn : kZEVStateOff;
}

void ZEVButton::setState(int state)
{
    // The bars set every button's state again at each cursor move: one that keeps its state
    // draws the same pixels and is not painted again.
    const bool mixed = state == kZEVStateMixed;
    // For a button that is not checkable only the mixed flag counts, since setChecked is not
    // called for it.
    const bool same = mixed == mixed_ && (!isCheckable() || isChecked() == (state == kZEVStateOn));
    mixed_ = mixed;
    if (isCheckable())
        setChecked(state == kZEVStateOn);
    if (!same)
        update();
}

void ZEVButton::setImagePosition(ZEVImagePosition position)
{
    // Without a cell the position is not stored anywhere: a cell set later keeps its own default.
    if (cell_)
        cell_->setImagePosition(position);
    update();
}

void ZEVButton::setDisabledTitleColor(const QColor& color)
{
    // An unchanged colour, or no cell, costs no repaint.
    if (!cell_ || cell_->disabledTitleColor() == color)
        return;
    cell_->setDisabledTitleColor(color);
    update();
}

void ZEVButton::nextCheckState()
{
    // The target that the click reaches sets the state itself, so Qt's toggle is skipped.
    if (siClickKeepsState_)
        return;
    // A click out of the mixed state turns the button on.
    if (mixed_) {
        // Returns before QToolButton::nextCheckState, which would otherwise toggle the button
        // straight back off.
        mixed_ = false;
        setChecked(true);
        return;
    }
    QToolButton::nextCheckState();
}

ZEVButtonSpaceDelegate* ZEVButton::spaceController() const
{
    // Null when no finder is installed or it has no controller for this window.
    return finder() ? finder()(window()) : nullptr;
}

void ZEVButton::schedule(const char* name, double delay, std::function<void()> fn)
{
    // Keyed on the button and the name, which is how cancel(this, name) and cancelAll(this) find
    // it.
    Scheduler::shared().perform(this, name, delay, std::move(fn));
}

void ZEVButton::mouseDown()
{
    // previousState_ is what _gotoPrevious restores after a long click; the date is on the
    // scheduler's clock, in the units of the delays.
    previousState_ = state();
    mouseDownDate_ = Scheduler::steadyNow();
}

void ZEVButton::setSiEnabled(bool enabled)
{
    // Only a change repaints, since the cell draws dimmed by siEnabled().
    if (siEnabled_ == enabled)
        return;
    siEnabled_ = enabled;
    update();
}

void ZEVButton::mousePressEvent(QMouseEvent* e)
{
    // Only the left button is swallowed, and before mouseDown, so no state or time is recorded;
    // other buttons still reach QToolButton.
    if (!siEnabled_ && e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    mouseDown();
    QToolButton::mousePressEvent(e);
}

void ZEVButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Matches the press: a swallowed left press must not release into a click.
    if (!siEnabled_ && e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(e);
}

bool ZEVButton::siClickLong()
{
    // Dates are large doubles: allow for their rounding so that a press of exactly the delay
    // counts as long.
    if (Scheduler::steadyNow() - mouseDownDate_ < kLongClickDelay - 1e-6)
        return false;
    // Any earlier pending return is cancelled so only one runs. Pressed at time t and asked at t +
    // 0.2, the press is long: the button clicks and 0.3 later goes back to the state it had when
    // pressed.
    Scheduler::shared().cancel(this, "_gotoPrevious");
    schedule("_gotoPrevious", kGotoPreviousDelay, [this] { _gotoPrevious(); });
    performClique();
    return true;
}

void ZEVButton::performClique()
{
    // Tells draggingExited that the click happened, so it keeps the state the click left.
    siPerformClick_ = true;
    if (cliqueTarget_ && cliqueHandler_) {
        // The target and the button are captured as QPointers and the handler by copy: if either
        // object dies before the queued turn, nothing runs, and a later setCliqueTarget does not
        // change a click already queued.
        QPointer<QObject> target = cliqueTarget_;
        QPointer<ZEVButton> self = this;
        auto handler = cliqueHandler_;
        // A zero delay keyed on the target: the handler runs on a later turn of the scheduler, not
        // inside this call.
        Scheduler::shared().perform(target.data(), "performClique:", 0.0, [target, self, handler] {
            if (target && self)
                handler(self.data());
        });
    } else {
        // Without a target, an ordinary click, whose toggle goes through nextCheckState.
        click();
    }
}

// previousState_ only ever holds a state from state(), so the narrowing keeps its value.
void ZEVButton::_gotoPrevious() { setState(static_cast<int>(previousState_)); }

void ZEVButton::wheelEvent(QWheelEvent* e)
{
    const QPoint a = e->angleDelta();
    const QPoint p = e->pixelDelta();
    // An event whose angle and pixel deltas each sum to zero is accepted here; any other goes on
    // to QToolButton.
    if (a.x() + a.y() != 0 || p.x() + p.y() != 0)
        QToolButton::wheelEvent(e);
    else
        e->accept(); // an event that moves nothing stops here
}

// ---- spring-loaded click ----------------------------------------------------------------------

void ZEVButton::draggingEntered(qint64 sequenceNumber)
{
    // A disabled button neither changes state nor schedules a click, but its controller still
    // hears the drag start.
    if (siEnabled()) {
        // Drops any pending click or _gotoPrevious left from an earlier press or drag.
        Scheduler::shared().cancelAll(this);
        siPerformClick_ = false;
        // Saved for draggingExited to restore when no click happens.
        previousState_ = state();
        siDraggingUpdated_ = false;
        setState(kZEVStateMixed);
        // The spring: kSpringDelay after entering, the button clicks unless the drag leaves first.
        schedule("performClique", kSpringDelay, [this] { performClique(); });
    }
    if (ZEVButtonSpaceDelegate* sc = spaceController())
        sc->draggingSessionStartedWithInteger(sequenceNumber);
}

void ZEVButton::draggingUpdated(QPointF windowLocation)
{
    // Every move is reported unless setSiDisableMouseMoved turned it off.
    if (!siDisableMouseMoved_)
        if (ZEVButtonSpaceDelegate* sc = spaceController())
            sc->mouseMovedInLocation(windowLocation);
    // Only the first move restarts the wait; later moves leave it running. Entering at 0 and first
    // moving at 0.5 clicks at 1.3, however the drag moves after.
    if (!siDraggingUpdated_) {
        siDraggingUpdated_ = true;
        Scheduler::shared().cancelAll(this);
        // A disabled button never clicks, however the drag moves over it.
        if (siEnabled())
            schedule("performClique", kSpringDelay, [this] { performClique(); });
    }
}

void ZEVButton::draggingExited()
{
    // No click happened, so the mixed look gives way to the state saved on entering.
    if (!siPerformClick_)
        setState(static_cast<int>(previousState_));
    // A click still pending must not fire after the drag has left.
    Scheduler::shared().cancelAll(this);
    siPerformClick_ = false;
    // The controller hears the drag session stop only kSpringDelay later, not at once.
    if (ZEVButtonSpaceDelegate* sc = spaceController())
        Scheduler::shared().perform(sc, "draggingSessionDidStop", kSpringDelay,
                                    [sc] { sc->draggingSessionDidStop(); });
}

bool ZEVButton::performDragOperation()
{
    // A drop ends the session at once with no click; false reports that nothing was taken.
    Scheduler::shared().cancelAll(this);
    siPerformClick_ = false;
    if (ZEVButtonSpaceDelegate* sc = spaceController())
        sc->draggingSessionDidStop();
    return false;
}

void ZEVButton::dragEnterEvent(QDragEnterEvent* e)
{
    const auto& provider = sequenceProvider();
    // Without a provider the controller is told sequence number 0.
    draggingEntered(provider ? provider(e->mimeData()) : 0);
    // Accepted so that moves and the exit arrive, but nothing may be dropped here.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
}

void ZEVButton::dragMoveEvent(QDragMoveEvent* e)
{
    QWidget* w = window();
    // The position is mapped to the window, then y is flipped to count up from the bottom, as
    // ZEVButtonSpaceDelegate expects: in a window 600 high, y 100 becomes 500.
    const QPointF inWindow = mapTo(w, e->position().toPoint());
    draggingUpdated(QPointF(inWindow.x(), w->height() - inWindow.y()));
    // Ignored, so no drop is offered while the drag moves over the button.
    e->ignore();
}

void ZEVButton::dragLeaveEvent(QDragLeaveEvent* e)
{
    draggingExited();
    e->accept();
}

void ZEVButton::dropEvent(QDropEvent* e)
{
    // The result is discarded and the drop refused, so the source sees nothing dropped.
    performDragOperation();
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
}

void ZEVButton::paintEvent(QPaintEvent* e)
{
    // With no cell the style paints the button as any QToolButton.
    if (!cell_) {
        QToolButton::paintEvent(e);
        return;
    }
    QPainter p(this);
    // siEnabled() dims the cell when either the button's own flag or Qt's enabled flag is off.
    cell_->drawWithFrame(p, QRectF(rect()), state(), icon(), text(), siEnabled());
}

} // namespace tallomer
