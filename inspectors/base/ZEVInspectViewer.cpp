/*
 * Base inspector controller: it builds the kind's panel on first use, wires its buttons and finds
 * the main-menu actions by their "tag" property, then slides the panel in and out with
 * scheduler-timed steps. showInspectView sets a target through moveToRect, which chains slideStep
 * calls. A separately scheduled open-done or hide-done call clears the running flag and settles
 * the focus. Every scheduled task is keyed by name on this object, so a newer request cancels the
 * pending one of the same or opposite kind. The Escape step tries, in order, the table's selected
 * interval, the ruler, and then the front mode's selections.
 */
#include "inspectors/base/ZEVInspectViewer.h"

#include "engine/KELICurseur.h"
#include "inspectors/base/ZEVInspectClass.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "platform/sound/Sound.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// A null action, or one without the property, reads as tag 0.
long tagOf(const QAction* a) { return a ? long(a->property("tag").toLongLong()) : 0; }

// The first item of that tag among the actions, looking into their submenus too.
QAction* chercher(const QList<QAction*>& actions, long tag)
{
    // All direct actions are tried before any submenu, so a match at this level wins over a nested
    // one; separators never match.
    for (QAction* a : actions)
        if (!a->isSeparator() && tagOf(a) == tag)
            return a;
    for (QAction* a : actions)
        if (QMenu* m = a->menu())
            if (QAction* found = chercher(m->actions(), tag))
                return found;
    return nullptr;
}

// Looks at this level only, and only at actions that carry a menu.
QMenu* sousMenu(const QList<QAction*>& actions, long tag)
{
    for (QAction* a : actions)
        if (tagOf(a) == tag && a->menu())
            return a->menu();
    return nullptr;
}

// Null when any link of the chain is missing, and then showInspectView shows nothing.
QWidget* canvasViewport(ZEVSpaceController& space)
{
    ZEVSpaceWindow* w = space.spaceWindow();
    return w && w->spaceView() && w->spaceView()->deskCanvas() ? w->spaceView()->deskCanvas()->viewport() : nullptr;
}

} // namespace

// The Channel, cursors and desk viewer are read from the Space once here. actifCurseurDidChange
// and channelDidChangeWithIdentityInt refresh them later.
ZEVInspectViewer::ZEVInspectViewer(ZEVSpaceController& space, KELId entityInt)
    : ZEVEntityViewer(entityInt), space_(space), currentChannelInt_(space.currentChannelInt()),
      tlCurseur_(space.tlCurseur()), actifCurseur_(space.actifCurseur()),
      deskViewer_(space.deskViewerForCurseur(space.actifCurseur()))
{
}

ZEVInspectViewer::~ZEVInspectViewer()
{
    // Pending slide steps and done-callbacks capture this, so they are cancelled before the object
    // goes.
    Scheduler::shared().cancelAll(this);
    // data() is null when the canvas already deleted the panel; deleting null does nothing.
    delete inspectView_.data();
}

ZEVFrontViewerServices* ZEVInspectViewer::frontViewer() const { return space_.frontViewer(); }

ZEVContextViewerServices* ZEVInspectViewer::contextViewer() const { return space_.contextViewer(); }

void ZEVInspectViewer::beep() { Sound::shared().beep(); }

ZEVInspectView* ZEVInspectViewer::inspectView()
{
    if (!inspectView_) {
        // When the kind gives no panel, nothing is kept, and the next call asks again.
        std::unique_ptr<ZEVInspectView> v = creerInspectView();
        if (!v)
            return nullptr;
        inspectView_ = v.release();
        // Runs only after the assignment, because awakeFromNib reads inspectView_.
        awakeFromNib();
    }
    return inspectView_;
}

