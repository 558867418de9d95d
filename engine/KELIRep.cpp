#include "engine/KELIRep.h"
#include "engine/KELReserve.h"

#include "engine/KELICc.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "engine/selection/KELSelection.h"
#include "runtime/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// KELIRep

// A desk's links have eight each: every word here is about a megabyte per thousand Objects.
static_assert(sizeof(void*) != 8 || sizeof(KELIRep) == 24, "a representation grew");

void KELIRep::detruireLaSorte(KELIRep* p)
{
    switch (p->sorte_) {
    case kModel:
        static_cast<KELIRepModel*>(p)->~KELIRepModel();
        KELParReserve<KELIRep>::rendre(p, sizeof(KELIRepModel));
        return;
    case kRelation:
        static_cast<KELIRepRelation*>(p)->~KELIRepRelation();
        KELParReserve<KELIRep>::rendre(p, sizeof(KELIRepRelation));
        return;
    case kSimple:
        break;
    }
    p->~KELIRep();
    KELParReserve<KELIRep>::rendre(p, sizeof(KELIRep));
}

KELI* KELIRep::parent(KELI* lien)
{
    if (parentTrouve_)
        return lien->parentObjet_;
    KELI* p = KELServeurDeLiens::LienForInt(lien->parentInt(), curseur_);
    return p ? retenirParent(lien, p) : nullptr;
}

KELI* KELIRep::enfant(KELI* lien)
{
    if (enfantTrouve_)
        return lien->enfantObjet_;
    KELI* e = KELServeurDeLiens::LienForInt(lien->enfantInt(), curseur_);
    return e ? retenirEnfant(lien, e) : nullptr;
}

KELI* KELIRep::relation(KELI* lien)
{
    return KELServeurDeLiens::LienForInt(lien->relationInt(), curseur_);
}

KELValue KELIRep::nom(KELI* lien)
{
    // The naming relation: the last child, under 259, of the model of the link's relation.
    auto* rel = dynamic_cast<KELIElemRelation*>(relation(lien));
    KELI* model = rel ? rel->modelParent(curseur_) : nullptr;
    KELI* nommage = nullptr;
    if (model) {
        auto* r259 = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(kel::kRelNommage, curseur_));
        if (r259)
            if (const auto* enfants = r259->enfantsDuParent(model, curseur_); enfants && !enfants->empty())
                nommage = enfants->back();
    }
    if (auto* n = dynamic_cast<KELIElemRelation*>(nommage)) {
        if (const auto* noms = n->enfantsDuParent(lien, curseur_); noms && !noms->empty())
            return noms->back()->nom(curseur_);
    }
    return KELValue(lien->idTxt());
}

KELI* KELIRep::enfantDeRelInt(KELI* lien, KELId rel)
{
    auto* relation = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(rel, curseur_));
    if (!relation)
        return nullptr;
    const auto* enfants = relation->enfantsDuParent(lien, curseur_);
    return enfants && !enfants->empty() ? enfants->front() : nullptr;
}

void KELIRep::lachePrise()
{
    switch (sorte_) {
    case kModel:
        static_cast<KELIRepModel*>(this)->lachePrise();
        return;
    case kRelation:
        static_cast<KELIRepRelation*>(this)->lachePrise();
        return;
    case kSimple:
        break;
    }
    oublierLesObjets();
}

// ---------------------------------------------------------------------------------------------
// KELIRepModel

namespace {
std::vector<KELI*> parentsSous(KELId rel, KELI* enfant, KELICc* curseur)
{
    auto* relation = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(rel, curseur));
    if (!relation)
        return {};
    const auto* parents = relation->parentsDeLEnfant(enfant, curseur);
    return parents ? *parents : std::vector<KELI*>{};
}
} // namespace

std::vector<KELI*> KELIRepModel::relationsParents() { return parentsSous(kel::kRelModelParent, lien_, curseur_); }
std::vector<KELI*> KELIRepModel::relationsEnfants() { return parentsSous(kel::kRelModelEnfant, lien_, curseur_); }

KELI* KELIRepModel::relationParentNommee(const std::string& nom)
{
    for (KELI* r : relationsParents()) {
        KELI* mot = r->enfantDeRelInt(kel::kRelNom, curseur_);
        if (!mot)
            continue;
        KELValue v = mot->base();
        if (auto* s = std::get_if<std::string>(&v); s && *s == nom)
            return r;
    }
    return nullptr;
}

