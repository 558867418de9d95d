/*
 * Cursor elements and context elements keep, from the links that name them, the settings their
 * live cursor or context uses (type, offset, parent cursor, context element, in and out types and
 * offsets) and push each one into that cursor or context. When an element's membership link
 * becomes active at its update cursor before it is loaded, six read steps are queued on the
 * scheduler in order. Until the last step runs, the siAccepteMaj flags stay down, so the earlier
 * steps only fill the fields. The last step raises the flags, reads everything again with pushing
 * on, and launches the cursor or context. Once loaded, a setting link that turns active or
 * inactive queues a fresh read of just that setting, while changerType and rappelerOffset close
 * the current link at the cursor's date and open a new one from it.
 */
#include "engine/KELElements.h"

#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "runtime/Clock.h"

#include <algorithm>
#include <string>

using tallomer::Scheduler;

namespace {
// With no shared scheduler, the work is handed to a local one that lives for the whole run, so
// callers never have to check.
Scheduler& ordonnanceur()
{
    static tallomer::ManualScheduler inerte;
    return Scheduler::hasShared() ? Scheduler::shared() : inerte;
}

KELICc* global() { return KELServeurDeLiens::CurseurGlobal(); }

// Null when the id names no link at `c` or names one that is not a relation.
KELIElemRelation* relationObjet(KELId id, KELICc* c)
{
    return dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(id, c));
}

// Null when the relation is unknown or has no link from `parent`; otherwise the last link in the
// relation's list for that parent.
KELI* dernierLienDuParent(KELId rel, KELI* parent, KELICc* c)
{
    KELIElemRelation* r = relationObjet(rel, c);
    const auto* liens = r ? r->liensDuParent(parent, c) : nullptr;
    return liens && !liens->empty() ? liens->back() : nullptr;
}

// Same look-up as dernierLienDuParent, but it takes the front of the children list.
KELI* premierEnfant(KELId rel, KELI* parent, KELICc* c)
{
    KELIElemRelation* r = relationObjet(rel, c);
    const auto* enfants = r ? r->enfantsDuParent(parent, c) : nullptr;
    return enfants && !enfants->empty() ? enfants->front() : nullptr;
}

// Any alternative of the value other than a string, or a double for nombre, gives nullopt instead
// of a conversion.
std::optional<std::string> texte(const KELValue& v)
{
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    return std::nullopt;
}

std::optional<double> nombre(const KELValue& v)
{
    if (auto* d = std::get_if<double>(&v))
        return *d;
    return std::nullopt;
}

// The pointer goes into the optional itself, so it stays valid only while that optional lives and
// holds a value.
template <class T>
const T* ouNul(const std::optional<T>& v)
{
    return v ? &*v : nullptr;
}

// Stores a new link parent → enfant of relation `rel` on [t, open).
void ouvrirLien(KELId parent, KELId enfant, KELId rel, KELDate t, KELICc* c)
{
    auto lien = std::make_unique<KELI>();
    lien->assignerParentInt(parent);
    lien->assignerEnfantInt(enfant);
    lien->assignerRelationInt(rel);
    lien->assignerInDate(t);
    lien->assignerOutDate(KELDateOuverte);
    KELServeurDeLiens::AjouterLienIn(std::move(lien), c);
}

// What the cursor's and the context's elements do alike, each with its own settings.

// The type text a cursor or an edge takes its type from: the name of the type object at `mobilite`.
std::optional<std::string> typeLu(KELI& element, const char* mobilite, KELICc* c)
{
    // For example, `mobilite` "Mobilite" reads the "Nom" of the object reached through "Mobilite";
    // if that value is not a string, the result is nullopt.
    std::vector<std::string> chemin{mobilite, "Nom"};
    return texte(element.baseSelonLesRelations(chemin, c));
}

// Writes the number `n` as the setting at `chemin`, at the cursor `c`, and keeps it as the setting
// read. The write makes the element read the setting again; `pousser` stays down meanwhile, so
// that what it reads is not pushed back into the cursor or context.
void ecrireNombre(KELI& element, KELICc* c, const char* chemin, double n, bool& pousser, std::optional<double>& lu)
{
    pousser = false;
    element.setBase(n, {chemin}, c);
    lu = n;
    pousser = true;
}

