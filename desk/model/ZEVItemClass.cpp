/*
 * Keeps the models and relations a desk of Objects works with, fetched once from the space's
 * timeline cursor, and builds on them the creation, retyping and erasure of Objects and the timed
 * Links between two Objects. An Object is one link of the item model plus title, type and icon
 * words joined to it by their own links. Creation runs inside one KELServeurDeLiens::Acte and is
 * checked afterwards with Perdu. Link edits read the Link active at the cursor, move its in- or
 * out-date or make a new one, then refresh the cursor. enclencherMaj registers this object as
 * update delegate on the cursor and its context, the destructor removes it, and activation
 * callbacks are passed on to the item viewer.
 */
#include "desk/model/ZEVItemClass.h"

#include "desk/model/ZEVDeskIds.h"
#include "services/ZEVSpaceForDeskModels.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "runtime/Log.h"
#include "services/ZEVInspectorServices.h"
#include "services/ZEVItemViewerForDesks.h"

#include <algorithm>

namespace tallomer {

using deskmodel::fetch;

// The models and relations come from the timeline cursor, not from curseur_, so they are fetched
// even when curseur_ is null; valide() then answers false.
ZEVItemClass::ZEVItemClass(KELICurseur* curseur, ZEVSpaceForDeskModels* space) : curseur_(curseur), space_(space)
{
    KELICurseur* tl = deskmodel::timelineCurseur(space_);
    itemModel_ = fetch<KELIModel>(KELMODEL_ITEM, tl);
    motModel_ = fetch<KELIModel>(KELMODEL_MOT, tl);
    typeRelation_ = fetch<KELIElemRelation>(KELRELATION_ITEM_TYPE, tl);
    iconRelation_ = fetch<KELIElemRelation>(KELRELATION_ITEM_ICON, tl);
    linkRelation_ = fetch<KELIElemRelation>(KELRELATION_LINK_VIEWER, tl);
    // Without a cursor the queries below cannot run; the object is still built, and each method
    // that needs the cursor returns early.
    if (!curseur_)
        return;
    if (itemModel_)
        itemModel_->elements(curseur_);
    if (motModel_)
        motModel_->elements(curseur_);
    if (typeRelation_)
        typeRelation_->liens(curseur_);
    if (iconRelation_)
        iconRelation_->liens(curseur_);
    // The Link relation is asked through contexte(), the cursor's window, as every Link query in
    // this class is; the other relations take the cursor itself. The returned values are not kept.
    if (linkRelation_)
        linkRelation_->liens(contexte());
}

ZEVItemClass::~ZEVItemClass()
{
    // Removes only what enclencherMaj added: siEnclenche_ is set there only after curseur_ was
    // checked, so curseur_ is non-null here.
    if (!siEnclenche_)
        return;
    curseur_->enleverLeDelegueDeMaj(this, KELRELATION_LINK_VIEWER);
    if (KELIContexte* c = curseur_->contexte())
        c->enleverLeDelegueDeMaj(this, KELRELATION_LINK_VIEWER);
}

bool ZEVItemClass::valide() const
{
    // All six are needed to make or change an Object; the Link queries further down test only
    // linkRelation_ and curseur_.
    return curseur_ && itemModel_ && motModel_ && typeRelation_ && iconRelation_ && linkRelation_;
}

// Null when there is no cursor; callers pass it on to the Link relation as it is.
KELICc* ZEVItemClass::contexte() const { return curseur_ ? curseur_->fenetre() : nullptr; }

void ZEVItemClass::enclencherMaj()
{
    // A second call does nothing, so each delegate is added once and the destructor's single
    // removal matches it.
    if (!curseur_ || siEnclenche_)
        return;
    siEnclenche_ = true;
    curseur_->ajouterLeDelegueDeMaj(this, KELRELATION_LINK_VIEWER);
    if (KELIContexte* c = curseur_->contexte())
        c->ajouterLeDelegueDeMaj(this, KELRELATION_LINK_VIEWER);
}

void ZEVItemClass::initialiser()
{
    // Nothing happens until valide(); with no space the viewer's Links are still prepared, but no
    // front view is shown and no filter set.
    if (!valide())
        return;
    const KELDate now = curseur_->now();
    if (itemViewer_)
        for (KELI* lien : linkRelation_->liens(contexte()))
            itemViewer_->initItemConnexionAvecLienConnexion(lien, now);
    if (!space_)
        return;
    space_->displayFrontView();
    const std::vector<KELI*> filtres = space_->selectedFilterItems();
    // An empty selection leaves the viewer's current filters in place; a non-empty one replaces
    // them all.
    if (!filtres.empty() && itemViewer_) {
        itemViewer_->enleveFilterForAllItems();
        for (KELI* item : filtres)
            itemViewer_->ajouteFilterForItem(item);
    }
}

std::optional<std::string> ZEVItemClass::itemIconForItem(KELI* item)
{
    // Reads the word at the parent end of the Object's icon link through deskmodel::motDuParent;
    // the type form below does the same on the type relation. An empty optional means no word was
    // found.
    return deskmodel::motDuParent(iconRelation_, item, curseur_);
}

std::optional<std::string> ZEVItemClass::itemTypeForItem(KELI* item)
{
    return deskmodel::motDuParent(typeRelation_, item, curseur_);
}

KELI* ZEVItemClass::creerItemWithChannelInt(KELId channelInt, const std::string& title, const std::string& itemType,
                                            const std::string& itemIcon, std::uint64_t options)
{
    // Words can only be added through a KELIModelMot; with any other word model no Object is
    // created.
    auto* mots = dynamic_cast<KELIModelMot*>(motModel_);
    if (!valide() || !mots)
        return nullptr;
    KELI* item = nullptr;
    {
        // An Object is its link, three words and their links: all of them or none.
        KELServeurDeLiens::Acte acte(7, 3);
        if (!acte.complet())
            return nullptr;
        // The Object has no parent and holds from KELDateToujours to KELDateOuverte, so it exists
        // at every cursor date.
        item = KELServeurDeLiens::CreerLienRelInt(KELRELATION_ITEM, nullptr, itemModel_, KELDateToujours,
                                                  KELDateOuverte, curseur_);
        if (!item) {
            logLine("ZEVItemClass ERROR - Object not created");
            return nullptr;
        }
        KELI* motTitre = mots->ajouterLeMot(title, curseur_);
        KELI* motType = mots->ajouterLeMot(itemType, curseur_);
        KELI* motIcone = mots->ajouterLeMot(itemIcon, curseur_);
        const std::pair<KELId, KELI*> attributs[] = {
            {KELRELATION_ITEM_TITLE, motTitre}, {KELRELATION_ITEM_TYPE, motType}, {KELRELATION_ITEM_ICON, motIcone}};
        // A word ajouterLeMot did not give is skipped: the Object is still made, only without that
        // attribute link.
        for (const auto& [rel, mot] : attributs)
            if (mot)
                KELServeurDeLiens::CreerLienRelInt(rel, item, mot, KELDateToujours, KELDateOuverte, curseur_);
        // addItemOption schedules a deferred row write; siRefuse below cancels it when the act is
        // refused, as eraseNewItem does.
        addItemOption(item, options);
        item->setChannelInt(channelInt);
        if (channelInt == 0)
            logLine("CreateItem ERROR !");
        // Inside a larger act the store's answer comes when that one ends.
        acte.siRefuse([item] { ZEVItemOptionWrites::cancel(item); });
    }
    // The store kept none of it (a full disk): there is no Object to show or to give a record.
    if (KELServeurDeLiens::Perdu(item)) {
        logLine("ZEVItemClass ERROR - Object not stored");
        return nullptr;
    }
    return item;
}

void ZEVItemClass::eraseNewItem(KELI* item)
{
    // Undoes creerItemWithChannelInt and accepts only a link of relation KELRELATION_ITEM. The
    // pending option write is dropped first, then every title, type and icon link whose parent is
    // the Object, then the Object's own link.
    if (!valide() || !item || item->relationInt() != KELRELATION_ITEM)
        return;
    ZEVItemOptionWrites::cancel(item);
    KELServeurDeLiens::Acte acte(0);
    for (const KELId rel : {KELRELATION_ITEM_TITLE, KELRELATION_ITEM_TYPE, KELRELATION_ITEM_ICON}) {
        const KELIds ids = KELServeurDeLiens::LiensNumDuParentIntRelInt(item->idInt(), rel);
        // An Object that never got an attribute of this kind has no ids for it and is skipped
        // here.
        if (!ids)
            continue;
        for (const KELId id : *ids)
            if (KELI* lien = KELServeurDeLiens::LienForInt(id, curseur_))
                KELServeurDeLiens::EraseLien(lien, curseur_);
    }
    KELServeurDeLiens::EraseLien(item, curseur_);
}

KELI* ZEVItemClass::creerItemWithRecord(KELId channelInt, const std::string& title, const std::string& itemType,
                                        const std::string& itemIcon, std::uint64_t options,
                                        const std::function<bool(KELI* item)>& writeOutside)
{
    // Result: the Object when writeOutside is empty or answers true; null when creation failed, or
    // when writeOutside answers false, in which case the new Object is erased again so that none
    // stays without its record.
    KELI* item = creerItemWithChannelInt(channelInt, title, itemType, itemIcon, options);
    if (!item || !writeOutside || writeOutside(item))
        return item;
    logLine("ZEVItemClass: " + title + " was not added: its record could not be written");
    eraseNewItem(item);
    return nullptr;
}

bool ZEVItemClass::changeItem(KELI* item, const std::string& itemType)
{
    auto* mots = dynamic_cast<KELIModelMot*>(motModel_);
    // True only when a new type link was created and the store did not lose it.
    if (!valide() || !mots || !item)
        return false;
    KELI* nouveau = nullptr;
    {
        // The old type's end and the new type: both or neither, or the Object is left with no
        // type, or two. The word may be new: its element and its value.
        KELServeurDeLiens::Acte acte(2, 1);
        if (!acte.complet())
            return false;
        KELI* mot = mots->ajouterLeMot(itemType, curseur_);
        if (!mot)
            return false;
        // The new type link takes the old one's parent when there was one, else the Object itself,
        // so it hangs where the old one hung.
        KELI* parent = item;
        // The type keeps no history: the old link goes altogether.
        if (KELI* ancien = deskmodel::premierLienDuParent(typeRelation_, item, curseur_)) {
            if (KELI* p = ancien->parent(curseur_))
                parent = p;
            KELServeurDeLiens::EraseLien(ancien, curseur_);
        }
        nouveau = KELServeurDeLiens::CreerLienRelInt(KELRELATION_ITEM_TYPE, parent, mot, KELDateToujours,
                                                     KELDateOuverte, curseur_);
    }
    // nouveau is null when CreerLienRelInt gave nothing; Perdu covers a link the store then did
    // not keep.
    if (!nouveau || KELServeurDeLiens::Perdu(nouveau)) {
        logFormat("ZEVItemClass ERROR - type of Object %ld not changed", static_cast<long>(item->idInt()));
        return false;
    }
    return true;
}

KELI* ZEVItemClass::lienConnexionWithParent(KELI* parent, KELI* enfant)
{
    if (!parent || !enfant || !linkRelation_ || !curseur_)
        return nullptr;
    return linkRelation_->lienDuParent(parent, enfant, curseur_);
}

std::vector<KELI*> ZEVItemClass::lienConnexionsForItem(KELI* item)
{
    // Union of the Links where the Object is parent and where it is child, parent ones first, each
    // listed once even when both lists hold it; the duplicate test is linear per element.
    std::vector<KELI*> out;
    if (!item || !linkRelation_ || !curseur_)
        return out;
    KELICc* fenetre = contexte();
    for (const auto* liste : {linkRelation_->liensDuParent(item, fenetre), linkRelation_->liensDeLEnfant(item, fenetre)})
        if (liste)
            for (KELI* l : *liste)
                if (std::find(out.begin(), out.end(), l) == out.end())
                    out.push_back(l);
    return out;
}

std::vector<KELI*> ZEVItemClass::connectedItemsForItem(KELI* item)
{
    std::vector<KELI*> out;
    KELICc* fenetre = contexte();
    for (KELI* l : lienConnexionsForItem(item)) {
        // The other end is the child when the Object is the parent, else the parent; a Link from
        // the Object to itself gives the Object. A null item never gets here, as
        // lienConnexionsForItem returns no Links for it.
        KELI* autre = l->parentInt() == item->idInt() ? l->enfant(fenetre) : l->parent(fenetre);
        if (autre && std::find(out.begin(), out.end(), autre) == out.end())
            out.push_back(autre);
    }
    return out;
}

const std::vector<KELI*>* ZEVItemClass::impactedLiensForParentFiltreItem(KELI* item)
{
    if (!item || !linkRelation_ || !curseur_)
        return nullptr;
    const std::vector<KELI*>* l = linkRelation_->liensDuParent(item, contexte());
    // Null for no list and for an empty list alike, so callers test a single case; the child form
    // below does the same.
    return l && !l->empty() ? l : nullptr;
}

const std::vector<KELI*>* ZEVItemClass::impactedLiensForEnfantFiltreItem(KELI* item)
{
    if (!item || !linkRelation_ || !curseur_)
        return nullptr;
    const std::vector<KELI*>* l = linkRelation_->liensDeLEnfant(item, contexte());
    return l && !l->empty() ? l : nullptr;
}

KELI* ZEVItemClass::creerConnexion(KELI* parent, KELI* enfant, KELDate in, KELDate out)
{
    if (!(in < out)) { // an empty or reversed span would hold at no moment
        logFormat("ZEVItemClass ERROR - Link not created: empty span %f %f", in, out);
        return nullptr;
    }
    // The Link joins parent to enfant from in to out in KELRELATION_LINK_VIEWER; the ends are not
    // checked here.
    return KELServeurDeLiens::CreerLienRelInt(KELRELATION_LINK_VIEWER, parent, enfant, in, out, curseur_);
}

KELDate ZEVItemClass::finDuGoTo(KELDate date)
{
    // In GoTo mode the space gives the end for that date; otherwise the Link stays open.
    return space_ && space_->siGoToMode() ? space_->outTimeForGoToTime(date) : KELDateOuverte;
}

// Example at date 10 with a GoTo end of 20: a Link active at the cursor and a next one starting at
// 15 make the active one end at min(15, 20) = 15, so they never overlap. With no active Link, 20 >
// 15 pulls the next one back to start at 10; were the end 12, a new Link from 10 to 12 is made
// instead. With no next Link an active one only grows to 20, never shrinks, and none active gives
// a new Link from 10 to 20.
void ZEVItemClass::recallLienConnexionWithParentRecallDate(KELI* parent, KELI* enfant, KELDate date)
{
    if (!parent || !enfant || !curseur_)
        return;
    KELI* actif = lienConnexionWithParent(parent, enfant);
    const KELId suivantId = KELServeurDeLiens::FirstLienNumDeRelNumParentNumEnfantNumApresDate(
        KELRELATION_LINK_VIEWER, parent->idInt(), enfant->idInt(), date);
    const KELDate fin = finDuGoTo(date);
    KELI* suivant = nullptr;
    if (suivantId) {
        suivant = KELServeurDeLiens::LienForInt(suivantId, curseur_);
        // A next id the store cannot resolve stops the whole recall with a beep, changing nothing.
        if (!suivant) {
            logLine("ZEVItemClass ERROR - Link not created");
            if (space_)
                space_->beep();
            return;
        }
        // Forgotten rows sort last; one found first means there is no later Link at all.
        if (deskmodel::siOublie(suivant))
            suivant = nullptr;
    }
    if (suivant) {
        if (actif)
            actif->placeOutDate(std::min(suivant->inDate(), fin), curseur_);
        else if (fin > suivant->inDate())
            suivant->placeInDate(date, curseur_);
        else
            creerConnexion(parent, enfant, date, fin);
    } else if (actif) {
        if (fin > actif->outDate())
            actif->placeOutDate(fin, curseur_);
    } else {
        creerConnexion(parent, enfant, date, fin);
    }
}

// Example at date 10: a previous Link ending at 4 and an active one starting at 8 make the
// previous one end at 8, closing the gap; with none active it ends at 10. With no previous Link
// the active one starts at KELDateToujours; with neither, a new Link runs from KELDateToujours to
// 10.
void ZEVItemClass::retainLienConnexionWithParentRecallDate(KELI* parent, KELI* enfant, KELDate date)
{
    if (!parent || !enfant || !curseur_)
        return;
    KELI* actif = lienConnexionWithParent(parent, enfant);
    const KELId precedentId = KELServeurDeLiens::LastLienNumDeRelNumParentNumEnfantNumAvantDate(
        KELRELATION_LINK_VIEWER, parent->idInt(), enfant->idInt(), date);
    KELI* precedent = precedentId ? KELServeurDeLiens::LienForInt(precedentId, curseur_) : nullptr;
    if (precedent)
        precedent->placeOutDate(actif ? actif->inDate() : date, curseur_);
    else if (actif)
        actif->placeInDate(KELDateToujours, curseur_);
    else
        creerConnexion(parent, enfant, KELDateToujours, date);
}

// The cursor is placed first: the Link active "at the cursor" is then the one active at the date
// written, so a Release never stretches a Link that already ended and a Forget never moves an
// in-date past the out-date.
void ZEVItemClass::recallLienConnexionWithParent(KELI* parent, KELI* enfant)
{
    if (!curseur_)
        return;
    recallLienConnexionWithParentRecallDate(parent, enfant, curseur_->placeToi());
    refresh();
}

void ZEVItemClass::retainLienConnexionWithParent(KELI* parent, KELI* enfant)
{
    if (!curseur_)
        return;
    retainLienConnexionWithParentRecallDate(parent, enfant, curseur_->placeToi());
    refresh();
}

void ZEVItemClass::releaseAt(KELI* parent, KELI* enfant, KELDate date)
{
    // Only the Link active at the cursor is ended; when none is active nothing changes. No refresh
    // here: the callers refresh once.
    if (KELI* actif = lienConnexionWithParent(parent, enfant))
        actif->placeOutDate(date, curseur_);
}

void ZEVItemClass::releaseLienConnexionWithParent(KELI* parent, KELI* enfant)
{
    if (!curseur_)
        return;
    releaseAt(parent, enfant, curseur_->placeToi());
    refresh();
}

void ZEVItemClass::forgetLienConnexionWithParent(KELI* parent, KELI* enfant)
{
    if (!curseur_)
        return;
    const KELDate now = curseur_->placeToi();
    // The active Link's in-date moves to now; no Link is made when none is active.
    if (KELI* actif = lienConnexionWithParent(parent, enfant))
        actif->placeInDate(now, curseur_);
    refresh();
}

void ZEVItemClass::recallLienConnexionForLinkObjects(const std::vector<const ZEVLinkPair*>& links)
{
    if (!curseur_)
        return;
    // One date, read once, for every pair, so the whole batch changes at the same moment and the
    // view refreshes once after it; null entries are skipped.
    const KELDate now = curseur_->placeToi();
    for (const ZEVLinkPair* l : links)
        if (l)
            recallLienConnexionWithParentRecallDate(l->parentItem(), l->enfantItem(), now);
    refresh();
}

void ZEVItemClass::releaseLienConnexionForLinkObjects(const std::vector<const ZEVLinkPair*>& links)
{
    if (!curseur_)
        return;
    const KELDate now = curseur_->placeToi();
    for (const ZEVLinkPair* l : links)
        if (l)
            releaseAt(l->parentItem(), l->enfantItem(), now);
    refresh();
}

void ZEVItemClass::refresh() { deskmodel::relancer(curseur_); }

void ZEVItemClass::activationDuLien(KELI* lien, KELICc* c)
{
    // With no viewer nothing is recorded or queued for later.
    if (!itemViewer_ || !lien)
        return;
    // Registered on the cursor and its context only: what is not the cursor is the context.
    itemViewer_->moteurCroisementForConnexion(lien,
                                              ZEVCroisement::DuLien(true, c == curseur_, lien->siCroisementFutur()));
}

void ZEVItemClass::desactivationDuLien(KELI* lien, KELICc* c)
{
    if (!itemViewer_ || !lien)
        return;
    // Same call as activationDuLien, with the first flag false.
    itemViewer_->moteurCroisementForConnexion(lien,
                                              ZEVCroisement::DuLien(false, c == curseur_, lien->siCroisementFutur()));
}

} // namespace tallomer
