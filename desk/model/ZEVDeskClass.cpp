/*
 * Reads and writes a desk's icons as links of the link base. An icon is a link from the Channel to
 * the Object, and its x, y, size, angle, title and type are links from the Object to number or
 * word elements. The constructor fetches the models and relations from the timeline; every method
 * checks valide() first and does nothing, or returns a default, when one of them is missing. Reads
 * happen at the cursor, or in its context window for the In/Out variants. Writes are grouped in
 * KELServeurDeLiens::Acte so that related links are made together or not at all. After
 * enclencherMaj, link activations and deactivations come back through the update delegate and are
 * relayed to the desk viewer; the destructor removes that registration.
 */
#include "desk/model/ZEVDeskClass.h"

#include "desk/model/ZEVNewInterval.h"
#include "services/ZEVDeskViewerForDeskModels.h"

#include "desk/model/ZEVDeskIds.h"
#include "services/ZEVSpaceForDeskModels.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELIRep.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "runtime/Log.h"
#include "services/ZEVInspectorServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tallomer {

using deskmodel::fetch;

namespace {

// An icon's place is four numbers (x, y, size, angle), each maybe new (its value and its
// element) and each with its link.
constexpr std::size_t kLiensDUnNombre = 2;

// A base that does not hold a double reads as 0, as does a missing element in valeurDuNombre.
double valeurDe(const KELI* n)
{
    const KELValue v = n->base();
    const auto* d = std::get_if<double>(&v);
    return d ? *d : 0;
}

// The link's child is taken at the given window; no link or no child reads as 0, so an Object
// without an x link sits at base number 0.
double valeurDuNombre(KELI* lien, KELICc* fenetre)
{
    KELI* n = lien ? lien->enfant(fenetre) : nullptr;
    return n ? valeurDe(n) : 0;
}

// Empty when there is no link, no child, or the child's value is not text.
std::optional<std::string> valeurDuMot(KELI* lien, KELICc* fenetre)
{
    KELI* m = lien ? lien->enfant(fenetre) : nullptr;
    if (!m)
        return std::nullopt;
    const KELValue v = m->base();
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    return std::nullopt;
}

// The parent's links of a relation in a window, by ascending in-date; the first or the last.
KELI* lienDansLaFenetre(KELIElemRelation* relation, KELI* parent, KELICc* fenetre, bool premier)
{
    // Any null argument, or no links of the parent in the window, gives none.
    if (!relation || !parent || !fenetre)
        return nullptr;
    const std::vector<KELI*>* liens = relation->liensDuParent(parent, fenetre);
    if (!liens || liens->empty())
        return nullptr;
    auto parIn = [](const KELI* a, const KELI* b) { return a->inDate() < b->inDate(); };
    // For in-dates 5, 7, 7 the first is the link at 5; the last is the second link at 7, because
    // the comparison below counts equal dates as ascending.
    return premier ? *std::min_element(liens->begin(), liens->end(), parIn)
                   : *std::max_element(liens->begin(), liens->end(), [&](const KELI* a, const KELI* b) {
                         return !parIn(b, a); // the last of equal in-dates, as a stable sort would give
                     });
}

// A first icon link later than the date; forgotten rows (which sort last) count as none.
KELI* premierIconeApres(KELId item, KELDate date, KELICc* curseur)
{
    // An id of 0 means there is no later icon.
    const KELId id = KELServeurDeLiens::FirstLienNumDeRelIntEnfantIntApresDate(KELRELATION_ICON_VIEWER, item, date);
    KELI* lien = id ? KELServeurDeLiens::LienForInt(id, curseur) : nullptr;
    return deskmodel::siOublie(lien) ? nullptr : lien;
}

} // namespace

// Models and relations come from the timeline's cursor, not from the desk's own.
ZEVDeskClass::ZEVDeskClass(KELICurseur* curseur, ZEVSpaceForDeskModels* space) : curseur_(curseur), space_(space)
{
    KELICurseur* tl = deskmodel::timelineCurseur(space_);
    nombreModel_ = fetch<KELIModel>(KELMODEL_NOMBRE, tl);
    motModel_ = fetch<KELIModel>(KELMODEL_MOT, tl);
    iconRelation_ = fetch<KELIElemRelation>(KELRELATION_ICON_VIEWER, tl);
    xRelation_ = fetch<KELIElemRelation>(KELRELATION_ICON_RATIO_X, tl);
    yRelation_ = fetch<KELIElemRelation>(KELRELATION_ICON_RATIO_Y, tl);
    sRelation_ = fetch<KELIElemRelation>(KELRELATION_ICON_RATIO_S, tl);
    angleRelation_ = fetch<KELIElemRelation>(KELRELATION_ICON_ANGLE, tl);
    titleRelation_ = fetch<KELIElemRelation>(KELRELATION_ITEM_TITLE, tl);
    typeRelation_ = fetch<KELIElemRelation>(KELRELATION_ITEM_TYPE, tl);
    // With any of them missing the object stays invalid and every later method returns early.
    if (!valide())
        return;
    // Each model's elements and each relation's links are requested once at the desk's cursor; the
    // results are not kept.
    nombreModel_->elements(curseur_);
    motModel_->elements(curseur_);
    for (KELIElemRelation* r :
         {iconRelation_, xRelation_, yRelation_, sRelation_, angleRelation_, titleRelation_, typeRelation_})
        r->liens(curseur_);
}