// The same, unless the setting holds `n` already: then nothing is written.
void archiverNombre(KELI& element, KELICc* c, const char* chemin, double n, bool& pousser, std::optional<double>& lu)
{
    // Example: the setting holds 2.0 and `n` is 2.0, so nothing is written and `lu` is left as it
    // was.
    std::vector<std::string> vers{chemin};
    if (auto actuel = nombre(element.baseSelonLesRelations(vers, c)); actuel && *actuel == n)
        return;
    ecrireNombre(element, c, chemin, n, pousser, lu);
}

// The call runs on a later turn with delay 0. The load steps pass false for `commonModes`; setting
// reads keep the default.
template <class Element>
void planifier(Element* element, const char* nom, void (Element::*lire)(), bool commonModes = true)
{
    ordonnanceur().perform(element, nom, 0.0, [element, lire] { (element->*lire)(); }, commonModes);
}

// One load step: the name it is queued under and the member function it runs.
template <class Element>
struct Etape {
    const char* nom;
    void (Element::*lire)();
};

// The first setting whose relation equals `rel`, or null. The membership relations are not in
// either table, so an already loaded element ignores its membership link.
template <class Element, std::size_t N>
const KELReglage<Element>* reglageDe(const std::array<KELReglage<Element>, N>& reglages, KELId rel)
{
    const auto r = std::ranges::find(reglages, rel, &KELReglage<Element>::relation);
    return r != reglages.end() ? &*r : nullptr;
}

// One of an element's links became active for its update cursor. The membership link of an element
// not loaded yet queues its load: the load runs after the activation pass that triggered it, its
// steps in order. A setting link of a loaded element has its setting read if it has none yet.
template <class Element, std::size_t N, std::size_t M>
void apresActivation(Element* element, KELId rel, KELId appartenance, bool charge, const Etape<Element> (&chargement)[N],
                     const std::array<KELReglage<Element>, M>& reglages)
{
    // Each step is queued after a call to NextOrder, in array order. An unloaded element ignores
    // setting links, and a loaded one ignores its membership link.
    if (rel == appartenance && !charge) {
        for (const Etape<Element>& etape : chargement) {
            KELICurseur::NextOrder();
            planifier(element, etape.nom, etape.lire, false);
        }
    } else if (charge) {
        if (const KELReglage<Element>* r = reglageDe(reglages, rel); r && !r->lu)
            planifier(element, r->nom, r->lire);
    }
}

// One of its setting links became inactive: the setting is read again.
template <class Element, std::size_t M>
void apresDesactivation(Element* element, KELId rel, const std::array<KELReglage<Element>, M>& reglages)
{
    if (const KELReglage<Element>* r = reglageDe(reglages, rel))
        planifier(element, r->nom, r->lire);
}

// Only the last step sets siAccepteMaj_, so the first five fill the fields without touching the
// cursor link.
constexpr Etape<KELIElemCurseur> kChargementCurseur[] = {
    {"majLienCurseur", &KELIElemCurseur::majLienCurseur}, {"majElemCurseurSup", &KELIElemCurseur::majElemCurseurSup},
    {"majElemContexte", &KELIElemCurseur::majElemContexte}, {"majOffset", &KELIElemCurseur::majOffset},
    {"majType", &KELIElemCurseur::majType}, {"_majEtLancerCurseur", &KELIElemCurseur::majEtLancerCurseur}};

constexpr Etape<KELIElemContexte> kChargementContexte[] = {
    {"majElemCurseur", &KELIElemContexte::majElemCurseur}, {"majTypeIn", &KELIElemContexte::majTypeIn},
    {"majOffsetIn", &KELIElemContexte::majOffsetIn}, {"majTypeOut", &KELIElemContexte::majTypeOut},
    {"majOffsetOut", &KELIElemContexte::majOffsetOut}, {"_majEtLancerContexte", &KELIElemContexte::majEtLancerContexte}};
} // namespace

// ---------------------------------------------------------------------------------------------
// KELIElemCurseur

KELIElemCurseur::KELIElemCurseur() = default;
KELIElemCurseur::~KELIElemCurseur() = default;

// Null until majEtLancerCurseur sets it; the global cursor stands in until then.
KELICc* KELIElemCurseur::curseurMaj() const { return curseurMaj_ ? curseurMaj_ : global(); }

