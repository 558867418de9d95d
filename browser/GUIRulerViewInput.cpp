// The browser date ruler under the mouse, the wheel and the keys. The view moves nothing itself:
// each gesture is one move of its controller, begun when the controller grants it and ended only
// when the view holds it. Presses, drags, wheel turns and secondary presses over a cursor view go
// to that view first.

#include "browser/GUIRulerCurseurView.h"
#include "browser/GUIRulerView.h"
#include "engine/KELICurseur.h"
#include "platform/Events.h"
#include "runtime/Log.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace tallomer {

namespace {
// Key under which the scheduler holds the pending wheel stop. Each turn cancels and reposts it, so
// the stop runs only once the wheel has been still for kArretRoue.
constexpr const char* kStop = "_scrollWheelStop";
}

GUIRulerMouseTarget::~GUIRulerMouseTarget()
{
    // Only a target that is the current owner clears it. Otherwise later drags and releases would
    // still be sent to a destroyed target; an owner that is another target is left alone.
    if (owner_ == this)
        owner_ = nullptr;
}

// Returns false when no target holds the press or this one does, so the caller handles the event
// itself. release chooses mouseUp over mouseDragged.
bool GUIRulerMouseTarget::passerAuProprietaire(QMouseEvent* event, bool release)
{
    GUIRulerMouseTarget* o = owner_;
    if (!o || o == this)
        return false;
    if (release)
        o->mouseUp(event);
    else
        o->mouseDragged(event);
    return true;
}

KELDate GUIRulerView::dateAtX(double x) const
{
    if (!ruler_)
        return 0.0;
    // Dividing by width minus one maps the last pixel column to 1.0: on a view 201 pixels wide, x
    // = 100 gives 0.5. A view one pixel wide or less gives 0 rather than dividing by zero.
    const double w1 = width() - 1;
    return ruler_->dateForRelativeCoordinate(w1 > 0 ? x / w1 : 0.0);
}

GUIRulerCurseurView* GUIRulerView::curseurViewAt(QPointF point) const
{
    if (!viewerDelegate_)
        return nullptr;
    // The vector is a local copy, so reordering it leaves the delegate's list untouched.
    // stable_partition keeps the other views in their order.
    std::vector<GUIRulerCurseurView*> vues = viewerDelegate_->curseurViews();
    // The active cursor's view lies on top.
    std::stable_partition(vues.begin(), vues.end(), [this](GUIRulerCurseurView* v) {
        return v && v->curseur() == viewerDelegate_->actifCurseur();
    });
    for (GUIRulerCurseurView* v : vues) {
        if (!v)
            continue;
        // Geometry is recomputed before the hit test, because clickPositionForPoint reads the
        // frame it sets.
        v->calculerGeometrie();
        if (v->clickPositionForPoint(point) != GUIRulerCurseurView::kRien)
            return v;
    }
    return nullptr;
}

// ---- Qt's events ----

void GUIRulerView::mousePressEvent(QMouseEvent* event)
{
    // Another button while the left one drags is the drag's: a menu would take the release.
    if (events::otherButtonDuringDrag(*event)) {
        // Accepted without acting, so the running drag keeps its owner and its release.
        event->accept();
        return;
    }
    const QPointF p = versHaut(event->position());
    if (event->button() == Qt::LeftButton) {
        if (GUIRulerCurseurView* v = curseurViewAt(p))
            v->mouseDown(event);
        else
            mouseDown(event);
    } else if (event->button() == Qt::RightButton) {
        // Cleared on every secondary press, so it names only a menu this press opened.
        dernierMenu_ = nullptr;
        if (GUIRulerCurseurView* v = curseurViewAt(p)) {
            if (QMenu* menu = v->menuForEvent(event)) {
                dernierMenu_ = menu;
                update();
                menu->popup(event->globalPosition().toPoint());
                // Returning here skips rightMouseDown, so a press that opens a menu neither slides
                // the ruler nor changes the active cursor.
                return;
            }
        }
        rightMouseDown(event);
    }
    event->accept();
}

