/*
 * Scans a cursor's table of dated link entries for the nearest entry, before or after a position,
 * that matches a walk's kinds and sets. It then turns that entry's date into a cursor target
 * offset by kAvant or kApres. candidat checks an entry, trouver scans, and date, previousDate and
 * nextDate wrap them. previousDate keeps its last step in a file-level record, so that repeated
 * steps keep moving back.
 */
#include "inspectors/services/ZEVChangeWalker.h"

#include "engine/KELICc.h"
#include "engine/KELLien.h"
#include "runtime/Clock.h"

#include <cmath>

namespace tallomer {

namespace {

// A null or empty set lets every id through.
bool contient(const std::unordered_set<KELId>* s, KELId id) { return !s || s->empty() || s->count(id) != 0; }

// The first kind matching the entry's relation and direction that passes the channel, Object and
// holding tests decides the result, through the link-id set. The link is fetched once, lazily.
bool candidat(KELLien* e, const ZEVChangeWalk& walk)
{
    const KELId relation = e->relationInt();
    const bool out = e->siOut();
    KELI* lien = nullptr;
    for (const ZEVChangeKind& k : walk.kinds) {
        if (k.relation != relation || k.siOut != out)
            continue;
        if (!lien)
            lien = e->lienIn();
        if (!lien)
            return false;
        if (k.channelInt && lien->channelInt() != k.channelInt)
            continue;
        if (!contient(walk.objets, k.objetEnfant ? lien->enfantInt() : lien->parentInt()))
            continue;
        if (k.tenu && !k.tenu(lien, e->date()))
            continue;
        return contient(walk.liens, lien->idInt());
    }
    return false;
}

} // namespace

KELLien* ZEVChangeWalker::trouver(const KELGrandTableau& table, std::size_t depart, bool versLePasse,
                                  const ZEVChangeWalk& walk, KELDate avant)
{
    const std::size_t n = table.count();
    if (depart >= n)
        return nullptr;
    // The index moves before it is read, so the entry at `depart` itself is never examined.
    for (std::size_t i = depart; versLePasse ? i > 0 : i + 1 < n;) {
        i = versLePasse ? i - 1 : i + 1;
        KELLien* e = table.at(i);
        const KELDate d = e->date();
        // The scan ends once dates pass beyond ±kBorne.
        if (versLePasse ? d < -kBorne : d > kBorne)
            return nullptr;
        if (versLePasse && d >= avant)
            continue;
        if (candidat(e, walk))
            return e;
    }
    return nullptr;
}

KELDate ZEVChangeWalker::date(const KELGrandTableau& table, std::size_t depart, bool versLePasse,
                              const ZEVChangeWalk& walk)
{
    KELLien* e = trouver(table, depart, versLePasse, walk);
    if (!e)
        return 0.0;
    const KELDate d = e->date();
    if (walk.zeroSansGagnant && d == 0.0)
        return 0.0;
    return versLePasse ? d - kAvant : d + kApres;
}

namespace {
// The last step to the past: the change, where the cursor was put, and the clock then.
struct DernierPas {
    KELDate changement = 0.0;
    KELDate arrivee = 0.0;
    double horloge = 0.0;
} dernierPas;
} // namespace

KELDate ZEVChangeWalker::previousDate(KELICc* curseur, const ZEVChangeWalk& walk, bool pas)
{
    if (!curseur)
        return 0.0;
    curseur->placeToi();
    const KELGrandTableau* t = curseur->grandTableau();
    if (!t)
        return 0.0;
    KELGrandTableau::enOrdre(t);
    const double horloge = Clock::shared().now();
    // The cursor counts as unmoved when its time equals the last arrival plus the clock time
    // elapsed, within 0.05. Example: arrival 100, clock 50 then 52, now 102.03 → unmoved. The
    // search then skips changes at or after the last one found.
    const bool pasBouge = dernierPas.horloge != 0.0 &&
                          std::abs(curseur->now() - (dernierPas.arrivee + (horloge - dernierPas.horloge))) < 0.05;
    KELLien* e = trouver(*t, curseur->gtIndexInt(), true, walk, pasBouge ? dernierPas.changement : kBorne);
    if (!e || (walk.zeroSansGagnant && e->date() == 0.0))
        return 0.0;
    const KELDate d = e->date();
    // Only a real step is recorded; a plain query leaves the record as it was.
    if (pas)
        dernierPas = {d, d - kAvant, horloge};
    return d - kAvant;
}

KELDate ZEVChangeWalker::nextDate(KELICc* curseur, const ZEVChangeWalk& walk)
{
    if (!curseur)
        return 0.0;
    curseur->placeToi();
    const KELGrandTableau* t = curseur->grandTableau();
    KELGrandTableau::enOrdre(t);
    return t ? date(*t, curseur->gtIndexInt(), false, walk) : 0.0;
}

} // namespace tallomer
