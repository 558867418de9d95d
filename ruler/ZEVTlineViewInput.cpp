// The timeline strip's input: presses route to the cursor views or place the Search cursor,
// Ctrl-clicks step it by round durations, Ctrl-secondary presses bring the Now cursor's moment
// under the pointer and drag the range, the wheel zooms about an anchor and pans, keys go through
// the strip's key table, and files or Objects dragged over the strip move the Search cursor.

#include "services/ZEVFrontMode.h"
#include "engine/KELICurseur.h"
#include "platform/AppId.h"
#include "platform/Events.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineKeys.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "services/ZEVItemViewForDesks.h"
#include "services/ZEVItemViewerForDesks.h"
#include "space/ZEVSpaceController.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// The Scheduler keys of the strip's delayed calls; every perform in this file cancels its key
// first, so a new event replaces the call that was waiting instead of adding a second one.
constexpr char kScrollWheelStop[] = "_scrollWheelStop";
constexpr char kStartDraggingUpdate[] = "_startDraggingUpdate";
// The outer twentieths of the strip run the Search cursor while a drag passes over them.
constexpr double kZoneDrag = 0.05;

// Qt's modifiers become the application's flag bits, and each of the three tests below checks one
// flag of them.
std::uint32_t drapeaux(Qt::KeyboardModifiers m) { return events::modifierFlags(m); }
bool commande(Qt::KeyboardModifiers m) { return events::hasFlag(drapeaux(m), keys::kCommandFlag); }
bool option(Qt::KeyboardModifiers m) { return events::hasFlag(drapeaux(m), keys::kOptionFlag); }
bool majuscule(Qt::KeyboardModifiers m) { return events::hasFlag(drapeaux(m), keys::kShiftFlag); }

// What the strip follows: files and Objects.
bool siObjetsOuFichiers(const QMimeData* data)
{
    // Null data is never followed; URLs stand for files and the two item formats for Objects.
    return data && (data->hasUrls() || data->hasFormat(QString::fromLatin1(kItemPasteboardType)) ||
                    data->hasFormat(QString::fromLatin1(kZEVItemViewMime)));
}

// Qt numbers no drags: a drag is told apart from the next by its data, which lives as long as it.
long numeroDuDrag(const QMimeData* data)
{
    // One counter for the whole process: enters with data A, A, then B give 1, 1, 2, so
    // re-entering the strip with the same drag keeps the number the controller already saw.
    static const QMimeData* dernier = nullptr;
    static long numero = 0;
    if (data != dernier) {
        dernier = data;
        ++numero;
    }
    return numero;
}

// A step whose magnitude lies strictly between min and max becomes pas; the bounds themselves do
// not snap.
struct Pas {
    double min, max, pas;
};
// Tested from the smallest up: where two windows overlap the smaller step wins.
constexpr Pas kPasRonds[] = {
    {54, 66, 60},
    {270, 330, 300},
    {540, 660, 600},
    {810, 990, 900},
    {1620, 1920, 1800},
    {2430, 2970, 2700},
    {3240, 3960, 3600},
    {9720, 11880, 10800},
    {19440, 23760, 21600},
    {38880, 47520, 43200},
    {58320, 71280, 64800},
    {77760, 95040, 86400},
    {155520, 190080, 172800},
    {233280, 285120, 259200},
    {311040, 380160, 345600},
    {388800, 475200, 432000},
    {466560, 570240, 518400},
    {544320, 665280, 604800},
    {1088640, 1330560, 1209600},
};

} // namespace

// Example: d = -3500 falls in (3240, 3960) and gives -3600; d = 100 lies in no window and comes
// back as 100.
double ZEVTlineView::snapCommandClickStep(double d)
{
    const double a = std::fabs(d);
    for (const Pas& p : kPasRonds)
        if (a > p.min && a < p.max)
            return std::copysign(p.pas, d);
    return d;
}