void GUIRulerView::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report the buttons held, not the one that changed. With both held, the left drag
    // wins.
    if (event->buttons() & Qt::LeftButton) {
        // The drag goes to whichever target took the press, which may be a cursor view rather than
        // this ruler.
        if (GUIRulerMouseTarget* o = mouseDownOwner())
            o->mouseDragged(event);
    } else if (event->buttons() & Qt::RightButton) {
        rightMouseDragged(event);
    }
    event->accept();
}

void GUIRulerView::mouseReleaseEvent(QMouseEvent* event)
{
    // The same filter as on press keeps the release of the other button from ending the left drag.
    if (events::otherButtonDuringDrag(*event)) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (GUIRulerMouseTarget* o = mouseDownOwner())
            o->mouseUp(event);
    } else if (event->button() == Qt::RightButton) {
        rightMouseUp(event);
    }
    event->accept();
}

void GUIRulerView::wheelEvent(QWheelEvent* event)
{
    const QPointF p = versHaut(event->position());
    GUIRulerCurseurView* sur = nullptr;
    if (viewerDelegate_)
        for (GUIRulerCurseurView* v : viewerDelegate_->curseurViews()) {
            if (!v)
                continue;
            v->calculerGeometrie();
            // The first view whose frame holds the point is kept; a later one replaces it only
            // when it shows the active cursor. Unlike curseurViewAt, this tests the whole frame
            // rather than a click position.
            if (v->frame().contains(p) && (!sur || v->curseur() == viewerDelegate_->actifCurseur()))
                sur = v;
        }
    if (sur)
        sur->scrollWheel(event);
    else
        scrollWheel(event);
    event->accept();
}

void GUIRulerView::keyPressEvent(QKeyEvent* event) { keyDown(event); }

void GUIRulerView::keyReleaseEvent(QKeyEvent* event) { keyUp(event); }

void GUIRulerView::contextMenuEvent(QContextMenuEvent* event)
{
    // The secondary press already chose; no menu of the widgets around.
    event->accept();
}

// ---- the left button ----

void GUIRulerView::mouseDown(QMouseEvent* event)
{
    siMouseDragged_ = false;
    locationInWindow_ = event->globalPosition();
    const QPointF p = mapFromGlobal(event->globalPosition());
    // Uses the full width, unlike dateAtX: a press at x = 50 on a view 200 wide gives 0.25 in and
    // 0.75 out.
    ratioIn_ = width() > 0 ? p.x() / width() : 0.0;
    ratioOut_ = 1 - ratioIn_;
    // The view takes ownership before the controller is asked, so drags and the release come back
    // here even when no move is granted.
    devenirProprietaire();
    GUIRulerViewerDelegate* d = viewerDelegate_;
    if (!d || !d->siAccepteDeplacement())
        return;
    // When the Now cursor is active, a left press moves the search cursor instead. Now is reached
    // with the right button.
    if (d->nowCurseur() && d->actifCurseur() == d->nowCurseur())
        d->userChangeActifCurseur(d->searchCurseur());
    // Only a move the controller granted is the view's to end.
    siInitieDeplacement_ = d->userInitieDeplacementCurseur();
    if (!siInitieDeplacement_)
        return;
    d->userPlaceCurseurToDate(dateAtX(p.x()));
    d->displayRuler();
}

void GUIRulerView::mouseDragged(QMouseEvent* event)
{
    // A view that is not the owner passes the event on, and acts itself only when no other target
    // holds the press.
    if (!siProprietaire() && passerAuProprietaire(event, false))
        return;
    siMouseDragged_ = true;
    // siMouseDragged_ is set even when no move was granted, but only a granted move is dragged.
    if (siInitieDeplacement_ && viewerDelegate_)
        viewerDelegate_->draggWithEvent(event);
}

void GUIRulerView::mouseUp(QMouseEvent* event)
{
    if (!siProprietaire() && passerAuProprietaire(event, true))
        return;
    if (!siInitieDeplacement_)
        return;
    // Cleared before the controller is told, so each granted move is ended exactly once.
    siInitieDeplacement_ = false;
    if (viewerDelegate_)
        viewerDelegate_->userTermineDeplacementCurseur();
}

