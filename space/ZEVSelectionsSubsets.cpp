// The action subsets of the selections, on which the edit commands (Recall, Recall Now, Retain,
// Release) work, and the selection of the current front mode.

#include "space/ZEVSelections.h"

#include "engine/KELLien.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVInspectorServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVSpaceParts.h"

#include <algorithm>

namespace tallomer {

// `now` picks the icon model's now-test over its general one.
bool ZEVSelections::siActif(KELI* item, bool now)
{
    // Without the Icons model nothing can be told: every icon counts as off the desk.
    ZEVIconClassServices* model = context_.iconClass();
    return model && (now ? model->isItemActifNow(item) : model->isItemActif(item));
}

// Works in two passes. The first sends out the current-Channel items that are not active and
// records every current-Channel item in `ici`. The second sends out an item of another Channel
// unless `sameItem` maps it to one of those recorded items. Example: current-Channel `a` is active
// and `b` elsewhere maps to `a`; then neither is returned. Items must be non-null, and the result
// lists current-Channel items first.
std::vector<KELI*> ZEVSelections::recalling(const std::vector<KELI*>& list, bool now)
{
    const KELId canal = context_.currentChannelInt();
    std::vector<KELI*> out;
    ItemSet ici;
    for (KELI* o : list) {
        if (o->channelInt() != canal)
            continue;
        ici.insert(o);
        if (!siActif(o, now))
            out.push_back(o);
    }
    for (KELI* o : list) {
        if (o->channelInt() == canal)
            continue;
        KELI* same = context_.sameItem(o);
        if (!same || !ici.count(same))
            out.push_back(o);
    }
    return out;
}

std::vector<KELI*> ZEVSelections::recallingNow(const std::vector<KELI*>& list)
{
    // Empty while no search is active.
    if (!context_.siSearchActif())
        return {};
    return recalling(list, true);
}

std::vector<KELI*> ZEVSelections::inactifs(const std::vector<KELI*>& list)
{
    // Only current-Channel items that are not active count; those of other Channels are never
    // included. Without an icon model every current-Channel item is included.
    const KELId canal = context_.currentChannelInt();
    std::vector<KELI*> out;
    for (KELI* o : list)
        if (o->channelInt() == canal && !siActif(o, false))
            out.push_back(o);
    return out;
}

std::vector<KELI*> ZEVSelections::actifs(const std::vector<KELI*>& list)
{
    // Only current-Channel items that are active count; without an icon model the result is empty.
    const KELId canal = context_.currentChannelInt();
    std::vector<KELI*> out;
    for (KELI* o : list)
        if (o->channelInt() == canal && siActif(o, false))
            out.push_back(o);
    return out;
}

ZEVSelectionCounts ZEVSelections::counts(const std::vector<KELI*>& list)
{
    // The menu bar's items are enabled by these counts at every change of the selection: the
    // four lists above would ask each of thousands of Objects three or four times.
    const KELId canal = context_.currentChannelInt();
    const bool search = context_.siSearchActif();
    ZEVSelectionCounts c;
    bool ailleurs = false;
    for (KELI* o : list) {
        if (o->channelInt() != canal) {
            ailleurs = true;
            continue;
        }
        // Each current-Channel item counts exactly once, as releasing when active and as retaining
        // otherwise.
        ++(siActif(o, false) ? c.releasing : c.retaining);
        if (search && !siActif(o, true))
            ++c.recallingNow;
    }
    // `recalling` starts at `retaining`, which matches the first pass of `recalling(list, false)`.
    // The second pass adds each other-Channel item with no listed counterpart, and `ici` is built
    // only when such items exist.
    c.recalling = c.retaining;
    if (!ailleurs)
        return c;
    ItemSet ici;
    for (KELI* o : list)
        if (o->channelInt() == canal)
            ici.insert(o);
    for (KELI* o : list) {
        if (o->channelInt() == canal)
            continue;
        KELI* same = context_.sameItem(o);
        if (!same || !ici.count(same)) {
            ++c.recalling;
            // `recallingNow` grows only while a search is active, in line with `recallingNow()`,
            // which returns nothing otherwise.
            c.recallingNow += search ? 1 : 0;
        }
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// By front mode

std::optional<std::vector<KELI*>> ZEVSelections::selectedItemsForFrontMode()
{
    // `nullopt` means the mode has no selection of items, which is not the same as an empty
    // selection.
    switch (context_.frontMode()) {
    case ZEVFrontModeIcons:
        return icons_;
    case ZEVFrontModeTitles:
        return titles_;
    case ZEVFrontModeFilters:
        return filters_;
    case ZEVFrontModeLinks:
        return selectedNodeItemSet();
    default:
        return std::nullopt;
    }
}

std::optional<ZEVSelectionSubset> ZEVSelections::recallingSelectedItems()
{
    // In the links mode the subset carries links in its second member and no items; every other
    // mode carries items in its first.
    switch (context_.frontMode()) {
    case ZEVFrontModeIcons:
        return ZEVSelectionSubset{recallingSelectedIconItems(), {}};
    case ZEVFrontModeTitles:
        return ZEVSelectionSubset{recallingSelectedTitleItems(), {}};
    case ZEVFrontModeFilters:
        return ZEVSelectionSubset{recallingSelectedFilterItems(), {}};
    case ZEVFrontModeLinks:
        return ZEVSelectionSubset{{}, recallingSelectedLinkItems()};
    default:
        return std::nullopt;
    }
}

std::optional<ZEVSelectionSubset> ZEVSelections::recallingNowSelectedItems()
{
    switch (context_.frontMode()) {
    case ZEVFrontModeIcons:
        return ZEVSelectionSubset{recallingNowSelectedIconItems(), {}};
    case ZEVFrontModeTitles:
        return ZEVSelectionSubset{recallingNowSelectedTitleItems(), {}};
    case ZEVFrontModeFilters:
        return ZEVSelectionSubset{recallingNowSelectedFilterItems(), {}};
    case ZEVFrontModeLinks:
        return ZEVSelectionSubset{{}, recallingNowSelectedLinkItems()};
    default:
        return std::nullopt;
    }
}

std::optional<ZEVSelectionSubset> ZEVSelections::releasingSelectedItems()
{
    switch (context_.frontMode()) {
    case ZEVFrontModeIcons:
        return ZEVSelectionSubset{releasingSelectedIconItems(), {}};
    case ZEVFrontModeTitles:
        return ZEVSelectionSubset{releasingSelectedTitleItems(), {}};
    case ZEVFrontModeFilters:
        return ZEVSelectionSubset{releasingSelectedFilterItems(), {}};
    case ZEVFrontModeLinks:
        return ZEVSelectionSubset{{}, releasingSelectedLinkItems()};
    default:
        return std::nullopt;
    }
}

std::vector<KELI*> ZEVSelections::selectedItemsForChannelInt(KELId channelInt)
{
    // Keeps the front mode's selected items that belong to `channelInt`; the result is empty in a
    // mode without a selection.
    std::vector<KELI*> out;
    if (const auto items = selectedItemsForFrontMode())
        for (KELI* o : *items)
            if (o->channelInt() == channelInt)
                out.push_back(o);
    return out;
}

} // namespace tallomer