void ZEVInspectViewer::awakeFromNib()
{
    capturerLesMenus();
    ZEVInspectView* v = inspectView_;
    QObject::connect(v->btnClose(), &QAbstractButton::clicked, this, [this] { buttonInspectCancel(); });
    QObject::connect(v->btnAdd(), &QAbstractButton::clicked, this, [this] { btnInspectAdd(); });
    QObject::connect(v->btnFind(), &QAbstractButton::clicked, this, [this] { btnInspectFind(); });
    QObject::connect(v->btnEntity(), &QAbstractButton::clicked, this, [this] { btnEntity(); });
    QObject::connect(v->btnGotoPrevious(), &QAbstractButton::clicked, this, [this] { btnInspectPrevious(); });
    QObject::connect(v->btnGotoNext(), &QAbstractButton::clicked, this, [this] { btnInspectNext(); });
    // The model of a kind that shows rows answers the table; until then the table has none.
    ZEVInspectTableView* table = v->inspectTableView();
    table->setZevClass(dynamic_cast<ZEVTableViewClass*>(inspectClass()));
    table->typeSelect()->attach(v->searchField(), v->btnFind());
    construireLesMenus();
}

void ZEVInspectViewer::capturerLesMenus()
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    // Without a window or menu bar, every captured item keeps its former value.
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return;
    const QList<QAction*> top = bar->actions();
    QMenu* edit = sousMenu(top, 3);
    QMenu* object = sousMenu(top, 4);
    QMenu* spaces = sousMenu(top, 9);
    // The Handle submenu hangs inside the Object menu under tag 4333, the same tag MacHandle uses
    // to find its own action.
    QMenu* handle = object ? sousMenu(object->actions(), 4333) : nullptr;
    struct Place {
        MenuItem item;
        QMenu* menu;
        long tag;
    };
    const Place places[] = {
        {MacCut, edit, 100},
        {MacCopy, edit, 101},
        {MacRecallNow, edit, 6},
        {MacRetainNow, edit, 65},
        {MacReleaseNow, edit, 62},
        {MacForgetNow, edit, 63},
        {MacRecallSearch, edit, 4},
        {MacRetainSearch, edit, 5},
        {MacReleaseSearch, edit, 2},
        {MacForgetSearch, edit, 3},
        {MacOpen, object, 1},
        {MacAdd, object, 31},
        {MacFilter, object, 7},
        {MacHandle, object, 4333},
        {MacMoveTo, handle, 21},
        {MacMoveToSpace, handle, 20},
        {MacCopyTo, handle, 23},
        {MacCopyToSpace, handle, 22},
        {MacDuplicateTo, handle, 25},
        {MacDuplicateToSpace, handle, 24},
        {MacShowOriginal, handle, 60},
        {MacCleanAll, spaces, 40},
        {MacCleanAndRecall, spaces, 41},
        {MacCleanAndRecallBack, spaces, 44},
        {MacCleanAndReplace, spaces, 43},
    };
    // Each slot is written on every capture, so an item the menus no longer have becomes null; the
    // QPointer also clears itself if the action is deleted.
    for (const Place& p : places)
        menuItems_[std::size_t(p.item)] = p.menu ? chercher(p.menu->actions(), p.tag) : nullptr;
}

QAction* ZEVInspectViewer::menuItem(MenuItem item) const
{
    // An out-of-range item gives null instead of reading past the array.
    return item >= 0 && item < MenuItemCount ? menuItems_[std::size_t(item)].data() : nullptr;
}

bool ZEVInspectViewer::siTextSearching() const
{
    ZEVInspectView* v = inspectView_;
    return v && v->inspectTableView()->siTextSearching();
}

bool ZEVInspectViewer::siFirstResponder() const
{
    ZEVInspectView* v = inspectView_;
    // A hidden or never-built panel never claims the commands.
    if (!v || !v->isVisible())
        return false;
    QWidget* focus = v->window()->focusWidget();
    return focus == v->inspectTableView() || siTextSearching() ||
           (qobject_cast<QMenuBar*>(focus) && v->inspectTableView()->siPreteeALaBarre());
}

void ZEVInspectViewer::setFirstResponder()
{
    if (ZEVInspectView* v = inspectView_)
        v->inspectTableView()->setFocus(Qt::OtherFocusReason);
}