void KELIElemCurseur::majLienCurseur()
{
    // Unlike the context's version, the element references itself on the cursor even before it is
    // loaded.
    lienCurseur_ = dynamic_cast<KELICurseur*>(dernierLienDuParent(kel::kRelLienCurseur, this, global()));
    if (lienCurseur_)
        lienCurseur_->referencerElemCurseur(this);
}

void KELIElemCurseur::majElemCurseurSup()
{
    // Read at the global cursor. lienCurseurSup_ is null when the child is missing or is not a
    // cursor element.
    elemCurseurSup_ = premierEnfant(kel::kRelCurseurSup, this, global());
    auto* e = dynamic_cast<KELIElemCurseur*>(elemCurseurSup_);
    lienCurseurSup_ = e ? e->lienCurseur() : nullptr;
    if (siAccepteMaj_ && lienCurseur_)
        lienCurseur_->assignerElemCurseurSup(elemCurseurSup_);
}

void KELIElemCurseur::majElemContexte()
{
    elemContexte_ = premierEnfant(kel::kRelContexte, this, global());
    if (siAccepteMaj_ && lienCurseur_)
        lienCurseur_->assignerElemContexte(elemContexte_);
}

void KELIElemCurseur::majOffset()
{
    // A missing or non-number offset becomes nullopt, and a null pointer is pushed into the
    // cursor.
    std::vector<std::string> chemin{"Offset"};
    offset_ = nombre(baseSelonLesRelations(chemin, curseurMaj()));
    if (siAccepteMaj_ && lienCurseur_)
        lienCurseur_->assignerOffsetNumber(ouNul(offset_));
}

void KELIElemCurseur::majType()
{
    type_ = typeLu(*this, "Mobilite", curseurMaj());
    if (siAccepteMaj_ && lienCurseur_)
        lienCurseur_->assignerType(ouNul(type_));
}

void KELIElemCurseur::majEtLancerCurseur()
{
    // The parent cursor is known from majElemCurseurSup, which ran just before in the queue.
    curseurMaj_ = lienCurseurSup_ ? static_cast<KELICc*>(lienCurseurSup_) : global();
    // curseurMaj_ was set above, so the offset and type read below are read at the parent cursor.
    siAccepteMaj_ = true;
    majLienCurseur();
    majElemCurseurSup();
    majElemContexte();
    majOffset();
    majType();
    if (lienCurseur_)
        lienCurseur_->lancer();
}

std::array<KELReglage<KELIElemCurseur>, 4> KELIElemCurseur::reglages() const
{
    // Each entry is marked as read when its field holds a value. The parent cursor and context
    // fields are read at the global cursor, but entries are matched against the update cursor.
    return {{{kel::kRelMobilite, "majType", &KELIElemCurseur::majType, type_.has_value()},
             {kel::kRelOffset, "majOffset", &KELIElemCurseur::majOffset, offset_.has_value()},
             {kel::kRelCurseurSup, "majElemCurseurSup", &KELIElemCurseur::majElemCurseurSup, elemCurseurSup_ != nullptr},
             {kel::kRelContexte, "majElemContexte", &KELIElemCurseur::majElemContexte, elemContexte_ != nullptr}}};
}

void KELIElemCurseur::majDActivationDuLienParent(KELI* lien, KELICc* curseur)
{
    // Links toggled at any other cursor pass straight to the base handling, which runs in both
    // cases.
    if (curseur == curseurMaj())
        apresActivation(this, lien->relationInt(), kel::kRelElemCurseurs, siAccepteMaj_, kChargementCurseur, reglages());
    KELI::majDActivationDuLienParent(lien, curseur);
}

void KELIElemCurseur::majDeDesactivationDuLienParent(KELI* lien, KELICc* curseur)
{
    if (curseur == curseurMaj())
        apresDesactivation(this, lien->relationInt(), reglages());
    KELI::majDeDesactivationDuLienParent(lien, curseur);
}

void KELIElemCurseur::archiverOffset(double n) { archiverNombre(*this, curseurMaj(), "Offset", n, siAccepteMaj_, offset_); }

// Unlike archiverOffset, this writes 0 even when the offset is already 0.
void KELIElemCurseur::archiverOffsetToZero()
{
    KELICc* c = curseurMaj();
    c->placeToi();
    c->placeToi();
    ecrireNombre(*this, c, "Offset", 0.0, siAccepteMaj_, offset_);
}

