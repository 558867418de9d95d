// The front viewer's commands on Objects that no inspector takes first: the per-Object display
// options, the stacking order, and delete through the focused inspector or the Icons one.

#include "front/ZEVFrontViewer.h"

#include "desk/model/ZEVItemOptions.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "services/ZEVInspectorServices.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/sound/Sound.h"
#include "runtime/Scheduler.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tallomer {

namespace {

// Carries out front-viewer commands on the views of the active cursor's desk: toggling per-Object
// option bits, animating GIFs, restacking, Delete, Show Original, Go to Now and Swap. Most
// commands pick their targets the same way. They take the hovered view when there is one,
// otherwise every view the item viewer shows for the current front mode, and they beep when that
// leaves nothing. Each target gets a short frame flash through the shared Scheduler, lasting
// kFlash seconds. Delete, Show Original and Swap go first to a focused inspector and fall back to
// the desk or to a viewer looked up by class name.
constexpr double kFlash = 0.5;

// Each view brought to the front in turn, the last on top, with the desk restacked once: one
// restack per view of thousands shown froze the window.
void bringForward(ZEVSpaceController& space, const std::vector<ZEVItemViewForDesks*>& views)
{
    // With an item viewer for the active cursor, the whole list goes in one call. Only without one
    // is each view moved on its own.
    if (ZEVItemViewer* iv = space.itemViewerForCurseur(space.actifCurseur())) {
        iv->orderToFront(views);
        return;
    }
    for (ZEVItemViewForDesks* v : views)
        v->orderToFront();
}

// Each view sent to the back in turn, the last lowest, with the desk restacked once.
void sendBackward(ZEVSpaceController& space, const std::vector<ZEVItemViewForDesks*>& views)
{
    // Same split as bringForward: one call through the item viewer when there is one, otherwise
    // one move per view.
    if (ZEVItemViewer* iv = space.itemViewerForCurseur(space.actifCurseur())) {
        iv->orderToBack(views);
        return;
    }
    for (ZEVItemViewForDesks* v : views)
        v->orderToBack();
}

} // namespace

// Returns the topmost unhidden view under the mouse limit point on the active cursor's desk.
// Returns null when there is no desk or no view covers the point. Views that are not ZEVItemView
// are skipped.
ZEVItemViewForDesks* ZEVFrontViewer::hoveredItemView() const
{
    ZEVDeskViewer* dv = space_.deskViewerForCurseur(space_.actifCurseur());
    if (!dv)
        return nullptr;
    const std::vector<ZEVItemViewForDesks*>& views = dv->itemViewSet();
    // Topmost first: the view drawn last over the others.
    std::vector<ZEVItemView*> shown;
    for (ZEVItemViewForDesks* v : views)
        if (auto* iv = dynamic_cast<ZEVItemView*>(v); iv && !iv->isHidden())
            shown.push_back(iv);
    // Sorted by zValue from high to low, e.g. zValues 1, 3, 2 are checked as 3, 2, 1. stable_sort
    // keeps the set's order among equal zValues, so the earlier view in itemViewSet wins a tie.
    std::stable_sort(shown.begin(), shown.end(), [](ZEVItemView* a, ZEVItemView* b) { return a->zValue() > b->zValue(); });
    for (ZEVItemView* v : shown)
        if (v->siIncludePoint(space_.mouseLimitPoint()))
            return v;
    return nullptr;
}

std::vector<ZEVItemViewForDesks*> ZEVFrontViewer::shownModeViews() const
{
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    // Empty when the active cursor has no item viewer.
    return iv ? iv->visibleItemViewsForMode(currentFrontMode_) : std::vector<ZEVItemViewForDesks*>{};
}

// Shows the view's frame now and schedules showCadreStop on the view, under that name, kFlash
// seconds later.
void ZEVFrontViewer::flash(ZEVItemViewForDesks* view)
{
    view->showCadreStart();
    // A new flash of the same view keeps the frame 0.5 s after the last one.
    Scheduler::shared().cancel(view, "showCadreStop");
    Scheduler::shared().perform(view, "showCadreStop", kFlash, [this, view] {
        // The view may have gone meanwhile: only one the desk still holds is told.
        if (ZEVDeskViewer* dv = space_.deskViewerForCurseur(space_.actifCurseur()); dv && dv->siInItemViewSet(view))
            view->showCadreStop();
    });
}

