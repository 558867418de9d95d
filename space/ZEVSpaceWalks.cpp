/*
 * Steps the active cursor from Space to Space on the current Channel by walking the link table
 * from the cursor's index: backwards for the previous Space, forwards for the next, or back from a
 * given link's end. Each walk yields a date, and atterrir hands it to the ruler, which animates
 * the Search cursor there or shows the Now cursor when the step crosses the Now date; the viewers'
 * Space selection then follows. Every walk first wakes the relations it reads and places the
 * cursor, so the table and the cursor's index are current. previousImageItemIndexSet_ and
 * nextImageLienIndexSet_ remember what distinct steps already stopped at; a step forward clears
 * the backward set, and a step from a link clears the forward one. siNextSpaceOffert and
 * siPreviousSpaceOffert run the same tests without moving anything.
 */
#include "space/ZEVSpaceWalks.h"

#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "services/ZEVInspectorServices.h"
#include "platform/sound/Sound.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVTimeRegard.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace tallomer {

namespace {

// The table's ends: a walk stops at the first event beyond them (the dates of links that have
// been there always, or are forgotten, lie further out).
constexpr double kBorne = 315632071039485.0;
// Object changes this close to the end of a Space belong to the change of Space itself.
constexpr double kFinDEspace = 0.5;
// A step lands this long after the change it stops at.
constexpr double kApresLeChangement = 0.25;
// Entering a Space without any change: this long after its start.
constexpr double kApresLeDebut = 1.0;
// A Space in which no desk change is found before the table's end lands this long before its end.
constexpr double kUneHeure = 3600.0;
// A link whose start lies at or beyond the table's lower end lands this long before its end.
constexpr double kAvantLaFinDuLien = 2.0;

// Links of these relations change an icon's place, size or title: the desk changes a step may stop
// at.
bool siGeometrieOuTitre(KELId rel)
{
    return rel == KELRELATION_ICON_RATIO_X || rel == KELRELATION_ICON_RATIO_Y || rel == KELRELATION_ICON_RATIO_S ||
           rel == KELRELATION_ITEM_TITLE;
}

} // namespace

// A link id read as it stands at the Now cursor; id 0 or no Now cursor gives nullptr.
KELI* ZEVSpaceWalks::lienAuNow(KELId id) const
{
    return id && space_.nowCurseur() ? KELServeurDeLiens::LienForInt(id, space_.nowCurseur()) : nullptr;
}

void ZEVSpaceWalks::reveillerLesRelations()
{
    // The walks read the table: every link of the relations they look at must stand in it.
    static const KELId relations[] = {
        KELRELATION_CHANNEL_VIEWER, KELRELATION_IDENTITY_BACK_ITEM, KELRELATION_ICON_VIEWER, KELRELATION_ICON_RATIO_X,
        KELRELATION_ICON_RATIO_Y,   KELRELATION_ICON_RATIO_S,       KELRELATION_ITEM_TITLE};
    if (!space_.nowCurseur())
        return;
    // Only the relations that are KELIElemRelation are woken; any other is passed over.
    for (KELId rel : relations)
        if (auto* r = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(rel, space_.nowCurseur())))
            r->nbDeLiens(space_.nowCurseur());
}

// No ruler: a default regard. Otherwise the timeline's width, the panel when there is one, and the
// ruler's mapping from a timeline point to its date.
ZEVTimeRegard ZEVSpaceWalks::regard(const ZEVChannelPanelSpan* panneau) const
{
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    if (!ruler)
        return ZEVTimeRegard();
    return timeRegard(ruler->tlineWidth(), panneau ? std::optional<ZEVChannelPanelSpan>(*panneau) : std::nullopt,
                      [ruler](double x) { return ruler->dateForTlinePoint(x); });
}

float ZEVSpaceWalks::dureePourOffset(double offset) const
{
    // Without a ruler the span taken is 0.
    return timeScrollDuration(offset, space_.rulerViewer() ? space_.rulerViewer()->tlineSpan() : 0.0);
}