// Both branches do nothing when the type link already names `typeObjet`, and both stop when the
// act is not complete. The old type link is closed at `t`, the update cursor's date, and the new
// one is opened at that same date.
void KELIElemCurseur::changerType(KELICc* c, KELId typeObjet, bool relatifCS)
{
    KELI* l34 = dernierLienDuParent(kel::kRelMobilite, this, c);
    const KELDate t = c->placeToi();
    // The fixed type needs only the type link; the cursor's dates are brought up to date before
    // that link is changed.
    if (typeObjet == kel::kTypeFixe) {
        if (l34 && l34->enfantInt() == kel::kTypeFixe)
            return;
        const KELServeurDeLiens::Acte acte(1);
        if (!acte.complet())
            return;
        if (lienCurseur_) {
            lienCurseur_->placeToi();
            KELServeurDeLiens::MajLesDatesDuLien(lienCurseur_);
        }
        if (l34)
            l34->placeOutDate(t, c);
        ouvrirLien(idInt(), kel::kTypeFixe, kel::kRelMobilite, t, c);
        return;
    }
    if (l34 && l34->enfantInt() == typeObjet)
        return;
    // The type link, the offset's number element and the offset link.
    const KELServeurDeLiens::Acte acte(3, 0, 1);
    if (!acte.complet())
        return;
    if (l34)
        l34->placeOutDate(t, c);
    ouvrirLien(idInt(), typeObjet, kel::kRelMobilite, t, c);
    KELI* l35 = dernierLienDuParent(kel::kRelOffset, this, c);
    double valeur = 0.0;
    // The offset keeps the cursor where it is. Example: present 120 with a parent cursor at 100
    // gives 20 under relatifCS. Without a parent cursor, or without relatifCS, the clock's now is
    // subtracted instead. With no cursor link, the offset is 0.
    if (lienCurseur_) {
        const KELDate present = lienCurseur_->placeToi();
        if (relatifCS) {
            KELICurseur* sup = lienCurseur_->curseurSup();
            valeur = present - (sup ? sup->now() : tallomer::Clock::shared().now());
        } else {
            valeur = present - tallomer::Clock::shared().now();
        }
    }
    // If the number element cannot be added, the type link has already changed but the offset link
    // stays as it was.
    KELI* element = KELServeurDeLiens::AjouterLienIn(KELIElemBase::nouveau(kel::kModelNombre, kel::kRelNombres, valeur), c);
    if (!element)
        return;
    if (l35)
        l35->placeOutDate(t, c);
    ouvrirLien(idInt(), element->idInt(), kel::kRelOffset, t, c);
}

void KELIElemCurseur::setTypeFixe(KELICc* c) { changerType(c, kel::kTypeFixe, false); }
void KELIElemCurseur::setTypeRelatifCS(KELICc* c) { changerType(c, kel::kTypeRelatifCS, true); }
void KELIElemCurseur::setTypeRelatifTR(KELICc* c) { changerType(c, kel::kTypeRelatifTR, false); }

// 0 when no type link exists.
KELId KELIElemCurseur::lienDeType(KELICc* c)
{
    KELI* l = dernierLienDuParent(kel::kRelMobilite, this, c);
    return l ? l->idInt() : 0;
}

void KELIElemCurseur::rappelerOffset(KELICc* c, bool memoriser, KELId& slot)
{
    KELI* l35 = dernierLienDuParent(kel::kRelOffset, this, c);
    if (memoriser) {
        // Remembers the id of the number element under the current offset link. If there is none,
        // or this is the global cursor element, it remembers the zero number.
        slot = (l35 && idInt() != kel::kElemCurseurGlobal) ? l35->enfantInt() : kel::kNombreZero;
        return;
    }
    // Restoring does nothing for an empty slot or for a slot the offset link already names.
    if (!slot || (l35 && slot == l35->enfantInt()))
        return;
    // The new offset link must be sure of its id before the old one is closed.
    const KELServeurDeLiens::Acte acte(1);
    if (!acte.complet())
        return;
    const KELDate t = c->placeToi();
    if (l35)
        l35->placeOutDate(t, c);
    ouvrirLien(idInt(), slot, kel::kRelOffset, t, c);
}