namespace {
// siContexte chooses where a relation is watched: the cursor's context when true, the cursor
// itself when false.
struct Inscription {
    bool siContexte;
    KELId relation;
};
// Both the cursor and its context watch the icons, the geometry and the titles.
constexpr Inscription kInscriptions[] = {
    {true, KELRELATION_ICON_VIEWER},   {false, KELRELATION_ICON_VIEWER}, {false, KELRELATION_ICON_RATIO_X},
    {false, KELRELATION_ICON_RATIO_Y}, {false, KELRELATION_ICON_RATIO_S}, {false, KELRELATION_ICON_ANGLE},
    {true, KELRELATION_ICON_RATIO_X},  {true, KELRELATION_ICON_RATIO_Y},  {true, KELRELATION_ICON_RATIO_S},
    {true, KELRELATION_ICON_ANGLE},    {true, KELRELATION_ITEM_TITLE},    {false, KELRELATION_ITEM_TITLE},
};
} // namespace

// Nothing was registered unless enclencherMaj ran; entries for the context are skipped when there
// is no context, exactly as they were when registering.
ZEVDeskClass::~ZEVDeskClass()
{
    if (!siEnclenche_)
        return;
    KELIContexte* c = curseur_->contexte();
    for (const Inscription& i : kInscriptions) {
        if (i.siContexte && c)
            c->enleverLeDelegueDeMaj(this, i.relation);
        else if (!i.siContexte)
            curseur_->enleverLeDelegueDeMaj(this, i.relation);
    }
}

// Every model and relation fetched in the constructor, plus the cursor, must exist.
bool ZEVDeskClass::valide() const
{
    return curseur_ && nombreModel_ && motModel_ && iconRelation_ && xRelation_ && yRelation_ && sRelation_ &&
           angleRelation_ && titleRelation_ && typeRelation_;
}

// The context's window, where the In/Out reads look.
KELICc* ZEVDeskClass::contexte() const { return curseur_ ? curseur_->fenetre() : nullptr; }

void ZEVDeskClass::enclencherMaj()
{
    // siEnclenche_ makes a second call a no-op, so no delegate is added twice.
    if (!curseur_ || siEnclenche_)
        return;
    siEnclenche_ = true;
    KELIContexte* c = curseur_->contexte();
    for (const Inscription& i : kInscriptions) {
        if (i.siContexte && c)
            c->ajouterLeDelegueDeMaj(this, i.relation);
        else if (!i.siContexte)
            curseur_->ajouterLeDelegueDeMaj(this, i.relation);
    }
}

// The context is placed before the cursor; the views are then built at the date the cursor's
// placing returns.
void ZEVDeskClass::initialiser()
{
    if (!valide())
        return;
    if (KELIContexte* c = curseur_->contexte())
        c->placeToi();
    const KELDate date = curseur_->placeToi();
    // Without a viewer there are no views to build, but the cursor and context are still placed.
    if (!deskViewer_)
        return;
    for (KELI* icone : iconRelation_->liens(contexte()))
        deskViewer_->initItemViewAvecIcon(icone, date);
    deskViewer_->initMajItemViews();
}

// The space's geometry when it has one; otherwise the desk keeps its own default geometry.
ZEVDeskGeometry& ZEVDeskClass::geometrie()
{
    if (space_)
        if (ZEVDeskGeometry* g = space_->deskGeometry())
            return *g;
    return geometrieParDefaut_;
}

// ---- Reads

ZEVIconPosition ZEVDeskClass::placeLue(const ZEVDeskGeometry& g, float x, float y, float s, float angle)
{
    // Desk coordinates come from the stored base numbers, and both are kept in p.stored so that
    // writing the same place back reuses the exact stored numbers.
    ZEVIconPosition p;
    p.x = g.xForBaseNum(x);
    p.y = g.yForBaseNum(y);
    p.size = g.sForBaseNum(s);
    p.angle = angle;
    p.stored = {true, p.x, p.y, p.size, x, y, s};
    return p;
}