void ZEVSpaceWalks::_showNowCursor()
{
    ZEVChannelViewerServices* canaux = space_.channelViewerServices();
    // nullptr is passed on when no Channel view is open.
    const std::optional<ZEVChannelPanelSpan> p = canaux ? canaux->channelViewIfOpen() : std::nullopt;
    showNowCursorOver(p ? &*p : nullptr);
}

void ZEVSpaceWalks::showNowCursorOver(const ZEVChannelPanelSpan* panneau)
{
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    // A move under way keeps its cursor: nothing is taken from it.
    if (!ruler || !space_.nowCurseur() || !space_.searchCurseur() || !ruler->siAccepteDeplacement())
        return;
    const KELDate d = space_.nowCurseur()->now();
    ruler->setCurseurEnDeplacement(space_.searchCurseur());
    // The Search cursor goes to the Now date at once, before the Now cursor becomes the active
    // one; the ruler may refuse any further move after it.
    ruler->userAnimeSearch(0.0f, d, 0, 0, 0);
    if (!ruler->siAccepteDeplacement())
        return;
    ruler->userChangeActifCurseur(space_.nowCurseur());
    Sound::shared().play(QStringLiteral("Tink"));
    const ZEVTimeRegard r = regard(panneau);
    // A date already within the visible range scrolls nothing.
    if (!r.dehors(d))
        return;
    double offset = r.offsetPour(d);
    // Without a panel the offset centres the timeline context on d: with nowIn 100, nowOut 200 and
    // d 400 the offset is 250.
    if (!r.panneau && space_.tlContexte())
        offset = d - (space_.tlContexte()->nowIn() + space_.tlContexte()->nowOut()) / 2;
    // An infinite, NaN or zero offset scrolls nothing.
    if (!std::isfinite(offset) || offset == 0)
        return;
    ruler->userAnimeRuler(dureePourOffset(offset), offset, offset);
}

void ZEVSpaceWalks::_showSearchCursorToDate(KELDate date, bool siDuration)
{
    ZEVChannelViewerServices* canaux = space_.channelViewerServices();
    const std::optional<ZEVChannelPanelSpan> p = canaux ? canaux->channelViewIfOpen() : std::nullopt;
    showSearchCursorToDateOver(date, siDuration, p ? &*p : nullptr);
}

void ZEVSpaceWalks::showSearchCursorToDateOver(KELDate date, bool siDuration, const ZEVChannelPanelSpan* panneau)
{
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    if (!ruler || !space_.searchCurseur() || !std::isfinite(date) || !ruler->siAccepteDeplacement())
        return;
    const ZEVTimeRegard r = regard(panneau);
    const double offset = r.offsetPour(date);
    float duree = 0;
    // The move is animated only when it scrolls, and without a panel only while the front viewer's
    // timeline is open.
    if (offset != 0) {
        duree = dureePourOffset(offset);
        if (!r.panneau && !(space_.frontViewer() && space_.frontViewer()->siTlineOpened()))
            duree = 0;
    }
    // Asked for no duration: the cursor jumps.
    if (!siDuration)
        duree = 0;
    ruler->setCurseurEnDeplacement(space_.searchCurseur());
    ruler->userAnimeSearch(duree, date, 0, offset, offset);
}

void ZEVSpaceWalks::selectionEspace(bool precedent, bool siNow)
{
    ZEVChannelViewerServices* canaux = space_.channelViewerServices();
    // Both viewers are told, each only when it exists; siNow is passed through to both.
    if (precedent) {
        if (space_.frontViewer())
            space_.frontViewer()->selectionPreviousSpace(siNow);
        if (canaux)
            canaux->selectionPreviousSpace(siNow);
    } else {
        if (space_.frontViewer())
            space_.frontViewer()->selectionNextSpace(siNow);
        if (canaux)
            canaux->selectionNextSpace(siNow);
    }
}

