/*
 * Builds and runs the go-to panel: a tool window with a grid of checkable buttons that picks a
 * jump kind (tags 1 to 5) and a duration (tags 11 to 17, or kInfiniteTag for the open end), over a
 * backdrop view that lights while a drag rests on it. Clicks go to goToChange or durationChange,
 * which write the kind or duration into the space controller. majGoToDurationButtons then relights
 * the buttons from the controller's values, which goToTag_ and durationTag_ mirror. A drag
 * entering the panel analyses the pasteboard and schedules placerGoToDate after kSpringDelay. A
 * drop ends the dragging session at once; a leave ends it only after the same delay, so a re-entry
 * can cancel that stop.
 */
#include "front/ZEVFrontGoToPanel.h"

#include "desk/pasteboard/ZEVPasteboard.h"
#include "engine/KELICurseur.h"
#include "platform/sound/Sound.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceParts.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"
#include "platform/SystemColours.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tallomer {

namespace {
// Keys under which this panel's delayed calls are registered with the Scheduler, so a later cancel
// with the same key drops the pending one.
constexpr const char* kPlacer = "_placerGoToDate";
// The app's activation, scheduled on the first move of a drag that comes from another application.
constexpr const char* kActivate = "activateTallomer";
// The delayed end of a dragging session: scheduled by a leave, cancelled by the next entry.
constexpr const char* kStop = "draggingSessionDidStop";
} // namespace

// Stores the backdrop state and asks for a repaint; only -1 paints anything.
void ZEVFrontGoToView::setState(long state)
{
    state_ = state;
    update();
}

void ZEVFrontGoToView::paintEvent(QPaintEvent*)
{
    // Only the lit state (-1) paints; 0 and any other value leave the view unpainted.
    if (state_ != -1)
        return;
    QPainter p(this);
    // Drawn y-up from the bottom edge: the gradient rises from the darker grey.
    QLinearGradient g(0, height(), 0, 0);
    g.setColorAt(0, QColor::fromRgbF(0.36f, 0.36f, 0.36f));
    g.setColorAt(1, QColor::fromRgbF(0.58f, 0.58f, 0.58f));
    p.fillRect(rect(), g);
    // One-pixel dark lines along the bottom and top edges frame the lit backdrop.
    p.fillRect(QRect(0, height() - 1, width(), 1), systemDarkGrey());
    p.fillRect(QRect(0, 0, width(), 1), systemDarkGrey());
}