// ---- the right button: the ruler under the Now cursor ----

void GUIRulerView::rightMouseDown(QMouseEvent* event)
{
    siDroit_ = false;
    siMouseDragged_ = false;
    locationInWindow_ = event->globalPosition();
    GUIRulerViewerDelegate* d = viewerDelegate_;
    if (!d)
        return;
    KELICurseur* now = d->nowCurseur();
    // A right press on the active Now cursor slides the ruler. Otherwise it only makes Now active;
    // siDroit_ stays false, so the drag and release that follow do nothing.
    if (now && d->actifCurseur() == now) {
        if (!d->siAccepteDeplacement())
            return;
        // Both ends are shifted by the gap between Now's date and the date under the pointer, so
        // the span keeps its length.
        const double offset = now->now() - dateAtX(mapFromGlobal(event->globalPosition()).x());
        siDroit_ = d->userInitieDeplacementCurseur();
        if (!siDroit_)
            return;
        d->userPlaceRulerOffsetIn(offset, offset);
        d->displayRuler();
    } else {
        d->userChangeActifCurseur(now);
    }
}

void GUIRulerView::rightMouseDragged(QMouseEvent* event)
{
    if (!siDroit_ || !viewerDelegate_ || !ruler_)
        return;
    const double w1 = width() - 1;
    const double dx = event->globalPosition().x() - locationInWindow_.x();
    // Turns pixels into dates. With a span of 1000, a width of 201 and dx = 20, the shift is 20 ×
    // 1000 / 200 = 100. It is negated below so the dates follow the pointer.
    const double d = w1 > 0 ? dx * (ruler_->outDate() - ruler_->inDate()) / w1 : 0.0;
    // The active text colour is set on the first drag step only; rightMouseUp restores the normal
    // colour.
    if (!siMouseDragged_) {
        siMouseDragged_ = true;
        assignForegroundColor(GUIRulerRessources::partagees().rulerTexteActifColor);
    }
    viewerDelegate_->userPlaceRulerOffsetIn(-d, -d);
    viewerDelegate_->displayRuler();
    // Storing the position after each step makes dx incremental, not measured from the press.
    locationInWindow_ = event->globalPosition();
}

void GUIRulerView::rightMouseUp(QMouseEvent*)
{
    if (siMouseDragged_)
        assignForegroundColor(GUIRulerRessources::partagees().rulerTexteColor);
    siMouseDragged_ = false;
    if (!siDroit_)
        return;
    siDroit_ = false;
    if (viewerDelegate_)
        viewerDelegate_->userTermineDeplacementCurseur();
}

// ---- the wheel: zoom about the active cursor, slide sideways ----

void GUIRulerView::scrollWheel(QWheelEvent* event)
{
    GUIRulerViewerDelegate* d = viewerDelegate_;
    if (!d || !ruler_)
        return;
    // Only the first turn of a gesture asks the controller. A refused turn goes to
    // scrollWheelWithEvent, and the next turn asks again.
    if (!siInitieSrollWheel_) {
        if (!d->userInitieDeplacementCurseur()) {
            d->scrollWheelWithEvent(event);
            return;
        }
        siInitieSrollWheel_ = true;
        assignForegroundColor(GUIRulerRessources::partagees().rulerTexteActifColor);
    }
    const events::WheelDeltas w = events::wheelDeltas(*event);
    const double r = d->rulerRatio();
    // Vertical turns zoom and horizontal turns pan, both scaled by rulerRatio; zoom is weighted 20
    // times more.
    const double z = w.y * r * 20;
    const double p = w.x * r;
    KELICurseur* actif = d->actifCurseur();
    const double c = std::clamp(actif ? ruler_->relativeCoordinateForDate(actif->now()) : 0.5, 0.0, 1.0);
    // c is where the active cursor sits, or the middle. The in end moves by −c·z and the out end
    // by (1−c)·z, so the span grows by z and the date at c stays put. With c = 0.25 and z = 4, in
    // moves −1 and out moves +3.
    d->userPlaceRulerOffsetIn(p - c * z, p + (1 - c) * z);
    d->displayRuler();
    Scheduler::shared().cancel(this, kStop);
    Scheduler::shared().perform(this, kStop, kArretRoue, [this] { scrollWheelStop(); }, true);
}