void ZEVSpaceWalks::atterrir(KELDate t, KELICurseur* actif, KELDate now0, bool suivant)
{
    bool parNow = false;
    // From the Now cursor, the Search cursor becomes active and goes to t.
    if (actif == space_.nowCurseur()) {
        space_.rulerViewer()->userChangeActifCurseur(space_.searchCurseur());
        _showSearchCursorToDate(t, true);
    } else {
        const KELDate s = space_.searchCurseur()->now();
        const KELDate n = space_.nowCurseur()->now();
        // A step across the Now date shows the Now cursor rather than its date on the Search desk.
        if (suivant ? (s < n && t > n) : (s > n && t < n)) {
            _showNowCursor();
            parNow = true;
        } else {
            _showSearchCursorToDate(t, true);
        }
    }
    // The previous Space is selected when t is at or before the active cursor's date from before
    // the step.
    selectionEspace(t <= now0, parNow);
}

bool ZEVSpaceWalks::siEvenementDeBureauAvant(KELLien* e, KELId channel)
{
    // Walking back, a desk change is an icon placed on the Channel, the Channel's entry into a
    // Space (an in link), or a place, size or title change of an Object that belongs to the
    // Channel at Now.
    const KELId rel = e->relationInt();
    if (rel == KELRELATION_ICON_VIEWER)
        return e->parentInt() == channel;
    if (rel == KELRELATION_CHANNEL_VIEWER)
        return !e->siOut() && e->enfantInt() == channel;
    if (siGeometrieOuTitre(rel)) {
        KELI* objet = lienAuNow(e->parentInt());
        return objet && objet->channelInt() == channel;
    }
    return false;
}

bool ZEVSpaceWalks::siEvenementDeBureauApres(KELLien* e, KELId channel, bool depuisLeLien)
{
    // Walking forward, any icon link counts unless depuisLeLien asks for the Channel's own; a
    // place, size or title change counts when its Object had an icon on the Channel at that link's
    // date.
    const KELId rel = e->relationInt();
    if (rel == KELRELATION_ICON_VIEWER)
        return !depuisLeLien || e->parentInt() == channel;
    if (siGeometrieOuTitre(rel))
        return KELServeurDeLiens::LienIntForParentInt(channel, e->parentInt(), KELRELATION_ICON_VIEWER, e->date()) != 0;
    return false;
}

bool ZEVSpaceWalks::marcherVersLePasse(std::size_t depart, KELId channel, bool inSpace, KELI* pending,
                                       const std::function<bool(KELId)>& passer,
                                       const std::function<bool(const EspaceTrouve&)>& trouve)
{
    KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
    // k runs from min(depart, count) - 1 down to 0; a depart of 0 walks nothing.
    for (std::size_t k = std::min(depart, gt.count()); k-- > 0;) {
        KELLien* e = gt.at(k);
        // Past the table's lower end: the walk ends with nothing stopping it.
        if (e->date() < -kBorne)
            return false;
        const KELId rel = e->relationInt();
        // Walking back, an in link of the Channel means it was out of the Space before it; an out
        // link means it was in, and a picture met while it was out is reported now, with this
        // link's date and index.
        if (rel == KELRELATION_CHANNEL_VIEWER && e->enfantInt() == channel) {
            // Going back: its end is where the Channel left the Space, its start where it came.
            if (!e->siOut()) {
                inSpace = false;
            } else if (pending) {
                // A trouve answering false stops the walk, which then answers true.
                if (!trouve(EspaceTrouve{e->date(), pending, k}))
                    return true;
                pending = nullptr;
                inSpace = true;
            } else {
                inSpace = true;
            }
        } else if (rel == KELRELATION_IDENTITY_BACK_ITEM && e->siOut() && e->parentInt() == channel) {
            const KELId image = e->enfantInt();
            if (passer(image))
                continue;
            // Inside the Space the picture is reported at once; outside, it waits for the
            // Channel's out link.
            if (inSpace) {
                if (!trouve(EspaceTrouve{e->date(), lienAuNow(image), k}))
                    return true;
                pending = nullptr;
            } else {
                pending = lienAuNow(image);
            }
        }
    }
    // False: the walk reached the table's start or lower end without being stopped.
    return false;
}