// Each slot is remembered and restored apart from the other.
void KELIElemCurseur::rappelerOffset1(KELICc* c, bool memoriser) { rappelerOffset(c, memoriser, precedentOffset1_); }
void KELIElemCurseur::rappelerOffset2(KELICc* c, bool memoriser) { rappelerOffset(c, memoriser, precedentOffset2_); }

// Drops the cached pointers and values before the base class lets go, so nothing keeps pointing at
// links it no longer holds.
void KELIElemCurseur::lachePrise()
{
    lienCurseurSup_ = nullptr;
    lienCurseur_ = nullptr;
    elemCurseurSup_ = nullptr;
    elemContexte_ = nullptr;
    offset_.reset();
    type_.reset();
    KELI::lachePrise();
}

// Always the server's global cursor, whatever links exist.
KELICurseur* KELIElemCurseurGlobal::lienCurseur() const { return KELServeurDeLiens::CurseurGlobal(); }

void KELIElemCurseurGlobal::majLienCurseur()
{
    lienCurseur_ = KELServeurDeLiens::CurseurGlobal();
    if (lienCurseur_)
        lienCurseur_->referencerElemCurseur(this);
}

// ---------------------------------------------------------------------------------------------
// KELIElemContexte

KELIElemContexte::KELIElemContexte() = default;
KELIElemContexte::~KELIElemContexte() = default;

KELICc* KELIElemContexte::curseurMaj() const { return curseurMaj_ ? curseurMaj_ : global(); }

void KELIElemContexte::majLienContexte()
{
    // The element references itself only once loaded.
    lienContexte_ = dynamic_cast<KELIContexte*>(dernierLienDuParent(kel::kRelLienContexte, this, global()));
    if (siAccepteMaj_ && lienContexte_)
        lienContexte_->referencerElemContexte(this);
}

void KELIElemContexte::majElemCurseur()
{
    // The cursor element is the first parent of this element through the context relation, looked
    // up at the global cursor.
    KELIElemRelation* r37 = relationObjet(kel::kRelContexte, global());
    const auto* parents = r37 ? r37->parentsDeLEnfant(this, global()) : nullptr;
    // With no parent, the fields keep their previous values.
    if (!parents || parents->empty())
        return;
    elemCurseur_ = parents->front();
    auto* e = dynamic_cast<KELIElemCurseur*>(elemCurseur_);
    KELICurseur* c = e ? e->lienCurseur() : nullptr;
    lienCurseurSup_ = c ? c->curseurSup() : nullptr;
    // Without a parent cursor, the update cursor keeps its previous value. The four settings are
    // then read again at it, because it may have just changed.
    if (lienCurseurSup_)
        curseurMaj_ = lienCurseurSup_;
    majTypeIn();
    majOffsetIn();
    majTypeOut();
    majOffsetOut();
    if (siAccepteMaj_ && lienContexte_)
        lienContexte_->assignerElemCurseur(elemCurseur_);
}

void KELIElemContexte::majTypeIn()
{
    typeIn_ = typeLu(*this, "Mobilite IN", curseurMaj());
    if (siAccepteMajIn_ && lienContexte_)
        lienContexte_->assignerTypeIn(ouNul(typeIn_));
}

void KELIElemContexte::majTypeOut()
{
    typeOut_ = typeLu(*this, "Mobilite OUT", curseurMaj());
    if (siAccepteMajOut_ && lienContexte_)
        lienContexte_->assignerTypeOut(ouNul(typeOut_));
}

std::optional<double> KELIElemContexte::offsetDuDernierLien(KELId rel)
{
    // The offsets are read through the element linked last, at the global cursor, not at the
    // update cursor.
    KELI* l = dernierLienDuParent(rel, this, global());
    KELI* e = l ? l->enfant(global()) : nullptr;
    return e ? nombre(e->base()) : std::nullopt;
}

void KELIElemContexte::majOffsetIn()
{
    offsetIn_ = offsetDuDernierLien(kel::kRelOffsetIn);
    if (siAccepteMajIn_ && lienContexte_)
        lienContexte_->assignerOffsetNumberIn(ouNul(offsetIn_));
}

void KELIElemContexte::majOffsetOut()
{
    offsetOut_ = offsetDuDernierLien(kel::kRelOffsetOut);
    if (siAccepteMajOut_ && lienContexte_)
        lienContexte_->assignerOffsetNumberOut(ouNul(offsetOut_));
}