KELI* KELIRepModel::relationMC()
{
    if (relationMC_)
        return relationMC_;
    for (KELI* r : relationsParents()) {
        if (r->kelClasse() == "KELIElemRelationMC") {
            relationMC_ = r;
            break;
        }
    }
    return relationMC_;
}

std::vector<KELI*> KELIRepModel::elements()
{
    auto* mc = dynamic_cast<KELIElemRelation*>(relationMC());
    return mc ? mc->liens(curseur_) : std::vector<KELI*>{};
}

std::size_t KELIRepModel::nbDElements() { return elements().size(); }

KELI* KELIRepModel::enfantDeRelIntParentInt(KELId rel, KELId parentInt)
{
    auto* relation = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(rel, curseur_));
    KELI* parent = KELServeurDeLiens::LienForInt(parentInt, curseur_);
    if (!relation || !parent)
        return nullptr;
    const auto* enfants = relation->enfantsDuParent(parent, curseur_);
    return enfants && !enfants->empty() ? enfants->front() : nullptr;
}

void KELIRepModel::desactiverLeLien(KELI* objet, KELDate date)
{
    const bool rienApres = !KELServeurDeLiens::LiensNumDuParentIntApres(objet->idInt(), date) &&
                           !KELServeurDeLiens::LiensNumDeLEnfantIntApres(objet->idInt(), date);
    KELI* mc = relationMC();
    for (KELI* r : relationsParents()) {
        auto* rel = dynamic_cast<KELIElemRelation*>(r);
        if (!rel || (!rienApres && r == mc))
            continue;
        const auto* liens = rel->liensDuParent(objet, curseur_);
        if (!liens)
            continue;
        const std::vector<KELI*> copie = *liens;
        for (KELI* l : copie)
            l->placeOutDate(date, curseur_);
    }
    for (KELI* r : relationsEnfants()) {
        auto* rel = dynamic_cast<KELIElemRelation*>(r);
        if (!rel)
            continue;
        const auto* liens = rel->liensDeLEnfant(objet, curseur_);
        if (!liens)
            continue;
        const std::vector<KELI*> copie = *liens;
        for (KELI* l : copie)
            l->placeOutDate(date, curseur_);
    }
}

KELSelCtrlModel* KELIRepModel::selCtrlModel()
{
    if (!selCtrlM_)
        selCtrlM_.reset(KELSelCtrlModel::initAvecRepModel(this).release());
    return selCtrlM_.get();
}

void KELIRepModel::lachePrise()
{
    relationMC_ = nullptr;
    oublierLesObjets();
}

// ---------------------------------------------------------------------------------------------
// KELIRepRelation

namespace {
// How many places the active list may hold for every link still in it before it is compacted.
constexpr std::size_t kTrousParLien = 16;
} // namespace

const std::vector<KELI*>& KELIRepRelation::liens()
{
    charger();
    if (liens_.size() != nbLiens_)
        compacter();
    return liens_;
}

void KELIRepRelation::compacter()
{
    // Each link's representation is read through the link, both anywhere in memory: both are
    // asked for some places ahead, the link first.
    constexpr std::size_t kAvance = 8;
    const std::size_t n = liens_.size();
    std::size_t w = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * kAvance < n && liens_[i + 2 * kAvance]) {
            const char* l = reinterpret_cast<const char*>(liens_[i + 2 * kAvance]);
            kelPrefetch(l);
            kelPrefetch(l + 63);
        }
        if (i + kAvance < n && liens_[i + kAvance])
            liens_[i + kAvance]->prefetchRepresentants();
        KELI* lien = liens_[i];
        if (!lien)
            continue;
        if (KELIRep* rep = lien->representant(curseur_); rep && rep->actifDansLaRelation_)
            rep->placeDansLaRelation_ = static_cast<std::uint32_t>(w);
        else if (auto it = orphelins_.find(lien); it != orphelins_.end())
            it->second = static_cast<std::uint32_t>(w);
        liens_[w++] = lien;
    }
    liens_.resize(w);
}

bool KELIRepRelation::siActif(KELI* lien) const
{
    const KELIRep* rep = lien ? lien->representant(curseur_) : nullptr;
    return rep && rep->actifDansLaRelation_;
}