void ZEVInspectViewer::setNbOfSelectedRows(quint64 count)
{
    // The count text is redrawn from the new value at once.
    nbOfSelectedRows_ = count;
    majInspectField();
}

void ZEVInspectViewer::raise()
{
    if (ZEVInspectView* v = inspectView_)
        v->raise();
}

// ---------------------------------------------------------------------------------------------
// The slide

void ZEVInspectViewer::showInspectView(bool show)
{
    if (!show) {
        ZEVInspectView* v = inspectView_;
        // Closing a panel that is already closed, or was never built, does nothing.
        if (!siShowInspectView_ || !v)
            return;
        v->btnClose()->setState(kZEVStateOff);
        QRectF r = v->frame();
        // The panel keeps its frame and only drops its top to 20 points under the front area's
        // height; for a front height of 600 the top goes to 580.
        r.moveTop(v->frontFrame().height() - 20);
        moveToRect(r, kSlideDuration);
        siAnimationInspectViewRuns_ = true;
        siShowInspectView_ = false;
        // A pending open-done would focus the panel again after it left, so it is cancelled.
        Scheduler::shared().cancel(this, "openInspectViewAnimationDone");
        Scheduler::shared().perform(this, "hideInspectViewAnimationDone", kHideDoneDelay,
                                    [this] { hideInspectViewAnimationDone(); });
        return;
    }
    // Opening builds the panel if needed.
    ZEVInspectView* v = inspectView();
    QWidget* canvas = canvasViewport(space_);
    if (!v || !canvas)
        return;
    // An open panel only comes forward and takes the focus; no new slide starts.
    if (siShowInspectView_) {
        raise();
        setFirstResponder();
        return;
    }
    if (siAnimationInspectViewRuns_) {
        // A close slide runs: it turns back from where the panel stands.
        raise();
    } else {
        // The panel is hung on the canvas and jumps to its closed rect, so the slide always starts
        // from there.
        if (v->parentWidget() != canvas)
            v->setParent(canvas);
        moveToRect(v->closedRect(), 0);
        v->show();
        raise();
    }
    moveToRect(v->openedRect(), kSlideDuration);
    siAnimationInspectViewRuns_ = true;
    siShowInspectView_ = true;
    // The open-done comes at 0.7 s, after the 0.6 s slide. Cancelling the hide-done keeps a
    // reversed close from hiding the reopened panel.
    Scheduler::shared().cancel(this, "hideInspectViewAnimationDone");
    Scheduler::shared().perform(this, "openInspectViewAnimationDone", kOpenDoneDelay,
                                [this] { openInspectViewAnimationDone(); });
}

void ZEVInspectViewer::openInspectViewAnimationDone()
{
    siAnimationInspectViewRuns_ = false;
    ZEVInspectView* v = inspectView_;
    if (!v)
        return;
    // The Add button is enabled only once the panel stands open.
    v->btnAdd()->setEnabled(true);
    // While the type-select field is in use, the focus stays with it.
    if (!siTextSearching())
        setFirstResponder();
    if (ZEVFrontViewerServices* f = frontViewer())
        f->displayAllInspectView();
    v->update();
    if (ZEVContextViewerServices* c = contextViewer())
        c->majContextButtons();
}

void ZEVInspectViewer::hideInspectViewAnimationDone()
{
    siAnimationInspectViewRuns_ = false;
    ZEVInspectView* v = inspectView_;
    if (!v)
        return;
    // Read before hide(), since hiding the panel moves the focus.
    const bool avaitLeFocus = v->window()->focusWidget() == v->inspectTableView() || siTextSearching();
    v->hide();
    // The focus goes to the panel now on top, else to the desk.
    QWidget* canvas = v->parentWidget();
    ZEVInspectView* dessus = nullptr;
    if (canvas) {
        const QObjectList enfants = canvas->children();
        // The canvas's children are walked from last to first, and raise() puts a widget last, so
        // the first visible ZEVInspectView found is the topmost; other visible widgets are passed
        // over.
        for (auto it = enfants.rbegin(); it != enfants.rend() && !dessus; ++it)
            if (auto* autre = qobject_cast<QWidget*>(*it); autre && autre->isVisible())
                dessus = dynamic_cast<ZEVInspectView*>(autre);
    }
    if (dessus)
        dessus->viewer().setFirstResponder();
    else if (avaitLeFocus && canvas && canvas->parentWidget())
        canvas->parentWidget()->setFocus(Qt::OtherFocusReason);
    if (ZEVContextViewerServices* c = contextViewer())
        c->majContextButtons();
}