void KELIElemContexte::majEtLancerContexte()
{
    // All three flags go up together, so every read below pushes into the context. lancerOut runs
    // before lancerIn.
    siAccepteMaj_ = siAccepteMajIn_ = siAccepteMajOut_ = true;
    majLienContexte();
    majElemCurseur();
    majTypeIn();
    majOffsetIn();
    majTypeOut();
    majOffsetOut();
    if (lienContexte_) {
        lienContexte_->lancerOut();
        lienContexte_->lancerIn();
    }
}

void KELIElemContexte::archiverOffsetIn(double n)
{
    archiverNombre(*this, curseurMaj(), "Offset IN", n, siAccepteMajIn_, offsetIn_);
}

void KELIElemContexte::archiverOffsetOut(double n)
{
    archiverNombre(*this, curseurMaj(), "Offset OUT", n, siAccepteMajOut_, offsetOut_);
}

std::array<KELReglage<KELIElemContexte>, 4> KELIElemContexte::reglages() const
{
    return {{{kel::kRelMobiliteIn, "majTypeIn", &KELIElemContexte::majTypeIn, typeIn_.has_value()},
             {kel::kRelMobiliteOut, "majTypeOut", &KELIElemContexte::majTypeOut, typeOut_.has_value()},
             {kel::kRelOffsetIn, "majOffsetIn", &KELIElemContexte::majOffsetIn, offsetIn_.has_value()},
             {kel::kRelOffsetOut, "majOffsetOut", &KELIElemContexte::majOffsetOut, offsetOut_.has_value()}}};
}

void KELIElemContexte::majDActivationDuLienParent(KELI* lien, KELICc* curseur)
{
    if (curseur == curseurMaj())
        apresActivation(this, lien->relationInt(), kel::kRelElemContextes, siAccepteMaj_, kChargementContexte, reglages());
    KELI::majDActivationDuLienParent(lien, curseur);
}

void KELIElemContexte::majDeDesactivationDuLienParent(KELI* lien, KELICc* curseur)
{
    if (curseur == curseurMaj())
        apresDesactivation(this, lien->relationInt(), reglages());
    KELI::majDeDesactivationDuLienParent(lien, curseur);
}

void KELIElemContexte::majDActivationDuLienEnfant(KELI* lien, KELICc* curseur)
{
    // A first cursor element showing up at the global cursor is read only once the element is
    // loaded and has none.
    if (curseur == global() && siAccepteMaj_ && lien->relationInt() == kel::kRelContexte && !elemCurseur_)
        planifier(this, "majElemCurseur", &KELIElemContexte::majElemCurseur);
    KELI::majDActivationDuLienEnfant(lien, curseur);
}

void KELIElemContexte::majDeDesactivationDuLienEnfant(KELI* lien, KELICc* curseur)
{
    // Losing the cursor element queues a new read even before loading. majElemCurseur then keeps
    // the old one if no parent is left.
    if (curseur == global() && lien->relationInt() == kel::kRelContexte)
        planifier(this, "majElemCurseur", &KELIElemContexte::majElemCurseur);
    KELI::majDeDesactivationDuLienEnfant(lien, curseur);
}

// Clears both in and out settings along with the pointers, so a later load starts from unread
// values.
void KELIElemContexte::lachePrise()
{
    lienCurseurSup_ = nullptr;
    lienContexte_ = nullptr;
    elemCurseur_ = nullptr;
    typeIn_.reset();
    offsetIn_.reset();
    typeOut_.reset();
    offsetOut_.reset();
    KELI::lachePrise();
}

KELIContexte* KELIElemContexteGlobal::lienContexte() const { return KELServeurDeLiens::ContexteGlobal(); }

void KELIElemContexteGlobal::majLienContexte()
{
    lienContexte_ = KELServeurDeLiens::ContexteGlobal();
    if (lienContexte_)
        lienContexte_->referencerElemContexte(this);
}

// Takes the global cursor element by its fixed id; the update cursor is not changed here.
void KELIElemContexteGlobal::majElemCurseur()
{
    elemCurseur_ = KELServeurDeLiens::LienForInt(kel::kElemCurseurGlobal, global());
    if (lienContexte_ && elemCurseur_)
        lienContexte_->assignerElemCurseur(elemCurseur_);
}
