#include "engine/KELICc.h"

#include "engine/KELICurseur.h"
#include "engine/KELIRep.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// A move tells the delegates of a few ids by turns (the relations of an Object's place and title,
// and its icon) in each of a few windows, so the list found last mostly belonged to another id.
// The lists found before are kept too, beside the windows, by window and id: a window's entries
// are forgotten when another window is made at its address (a window's own lists never go while
// it lives). Like the rest of the link base, used from one thread.
namespace {
struct ListeRetenue {
    const KELICc* fenetre = nullptr;
    KELId id = 0;
    std::vector<KELDelegueDeMaj*>* delegues = nullptr;
};
constexpr int kBitsDesListes = 5;
ListeRetenue g_listesRetenues[std::size_t{1} << kBitsDesListes];

ListeRetenue& listeRetenue(const KELICc* fenetre, KELId id)
{
    const std::uint64_t h = (id ^ reinterpret_cast<std::uintptr_t>(fenetre)) * 0x9E3779B97F4A7C15ull;
    return g_listesRetenues[h >> (64 - kBitsDesListes)];
}

// The map's own look-up, apart from the few instructions that answer most calls.
[[gnu::noinline]] std::vector<KELDelegueDeMaj*>*
chercherLaListe(std::unordered_map<KELId, std::vector<KELDelegueDeMaj*>>& listes, KELId id)
{
    auto it = listes.find(id);
    return it == listes.end() ? nullptr : &it->second;
}

void oublierLesListesDe(const KELICc* fenetre)
{
    for (ListeRetenue& l : g_listesRetenues)
        if (l.fenetre == fenetre)
            l = ListeRetenue{};
}
} // namespace

KELICc::KELICc()
{
    // What a window that lived at this address found is no list of this one.
    oublierLesListesDe(this);
    marquerCurseur();
    lienOut()->marquerCurseur();
}

KELICc* KELICc::curseurGlobal() const
{
    return curseurGlobal_ ? curseurGlobal_ : KELServeurDeLiens::CurseurGlobal();
}

void KELICc::ajouterLeDelegueDeMaj(KELDelegueDeMaj* delegue, KELId lienInt)
{
    filtreDesDelegues_ |= bitDe(lienInt);
    auto& liste = mapLienDelegues_[lienInt];
    if (std::find(liste.begin(), liste.end(), delegue) == liste.end())
        liste.push_back(delegue);
}

void KELICc::enleverLeDelegueDeMaj(KELDelegueDeMaj* delegue, KELId lienInt)
{
    auto it = mapLienDelegues_.find(lienInt);
    if (it == mapLienDelegues_.end())
        return;
    auto& liste = it->second;
    liste.erase(std::remove(liste.begin(), liste.end(), delegue), liste.end());
}

std::size_t KELICc::nbDeDelegues(KELId lienInt) const
{
    auto it = mapLienDelegues_.find(lienInt);
    return it == mapLienDelegues_.end() ? 0 : it->second.size();
}

// Entries of the map are never erased, and an unordered map keeps its entries where they are: the
// list found last stays the id's list for the window's life. So do those kept beside the windows.
[[gnu::always_inline]] inline std::vector<KELDelegueDeMaj*>* KELICc::deleguesDe(KELId lienInt)
{
    if (lienInt == idDesDelegues_ && delegues_)
        return delegues_;
    ListeRetenue& retenue = listeRetenue(this, lienInt);
    if (retenue.fenetre != this || retenue.id != lienInt) {
        // An id without a list is not kept: one added for it later is found then.
        std::vector<KELDelegueDeMaj*>* trouvee = chercherLaListe(mapLienDelegues_, lienInt);
        if (!trouvee)
            return nullptr;
        retenue = ListeRetenue{this, lienInt, trouvee};
    }
    idDesDelegues_ = lienInt;
    delegues_ = retenue.delegues;
    return delegues_;
}