// For each of x, y and size: a value equal to p's own stored value gives back its stored number,
// then one equal to `avant`'s stored value gives that number, and only otherwise is it converted
// again. Example: a number 0.25 read as x = 120 writes 0.25 back, even if baseNumForX(120) would
// round differently. Before conversion the size is rounded to the nearest half; the angle is used
// as it is.
ZEVDeskClass::Nombres ZEVDeskClass::nombresPour(const ZEVDeskGeometry& g, const ZEVIconPosition& p,
                                                const ZEVIconPosition* avant)
{
    using S = ZEVIconPosition::Stored;
    const S* e = avant && avant->stored.known ? &avant->stored : nullptr;
    auto nombre = [&p, e](double v, double S::*lu, float S::*num, float converti) {
        if (p.stored.known && v == p.stored.*lu)
            return p.stored.*num;
        if (e && v == e->*lu)
            return e->*num;
        return converti;
    };
    return {nombre(p.x, &S::x, &S::numX, g.baseNumForX(p.x)), nombre(p.y, &S::y, &S::numY, g.baseNumForY(p.y)),
            nombre(p.size, &S::size, &S::numS, g.baseNumForS(tailleArrondie(p.size))), static_cast<float>(p.angle)};
}

// Each number is the child of the Object's first link of that relation at the cursor; a missing
// link reads as 0.
ZEVIconPosition ZEVDeskClass::rectCurseurForItem(KELI* item)
{
    if (!valide() || !item)
        return {};
    ZEVDeskGeometry& g = geometrie();
    auto lire = [&](KELIElemRelation* r) {
        return static_cast<float>(valeurDuNombre(deskmodel::premierLienDuParent(r, item, curseur_), curseur_));
    };
    return placeLue(g, lire(xRelation_), lire(yRelation_), lire(sRelation_), lire(angleRelation_));
}

// The same as rectCurseurForItem for many Objects. A null entry keeps a default position, and an
// invalid desk returns all defaults.
std::vector<ZEVIconPosition> ZEVDeskClass::rectsCurseurForItems(const std::vector<KELI*>& items)
{
    std::vector<ZEVIconPosition> places(items.size());
    if (!valide())
        return places;
    std::vector<Nombres> nombres(items.size());
    const std::pair<KELIElemRelation*, float Nombres::*> lus[] = {
        {xRelation_, &Nombres::x}, {yRelation_, &Nombres::y}, {sRelation_, &Nombres::s}, {angleRelation_, &Nombres::angle}};
    std::vector<KELI*> premiers(items.size());
    std::vector<KELIRep*> repsDesLiens(items.size());
    // One pass per attribute (x, y, size, angle), each filling its own field of `nombres`.
    for (const auto& [relation, nombre] : lus) {
        // The relation's representation at the cursor is found once for all the Objects, and
        // again only if a read took one away (or none was there).
        KELIRepRelation* rep = relation->rep(curseur_);
        std::uint64_t enlevees = KELIRepRelation::enlevees();
        // Each read is a chain of loads (the Objects' links, each link's representation, its
        // number), nearly all of them misses on a full desk; one Object after another, the chains
        // wait on each other. Read a stage at a time over all the Objects, their misses overlap.
        // The stages only read; a link whose number is not known yet at the cursor is read the
        // ordinary way, which may wake it, and the Objects after it too.
        std::size_t k = 0;
        if (rep) {
            for (std::size_t j = 0; j < items.size(); ++j) {
                // Only the first link of each Object is used, as premierLienDuParent does in the
                // single read.
                const std::vector<KELI*>* l = items[j] ? rep->liensDuParent(items[j]) : nullptr;
                premiers[j] = l && !l->empty() ? l->front() : nullptr;
            }
            // The prefetch only hints the cache; the value is read again below.
            for (std::size_t j = 0; j < items.size(); ++j) {
                repsDesLiens[j] = premiers[j] ? premiers[j]->representant(curseur_) : nullptr;
                if (KELI* n = repsDesLiens[j] ? repsDesLiens[j]->enfantSiConnu(premiers[j]) : nullptr)
                    __builtin_prefetch(n);
            }
            for (; k < items.size(); ++k) {
                if (!items[k])
                    continue;
                // An Object without a link of this relation reads 0, as in the single read.
                if (!premiers[k]) {
                    nombres[k].*nombre = 0;
                    continue;
                }
                KELI* n = repsDesLiens[k] ? repsDesLiens[k]->enfantSiConnu(premiers[k]) : nullptr;
                // The first number not yet known ends the fast path: this Object and every one
                // after it are read in the loop below.
                if (!n)
                    break;
                nombres[k].*nombre = static_cast<float>(valeurDe(n));
            }
        }
        // Also reads every Object when there was no representation at all.
        for (; k < items.size(); ++k)
            if (KELI* item = items[k]) {
                // The counter of representations taken away changing means `rep` may be stale, so
                // it is fetched again.
                if (!rep || KELIRepRelation::enlevees() != enlevees) {
                    rep = relation->rep(curseur_);
                    enlevees = KELIRepRelation::enlevees();
                }
                const std::vector<KELI*>* liens = rep ? rep->liensDuParent(item) : nullptr;
                KELI* lien = liens && !liens->empty() ? liens->front() : nullptr;
                nombres[k].*nombre = static_cast<float>(valeurDuNombre(lien, curseur_));
            }
    }
    const ZEVDeskGeometry& g = geometrie();
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k])
            places[k] = placeLue(g, nombres[k].x, nombres[k].y, nombres[k].s, nombres[k].angle);
    return places;
}