// The date a step lands on within a found Space. The walk runs back from its end link to its start
// link, passing over changes within kFinDEspace of the end: the first desk change before that
// lands kApresLeChangement after it, and the start kApresLeDebut after the start. With a start at
// 100, an end at 200, and icon moves at 199.8 and 150, the step lands at 150.25.
KELDate ZEVSpaceWalks::dateDansLEspace(const EspaceTrouve& espace, KELId channel)
{
    KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
    const KELDate fin = espace.date;
    KELI* lien = espace.index < gt.count() ? gt.at(espace.index)->lienIn() : nullptr;
    const std::size_t debut = lien ? lien->gtIndexInt() : 0;
    if (debut >= espace.index)
        return gt.at(debut)->date() + kApresLeDebut;
    for (std::size_t k = espace.index; k-- > debut;) {
        KELLien* e = gt.at(k);
        if (e->date() < -kBorne)
            break;
        if (k == debut)
            return e->date() + kApresLeDebut;
        if (fin - e->date() <= kFinDEspace)
            continue;
        if (siEvenementDeBureauAvant(e, channel))
            return e->date() + kApresLeChangement;
    }
    // The lower end met before the start: an hour before the end.
    return fin - kUneHeure;
}

void ZEVSpaceWalks::userGotoPreviousSiDistinct(bool distinct, bool same)
{
    ZEVChannelClassServices* canaux = space_.channelClass();
    KELICurseur* actif = space_.actifCurseur();
    KELI* canal = canaux ? canaux->currentChannel() : nullptr;
    if (!space_.rulerViewer() || !actif || !canal || !space_.nowCurseur() || !space_.searchCurseur()) {
        Sound::shared().beep();
        return;
    }
    reveillerLesRelations();
    actif->placeToi();
    const KELDate now0 = actif->now();
    const KELId c = canal->idInt();
    KELI* b = canaux->backItemForChannel(canal, actif);
    const KELId bId = b ? b->idInt() : 0;
    // A distinct step first records the current picture, so that it passes over it.
    if (distinct && previousImageItemIndexSet_.empty() && bId)
        previousImageItemIndexSet_.insert(long(bId));
    // Outside the Space, the current background waits as pending from the start of the walk.
    const bool inSpace = canaux->siChannelActif(canal, actif);
    std::optional<EspaceTrouve> trouve;
    // The table in order (links loaded last may wait to be merged) before an index is read from it.
    KELServeurDeLiens::GrandTableau();
    marcherVersLePasse(
        actif->gtIndexInt(), c, inSpace, inSpace ? nullptr : b,
        [&](KELId image) {
            // same passes every picture but the current one; distinct passes those already stepped
            // to; a plain step passes none.
            if (same)
                return image != bId;
            return distinct && previousImageItemIndexSet_.count(long(image)) != 0;
        },
        [&](const EspaceTrouve& e) {
            trouve = e;
            // The first Space found ends the walk.
            return false;
        });
    if (!trouve) {
        Sound::shared().beep();
        return;
    }
    // The picture stepped to is recorded, so the next distinct step passes over it.
    if (trouve->image)
        previousImageItemIndexSet_.insert(long(trouve->image->idInt()));
    const KELDate t = dateDansLEspace(*trouve, c);
    // A date of 0 counts as none.
    if (t == 0) {
        Sound::shared().beep();
        return;
    }
    atterrir(t, actif, now0, false);
}