// Flips `bit` as one switch over all targets: if every target already has it, it is cleared from
// all, otherwise it is added to all. E.g. targets with the bit on, off, on: `all` ends false and
// all three get the bit. With hoveredFirst false the hover is ignored and the shown mode views are
// taken. toFront restacks the targets before they flash.
void ZEVFrontViewer::toggleOption(ZEVItemOption bit, bool hoveredFirst, bool toFront)
{
    std::vector<ZEVItemViewForDesks*> targets;
    if (ZEVItemViewForDesks* h = hoveredFirst ? hoveredItemView() : nullptr)
        targets.push_back(h);
    else
        targets = shownModeViews();
    if (targets.empty()) {
        beep();
        return;
    }
    // `all` starts true and turns false at the first target without the bit. The first loop must
    // finish before anything changes, so the decision reads only the old values.
    bool all = true;
    if (toFront)
        bringForward(space_, targets);
    for (ZEVItemViewForDesks* v : targets) {
        flash(v);
        all = all && siItemOption(v->item(), bit);
    }
    for (ZEVItemViewForDesks* v : targets) {
        if (all)
            clearItemOption(v->item(), bit);
        else
            addItemOption(v->item(), bit);
    }
    for (ZEVItemViewForDesks* v : targets) {
        // The QL icon bit changes the image, refreshed on each of the now and search desks that
        // shows the Object. Any other bit only needs the view repainted.
        if (bit == ZEVOPTION_QL_ICON) {
            // The image changes on both desks.
            for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
                if (ZEVDeskViewer* dv = space_.deskViewerForCurseur(c))
                    if (ZEVItemViewForDesks* w = dv->itemViewForItem(v->item()))
                        w->updateImage();
        } else if (QGraphicsItem* g = v->graphicsItem()) {
            g->update();
        }
    }
}

// Title and QL icon prefer the hovered view. The QL icon leaves the stacking as it is.
void ZEVFrontViewer::userShowTitle() { toggleOption(ZEVOPTION_SHOW_TITLE, true, true); }
void ZEVFrontViewer::userShowQLIcon() { toggleOption(ZEVOPTION_QL_ICON, true, false); }
// Open on Click ignores the hover and always takes every shown mode view.
void ZEVFrontViewer::userOpenOnClick() { toggleOption(ZEVOPTION_OPEN_ON_CLICK, false, true); }

// Turns ANIMATE on for every GIF target when at least one GIF target is still, otherwise turns it
// off for all. Non-GIF targets are flashed but left unchanged. E.g. two GIFs, one animated and one
// still: someStill is true and both end animated.
void ZEVFrontViewer::userAnimate()
{
    std::vector<ZEVItemViewForDesks*> targets;
    if (ZEVItemViewForDesks* h = hoveredItemView())
        targets.push_back(h);
    else
        targets = shownModeViews();
    if (targets.empty()) {
        beep();
        return;
    }
    bool someStill = false;
    for (ZEVItemViewForDesks* v : targets) {
        flash(v);
        someStill = someStill || (siItemOption(v->item(), ZEVOPTION_GIF) && !siItemOption(v->item(), ZEVOPTION_ANIMATE));
    }
    // Only GIF Objects ever change.
    for (ZEVItemViewForDesks* v : targets) {
        KELI* o = v->item();
        if (!siItemOption(o, ZEVOPTION_GIF))
            continue;
        if (someStill)
            addItemOption(o, ZEVOPTION_ANIMATE);
        else
            clearItemOption(o, ZEVOPTION_ANIMATE);
        // Images are refreshed on both the now and search desks, as for the QL icon bit.
        for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
            if (ZEVDeskViewer* dv = space_.deskViewerForCurseur(c))
                if (ZEVItemViewForDesks* w = dv->itemViewForItem(o))
                    w->updateImage();
    }
}