void GUIRulerView::scrollWheelStop()
{
    // Cancelled here as well, so a direct call leaves no second stop pending.
    Scheduler::shared().cancel(this, kStop);
    if (!siInitieSrollWheel_)
        return;
    siInitieSrollWheel_ = false;
    assignForegroundColor(GUIRulerRessources::partagees().rulerTexteColor);
    if (viewerDelegate_)
        viewerDelegate_->userTermineDeplacementCurseur();
}

// ---- keys ----

void GUIRulerView::keyDown(QKeyEvent* event)
{
    const events::KeyInfo k = events::keyInfo(*event);
    if (k.characters.isEmpty())
        return;
    GUIRulerViewerDelegate* d = viewerDelegate_;
    if (!d)
        return;
    const QChar c = k.characters.at(0);
    const bool pave = events::hasFlag(k.flags, keys::kNumericPadFlag);
    if (pave) {
        // A move already begun goes on even if the controller would no longer accept a new one.
        if (!d->siAccepteDeplacement() && !siInitieDeplacement_)
            return;
        // A held key repeats: the move it began goes on.
        if (!siInitieDeplacement_) {
            siInitieDeplacement_ = d->userInitieDeplacementCurseur();
            if (!siInitieDeplacement_)
                return;
        }
        // Other pad keys add no step, but a move they began stays open until the key's release.
        switch (c.unicode()) {
        case events::kUpArrowCharacter:
            d->userAgranditContexte();
            break;
        case events::kDownArrowCharacter:
            d->userDiminueContexte();
            break;
        case events::kLeftArrowCharacter:
            d->userBougeCurseurAGauche();
            break;
        case events::kRightArrowCharacter:
            d->userBougeCurseurADroite();
            break;
        default:
            break;
        }
        return;
    }
    if (c == QLatin1Char(' ')) {
        d->userStartStopCurseur();
    } else if (c == QLatin1Char('1') || c == QLatin1Char('2') || c == QLatin1Char('a')) {
        if (!d->siAccepteDeplacement())
            return;
        // '2' picks the search cursor, while '1' and 'a' pick Now. Only the digits take the
        // keyboard focus.
        d->userChangeActifCurseur(c == QLatin1Char('2') ? d->searchCurseur() : d->nowCurseur());
        if (c != QLatin1Char('a'))
            setFocus(Qt::OtherFocusReason);
        update();
    } else if (c == QLatin1Char('n')) {
        KELICurseur* actif = d->actifCurseur();
        // Nothing happens when the active cursor has no curseurSup.
        KELICurseur* sup = actif ? actif->curseurSup() : nullptr;
        if (sup)
            d->userAnimeCurseurToDate(sup->now());
    }
}

void GUIRulerView::keyUp(QKeyEvent* event)
{
    logFormat("GUIRulerView keyUp");
    const events::KeyInfo k = events::keyInfo(*event);
    // Keys off the numeric pad go to the base class untouched.
    if (!events::hasFlag(k.flags, keys::kNumericPadFlag)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Auto-repeated releases are ignored, so a held key keeps one move open.
    if (event->isAutoRepeat())
        return;
    if (siInitieDeplacement_) {
        siInitieDeplacement_ = false;
        if (viewerDelegate_)
            viewerDelegate_->userTermineDeplacementCurseur();
    }
    // A single pad character that is not an arrow is passed on as well, after any move is ended.
    if (k.characters.size() == 1 && !events::isArrowCharacter(k.characters.at(0)))
        QWidget::keyReleaseEvent(event);
}

} // namespace tallomer