void ZEVInspectViewer::moveToRect(const QRectF& rect, double duration)
{
    ZEVInspectView* v = inspectView_;
    if (!v)
        return;
    // A slide under way stops wherever its last frame put it; the new slide starts from there.
    Scheduler::shared().cancel(this, "slideStep");
    if (duration <= 0) {
        // A jump lets go of the desk kept drawn for a slide.
        slideBeneath_.reset();
        v->superSetFrame(rect);
        return;
    }
    if (ZEVSpaceWindow* w = space_.spaceWindow(); w && w->spaceView() && w->spaceView()->deskCanvas())
        slideBeneath_ = w->spaceView()->deskCanvas()->holdBeneath();
    slideFrom_ = v->frame();
    slideTo_ = rect;
    // 0.6 s at 60 frames a second gives 36 steps; a very short duration still gives one.
    slideSteps_ = std::max(1, int(std::lround(duration * kSlideRate)));
    slideStart_ = Scheduler::shared().time();
    // slideStart_ is the reference slideStep uses to catch up with missed frames.
    Scheduler::shared().perform(this, "slideStep", 1.0 / kSlideRate, [this] { slideStep(1); });
}

void ZEVInspectViewer::headerViewsHeightDidChange(double duration)
{
    // An open panel follows a change in the header views' height in one of three ways, depending
    // on what it is doing.
    ZEVInspectView* v = inspectView_;
    // A closing panel leaves upwards whatever the header views do.
    if (!v || !siShowInspectView_ || !v->parentWidget())
        return;
    if (v->clickPosition() != ZEVInspectZoneNone) {
        // The press moving the panel goes on from the rehung frame; its release keeps it.
        v->superSetFrame(ZEVInspectGeometry::rehung(v->metrics(), v->frame(), v->frontFrame()));
        return;
    }
    if (Scheduler::shared().isPending(this, "slideStep")) {
        // The opening slide under way ends at the new place.
        slideTo_ = v->openedRect();
        return;
    }
    // A panel at rest glides to its new place; frontAreaDidResize passes 0, so it jumps.
    moveToRect(v->openedRect(), duration);
}

void ZEVInspectViewer::slideStep(int step)
{
    ZEVInspectView* v = inspectView_;
    if (!v) {
        // Without a panel, the chain stops and the desk is no longer held.
        slideBeneath_.reset();
        return;
    }
    // The step the slide has reached by now, at least the next: a frame held back by a busy
    // window (a desk of thousands of Objects repainted under the panel) shows the panel where its
    // slide stands, so that it is in place when its opening is done rather than a late frame
    // behind for each one missed.
    const double atteint = std::floor((Scheduler::shared().time() - slideStart_) * kSlideRate + 1e-6);
    // Example: 36 steps with 0.25 s gone gives atteint 15, so a call for step 5 draws step 15;
    // atteint never goes past the last step. The 1e-6 keeps a time just below a whole step from
    // being floored one step short.
    step = std::max(step, int(std::min<double>(atteint, slideSteps_)));
    const double t = std::min(1.0, double(step) / slideSteps_);
    // Slow at both ends, as the platform's animations go.
    const double e = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    // With t = 0.25 the curve gives e = 0.125, and with t = 0.75 it gives 0.875. Each of x, y,
    // width and height moves that far from slideFrom_ toward slideTo_.
    auto lerp = [e](double a, double b) { return a + (b - a) * e; };
    v->setFrame(QRectF(lerp(slideFrom_.x(), slideTo_.x()), lerp(slideFrom_.y(), slideTo_.y()),
                       lerp(slideFrom_.width(), slideTo_.width()), lerp(slideFrom_.height(), slideTo_.height())));
    // The next step is scheduled only until the last one; the last step releases the held desk.
    if (step < slideSteps_)
        Scheduler::shared().perform(this, "slideStep", 1.0 / kSlideRate, [this, step] { slideStep(step + 1); });
    else
        slideBeneath_.reset();
}