// Targets are the hovered view alone, otherwise the unhidden ZEVItemViews of the shown mode.
// toBack chooses sendBackward over bringForward.
void ZEVFrontViewer::stack(bool toBack)
{
    std::vector<ZEVItemViewForDesks*> targets;
    if (ZEVItemViewForDesks* h = hoveredItemView()) {
        targets.push_back(h);
    } else {
        const std::vector<ZEVItemViewForDesks*> mode = shownModeViews();
        std::vector<ZEVItemView*> shown;
        for (ZEVItemViewForDesks* v : mode)
            if (auto* iv = dynamic_cast<ZEVItemView*>(v); iv && !iv->isHidden())
                shown.push_back(iv);
        // Bottom to top for the front, top to bottom for the back: the targets keep their order.
        std::stable_sort(shown.begin(), shown.end(), [toBack](ZEVItemView* a, ZEVItemView* b) {
            // E.g. to the front with zValues 5, 1, 3: sorted 1, 3, 5 and brought forward in that
            // order, so 5 ends on top and the three keep their relative depth.
            return toBack ? a->zValue() > b->zValue() : a->zValue() < b->zValue();
        });
        targets.assign(shown.begin(), shown.end());
    }
    if (targets.empty()) {
        beep();
        return;
    }
    for (ZEVItemViewForDesks* v : targets)
        flash(v);
    if (toBack)
        sendBackward(space_, targets);
    else
        bringForward(space_, targets);
}

// Offered when a view is hovered or the mode shows at least one view.
bool ZEVFrontViewer::siStackOffert() const { return hoveredItemView() || !shownModeViews().empty(); }

// Takes the same targets as userAnimate and is offered only when one of them is a GIF Object.
bool ZEVFrontViewer::siAnimateOffert() const
{
    std::vector<ZEVItemViewForDesks*> targets;
    if (ZEVItemViewForDesks* h = hoveredItemView())
        targets.push_back(h);
    else
        targets = shownModeViews();
    return std::any_of(targets.begin(), targets.end(),
                       [](ZEVItemViewForDesks* v) { return siItemOption(v->item(), ZEVOPTION_GIF); });
}

void ZEVFrontViewer::userSendToBack() { stack(true); }
void ZEVFrontViewer::userSendToFront() { stack(false); }

void ZEVFrontViewer::userDelete()
{
    if (ZEVInspectViewer* iv = focusedInspectorFor({})) {
        iv->userDelete();
        return;
    }
    // With no focused inspector, Links mode hands the delete to the ZEVLinkViewer and every other
    // mode to the ZEVIconViewer. It beeps when that viewer is missing or is not an inspector.
    const char* kind = currentFrontMode_ == ZEVFrontModeLinks ? "ZEVLinkViewer" : "ZEVIconViewer";
    if (auto* iv = dynamic_cast<ZEVInspectViewer*>(space_.viewerForEntityClassName(kind)))
        iv->userDelete();
    else
        beep();
}

void ZEVFrontViewer::userShowOriginal()
{
    if (ZEVInspectViewer* iv = focusedInspectorFor({})) {
        iv->userShowOriginal();
        return;
    }
    if (auto* iv = dynamic_cast<ZEVInspectViewer*>(space_.viewerForEntityClassName("ZEVIconViewer")))
        iv->userShowOriginal();
    // The selection view is redisplayed only on this fallback path, whether or not the Icons
    // viewer was found.
    displaySelectionView();
}

void ZEVFrontViewer::userGoNow()
{
    KELICurseur* search = space_.searchCurseur();
    KELICurseur* now = space_.nowCurseur();
    ZEVRulerViewerServices* r = space_.rulerViewer();
    if (!search || !now || !r)
        return;
    // t0 is the search cursor's date before any move. The search cursor is made active if now was,
    // then moved to its curseurSup's date.
    const KELDate t0 = search->now();
    if (space_.actifCurseur() == now)
        r->userChangeActifCurseur(search);
    // The move happens only if the ruler agrees to start one, and each successful start is paired
    // with userTermineDeplacementCurseur.
    if (r->userInitieDeplacementCurseur()) {
        if (KELICurseur* sup = search->curseurSup())
            r->userPlaceCurseurToDate(sup->now());
        r->userTermineDeplacementCurseur();
    }
    // Already at now: a second Go to Now brings now into the middle of the time line when it lies
    // outside the shown span (the time line's span is the context's).
    KELIContexte* c = space_.tlContexte();
    // Runs only when the search cursor was within 0.001 of now before this call and that date lies
    // outside [nowIn, nowOut]. d is its distance from the span's middle. E.g. nowIn 100, nowOut
    // 200, t0 260 gives d = 110, passed as both ruler offsets.
    if (c && std::abs(t0 - now->now()) < 0.001 && (t0 > c->nowOut() || t0 < c->nowIn()) && r->userInitieDeplacementCurseur()) {
        const double d = t0 - (c->nowIn() + c->nowOut()) / 2.0;
        r->userPlaceRulerOffsetIn(d, d);
        r->userTermineDeplacementCurseur();
    }
}