// Only when the Now cursor is active is this a user change of cursor; otherwise the viewer is just
// told that the active cursor changed for Search.
void ZEVTlineView::activerSearch()
{
    KELICurseur* search = viewer_.searchCurseur();
    if (viewer_.actifCurseur() == viewer_.nowCurseur())
        viewer_.userChangeActifCurseur(search);
    else
        viewer_.actifCurseurDidChangeForCurseur(search);
}

// Ends only a move this strip began; the flag is cleared before the viewer is told, so a call made
// while ending finds nothing to end.
void ZEVTlineView::terminerMonMouvement()
{
    if (!siInitieDeplacement_)
        return;
    siInitieDeplacement_ = false;
    terminerDeplacementPropre(viewer_);
}

// ---------------------------------------------------------------------------------------------
// Qt's events

void ZEVTlineView::mousePressEvent(QMouseEvent* event)
{
    // Another button while the left one drags is the drag's: the ruler's menu would take the release.
    if (events::otherButtonDuringDrag(*event)) {
        // Accepted so the press goes no further than the strip.
        event->accept();
        return;
    }
    const QPointF p = pointDansLeStrip(event->scenePosition());
    ZEVTlineCurseurView* vue = curseurViewAt(p);
    if (event->button() == Qt::LeftButton) {
        // The target is kept so the drag and the release reach whoever got the press, even after
        // the pointer leaves that view's frame.
        pressTarget_ = vue ? static_cast<ZEVTlineMouseTarget*>(vue) : this;
        if (vue)
            vue->mouseDown(event);
        else
            mouseDown(event);
    } else if (event->button() == Qt::RightButton) {
        // The strip's own menuForEvent returns nullptr on its Ctrl path after moving the range, so
        // then nothing pops up.
        if (QMenu* m = vue ? vue->menuForEvent(event) : menuForEvent(event))
            m->popup(event->globalPosition().toPoint());
    }
    event->accept();
}

void ZEVTlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void ZEVTlineView::mouseMoveEvent(QMouseEvent* event)
{
    // Only left drags go to the press target; right drags are always the strip's own, even over a
    // cursor view.
    if (event->buttons() & Qt::LeftButton) {
        if (pressTarget_)
            pressTarget_->mouseDragged(event);
    } else if (event->buttons() & Qt::RightButton) {
        rightMouseDragged(event);
    }
    event->accept();
}

void ZEVTlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (events::otherButtonDuringDrag(*event)) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Cleared before mouseUp runs, so a release without a recorded press reaches no one and
        // the next press starts clean.
        ZEVTlineMouseTarget* t = std::exchange(pressTarget_, nullptr);
        if (t)
            t->mouseUp(event);
    } else if (event->button() == Qt::RightButton) {
        rightMouseUp(event);
    }
    event->accept();
}

void ZEVTlineView::wheelEvent(QWheelEvent* event)
{
    // The ruler reads the pointer in the window's coordinates.
    const QPointF fenetre = window() && window() != this ? mapTo(window(), event->position()) : event->position();
    QWheelEvent e = events::wheelEventAt(*event, fenetre);
    // A cursor view under the pointer takes the wheel instead of the strip.
    if (ZEVTlineCurseurView* vue = curseurViewAt(pointDansLeStrip(fenetre)))
        vue->scrollWheel(&e);
    else
        scrollWheel(&e);
    event->accept();
}

bool ZEVTlineView::event(QEvent* event)
{
    // A new screen can change whether the strip covers what lies under it.
    if (event->type() == QEvent::ScreenChangeInternal)
        majOpacite();
    if (event->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        // A pinch zoom goes to the viewer in window coordinates and is consumed here; every other
        // gesture goes on to QWidget.
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            const QPointF fenetre = window() && window() != this ? mapTo(window(), g->position()) : g->position();
            const std::unique_ptr<QNativeGestureEvent> e = events::nativeGestureAt(*g, fenetre, fenetre);
            viewer_.magnify(e.get());
            return true;
        }
    }
    return QWidget::event(event);
}

bool ZEVTlineView::focusNextPrevChild(bool)
{
    // Tab is a key of the strip's table, not a focus move.
    return false;
}

void ZEVTlineView::keyPressEvent(QKeyEvent* event) { keyDown(event); }