// The list is read at the moment of informing; a delegate that a message removes (and may
// destroy) is not called afterwards, and one that it adds hears from the next message on.
// Most ids have one delegate: that one is called straight away, with nothing to copy or check.
template <class Message>
void KELICc::informer(KELId lienInt, Message&& message)
{
    std::vector<KELDelegueDeMaj*>* liste = deleguesDe(lienInt);
    if (!liste || liste->empty())
        return;
    if (liste->size() == 1) {
        message(liste->front());
        return;
    }
    const std::vector<KELDelegueDeMaj*> copie = *liste;
    for (KELDelegueDeMaj* d : copie) {
        if (std::find(liste->begin(), liste->end(), d) == liste->end())
            continue;
        message(d);
    }
}

void KELICc::informerActivationLent(KELId id, KELI* lien)
{
    informer(id, [&](KELDelegueDeMaj* d) { d->activationDuLien(lien, this); });
}
void KELICc::informerDesactivationLent(KELId id, KELI* lien)
{
    informer(id, [&](KELDelegueDeMaj* d) { d->desactivationDuLien(lien, this); });
}
void KELICc::informerActivationParentLent(KELId id, KELI* lien)
{
    informer(id, [&](KELDelegueDeMaj* d) { d->activationDuLienParent(lien); });
}
void KELICc::informerActivationEnfantLent(KELId id, KELI* lien)
{
    informer(id, [&](KELDelegueDeMaj* d) { d->activationDuLienEnfant(lien); });
}
void KELICc::informerDesactivationParentLent(KELId id, KELI* lien)
{
    informer(id, [&](KELDelegueDeMaj* d) { d->desactivationDuLienParent(lien); });
}
void KELICc::informerDesactivationEnfantLent(KELId id, KELI* lien)
{
    informer(id, [&](KELDelegueDeMaj* d) { d->desactivationDuLienEnfant(lien); });
}

KELI* KELLienRetenu::siToujoursVu(KELICc* curseur) const
{
    const KELICc* contexteVu = nullptr;
    if (!lien_->siVuDans(curseur, contexteVu))
        return nullptr;
    const KELICc* contexte = curseur->contexteConnu();
    return contexteVu == contexte ? lien_ : nullptr;
}

// The server answers a relation it holds at once, and changes nothing, while the relation is
// shown in the pass's cursor and in that cursor's context. Its memory of that (siVuDans) is asked
// once, when the relation is kept: a relation's representations are only ever taken away by being
// destroyed, which KELIRepRelation counts, so while that count stands still and the cursor keeps
// its context, the relation is still shown in both. Asking the memory at every crossing cost a
// probe of a large table, and a whole server look-up whenever the Objects the crossings woke had
// pushed the relation out of it. Asked at every crossing, so answered here, inline, when kept.
[[gnu::always_inline]] inline KELI* KELICc::relationDuPassage(KELId id, KELICc* passe, KELIRep*& repRelation)
{
    for (const RelationRetenue& r : relationsRetenues_) {
        if (r.id == id && r.passe == passe && r.relation && r.enleveesVues == KELIRepRelation::enlevees() &&
            passe->contexteConnu() == r.contexte) {
            repRelation = r.rep;
            return r.relation;
        }
    }
    return relationDuPassageCherchee(id, passe, repRelation);
}

KELI* KELICc::relationDuPassageCherchee(KELId id, KELICc* passe, KELIRep*& repRelation)
{
    KELI* relation = KELServeurDeLiens::LienForInt(id, passe);
    repRelation = relation ? relation->representant(this) : nullptr;
    const KELICc* contexteVu = nullptr;
    if (repRelation && repRelation->commeRelation() && relation->siVuDans(passe, contexteVu) &&
        contexteVu == passe->contexteConnu()) {
        relationsRetenues_[1] = relationsRetenues_[0].id != id ? relationsRetenues_[0] : RelationRetenue{};
        relationsRetenues_[0] = RelationRetenue{id, passe, contexteVu, relation, repRelation, KELIRepRelation::enlevees()};
    }
    return relation;
}