void ZEVInspectViewer::tableFocusDidChange()
{
    // The front viewer is told before the panel repaints.
    if (ZEVFrontViewerServices* f = frontViewer())
        f->entityWillChange();
    if (ZEVInspectView* v = inspectView_)
        v->update();
    ZEVContextViewerServices* c = contextViewer();
    if (!c)
        return;
    // Cancelling first and then scheduling collapses a burst of focus changes into one refresh of
    // the toggle bar, 0.1 s after the last.
    Scheduler::shared().cancel(c, "majContextButtons");
    // Keyed on the bar, which cancels it when it goes.
    Scheduler::shared().perform(c, "majContextButtons", 0.1, [c] { c->majContextButtons(); });
}

void ZEVInspectViewer::searchingDidFinish() { setFirstResponder(); }

void ZEVInspectViewer::fermerParLaBarre()
{
    // The toggle bar closes this panel's Entity by the kind's number.
    if (ZEVContextViewerServices* c = contextViewer())
        c->fermerEntityWithInt(entityInt());
}

void ZEVInspectViewer::fermerEtDecocher()
{
    fermerParLaBarre();
    decocherDansLeMenu();
}

// ---------------------------------------------------------------------------------------------
// Notices and defaults

void ZEVInspectViewer::displayInspectView()
{
    // A panel never built has nothing to redraw; the notice never builds one.
    if (inspectView_)
        inspectView_->displayInspectView();
}

void ZEVInspectViewer::actifCurseurDidChange()
{
    actifCurseur_ = space_.actifCurseur();
    // The desk viewer follows the newly active cursor; the model and the table are then told of
    // the cursor.
    deskViewer_ = space_.deskViewerForCurseur(actifCurseur_);
    if (ZEVInspectClass* model = inspectClass())
        model->actifCurseurDidChangeForCurseur(actifCurseur_);
    if (ZEVInspectView* v = inspectView_) {
        v->inspectTableView()->setActifCurseur(actifCurseur_);
        v->update();
    }
}

void ZEVInspectViewer::channelDidChangeWithIdentityInt(KELId identityInt)
{
    // 0: only the list of Channels changed; the current one stays.
    if (identityInt)
        currentChannelInt_ = identityInt;
}

void ZEVInspectViewer::userAdd()
{
    // The button's clicked signal runs btnInspectAdd, as wired in awakeFromNib; nothing happens
    // before the panel exists.
    if (ZEVInspectView* v = inspectView_)
        v->btnAdd()->click();
}

void ZEVInspectViewer::menuInspectFind()
{
    // Unlike userAdd, this builds the panel when needed.
    ZEVInspectView* v = inspectView();
    if (!v)
        return;
    ZEVInspectTableView* table = v->inspectTableView();
    if (table->siTextSearching()) {
        table->hideSearchField();
        // After the field is hidden, the table takes the focus back.
        setFirstResponder();
    } else {
        table->showSearchField();
    }
    v->update();
}

// ---------------------------------------------------------------------------------------------
// The Escape step

bool ZEVInspectViewer::deselectLego()
{
    ZEVInspectView* v = inspectView_;
    // False when the panel was never built.
    return v && v->inspectTableView()->deselectLego();
}