void ZEVTlineView::keyReleaseEvent(QKeyEvent* event) { keyUp(event); }

// ---------------------------------------------------------------------------------------------
// The primary button

void ZEVTlineView::mouseDown(QMouseEvent* event)
{
    if (ZEVFrontViewerServices* f = front())
        f->displaySelectionView();
    // Cleared so that mouseUp can tell a click from a drag.
    siMouseDragged_ = false;
    locationInWindow_ = event->scenePosition();
    initialLoc_ = pointDansLeStrip(locationInWindow_);
    devenirProprietaire();
    KELICurseur* search = viewer_.searchCurseur();
    // Without a Search cursor, or while the viewer refuses moves, the press changes no cursor and
    // the ruler is not redisplayed.
    if (!search || !viewer_.siAccepteDeplacement())
        return;
    // Read before activerSearch changes the active cursor.
    const bool searchDejaActif = viewer_.actifCurseur() == search;
    activerSearch();
    const Qt::KeyboardModifiers m = event->modifiers();
    // With the option and command flags a move begins but nothing is placed; option alone begins
    // nothing; command with Search already active begins nothing now and leaves the step to
    // mouseUp; any other press begins a move and puts Search at the pressed date.
    if (option(m)) {
        if (commande(m))
            siInitieDeplacement_ = initierDeplacementPropre(viewer_);
    } else if (!(commande(m) && searchDejaActif)) {
        siInitieDeplacement_ = initierDeplacementPropre(viewer_);
        if (siInitieDeplacement_)
            if (const auto d = dateAtX(initialLoc_.x()))
                viewer_.userPlaceCurseurToDate(*d);
    }
    viewer_.displayRuler();
}

void ZEVTlineView::mouseDragged(QMouseEvent* event)
{
    if (passerAuProprietaire(event, false))
        return;
    // Marks the gesture as a drag, so mouseUp will not take it for a step click.
    siMouseDragged_ = true;
    if (siInitieDeplacement_ && siDeplacementPropre(viewer_))
        viewer_.draggWithEvent(event);
}

void ZEVTlineView::mouseUp(QMouseEvent* event)
{
    if (passerAuProprietaire(event, true))
        return;
    const Qt::KeyboardModifiers m = event->modifiers();
    KELICurseur* search = viewer_.searchCurseur();
    // A step click is command without option, with no drag in between and a Search cursor present.
    if (commande(m) && !option(m) && !siMouseDragged_ && search) {
        // Only a move of the strip's own is placed and ended: inside another one (an animation)
        // the click changes nothing.
        if (!siInitieDeplacement_)
            siInitieDeplacement_ = initierDeplacementPropre(viewer_);
        const auto date = dateAtX(initialLoc_.x());
        if (siInitieDeplacement_ && siDeplacementPropre(viewer_) && date) {
            // Example: a click 3500 seconds after Search's moment gives d = 3500 and a step of
            // 3600; with Shift the step is -3600.
            double d = *date - search->now();
            if (majuscule(m))
                d = -d;
            viewer_.userPlaceCurseurEtRulerOffset(snapCommandClickStep(d));
            viewer_.displayRuler();
        }
    }
    // Runs whether or not a step was made, so a press's move never outlives its release.
    terminerMonMouvement();
}

// ---------------------------------------------------------------------------------------------
// The secondary button

QMenu* ZEVTlineView::menuForEvent(QMouseEvent* event)
{
    // Kept as the start that rightMouseDragged measures from.
    locationInWindow_ = event->scenePosition();
    // A wheel gesture still running ends at once instead of waiting for its timer.
    if (siInitieScrollWheel_) {
        Scheduler::shared().cancel(this, kScrollWheelStop);
        scrollWheelStop();
    }
    if (!viewer_.siAccepteDeplacement())
        return nullptr;
    // Without the command flag the press opens the ruler's menu and changes nothing.
    if (!commande(event->modifiers()))
        return menuRuler_;
    KELICurseur* now = viewer_.nowCurseur();
    if (!now)
        return nullptr;
    if (viewer_.actifCurseur() != now)
        viewer_.userChangeActifCurseur(now);
    // Example: Now at 1000 with 900 under the pointer gives both edges +100, so 1000 comes where
    // 900 was.
    siInitieDeplacement_ = initierDeplacementPropre(viewer_);
    if (siInitieDeplacement_)
        if (const auto d = dateAtX(pointDansLeStrip(locationInWindow_).x())) {
            // The Now cursor's moment comes under the pointer.
            viewer_.userPlaceRulerOffsetIn(now->now() - *d, now->now() - *d);
            viewer_.displayRuler();
        }
    // No menu follows the command path.
    return nullptr;
}

