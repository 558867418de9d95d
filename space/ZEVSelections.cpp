/*
 * Keeps the icon, title and filter selections of the Space window, orders Objects and link
 * objects, and drops a deleted Object from every selection. Icons and titles share private helpers
 * that work on a Famille: references to a list, its id-ordered set and the notice member to call.
 * Each public method picks the family, and the helper changes both containers and then calls the
 * notice. Filters live in a plain list, and each change is mirrored onto every filter desk before
 * the notice. Filter notices also reschedule a delayed move of the keyboard to the Object views.
 */
#include "services/ZEVFrontMode.h"
#include "space/ZEVSelections.h"

#include "engine/KELLien.h"
#include "services/ZEVInspectorServices.h"
#include "runtime/Scheduler.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVSelectionLists.h"
#include "space/ZEVSpaceParts.h"

#include <algorithm>
#include <unordered_set>

namespace tallomer {

namespace {

// The key under which the delayed keyboard move is registered with the Scheduler, so that cancel
// can find the pending call and drop it.
constexpr char kFirstResponder[] = "_setFirstResponderOnItemView";

// nullptr maps to id 0, so the comparators can also order null Objects.
KELId idDe(const KELI* o) { return o ? o->idInt() : 0; }

} // namespace

// Orders by Object id and falls back to the address only on equal ids, so two distinct Objects
// sharing an id both stay in a set; ids 7 and 3 put 3 first.
bool ZEVSelections::ParId::operator()(const KELI* a, const KELI* b) const
{
    const KELId ia = idDe(a), ib = idDe(b);
    return ia != ib ? ia < ib : std::less<const KELI*>()(a, b);
}

// Parent id first, then child id, then address as the last tie-break.
bool ZEVSelections::ParPaire::operator()(const ZEVLinkPair* a, const ZEVLinkPair* b) const
{
    const KELId pa = idDe(a->parentItem()), pb = idDe(b->parentItem());
    if (pa != pb)
        return pa < pb;
    const KELId ea = idDe(a->enfantItem()), eb = idDe(b->enfantItem());
    return ea != eb ? ea < eb : std::less<const ZEVLinkPair*>()(a, b);
}

ZEVSelections::ZEVSelections(ZEVSelectionContext& context) : context_(context)
{
    // Stamped at construction, so isTitleJustEdited answers true for kTitleJustEdited after the
    // selections are made.
    editedTitleTime_ = Scheduler::steadyNow();
}

// ---------------------------------------------------------------------------------------------
// Notices

void ZEVSelections::iconSelectionDidChange()
{
    // With no front viewer the notice is dropped; the selection has already changed.
    if (ZEVFrontViewerServices* f = context_.frontViewer())
        f->iconSelectionDidChange();
}

void ZEVSelections::titleSelectionDidChange()
{
    if (ZEVFrontViewerServices* f = context_.frontViewer())
        f->titleSelectionDidChange();
}

void ZEVSelections::filterSelectionDidChange()
{
    if (ZEVFrontViewerServices* f = context_.frontViewer())
        f->filterSelectionDidChange();
    // A burst of changes moves the keyboard once, after the last of them.
    Scheduler::shared().cancel(this, kFirstResponder);
    // Cancelling before performing pushes the call back on every change, so a burst runs
    // setFirstResponderOnItemView once, kFirstResponderDelay after its last change.
    Scheduler::shared().perform(this, kFirstResponder, kFirstResponderDelay, [this] { setFirstResponderOnItemView(); });
}

void ZEVSelections::linkSelectionDidChange()
{
    if (ZEVFrontViewerServices* f = context_.frontViewer())
        f->linkSelectionDidChange();
}

void ZEVSelections::setFirstResponderOnItemView()
{
    // The keyboard stays with an inspector's table.
    if (context_.siFirstResponderInTable())
        return;
    int mode = context_.frontMode();
    // The filters mode with no filter falls back to the views of the icons mode.
    if (mode == ZEVFrontModeFilters && filters_.empty())
        mode = ZEVFrontModeIcons;
    ZEVCursorDesk* desk = context_.actifDesk();
    const std::vector<ZEVItemViewForDesks*> views =
        desk ? desk->visibleItemViewsForMode(mode) : std::vector<ZEVItemViewForDesks*>{};
    // The last visible view of the mode takes the keyboard; with no active desk or no view,
    // nullptr hands it to the desk.
    context_.setFirstResponder(views.empty() ? nullptr : views.back());
}

// ---------------------------------------------------------------------------------------------
// Icons and titles: a list and its set

ZEVSelections::ItemSet ZEVSelections::combiner(const ItemSet& set, const std::vector<KELI*>& items, int op)
{
    // Nulls in items are dropped first. For set {1,2,3} and items {2,4}: op 1 gives {2}, op 2
    // gives {1,2,3,4}, op 3 gives {1,3}, and any other op gives {2,4}.
    ItemSet s(items.begin(), items.end());
    s.erase(nullptr);
    ItemSet out;
    switch (op) {
    case 1:
        for (KELI* o : set)
            if (s.count(o))
                out.insert(o);
        return out;
    case 2:
        out = set;
        out.insert(s.begin(), s.end());
        return out;
    case 3:
        out = set;
        for (KELI* o : s)
            out.erase(o);
        return out;
    default:
        return s;
    }
}

bool ZEVSelections::remplacer(Famille f, const ItemSet& set)
{
    // Famille holds references, so a copy of it still changes the members. Emptiness is read
    // before the list is refilled from the set, which puts it in id order and loses the earlier
    // order.
    const bool vide = f.list.empty();
    f.set = set;
    f.list.assign(set.begin(), set.end());
    return vide;
}

// A null item empties the selection and still notifies.
void ZEVSelections::selectOne(Famille f, KELI* item)
{
    f.list.clear();
    f.set.clear();
    if (item) {
        f.list.push_back(item);
        f.set.insert(item);
    }
    (this->*f.notice)();
}

void ZEVSelections::selectForItemSet(Famille f, const std::vector<KELI*>& items, const std::vector<KELI*>* minus,
                                     bool toujoursNotifier)
{
    // sVide is taken before minus is merged, so it speaks of items alone; with minus the result is
    // (current - minus) + items.
    ItemSet s(items.begin(), items.end());
    s.erase(nullptr);
    const bool sVide = s.empty();
    if (minus) {
        ItemSet set = combiner(f.set, *minus, 3);
        set.insert(s.begin(), s.end());
        s = std::move(set);
    }
    const bool etaitVide = remplacer(f, s);
    // The notice is skipped only when the selection was empty and stays empty, unless
    // toujoursNotifier. Icons pass false and titles true, so an empty icon selection given
    // {nullptr} gives no notice.
    if (toujoursNotifier || !(etaitVide && sVide))
        (this->*f.notice)();
}

void ZEVSelections::selectForItemSetOp(Famille f, const std::vector<KELI*>& items, int op)
{
    // Notifies even when the combination leaves the selection as it was.
    remplacer(f, combiner(f.set, items, op));
    (this->*f.notice)();
}

void ZEVSelections::multiSelect(Famille f, KELI* item)
{
    // A null or already selected Object changes nothing and sends no notice. A new one goes at the
    // end of the list, in arrival order.
    if (!item || f.set.count(item))
        return;
    f.list.push_back(item);
    f.set.insert(item);
    (this->*f.notice)();
}

void ZEVSelections::cmdSelect(Famille f, KELI* item)
{
    if (!item)
        return;
    // Toggles the Object; either way the family is told.
    if (f.set.count(item)) {
        f.set.erase(item);
        retirer(f.list, item);
    } else {
        f.list.push_back(item);
        f.set.insert(item);
    }
    (this->*f.notice)();
}

bool ZEVSelections::enlever(Famille f, KELI* item)
{
    // The set's erase count decides. The list is only touched when the set held the Object.
    if (!item || !f.set.erase(item))
        return false;
    retirer(f.list, item);
    return true;
}

bool ZEVSelections::changer(Famille f, const std::vector<KELI*>& leaving, const std::vector<KELI*>& joining)
{
    // One pass over the list whatever leaves: a lasso or a deselection may take thousands.
    std::unordered_set<const KELI*> partants;
    // Only Objects actually in the set count as leaving, so strangers and duplicates in leaving
    // cost nothing. The list is then swept once with hash lookups.
    for (KELI* o : leaving)
        if (o && f.set.erase(o))
            partants.insert(o);
    if (!partants.empty())
        std::erase_if(f.list, [&partants](const KELI* o) { return partants.count(o) != 0; });
    bool change = !partants.empty();
    // Joiners go to the end in their order; ones already present, or repeated in joining, are
    // skipped. For set {A,B}, leaving {B,C} and joining {C,C}, the list becomes [A,C] and the
    // answer is true.
    for (KELI* o : joining)
        if (o && f.set.insert(o).second) {
            f.list.push_back(o);
            change = true;
        }
    return change;
}

std::vector<KELI*> ZEVSelections::duCanal(const std::vector<KELI*>& list, bool* autre)
{
    // Keeps the list order. autre turns true as soon as one member lies in another Channel.
    const KELId canal = context_.currentChannelInt();
    std::vector<KELI*> kept;
    *autre = false;
    for (KELI* o : list) {
        if (o->channelInt() == canal)
            kept.push_back(o);
        else
            *autre = true;
    }
    return kept;
}

std::vector<KELI*> ZEVSelections::contreparties(const std::vector<KELI*>& list, bool* remplace)
{
    std::vector<KELI*> out;
    *remplace = false;
    for (KELI* o : list) {
        // A missing counterpart, or the Object itself, keeps the Object, so the output matches the
        // input in length and order.
        KELI* same = context_.sameItem(o);
        if (same && same != o) {
            out.push_back(same);
            *remplace = true;
        } else {
            out.push_back(o);
        }
    }
    return out;
}

bool ZEVSelections::reselectAll(Famille f, bool toujoursNotifier)
{
    bool autre = false;
    const std::vector<KELI*> kept = duCanal(f.list, &autre);
    // When every member is already in the current Channel, nothing changes and there is no notice.
    if (!autre)
        return false;
    selectForItemSet(f, kept, nullptr, toujoursNotifier);
    return true;
}

bool ZEVSelections::reselectSame(Famille f, bool toujoursNotifier)
{
    // Always reselects. Going through selectForItemSet leaves the list in id order; the answer is
    // true when it was empty before or any member was replaced.
    const bool vide = f.list.empty();
    bool remplace = false;
    const std::vector<KELI*> s = contreparties(f.list, &remplace);
    selectForItemSet(f, s, nullptr, toujoursNotifier);
    return vide || remplace;
}

void ZEVSelections::selectIconForItem(KELI* item) { selectOne(icones(), item); }
void ZEVSelections::selectIconForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    selectForItemSet(icones(), items, minus, false);
}
void ZEVSelections::selectIconForItemSet(const std::vector<KELI*>& items, int op) { selectForItemSetOp(icones(), items, op); }
void ZEVSelections::multiSelectIconForItem(KELI* item) { multiSelect(icones(), item); }
void ZEVSelections::cmdSelectIconForItem(KELI* item) { cmdSelect(icones(), item); }