void ZEVSpaceWalks::userGotoNextSiDistinct(bool distinct, bool same)
{
    KELICurseur* actif = space_.actifCurseur();
    ZEVCursorDesk* desk = space_.deskForCurseur(actif);
    if (!space_.rulerViewer() || !actif || !space_.nowCurseur() || !space_.searchCurseur()) {
        Sound::shared().beep();
        return;
    }
    reveillerLesRelations();
    actif->placeToi();
    const KELDate now0 = actif->now();
    KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
    const std::size_t i = actif->gtIndexInt();
    const KELId c = space_.currentChannelInt();
    KELI* b = desk ? desk->currentBackImageItem() : nullptr;
    // A step forward ends the backward walk: the pictures it recorded are forgotten.
    previousImageItemIndexSet_.clear();
    browsedBackImageInt_ = 0;
    // The start of a background on the current Channel.
    auto siDebutDeFond = [c](KELLien* e) {
        return !e->siOut() && e->relationInt() == KELRELATION_IDENTITY_BACK_ITEM && e->parentInt() == c;
    };
    // The set is built once and kept for later distinct steps. The map holds each picture's last
    // start link in table order, the current background's first: with picture A at links 5 and 9
    // and B at 7, the set is {9, 7} and the step passes over link 5.
    if (distinct && nextImageLienIndexSet_.empty()) {
        // The last background link of each image ahead: a distinct step stops only there.
        std::map<KELId, KELId> dernierParImage;
        if (KELI* courant = desk ? desk->currentBackItem() : nullptr)
            dernierParImage[courant->enfantInt()] = courant->idInt();
        // With no background changes, nothing ahead is looked at.
        for (std::size_t k = i + 1; space_.siBackItemChanges() && k < gt.count(); ++k) {
            KELLien* e = gt.at(k);
            if (e->date() > kBorne)
                break;
            if (siDebutDeFond(e))
                dernierParImage[e->enfantInt()] = e->idInt();
        }
        for (const auto& [image, lien] : dernierParImage)
            nextImageLienIndexSet_.insert(long(lien));
    }
    KELLien* accepte = nullptr;
    for (std::size_t k = i + 1; space_.siBackItemChanges() && k < gt.count() && !accepte; ++k) {
        KELLien* e = gt.at(k);
        if (e->date() > kBorne)
            break;
        if (!siDebutDeFond(e))
            continue;
        // same takes the next start of the current picture, distinct one in the set, and a plain
        // step any start.
        if (same ? b && e->enfantInt() == b->idInt() : !distinct || nextImageLienIndexSet_.count(long(e->idInt())) != 0)
            accepte = e;
    }
    // Nothing ahead: a Search cursor behind Now shows the Now cursor, a front viewer away from
    // home goes home, and otherwise a beep; a same step takes neither of the first two.
    if (!accepte) {
        if (actif == space_.searchCurseur() && !same && space_.nowCurseur()->now() > actif->now()) {
            _showNowCursor();
            selectionEspace(false, true);
        } else if (space_.frontViewer() && !space_.frontViewer()->siCurseurAtHome() && !same) {
            space_.frontViewer()->menuHomeTime();
        } else {
            Sound::shared().beep();
        }
        return;
    }
    KELI* lien = accepte->lienIn();
    // From the accepted start, walk to the last desk change more than kFinDEspace before the
    // background's end; an open end runs to the table's upper end.
    const KELDate fin = lien ? lien->outDate() : KELDateOuverte;
    KELLien* dernier = accepte;
    for (std::size_t k = accepte->gtIndexInt() + 1; k < gt.count(); ++k) {
        KELLien* e = gt.at(k);
        if (e->date() > kBorne || !(fin - e->date() > kFinDEspace))
            break;
        if (siEvenementDeBureauApres(e, c, false))
            dernier = e;
    }
    // The step lands kApresLeChangement after the last change found, or after the background's
    // start when none is.
    atterrir(dernier->date() + kApresLeChangement, actif, now0, true);
}

bool ZEVSpaceWalks::siNextSpaceOffert()
{
    KELICurseur* actif = space_.actifCurseur();
    if (!space_.rulerViewer() || !actif || !space_.nowCurseur() || !space_.searchCurseur())
        return false;
    // Answers true in the same cases where userGotoNextSiDistinct would show the Now cursor or go
    // home instead of stepping.
    if (actif == space_.searchCurseur() && space_.nowCurseur()->now() > actif->now())
        return true;
    if (space_.frontViewer() && !space_.frontViewer()->siCurseurAtHome())
        return true;
    reveillerLesRelations();
    actif->placeToi();
    KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
    const KELId c = space_.currentChannelInt();
    // Of the later backgrounds, a distinct step keeps the last of each picture: any one will do.
    for (std::size_t k = actif->gtIndexInt() + 1; space_.siBackItemChanges() && k < gt.count(); ++k) {
        KELLien* e = gt.at(k);
        if (e->date() > kBorne)
            break;
        if (!e->siOut() && e->relationInt() == KELRELATION_IDENTITY_BACK_ITEM && e->parentInt() == c)
            return true;
    }
    return false;
}