void ZEVTlineView::rightMouseDragged(QMouseEvent* event)
{
    // The command flag must stay held; letting it go stops the panning, but the move lasts until
    // the release.
    if (!commande(event->modifiers()) || !siInitieDeplacement_ || !siDeplacementPropre(viewer_) || !tlineType_)
        return;
    siMouseDragged_ = true;
    const double w = largeur();
    if (w >= 2) {
        // Measured from the last event, so each step adds only the new motion.
        const double dx = pointDansLeStrip(event->scenePosition()).x() - pointDansLeStrip(locationInWindow_).x();
        // The date under the pointer stays under it.
        const double d = -dx * tlineType_->lenght() / (w - 1);
        // Example: width 401, length 800, dx 10 gives d = -20 for both edges, so the range slides
        // back under the pointer by the 10 points it moved.
        viewer_.userPlaceRulerOffsetIn(d, d);
        viewer_.displayRuler();
    }
    // Updated even when the strip is too narrow to pan, so a later step does not add the skipped
    // motion.
    locationInWindow_ = event->scenePosition();
}

void ZEVTlineView::rightMouseUp(QMouseEvent*)
{
    siMouseDragged_ = false;
    terminerMonMouvement();
}

// ---------------------------------------------------------------------------------------------
// The wheel

bool ZEVTlineView::initierMouvementDeLaRoue()
{
    siInitieScrollWheel_ = viewer_.userInitieDeplacementCurseur();
    // The move's number is kept so that later events can see whether another party ended it.
    mouvementDeLaRoue_ = siInitieScrollWheel_ ? viewer_.mouvementEnCours() : 0;
    return siInitieScrollWheel_;
}

bool ZEVTlineView::siMouvementDeLaRoue() const
{
    return mouvementDeLaRoue_ != 0 && viewer_.mouvementEnCours() == mouvementDeLaRoue_;
}

void ZEVTlineView::oublierUneRoueInterrompue()
{
    // A gesture whose move another party ended (an animation's cancel) is over: the next event
    // begins another.
    if (siInitieScrollWheel_ && !siMouvementDeLaRoue()) {
        Scheduler::shared().cancel(this, kScrollWheelStop);
        scrollWheelStop();
    }
}

void ZEVTlineView::scrollWheel(QWheelEvent* event)
{
    oublierUneRoueInterrompue();
    if (!siInitieScrollWheel_) {
        if (ZEVRulerViewbarServices* b = bar())
            b->setClickPositionForDisplay(9);
        initierMouvementDeLaRoue();
        if (siInitieScrollWheel_) {
            ZEVFrontViewerServices* f = front();
            siRow_ = f && f->siNbOfRows();
            // The rows flag inverts the command flag: with rows shown and command held, siCmd_ is
            // false.
            siCmd_ = siRow_ != commande(event->modifiers());
        }
    }
    if (siInitieScrollWheel_)
        scrollWheelRuler(event);
    else
        viewer_.scrollWheelWithEvent(event);
}