void ZEVSelections::deselectIconForItem(KELI* item)
{
    if (enlever(icones(), item))
        iconSelectionDidChange();
}

void ZEVSelections::deselectIconForItems(const std::vector<KELI*>& items)
{
    // Notifies even when none of items was selected.
    changer(icones(), items, {});
    iconSelectionDidChange();
}

void ZEVSelections::deselectAllIcons()
{
    icons_.clear();
    iconSet_.clear();
    iconSelectionDidChange();
}

// Icons notify on reselect only when the selection is or becomes non-empty; titles always do.
bool ZEVSelections::reselectAllIcons() { return reselectAll(icones(), false); }
bool ZEVSelections::reselectSameIcons() { return reselectSame(icones(), false); }

void ZEVSelections::selectTitleForItem(KELI* item) { selectOne(titres(), item); }
void ZEVSelections::selectTitleForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    selectForItemSet(titres(), items, minus, true);
}
void ZEVSelections::selectTitleForItemSet(const std::vector<KELI*>& items, int op) { selectForItemSetOp(titres(), items, op); }
void ZEVSelections::multiSelectTitleForItem(KELI* item) { multiSelect(titres(), item); }
void ZEVSelections::cmdSelectTitleForItem(KELI* item) { cmdSelect(titres(), item); }

