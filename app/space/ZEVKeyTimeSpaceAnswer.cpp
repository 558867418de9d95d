/*
 * Passes KeyTime's requests to the Space controller it holds and to that Space's ruler viewer. The
 * cursor and context getters go straight to the controller. Every ruler request looks the ruler up
 * again at each call and does nothing, or answers false, when there is no ruler or, for the button
 * states and menus, no viewbar. The two cursor animations first ask the ruler whether it accepts a
 * move, then set the ruler's moving cursor, then run the animation.
 */
#include "app/space/ZEVKeyTimeSpaceAnswer.h"

#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

namespace tallomer {

// KeyTime refuses a typed number the ruler would play otherwise: both must read the same limits.
static_assert(ZEVKeyTimeSpace::kRulerSpanMin == ZEVRulerViewer::kSpanMin);
static_assert(ZEVKeyTimeSpace::kRulerSpanMax == ZEVRulerViewer::kSpanMax);
static_assert(ZEVKeyTimeSpace::kEcartMin == ZEVRulerViewer::kEcartMin);

// The ruler is cast from the controller's ruler viewer at each call; a viewer of another class, or
// none, gives nullptr, and every caller below checks for that.
ZEVRulerViewer* ZEVKeyTimeSpaceAnswer::ruler() const { return dynamic_cast<ZEVRulerViewer*>(space_.rulerViewer()); }

QWidget* ZEVKeyTimeSpaceAnswer::spaceWindow() { return space_.spaceWindow(); }
KELICurseur* ZEVKeyTimeSpaceAnswer::nowCurseur() { return space_.nowCurseur(); }
KELICurseur* ZEVKeyTimeSpaceAnswer::searchCurseur() { return space_.searchCurseur(); }
KELICurseur* ZEVKeyTimeSpaceAnswer::actifCurseur() { return space_.actifCurseur(); }
KELICurseur* ZEVKeyTimeSpaceAnswer::tlCurseur() { return space_.tlCurseur(); }
KELIContexte* ZEVKeyTimeSpaceAnswer::tlContexte() { return space_.tlContexte(); }

bool ZEVKeyTimeSpaceAnswer::userChangeActifCurseur(KELICurseur* curseur)
{
    ZEVRulerViewer* r = ruler();
    // With no ruler the change is reported as refused, the same answer the ruler gives when it
    // turns the change down.
    return r && r->userChangeActifCurseur(curseur);
}

bool ZEVKeyTimeSpaceAnswer::userInitieDeplacementCurseur()
{
    ZEVRulerViewer* r = ruler();
    return r && r->userInitieDeplacementCurseur();
}

void ZEVKeyTimeSpaceAnswer::userTermineDeplacementCurseur()
{
    if (ZEVRulerViewer* r = ruler())
        r->userTermineDeplacementCurseur();
}

void ZEVKeyTimeSpaceAnswer::userDesactiveAnimer()
{
    if (ZEVRulerViewer* r = ruler())
        r->userDesactiveAnimer();
}

bool ZEVKeyTimeSpaceAnswer::userPlaceRulerOffsetIn(double dIn, double dOut)
{
    ZEVRulerViewer* r = ruler();
    return r && r->userPlaceRulerOffsetIn(dIn, dOut);
}

// The animations move the ruler's moving cursor: it is set to the cursor the step is about.
void ZEVKeyTimeSpaceAnswer::userAnimeNow(float duration, double cOffsetIn, double cOffsetOut, double rOffsetIn,
                                         double rOffsetOut)
{
    // The moving cursor must be set before the animation starts, or the step would move whatever
    // cursor the ruler last had; a ruler that refuses the move changes neither.
    if (ZEVRulerViewer* r = ruler(); r && r->siAccepteDeplacement()) {
        r->setCurseurEnDeplacement(space_.nowCurseur());
        r->userAnimeNow(duration, cOffsetIn, cOffsetOut, rOffsetIn, rOffsetOut);
    }
}

void ZEVKeyTimeSpaceAnswer::userAnimeSearch(float duration, KELDate date, double cOffsetIn, double rOffsetIn,
                                            double rOffsetOut)
{
    if (ZEVRulerViewer* r = ruler(); r && r->siAccepteDeplacement()) {
        r->setCurseurEnDeplacement(space_.searchCurseur());
        r->userAnimeSearch(duration, date, cOffsetIn, rOffsetIn, rOffsetOut);
    }
}

// Only the strip moves here, so no moving cursor is set and the ruler is not asked whether it
// accepts a move.
void ZEVKeyTimeSpaceAnswer::userAnimeRuler(float duration, double rOffsetIn, double rOffsetOut)
{
    if (ZEVRulerViewer* r = ruler())
        r->userAnimeRuler(duration, rOffsetIn, rOffsetOut);
}

bool ZEVKeyTimeSpaceAnswer::stateOfNowButton()
{
    ZEVRulerViewer* r = ruler();
    // A missing ruler or viewbar reads as the button being off.
    return r && r->rulerViewbar() && r->rulerViewbar()->stateOfNowButton();
}

bool ZEVKeyTimeSpaceAnswer::stateOfSearchButton()
{
    ZEVRulerViewer* r = ruler();
    return r && r->rulerViewbar() && r->rulerViewbar()->stateOfSearchButton();
}

bool ZEVKeyTimeSpaceAnswer::stateOfRulerButton()
{
    ZEVRulerViewer* r = ruler();
    return r && r->rulerViewbar() && r->rulerViewbar()->stateOfRulerButton();
}

void ZEVKeyTimeSpaceAnswer::menuNowCurseur()
{
    if (ZEVRulerViewer* r = ruler(); r && r->rulerViewbar())
        r->rulerViewbar()->menuNowCurseur(nullptr);
}

void ZEVKeyTimeSpaceAnswer::menuRuler()
{
    if (ZEVRulerViewer* r = ruler(); r && r->rulerViewbar())
        r->rulerViewbar()->menuRuler(nullptr);
}

} // namespace tallomer