// A window edge passing a plain link L: L enters the window if its relation watches the window.
// Inline in the crossings that call it: a move makes one of these calls for every link it meets.
[[gnu::always_inline]] inline void KELICc::entreeDuLien(KELI* lien, KELICc* passe, bool futur)
{
    if (lien->siCurseur())
        return;
    const KELIElemRelation::BordEnCours bord(futur);
    KELIRep* repRelation = nullptr;
    KELI* relation = relationDuPassage(lien->relationInt(), passe, repRelation);
    if (!repRelation)
        return;
    lien->setSiCroisementFutur(futur);
    KELIRep* rep = lien->representantAjoute(this);
    // Only this window's view of the link changes here: its other windows have it already, or
    // do not include it.
    if (KELIRepRelation* r = repRelation->commeRelation(); r && rep)
        r->ajouterAuxLiens(lien, rep);
    else
        relation->ajouterAuxCurseursLeLien(lien);
}

[[gnu::always_inline]] inline void KELICc::sortieDuLien(KELI* lien, KELICc* passe, bool futur)
{
    if (lien->siCurseur())
        return;
    lien->setSiCroisementFutur(futur);
    KELIRep* repRelation = nullptr;
    // Only a relation's own representations answer enleverLeLien, as they do here.
    KELIRepRelation* r = nullptr;
    if (relationDuPassage(lien->relationInt(), passe, repRelation) && repRelation)
        r = repRelation->commeRelation();
    lien->sortirDeLaFenetre(this, r);
}

[[gnu::always_inline]] inline void KELICc::entreeParLeDebut(KELLien* e, KELICc* curseur)
{
    KELI* lien = e->lienDeLEvenement();
    if (lien->siCurseur())
        return;
    if (relationInt() == lien->idInt()) {
        lien->ajouterAuxCurseursLeLien(this);
        return;
    }
    entreeDuLien(lien, curseur, false);
}

void KELICc::inEstPlaceDansOut(KELLien* e, KELICc* curseur) { entreeParLeDebut(e, curseur); }
void KELICc::outEstPlaceDansIn(KELLien* e, KELICc* curseur) { entreeDuLien(e->lienDeLEvenement(), curseur, true); }
void KELICc::outEstPlaceHorsIn(KELLien* e, KELICc* curseur) { sortieDuLien(e->lienDeLEvenement(), curseur, true); }
void KELICc::inEstPlaceHorsOut(KELLien* e, KELICc* curseur) { sortieDuLien(e->lienDeLEvenement(), curseur, false); }