void KELIRepRelation::oublierLeLien(KELI* lien, KELIRep* rep)
{
    // The link stays listed, as it was never deactivated; a representation it gets again takes
    // its place back.
    const std::uint32_t place = rep->placeDansLaRelation_;
    if (place < liens_.size() && liens_[place] == lien)
        orphelins_[lien] = place;
    rep->actifDansLaRelation_ = false;
}

void KELIRepRelation::charger()
{
    if (liensCharges_ || chargement_)
        return;
    // One read of the relation fills the lists of every window that has not loaded it yet: a
    // link woken for one cursor is offered to the others while it is placed, and would otherwise
    // make each of them read the whole relation again from inside the first load.
    std::vector<KELIRepRelation*> charges;
    charges.push_back(this);
    for (std::size_t i = 0, n = lien_->nbDeCurseurs(); i < n; ++i) {
        KELIRep* rep = lien_->representant(lien_->curseurNo(i));
        KELIRepRelation* r = rep ? rep->commeRelation() : nullptr;
        if (r && r != this && !r->liensCharges_ && !r->chargement_)
            charges.push_back(r);
    }
    std::vector<KELICc*> autres;
    for (KELIRepRelation* r : charges) {
        r->chargement_ = true;
        r->liensCharges_ = true;
        if (r != this)
            autres.push_back(r->curseur_);
    }
    KELServeurDeLiens::ReveillerLaRelInt(lien_->idInt(), curseur_, autres);
    for (KELIRepRelation* r : charges)
        r->chargement_ = false;
}

std::size_t KELIRepRelation::nbDeLiens()
{
    charger();
    return nbLiens_;
}

// Forced inline: left out of line (as the compiler left it once it asked the server itself), each
// entering link paid more for the calls than the second look at the memory they save.
template <KELI* (KELIRep::*siConnu)(const KELI*) const, KELI* (KELIRep::*retenir)(KELI*, KELI*),
          KELI* (KELI::*chercher)(KELIRep*, KELICc*)>
[[gnu::always_inline]] inline KELI* KELIRepRelation::objetDuLien(KELI* lien, KELIRep* rep, KELId id, KELLienRetenu& retenu)
{
    if (rep) {
        if (KELI* o = (rep->*siConnu)(lien))
            return o;
        const KELICc* contexte = curseur_->contexteConnu();
        // The server would answer it and change nothing: the representation takes it as from there.
        if (KELI* o = retenu.siConnuDans(id, curseur_, contexte))
            return (rep->*retenir)(lien, o);
        // An object the server's memory holds shown in this window and its context is the server's
        // first answer as well, read here by id alone: links entering one after another mostly name
        // other objects than the last (a child Object each), and asking the server for that same
        // answer cost twice this probe.
        const KELICc* contexteVu = nullptr;
        KELI* vu = KELI::vuParId(id, curseur_, contexteVu);
        if (vu && contexteVu == contexte) {
            retenu.noter(id, curseur_, vu);
            return (rep->*retenir)(lien, vu);
        }
        // The server is asked what the memory could not answer, without asking the memory again,
        // and the representation keeps the object unless waking it took representations away
        // (the link may have lost this one): that rare case asks again the long way.
        const std::uint64_t enleves = KELI::repsEnleves();
        KELI* o = KELServeurDeLiens::LienForIntApresLaMemoire(id, curseur_, vu, contexteVu);
        if (KELI::repsEnleves() == enleves) {
            o = (rep->*retenir)(lien, o);
            if (o)
                retenu.noter(id, curseur_, o);
            return o;
        }
        rep = nullptr;
    }
    KELI* o = (lien->*chercher)(rep, curseur_);
    if (o)
        retenu.noter(id, curseur_, o);
    return o;
}

