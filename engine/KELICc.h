#pragma once
// Cursors and contexts: links whose events mark a moment or a window in the event table.
// KELICc holds what both share: the update-delegate lists and the window side of crossings.

#include "engine/KELLien.h"

#include <unordered_map>
#include <vector>

class KELICurseur;
class KELIContexte;

// The update-delegate protocol: what models and viewers hear when links become active or
// inactive for a cursor. Every message has an empty default; a delegate answers what it needs.
// Delegates are never owned by the engine: each one removes itself when it is torn down.
class KELDelegueDeMaj {
public:
    virtual ~KELDelegueDeMaj() = default;
    virtual void activationDuLien(KELI* lien, KELICc* curseur) {}
    virtual void desactivationDuLien(KELI* lien, KELICc* curseur) {}
    virtual void activationDuLienParent(KELI* lien) {}
    virtual void activationDuLienEnfant(KELI* lien) {}
    virtual void desactivationDuLienParent(KELI* lien) {}
    virtual void desactivationDuLienEnfant(KELI* lien) {}
};

// A link the server answered for an id at a cursor, found again without asking while the server
// would answer it at once and change nothing: while the link is known shown in the cursor and in
// the cursor's context (the server's own memory of that, which a link loses with any of its
// representations; the server never replaces a link it holds). A crossing asks for its link's
// relation, parent and child, and the relation and often the parent are the same from one link to
// the next.
class KELLienRetenu {
public:
    // The link kept for `id` at `curseur`, or nullptr. The child of each link is another id: that
    // much is answered inline.
    KELI* siConnu(KELId id, KELICc* curseur) const
    {
        return id == id_ && curseur == curseur_ && lien_ ? siToujoursVu(curseur) : nullptr;
    }
    // The same for a caller that has the cursor's context at hand (as contexteConnu answers it):
    // asked at nearly every link entering a window, so answered inline. The links of a relation
    // entering one after another mostly share their parent: while the server's memory has not
    // changed since it last said the link is shown for this context, it says so still, and is not
    // asked again.
    KELI* siConnuDans(KELId id, const KELICc* curseur, const KELICc* contexte)
    {
        if (id != id_ || curseur != curseur_ || !lien_)
            return nullptr;
        if (confirme_ && contexte == contexteConfirme_ && KELI::vusChanges() == vusConfirmes_)
            return lien_;
        const KELICc* contexteVu = nullptr;
        if (!lien_->siVuDans(curseur, contexteVu) || contexteVu != contexte)
            return nullptr;
        confirme_ = true;
        contexteConfirme_ = contexte;
        vusConfirmes_ = KELI::vusChanges();
        return lien_;
    }
    void noter(KELId id, KELICc* curseur, KELI* lien)
    {
        id_ = id;
        curseur_ = curseur;
        lien_ = lien;
        confirme_ = false;
    }

private:
    KELI* siToujoursVu(KELICc* curseur) const;
    KELId id_ = 0;
    const KELICc* curseur_ = nullptr;
    KELI* lien_ = nullptr;
    // Whether siConnuDans found the link noted last shown, and under which context and state of
    // the server's memory.
    bool confirme_ = false;
    const KELICc* contexteConfirme_ = nullptr;
    std::uint64_t vusConfirmes_ = 0;
};

class KELICc : public KELI {
public:
    KELICc();
    std::string kelClasse() const override { return "KELICc"; }

    void ajouterLeDelegueDeMaj(KELDelegueDeMaj* delegue, KELId lienInt);
    void enleverLeDelegueDeMaj(KELDelegueDeMaj* delegue, KELId lienInt);
    // The messages activationDuLien:curseur:, desactivationDuLien:curseur:, activationDuLienParent:,
    // activationDuLienEnfant:, desactivationDuLienParent: and desactivationDuLienEnfant:. Every
    // activation informs the delegates of three ids, and nearly all ids have none: that much is
    // answered here, inline.
    // A relation's own id has delegates wherever a view lists it, one mostly, and is the id asked
    // last: its one delegate is told here without a call (as informer would tell it).
    void informerActivation(KELId id, KELI* lien)
    {
        if (KELDelegueDeMaj* d = seulDelegueDe(id))
            d->activationDuLien(lien, this);
        else
            informerSi(id, lien, &KELICc::informerActivationLent);
    }
    void informerDesactivation(KELId id, KELI* lien)
    {
        if (KELDelegueDeMaj* d = seulDelegueDe(id))
            d->desactivationDuLien(lien, this);
        else
            informerSi(id, lien, &KELICc::informerDesactivationLent);
    }
    void informerActivationParent(KELId id, KELI* lien) { informerSi(id, lien, &KELICc::informerActivationParentLent); }
    void informerActivationEnfant(KELId id, KELI* lien) { informerSi(id, lien, &KELICc::informerActivationEnfantLent); }
    void informerDesactivationParent(KELId id, KELI* lien)
    {
        informerSi(id, lien, &KELICc::informerDesactivationParentLent);
    }
    void informerDesactivationEnfant(KELId id, KELI* lien)
    {
        informerSi(id, lien, &KELICc::informerDesactivationEnfantLent);
    }
    std::size_t nbDeDelegues(KELId lienInt) const;