void ZEVSelections::deselectTitleForItem(KELI* item)
{
    // The edited title ends when its Object leaves the title selection, even if it was not
    // selected.
    if (item && item == editedTitleItem_)
        editedTitleItem_ = nullptr;
    if (enlever(titres(), item))
        titleSelectionDidChange();
}

void ZEVSelections::deselectTitleForItems(const std::vector<KELI*>& items)
{
    for (KELI* o : items)
        if (o && o == editedTitleItem_)
            editedTitleItem_ = nullptr;
    changer(titres(), items, {});
    titleSelectionDidChange();
}

void ZEVSelections::deselectAllTitles()
{
    editedTitleItem_ = nullptr;
    titles_.clear();
    titleSet_.clear();
    titleSelectionDidChange();
}

bool ZEVSelections::reselectAllTitles() { return reselectAll(titres(), true); }
bool ZEVSelections::reselectSameTitles() { return reselectSame(titres(), true); }

void ZEVSelections::editTitleForItem(KELI* item)
{
    // Only ending an edit stamps the time; starting one keeps the last stamp.
    if (!item)
        editedTitleTime_ = Scheduler::steadyNow();
    editedTitleItem_ = item;
}

// True for kTitleJustEdited after the last edit ended, measured on the steady clock.
bool ZEVSelections::isTitleJustEdited() const { return Scheduler::steadyNow() - editedTitleTime_ < kTitleJustEdited; }

