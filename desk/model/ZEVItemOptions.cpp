#include "desk/model/ZEVItemOptions.h"

#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "engine/store/KELChercheurDe.h"
#include "runtime/Scheduler.h"

#include <unordered_map>
#include <utility>

namespace tallomer {

namespace {

constexpr const char* kMajbase = "_majbase";

// The options the user sets from the menus.
constexpr ZEVItemOption kUserChoices =
    ZEVOPTION_SHOW_TITLE | ZEVOPTION_QL_ICON | ZEVOPTION_ANIMATE | ZEVOPTION_OPEN_ON_CLICK;

// Object id -> the link the deferred write is keyed on. The write itself looks the Object up again
// by id, so that it never reaches a link base that was closed meanwhile.
std::unordered_map<KELId, Target>& pending()
{
    static std::unordered_map<KELId, Target> ids;
    return ids;
}

ZEVItemOptionWrites::Refused& refusedHook()
{
    static ZEVItemOptionWrites::Refused hook;
    return hook;
}

// `tell`: whether the views may hear of a refused write; not while the program quits.
void writeNow(KELId id, bool tell)
{
    if (!KELServeurDeLiens::estInitialise())
        return;
    KELI* item = KELServeurDeLiens::LienForInt(id, nullptr);
    if (!item)
        return;
    const ZEVItemOption shown = item->baseInt();
    {
        // In a set of its own, a write the store refuses gives the Object back the bits its row
        // holds: the views would otherwise show the change until the next start.
        KELChercheurDe::Ensemble lot;
        ZEVItemOptionWrites::majbase(item);
    }
    // Only the user's choices go back. The other bits say what this run found or does (a GIF, a
    // missing file, a copy under way): they stay true, a copy's mark keeps a second one from
    // starting, and a view that found them again would ask for the same refused write each turn.
    const ZEVItemOption kept = (shown & ~kUserChoices) | (item->baseInt() & kUserChoices);
    item->assignerBaseInt(kept);
    if (tell && kept != shown && refusedHook())
        refusedHook()(item);
}

void scheduleWrite(KELI* item)
{
    const KELId id = item->idInt();
    if (id == 0)
        return;
    if (!Scheduler::hasShared()) { // no event loop to wait for
        writeNow(id, true);
        return;
    }
    pending()[id] = item;
    Scheduler& s = Scheduler::shared();
    s.cancel(item, kMajbase);
    s.perform(item, kMajbase, 0.0, [id] {
        pending().erase(id);
        writeNow(id, true);
    });
}

void assign(KELI* item, ZEVItemOption value)
{
    if (!item)
        return;
    item->assignerBaseInt(value);
    scheduleWrite(item);
}

} // namespace

ZEVItemOption itemOptions(const KELI* item) { return item ? item->baseInt() : 0; }

bool siItemOption(const KELI* item, ZEVItemOption mask) { return (itemOptions(item) & mask) != 0; }

void addItemOption(KELI* item, ZEVItemOption mask) { assign(item, itemOptions(item) | mask); }

void clearItemOption(KELI* item, ZEVItemOption mask) { assign(item, itemOptions(item) & ~mask); }

void setItemOptions(KELI* item, ZEVItemOption value) { assign(item, value); }

void ZEVItemOptionWrites::majbase(KELI* item)
{
    if (item)
        KELServeurDeLiens::MajLesDatesDuLien(item);
}

void ZEVItemOptionWrites::flushPending()
{
    auto ids = std::move(pending());
    pending().clear();
    const bool hasScheduler = Scheduler::hasShared();
    for (const auto& [id, target] : ids) {
        if (hasScheduler)
            Scheduler::shared().cancel(target, kMajbase);
        writeNow(id, false);
    }
}

void ZEVItemOptionWrites::cancel(KELI* item)
{
    if (!item || pending().erase(item->idInt()) == 0)
        return;
    if (Scheduler::hasShared())
        Scheduler::shared().cancel(item, kMajbase);
}

ZEVItemOptionWrites::Refused ZEVItemOptionWrites::setRefused(Refused hook)
{
    return std::exchange(refusedHook(), std::move(hook));
}

std::size_t ZEVItemOptionWrites::pendingCount() { return pending().size(); }

} // namespace tallomer