// Reads from the links in the context window chosen by in-date (first or last), not the links
// active at the cursor.
ZEVIconPosition ZEVDeskClass::positionDansLaFenetre(KELI* item, bool premier)
{
    if (!valide() || !item)
        return {};
    ZEVDeskGeometry& g = geometrie();
    KELICc* f = contexte();
    auto lire = [&](KELIElemRelation* r) {
        return static_cast<float>(valeurDuNombre(lienDansLaFenetre(r, item, f, premier), f));
    };
    return placeLue(g, lire(xRelation_), lire(yRelation_), lire(sRelation_), lire(angleRelation_));
}

// The place the Object had when it entered the window (earliest icon attributes).
ZEVIconPosition ZEVDeskClass::rectContexteInForItem(KELI* item) { return positionDansLaFenetre(item, true); }
// The place the Object had when it left the window (latest icon attributes).
ZEVIconPosition ZEVDeskClass::rectContexteOutForItem(KELI* item) { return positionDansLaFenetre(item, false); }

std::optional<std::string> ZEVDeskClass::itemTitleCurseurForItem(KELI* item)
{
    return valeurDuMot(deskmodel::premierLienDuParent(titleRelation_, item, curseur_), curseur_);
}

std::optional<std::string> ZEVDeskClass::titreDansLaFenetre(KELI* item, bool premier)
{
    KELICc* f = contexte();
    return valeurDuMot(lienDansLaFenetre(titleRelation_, item, f, premier), f);
}

std::optional<std::string> ZEVDeskClass::itemTitleContexteInForItem(KELI* item) { return titreDansLaFenetre(item, true); }
std::optional<std::string> ZEVDeskClass::itemTitleContexteOutForItem(KELI* item)
{
    return titreDansLaFenetre(item, false);
}

std::optional<std::string> ZEVDeskClass::itemTypeForItem(KELI* item)
{
    return valeurDuMot(deskmodel::premierLienDuParent(typeRelation_, item, curseur_), curseur_);
}

std::vector<KELI*> ZEVDeskClass::liensForIconViewerRelation()
{
    return iconRelation_ && curseur_ ? iconRelation_->liens(curseur_) : std::vector<KELI*>{};
}

// The Objects under the icon links of this desk's own Space; a desk with no space, or no identity,
// lists none.
std::vector<KELI*> ZEVDeskClass::itemsForIconViewerRelation()
{
    std::vector<KELI*> out;
    KELI* canal = space_ ? space_->identity() : nullptr;
    if (!canal || !iconRelation_ || !curseur_)
        return out;
    if (const std::vector<KELI*>* liens = iconRelation_->liensDuParent(canal, curseur_))
        for (KELI* l : *liens)
            if (KELI* item = l->enfant(curseur_))
                out.push_back(item);
    return out;
}

// The Object's first icon link at the cursor, whichever Channel it comes from; none means it has
// no icon now.
KELI* ZEVDeskClass::premierIconeActif(KELI* item)
{
    if (!item || !iconRelation_ || !curseur_)
        return nullptr;
    const std::vector<KELI*>* liens = iconRelation_->liensDeLEnfant(item, curseur_);
    return liens && !liens->empty() ? liens->front() : nullptr;
}

bool ZEVDeskClass::siIconExisteForItem(KELI* item) { return premierIconeActif(item) != nullptr; }

// ---- Changes

KELI* ZEVDeskClass::canalDeLItem(KELI* item)
{
    // Channel id 0 means the Object has no Channel.
    const KELId id = item ? item->channelInt() : 0;
    if (!id)
        return nullptr;
    if (space_)
        return space_->channelForIdentityInt(id);
    // Without a space the Channel is looked up directly at the timeline cursor.
    return KELServeurDeLiens::LienForInt(id, deskmodel::timelineCurseur(nullptr));
}

KELI* ZEVDeskClass::draggingLego() const
{
    ZEVLegoSource* table = space_ ? space_->frontSelectionTable() : nullptr;
    return table ? table->draggingLego() : nullptr;
}

KELDate ZEVDeskClass::finDeLEspace(KELDate date)
{
    // With no space the span stays open.
    if (!space_)
        return KELDateOuverte;
    return space_->siGoToMode() ? space_->spaceOutTimeForGoToTime(date, curseur_)
                                : space_->spaceOutTimeForCurseur(curseur_);
}

ZEVIconPosition ZEVDeskClass::positionParDefaut()
{
    if (!space_)
        return {};
    // The geometry's next free default place.
    const QRectF r = geometrie().nextIconDefaultPosition();
    return {r.x(), r.y(), r.width(), r.height()};
}