// The same four crossings for a pass of the window's own edge, which is defined here with them so
// that a link entering or leaving is told without a call of its own: every event a jump crosses is
// one of these for a window or two, and the call's saving and restoring of registers came on top
// of the pass's own.
template <bool kGauche>
[[gnu::always_inline]] inline void KELICc::croiserLeBord(KELLien* e, bool out, KELICc* curseur)
{
    if (out) {
        if (kGauche)
            sortieDuLien(e->lienDeLEvenement(), curseur, true);
        else
            entreeDuLien(e->lienDeLEvenement(), curseur, true);
    } else if (kGauche) {
        entreeParLeDebut(e, curseur);
    } else {
        sortieDuLien(e->lienDeLEvenement(), curseur, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Passes of a window's edges

namespace {

// Whether slot `d` is still the destination of an edge at slot `i`: the event there is one the edge
// passes (or the edge's own slot) and the next one beyond it is not. In a table in order but for
// the edge, that is the slot the galloping search answers.
template <bool kGauche>
bool resteLaDestination(const KELGrandTableau& gt, const KELLien* bord, std::size_t i, std::size_t d)
{
    if (kGauche) {
        if (d > i || (d < i && !KELGrandTableau::avant(bord, gt.at(d))))
            return false;
        return d == 0 || !KELGrandTableau::avant(bord, gt.at(d - 1));
    }
    if (d < i || d >= gt.count() || (d > i && !KELGrandTableau::avant(gt.at(d), bord)))
        return false;
    return d + 1 >= gt.count() || !KELGrandTableau::avant(gt.at(d + 1), bord);
}

// An edge carried past a long run: its destination is found by a galloping search, and the events
// up to the next that needs a callback are passed as one block, moved once. A callback may re-enter
// the engine and move events, so after each the destination found is checked against its two
// neighbours, and sought again only when they no longer bound it: a window jumping across
// thousands of links would otherwise search (and read events far ahead, a cache miss each) once
// per link it meets. The search needs the rest of the table in order: no other pass may be under
// way (its event would be out of place).
template <bool kGauche>
[[gnu::noinline]] void passeDeBordParRecherche(KELGrandTableau& gt, KELLien* bord, KELICc* fenetre, KELICc* curseur)
{
    const bool out = bord->siOut();
    std::size_t dest = std::numeric_limits<std::size_t>::max();
    for (;;) {
        const std::size_t i = bord->gtIndexInt();
        if (dest == std::numeric_limits<std::size_t>::max() || !resteLaDestination<kGauche>(gt, bord, i, dest))
            dest = KELGrandTableau::destination<kGauche>(gt, bord);
        bool memeSorte = false;
        KELLien* e = nullptr;
        std::size_t k = i;
        while (k != dest) {
            const std::size_t m = kGauche ? k - 1 : k + 1;
            KELLien* x = gt.at(m);
            if (x->siOut() == out) {
                memeSorte = true;
            } else if (!x->siCurseur()) {
                e = x;
                break;
            }
            k = m;
        }
        // Past the event that needs a callback too: see passeDeBord.
        if (e)
            k = kGauche ? k - 1 : k + 1;
        if (k != i)
            gt.deplacer(i, k);
        if (memeSorte)
            fenetre->setSiCroisementFutur(out);
        if (!e)
            return;
        fenetre->croiserLeBord<kGauche>(e, out, curseur);
    }
}

// Nearly every step of a move carries an edge past one neighbour or none: those are swapped one at
// a time, and only an edge with more to pass (a window resized, an edge at a date many events
// share) goes on by the search.
constexpr int kVoisinsAvantLaRecherche = 4;

template <bool kGauche>
[[gnu::always_inline]] inline void passeDeBord(KELLien* bord, KELICc* fenetre, KELICc* curseur, bool lienVoisin)
{
    KELGrandTableau* gt = bord->grandTableau();
    if (!gt)
        return;
    const KELGrandTableau::Passe enCours(gt);
    const bool out = bord->siOut();
    for (int voisins = 0;; ++voisins) {
        const std::size_t i = bord->gtIndexInt();
        const std::size_t j = kGauche ? i - 1 : i + 1;
        KELLien* e = nullptr;
        // The first neighbour the caller found to be a link's event of the other kind, which the
        // edge passes, is told at once.
        if (voisins == 0 && lienVoisin) {
            e = gt->at(j);
        } else {
            if (kGauche ? i == 0 : i + 1 >= gt->count())
                return;
            e = gt->at(j);
            if (kGauche ? !KELGrandTableau::avant(bord, e) : !KELGrandTableau::avant(e, bord))
                return;
            // Links woken inside a group wait unsorted at the end of the table: no search over them.
            if (voisins == kVoisinsAvantLaRecherche && gt->passesEnCours() == 1 && KELServeurDeLiens::ToutEstPlace()) {
                passeDeBordParRecherche<kGauche>(*gt, bord, fenetre, curseur);
                return;
            }
            if (e->siOut() == out) {
                fenetre->setSiCroisementFutur(out);
                gt->echangerVoisins(kGauche ? j : i);
                continue;
            }
            if (e->siCurseur()) {
                gt->echangerVoisins(kGauche ? j : i);
                continue;
            }
        }
        if (kGauche ? i >= 2 : i + 2 < gt->count())
            KELGrandTableau::prefetch(gt->at(kGauche ? i - 2 : i + 2));
        // The edge goes past the link's event before the window hears of it: a callback that moves
        // a link's events (a delegate closing the link that left, say) carries them past the edge
        // by its date, and an edge still standing before the event it crosses, already at its new
        // date, would stop them short of the events beyond it.
        gt->echangerVoisins(kGauche ? j : i);
        fenetre->croiserLeBord<kGauche>(e, out, curseur);
    }
}

} // namespace

void KELGrandTableau::passerLeBord(KELLien* bord, KELICc* fenetre, bool versLaGauche, KELICc* curseur, bool lienVoisin)
{
    if (versLaGauche)
        passeDeBord<true>(bord, fenetre, curseur, lienVoisin);
    else
        passeDeBord<false>(bord, fenetre, curseur, lienVoisin);
}