void KELIRepRelation::ajouterAuxLiens(KELI* lien, KELIRep* connu)
{
    KELICc* c = curseur_;
    if (!c->siIncluLeLien(lien) || partie_)
        return;
    // A link entering one window is offered to all the relation's windows, and those that saw it
    // already (a context around the cursor it entered) need nothing looked up.
    KELIRep* rep = connu ? connu : lien->representant(c);
    if (rep && rep->actifDansLaRelation_)
        return;
    // Finding the objects may wake them, and waking may take representations away or make the
    // link's own: the one held is asked again only then.
    std::uint64_t enleves = KELI::repsEnleves();
    auto revoir = [&] {
        if (!rep || KELI::repsEnleves() != enleves) {
            rep = lien->representant(c);
            enleves = KELI::repsEnleves();
        }
    };
    // The ends' ids are unpacked once: the messages name them again.
    const KELId parentInt = lien->parentInt();
    const KELId enfantInt = lien->enfantInt();
    KELI* p = objetDuLien<&KELIRep::parentSiConnu, &KELIRep::parentConnu, &KELI::parentDe>(lien, rep, parentInt,
                                                                                         parentRetenu_);
    revoir();
    KELI* e = objetDuLien<&KELIRep::enfantSiConnu, &KELIRep::enfantConnu, &KELI::enfantDe>(lien, rep, enfantInt,
                                                                                         enfantRetenu_);
    if (!liensCharges_)
        charger();
    if (!p || !e)
        return;
    revoir();
    if (!rep || rep->actifDansLaRelation_)
        return;
    if (!orphelins_.empty()) {
        if (auto it = orphelins_.find(lien); it != orphelins_.end()) {
            rep->actifDansLaRelation_ = true;
            rep->placeDansLaRelation_ = it->second;
            orphelins_.erase(it);
            return;
        }
    }
    // A list that keeps its size while links come and go would otherwise grow its holes without
    // bound until someone reads it. Compacting reads every link still listed and its
    // representation, two cache misses each on a large base: a window jumping across a base
    // compacts its list again and again, and paid for as many misses there as for its crossings
    // when it compacted at four times the links listed. Holes cost eight bytes each.
    if (liens_.size() > 64 && liens_.size() > kTrousParLien * nbLiens_)
        compacter();
    rep->actifDansLaRelation_ = true;
    rep->placeDansLaRelation_ = static_cast<std::uint32_t>(liens_.size());
    liens_.push_back(lien);
    ++nbLiens_;
    if (parentVivant_ || enfantVivant_)
        indexerLeLien(lien, p, e);
    if (bordImpose_ >= 0)
        lien->setSiCroisementFutur(bordImpose_ != 0);
    // The objects' ids are the link's own ends: the child (an Object, anywhere in memory) is read
    // only when it listens.
    p->majDActivationDuLienParent(lien, c);
    if (lien->enfantEcoute(e))
        e->majDActivationDuLienEnfant(lien, c);
    c->informerActivationParent(parentInt, lien);
    c->informerActivationEnfant(enfantInt, lien);
    c->informerActivation(lien_->idInt(), lien);
    if (selCtrlR_)
        selCtrlR_->majDActivationDuLien(lien);
}

void KELIRepRelation::indexerLeLien(KELI* lien, KELI* p, KELI* e)
{
    if (parentVivant_) {
        Voisins& duParent = mapDuParent_.entree(p);
        duParent.autres.add(e);
        duParent.liens.add(lien);
    }
    if (enfantVivant_) {
        Voisins& deLEnfant = mapDeLEnfant_.entree(e);
        deLEnfant.autres.add(p);
        deLEnfant.liens.add(lien);
    }
}