KELI* ZEVDeskClass::creerIconForItem(KELI* item, KELDate inDate, KELDate outDate)
{
    KELI* canal = canalDeLItem(item);
    if (!item || !canal || !curseur_) {
        logFormat("ZEVDeskClass ERROR - no Channel for Object %ld", item ? static_cast<long>(item->idInt()) : 0L);
        return nullptr;
    }
    // An icon must span a positive time; equal dates would make a link that is never active.
    if (!(inDate < outDate)) {
        logFormat("ZEVDeskClass ERROR - empty icon span for Object %ld", static_cast<long>(item->idInt()));
        return nullptr;
    }
    return KELServeurDeLiens::CreerLienRelInt(KELRELATION_ICON_VIEWER, canal, item, inDate, outDate, curseur_);
}

KELI* ZEVDeskClass::nombre(double valeur)
{
    // Null when the number model is not of the expected kind.
    auto* m = dynamic_cast<KELIModelNombre*>(nombreModel_);
    return m ? m->ajouterLeNombre(valeur, curseur_) : nullptr;
}

KELI* ZEVDeskClass::mot(const std::string& texte)
{
    auto* m = dynamic_cast<KELIModelMot*>(motModel_);
    return m ? m->ajouterLeMot(texte, curseur_) : nullptr;
}

// Scans every link of the relation from the Object over all time (forgotten ones skipped). The one
// covering `date` with the latest in-date is ended at `date`, and the new value runs from `date`
// to the earliest in-date after it. Example: links [0,10) and [20,open), date 5: the first ends at
// 5 and the new link spans [5,20). With no links at all and the flag set, the new link starts at
// KELDateToujours. Returns the new link, or null when its span would be empty.
KELI* ZEVDeskClass::changerAttribut(KELI* item, KELId relation, KELI* valeur, KELDate date, bool siToujoursQuandAucun)
{
    if (!item || !valeur || !curseur_)
        return nullptr;
    KELI* valide = nullptr;
    KELDate suivant = KELDateOuverte;
    bool siAucun = true;
    if (KELIds ids = KELServeurDeLiens::LiensNumDuParentIntRelInt(item->idInt(), relation)) {
        for (KELId id : *ids) {
            KELI* l = KELServeurDeLiens::LienForInt(id, curseur_);
            if (deskmodel::siOublie(l))
                continue;
            siAucun = false;
            if (l->inDate() <= date && date < l->outDate()) {
                if (!valide || l->inDate() > valide->inDate())
                    valide = l;
            } else if (l->inDate() > date) {
                suivant = std::min(suivant, l->inDate());
            }
        }
    }
    KELDate debut = date;
    if (siAucun && siToujoursQuandAucun)
        debut = KELDateToujours;
    if (valide)
        valide->placeOutDate(date, curseur_);
    // A later link starting exactly at `debut` leaves no room; the current one has still been
    // ended.
    if (!(debut < suivant))
        return nullptr;
    return KELServeurDeLiens::CreerLienRelInt(relation, item, valeur, debut, suivant, curseur_);
}

// Writes the four attributes of a position, each through changerAttribut at the cursor's now.
void ZEVDeskClass::creerIconAttributsForItem(KELI* item, const ZEVIconPosition& p)
{
    if (!valide() || !item)
        return;
    const ZEVDeskGeometry& g = geometrie();
    const ZEVIconPosition::Stored& d = p.stored;
    // The size as given (a new icon's), unless it is the one read from the store.
    const Nombres n = nombresPour(g, p);
    const std::pair<KELId, double> attributs[] = {
        {KELRELATION_ICON_RATIO_X, n.x},
        {KELRELATION_ICON_RATIO_Y, n.y},
        {KELRELATION_ICON_RATIO_S, d.known && p.size == d.size ? d.numS : g.baseNumForS(p.size)},
        {KELRELATION_ICON_ANGLE, n.angle},
    };
    // Over all time for an Object placed the first time; an Object that already has a place gets
    // the new one from the cursor's date on, so that one value holds at any moment.
    const KELDate date = curseur_->now();
    for (const auto& [rel, v] : attributs)
        changerAttribut(item, rel, nombre(v), date, true);
}

void ZEVDeskClass::releaseIconForItems(const std::vector<KELI*>& items, KELDate date)
{
    for (KELI* item : items) {
        // Only the first icon active at the cursor is ended.
        KELI* icone = premierIconeActif(item);
        // An icon that ended before the date stays as it is; none ends before it began.
        if (icone && date < icone->outDate())
            icone->placeOutDate(std::max(date, icone->inDate()), curseur_);
    }
}

void ZEVDeskClass::releaseIconForItem(KELI* item)
{
    if (curseur_)
        releaseIconForItems({item}, curseur_->now());
}

void ZEVDeskClass::releaseIconForItems(const std::vector<KELI*>& items)
{
    if (curseur_)
        releaseIconForItems(items, curseur_->now());
}