    KELICc* curseurGlobal() const;
    void setCurseurGlobal(KELICc* c) { curseurGlobal_ = c; }

    // Defaults that cursors and contexts override.
    virtual KELDate now() { return 0.0; }
    virtual KELDate nowIn() { return 0.0; }
    virtual KELDate nowOut() { return 0.0; }
    virtual KELDate placeToi() { return 0.0; }
    virtual double calculerOffsetSuivant() { return 0.0; }
    virtual double calculerOffsetPrecedent() { return 0.0; }
    // Whether the window includes a link: L.in <= end and L.out > start (see KELLien.h). Asked
    // of every window of a relation at every crossing, so answered here and inline.
    bool siIncluLeLien(const KELI* lien) const
    {
        return lien->siCurseur() || (lien->inDate() <= outDate() && lien->outDate() > inDate());
    }
    // Whether the window or its context includes a link: siVoitLeLien, in KELICurseur.h, where the
    // context's class is known.
    virtual KELICurseur* curseur() { return nullptr; }
    virtual KELIContexte* contexte() { return nullptr; }
    // The same, answered without a call once the window knows it: crossings ask it of the pass's
    // cursor several times each.
    KELIContexte* contexteConnu() { return contexte_ ? contexte_ : contexte(); }
    void reveilleToi(KELICc*) override {}
    virtual void addOffset(double) {}

    // A cursor or context moves without writing its row. Its edges move at every step of a move,
    // and most steps carry an edge past nothing: that much is answered here, inline, and forced
    // into the move's loop (four calls a step otherwise, each saving and restoring registers).
    [[gnu::always_inline]] inline void placeInDate(KELDate date, KELICc* curseur) final
    {
        const KELDate avant = inDate();
        if (!(date > avant) && !(date < avant))
            return;
        KELGrandTableau::enOrdre(tableau_);
        assignerInDate(date);
        porterLeBord(this, avant, date, curseur);
    }
    [[gnu::always_inline]] inline void placeOutDate(KELDate date, KELICc* curseur) final
    {
        const KELDate avant = outDate();
        if (!(date > avant) && !(date < avant))
            return;
        KELGrandTableau::enOrdre(tableau_);
        assignerOutDate(date);
        porterLeBord(lienOut(), avant, date, curseur);
    }

    // The same at a step of a cursor's move, in a table the move put in order before its first step.
    // Nothing merges links into the table while a pass is under way (links woken by a crossing are
    // carried in one at a time), and a move's callbacks all come from inside its passes: the table
    // stays in order from step to step without being asked at every edge, four times a step.
    [[gnu::always_inline]] inline void placeInDateAuPas(KELDate date, KELICc* curseur)
    {
        const KELDate avant = inDate();
        if (!(date > avant) && !(date < avant))
            return;
        assignerInDate(date);
        porterLeBord(this, avant, date, curseur);
    }
    [[gnu::always_inline]] inline void placeOutDateAuPas(KELDate date, KELICc* curseur)
    {
        const KELDate avant = outDate();
        if (!(date > avant) && !(date < avant))
            return;
        assignerOutDate(date);
        porterLeBord(lienOut(), avant, date, curseur);
    }

    // A cursor's two edges share one date. At a step of a move its start follows its end to the
    // end's new date (later), or its end follows its start (earlier); most steps carry neither past
    // anything, and the follower then stands right next to the other, which it never passes (same
    // date, and the end's rank is the higher): it takes the date without looking at its neighbour.
    [[gnu::always_inline]] inline void suivreAuPasLaFin(KELICc* curseur)
    {
        const KELDate date = outDate();
        if (date > inDate() && siJusteAvantLaFin()) {
            assignerInDate(date);
            return;
        }
        placeInDateAuPas(date, curseur);
    }
    [[gnu::always_inline]] inline void suivreAuPasLeDebut(KELICc* curseur)
    {
        const KELDate date = inDate();
        if (date < outDate() && siJusteAvantLaFin()) {
            assignerOutDate(date);
            return;
        }
        placeOutDateAuPas(date, curseur);
    }