// ---------------------------------------------------------------------------------------------
// Filters: a list, applied to both item viewers

bool ZEVSelections::isFilterSelectedForItem(KELI* item) const { return item && contient(filters_, item); }

void ZEVSelections::appliquerAjout(KELI* item)
{
    // Each filter desk, in the order the context gives them.
    for (ZEVCursorDesk* d : context_.filterDesks())
        d->ajouteFilterForItem(item);
}

void ZEVSelections::appliquerRetrait(KELI* item)
{
    for (ZEVCursorDesk* d : context_.filterDesks())
        d->enleveFilterForItem(item);
}

void ZEVSelections::remplacerLesFiltres(const std::vector<KELI*>& items)
{
    // The desks are fetched once. All their filters are removed, then items are re-added in order,
    // skipping nulls and repeats, so filters_ keeps the order of items; an empty items clears
    // every filter.
    const std::vector<ZEVCursorDesk*> desks = context_.filterDesks();
    for (ZEVCursorDesk* d : desks)
        d->enleveFilterForAllItems();
    filters_.clear();
    for (KELI* o : items) {
        if (!o || contient(filters_, o))
            continue;
        for (ZEVCursorDesk* d : desks)
            d->ajouteFilterForItem(o);
        filters_.push_back(o);
    }
}

void ZEVSelections::selectFilterForItem(KELI* item)
{
    // A null item leaves no filter selected.
    remplacerLesFiltres({item});
    filterSelectionDidChange();
}

void ZEVSelections::selectFilterForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    // Unlike selectFilterForItems, this passes through an ItemSet, so the filters end in id order.
    ItemSet s(items.begin(), items.end());
    s.erase(nullptr);
    if (minus) {
        ItemSet set = combiner(ItemSet(filters_.begin(), filters_.end()), *minus, 3);
        set.insert(s.begin(), s.end());
        s = std::move(set);
    }
    remplacerLesFiltres(std::vector<KELI*>(s.begin(), s.end()));
    filterSelectionDidChange();
}

