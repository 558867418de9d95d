// The ruler viewer's animations and the zooms built on them. An animation is one move: its
// starter initiates it, its ticks carry the move's number, so that a tick that comes after the
// move ended (cancelled, ended elsewhere, or a new move) moves nothing, and its last tick ends it.

#include "engine/KELICurseur.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "runtime/Clock.h"
#include "runtime/Log.h"
#include "space/ZEVSpaceController.h"

#include <cmath>
#include <utility>

namespace tallomer {

namespace {

// One tick every 0.03 s, so an animation of the fixed 1.5 s starts with (1.5 − 0) / 0.03 = 50
// ticks left.
constexpr double kPeriode = 0.03;
// The duration of the cursor animations and of every zoom.
constexpr float kDureeFixe = 1.5f;

// The next step of a remainder with n ticks left, taken off the remainder.
double pas(double& reste, float n)
{
    // The step is an equal share of what is left, e.g. 100 over 50 ticks gives 2, leaving 98; the
    // next tick then gives 98 / 49 = 2 again. A late tick has fewer ticks left and so takes a
    // larger share. n is above 1 here, because a Tranche with n ≤ 1 is the last one and calls tout
    // instead.
    const double p = reste / double(n);
    reste -= p;
    return p;
}

// The whole remainder, on the last tick.
double tout(double& reste) { return std::exchange(reste, 0.0); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Starting

bool ZEVRulerViewer::commencerAnimation(float duration)
{
    // A refusal here, while another move runs, returns before duration_ or the sound flag is
    // touched, so a refused start stores nothing.
    if (!userInitieDeplacementCurseur())
        return false;
    // The "Tink" of an end of time is played at most once per animation; this reopens it for the
    // new one.
    siBoutDitDansLAnimation_ = false;
    duration_ = duration;
    return true;
}

void ZEVRulerViewer::lancerAnimation(const Animation& a)
{
    // Reading the clock once for both fields means the first ticksRestants sees no elapsed time.
    animationStart_ = animationVu_ = Clock::shared().now();
    // finirLAnimation finds the running animation through these two and checks that its number is
    // still the current move's.
    animation_ = &a;
    jetonDeLAnimation_ = jeton_;
    if (!siPremierDeplacement_)
        return;
    siPremierDeplacement_ = false;
    animer(jeton_, a);
}

// Counts the ticks left from the time elapsed since the start.
float ZEVRulerViewer::ticksRestants(double duration)
{
    const double t = Clock::shared().now();
    // A clock set back by x moves the start back by x, so the elapsed time stays what it was at
    // the last tick. Example: start 100, last seen 100.6, clock now 90: the start becomes 89.4,
    // and 0.6 s have still elapsed.
    if (t < animationVu_)
        animationStart_ -= animationVu_ - t;
    animationVu_ = t;
    // Example: 1.5 s with 0.6 s elapsed gives 30 ticks. A late tick can give 1 or less, or a
    // negative count, and animer treats that tick as the last.
    return float((duration - (t - animationStart_)) / kPeriode);
}

void ZEVRulerViewer::decalerRuler(double in, double out)
{
    // Non-finite deltas are dropped so that they never reach the context; without a context
    // nothing moves.
    if (tlContexte_ && std::isfinite(in) && std::isfinite(out))
        tlContexte_->setOffsetInOffsetOut(tlContexte_->offsetIn() + in, tlContexte_->offsetOut() + out);
}

void ZEVRulerViewer::userAnimeCurseurToDate(KELDate date)
{
    if (!std::isfinite(date) || !commencerAnimation(kDureeFixe))
        return;
    // cOffset_ holds the target date, not a delta. pasCurseurToDate measures the distance from the
    // cursor to it again at each tick.
    cOffset_ = dateBornee(date);
    lancerAnimation(kAnimerCurseurToDate);
}

void ZEVRulerViewer::userAnimeCurseurEtRulerToDate(KELDate date)
{
    if (!std::isfinite(date) || !commencerAnimation(kDureeFixe))
        return;
    cOffset_ = dateBornee(date);
    lancerAnimation(kAnimerCurseurEtRuler);
}

void ZEVRulerViewer::userAnimeCurseurOffset(double c, double cOffsetIn)
{
    if (!std::isfinite(c) || !std::isfinite(cOffsetIn) || !commencerAnimation(kDureeFixe))
        return;
    // Clamped once here, with the sound, so that the ticks can clamp silently; the cursor delta is
    // then fixed for the whole animation.
    cOffsetTemp_ = decalageBorne(curseurEnDeplacement_, c);
    cOffsetInTemp_ = -cOffsetIn;
    lancerAnimation(kAnimerCurseurEtContexteIn);
}

bool ZEVRulerViewer::siRulerAdmis(const char* operation, double rOffsetIn, double rOffsetOut) const
{
    if (!tlContexte_)
        return false;
    // The span as it will be after both deltas. Example: edges 0 and 120 with deltas +30 and −30
    // give 60, which is admitted.
    const double span = (tlContexte_->offsetOut() + rOffsetOut) - (tlContexte_->offsetIn() + rOffsetIn);
    // The steps add to the span in proportion: it stays above its floor all the way when it ends
    // there.
    if (span >= kSpanMin - 1e-6 && span <= kSpanMax)
        return true;
    // The 1e-6 slack lets a span that lands on 60 s through rounding pass the check.
    logFormat("ZEVRulerViewer %s: the visible range would be %g s long, outside %g to %g s; it stays where it is",
              operation, span, kSpanMin, kSpanMax);
    return false;
}

void ZEVRulerViewer::userAnimeNow(float duration, double cOffsetIn, double cOffsetOut, double rOffsetIn,
                                  double rOffsetOut)
{
    for (double v : {double(duration), cOffsetIn, cOffsetOut, rOffsetIn, rOffsetOut})
        if (!std::isfinite(v))
            return;
    // Only the ruler's part is dropped; the cursor's context still animates.
    if (!siRulerAdmis("userAnimeNow", rOffsetIn, rOffsetOut))
        rOffsetIn = rOffsetOut = 0;
    if (!commencerAnimation(duration))
        return;
    // Each total is kept beside its remainder; the ticks consume only the Temp copies.
    cOffsetIn_ = cOffsetInTemp_ = cOffsetIn;
    cOffsetOut_ = cOffsetOutTemp_ = cOffsetOut;
    rOffsetIn_ = rOffsetInTemp_ = rOffsetIn;
    rOffsetOut_ = rOffsetOutTemp_ = rOffsetOut;
    lancerAnimation(kAnimerNow);
}

void ZEVRulerViewer::userAnimeSearch(float duration, KELDate date, double cOffsetIn, double rOffsetIn,
                                     double rOffsetOut)
{
    for (double v : {double(duration), date, cOffsetIn, rOffsetIn, rOffsetOut})
        if (!std::isfinite(v))
            return;
    if (!siRulerAdmis("userAnimeSearch", rOffsetIn, rOffsetOut))
        rOffsetIn = rOffsetOut = 0;
    if (!commencerAnimation(duration))
        return;
    cOffset_ = dateBornee(date);
    cOffsetIn_ = cOffsetInTemp_ = cOffsetIn;
    rOffsetIn_ = rOffsetInTemp_ = rOffsetIn;
    rOffsetOut_ = rOffsetOutTemp_ = rOffsetOut;
    lancerAnimation(kAnimerSearch);
}

void ZEVRulerViewer::userAnimeRuler(float duration, double rOffsetIn, double rOffsetOut)
{
    for (double v : {double(duration), rOffsetIn, rOffsetOut})
        if (!std::isfinite(v))
            return;
    // Unlike userAnimeNow and userAnimeSearch, a refused span starts nothing here, since the ruler
    // is all that this animation moves.
    if (!siRulerAdmis("userAnimeRuler", rOffsetIn, rOffsetOut) || !commencerAnimation(duration))
        return;
    rOffsetIn_ = rOffsetInTemp_ = rOffsetIn;
    rOffsetOut_ = rOffsetOutTemp_ = rOffsetOut;
    lancerAnimation(kAnimerRuler);
}

void ZEVRulerViewer::finirLAnimation()
{
    // The exchange clears the record, so a second call does nothing.
    const Animation* a = std::exchange(animation_, nullptr);
    if (!a || !siTickValide(jetonDeLAnimation_))
        return;
    // The pending tick is cancelled before the final step, so it cannot add a step after
    // everything was applied.
    annulerLesAnimations();
    (this->*a->pas)(Tranche{1.0f, true});
    if (tenirLeContexte(curseurEnDeplacement_) && !std::exchange(siBoutDitDansLAnimation_, true))
        Sound::shared().play(QStringLiteral("Tink"));
    userTermineDeplacementCurseur();
}

// ---------------------------------------------------------------------------------------------
// The ticks

const ZEVRulerViewer::Animation ZEVRulerViewer::kAnimerCurseurToDate{"_animerCurseurToDate", true,
                                                                    &ZEVRulerViewer::pasCurseurToDate, false};
// dureeFixe is true for the three cursor animations, so they last 1.5 s; Now, Search and Ruler
// last the duration_ they were started with. The last field goes to Scheduler::perform.
const ZEVRulerViewer::Animation ZEVRulerViewer::kAnimerCurseurEtRuler{"_animerCurseurEtRuler", true,
                                                                     &ZEVRulerViewer::pasCurseurEtRuler, false};
const ZEVRulerViewer::Animation ZEVRulerViewer::kAnimerCurseurEtContexteIn{
    "_animerCurseurEtContexteIn", true, &ZEVRulerViewer::pasCurseurEtContexteIn, false};
const ZEVRulerViewer::Animation ZEVRulerViewer::kAnimerNow{"_animerNow", false, &ZEVRulerViewer::pasNow, false};
const ZEVRulerViewer::Animation ZEVRulerViewer::kAnimerSearch{"_animerSearch", false, &ZEVRulerViewer::pasSearch, true};
const ZEVRulerViewer::Animation ZEVRulerViewer::kAnimerRuler{"_animerRuler", false, &ZEVRulerViewer::pasRuler, true};

double ZEVRulerViewer::Tranche::operator()(double& reste) const { return dernier ? tout(reste) : pas(reste, n); }

void ZEVRulerViewer::animer(std::uint64_t jeton, const Animation& a)
{
    if (!siTickValide(jeton))
        return;
    const float n = ticksRestants(a.dureeFixe ? kDureeFixe : duration_);
    // !(n > 1) also makes a NaN count the last tick. Example: a 1.5 s animation ticked at 1.48 s
    // gives n ≈ 0.67, so this tick takes every remainder and ends the move.
    const Tranche t{n, !(n > 1)};
    (this->*a.pas)(t);
    // A context edge the animation takes past an end stops there, with the sound of the ends once.
    if (tenirLeContexte(curseurEnDeplacement_) && !std::exchange(siBoutDitDansLAnimation_, true))
        Sound::shared().play(QStringLiteral("Tink"));
    // The last tick returns before displayRuler; ending the move redraws the ruler.
    if (t.dernier) {
        userTermineDeplacementCurseur();
        return;
    }
    // A tick that ended the move itself (through a participant) schedules nothing more.
    if (siTickValide(jeton))
        Scheduler::shared().perform(this, a.nom, kPeriode, [this, &a, jeton] { animer(jeton, a); }, a.commonModes);
    displayRuler();
}

void ZEVRulerViewer::pasCurseurToDate(const Tranche& t)
{
    // Example: target 1000, cursor at 900, 50 ticks left: the cursor moves 2.
    KELICurseur* c = curseurEnDeplacement_;
    // The part left is measured again at every tick: the cursor may follow the clock meanwhile.
    double reste = c ? cOffset_ - c->now() : 0.0;
    const double s = t(reste);
    if (c)
        c->decalerCurseur(decalageBorne(c, s, true));
}

void ZEVRulerViewer::pasCurseurEtRuler(const Tranche& t)
{
    KELICurseur* c = curseurEnDeplacement_;
    double reste = c ? cOffset_ - c->now() : 0.0;
    // The clamped step is applied both to the ruler's edges and to the cursor, so the two stay
    // together. Without a cursor the remainder is 0, and nothing moves.
    const double s = c ? decalageBorne(c, t(reste), true) : t(reste);
    decalerRuler(s, s);
    if (c)
        c->decalerCurseur(s);
}

void ZEVRulerViewer::pasCurseurEtContexteIn(const Tranche& t)
{
    // Both remainders are consumed even when there is no moving cursor.
    const double c = t(cOffsetTemp_);
    const double in = t(cOffsetInTemp_);
    if (KELICurseur* k = curseurEnDeplacement_) {
        k->decalerCurseur(decalageBorne(k, c, true));
        k->decalerContexteIn(in);
    }
}

void ZEVRulerViewer::pasNow(const Tranche& t)
{
    // All four remainders advance on the same Tranche, so they reach their totals on the same last
    // tick.
    const double rIn = t(rOffsetInTemp_);
    const double rOut = t(rOffsetOutTemp_);
    const double cIn = t(cOffsetInTemp_);
    const double cOut = t(cOffsetOutTemp_);
    decalerRuler(rIn, rOut);
    if (KELICurseur* k = curseurEnDeplacement_) {
        k->decalerContexteIn(cIn);
        k->decalerContexteOut(cOut);
    }
}

void ZEVRulerViewer::pasSearch(const Tranche& t)
{
    KELICurseur* k = curseurEnDeplacement_;
    // The cursor's remainder is measured again from its current place, while the edge and ruler
    // remainders are fixed deltas.
    double reste = k ? cOffset_ - k->now() : 0.0;
    const double c = t(reste);
    const double cIn = t(cOffsetInTemp_);
    const double rIn = t(rOffsetInTemp_);
    const double rOut = t(rOffsetOutTemp_);
    if (k) {
        k->decalerCurseur(decalageBorne(k, c, true));
        k->decalerContexteIn(cIn);
    }
    decalerRuler(rIn, rOut);
}

void ZEVRulerViewer::pasRuler(const Tranche& t)
{
    decalerRuler(t(rOffsetInTemp_), t(rOffsetOutTemp_));
    // Only the last tick marks the strip's click position.
    if (t.dernier)
        tlineView_->setClickPositionForDisplay(10);
}

// ---------------------------------------------------------------------------------------------
// The zooms

std::pair<KELDate, KELDate> ZEVRulerViewer::plageVisible() const
{
    // The visible range as it is now. The axis holds it as of the last redraw, which at rest comes
    // a third of a point of the clock later: for a year's span, hours. A zoom from there to an hour
    // would land that far off its hour.
    if (tlContexte_)
        return {tlContexte_->nowIn(), tlContexte_->nowOut()};
    // Without a context, the axis' range as of the last redraw is used.
    return {tlineType_->inDate(), tlineType_->outDate()};
}

std::pair<double, double> ZEVRulerViewer::partDuRuler(KELICurseur* now, double dIn, double dOut) const
{
    const auto [a, b] = plageVisible();
    // The deltas come from the Now cursor's edges measured against the visible range, even when
    // another cursor is being zoomed.
    return regleProportionnelle(now->nowIn(), now->nowOut(), dIn, dOut, a, b);
}

bool ZEVRulerViewer::preparerZoom(KELICurseur* curseur)
{
    // Refused while a move runs, and for a null cursor.
    if (!curseur || !siAccepteDeplacement())
        return false;
    // The animations move the moving cursor: the zoomed cursor becomes it, as it does when it is
    // made active. The timeline's zooms move the visible range alone.
    if (curseur != tlCurseur_)
        curseurEnDeplacement_ = curseur;
    return true;
}

void ZEVRulerViewer::marquer(KELICurseur* curseur, int code)
{
    if (ZEVTlineCurseurViewServices* v = curseurViewForCurseur(curseur))
        v->setClickPositionForDisplay(code);
    rulerViewbar_->setClickPositionForDisplay(code);
}

// Tags below 301 act on the active cursor; tags from 301 on act on the timeline cursor.
KELICurseur* ZEVRulerViewer::curseurForMenuTag(int tag) const { return tag < 301 ? space_.actifCurseur() : tlCurseur_; }

void ZEVRulerViewer::userZoom(ZEVZoomFamille famille, ZEVZoomUnite unite, KELICurseur* k)
{
    if (!k || !siAccepteDeplacement() || !tlContexte_)
        return;
    KELICurseur* now = space_.nowCurseur();
    const bool siNow = k == now;
    const bool siSearch = k == space_.searchCurseur();
    const bool siTimeline = k == tlCurseur_;
    // The timeline's zooms take the moment of the active cursor, the others that of their cursor.
    KELICurseur* moment = siTimeline ? space_.actifCurseur() : k;
    if (!moment)
        return;
    const double t = moment->now();
    // With Ctrl held or the Ruler button on, the visible range gets no deltas.
    const bool rulerFixe = siCommande() || rulerViewbar_->stateOfRulerButton();
    auto part = [&](double dIn, double dOut) {
        return rulerFixe ? std::pair<double, double>{0.0, 0.0} : partDuRuler(now, dIn, dOut);
    };

    switch (famille) {
    case ZEVZoomFamille::This: {
        const std::optional<ZEVPeriode> p = periodeContenant(unite, t);
        // Only the Now, Search and timeline cursors zoom to This; for any other cursor nothing
        // happens.
        if (!p || !(siNow || siSearch || siTimeline) || !preparerZoom(k))
            return;
        if (siTimeline) {
            tlineView_->setClickPositionForDisplay(4);
            rulerViewbar_->setClickPositionForDisplay(9);
            const auto [a, b] = plageVisible();
            // The deltas bring the visible edges a..b onto the period's start and end.
            userAnimeRuler(kDureeFixe, p->debut - a, p->fin - b);
        } else if (siNow) {
            const double dIn = p->debut - k->nowIn();
            const double dOut = p->fin - k->nowOut();
            const auto r = part(dIn, dOut);
            marquer(k, 4);
            userAnimeNow(kDureeFixe, dIn, dOut, r.first, r.second);
        } else {
            marquer(k, 4);
            // The last period's end lies past the last moment: the cursor stops there.
            const KELDate fin = dateBornee(p->fin);
            // The cursor moves by fin − t. The in-edge's delta is chosen so that, with the cursor
            // carrying its edge by that shift, the edge ends on the period's start: nowIn + (fin −
            // t) − ((fin − debut) − (t − nowIn)) = debut.
            userAnimeCurseurOffset(fin - t, (fin - p->debut) - (t - k->nowIn()));
        }
        return;
    }
    case ZEVZoomFamille::Next: {
        const std::optional<KELDate> cible = dateDecalee(unite, t, 1);
        // Next is only for the Now and timeline cursors. The out-edge goes to t shifted one unit
        // forward.
        if (!cible || !(siNow || siTimeline) || !preparerZoom(k))
            return;
        if (siTimeline) {
            tlineView_->setClickPositionForDisplay(1);
            rulerViewbar_->setClickPositionForDisplay(8);
            // Only the visible out-edge moves; the in-edge stays.
            userAnimeRuler(kDureeFixe, 0, *cible - tlContexte_->nowOut());
        } else {
            const double dOut = *cible - k->nowOut();
            const auto r = part(0, dOut);
            marquer(k, 1);
            userAnimeNow(kDureeFixe, 0, dOut, r.first, r.second);
        }
        return;
    }
    case ZEVZoomFamille::Prev: {
        const std::optional<KELDate> cible = dateDecalee(unite, t, -1);
        // Prev also serves the Search cursor; only the Now cursor's zoom carries the ruler.
        if (!cible || !preparerZoom(k))
            return;
        if (siTimeline) {
            tlineView_->setClickPositionForDisplay(0);
            rulerViewbar_->setClickPositionForDisplay(7);
            userAnimeRuler(kDureeFixe, *cible - tlContexte_->nowIn(), 0);
            return;
        }
        const double dIn = *cible - k->nowIn();
        const auto r = siNow ? part(dIn, 0) : std::pair<double, double>{0.0, 0.0};
        marquer(k, 0);
        userAnimeNow(kDureeFixe, dIn, 0, r.first, r.second);
        return;
    }
    }
}

void ZEVRulerViewer::userZoomPrevZero(KELICurseur* k)
{
    if (k == tlCurseur_ || !preparerZoom(k))
        return;
    // Example: cursor at 1000, in-edge at 400: the delta of 600 brings the edge onto the cursor.
    const double dIn = k->now() - k->nowIn();
    const auto r = k == space_.nowCurseur() ? partDuRuler(k, dIn, 0) : std::pair<double, double>{0.0, 0.0};
    marquer(k, 0);
    userAnimeNow(kDureeFixe, dIn, 0, r.first, r.second);
}

void ZEVRulerViewer::userPrevZero(KELICurseur* k)
{
    if (k == tlCurseur_ || !preparerZoom(k))
        return;
    const double dIn = k->now() - k->nowIn();
    auto r = k == space_.nowCurseur() ? partDuRuler(k, dIn, 0) : std::pair<double, double>{0.0, 0.0};
    // Out-of-range ruler deltas are dropped before the move starts; the edge still moves.
    if (!siRulerAdmis("userPrevZero", r.first, r.second))
        r = {0.0, 0.0};
    // This start is checked even though preparerZoom just found no move running.
    if (!userInitieDeplacementCurseur())
        return;
    decalerRuler(r.first, r.second);
    k->placeToi();
    k->decalerContexteIn(dIn);
    userTermineDeplacementCurseur();
}

} // namespace tallomer