// The window flags keep the panel from taking focus until showTakingKeys asks for it; the five
// kind buttons fill row 0 and the eight duration buttons fill rows 1 and 2.
ZEVFrontGoToPanel::ZEVFrontGoToPanel(ZEVSpaceController& space, ZEVFrontHeaderViews* headers, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus), space_(space), headers_(headers)
{
    setObjectName(QStringLiteral("goToPanel"));
    setWindowTitle(tr("Go to"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    view_ = new ZEVFrontGoToView(this);
    view_->setObjectName(QStringLiteral("goToView"));
    auto* grid = new QGridLayout(view_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(view_);
    const std::pair<long, const char*> kinds[] = {
        {1, "Now"}, {2, "Search"}, {3, "Created"}, {4, "Modified"}, {5, "Opened"}};
    // Durations 11 to 17 plus kInfiniteTag for the open end, which is titled with the infinity
    // sign.
    const std::pair<long, const char*> lengths[] = {{11, "15 min"}, {12, "1 hour"}, {13, "1 day"},
                                                    {14, "1 week"}, {15, "1 month"}, {16, "6 months"},
                                                    {17, "1 year"}, {kInfiniteTag, "\u221e"}};
    // Each button carries its tag as a property, which goToChange and durationChange read back,
    // and is registered in buttons_ by tag so that buttonWithTag finds it.
    auto make = [this](long tag, const char* title) {
        auto* b = new ZEVButton(view_);
        b->setObjectName(QStringLiteral("goTo%1").arg(tag));
        b->setText(tr(title));
        b->setCheckable(true);
        b->setSiClickKeepsState(true);
        // Reached by Tab once the panel has the keyboard; a click leaves the keys where they were.
        b->setFocusPolicy(Qt::TabFocus);
        b->setProperty("tag", qlonglong(tag));
        buttons_[tag] = b;
        return b;
    };
    int col = 0;
    for (const auto& [tag, title] : kinds) {
        ZEVButton* b = make(tag, title);
        // The button is captured so that the handler can read its tag.
        connect(b, &ZEVButton::clicked, this, [this, b] { goToChange(b); });
        grid->addWidget(b, 0, col++);
    }
    col = 0;
    for (const auto& [tag, title] : lengths) {
        ZEVButton* b = make(tag, title);
        connect(b, &ZEVButton::clicked, this, [this, b] { durationChange(b); });
        // col / 4 and col % 4 lay the eight durations out as two rows of four: col 5 (tag 16)
        // lands at row 2, column 1.
        grid->addWidget(b, 1 + col / 4, col % 4);
        ++col;
    }
    // Copied only: the buttons light at the first change.
    goToTag_ = space_.goToTag();
    durationTag_ = space_.durationTag();
    // All buttons start unlit before the two current ones are lit.
    for (auto& [tag, b] : buttons_)
        b->setState(0);
    // A kind outside 1 to 5 lights no kind button.
    if (goToTag_ >= 1 && goToTag_ <= 5)
        buttonWithTag(goToTag_)->setState(1);
    // Any duration outside 11 to 17 shows as the open end.
    buttonWithTag(durationTag_ >= 11 && durationTag_ <= 17 ? durationTag_ : kInfiniteTag)->setState(1);
}

ZEVFrontGoToPanel::~ZEVFrontGoToPanel() = default;

// Any tag that is neither a kind (1 to 5) nor a duration (11 to 17) maps to kInfiniteTag, so tag 8
// or -1 returns the infinity button. The result is null only when the tag is absent from buttons_.
ZEVButton* ZEVFrontGoToPanel::buttonWithTag(long tag) const
{
    // Any duration outside 11 to 17 is the open end.
    if (tag != 1 && tag != 2 && tag != 3 && tag != 4 && tag != 5 && (tag < 11 || tag > 17))
        tag = kInfiniteTag;
    const auto it = buttons_.find(tag);
    return it == buttons_.end() ? nullptr : it->second;
}

void ZEVFrontGoToPanel::showTakingKeys(bool takeKeys)
{
    // The window system reads the flag as the window is mapped: it changes only while hidden.
    if (!isVisible() && windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == takeKeys)
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takeKeys);
    show();
    // A panel that was already visible may still carry the no-focus flag; it is then only shown,
    // without taking the keys.
    if (!takeKeys || windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    raise();
    activateWindow();
    // Focus goes to the lit kind button; with no kind lit it goes to the lit duration button, and
    // buttonWithTag maps a duration outside 11 to 17 to the infinity button.
    ZEVButton* first = goToTag_ >= 1 && goToTag_ <= 5 ? buttonWithTag(goToTag_) : nullptr;
    if (!first)
        first = buttonWithTag(durationTag_);
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

bool ZEVFrontGoToPanel::event(QEvent* e)
{
    // Escape and Return are the panel's own while it has the keyboard, whatever item of the Space
    // window's menus carries them.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        // Enter and Space are claimed too; with Control, Alt or Meta held, the key is left to the
        // shortcuts.
        if ((key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // Accepting the override makes Qt deliver the key as an ordinary key press rather than
            // a shortcut.
            k->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// Escape closes the panel. Return or Enter clicks the focused button, but only when that button is
// inside this panel. Every other key goes to QWidget's handler.
void ZEVFrontGoToPanel::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* b = qobject_cast<ZEVButton*>(QApplication::focusWidget()); b && isAncestorOf(b)) {
            b->click();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

// For the kind and for the duration separately, this compares the controller's value with the
// cached tag. When they differ it unlights the old button, stores the new tag and lights the new
// button; an unchanged value touches nothing.
void ZEVFrontGoToPanel::majGoToDurationButtons()
{
    const long kind = space_.goToTag();
    if (kind != goToTag_) {
        // The old kind button is unlit only when the old tag was a real kind; otherwise
        // buttonWithTag would hand back the infinity button, which is a duration.
        if (ZEVButton* old = buttonWithTag(goToTag_); old && goToTag_ >= 1 && goToTag_ <= 5)
            old->setState(0);
        goToTag_ = kind;
        // The temporary kind lights nothing.
        if (kind >= 1 && kind <= 5)
            if (ZEVButton* b = buttonWithTag(kind))
                b->setState(1);
    }
    const long duration = space_.durationTag();
    if (duration != durationTag_) {
        // The old and new durations are both mapped to the infinity button when outside 11 to 17,
        // as in the constructor.
        if (ZEVButton* old = buttonWithTag(durationTag_ >= 11 && durationTag_ <= 17 ? durationTag_ : kInfiniteTag))
            old->setState(0);
        durationTag_ = duration;
        if (ZEVButton* b = buttonWithTag(duration >= 11 && duration <= 17 ? duration : kInfiniteTag))
            b->setState(1);
    }
}

// Shifts the ruler so that d sits midway between nowIn and nowOut: with nowIn 100, nowOut 200 and
// d 260, delta is 110. Nothing happens without a ruler viewer or context, or when the ruler
// refuses to start a cursor move.
void ZEVFrontGoToPanel::centreOn(double d)
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELIContexte* c = space_.tlContexte();
    if (!r || !c || r->userInitieDeplacementCurseur() == false)
        return;
    const double delta = d - (c->nowIn() + c->nowOut()) / 2.0;
    r->userPlaceRulerOffsetIn(delta, delta);
    r->userTermineDeplacementCurseur();
}

// Runs the callback given to setOnForgetLego, when one was given.
void ZEVFrontGoToPanel::forgetDraggedLego()
{
    if (forgetLego_)
        forgetLego_();
}

// A new kind is stored in the controller; clicking the lit kind sets its button lit again. During
// a drag the jump is made at once through placerGoToDate. Outside a drag, kinds other than Now
// make the Search cursor active and centre on it. Now goes to the headers' now-cursor item.
void ZEVFrontGoToPanel::goToChange(ZEVButton* sender)
{
    const long old = goToTag_;
    const long tag = long(sender->property("tag").toLongLong());
    if (tag != old)
        space_.setGoToTag(tag);
    else
        sender->setState(1);
    if (space_.siDraggingSession()) {
        // When the jump fails, the previous kind is restored in the controller, and a click on the
        // already-lit kind sets its button to -1.
        if (!placerGoToDate()) {
            if (tag == old)
                sender->setState(-1);
            space_.setGoToTag(old);
        }
    } else if (tag != 1) {
        ZEVRulerViewerServices* r = space_.rulerViewer();
        KELICurseur* search = space_.searchCurseur();
        KELIContexte* c = space_.tlContexte();
        if (r && search && c) {
            r->userChangeActifCurseur(search);
            const double d = search->now();
            // When the Search cursor already lies within nowIn..nowOut nothing moves, and only a
            // repeated click on the same kind beeps.
            if (d <= c->nowOut() && d >= c->nowIn()) {
                if (tag == old)
                    Sound::shared().beep();
            } else {
                centreOn(d);
            }
        }
    } else if (headers_) {
        headers_->menuNowCurseur();
    }
    // Every kind click, whatever its outcome, drops the dragged presence interval.
    forgetDraggedLego();
}

// A new duration first drops the dragged interval and is then stored in the controller; clicking
// the lit duration only lights it again.
void ZEVFrontGoToPanel::durationChange(ZEVButton* sender)
{
    const long tag = long(sender->property("tag").toLongLong());
    if (tag != durationTag_) {
        forgetDraggedLego();
        space_.setDurationTag(tag);
    } else {
        sender->setState(1);
    }
}

// Without a dragging session there is nothing to do, and true is returned. Now and Search light
// the backdrop and make their cursor active without moving it. Created, Modified and Opened read
// that date of the dragged things from the pasteboard and move the Search cursor to it. A missing
// date, ruler or Search cursor beeps, unlights the backdrop and returns false; a kind outside 1 to
// 5 takes that path too.
bool ZEVFrontGoToPanel::placerGoToDate()
{
    const long k = space_.goToTag();
    if (!space_.siDraggingSession())
        return true;
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELICurseur* search = space_.searchCurseur();
    if (k == 1 || k == 2) {
        // Now without headers falls back, like Search, to making the Search cursor active.
        if (k == 1 && headers_)
            headers_->menuNowCurseur();
        else if (r && search)
            r->userChangeActifCurseur(search);
        view_->setState(-1);
        return true;
    }
    std::optional<KELDate> t;
    if (k == 3)
        t = ZEVPasteboard::DateCreated();
    else if (k == 4)
        t = ZEVPasteboard::DateModified();
    else if (k == 5)
        t = ZEVPasteboard::DateOpened();
    if (!t || !r || !search) {
        Sound::shared().beep();
        view_->setState(0);
        return false;
    }
    // s is the Search cursor's date before the move, so *t - s is the offset that lands it on t:
    // from s 500 to t 380 the offset is -120.
    const KELDate s = search->now();
    r->userChangeActifCurseur(search);
    view_->setState(-1);
    if (r->userInitieDeplacementCurseur()) {
        r->userPlaceCurseurEtRulerOffset(*t - s);
        r->userTermineDeplacementCurseur();
    }
    KELIContexte* c = space_.tlContexte();
    const double d = search->now();
    // The view is centred only when the moved cursor ends outside nowIn..nowOut.
    if (c && (d > c->nowOut() || d < c->nowIn()))
        centreOn(d);
    return true;
}

// Unlights the backdrop.
void ZEVFrontGoToPanel::draggingSessionDidStop() { view_->setState(0); }

// Wheel turns go to the ruler viewer. The event is accepted even when there is no viewer, so it
// does not propagate to the parent.
void ZEVFrontGoToPanel::wheelEvent(QWheelEvent* event)
{
    if (ZEVRulerViewerServices* r = space_.rulerViewer())
        r->scrollWheelWithEvent(event);
    event->accept();
}

void ZEVFrontGoToPanel::dragEnterEvent(QDragEnterEvent* event)
{
    siDraggingUpdated_ = false;
    // A null source means the drag comes from another application.
    siForeignDrag_ = event->source() == nullptr;
    // Back over the panel before the end of the last leave: the drag goes on.
    Scheduler::shared().cancel(this, kStop);
    // Each entry reads the dragged things afresh: their dates are what a rest here jumps to.
    draggingSequenceNumber_ = long(ZEVPasteboard::LastUniqueInt()) + 1;
    ZEVPasteboard::AnalysePasteboard(event->mimeData(), draggingSequenceNumber_);
    // The sequence number is one past the pasteboard's last unique integer; it tags both this
    // analysis and the controller's dragging session.
    space_.draggingSessionStartedWithInteger(draggingSequenceNumber_);
    view_->setState(0);
    // Cancelling first keeps a single pending jump, run once the drag has rested kSpringDelay (0.8
    // s) since its last entry.
    Scheduler::shared().cancel(this, kPlacer);
    Scheduler::shared().perform(this, kPlacer, kSpringDelay, [this] { placerGoToDate(); });
    // Accepted so that the moves and the leave arrive; no drop is ever offered.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void ZEVFrontGoToPanel::dragMoveEvent(QDragMoveEvent* event)
{
    // The position is mapped to this widget's window() and its y flipped against the height of the
    // parent's window: with a height of 600, y 100 becomes 500.
    const QPointF p = mapTo(window(), event->position().toPoint());
    if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr)
        space_.mouseMovedInLocation(QPointF(p.x(), w->height() - p.y()));
    // Only the first move after an entry schedules anything, and only for a drag from another
    // application.
    if (!siDraggingUpdated_) {
        siDraggingUpdated_ = true;
        if (siForeignDrag_) {
            Scheduler::shared().cancel(this, kActivate);
            Scheduler::shared().perform(this, kActivate, kSpringDelay, [this] { space_.activateTallomer(); });
        }
    }
    // Ignoring the move refuses a drop here.
    event->ignore();
}

// Cancels the pending activation and jump, then schedules the session's end after kSpringDelay, so
// a quick re-entry, which cancels that end, continues the same drag.
void ZEVFrontGoToPanel::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (siForeignDrag_)
        Scheduler::shared().cancel(this, kActivate);
    Scheduler::shared().cancel(this, kPlacer);
    Scheduler::shared().perform(this, kStop, kSpringDelay, [this] { space_.draggingSessionDidStop(); });
    view_->setState(0);
    draggingSequenceNumber_ = -1;
    event->accept();
}

// A drop ends the session at once, with no delay, and the drop action is refused.
void ZEVFrontGoToPanel::dropEvent(QDropEvent* event)
{
    Scheduler::shared().cancel(this, kPlacer);
    space_.draggingSessionDidStop();
    draggingSequenceNumber_ = -1;
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

// Closing is left to QWidget; the close callback runs from hideEvent.
void ZEVFrontGoToPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}

void ZEVFrontGoToPanel::setVisible(bool visible)
{
    // Closed while it had the keyboard: the keys go back to the window it floats over rather than
    // to no window at all (the active window is gone by the time the hide is told).
    const bool hadKeys = !visible && isVisible() && QApplication::activeWindow() == this;
    QWidget::setVisible(visible);
    // The keys are not handed back when the panel hid together with its Space window.
    if (hadKeys && parentWidget() && !ZEVSpaceWindow::siHiddenWithTheWindow(this))
        parentWidget()->window()->activateWindow();
}

void ZEVFrontGoToPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden with the Space window, it is still the panel in use and comes back with it.
    if (onClose_ && !ZEVSpaceWindow::siHiddenWithTheWindow(this))
        onClose_();
}

} // namespace tallomer
