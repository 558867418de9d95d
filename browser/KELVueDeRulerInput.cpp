// A column as the controller of its date strip: the moves the strip and its cursor view ask for,
// on the column's cursor and its window. On a cursor the Space window shows, the column begins and
// ends each move through the Space's ruler, so that one move runs at a time across both windows
// and the Space's desks and strip follow; on the global cursor, whose time is everyone's real
// time, it refuses every move with a beep.

#include "browser/GUIRulerCurseurView.h"
#include "browser/KELVueDe.h"
#include "browser/KELVueDeEspace.h"
#include "engine/KELICurseur.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerViewer.h"
#include "runtime/Log.h"
#include "space/ZEVSpaceParts.h"

#include <cmath>

namespace tallomer {

namespace {
constexpr const char* kBougerRuler = "_bougerRuler";
constexpr const char* kAgrandir = "_agrandir";
constexpr const char* kDiminuer = "_diminuer";
constexpr const char* kGauche = "_bougerCurseurAGauche";
constexpr const char* kDroite = "_bougerCurseurADroite";
// annulerLesMouvements cancels each name in this list, so a new continuous move needs its name
// here to be stopped with the rest.
constexpr const char* kMouvements[] = {kBougerRuler, kAgrandir, kDiminuer, kGauche, kDroite};
} // namespace

// ---- the cursor view ----

GUIRulerCurseurView* KELVueDe::curseurView()
{
    // The view is made on first use, once the strip and a cursor both exist. The Space's search
    // cursor gets a search view and any other cursor gets a recall view; libererLeRuler drops it.
    if (!curseurView_ && rulerViewLine_ && curseur_) {
        KELVueDeEspace* espace = KELVueDeEspace::partage();
        if (espace && curseur_ == espace->searchCurseur())
            curseurView_ = std::make_unique<GUIRulerCurseurSearch>(curseur_, rulerViewLine_, this);
        else
            curseurView_ = std::make_unique<GUIRulerCurseurRecall>(curseur_, rulerViewLine_, this);
    }
    return curseurView_.get();
}

std::vector<GUIRulerCurseurView*> KELVueDe::curseurViews()
{
    if (GUIRulerCurseurView* v = curseurView())
        return {v};
    return {};
}

KELICurseur* KELVueDe::tlCurseur() { return curseur_ ? curseur_->curseurSup() : nullptr; }

void KELVueDe::draggWithEvent(QMouseEvent* event)
{
    if (GUIRulerCurseurView* v = curseurView())
        v->draggCurseurWithEvent(event);
}

void KELVueDe::displayRuler()
{
    if (ZEVRulerViewerServices* r = rulerDeLEspace())
        r->displayRuler();
}

// ---- the move ----

bool KELVueDe::siSurLeCurseurGlobal() const { return dynamic_cast<KELICurseurGlobal*>(curseur_) != nullptr; }

ZEVRulerViewerServices* KELVueDe::rulerDeLEspace() const
{
    KELVueDeEspace* espace = KELVueDeEspace::partage();
    if (!espace || !curseur_)
        return nullptr;
    // Only the Space's now, search and tl cursors go through its ruler; any other cursor's moves
    // are the column's own.
    if (curseur_ != espace->nowCurseur() && curseur_ != espace->searchCurseur() && curseur_ != espace->tlCurseur())
        return nullptr;
    return espace->rulerViewer();
}

bool KELVueDe::siEnDeplacement() const
{
    // enDeplacement_ with mouvementEspace_ at 0 is a move of the column's own. A nonzero number is
    // a Space move, and it stays ours only while the Space's current move carries that number, so
    // a move the Space ended or replaced reads as over.
    if (!enDeplacement_)
        return false;
    if (mouvementEspace_ == 0)
        return true;
    KELVueDeEspace* espace = KELVueDeEspace::partage();
    return espace && espace->mouvementEnCours() == mouvementEspace_;
}

bool KELVueDe::siDeplacable()
{
    if (!curseur_)
        return false;
    // The global cursor is refused before the check for a move under way, so every attempt on it
    // beeps.
    if (siSurLeCurseurGlobal()) {
        Sound::shared().beep();
        return false;
    }
    return !siEnDeplacement();
}

bool KELVueDe::siAccepteDeplacement()
{
    if (!siDeplacable())
        return false;
    if (ZEVRulerViewerServices* r = rulerDeLEspace())
        return r->siAccepteDeplacement();
    return true;
}

bool KELVueDe::userInitieDeplacementCurseur()
{
    if (!siDeplacable())
        return false;
    // A move of ours that the Space ended meanwhile (an animation's cancel) is over.
    enDeplacement_ = false;
    mouvementEspace_ = 0;
    // Any continuous steps still scheduled from an earlier move are cancelled before a new move
    // begins.
    annulerLesMouvements();
    if (ZEVRulerViewerServices* r = rulerDeLEspace()) {
        // Asked first: the moving cursor of a move under way must not change under it.
        if (!r->siAccepteDeplacement())
            return false;
        r->setCurseurEnDeplacement(curseur_);
        if (!r->userInitieDeplacementCurseur()) {
            // After a refusal the ruler's moving cursor goes back to the Space's active cursor, so
            // the attempt leaves no trace.
            if (KELVueDeEspace* espace = KELVueDeEspace::partage())
                r->setCurseurEnDeplacement(espace->actifCurseur());
            return false;
        }
        // The ruler tells the cursor; the number says whose move it is.
        mouvementEspace_ = KELVueDeEspace::partage()->mouvementEnCours();
        // 0 means a move of the column's own, so a Space move numbered 0 is recorded as all ones.
        if (mouvementEspace_ == 0)
            mouvementEspace_ = ~std::uint64_t{0};
    } else {
        curseur_->initierDeplacementCurseur();
    }
    enDeplacement_ = true;
    siPremierDeplacement_ = true;
    // Reloads run every 0.05 during the move; majProchaineRecharge, at the end of the move, sets
    // the pace again from the strip's scale.
    intervalleDeRecharge() = 0.05;
    Scheduler::shared().cancel(this, "_recharger");
    Scheduler::shared().perform(this, "_recharger", 0.05, [this] { rechargerPeriodiquement(); });
    return true;
}

void KELVueDe::userTermineDeplacementCurseur() { terminerLeMouvement(true); }

void KELVueDe::terminerLeMouvement(bool recharger)
{
    if (!enDeplacement_)
        return;
    // Read before enDeplacement_ is cleared, because siEnDeplacement reads that flag.
    const bool mien = siEnDeplacement();
    enDeplacement_ = false;
    annulerLesMouvements();
    if (mouvementEspace_ != 0) {
        mouvementEspace_ = 0;
        KELVueDeEspace* espace = KELVueDeEspace::partage();
        ZEVRulerViewerServices* r = rulerDeLEspace();
        // A move the Space ended already is not ended again, nor one it began since.
        if (mien && r && espace) {
            r->userTermineDeplacementCurseur();
            r->setCurseurEnDeplacement(espace->actifCurseur());
        }
    } else if (curseur_) {
        curseur_->terminerDeplacementCurseur();
    }
    if (curseurView_)
        curseurView_->terminerDeplacementCurseur();
    // libererLeRuler passes false, because a column that is going away schedules no further
    // reload.
    if (recharger)
        majProchaineRecharge();
}

bool KELVueDe::siPlacable(const char* operation) const
{
    // Every placing call needs a move under way. Outside a move the call is logged and moves
    // nothing.
    if (curseur_ && siEnDeplacement())
        return true;
    logFormat("KELVueDe %s: no move of the column under way, nothing moved", operation);
    return false;
}

// ---- placing ----

void KELVueDe::placer(const char* operation, void (KELICurseur::*decaler)(double), double d)
{
    if (siPlacable(operation))
        (curseur_->*decaler)(d);
}

void KELVueDe::userPlaceCurseur(double d)
{
    // The offset is bounded by ZEVRulerViewer before the cursor moves.
    placer("userPlaceCurseur", &KELICurseur::decalerCurseur, ZEVRulerViewer::decalageBorne(curseur_, d));
}

// The window follows its cursor, and the strip shows the window.
void KELVueDe::placeCurseurEtRulerOffset(double d)
{
    placer("placeCurseurEtRulerOffset", &KELICurseur::decalerCurseur, ZEVRulerViewer::decalageBorne(curseur_, d));
}

void KELVueDe::userPlaceContexteIn(double d) { placer("userPlaceContexteIn", &KELICurseur::decalerContexteIn, d); }

void KELVueDe::userPlaceContexteOut(double d) { placer("userPlaceContexteOut", &KELICurseur::decalerContexteOut, d); }

void KELVueDe::userPlaceContexte(double d) { placer("userPlaceContexte", &KELICurseur::decalerContexte, d); }

bool KELVueDe::userPlaceRulerOffsetIn(double in, double out)
{
    // Both edges need a context window and finite values; any other case returns false and moves
    // nothing.
    if (!siPlacable("userPlaceRulerOffsetIn") || !curseur_->contexte() || !std::isfinite(in) || !std::isfinite(out))
        return false;
    curseur_->decalerContexteIn(in);
    curseur_->decalerContexteOut(out);
    return true;
}

void KELVueDe::userAnimeCurseurToDate(KELDate date)
{
    // The jump is one whole move: it begins, shifts the cursor by the distance from now to the
    // bounded date, and ends. It does nothing when a move cannot begin.
    if (!std::isfinite(date) || !curseur_ || !userInitieDeplacementCurseur())
        return;
    curseur_->decalerCurseur(ZEVRulerViewer::dateBornee(date) - curseur_->now());
    userTermineDeplacementCurseur();
}

void KELVueDe::userZoom(ZEVZoomFamille famille, ZEVZoomUnite unite, KELICurseur* curseur)
{
    // Only this column's own cursor zooms; any other cursor, or a move that cannot begin, leaves
    // everything as it was.
    if (!curseur || curseur != curseur_ || !userInitieDeplacementCurseur())
        return;
    const KELDate t = curseur_->now();
    switch (famille) {
    case ZEVZoomFamille::This:
        // The window becomes the period of unit that contains now, when one exists.
        if (const std::optional<ZEVPeriode> p = periodeContenant(unite, t)) {
            curseur_->decalerContexteIn(p->debut - curseur_->nowIn());
            curseur_->decalerContexteOut(p->fin - curseur_->nowOut());
        }
        break;
    case ZEVZoomFamille::Prev:
        // The in edge goes back by one unit and the out edge stays; Next below moves the out edge
        // forward by one unit instead.
        if (const std::optional<KELDate> d = dateDecalee(unite, curseur_->nowIn(), -1))
            curseur_->decalerContexteIn(*d - curseur_->nowIn());
        break;
    case ZEVZoomFamille::Next:
        if (const std::optional<KELDate> d = dateDecalee(unite, curseur_->nowOut(), 1))
            curseur_->decalerContexteOut(*d - curseur_->nowOut());
        break;
    }
    userTermineDeplacementCurseur();
}

// ---- continuous moves ----

void KELVueDe::annulerLesMouvements()
{
    for (const char* nom : kMouvements)
        Scheduler::shared().cancel(this, nom);
}

void KELVueDe::userDesactiveBouger()
{
    annulerLesMouvements();
    // The next user call starts its continuous move afresh.
    siPremierDeplacement_ = true;
}

void KELVueDe::pasContinu(const char* nom, void (KELVueDe::*pas)())
{
    // Each step reschedules itself after kPasContinu. The chain stops once the move is no longer
    // under way, or when annulerLesMouvements cancels its name.
    if (!siEnDeplacement())
        return;
    (this->*pas)();
    Scheduler::shared().perform(this, nom, kPasContinu, [this, nom, pas] { pasContinu(nom, pas); }, true);
}

void KELVueDe::demarrer(const char* nom, void (KELVueDe::*pas)())
{
    // A held key repeats its call; only the first starts the chain, and later calls are ignored
    // until userDesactiveBouger.
    if (!siPremierDeplacement_ || !siEnDeplacement())
        return;
    siPremierDeplacement_ = false;
    pasContinu(nom, pas);
}

void KELVueDe::userBougeRulerOffsetIn(double in, double out)
{
    // bougerRuler reads only deplacementIn_ and deplacementOut_.
    deplacementIn_ = deplacementCurseur_ = in;
    deplacementOut_ = out;
    demarrer(kBougerRuler, &KELVueDe::bougerRuler);
}

void KELVueDe::userAgranditContexte() { demarrer(kAgrandir, &KELVueDe::agrandir); }

void KELVueDe::userDiminueContexte() { demarrer(kDiminuer, &KELVueDe::diminuer); }

void KELVueDe::userBougeCurseurAGauche()
{
    // A step is 8 pixels of the strip in time. For example, a window of 400 over a 200-pixel strip
    // gives a ratio of 2, so each step is 16.
    deplacementCurseur_ = 8 * rulerRatio();
    demarrer(kGauche, &KELVueDe::bougerCurseurAGauche);
}

void KELVueDe::userBougeCurseurADroite()
{
    deplacementCurseur_ = 8 * rulerRatio();
    demarrer(kDroite, &KELVueDe::bougerCurseurADroite);
}

void KELVueDe::bougerRuler()
{
    const double r = rulerRatio();
    // Each step moves each edge by a third of the given pixel amount. With a ratio of 2, in at -30
    // moves the in edge by -20.
    curseur_->decalerContexteIn(deplacementIn_ * r / 3);
    curseur_->decalerContexteOut(deplacementOut_ * r / 3);
}

// Up widens the window and Down narrows it, as the keys say.
void KELVueDe::agrandir()
{
    const double r = rulerRatio();
    // Each step moves each edge 10 pixels outward; diminuer moves them the same distance inward.
    curseur_->decalerContexteIn(-10 * r);
    curseur_->decalerContexteOut(10 * r);
}

void KELVueDe::diminuer()
{
    const double r = rulerRatio();
    curseur_->decalerContexteIn(10 * r);
    curseur_->decalerContexteOut(-10 * r);
}

void KELVueDe::bougerCurseurAGauche()
{
    curseur_->decalerCurseur(ZEVRulerViewer::decalageBorne(curseur_, -deplacementCurseur_));
}

void KELVueDe::bougerCurseurADroite()
{
    curseur_->decalerCurseur(ZEVRulerViewer::decalageBorne(curseur_, deplacementCurseur_));
}

} // namespace tallomer