bool ZEVSpaceWalks::siPreviousSpaceOffert()
{
    ZEVChannelClassServices* canaux = space_.channelClass();
    KELICurseur* actif = space_.actifCurseur();
    KELI* canal = canaux ? canaux->currentChannel() : nullptr;
    if (!space_.rulerViewer() || !actif || !canal || !space_.nowCurseur() || !space_.searchCurseur())
        return false;
    reveillerLesRelations();
    actif->placeToi();
    const KELId c = canal->idInt();
    const bool inSpace = canaux->siChannelActif(canal, actif);
    std::optional<EspaceTrouve> trouve;
    KELServeurDeLiens::GrandTableau();
    // The same walk as the plain step's, which passes over no picture.
    marcherVersLePasse(
        actif->gtIndexInt(), c, inSpace, inSpace ? nullptr : canaux->backItemForChannel(canal, actif),
        [](KELId) { return false; },
        [&](const EspaceTrouve& e) {
            trouve = e;
            return false;
        });
    // Like the step itself, a landing date of 0 offers nothing.
    return trouve && dateDansLEspace(*trouve, c) != 0;
}

void ZEVSpaceWalks::gotoPreviousFromLien(KELI* lien)
{
    KELICurseur* actif = space_.actifCurseur();
    if (!space_.rulerViewer() || !actif || !space_.nowCurseur() || !space_.searchCurseur())
        return;
    reveillerLesRelations();
    actif->placeToi();
    // No link, or one not ended before Now: the Now cursor becomes active and is shown.
    if (!lien || !(lien->outDate() < space_.nowCurseur()->now())) {
        if (actif == space_.searchCurseur())
            space_.rulerViewer()->userChangeActifCurseur(space_.nowCurseur());
        _showNowCursor();
        return;
    }
    KELGrandTableau& gt = KELServeurDeLiens::GrandTableau();
    KELLien* o = lien->lienOut();
    const KELDate dOut = o->date();
    const KELDate dIn = lien->inDate();
    const KELId c = space_.currentChannelInt();
    nextImageLienIndexSet_.clear();
    browsedBackImageInt_ = 0;
    std::optional<KELDate> trouve;
    // A link not in the table (never woken) has nothing before it to walk.
    const std::size_t depart = o->grandTableau() ? std::min(o->gtIndexInt(), gt.count()) : 0;
    // Back from the link's end, passing over changes within kFinDEspace of it, to the first change
    // of the Channel's own desk.
    for (std::size_t k = depart; k-- > 0;) {
        KELLien* e = gt.at(k);
        if (e->date() < -kBorne)
            break;
        if (dOut - e->date() <= kFinDEspace)
            continue;
        if (siEvenementDeBureauApres(e, c, true)) {
            trouve = e->date();
            break;
        }
    }
    KELDate t = 0;
    // A change more than kFinDEspace after the link's start lands just after it, or else just
    // after the start: with dIn 100, a change at 100.3 lands at 100.25 and one at 140 at 140.25.
    if (trouve && *trouve != 0)
        t = (*trouve > dIn + kFinDEspace ? *trouve : dIn) + kApresLeChangement;
    else
        t = dIn > -kBorne ? dIn + kApresLeChangement : dOut - kAvantLaFinDuLien;
    if (t == 0)
        return;
    // As in atterrir, but no Space is selected, and only a Search cursor past Now that steps back
    // before Now shows the Now cursor.
    if (actif == space_.nowCurseur()) {
        space_.rulerViewer()->userChangeActifCurseur(space_.searchCurseur());
        _showSearchCursorToDate(t, true);
    } else if (space_.searchCurseur()->now() > space_.nowCurseur()->now() && t < space_.nowCurseur()->now()) {
        _showNowCursor();
    } else {
        _showSearchCursorToDate(t, true);
    }
}

KELI* ZEVSpaceWalks::premierEnfant(KELId channel, KELId relation, KELDate date)
{
    // The Channel's first child in the relation at that date, read at Now; no children gives
    // nullptr.
    const KELIds ids = KELServeurDeLiens::EnfantsNumForParentInt(channel, relation, date);
    return ids && !ids->empty() ? lienAuNow(ids->front()) : nullptr;
}

} // namespace tallomer