    // The crossings that carry a link into or out of the window; the window's edges are carried by
    // KELGrandTableau::passerLeBord, which tells the same through croiserLeBord.
    void inEstPlaceDansOut(KELLien* e, KELICc* curseur) final;
    void outEstPlaceDansIn(KELLien* e, KELICc* curseur) final;
    void outEstPlaceHorsIn(KELLien* e, KELICc* curseur) final;
    void inEstPlaceHorsOut(KELLien* e, KELICc* curseur) final;
    void inEstPlaceDansIn(KELLien* e, KELICc* curseur) final { KELI::inEstPlaceDansIn(e, curseur); }
    void inEstPlaceHorsIn(KELLien* e, KELICc* curseur) final { KELI::inEstPlaceHorsIn(e, curseur); }
    void outEstPlaceDansOut(KELLien* e, KELICc* curseur) final { KELI::outEstPlaceDansOut(e, curseur); }
    void outEstPlaceHorsOut(KELLien* e, KELICc* curseur) final { KELI::outEstPlaceHorsOut(e, curseur); }
    // The four above for a pass of one of this window's edges (`out`: its end) past a plain event
    // of the other kind, later or earlier (kGauche) than the edge: answered where the passes are.
    template <bool kGauche>
    void croiserLeBord(KELLien* e, bool out, KELICc* curseur);

protected:
    void entreeDuLien(KELI* lien, KELICc* passe, bool futur);
    // The window's start going back past a link's end: the link enters (the window's own relation
    // takes the window to its links instead).
    void entreeParLeDebut(KELLien* e, KELICc* curseur);
    void sortieDuLien(KELI* lien, KELICc* passe, bool futur);

    // The context once found: a cursor's (found on first request, forgotten with its element), a
    // context itself.
    KELIContexte* contexte_ = nullptr;

private:
    // Whether the window's start event stands in the table right before its end event.
    bool siJusteAvantLaFin()
    {
        const std::uint32_t i = gtIndexInt_ & kIndex;
        return i != kHorsTableau && lienOut()->gtIndexInt() == gtIndexInt() + 1;
    }

    // After one of the window's edges moved from `avant` to `date` (not equal): the pass, when it
    // has something to pass.
    [[gnu::always_inline]] inline void porterLeBord(KELLien* bord, KELDate avant, KELDate date, KELICc* curseur)
    {
        if (date > avant) {
            if (const auto a = KELGrandTableau::aPasserApres<false>(bord, date, this))
                KELGrandTableau::passerLeBord(bord, this, false, curseur, a == KELGrandTableau::kPasserLeLien);
        } else if (const auto a = KELGrandTableau::aPasserApres<true>(bord, date, this)) {
            KELGrandTableau::passerLeBord(bord, this, true, curseur, a == KELGrandTableau::kPasserLeLien);
        }
    }

    template <class Message>
    void informer(KELId lienInt, Message&& message);
    void informerSi(KELId lienInt, KELI* lien, void (KELICc::*lent)(KELId, KELI*))
    {
        if (filtreDesDelegues_ & bitDe(lienInt))
            (this->*lent)(lienInt, lien);
    }
    void informerActivationLent(KELId lienInt, KELI* lien);
    void informerDesactivationLent(KELId lienInt, KELI* lien);
    void informerActivationParentLent(KELId lienInt, KELI* lien);
    void informerActivationEnfantLent(KELId lienInt, KELI* lien);
    void informerDesactivationParentLent(KELId lienInt, KELI* lien);
    void informerDesactivationEnfantLent(KELId lienInt, KELI* lien);

    // Every activation asks for the delegates of three ids, and nearly all of them have none: a
    // bit per id (by hash, set when a delegate is added, never cleared) answers most at once.
    static std::uint64_t bitDe(KELId id) { return std::uint64_t{1} << ((id * 0x9E3779B97F4A7C15ull) >> 58); }

    // The relation of the links crossed and its representation here, when the last crossing
    // found them as they still are.
    KELI* relationDuPassage(KELId id, KELICc* passe, KELIRep*& repRelation);
    KELI* relationDuPassageCherchee(KELId id, KELICc* passe, KELIRep*& repRelation);
    // Two, newest first: the links of a relation and the Objects of a model cross by turns.
    struct RelationRetenue {
        KELId id = 0;
        const KELICc* passe = nullptr;
        const KELICc* contexte = nullptr;
        KELI* relation = nullptr; // nullptr: none kept
        KELIRep* rep = nullptr;
        std::uint64_t enleveesVues = 0;
    };
    RelationRetenue relationsRetenues_[2];

    KELICc* curseurGlobal_ = nullptr; // not owned
    std::uint64_t filtreDesDelegues_ = 0;
    std::unordered_map<KELId, std::vector<KELDelegueDeMaj*>> mapLienDelegues_;
    // The list asked for last (entries are never erased: it stays valid).
    std::vector<KELDelegueDeMaj*>* deleguesDe(KELId lienInt);
    KELId idDesDelegues_ = 0;
    std::vector<KELDelegueDeMaj*>* delegues_ = nullptr;
    // The one delegate of the id, when that list is the one asked for last and holds one; else nullptr.
    KELDelegueDeMaj* seulDelegueDe(KELId lienInt) const
    {
        return lienInt == idDesDelegues_ && delegues_ && delegues_->size() == 1 ? delegues_->front() : nullptr;
    }
};