void ZEVTlineView::scrollWheelRuler(QWheelEvent* event)
{
    const double s = events::invertedFactor(*event);
    const double k = viewer_.rulerRatio();
    const events::WheelDeltas delta = events::wheelDeltas(*event);
    // The vertical delta zooms at ten times the rate at which the horizontal delta pans.
    const double z = s * delta.y * k * 10.0;
    const double pan = -s * delta.x * k;
    siCmd_ = siRow_ != commande(event->modifiers());
    pointerXInWindow_ = event->scenePosition().x();
    double a = 0.5;
    // The anchor is the pointer when siCmd_ is set, otherwise the active cursor's place on the
    // strip, and the middle when there is neither.
    if (siCmd_) {
        const double f = width();
        // The window x of the pointer is divided by the strip's width.
        a = f > 0 ? pointerXInWindow_ / f : 0.5;
    } else if (KELICurseur* c = viewer_.actifCurseur(); c && tlineType_) {
        a = tlineType_->relativeCoordinateForDate(c->now());
    }
    // Clamped so a cursor off the range still anchors at an edge. Example: a = 0.25 and z = 40
    // give 10 to the in-edge and -30 to the out-edge, 40 in all, split one to three about the
    // anchor.
    a = std::clamp(a, 0.0, 1.0);
    // The span shrinks by z with the date at the anchor kept in place; the pan moves both edges.
    viewer_.userPlaceRulerOffsetIn(a * z + pan, pan - (1 - a) * z);
    viewer_.displayRuler();
    // Each event pushes back the gesture's end.
    rearmerScrollWheelStop();
}

void ZEVTlineView::rearmerScrollWheelStop()
{
    Scheduler::shared().cancel(this, kScrollWheelStop);
    // Only the last event's timer survives, so the gesture ends 0.3 seconds after its last event.
    Scheduler::shared().perform(this, kScrollWheelStop, kWheelStopDelay, [this] { scrollWheelStop(); }, true);
}

void ZEVTlineView::scrollWheelWithFromBox(QWheelEvent* event) { scrollWheelBox(event, Boite::From); }
void ZEVTlineView::scrollWheelWithPeriodBox(QWheelEvent* event) { scrollWheelBox(event, Boite::Period); }
void ZEVTlineView::scrollWheelWithUntilBox(QWheelEvent* event) { scrollWheelBox(event, Boite::Until); }

void ZEVTlineView::scrollWheelBox(QWheelEvent* event, Boite boite)
{
    // A null event does nothing, not even the reset of an interrupted gesture.
    if (!event)
        return;
    oublierUneRoueInterrompue();
    if (!siInitieScrollWheel_) {
        // The strip's codes, then the bar's: 0 and 7 the in-edge, 1 and 8 the out-edge, 4 and 9
        // the whole range.
        setClickPositionForDisplay(boite == Boite::From ? 0 : boite == Boite::Until ? 1 : 4);
        if (ZEVRulerViewbarServices* b = bar())
            b->setClickPositionForDisplay(boite == Boite::From ? 7 : boite == Boite::Until ? 8 : 9);
        initierMouvementDeLaRoue();
    }
    // A refused gesture leaves the event unaccepted, for the caller to pass on.
    if (!siInitieScrollWheel_)
        return;
    event->accept();
    const double s = events::invertedFactor(*event);
    const double k = viewer_.rulerRatio();
    const events::WheelDeltas delta = events::wheelDeltas(*event);
    // With s·dy·k = 5, the From box moves the in-edge by +5 and the Until box the out-edge by -5,
    // so the same wheel motion narrows the range from either side.
    if (boite == Boite::From) {
        viewer_.userPlaceRulerOffsetIn(s * delta.y * k, 0);
    } else if (boite == Boite::Until) {
        viewer_.userPlaceRulerOffsetIn(0, -s * delta.y * k);
    } else {
        const double z = s * delta.y * k * 10.0;
        const double pan = -s * delta.x * k;
        // Under the cursor's box the command flag anchors the zoom at the Now cursor instead of
        // the active one.
        KELICurseur* c = commande(event->modifiers()) ? viewer_.nowCurseur() : viewer_.actifCurseur();
        const double a = c && tlineType_ ? std::clamp(tlineType_->relativeCoordinateForDate(c->now()), 0.0, 1.0) : 0.5;
        viewer_.userPlaceRulerOffsetIn(a * z + pan, pan - (1 - a) * z);
    }
    viewer_.displayRuler();
    rearmerScrollWheelStop();
}