void ZEVSelections::selectFilterForItemSet(const std::vector<KELI*>& items, int op)
{
    // The combined result is also in id order.
    const ItemSet s = combiner(ItemSet(filters_.begin(), filters_.end()), items, op);
    selectFilterForItems(std::vector<KELI*>(s.begin(), s.end()));
}

void ZEVSelections::selectFilterForItems(const std::vector<KELI*>& items)
{
    remplacerLesFiltres(items);
    filterSelectionDidChange();
}

void ZEVSelections::selectFilterForItemViews(const std::vector<ZEVItemViewForDesks*>& views)
{
    std::vector<KELI*> items;
    // Null views and views without an Object are skipped.
    for (ZEVItemViewForDesks* v : views)
        if (v && v->item())
            items.push_back(v->item());
    selectFilterForItems(items);
}

void ZEVSelections::multiSelectFilterForItem(KELI* item)
{
    if (!item || isFilterSelectedForItem(item))
        return;
    appliquerAjout(item);
    filters_.push_back(item);
    filterSelectionDidChange();
}

void ZEVSelections::cmdSelectFilterForItem(KELI* item)
{
    if (!item)
        return;
    // Toggles by whether the list held the Object: it is withdrawn from the desks, or else added
    // to them and appended.
    if (retirer(filters_, item)) {
        appliquerRetrait(item);
    } else {
        appliquerAjout(item);
        filters_.push_back(item);
    }
    filterSelectionDidChange();
}

void ZEVSelections::deselectFilterForItem(KELI* item)
{
    // The viewers read the list when told: it changes first.
    retirer(filters_, item);
    appliquerRetrait(item);
    filterSelectionDidChange();
}

void ZEVSelections::deselectFilterForItems(const std::vector<KELI*>& items)
{
    for (KELI* o : items) {
        retirer(filters_, o);
        appliquerRetrait(o);
    }
    filterSelectionDidChange();
}

void ZEVSelections::deselectAllFilters()
{
    remplacerLesFiltres({});
    filterSelectionDidChange();
}

bool ZEVSelections::reselectAllFilters()
{
    bool autre = false;
    // As for icons and titles, nothing happens when every filter is already in the current
    // Channel.
    const std::vector<KELI*> kept = duCanal(filters_, &autre);
    if (!autre)
        return false;
    selectFilterForItemSet(kept, nullptr);
    return true;
}

bool ZEVSelections::reselectSameFilters()
{
    const bool vide = filters_.empty();
    bool remplace = false;
    // Filters refilled this way end in id order.
    const std::vector<KELI*> s = contreparties(filters_, &remplace);
    selectFilterForItemSet(s, nullptr);
    return vide || remplace;
}

// ---------------------------------------------------------------------------------------------
// What is gone

void ZEVSelections::oublierItem(KELI* item)
{
    // Each family is told only if it held the Object, and filters are also withdrawn from the
    // desks.
    if (!item)
        return;
    if (enlever(icones(), item))
        iconSelectionDidChange();
    if (item == editedTitleItem_)
        editedTitleItem_ = nullptr;
    if (enlever(titres(), item))
        titleSelectionDidChange();
    if (retirer(filters_, item)) {
        appliquerRetrait(item);
        filterSelectionDidChange();
    }
    const bool noeud = nodeSet_.erase(item) != 0;
    // Any selected link with the Object at either end leaves. Nodes and links share one notice,
    // sent once when either changed.
    const auto partis =
        std::erase_if(links_, [item](const ZEVLinkPair* l) { return l->parentItem() == item || l->enfantItem() == item; });
    if (noeud || partis)
        linkSelectionDidChange();
}

void ZEVSelections::oublierLinks(const std::vector<ZEVLinkPair*>& links)
{
    bool change = false;
    // `|=` rather than `||` so every link is tried; at most one notice follows.
    for (const ZEVLinkPair* l : links)
        change |= retirerLien(l);
    if (change)
        linkSelectionDidChange();
}

} // namespace tallomer