// Moves the icon's start forward to now, so that it never was on the desk up to now. Example: icon
// [10,50) at now 30 becomes [30,50); at now 60 it becomes [50,50), which is empty.
void ZEVDeskClass::forgetIconForItems(const std::vector<KELI*>& items)
{
    if (!curseur_)
        return;
    const KELDate now = curseur_->now();
    for (KELI* item : items) {
        KELI* icone = premierIconeActif(item);
        if (icone && now > icone->inDate())
            icone->placeInDate(std::min(now, icone->outDate()), curseur_);
    }
}

void ZEVDeskClass::forgetIconForItem(KELI* item) { forgetIconForItems({item}); }

// Only for an Object with no icon at the cursor. The icon runs from `date` to the next icon's
// start or the Space's end, whichever comes first. When the Object has had no icon at all, it gets
// a default place too, made by the viewer when there is one.
void ZEVDeskClass::recallIconForItem(KELI* item, KELDate date)
{
    if (!valide() || !item || siIconExisteForItem(item))
        return;
    KELI* suivant = premierIconeApres(item->idInt(), date, curseur_);
    const KELDate fin = finDeLEspace(date);
    if (suivant) {
        creerIconForItem(item, date, std::min(suivant->inDate(), fin));
    } else if (KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, item->idInt())) {
        creerIconForItem(item, date, fin);
    } else if (deskViewer_) {
        deskViewer_->creerIconForItem(item, positionParDefaut(), date, fin, 1.0f);
    } else {
        creerIconAttributsForItem(item, positionParDefaut());
        creerIconForItem(item, date, fin);
    }
}

// For each Object, the first icon link after the date, found in one query so a Recall of many
// Objects can pass it to the overload below.
ZEVDeskClass::NextIcons ZEVDeskClass::nextIconsAfter(KELDate date)
{
    return KELServeurDeLiens::FirstLiensNumDeRelIntApresDateParEnfant(KELRELATION_ICON_VIEWER, date);
}

bool ZEVDeskClass::recallIconForItem(KELI* item, KELDate date, const ZEVIconPosition& nouvelle,
                                     const ZEVIconPosition& ancienne)
{
    return recallIconForItem(item, date, nouvelle, ancienne, nullptr);
}

// With `next` given, an Object absent from it has no later icon. The span comes from
// ZEVNewIntervalForDate, which takes the dragged lego and the go-to mode into account.
bool ZEVDeskClass::recallIconForItem(KELI* item, KELDate date, const ZEVIconPosition& nouvelle,
                                     const ZEVIconPosition& ancienne, const NextIcons* next)
{
    if (!valide() || !item || siIconExisteForItem(item))
        return false;
    KELI* suivant = nullptr;
    if (!next) {
        suivant = premierIconeApres(item->idInt(), date, curseur_);
    } else if (const auto it = next->find(item->idInt()); it != next->end()) {
        KELI* lien = KELServeurDeLiens::LienForInt(it->second, curseur_);
        suivant = deskmodel::siOublie(lien) ? nullptr : lien;
    }
    // Icons recalled into a space hang from the space's own identity, not from the Object's
    // recorded Channel.
    KELI* canal = space_ ? space_->identity() : canalDeLItem(item);
    const bool goTo = space_ && space_->siGoToMode();
    const ZEVInterval i = ZEVNewIntervalForDate(date, draggingLego(), goTo,
                                                goTo ? space_->spaceOutTimeForGoToTime(date, curseur_) : KELDateOuverte,
                                                space_ ? space_->spaceOutTimeForCurseur(curseur_) : KELDateOuverte);
    const KELDate debut = i.in;
    KELDate fin = i.out;
    // The desk's own rule: an icon ends where the Object's next icon on the desk begins.
    if (suivant)
        fin = std::min(suivant->inDate(), fin);
    if (!canal || !(debut < fin)) {
        logFormat("ZEVDeskClass ERROR - icon of Object %ld not recalled", static_cast<long>(item->idInt()));
        return false;
    }
    KELI* icone = nullptr;
    {
        // The icon and its place come back together, or an icon recalled to a place would stand
        // where it was before.
        const KELServeurDeLiens::Acte acte(1);
        // Acte(1) reserves the one icon link; when the reservation fails, nothing is written.
        if (!acte.complet())
            return false;
        icone = KELServeurDeLiens::CreerLienRelInt(KELRELATION_ICON_VIEWER, canal, item, debut, fin, curseur_);
        if (!icone)
            return false;
        updatePosition(nouvelle, ancienne, item, debut);
    }
    // The icon may be made and still lost when the act is written; that is answered as false.
    return !KELServeurDeLiens::Perdu(icone);
}

