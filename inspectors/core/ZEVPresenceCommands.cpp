/*
 * Presence commands edit legos: links of one relation from the space's identity Object (the
 * parent) to an Object (the child), each with an in and an out date. legoAt finds an Object's live
 * lego at a cursor, first through the legosAt_ callback and then through the link store. creerLego
 * makes new legos, each cut short before the Object's next lego, and reports them through
 * didCreate_. Release, forget and retain work at the active cursor's date, and recallNow works at
 * the Now cursor. Recall of Objects from another Channel links their equivalents inside a store
 * act, and if the store refuses the write it removes the records left behind.
 */
#include "inspectors/core/ZEVPresenceCommands.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "runtime/Log.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>

namespace tallomer {

// legosAt_ and didCreate_ may be empty: without legosAt_, legoAt finds nothing; without
// didCreate_, new legos are made but not reported.
ZEVPresenceCommands::ZEVPresenceCommands(ZEVSpaceController& space, KELId relation, LegosAt legosAt,
                                         DidCreate didCreate)
    : space_(space), relation_(relation), legosAt_(std::move(legosAt)), didCreate_(std::move(didCreate))
{
}

// nullptr when the space has no class. legoAt, creerLego and retain then return nothing, so every
// command that relies on them does nothing.
KELI* ZEVPresenceCommands::identity() const { return space_.spaceClass() ? space_.spaceClass()->identity() : nullptr; }

// The cursor that release, forget, recall and retain act at. When it is null they return at once,
// and recall returns an empty list.
KELICurseur* ZEVPresenceCommands::actif() const { return space_.actifCurseur(); }

// Returns the first lego whose parent is the space's identity and that is not forgotten. The
// callback's list is checked first and then the store's ids for the child at the cursor's date. It
// returns nullptr when the item, the cursor, the identity or the callback is missing.
KELI* ZEVPresenceCommands::legoAt(KELI* item, KELICurseur* curseur) const
{
    KELI* canal = identity();
    if (!item || !curseur || !canal || !legosAt_)
        return nullptr;
    for (KELI* l : legosAt_(item, curseur))
        if (l && l->parentInt() == canal->idInt() && !deskmodel::siOublie(l))
            return l;
    // A lego made at another cursor standing at the same moment is not in this cursor's lists
    // until this one moves across its start, which the Now cursor never does: the store knows it.
    const KELIds ids = KELServeurDeLiens::LiensNumForEnfantInt(item->idInt(), relation_, curseur->now());
    if (!ids)
        return nullptr;
    for (KELId id : *ids)
        if (KELI* l = KELServeurDeLiens::LienForInt(id, curseur);
            l && l->parentInt() == canal->idInt() && !deskmodel::siOublie(l))
            return l;
    return nullptr;
}

// Callers pass a non-null cursor. When the cursor has a context, the context is placed out before
// the cursor places itself and placed back in afterwards.
void ZEVPresenceCommands::replacerFenetre(KELICurseur* curseur)
{
    KELIContexte* ctx = curseur->contexte();
    if (ctx)
        ctx->placeToiOut();
    curseur->placeToi();
    if (ctx)
        ctx->placeToiIn();
}

// Ends each Object's current lego at the cursor's date. Example: lego 10–50 at date 30 becomes
// 10–30. At date 5 the max gives 10–10, so the lego never ends before it began. If the lego
// already ends at or before the date, it is left untouched.
void ZEVPresenceCommands::release(const std::vector<KELI*>& items)
{
    KELICurseur* c = actif();
    if (!c)
        return;
    const KELDate d = c->now();
    for (KELI* item : items)
        // A lego never ends before it began.
        if (KELI* lego = legoAt(item, c); lego && d < lego->outDate())
            lego->placeOutDate(std::max(d, lego->inDate()), c);
    replacerFenetre(c);
}

// Moves the start of each Object's current lego up to the cursor's date. Example: lego 10–50 at
// date 30 becomes 30–50. At date 60 the min gives 50–50. If the date is at or before the lego's
// start, it is left untouched.
void ZEVPresenceCommands::forget(const std::vector<KELI*>& items)
{
    KELICurseur* c = actif();
    if (!c)
        return;
    const KELDate d = c->now();
    for (KELI* item : items)
        if (KELI* lego = legoAt(item, c); lego && d > lego->inDate())
            lego->placeInDate(std::min(d, lego->outDate()), c);
    replacerFenetre(c);
}

// The interval that new legos share at a date. ZEVNewIntervalForDate works it out from the lego
// being dragged and, in go-to mode, from the go-to end.
ZEVInterval ZEVPresenceCommands::commonInterval(KELDate date, const KELI* dragging, bool siGoToMode, KELDate goToEnd)
{
    return ZEVNewIntervalForDate(date, dragging, siGoToMode, goToEnd, KELDateOuverte);
}

// A nextIn of 0 means the Object has no later lego. Example: commonEnd 100 with nextIn 70 gives
// 70; with nextIn 0 it gives 100.
KELDate ZEVPresenceCommands::endBefore(KELDate commonEnd, KELDate nextIn)
{
    return nextIn ? std::min(commonEnd, nextIn) : commonEnd;
}

// The dragging lego comes from the desk of this cursor, or none when there is no desk. Outside
// go-to mode the go-to end passed on is KELDateOuverte.
ZEVInterval ZEVPresenceCommands::intervalleCommun(KELDate date, KELICurseur* curseur) const
{
    ZEVDeskClass* desk = space_.deskClassForCurseur(curseur);
    const bool goTo = space_.siGoToMode();
    return commonInterval(date, desk ? desk->draggingLego() : nullptr, goTo,
                          goTo ? space_.outTimeForGoToTime(date) : KELDateOuverte);
}

// The new lego starts at `in` and ends at the common end, or earlier at the start of the Object's
// next lego that is not forgotten. Example: in 40, common end 100, next lego starting at 60 gives
// a lego from 40 to 60. When the next lego starts at or before `in`, out ≤ in, so nothing is made
// and the error is logged.
KELI* ZEVPresenceCommands::creerLego(KELI* item, KELDate in, KELDate commonEnd, KELICurseur* curseur)
{
    KELI* canal = identity();
    if (!canal || !item)
        return nullptr;
    // Each Object's end is cut afresh from the common end by its own next lego.
    KELDate nextIn = 0;
    if (const KELId id = KELServeurDeLiens::FirstLienNumDeRelNumParentNumEnfantNumApresDate(relation_, canal->idInt(),
                                                                                            item->idInt(), in))
        if (KELI* suivant = KELServeurDeLiens::LienForInt(id, curseur); !deskmodel::siOublie(suivant))
            nextIn = suivant->inDate();
    const KELDate out = endBefore(commonEnd, nextIn);
    if (!(in < out)) {
        logFormat("ZEVPresenceCommands ERROR - no lego made for Object %ld: empty interval", long(item->idInt()));
        return nullptr;
    }
    KELI* lego = KELServeurDeLiens::CreerLienRelInt(relation_, canal, item, in, out, curseur);
    if (lego && didCreate_)
        didCreate_(lego);
    return lego;
}

// Works at the Now cursor, whatever cursor is active. Null items and Objects that already have a
// lego there are skipped, and the interval is worked out once for all of them.
void ZEVPresenceCommands::recallNow(const std::vector<KELI*>& items)
{
    KELICurseur* now = space_.nowCurseur();
    if (!now)
        return;
    const ZEVInterval i = intervalleCommun(now->now(), now);
    for (KELI* item : items)
        if (item && !legoAt(item, now))
            creerLego(item, i.in, i.out, now);
}

// Returns the Objects taken: the items themselves, or their equivalents in this Channel. The icons
// of those Objects are selected. It returns an empty list when there is no active cursor, when the
// store act cannot be complete, or when the store refused the writes. `first` runs just before the
// links are made, and only on the paths that go on to make them.
std::vector<KELI*> ZEVPresenceCommands::recall(const std::vector<KELI*>& items, const std::function<void()>& first)
{
    KELICurseur* c = actif();
    if (!c)
        return {};
    std::vector<KELI*> pris;
    // An empty list or a list of only this Channel's Objects makes no equivalents, so no store act
    // is opened for it.
    if (siDuCanal(items)) {
        if (first)
            first();
        pris = lierLesEquivalents(items, c);
    } else {
        // An equivalent is an Object, its words and its record: made for one Object after another
        // in commits of their own, a full disk would keep the first ones and not the rest.
        const std::uint64_t refusees = KELServeurDeLiens::EcrituresRefusees();
        {
            // The act is scoped to this block so that it has ended before the count of refused
            // writes is compared below.
            const KELServeurDeLiens::Acte acte(0);
            if (!acte.complet())
                return {};
            if (first)
                first();
            pris = lierLesEquivalents(items, c);
            // The records are written beside the link base and follow it: none is left for an
            // Object the store does not hold. Told when the commit is known, which a larger act
            // this one runs inside makes only once it ends itself.
            acte.siRefuse([pris, canal = space_.currentChannelInt(), n = items.size()] {
                oublierLesEquivalentsPerdus(pris, canal);
                logFormat("ZEVPresenceCommands: the Recall of %zu Objects was not stored", n);
            });
        }
        if (KELServeurDeLiens::EcrituresRefusees() != refusees)
            return {}; // told by the store's own alert
    }
    if (!pris.empty())
        space_.selections().selectIconForItemSet(pris, nullptr);
    return pris;
}

// Does nothing when the Channel has no item data. For each Object the store reports as Perdu, its
// records are forgotten and its drop folder is deleted with its contents, if that folder exists as
// a directory.
void ZEVPresenceCommands::oublierLesEquivalentsPerdus(const std::vector<KELI*>& pris, KELId canal)
{
    ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(canal);
    if (!store)
        return;
    for (KELI* meme : pris)
        if (KELServeurDeLiens::Perdu(meme)) {
            store->forgetRecordsOfItem(meme->idInt());
            if (const QString folder = store->itemDropFolder(meme->idInt()); QFileInfo(folder).isDir())
                QDir(folder).removeRecursively();
        }
}

// The interval is worked out once, from the cursor's date. When the Channel has no item data,
// ZEVItemData::Current() makes the equivalents instead. Each Object taken appears once in the
// result, in the order it was first met, even when two items share one equivalent.
std::vector<KELI*> ZEVPresenceCommands::lierLesEquivalents(const std::vector<KELI*>& items, KELICurseur* c)
{
    std::vector<KELI*> pris;
    const ZEVInterval i = intervalleCommun(c->now(), c);
    ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(space_.currentChannelInt());
    ZEVItemData& data = store ? *store : ZEVItemData::Current();
    for (KELI* item : items) {
        // An Object of this Channel stands for itself; another's is found or made by the store.
        KELI* meme = !item                                              ? nullptr
                     : item->channelInt() == space_.currentChannelInt() ? item
                                                                        : data.createSameItem(item);
        if (!meme) {
            // Nothing stands for it in this Channel and none could be made: the others go on.
            if (item)
                logFormat("ZEVPresenceCommands WARNING - Object %ld has no equivalent in this Channel",
                          long(item->idInt()));
            continue;
        }
        if (std::find(pris.begin(), pris.end(), meme) == pris.end())
            pris.push_back(meme);
        // A lego is made only for an equivalent that has none at this cursor, so recalling an
        // Object already present adds no second lego.
        if (!legoAt(meme, c))
            creerLego(meme, i.in, i.out, c);
    }
    return pris;
}

// True for an empty list, because all_of of nothing is true. Null entries do not count against the
// Channel.
bool ZEVPresenceCommands::siDuCanal(const std::vector<KELI*>& items) const
{
    const KELId canal = space_.currentChannelInt();
    return std::all_of(items.begin(), items.end(), [canal](KELI* o) { return !o || o->channelInt() == canal; });
}

// The date is the one returned when the cursor places itself. An Object with no lego there has its
// last earlier lego that is not forgotten set to end at that date. When it has no such lego, a new
// lego from KELDateToujours to the date is made and reported through didCreate_.
void ZEVPresenceCommands::retain(const std::vector<KELI*>& items)
{
    KELICurseur* c = actif();
    KELI* canal = identity();
    if (!c || !canal)
        return;
    const KELDate d = c->placeToi();
    for (KELI* item : items) {
        if (!item || legoAt(item, c))
            continue;
        const KELId id = KELServeurDeLiens::LastLienNumDeRelNumParentNumEnfantNumAvantDate(relation_, canal->idInt(),
                                                                                           item->idInt(), d);
        if (KELI* avant = id ? KELServeurDeLiens::LienForInt(id, c) : nullptr; !deskmodel::siOublie(avant)) {
            avant->placeOutDate(d, c);
            continue;
        }
        if (KELI* lego = KELServeurDeLiens::CreerLienRelInt(relation_, canal, item, KELDateToujours, d, c);
            lego && didCreate_)
            didCreate_(lego);
    }
}

// Works on every link of the relation that the child has, with no date given. Ids the cursor
// cannot resolve are logged with the `warning` prefix and skipped, forgotten links are skipped,
// and the rest are cleared. Returns the number of links cleared, 0 when the store lists none.
int ZEVPresenceCommands::forgetAllPresences(KELId relation, KELId itemInt, KELICurseur* curseur, const char* warning)
{
    const KELIds ids = KELServeurDeLiens::LiensNumDeLEnfantIntRelInt(itemInt, relation);
    if (!ids)
        return 0;
    int n = 0;
    for (KELId id : *ids) {
        KELI* lien = KELServeurDeLiens::LienForInt(id, curseur);
        if (!lien) {
            logFormat("%s LienForInt:%ld not found !", warning, long(id));
            continue;
        }
        if (deskmodel::siOublie(lien))
            continue;
        KELServeurDeLiens::DegagerLien(lien, curseur);
        ++n;
    }
    return n;
}

} // namespace tallomer