void ZEVTlineView::scrollWheelStop()
{
    setClickPositionForDisplay(ZEVTlineCurseurView::kNone);
    siCmd_ = false;
    // The wheel's move is the strip's own: the stop ends nothing else.
    const bool mien = siInitieScrollWheel_ && siMouvementDeLaRoue();
    // Cleared before the viewer is told, so a stop reached from inside that call finds no gesture.
    siInitieScrollWheel_ = false;
    mouvementDeLaRoue_ = 0;
    if (mien)
        viewer_.userTermineDeplacementCurseur();
}

// ---------------------------------------------------------------------------------------------
// Keys

void ZEVTlineView::keyDown(QKeyEvent* event)
{
    const events::KeyInfo key = events::keyInfo(*event);
    // The modifier keys themselves go on to the window, which follows them.
    if (key.characters.isEmpty()) {
        event->ignore();
        return;
    }
    ZEVSpaceController& space = viewer_.spaceController();
    ZEVFrontViewerServices* f = front();
    ZEVTlineKeyState state;
    state.searchActive = space.siSearchActif();
    int mode = f ? f->frontMode() : ZEVFrontModeIcons;
    // Filter mode with no selected filter items counts as mode 0 when looking up item views.
    if (mode == ZEVFrontModeFilters && !(f && f->siSelectedFilterItems()))
        mode = 0;
    ZEVCursorDesk* desk = space.deskForCurseur(space.actifCurseur());
    // Item views take keys only when the front layer has focus and the active cursor's desk shows
    // at least one of them.
    state.itemViewsTakeKeys = f && f->siFocus() && desk && desk->visibleItemViewCount(mode) > 0;
    state.lasso = f && f->siLasso();
    if (f) {
        state.releasingItems = f->siReleasingSelectedItems();
        state.recallingItems = f->siRecallingSelectedItems();
        state.recallingNowItems = f->siRecallingNowSelectedItems();
    }
    using A = ZEVTlineKeyAction;
    // The key table decides the action from the key and this state; the switch below only carries
    // it out.
    const A action = tlineKeyDown(key, state);
    auto menu = [&](ZEVSpaceMenuAction a) { space.host().menuAction(a); };
    auto appel = [&](void (ZEVFrontViewerServices::*op)()) {
        if (f)
            (f->*op)();
    };
    switch (action) {
    case A::Default:
        // Escape is the strip's step back; every other key goes on to the window.
        if (event->key() == Qt::Key_Escape) {
            appel(&ZEVFrontViewerServices::userStepBack);
            break;
        }
        // Ignored keys go on to the parent widget.
        event->ignore();
        return;
    case A::Nothing:
        break;
    case A::HistoryNext:
        space.menuHistoryNext();
        break;
    case A::HistoryPrevious:
        space.menuHistoryPrevious();
        break;
    case A::ItemView: {
        // The key goes to the last visible item view through its scene; with no view, or a view
        // outside any scene, it is dropped but still accepted.
        ZEVItemViewerForDesks* items = desk ? desk->itemViewerServices() : nullptr;
        const std::vector<ZEVItemViewForDesks*> vues =
            items ? items->visibleItemViewsForMode(mode) : std::vector<ZEVItemViewForDesks*>{};
        QGraphicsItem* dernier = vues.empty() ? nullptr : vues.back()->graphicsItem();
        if (dernier && dernier->scene())
            dernier->scene()->sendEvent(dernier, event);
        break;
    }
    case A::ChannelUp:
        menu(ZEVSpaceMenuAction::ChannelUp);
        break;
    case A::ChannelDown:
        menu(ZEVSpaceMenuAction::ChannelDown);
        break;
    case A::GotoPrevious:
        menu(ZEVSpaceMenuAction::GotoPrevious);
        break;
    case A::GotoNext:
        menu(ZEVSpaceMenuAction::GotoNext);
        break;
    case A::SpaceCleanPrevious:
        menu(ZEVSpaceMenuAction::SpaceCleanPrevious);
        break;
    case A::SpaceCleanNext:
        menu(ZEVSpaceMenuAction::SpaceCleanNext);
        break;
    case A::SelectPrevious:
        appel(&ZEVFrontViewerServices::userSelectPrevious);
        break;
    case A::SelectNext:
        appel(&ZEVFrontViewerServices::userSelectNext);
        break;
    case A::Filter:
        appel(&ZEVFrontViewerServices::menuActionFilter);
        break;
    case A::ToggleQL:
        appel(&ZEVFrontViewerServices::userToggleQL);
        break;
    case A::StepBack:
        appel(&ZEVFrontViewerServices::userStepBack);
        break;
    case A::RecallNow:
        appel(&ZEVFrontViewerServices::userRecallNow);
        break;
    case A::RecallSearch:
        appel(&ZEVFrontViewerServices::userRecallSearch);
        break;
    case A::RetainNow:
        appel(&ZEVFrontViewerServices::userRetainNow);
        break;
    case A::RetainSearch:
        appel(&ZEVFrontViewerServices::userRetainSearch);
        break;
    case A::ReleaseNow:
        appel(&ZEVFrontViewerServices::userReleaseNow);
        break;
    case A::ReleaseSearch:
        appel(&ZEVFrontViewerServices::userReleaseSearch);
        break;
    case A::ForgetNow:
        appel(&ZEVFrontViewerServices::userForgetNow);
        break;
    case A::ForgetSearch:
        appel(&ZEVFrontViewerServices::userForgetSearch);
        break;
    case A::CleanAll:
        appel(&ZEVFrontViewerServices::userSpaceCleanAll);
        break;
    case A::CleanAndRecall:
        appel(&ZEVFrontViewerServices::userSpaceCleanAndRecall);
        break;
    case A::CleanAndRecallBack:
        appel(&ZEVFrontViewerServices::userSpaceCleanAndRecallBack);
        break;
    case A::CleanAndReplace:
        appel(&ZEVFrontViewerServices::userSpaceCleanAndReplace);
        break;
    case A::HomeTimePreset:
        // The preset number is passed on as it stands.
        viewer_.userChangePresetWithStampInt(2000009);
        break;
    case A::SelectAll: {
        // A made-up Ctrl+A press reaches the parent as if typed there.
        QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        if (QWidget* p = parentWidget())
            QApplication::sendEvent(p, &ctrlA);
        break;
    }
    }
    // Every action but Default's fall-through is accepted, Nothing included, so the window never
    // sees those keys.
    event->accept();
}