void ZEVFrontViewer::userSwap()
{
    if (ZEVInspectViewer* iv = focusedInspectorFor({})) {
        iv->userSwap();
        return;
    }
    swapSelection(currentFrontMode_, true);
}

// Always acts; it never just tests.
void ZEVFrontViewer::swapForMode(int mode) { swapSelection(mode, true); }

bool ZEVFrontViewer::siSwapOffert(int mode, bool plain)
{
    // A focused panel swaps its own rows: the plain Swap is its to judge.
    if (plain && focusedInspectorFor({}))
        return true;
    // A plain call judges the current front mode, any other the given mode. doIt false only tests,
    // so nothing changes.
    return swapSelection(plain ? currentFrontMode_ : mode, false);
}

// With doIt false it only reports whether the swap would act. With doIt true it also selects or
// beeps, and then records history either way. Candidates are the items of desk views whose
// identity is the current channel.
bool ZEVFrontViewer::swapSelection(int mode, bool doIt)
{
    ZEVDeskViewer* dv = space_.deskViewerForCurseur(space_.actifCurseur());
    // Objects of other Channels share the desk hidden: a swap never reaches them.
    std::vector<KELI*> candidates;
    if (dv) {
        const KELId channel = space_.currentChannelInt();
        for (ZEVItemViewForDesks* v : dv->itemViewSet())
            if (auto* iv = dynamic_cast<ZEVItemView*>(v); iv && iv->identityInt() == channel && iv->item())
                candidates.push_back(iv->item());
    }
    ZEVSelections& sel = space_.selections();
    // Nothing of the mode's selection shown: the swap has nothing to turn over.
    auto done = [&](bool acts, auto select) {
        // In test mode `done` returns `acts` without selecting or beeping.
        if (!doIt)
            return acts;
        if (acts)
            select();
        else
            beep();
        return acts;
    };
    bool acts = false;
    switch (mode) {
    case ZEVFrontModeIcons:
    // Icons and Titles: the new selection is the candidates not selected now, and the swap acts
    // only if some candidate was selected. E.g. candidates A, B, C with B selected: A and C are
    // selected. Selected items off the desk do not count.
    case ZEVFrontModeTitles: {
        const std::vector<KELI*> selected =
            mode == ZEVFrontModeIcons ? sel.selectedIconItems() : sel.selectedTitleItems();
        const std::unordered_set<KELI*> chosen(selected.begin(), selected.end());
        std::vector<KELI*> rest;
        bool any = false;
        for (KELI* o : candidates) {
            if (chosen.count(o))
                any = true;
            else
                rest.push_back(o);
        }
        acts = done(any, [&] {
            if (mode == ZEVFrontModeIcons)
                sel.selectIconForItemSet(rest, nullptr);
            else
                sel.selectTitleForItemSet(rest, nullptr);
        });
        break;
    }
    // Filters: the new selection is the candidates neither filter-selected nor filtered on the
    // desk. The swap acts when there is at least one.
    case ZEVFrontModeFilters: {
        std::vector<KELI*> rest;
        for (KELI* o : candidates)
            if (!sel.isFilterSelectedForItem(o) && dv && !dv->siFilteredItem(o))
                rest.push_back(o);
        acts = done(!rest.empty(), [&] { sel.selectFilterForItemSet(rest, nullptr); });
        break;
    }
    // Links: the parent and child ends of the selected links that are shown on the desk go to
    // selectNodeForItemSet. taken.insert admits each end at most once and skips items already
    // selected as nodes.
    case ZEVFrontModeLinks: {
        const std::vector<KELI*> nodes = sel.selectedNodeItemSet();
        std::unordered_set<KELI*> taken(nodes.begin(), nodes.end());
        std::vector<KELI*> ends;
        for (ZEVLinkPair* l : sel.selectedLinks())
            for (KELI* o : {l->parentItem(), l->enfantItem()}) {
                ZEVItemViewForDesks* v = dv && o ? dv->itemViewForItem(o) : nullptr;
                if (v && dv->siInItemViewSet(v) && taken.insert(o).second)
                    ends.push_back(o);
            }
        acts = done(!ends.empty(), [&] { sel.selectNodeForItemSet(ends, nullptr); });
        break;
    }
    default:
        break;
    }
    // History is recorded even when nothing was found to act on.
    if (doIt)
        space_.addToHistory();
    return acts;
}

} // namespace tallomer