// Gives an Object with no icon at the cursor an icon up to `date`. The last icon before `date` in
// its Channel is extended to end at `date`; failing that, an icon from always to `date` is made
// when a later icon exists; otherwise an icon at the default place (shifted by `decalage`) is
// made.
void ZEVDeskClass::retainAt(KELI* item, KELDate date, Decalage* decalage, PrecedentsParCanal* precedents)
{
    if (!item || siIconExisteForItem(item))
        return;
    KELI* canal = canalDeLItem(item);
    KELId precedentId = 0;
    // The Channel's last icon before the date, for every Object, is read once and kept in
    // `precedents`.
    if (canal && precedents) {
        // Retaining one item writes only its own links: what was read for the others holds.
        auto found = precedents->find(canal->idInt());
        if (found == precedents->end())
            found = precedents
                        ->emplace(canal->idInt(), KELServeurDeLiens::LastLiensNumDeRelNumParentNumAvantDateParEnfant(
                                                      KELRELATION_ICON_VIEWER, canal->idInt(), date))
                        .first;
        const auto precedent = found->second.find(item->idInt());
        precedentId = precedent == found->second.end() ? 0 : precedent->second;
    } else if (canal) {
        precedentId = KELServeurDeLiens::LastLienNumDeRelNumParentNumEnfantNumAvantDate(
            KELRELATION_ICON_VIEWER, canal->idInt(), item->idInt(), date);
    }
    if (KELI* precedent = precedentId ? KELServeurDeLiens::LienForInt(precedentId, curseur_) : nullptr) {
        // The Object's Channel is set again from the link's parent Channel.
        precedent->setChannelInt(canal->idInt());
        precedent->placeOutDate(date, curseur_);
        return;
    }
    if (premierIconeApres(item->idInt(), date, curseur_)) {
        creerIconForItem(item, KELDateToujours, date);
        return;
    }
    ZEVIconPosition p = positionParDefaut();
    if (decalage) {
        p = {p.x + decalage->k, p.y, decalage->tailleDefaut, 0};
        // The shift grows by a step truncated to a whole number: with a step of 12.5 the shifts
        // are 0, 12, 24, 36.
        decalage->k = std::trunc(decalage->k + decalage->pas);
    }
    if (deskViewer_) {
        deskViewer_->creerIconForItem(item, p, KELDateToujours, date, 1.0f);
    } else {
        creerIconAttributsForItem(item, p);
        creerIconForItem(item, KELDateToujours, date);
    }
}

void ZEVDeskClass::retainIconForItem(KELI* item)
{
    // Retains at the date the cursor returns when placed.
    if (valide())
        retainAt(item, curseur_->placeToi(), nullptr);
}

void ZEVDeskClass::retainIconForItems(const std::vector<KELI*>& items)
{
    if (!valide())
        return;
    const KELDate date = curseur_->placeToi();
    // The default size and drop shift are read once, and every Object of the call shares one
    // running shift.
    Decalage decalage;
    decalage.tailleDefaut = geometrie().spaceRatioDefaultSize();
    decalage.pas = geometrie().spaceRatioDropShift();
    // One lookup per item would read every icon link of the channel each time.
    PrecedentsParCanal precedents;
    for (KELI* item : items)
        retainAt(item, date, &decalage, &precedents);
}

// Rounds to the nearest half in float: 3.3 doubles to 6.6, rounds to 7, and gives 3.5.
double ZEVDeskClass::tailleArrondie(double size)
{
    return static_cast<double>(std::round(static_cast<float>(2.0 * size))) * 0.5;
}

bool ZEVDeskClass::updatePosition(const ZEVIconPosition& nouvelle, const ZEVIconPosition& ancienne, KELI* item)
{
    return valide() && updatePosition(nouvelle, ancienne, item, curseur_->placeToi());
}

// Writes only the attributes whose stored number differs from the old place's, or that have no
// link active at the cursor. Returns true when nothing needed writing, or when no written link was
// lost.
bool ZEVDeskClass::updatePosition(const ZEVIconPosition& nouvelle, const ZEVIconPosition& ancienne, KELI* item,
                                  KELDate date)
{
    if (!valide() || !item)
        return false;
    const ZEVDeskGeometry& g = geometrie();
    // Compared as stored: two places a point apart may be one number, and two numbers one point.
    const Nombres n = nombresPour(g, nouvelle, &ancienne);
    const Nombres a = nombresPour(g, ancienne);
    const std::pair<KELIElemRelation*, std::pair<float, float>> attributs[] = {
        {xRelation_, {n.x, a.x}},
        {yRelation_, {n.y, a.y}},
        {sRelation_, {n.s, a.s}},
        {angleRelation_, {n.angle, a.angle}},
    };
    std::vector<std::pair<KELIElemRelation*, float>> changes;
    for (const auto& [relation, valeurs] : attributs) {
        const bool siActif = deskmodel::premierLienDuParent(relation, item, curseur_) != nullptr;
        if (!siActif || valeurs.first != valeurs.second) // a NaN never equals: it counts as a change
            changes.emplace_back(relation, valeurs.first);
    }
    // A place given again as it is stores nothing: an act would reserve its ids only to give them
    // back, and an Object recalled where it lay (thousands in one Recall) paid that each time.
    if (changes.empty())
        return true;
    // A move ends the old places where it begins the new ones: all that change or none, or the
    // icon would be left without the place that found no room.
    std::vector<KELI*> faits;
    {
        // Each changed number reserves kLiensDUnNombre link ids; the act is sized from the changes
        // alone.
        const KELServeurDeLiens::Acte acte(kLiensDUnNombre * changes.size(), 0, changes.size());
        if (!acte.complet())
            return false;
        for (const auto& [relation, valeur] : changes)
            if (KELI* fait = changerAttribut(item, relation->idInt(), nombre(valeur), date, true))
                faits.push_back(fait);
    }
    return std::none_of(faits.begin(), faits.end(), [](const KELI* l) { return KELServeurDeLiens::Perdu(l); });
}

