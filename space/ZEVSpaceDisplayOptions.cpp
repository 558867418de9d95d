/*
 * Mirrors a set of user defaults into the Space's display options and its three go-back flags, and
 * keeps them current. lireLesDefaults reads the starting values and registers one observer per
 * key, keeping each returned token; oublierLesDefaults, also run by the destructor, releases those
 * tokens. Every observed change lands in observeValueForKey, which updates the matching option,
 * keeps paired link keys exclusive, and redraws the front or desk view when the change concerns
 * the current mode. Changing the filter operation pushes the new rule to the desks, the front
 * viewer and the selected filters.
 */
#include "space/ZEVSpaceDisplayOptions.h"
#include "platform/DefaultsInitial.h"

#include "services/ZEVFrontMode.h"
#include "services/ZEVInspectorServices.h"
#include "space/ZEVSpaceController.h"

namespace tallomer {

namespace {

// The keys whose changes the Space follows, in the order they are observed.
const char* const kObservedKeys[] = {
    "ZEVShowObjectAnimation",         "ZEVHideObjectTitle",
    "ZEVShowLinksForSelectedIcons",   "ZEVShowLinksForSelectedTitles",
    "ZEVShowLinksForSelectedFilters", "ZEVShowLinksForAllIcons",
    "ZEVShowLinksForAllTitles",       "ZEVShowLinksForAllNodes",
    "ZEVShowLinksForAllFilters",
};

// One go-back setting: its defaults key, the value used as fallback when reading it, and the
// member it fills through a pointer-to-member.
struct GotoKey {
    const char* key;
    bool fallback;
    bool ZEVSpaceDisplayOptions::*flag;
};

} // namespace

// The observers capture this, so every token is released before the object goes.
ZEVSpaceDisplayOptions::~ZEVSpaceDisplayOptions() { oublierLesDefaults(); }

void ZEVSpaceDisplayOptions::oublierLesDefaults()
{
    for (DefaultsToken token : defaultsTokens_)
        space_.defaults().unobserve(token);
    defaultsTokens_.clear();
}

void ZEVSpaceDisplayOptions::lireLesDefaults()
{
    UserDefaultsController& defaults = space_.defaults();
    options_.siShowAnimation = defaults.values(QStringLiteral("ZEVShowObjectAnimation")).toBool();
    options_.siHideItemTitle = defaults.values(QStringLiteral("ZEVHideObjectTitle")).toBool();
    // All keys share one observer, which forwards the value as a bool.
    auto observer = [this](const QString& key, const QVariant& value) { observeValueForKey(key, value.toBool()); };
    for (const char* key : kObservedKeys)
        defaultsTokens_.push_back(defaults.observe(QString::fromLatin1(key), observer));

    const GotoKey gotoKeys[] = {
        {"ZEVGotoBackItemChanges", true, &ZEVSpaceDisplayOptions::siBackItemChanges_},
        {"ZEVGotoBackColorChanges", false, &ZEVSpaceDisplayOptions::siBackColorChanges_},
        {"ZEVGotoBackScaleChanges", false, &ZEVSpaceDisplayOptions::siBackScaleChanges_},
    };
    for (const GotoKey& g : gotoKeys) {
        const QString key = QString::fromLatin1(g.key);
        // Item changes are read with fallback true, color and scale changes with false.
        this->*g.flag = valueWritingInitial(defaults, key, g.fallback).toBool();
        defaultsTokens_.push_back(defaults.observe(key, observer));
    }
}

void ZEVSpaceDisplayOptions::observeValueForKey(const QString& key, bool value)
{
    const int mode = space_.frontMode();
    auto redraw = [this] {
        if (space_.frontViewer())
            space_.frontViewer()->displayFrontView();
    };
    // Within one mode, links for the selection and links for all exclude each other.
    struct Pair {
        const char* selected;
        const char* all;
        int mode;
    };
    static const Pair pairs[] = {
        {"ZEVShowLinksForSelectedIcons", "ZEVShowLinksForAllIcons", ZEVFrontModeIcons},
        {"ZEVShowLinksForSelectedTitles", "ZEVShowLinksForAllTitles", ZEVFrontModeTitles},
        {"ZEVShowLinksForSelectedFilters", "ZEVShowLinksForAllFilters", ZEVFrontModeFilters},
    };
    if (key == QLatin1String("ZEVShowObjectAnimation")) {
        options_.siShowAnimation = value;
    } else if (key == QLatin1String("ZEVHideObjectTitle")) {
        options_.siHideItemTitle = value;
        // Only the active cursor's desk is redrawn; hiding titles does not redraw the front view.
        if (ZEVCursorDesk* desk = space_.deskForCurseur(space_.actifCurseur()))
            desk->displayDeskView();
    } else if (key == QLatin1String("ZEVShowLinksForAllNodes")) {
        // Outside links mode nothing changes here.
        if (mode == ZEVFrontModeLinks) {
            options_.siShowLinksForAllObjects = value;
            options_.siShowLinksForSelections = !value;
            redraw();
        }
    } else if (key == QLatin1String("ZEVGotoBackItemChanges")) {
        siBackItemChanges_ = value;
    } else if (key == QLatin1String("ZEVGotoBackColorChanges")) {
        siBackColorChanges_ = value;
    } else if (key == QLatin1String("ZEVGotoBackScaleChanges")) {
        siBackScaleChanges_ = value;
    } else {
        // Example: ZEVShowLinksForAllTitles set true in titles mode writes false to
        // ZEVShowLinksForSelectedTitles, sets siShowLinksForAllObjects and redraws; in icons mode
        // only the opposite key is cleared. Turning a key off clears nothing.
        for (const Pair& p : pairs) {
            const bool selected = key == QLatin1String(p.selected);
            if (!selected && key != QLatin1String(p.all))
                continue;
            if (value)
                space_.defaults().setValue(QString::fromLatin1(selected ? p.all : p.selected), false);
            if (mode == p.mode) {
                (selected ? options_.siShowLinksForSelections : options_.siShowLinksForAllObjects) = value;
                redraw();
            }
            // Each key belongs to at most one pair, so the search stops at the first match.
            break;
        }
    }
}

bool ZEVSpaceDisplayOptions::siHideItemTitleForItem(KELI* item, bool selectedFilter) const
{
    // The edited-title test is false when item is null or there are no selections, so the option
    // then decides with false as its first argument.
    return options_.siHideItemTitleFor(item && space_.siSelections() && space_.selections().isTitleEditedForItem(item),
                                       selectedFilter);
}

void ZEVSpaceDisplayOptions::setSiFiltreANDOperation(bool andOperation)
{
    options_.siFiltreANDOperation = andOperation;
    // Both the now and search cursors get the rule, each only if it has a desk.
    for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVCursorDesk* d = space_.deskForCurseur(c))
            d->setSiFiltreANDOperation(andOperation);
    if (space_.frontViewer())
        space_.frontViewer()->filterOperationDidChange();
    // Both item viewers drop and take again every filter under the new rule.
    if (space_.siSelections() && !space_.selections().selectedFilterItems().empty()) {
        // Copied first, then handed back to selectFilterForItems so the same filters are applied
        // again under the new rule; the active desk is redrawn afterwards.
        const std::vector<KELI*> filtres = space_.selections().selectedFilterItems();
        space_.selections().selectFilterForItems(filtres);
        if (ZEVCursorDesk* d = space_.deskForCurseur(space_.actifCurseur()))
            d->displayDeskView();
    }
}

} // namespace tallomer
