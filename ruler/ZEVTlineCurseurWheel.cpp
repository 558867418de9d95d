// The cursor views' wheel, pinch and key steps. A wheel or pinch gesture has no natural end: it
// asks the ruler for a move when it starts and ends that move itself once no event has come for a
// moment. A gesture steps and ends only a move it was granted (and that is still under way); one
// that was granted none (the Now view's cursor and Channel switches) only switches, and its end
// just forgets it.

#include "engine/KELICurseur.h"
#include "platform/Events.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineCurseurView.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "space/ZEVSpaceController.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

namespace tallomer {

namespace {

// This key names the pending end of a gesture, so each rearming replaces the previous one for this
// view.
constexpr char kScrollWheelStop[] = "_scrollWheelStop";
// This is how much vertical delta must pile up, either way, before the channel switches.
constexpr double kChannelSeuil = 4.0;
// The in-edge is set 0.1 s before the cursor when a key step would bring it past it.
constexpr double kEcart = 0.1;

// It plays when a step comes back cut and when the Search cursor lands on the Now cursor.
void tink() { Sound::shared().play(QStringLiteral("Tink")); }

} // namespace

// ---------------------------------------------------------------------------------------------
// What is read of an event

ZEVGeste ZEVGeste::deRoue(const QWheelEvent& e)
{
    // Only the deltas, their inversion factor, the modifiers and the window position are read
    // here; magnification keeps the type's default.
    const events::WheelDeltas d = events::wheelDeltas(e);
    ZEVGeste g;
    g.dx = d.x;
    g.dy = d.y;
    g.inv = events::invertedFactor(e);
    g.flags = events::modifierFlags(e.modifiers());
    g.fenetre = e.position();
    return g;
}

ZEVGeste ZEVGeste::dePincement(const QNativeGestureEvent& e)
{
    ZEVGeste g;
    // Only the gesture's value is read as the pinch's step; dx, dy and inv keep the type's
    // defaults.
    g.magnification = e.value();
    g.flags = events::modifierFlags(e.modifiers());
    g.fenetre = e.position();
    return g;
}

bool ZEVGeste::commande() const { return events::hasFlag(flags, keys::kCommandFlag); }
bool ZEVGeste::option() const { return events::hasFlag(flags, keys::kOptionFlag); }
bool ZEVGeste::majuscule() const { return events::hasFlag(flags, keys::kShiftFlag); }
// Both tests are strict, so equal magnitudes (no movement included) are neither vertical nor
// horizontal, and the callers that test them drop such events.
bool ZEVGeste::vertical() const { return std::fabs(dy) > std::fabs(dx); }
bool ZEVGeste::horizontal() const { return std::fabs(dx) > std::fabs(dy); }

// ---------------------------------------------------------------------------------------------
// The base view: the gesture's life

void ZEVTlineCurseurView::scrollWheelWithEvent(QWheelEvent* event)
{
    // A null event does nothing. Otherwise the event is read once into a ZEVGeste, as in each
    // wheel entry point below.
    if (event)
        scrollWheelWithGeste(ZEVGeste::deRoue(*event));
}

void ZEVTlineCurseurView::magnify(QNativeGestureEvent* event)
{
    // Only zoom pinches step; any other native gesture type is dropped here.
    if (event && event->gestureType() == Qt::ZoomNativeGesture)
        magnifyWithGeste(ZEVGeste::dePincement(*event));
}

void ZEVTlineCurseurView::scrollWheelWithFromBox(QWheelEvent* event)
{
    if (event)
        scrollWheelFromBoxGeste(ZEVGeste::deRoue(*event));
}

void ZEVTlineCurseurView::scrollWheelWithPeriodBox(QWheelEvent* event)
{
    if (event)
        scrollWheelPeriodBoxGeste(ZEVGeste::deRoue(*event));
}

void ZEVTlineCurseurView::scrollWheelWithUntilBox(QWheelEvent* event)
{
    if (event)
        scrollWheelUntilBoxGeste(ZEVGeste::deRoue(*event));
}

void ZEVTlineCurseurView::scrollWheelEntityWithEvent(QWheelEvent* event)
{
    if (event)
        scrollWheelEntityWithGeste(ZEVGeste::deRoue(*event));
}

bool ZEVTlineCurseurView::siMouvementDuGeste() const
{
    // Zero means no move was granted. Once the viewer ends the granted move or starts another, the
    // steps that check this do nothing.
    return mouvementDuGeste_ != 0 && viewer_.mouvementEnCours() == mouvementDuGeste_;
}

bool ZEVTlineCurseurView::commencerGeste(int highlight, double delai)
{
    // Later events of a started gesture ask nothing and do not rearm; they only learn whether the
    // granted move still holds.
    if (siInitieSrollWheel_)
        return siMouvementDuGeste();
    bar().setClickPositionForDisplay(highlight);
    // The steps move the moving cursor: this view's, which is the active one.
    if (viewer_.siAccepteDeplacement())
        viewer_.setCurseurEnDeplacement(curseur_);
    // A refused move leaves the gesture unstarted, so the next event asks again.
    siInitieSrollWheel_ = viewer_.userInitieDeplacementCurseur();
    mouvementDuGeste_ = siInitieSrollWheel_ ? viewer_.mouvementEnCours() : 0;
    if (siInitieSrollWheel_)
        rearmer(delai);
    return siMouvementDuGeste();
}

void ZEVTlineCurseurView::commencerGesteSansMouvement(double delai)
{
    // The gesture counts as started, so commencerGeste asks no more. With no move id, though,
    // every step that needs a move does nothing.
    siInitieSrollWheel_ = true;
    mouvementDuGeste_ = 0;
    rearmer(delai);
}

void ZEVTlineCurseurView::rearmer(double delai)
{
    // Cancelling first keeps a single pending stop. Each event pushes the end to delai after
    // itself, so the gesture ends once events pause that long.
    Scheduler::shared().cancel(this, kScrollWheelStop);
    Scheduler::shared().perform(
        this, kScrollWheelStop, delai, [this] { scrollWheelStop(); }, true);
}

void ZEVTlineCurseurView::scrollWheelStop()
{
    // A late or second stop, with no gesture under way, changes nothing.
    if (!siInitieSrollWheel_)
        return;
    // A refused step also calls this directly, while the timer is still pending.
    Scheduler::shared().cancel(this, kScrollWheelStop);
    // This is read before mouvementDuGeste_ is cleared, because siMouvementDuGeste compares that
    // id with the viewer's.
    const bool mien = siMouvementDuGeste();
    siInitieSrollWheel_ = false;
    mouvementDuGeste_ = 0;
    fermetureRulerFlag_ = false;
    ouvertureRulerFlag_ = false;
    // Clearing the lock and both flags lets the next gesture choose a direction and toggle the
    // timeline once again.
    scrollDirection_ = 0;
    if (mien) {
        viewer_.userTermineDeplacementCurseur();
    } else if (viewer_.siAccepteDeplacement()) {
        // What the gesture lit goes out with it; a move of another's keeps its own highlight.
        bar().setClickPositionForDisplay(kNone);
        clickPositionForDisplay_ = kNone;
    }
    // The next gesture's first event picks the region afresh.
    clickPosition_ = kNone;
    strip_.update();
}

void ZEVTlineCurseurView::changerDeChannel(double dy)
{
    // For example, from 0, deltas of +1.5 give 1.5, 3, 4.5. The third passes 4, switches down and
    // sets the count to -4. A delta of -0.5 then gives -4.5 and switches straight back up.
    initialDelta_ += dy;
    ZEVSpaceController& space = viewer_.spaceController();
    // After a switch the count starts from the far side: the next switch needs twice the movement.
    if (dy > 0 && initialDelta_ > kChannelSeuil) {
        space.menuChannelDown();
        initialDelta_ = -kChannelSeuil;
    } else if (dy <= 0 && initialDelta_ < -kChannelSeuil) {
        space.menuChannelUp();
        initialDelta_ = kChannelSeuil;
    }
    // Every channel event, whether it switches or not, keeps the gesture alive.
    rearmer(kArretRoue);
}

double ZEVTlineCurseurView::ratio() const { return viewer_.rulerRatio(); }

double ZEVTlineCurseurView::spanDuRuler() const
{
    const ZEVTlineType* axe = strip_.tlineType();
    // Without a timeline type the span is 0, and it is passed on to the step computations as it
    // stands.
    return axe ? axe->outDate() - axe->inDate() : 0.0;
}

double ZEVTlineCurseurView::debutDuRuler() const
{
    const ZEVTlineType* axe = strip_.tlineType();
    return axe ? axe->inDate() : 0.0;
}

// This is false when the viewer refuses the offsets. pasDeBordNow and pasDuBordIn end the gesture
// on a refusal; the other callers go on regardless.
bool ZEVTlineCurseurView::placerRuler(const ZEVDecalage& d) { return viewer_.userPlaceRulerOffsetIn(d.in, d.out); }

std::optional<ZEVGeste> ZEVTlineCurseurView::gesteDeLaRoue(QWheelEvent* event)
{
    if (!event)
        return std::nullopt;
    // If the view is inactive or the strip is already scrolling, the event goes to the strip
    // whole.
    if (!siActif() || strip_.siScrollWheelStart()) {
        strip_.scrollWheel(event);
        return std::nullopt;
    }
    // While the cursor is being dragged, the wheel is neither read nor passed on.
    if (siInitieDeplacement_)
        return std::nullopt;
    return ZEVGeste::deRoue(*event);
}

// ---------------------------------------------------------------------------------------------
// The Now view

void ZEVTlineCurseurRecall::scrollWheel(QWheelEvent* event)
{
    const std::optional<ZEVGeste> geste = gesteDeLaRoue(event);
    if (!geste)
        return;
    const ZEVGeste& g = *geste;
    if (!siInitieSrollWheel_) {
        // The region of the gesture is the one it starts on.
        clickPosition_ = clickPositionForPoint(pointDansLeStrip(g.fenetre));
        // Off every region the strip scrolls instead, and the next event picks a region again.
        if (clickPosition_ == kNone) {
            strip_.scrollWheel(event);
            return;
        }
        // Only a mainly vertical first event asks for a move. A horizontal or refused one leaves
        // the gesture unstarted, so later events retry here.
        if (std::fabs(g.dx) < std::fabs(g.dy))
            commencerGeste(clickPosition_, kArretRoue);
        if (!siInitieSrollWheel_)
            return;
    }
    // Once the gesture has started, horizontal events are dropped without rearming.
    if (std::fabs(g.dy) <= std::fabs(g.dx))
        return;
    // A region not listed here, such as the whole context, takes no wheel step.
    switch (clickPosition_) {
    case kInEdge:
        scrollWheelContexteIn(g);
        break;
    case kOutEdge:
        scrollWheelContexteOut(g);
        break;
    case kPasseBand:
        scrollWheelContextePasse(g);
        break;
    case kFuturBand:
        scrollWheelContexteFutur(g);
        break;
    case kHandle:
        scrollWheelContexte(g);
        break;
    default:
        break;
    }
}

void ZEVTlineCurseurRecall::scrollWheelWithGeste(const ZEVGeste& g)
{
    // scrollDirection_ locks the gesture to its first direction: 1 is horizontal, 2 is vertical,
    // and 0 means not yet chosen.
    if (g.horizontal()) {
        if (scrollDirection_ == 0) {
            // A gesture that is under way but unlocked did not start in this method, so it is left
            // alone.
            if (siInitieSrollWheel_)
                return;
            commencerGesteSansMouvement(kArretRoue);
            scrollDirection_ = 1;
        }
        // Each horizontal event of the locked gesture calls menuSearchCurseur, which needs no
        // move.
        if (scrollDirection_ == 1)
            bar().menuSearchCurseur(nullptr);
        return;
    }
    if (!g.vertical())
        return;
    if (scrollDirection_ == 0) {
        if (siInitieSrollWheel_)
            return;
        // Command lights the whole context, Shift the out-edge, and neither the in-edge; Command
        // wins when both are held.
        const int highlight = g.commande() ? kWholeContext : g.majuscule() ? kOutEdge : kInEdge;
        // A plain wheel only switches channels, so it asks for no move. With Command or Shift, a
        // refused move leaves the gesture unlocked.
        if (!g.commande() && !g.majuscule()) {
            bar().setClickPositionForDisplay(highlight);
            commencerGesteSansMouvement(kArretRoue);
        } else if (!commencerGeste(highlight, kArretRoue)) {
            return;
        }
        // Each vertical gesture starts its channel count at zero.
        initialDelta_ = 0;
        scrollDirection_ = 2;
    }
    if (scrollDirection_ != 2)
        return;
    // Modifiers are read on each event. After a plain start there is no move, so pressing Command
    // or Shift later reaches steps that do nothing. Releasing them mid-gesture switches channels.
    if (g.commande())
        scrollWheelContextePasse(g);
    else if (g.majuscule())
        scrollWheelContexteFutur(g);
    else
        changerDeChannel(g.dy);
}

void ZEVTlineCurseurRecall::magnifyWithGeste(const ZEVGeste& g)
{
    // The pinch asks once, lighting the handle; a refusal lets the next event ask again.
    if (!siInitieSrollWheel_)
        commencerGeste(kHandle, kArretPincement);
    magnifyContexte(g);
}

void ZEVTlineCurseurRecall::scrollWheelFromBoxGeste(const ZEVGeste& g)
{
    // Each box event calls commencerGeste: the first asks for the move and later ones only check
    // it still holds.
    if (g.vertical() && commencerGeste(kInEdge, kArretRoue))
        scrollWheelContextePasse(g);
}

void ZEVTlineCurseurRecall::scrollWheelPeriodBoxGeste(const ZEVGeste& g)
{
    if (g.vertical() && commencerGeste(kWholeContext, kArretRoue))
        scrollWheelContexte(g);
}

void ZEVTlineCurseurRecall::scrollWheelUntilBoxGeste(const ZEVGeste& g)
{
    if (g.vertical() && commencerGeste(kOutEdge, kArretRoue))
        scrollWheelContexteFutur(g);
}

// The edge grips step with cote false and the past and future sides with cote true; In is the
// in-edge and Out the out-edge.
void ZEVTlineCurseurRecall::scrollWheelContexteIn(const ZEVGeste& g) { pasDeBordNow(g, ZEVBord::In, false); }
void ZEVTlineCurseurRecall::scrollWheelContextePasse(const ZEVGeste& g) { pasDeBordNow(g, ZEVBord::In, true); }
void ZEVTlineCurseurRecall::scrollWheelContexteOut(const ZEVGeste& g) { pasDeBordNow(g, ZEVBord::Out, false); }
void ZEVTlineCurseurRecall::scrollWheelContexteFutur(const ZEVGeste& g) { pasDeBordNow(g, ZEVBord::Out, true); }

// The edge grips slide the range with their edge unless Ctrl is held; the sides rescale it unless
// Ctrl is held. The past side pushed against its limit toggles the timeline, once a gesture and
// only before any step; the first step of the past side or of the out-edge opens it.
void ZEVTlineCurseurRecall::pasDeBordNow(const ZEVGeste& g, ZEVBord bord, bool cote)
{
    // Without the gesture's own move or a cursor, the event neither steps nor keeps the gesture
    // alive.
    if (!siMouvementDuGeste() || !curseur_)
        return;
    const double t = curseur_->now(), cIn = curseur_->nowIn(), cOut = curseur_->nowOut();
    const double S = spanDuRuler();
    // The step takes the wheel's opposite sign: with ratio 0.5, dy 2 and inv 1 it is -10.
    const double a = -10 * ratio() * g.dy * g.inv;
    // The last argument is the room between the cursor and the stepped edge: t - cIn for the
    // in-edge, cOut - t for the out-edge.
    const ZEVPasDeBord p = pasDeBord(bord, a, S, cOut - cIn, bord == ZEVBord::In ? t - cIn : cOut - t);
    const bool passe = cote && bord == ZEVBord::In;
    switch (p.issue) {
    case ZEVPasDeBord::Issue::Zero:
        rearmer(kArretRoue);
        return;
    // A context too short does not rearm, so the gesture ends after the delay set by its last
    // rearm.
    case ZEVPasDeBord::Issue::ContexteCourt:
        return;
    case ZEVPasDeBord::Issue::Limite:
        // Only the past side acts at its limit; the grips and the future side just stay alive.
        if (!passe) {
            rearmer(kArretRoue);
            return;
        }
        rearmer(kArretLimite);
        if (!fermetureRulerFlag_) {
            fermetureRulerFlag_ = true;
            viewer_.fermetureRuler();
        }
        return;
    case ZEVPasDeBord::Issue::Pas:
        break;
    }
    // A step that pasDeBord marks as cut sounds once.
    if (p.coupe)
        tink();
    clickPositionForDisplay_ = bord == ZEVBord::In ? kInEdge : kOutEdge;
    // This is true when exactly one of cote and Command holds. A side without Command, or a grip
    // with Command, rescales; the other two cases slide.
    const bool reechelonne = cote != g.commande();
    // cIn - debutDuRuler() gives the in-edge's distance from the ruler's start.
    const ZEVDecalage d = reechelonne ? reechelonner(bord, p.e, p.r, cIn - debutDuRuler(), S) : glisser(p.e);
    // A refused range ends the gesture, and its move, before the context edge changes.
    if (!placerRuler(d)) {
        scrollWheelStop();
        return;
    }
    // This flag stops a later push against the limit from toggling the timeline within the same
    // gesture.
    if (passe)
        fermetureRulerFlag_ = true;
    if ((passe || (!cote && bord == ZEVBord::Out)) && !ouvertureRulerFlag_) {
        ouvertureRulerFlag_ = true;
        viewer_.ouvertureRuler();
    }
    // The context edge moves by the same e, but only after the range has accepted it.
    if (bord == ZEVBord::In)
        viewer_.userPlaceContexteIn(p.e);
    else
        viewer_.userPlaceContexteOut(p.e);
    viewer_.displayRuler();
    rearmer(kArretRoue);
}

void ZEVTlineCurseurRecall::scrollWheelContexte(const ZEVGeste& g)
{
    // z has the opposite sign to an edge step: with ratio 0.5, dy 2 and inv 1 it is +10.
    pasDuContexteNow(10 * ratio() * g.dy * g.inv, g, kArretRoue);
}

void ZEVTlineCurseurRecall::magnifyContexte(const ZEVGeste& g)
{
    // A positive magnification gives a negative z, as a negative dy does on the wheel.
    pasDuContexteNow(-700 * ratio() * g.magnification, g, kArretPincement);
}

void ZEVTlineCurseurRecall::pasDuContexteNow(double z, const ZEVGeste& g, double delai)
{
    ZEVTlineType* axe = strip_.tlineType();
    // If the move, cursor, context or timeline type is missing, the event neither steps nor
    // rearms.
    if (!siMouvementDuGeste() || !curseur_ || !contexte_ || !axe)
        return;
    const double W = strip_.largeur();
    // rhoC is the cursor's place across the ruler as a fraction, and the range zooms around it.
    const double rhoC = axe->relativeCoordinateForDate(curseur_->now());
    const ZEVPasDuContexte p =
        pasDuContexte(z, W, rhoC, axe->relativeCoordinateForDate(contexte_->nowIn()),
                      axe->relativeCoordinateForDate(contexte_->nowOut()), contexte_->nowOut() - contexte_->nowIn());
    // A step that is not taken neither lights the context nor rearms.
    if (!p.pris)
        return;
    clickPositionForDisplay_ = kWholeContext;
    bool accepte = true;
    if (g.option()) {
        // The range zooms around the pointer; the context stays as it is.
        const double rhoM = pointDansLeStrip(g.fenetre).x() / (W - 1);
        accepte = viewer_.userPlaceRulerOffsetIn(rhoM * z, -(1 - rhoM) * z);
    } else {
        // With Command the range stays put and only the context changes.
        if (!g.commande())
            accepte = viewer_.userPlaceRulerOffsetIn(rhoC * z, -(1 - rhoC) * z);
        // Unlike in the Option case, the context is placed before the range's answer is checked.
        viewer_.userPlaceContexteIn(p.in);
        viewer_.userPlaceContexteOut(p.out);
    }
    // A refusal ends the gesture without redisplay.
    if (!accepte) {
        scrollWheelStop();
        return;
    }
    viewer_.displayRuler();
    rearmer(delai);
}

// One key step is 8 points of the strip. The Now cursor moves with the range and never before its
// reference cursor's offset.
void ZEVTlineCurseurRecall::bougerCurseurAGauche()
{
    clickPositionForDisplay_ = kHandle;
    if (!curseur_)
        return;
    double pas = -kPasClavier * ratio();
    // For example, offset 10, reference offset 7 and step -5 would give 5, so the step is cut to
    // -3.
    if (KELICurseur* sup = curseur_->curseurSup(); sup && curseur_->offsetDouble() + pas < sup->offsetDouble())
        pas = sup->offsetDouble() - curseur_->offsetDouble();
    viewer_.placeCurseurEtRulerOffset(pas);
}

void ZEVTlineCurseurRecall::bougerCurseurADroite()
{
    clickPositionForDisplay_ = kHandle;
    // Steps to the right have no bound here.
    viewer_.placeCurseurEtRulerOffset(kPasClavier * ratio());
}

void ZEVTlineCurseurRecall::agrandirContexte()
{
    // Modifiers are read from the viewer at the moment of the key. Shift moves the out-edge one
    // step later; otherwise the in-edge moves one step earlier.
    if (viewer_.modificateursCourants().testFlag(keys::kShift)) {
        clickPositionForDisplay_ = kOutEdge;
        updateContexteOut(kPasClavier * ratio());
    } else {
        clickPositionForDisplay_ = kInEdge;
        updateContexteIn(-kPasClavier * ratio());
    }
}

void ZEVTlineCurseurRecall::diminuerContexte()
{
    if (viewer_.modificateursCourants().testFlag(keys::kShift)) {
        clickPositionForDisplay_ = kOutEdge;
        updateContexteOut(-kPasClavier * ratio());
        return;
    }
    clickPositionForDisplay_ = kInEdge;
    double pas = kPasClavier * ratio();
    // For example, in-offset -2 and step 4 would give +2, so the step becomes 1.9 and the
    // in-offset ends at -0.1. Without a context the step has no bound.
    if (contexte_ && contexte_->offsetIn() + pas > 0)
        pas = -kEcart - contexte_->offsetIn();
    updateContexteIn(pas);
}

void ZEVTlineCurseurRecall::updateContexteIn(double e) { updateContexte(ZEVBord::In, e); }
void ZEVTlineCurseurRecall::updateContexteOut(double e) { updateContexte(ZEVBord::Out, e); }

void ZEVTlineCurseurRecall::updateContexte(ZEVBord bord, double e)
{
    // A zero or non-finite step, or no cursor, changes nothing, the context included.
    if (e == 0 || !std::isfinite(e) || !curseur_)
        return;
    // Option slides the range by the step; otherwise the range rescales by k, which is the ruler
    // span per unit of context.
    if (viewer_.modificateursCourants().testFlag(keys::kOption)) {
        placerRuler(glisser(e));
    } else {
        const double S = spanDuRuler();
        // For example, span 100 over a context of 20 gives k 5, so an in-edge step of -2 gives r
        // 10. A zero-length context makes k infinite or NaN, and the range is left alone.
        const double k = S / (curseur_->nowOut() - curseur_->nowIn());
        if (std::isfinite(k)) {
            const double r = bord == ZEVBord::In ? -k * e : k * e;
            placerRuler(reechelonner(bord, e, r, curseur_->nowIn() - debutDuRuler(), S));
        }
    }
    // The context follows the key whatever the range answered.
    if (bord == ZEVBord::In)
        viewer_.userPlaceContexteIn(e);
    else
        viewer_.userPlaceContexteOut(e);
}

// ---------------------------------------------------------------------------------------------
// The Search view

void ZEVTlineCurseurSearch::scrollWheel(QWheelEvent* event)
{
    const std::optional<ZEVGeste> geste = gesteDeLaRoue(event);
    if (!geste)
        return;
    const ZEVGeste& g = *geste;
    if (!siInitieSrollWheel_) {
        // The first event's position picks the region, and every region starts its move with the
        // in-edge lit.
        clickPosition_ = clickPositionForPoint(pointDansLeStrip(g.fenetre));
        // Off every region no move is asked; the event goes to the strip and the next event reads
        // the region again.
        if (clickPosition_ != kNone)
            commencerGeste(kInEdge, kArretRoue);
    }
    // No direction is tested here; each region's step decides what to do with dx and dy.
    switch (clickPosition_) {
    case kInEdge:
        scrollWheelContexteIn(g);
        break;
    case kWholeContext:
        scrollWheelContextePasse(g);
        break;
    case kHandle:
        scrollWheelCurseur(g);
        break;
    case kNone:
        strip_.scrollWheel(event);
        break;
    default:
        break;
    }
}

void ZEVTlineCurseurSearch::scrollWheelWithGeste(const ZEVGeste& g)
{
    // Every event passes through commencerGeste, so a lapsed or refused move drops it.
    if (!commencerGeste(kWholeContext, kArretRoue))
        return;
    scrollWheelContextePasseXY(g);
}

void ZEVTlineCurseurSearch::magnifyWithGeste(const ZEVGeste& g)
{
    // The pinch asks once, lighting the in-edge; a refusal lets the next event ask again.
    if (!siInitieSrollWheel_)
        commencerGeste(kInEdge, kArretPincement);
    magnifyContexte(g);
}

void ZEVTlineCurseurSearch::scrollWheelFromBoxGeste(const ZEVGeste& g)
{
    if (g.vertical() && commencerGeste(kInEdge, kArretRoue))
        scrollWheelContextePasse(g);
}

void ZEVTlineCurseurSearch::scrollWheelPeriodBoxGeste(const ZEVGeste& g)
{
    // Only horizontal deltas count here, and they slide the cursor.
    if (!g.horizontal() || !commencerGeste(kWholeContext, kArretRoue))
        return;
    clickPositionForDisplay_ = kWholeContext;
    glisserLeCurseur(g);
}

void ZEVTlineCurseurSearch::glisserLeCurseur(const ZEVGeste& g)
{
    // For example, with ratio 0.5, dx 4 and inv 1 the move is 1. Command carries the range along;
    // otherwise only the cursor moves.
    const double m = 0.5 * ratio() * g.dx * g.inv;
    if (g.commande())
        viewer_.placeCurseurEtRulerOffset(m);
    else
        viewer_.userPlaceCurseur(m);
    viewer_.displayRuler();
    rearmer(kArretRoue);
}

void ZEVTlineCurseurSearch::scrollWheelEntityWithGeste(const ZEVGeste& g)
{
    if (!siInitieSrollWheel_) {
        // The entity box always steps the handle, wherever the pointer is.
        clickPosition_ = kHandle;
        commencerGeste(kInEdge, kArretRoue);
    }
    scrollWheelCurseur(g);
}

void ZEVTlineCurseurSearch::scrollWheelStop()
{
    // This is read before the base stop clears it.
    const bool enCours = siInitieSrollWheel_;
    ZEVTlineCurseurView::scrollWheelStop();
    // pasHorizontal sets siSurPlace_ when a step lands on the Now cursor. Only a gesture that
    // actually ends there switches the active cursor.
    if (!enCours || !siSurPlace_)
        return;
    // Held on the Now cursor: the Now desk comes back once the wheel rests.
    siSurPlace_ = false;
    // The flag is cleared even when the viewer takes no move.
    if (viewer_.siAccepteDeplacement())
        viewer_.userChangeActifCurseur(nowCurseur_);
}

void ZEVTlineCurseurSearch::entrerVerrou(int verrou, int highlight)
{
    // The lock holds for the rest of the gesture. The highlight shows here and on the bar, whose
    // menu bar is refreshed for this cursor.
    scrollDirection_ = verrou;
    clickPositionForDisplay_ = highlight;
    bar().setClickPositionForDisplay(highlight);
    bar().majMenubarForCurseur(curseur_);
}

void ZEVTlineCurseurSearch::scrollWheelContexteIn(const ZEVGeste& g)
{
    pasDuBordIn(-10 * ratio() * g.dy * g.inv, g.commande(), kArretRoue);
}

void ZEVTlineCurseurSearch::pasDuBordIn(double a, bool reechelonne, double delai)
{
    if (!siMouvementDuGeste() || !curseur_)
        return;
    const double t = curseur_->now(), cIn = curseur_->nowIn();
    const double S = spanDuRuler();
    // Only the in-edge steps here, so the cursor's distance from it is given both as the context
    // length and as the room to the edge.
    const ZEVPasDeBord p = pasDeBord(ZEVBord::In, a, S, t - cIn, t - cIn);
    switch (p.issue) {
    case ZEVPasDeBord::Issue::Zero:
    // Zero and the limit keep the gesture alive. A context too short ends it at once, whereas the
    // Now view lets it lapse.
    case ZEVPasDeBord::Issue::Limite:
        rearmer(delai);
        return;
    case ZEVPasDeBord::Issue::ContexteCourt:
        scrollWheelStop();
        return;
    case ZEVPasDeBord::Issue::Pas:
        break;
    }
    if (p.coupe)
        tink();
    clickPositionForDisplay_ = kInEdge;
    // A refused range ends the gesture before the context edge moves.
    if (!placerRuler(reechelonne ? reechelonner(ZEVBord::In, p.e, p.r, cIn - debutDuRuler(), S) : glisser(p.e))) {
        scrollWheelStop();
        return;
    }
    viewer_.userPlaceContexteIn(p.e);
    viewer_.displayRuler();
    rearmer(delai);
}

void ZEVTlineCurseurSearch::magnifyContexte(const ZEVGeste& g)
{
    // The pinch rescales unless Ctrl is held: the wheel's way the other way round.
    pasDuBordIn(500 * ratio() * g.magnification, !g.commande(), kArretPincement);
}

void ZEVTlineCurseurSearch::scrollWheelContextePasse(const ZEVGeste& g)
{
    if (!siMouvementDuGeste() || !curseur_)
        return;
    if (g.horizontal()) {
        // The first direction sets the lock: horizontal gives 1 with the whole context lit,
        // vertical gives 2 with the in-edge lit. Events in the other direction are then dropped.
        if (scrollDirection_ == 0)
            entrerVerrou(1, kWholeContext);
        if (scrollDirection_ != 1)
            return;
        glisserLeCurseur(g);
        return;
    }
    if (!g.vertical())
        return;
    if (scrollDirection_ == 0)
        entrerVerrou(2, kInEdge);
    if (scrollDirection_ != 2)
        return;
    const double t = curseur_->now(), cIn = curseur_->nowIn();
    const double S = spanDuRuler();
    const ZEVPasDeBord p = pasDeBord(ZEVBord::In, -10 * ratio() * g.dy * g.inv, S, t - cIn, t - cIn);
    // Any outcome but a step, a short context included, only keeps the gesture alive.
    if (p.issue != ZEVPasDeBord::Issue::Pas) {
        rearmer(kArretRoue);
        return;
    }
    if (p.coupe)
        tink();
    // Only with Ctrl does the range follow, and what it answers changes nothing here.
    if (g.commande())
        placerRuler(reechelonner(ZEVBord::In, p.e, p.r, cIn - debutDuRuler(), S));
    viewer_.userPlaceContexteIn(p.e);
    viewer_.displayRuler();
    rearmer(kArretRoue);
}

void ZEVTlineCurseurSearch::scrollWheelCurseur(const ZEVGeste& g)
{
    if (!siMouvementDuGeste() || !curseur_)
        return;
    // The lock changes only the highlight and the menu bar here; both deltas go on stepping.
    if (scrollDirection_ == 0)
        entrerVerrou(1, kWholeContext);
    // Command keeps the range in place; a plain wheel rescales it along with the context.
    pasDuCurseurEtDuContexte(-5 * ratio() * g.dy * g.inv, g, !g.commande());
}

void ZEVTlineCurseurSearch::pasDuCurseurEtDuContexte(double a, const ZEVGeste& g, bool avecLeRuler)
{
    // curseur_ must not be null here, and both callers test it first.
    const double t = curseur_->now(), cIn = curseur_->nowIn();
    const double S = spanDuRuler();
    const double C = t - cIn;
    // For example, with a -2, C 10 and S 100, e is 0.2. A span or context of zero or less moves no
    // edge, though the range is still asked to rescale by a.
    const double e = C > 0 && S > 0 ? -a * C / S : 0.0;
    // Neither cut nor sound: the link base keeps the edge 0.1 s from the cursor.
    if (avecLeRuler)
        placerRuler(reechelonner(ZEVBord::In, e, a, cIn - debutDuRuler(), S));
    viewer_.userPlaceContexteIn(e);
    // The horizontal delta moves the cursor and range in the same event, so a diagonal gesture
    // does both at once.
    viewer_.placeCurseurEtRulerOffset(0.5 * ratio() * g.dx * g.inv);
    viewer_.displayRuler();
    rearmer(kArretRoue);
}

void ZEVTlineCurseurSearch::scrollWheelContextePasseXY(const ZEVGeste& g)
{
    if (!siMouvementDuGeste() || !curseur_)
        return;
    if (g.commande()) {
        // Command takes lock 3 from any other lock, so pressing it mid-gesture switches to
        // cursor-and-context steps.
        if (scrollDirection_ != 3) {
            ZEVFrontViewerServices* f = front();
            // Closed, the timeline is opened by its toggle.
            if (f && !f->siTlineOpened())
                viewer_.fermetureRuler();
            entrerVerrou(3, kWholeContext);
        }
        pasDuCurseurEtDuContexte(-10 * ratio() * g.dy * g.inv, g, true);
        return;
    }
    if (g.horizontal()) {
        // After Command is released from lock 3, the next event locks anew.
        if (scrollDirection_ == 0 || scrollDirection_ == 3) {
            entrerVerrou(1, kWholeContext);
            // Here initialDelta_ holds the Now cursor's lead over this cursor for pasHorizontal,
            // or 0 when there is no Now cursor.
            initialDelta_ = nowCurseur_ ? nowCurseur_->now() - curseur_->now() : 0.0;
            siSurPlaceBeep_ = true;
        }
        if (scrollDirection_ == 1)
            pasHorizontal(g);
        return;
    }
    if (g.vertical()) {
        if (scrollDirection_ == 0 || scrollDirection_ == 3) {
            // For the vertical lock, initialDelta_ is the channel count, starting from zero.
            initialDelta_ = 0;
            entrerVerrou(2, kNone);
        }
        if (scrollDirection_ == 2)
            changerDeChannel(g.dy);
    }
}

void ZEVTlineCurseurSearch::pasHorizontal(const ZEVGeste& g)
{
    const double m = 0.5 * ratio() * g.dx * g.inv;
    // siSurPlace_ describes only the latest step and is set again only if this step lands on the
    // Now cursor.
    siSurPlace_ = false;
    const double g0 = initialDelta_;
    ZEVPasVersNow p{m, false};
    // With no gap recorded, the step is taken as it is and its negation is stored. Without a Now
    // cursor, every step stays m.
    if (g0 == 0) {
        initialDelta_ = -m;
    } else if (nowCurseur_) {
        // pasVersNow gets the step, the recorded gap and the current gap. It returns the step to
        // take and whether that step lands on the Now cursor.
        p = pasVersNow(m, g0, nowCurseur_->now() - curseur_->now());
    }
    if (p.surPlace) {
        siSurPlace_ = true;
        // The sound plays once per arrival: landing silences it, and the next step that does not
        // land arms it again.
        if (siSurPlaceBeep_)
            tink();
        siSurPlaceBeep_ = false;
    } else {
        siSurPlaceBeep_ = true;
    }
    viewer_.userPlaceCurseur(p.pas);
    viewer_.displayRuler();
    rearmer(kArretRoue);
}

// The Search cursor moves alone, 8 points of the strip a step, along a range that stays.
void ZEVTlineCurseurSearch::bougerCurseurAGauche()
{
    clickPositionForDisplay_ = kHandle;
    // decalageBorne receives this cursor and the step.
    if (curseur_)
        curseur_->decalerCurseur(ZEVRulerViewer::decalageBorne(curseur_, -kPasClavier * ratio()));
}

void ZEVTlineCurseurSearch::bougerCurseurADroite()
{
    clickPositionForDisplay_ = kHandle;
    if (curseur_)
        curseur_->decalerCurseur(ZEVRulerViewer::decalageBorne(curseur_, kPasClavier * ratio()));
}

void ZEVTlineCurseurSearch::agrandirContexte()
{
    // This view ignores Shift and Option: only the in-edge moves, one key step earlier.
    clickPositionForDisplay_ = kInEdge;
    if (curseur_)
        curseur_->decalerContexteIn(-kPasClavier * ratio());
}

void ZEVTlineCurseurSearch::diminuerContexte()
{
    clickPositionForDisplay_ = kInEdge;
    // No bound is applied here, unlike the Now view's kEcart.
    if (curseur_)
        curseur_->decalerContexteIn(kPasClavier * ratio());
}

} // namespace tallomer