void ZEVTlineView::keyUp(QKeyEvent* event)
{
    const events::KeyInfo key = events::keyInfo(*event);
    // Releasing a numeric-pad key ends any move this strip began.
    if (events::hasFlag(key.flags, keys::kNumericPadFlag)) {
        terminerMonMouvement();
        // Arrows and keys with several characters stop at the strip; other releases go on to the
        // parent.
        if (key.characters.size() > 1 || (!key.characters.isEmpty() && events::isArrowCharacter(key.characters.at(0)))) {
            event->accept();
            return;
        }
    }
    event->ignore();
}

// ---------------------------------------------------------------------------------------------
// Drags over the strip: nothing is ever dropped on it

void ZEVTlineView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only files and Objects are followed; any other drag is refused, and its moves and leave
    // never come here.
    if (!siObjetsOuFichiers(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepted so that the moves and the leave come, with no operation: the strip takes nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // Window coordinates, like those of dragMoveEvent.
    dragLocation_ = QPointF(mapTo(window(), event->position().toPoint()));
    Scheduler::shared().cancel(this, kStartDraggingUpdate);
    // The Search cursor starts following only after the drag has stayed this long over the strip.
    Scheduler::shared().perform(this, kStartDraggingUpdate, kDragFollowDelay, [this] { startDraggingUpdate(); }, true);
    // Repeated enters of one drag pass the same number.
    viewer_.spaceController().draggingSessionStartedWithInteger(numeroDuDrag(event->mimeData()));
}

void ZEVTlineView::startDraggingUpdate()
{
    // Set even when nothing else happens here; dragUpdated also needs a move of the strip's own
    // and Search active.
    siStartDraggingUpdate_ = true;
    // While the strip already holds its own move, or the viewer refuses moves, nothing changes and
    // the ruler is not redisplayed.
    if ((siInitieDeplacement_ && siDeplacementPropre(viewer_)) || !viewer_.siAccepteDeplacement())
        return;
    KELICurseur* now = viewer_.nowCurseur();
    KELICurseur* search = viewer_.searchCurseur();
    ZEVTlineCurseurViewServices* nowView = viewer_.curseurViewForCurseur(now);
    auto* nowVue = dynamic_cast<ZEVTlineCurseurView*>(nowView);
    // A drag over the Now cursor's view makes Now active and begins no move, so the drag's later
    // moves change nothing.
    if (nowVue && nowVue->siContainsPoint(dragLocation_)) {
        if (viewer_.actifCurseur() == search)
            viewer_.userChangeActifCurseur(now);
    } else if (search) {
        // Read before activerSearch changes the active cursor.
        const auto d = dateAtX(pointDansLeStrip(dragLocation_).x());
        activerSearch();
        if (ZEVRulerViewbarServices* b = bar())
            b->setClickPositionForDisplay(ZEVTlineCurseurView::kWholeContext);
        // A refused move leaves the drag without a cursor to move.
        siInitieDeplacement_ = initierDeplacementPropre(viewer_);
        if (siInitieDeplacement_ && d)
            viewer_.userPlaceCurseurToDate(*d);
    }
    viewer_.displayRuler();
    if (ZEVFrontViewerServices* f = front())
        f->forgetDraggingLego();
}

void ZEVTlineView::dragMoveEvent(QDragMoveEvent* event)
{
    dragUpdated(QPointF(mapTo(window(), event->position().toPoint())));
    // Ignored, so no drop is ever offered.
    event->ignore();
}

void ZEVTlineView::dragUpdated(const QPointF& p)
{
    dragLocation_ = p;
    // Only the strip's own move, with Search active and the follow delay passed, is driven by the
    // drag.
    if (!siStartDraggingUpdate_ || !siInitieDeplacement_ || !siDeplacementPropre(viewer_) ||
        viewer_.actifCurseur() != viewer_.searchCurseur())
        return;
    const double f = width();
    // A strip of zero width is skipped, which also avoids the division by zero.
    if (!(f > 0))
        return;
    // The window x is divided by the strip's width. Example: width 400 and x 390 give r = 0.975,
    // so the call gets (0.95 - 0.975)·400 = -10; x 4 gives r = 0.01 and +16.
    const double r = p.x() / f;
    if (r > 1 - kZoneDrag) {
        viewer_.userBougeCurseurEtRulerOffset((1 - kZoneDrag - r) * f);
    } else if (r < kZoneDrag) {
        viewer_.userBougeCurseurEtRulerOffset((kZoneDrag - r) * f);
    } else {
        // Between the zones the automatic move stops and Search goes straight to the date under
        // the pointer.
        viewer_.userDesactiveBouger();
        if (tlineType_)
            viewer_.userPlaceCurseurToDate(tlineType_->dateForRelativeCoordinate(r));
        viewer_.displayRuler();
    }
}

void ZEVTlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A follow still pending does not fire after the drag has left.
    Scheduler::shared().cancel(this, kStartDraggingUpdate);
    siStartDraggingUpdate_ = false;
    terminerMonMouvement();
    ZEVSpaceController* space = &viewer_.spaceController();
    // On the controller, under the name its next session cancels.
    Scheduler::shared().perform(space, "draggingSessionDidStop", kDragSessionStopDelay,
                                [space] { space->draggingSessionDidStop(); });
    event->accept();
}

void ZEVTlineView::dropEvent(QDropEvent* event)
{
    // No drop is ever taken, so the drag ends with no operation.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    Scheduler::shared().cancel(this, kStartDraggingUpdate);
    siStartDraggingUpdate_ = false;
    terminerMonMouvement();
    // A drop ends the session at once, not after the delay a leave waits.
    viewer_.spaceController().draggingSessionDidStop();
}

} // namespace tallomer