// An index is made from the active list the first time it is read and kept up to date from then
// on. Most windows never read most relations' indexes (a context that only follows its cursor, a
// timeline nobody browses): those pay for none, neither in memory nor at every crossing.
void KELIRepRelation::indexer(bool duParent)
{
    charger();
    bool& vivant = duParent ? parentVivant_ : enfantVivant_;
    if (vivant)
        return;
    vivant = true;
    for (KELI* lien : liens_) {
        if (!lien)
            continue;
        // The objects the activation found, as the link's representation keeps them.
        KELIRep* r = lien->representant(curseur_);
        KELI* p = r && r->parentSiConnu(lien) ? r->parentSiConnu(lien) : KELServeurDeLiens::DonneMaintenantLeLienId(lien->parentInt());
        KELI* e = r && r->enfantSiConnu(lien) ? r->enfantSiConnu(lien) : KELServeurDeLiens::DonneMaintenantLeLienId(lien->enfantInt());
        if (!p || !e)
            continue;
        if (duParent) {
            Voisins& v = mapDuParent_.entree(p);
            v.autres.add(e);
            v.liens.add(lien);
        } else {
            Voisins& v = mapDeLEnfant_.entree(e);
            v.autres.add(p);
            v.liens.add(lien);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The object index

namespace {
std::size_t hacherObjet(const KELI* p, std::size_t masque)
{
    auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    v ^= v >> 17;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(v >> 32) & masque;
}
// A freed entry keeps its lists' storage for the next object, unless the lists had grown large.
constexpr std::size_t kGardeAuPlus = 64;
} // namespace

KELIRepRelation::Index::Case* KELIRepRelation::Index::chercher(const KELI* cle) const
{
    if (cases_.empty())
        return nullptr;
    const std::size_t masque = cases_.size() - 1;
    for (std::size_t i = hacherObjet(cle, masque);; i = (i + 1) & masque) {
        const Case& c = cases_[i];
        if (c.cle == cle)
            return const_cast<Case*>(&c);
        if (!c.cle)
            return nullptr;
    }
}

KELIRepRelation::Voisins* KELIRepRelation::Index::trouver(const KELI* cle) const
{
    const Case* c = chercher(cle);
    return c ? &voisins(c->numero) : nullptr;
}

void KELIRepRelation::Index::redimensionner()
{
    std::size_t n = 16;
    while (n < (taille_ + 1) * 4)
        n *= 2;
    std::vector<Case> anciennes(n, Case{nullptr, 0});
    anciennes.swap(cases_);
    occupees_ = taille_;
    const std::size_t masque = cases_.size() - 1;
    for (const Case& c : anciennes) {
        if (!c.cle || c.cle == tombe())
            continue;
        std::size_t i = hacherObjet(c.cle, masque);
        while (cases_[i].cle)
            i = (i + 1) & masque;
        cases_[i] = c;
    }
}

KELIRepRelation::Voisins& KELIRepRelation::Index::entree(KELI* cle)
{
    // One walk finds the object's entry or, failing that, the place a new one takes: the first
    // freed entry met, else the empty case that ended the walk.
    Case* libre = nullptr;
    if (!cases_.empty()) {
        const std::size_t masque = cases_.size() - 1;
        for (std::size_t i = hacherObjet(cle, masque);; i = (i + 1) & masque) {
            Case& c = cases_[i];
            if (c.cle == cle)
                return voisins(c.numero);
            if (!c.cle) {
                if (!libre)
                    libre = &c;
                break;
            }
            if (!libre && c.cle == tombe())
                libre = &c;
        }
    }
    // A freed entry is taken back without growing the table; an empty one grows it first when
    // the table would be more than half occupied.
    if (!libre || (!libre->cle && (occupees_ + 1) * 2 > cases_.size())) {
        if ((occupees_ + 1) * 2 > cases_.size())
            redimensionner();
        libre = nullptr;
    }
    std::uint32_t numero;
    if (!libres_.empty()) {
        numero = libres_.back();
        libres_.pop_back();
    } else {
        numero = suivant_++;
        if (const std::size_t b = blocDe(numero); b >= blocs_.size())
            blocs_.push_back(std::make_unique<Voisins[]>(tailleDuBloc(b)));
    }
    if (!libre) {
        const std::size_t masque = cases_.size() - 1;
        std::size_t i = hacherObjet(cle, masque);
        while (cases_[i].cle && cases_[i].cle != tombe())
            i = (i + 1) & masque;
        libre = &cases_[i];
    }
    if (!libre->cle)
        ++occupees_;
    *libre = Case{cle, numero};
    ++taille_;
    return voisins(numero);
}

void KELIRepRelation::Index::retirer(const KELI* cle, KELI* autre, KELI* lien)
{
    Case* c = chercher(cle);
    if (!c)
        return;
    Voisins& v = voisins(c->numero);
    v.autres.removeOne(autre);
    v.liens.removeOne(lien);
    if (v.liens.empty() && v.autres.empty())
        liberer(c);
}

void KELIRepRelation::Index::liberer(Case* c)
{
    Voisins& v = voisins(c->numero);
    if (v.autres.emplacements() > kGardeAuPlus)
        v.autres = Bag();
    else
        v.autres.clear();
    if (v.liens.emplacements() > kGardeAuPlus)
        v.liens = Bag();
    else
        v.liens.clear();
    libres_.push_back(c->numero);
    c->cle = tombe();
    --taille_;
    // An index that held every object once and few now would keep its probes out of the cache.
    if (cases_.size() > 256 && taille_ * 16 < cases_.size())
        redimensionner();
}

void KELIRepRelation::Index::clear()
{
    cases_.clear();
    occupees_ = taille_ = 0;
    blocs_.clear();
    suivant_ = 0;
    libres_.clear();
}

void KELIRepRelation::enleverAuxLiens(KELI* lien)
{
    if (!curseur_->siIncluLeLien(lien))
        enleverAuxLiensConnu(lien, lien->representant(curseur_));
}

void KELIRepRelation::enleverAuxLiensConnu(KELI* lien, KELIRep* rep)
{
    KELICc* c = curseur_;
    if (c->siIncluLeLien(lien) || !rep || !rep->actifDansLaRelation_)
        return;
    // The objects the activation found are still the link's for this cursor.
    KELI* p = rep->parentSiConnu(lien) ? rep->parentSiConnu(lien) : lien->parent(c);
    KELI* e = rep->enfantSiConnu(lien) ? rep->enfantSiConnu(lien) : lien->enfant(c);
    if (!p || !e)
        return;
    liens_[rep->placeDansLaRelation_] = nullptr;
    rep->actifDansLaRelation_ = false;
    desactiver(lien, p, e);
}

// What a deactivation tells, once the link is out of the list.
[[gnu::always_inline]] inline void KELIRepRelation::desactiver(KELI* lien, KELI* p, KELI* e)
{
    KELICc* c = curseur_;
    if (selCtrlR_)
        selCtrlR_->majDeDesactivationDuLien(lien);
    --nbLiens_;
    if (enfantVivant_)
        mapDeLEnfant_.retirer(e, p, lien);
    if (parentVivant_)
        mapDuParent_.retirer(p, e, lien);
    p->majDeDesactivationDuLienParent(lien, c);
    if (lien->enfantEcoute(e))
        e->majDeDesactivationDuLienEnfant(lien, c);
    c->informerDesactivationParent(lien->parentInt(), lien);
    c->informerDesactivationEnfant(lien->enfantInt(), lien);
    c->informerDesactivation(lien_->idInt(), lien);
}

void KELIRepRelation::rechargerPar(bool futur)
{
    bordImpose_ = futur ? 1 : 0;
    charger();
    bordImpose_ = -1;
}

bool KELIRepRelation::quitterLaFenetre()
{
    const bool charge = liensCharges_;
    partie_ = true;
    KELICc* c = curseur_;
    // They leave through the edge the relation left by.
    const bool futur = lien_->siCroisementFutur();
    // The messages may make anyone read the list: each link leaves it before it is told of.
    const std::vector<KELI*> copie = liens_;
    for (KELI* lien : copie) {
        if (!lien)
            continue;
        KELIRep* rep = lien->representant(c);
        KELI* p = nullptr;
        KELI* e = nullptr;
        if (rep && rep->actifDansLaRelation_) {
            liens_[rep->placeDansLaRelation_] = nullptr;
            rep->actifDansLaRelation_ = false;
            p = rep->parentSiConnu(lien) ? rep->parentSiConnu(lien) : lien->parent(c);
            e = rep->enfantSiConnu(lien) ? rep->enfantSiConnu(lien) : lien->enfant(c);
        } else if (auto it = orphelins_.find(lien); it != orphelins_.end()) {
            // Heard active, then lost its representation without a word: it is told of now.
            liens_[it->second] = nullptr;
            orphelins_.erase(it);
            p = KELServeurDeLiens::DonneMaintenantLeLienId(lien->parentInt());
            e = KELServeurDeLiens::DonneMaintenantLeLienId(lien->enfantInt());
        } else {
            continue;
        }
        lien->setSiCroisementFutur(futur);
        if (p && e)
            desactiver(lien, p, e);
        else
            --nbLiens_;
        // A relation keeps its windows of its own (being woken for one does not depend on the
        // relation of relations); any other link shown here only through this relation does not.
        if (KELIRep* r = lien->representant(c); r && !r->commeRelation())
            lien->enleverLeCurseur(c);
    }
    liens_.clear();
    nbLiens_ = 0;
    orphelins_.clear();
    mapDuParent_.clear();
    mapDeLEnfant_.clear();
    parentVivant_ = enfantVivant_ = false;
    return charge;
}

const std::vector<KELI*>* KELIRepRelation::listeDe(const Index& map, KELI* cle, Bag Voisins::*liste)
{
    Voisins* v = map.trouver(cle);
    if (!v || (v->*liste).empty())
        return nullptr;
    return &(v->*liste).items();
}

const std::vector<KELI*>* KELIRepRelation::enfantsDuParent(KELI* parent)
{
    indexer(true);
    return listeDe(mapDuParent_, parent, &Voisins::autres);
}

const std::vector<KELI*>* KELIRepRelation::parentsDeLEnfant(KELI* enfant)
{
    indexer(false);
    return listeDe(mapDeLEnfant_, enfant, &Voisins::autres);
}

const std::vector<KELI*>* KELIRepRelation::liensDuParent(KELI* parent)
{
    indexer(true);
    return listeDe(mapDuParent_, parent, &Voisins::liens);
}

const std::vector<KELI*>* KELIRepRelation::liensDeLEnfant(KELI* enfant)
{
    indexer(false);
    return listeDe(mapDeLEnfant_, enfant, &Voisins::liens);
}

KELI* KELIRepRelation::lienDuParent(KELI* parent, KELI* enfant)
{
    const auto* liens = liensDuParent(parent);
    if (!liens || !enfant)
        return nullptr;
    KELI* premier = nullptr;
    for (KELI* l : *liens) {
        if (l->enfantInt() != enfant->idInt())
            continue;
        if (!premier) {
            premier = l;
            continue;
        }
        tallomer::logLine("KELIRepRelation ERREUR D'INTEGRITE Plusieurs Liens identiques dans un Contexte");
        tallomer::logFormat("  [(%lu)KELIRepRelation lienDuParent:(%lu) deLEnfant:(%lu)] _curseur:(%lu)",
                            static_cast<unsigned long>(lien_->idInt()), static_cast<unsigned long>(parent->idInt()),
                            static_cast<unsigned long>(enfant->idInt()), static_cast<unsigned long>(curseur_->idInt()));
    }
    return premier;
}

std::vector<KELI*> KELIRepRelation::liensIdentiquesAuLien(KELI* lien)
{
    std::vector<KELI*> out;
    KELI* p = lien->parent(curseur_);
    const auto* liens = p ? liensDuParent(p) : nullptr;
    if (!liens)
        return out;
    for (KELI* l : *liens)
        if (l != lien && l->enfantInt() == lien->enfantInt())
            out.push_back(l);
    return out;
}

KELI* KELIRepRelation::modelParent()
{
    if (!modelParentConnu_) {
        auto* r26 = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(kel::kRelModelParent, curseur_));
        const auto* enfants = r26 ? r26->enfantsDuParent(lien_, curseur_) : nullptr;
        modelParent_ = enfants && !enfants->empty() ? enfants->back() : nullptr;
        modelParentConnu_ = modelParent_ != nullptr;
    }
    return modelParent_;
}

KELI* KELIRepRelation::modelEnfant()
{
    if (!modelEnfantConnu_) {
        auto* r27 = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(kel::kRelModelEnfant, curseur_));
        const auto* enfants = r27 ? r27->enfantsDuParent(lien_, curseur_) : nullptr;
        modelEnfant_ = enfants && !enfants->empty() ? enfants->back() : nullptr;
        modelEnfantConnu_ = modelEnfant_ != nullptr;
    }
    return modelEnfant_;
}

KELSelCtrlRelation* KELIRepRelation::selCtrlRelation()
{
    if (!selCtrlR_)
        selCtrlR_.reset(KELSelCtrlRelation::initAvecRepRelation(this).release());
    return selCtrlR_.get();
}

void KELIRepRelation::lachePrise()
{
    for (KELI* lien : liens_)
        if (KELIRep* rep = lien ? lien->representant(curseur_) : nullptr)
            rep->actifDansLaRelation_ = false;
    liens_.clear();
    nbLiens_ = 0;
    orphelins_.clear();
    liensCharges_ = false;
    modelParent_ = modelEnfant_ = nullptr;
    modelParentConnu_ = modelEnfantConnu_ = false;
    mapDuParent_.clear();
    mapDeLEnfant_.clear();
    parentVivant_ = enfantVivant_ = false;
    oublierLesObjets();
}