bool ZEVDeskClass::updateItemTitle(const std::string& title, KELI* item)
{
    return curseur_ && updateItemTitle(title, item, curseur_->now());
}

// The flag is false: a first title starts at `date`, not at always.
bool ZEVDeskClass::updateItemTitle(const std::string& title, KELI* item, KELDate date)
{
    if (!valide() || !item)
        return false;
    KELI* fait = nullptr;
    {
        // The old title's end and the new title (its word may be new): both or neither, or the
        // Object would be left without a title from the date on.
        const KELServeurDeLiens::Acte acte(2, 1);
        if (!acte.complet())
            return false;
        // A null word from mot() makes changerAttribut write nothing and return null.
        fait = changerAttribut(item, KELRELATION_ITEM_TITLE, mot(title), date, false);
    }
    return !KELServeurDeLiens::Perdu(fait);
}

// Swaps the word of the Space's current title and keeps its time span: the old link is dropped and
// a new one spans the same dates. A Space with no title at the cursor is only logged.
void ZEVDeskClass::updateSpaceTitle(const std::string& title, KELI* item)
{
    if (!valide() || !item)
        return;
    // The old title's end and the new title: both or neither, or the Space could be left nameless.
    // A name never typed before is a new word too: its element takes a link id of its own.
    KELServeurDeLiens::Acte acte(2, 1);
    if (!acte.complet())
        return;
    KELI* valeur = mot(title);
    KELI* ancien = deskmodel::premierLienDuParent(titleRelation_, item, curseur_);
    if (!ancien || !valeur) {
        logFormat("ZEVDeskClass ERROR - no title for Object %ld", static_cast<long>(item->idInt()));
        return;
    }
    const KELDate fin = KELServeurDeLiens::OutDateDuLienParent(ancien);
    const KELDate debut = ancien->inDate();
    KELServeurDeLiens::DegagerLien(ancien, curseur_);
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_ITEM_TITLE, item, valeur, debut, fin, curseur_);
}

// ---- Update delegate

namespace {

// The icon link of the Object crossed the cursor or its context; notices heard elsewhere are not
// this desk's.
void relayerCroisement(ZEVDeskViewerForDeskModels* viewer, KELICurseur* curseur, KELI* item, KELI* lien, KELICc* c,
                       bool activation)
{
    // Both the cursor and its context deliver notices; whether it came from the cursor decides the
    // crossing passed on.
    if (c == curseur || (c && c == curseur->contexte()))
        viewer->moteurCroisementItem(item, ZEVCroisement::DuLien(activation, c == curseur, lien->siCroisementFutur()));
}

} // namespace

// A geometry or title link of an Object came or went: its view is refreshed.
void ZEVDeskClass::attributChange(KELI* lien, KELICc* c)
{
    // Links of empty span are ignored, as are all links when there is no viewer to tell.
    if (lien->outDate() <= lien->inDate() || !deskViewer_)
        return;
    // A title link refreshes the title; every other watched relation refreshes the view.
    if (KELI* item = lien->parent(c))
        lien->relationInt() == KELRELATION_ITEM_TITLE ? deskViewer_->moteurChangeItemTitleForItem(item)
                                                      : deskViewer_->moteurChangeItemViewForItem(item);
}

void ZEVDeskClass::activationDuLien(KELI* lien, KELICc* c)
{
    if (!lien)
        return;
    if (lien->relationInt() != KELRELATION_ICON_VIEWER)
        return attributChange(lien, c);
    KELI* item = lien->enfant(c);
    if (!item)
        return;
    // The Object takes the icon's parent as its Channel before the viewer hears of it, and even
    // when there is no viewer.
    item->setChannelInt(lien->parentInt());
    if (!deskViewer_)
        return;
    relayerCroisement(deskViewer_, curseur_, item, lien, c, true);
}

void ZEVDeskClass::desactivationDuLien(KELI* lien, KELICc* c)
{
    if (!lien)
        return;
    if (lien->relationInt() != KELRELATION_ICON_VIEWER)
        return attributChange(lien, c);
    // The Object is looked up by the link's child id without a cursor, not through the link at `c`
    // as on activation.
    KELI* item = KELServeurDeLiens::LienForInt(lien->enfantInt(), nullptr);
    if (!item)
        return;
    item->setChannelInt(lien->parentInt());
    if (!deskViewer_)
        return;
    relayerCroisement(deskViewer_, curseur_, item, lien, c, false);
}

} // namespace tallomer