void ZEVInspectViewer::inspectStepBack()
{
    ZEVFrontViewerServices* front = frontViewer();
    // Modes: 0 Icon, 1 Title, 2 Filter, 3 Link. Without a front viewer the mode reads as 0.
    const int mode = front ? front->frontMode() : 0;
    if (deselectLego())
        return;
    // With the Search cursor active, the step always ends at the ruler, whatever stepBackRuler
    // did.
    const bool siSearch = space_.actifCurseur() && space_.actifCurseur() == space_.searchCurseur();
    if (siSearch) {
        stepBackRuler(true);
        return;
    }
    if (stepBackRuler(false))
        return;
    ZEVSelections& s = space_.selections();
    const bool links = !s.selectedLinks().empty() || !s.selectedNodeItemSet().empty();
    const bool titles = !s.selectedTitleItems().empty();
    const bool filters = !s.selectedFilterItems().empty();
    const bool changing = front && front->isUserChangingFlag();
    switch (mode) {
    // In Icon mode, selected Icons are deselected first. A user change under way ends the step
    // without updating the title. Otherwise the front turns to the mode of what is still selected,
    // in the order Filter, Link, Title; failing those, it closes the header views or beeps.
    case 0:
        if (!s.selectedIconItems().empty())
            userDeselect();
        else if (changing)
            return;
        else if (filters && front)
            front->menuModeFilter();
        else if (links && front)
            front->menuModeLink();
        else if (titles && front)
            front->menuModeTitle();
        else if (front && !front->siHeaderViewsClosed())
            front->closeAllHeaderViews();
        else
            beep();
        space_.majWindowTitle();
        break;
    case 1:
        // Example for the modes below: in Filter mode with no filters, some titles and no links,
        // the front turns to Title mode.
        if (titles)
            s.deselectAllTitles();
        else if (!changing && front)
            links ? front->menuModeLink() : front->menuModeIcon();
        break;
    case 2:
        if (filters)
            s.deselectAllFilters();
        else if (front)
            links ? front->menuModeLink() : titles ? front->menuModeTitle() : front->menuModeIcon();
        break;
    case 3:
        if (links)
            s.deselectAllNodes();
        else if (front)
            titles ? front->menuModeTitle() : front->menuModeIcon();
        break;
    default:
        break;
    }
}

bool ZEVInspectViewer::stepBackRuler(bool siSearch)
{
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    ZEVInspectView* v = inspectView_;
    KELICurseur* actif = space_.actifCurseur();
    // A strip under 2 points wide shows no dates to centre on: nothing moves.
    if (!ruler || !v || !actif || !(ruler->tlineWidth() >= 2))
        return siSearch;
    // The panel's left edge is taken in window coordinates, less the time line's left edge. With a
    // panel at 300, a line at 100 and a table 500 wide, x is 200, and the dates are read at 280
    // and 620, 80 points in from each side.
    const QPointF gauche = v->mapTo(v->window(), QPointF(v->inspectRect().x(), 0));
    const double x = gauche.x() - ruler->tlineViewRect().x();
    const double w = v->inspectTableView()->width();
    const KELDate d1 = ruler->dateForTlinePoint(x + 80);
    const KELDate d2 = ruler->dateForTlinePoint(x + w - 80);
    const KELDate c = actif->now();
    auto recentrer = [&] {
        // When the ruler does not accept a user move, nothing moves and the step does not end
        // there.
        if (!ruler->userInitieDeplacementCurseur())
            return false;
        // The ruler moves by the gap between the cursor's date and the middle of the dates over
        // the panel, so the cursor lands at that middle.
        const double d = c - (d1 + d2) / 2;
        ruler->userPlaceRulerOffsetIn(d, d);
        ruler->userTermineDeplacementCurseur();
        return true;
    };
    if (siSearch) {
        // A Search cursor already over the panel gives way to the Now cursor; otherwise the view
        // is centred on it. Either way the step ends.
        if (d1 <= c && c <= d2) {
            ruler->userChangeActifCurseur(space_.nowCurseur());
            space_.majWindowTitle();
        } else {
            recentrer();
        }
        return true;
    }
    // For other cursors, the step ends only when a cursor outside the range got centred.
    if (c < d1 || c > d2)
        return recentrer();
    return false;
}

} // namespace tallomer
