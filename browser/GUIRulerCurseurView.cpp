// What the two cursor views of a browser date strip share: where their parts lie, the wheel on
// the window's edges, the steps, and the zoom menus.

#include "browser/GUIRulerCurseurView.h"

#include "engine/KELICurseur.h"
#include "platform/Events.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerViewer.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace tallomer {

namespace {
// Key of the pending wheel stop. rearmer and scrollWheelStop cancel under this key, so each view
// has at most one stop waiting.
constexpr const char* kStop = "scrollWheelStop";
}

// The reader is a static function returned by reference, so it can be swapped for another.
// flagsActuels falls back to no modifiers when it is empty.
std::function<Qt::KeyboardModifiers()>& GUIRulerCurseurView::lectureModificateurs()
{
    static std::function<Qt::KeyboardModifiers()> f = [] { return QGuiApplication::queryKeyboardModifiers(); };
    return f;
}

// The context is taken from the cursor once, here. A null cursor leaves it null.
GUIRulerCurseurView::GUIRulerCurseurView(KELICurseur* curseur, GUIRulerView* rulerView,
                                         GUIRulerViewerDelegate* delegate)
    : curseur_(curseur), contexte_(curseur ? curseur->contexte() : nullptr), rulerView_(rulerView),
      delegate_(delegate)
{
    construireLesMenus();
}

GUIRulerCurseurView::~GUIRulerCurseurView() = default;

// Maps the in, now and out dates to x through the ruler type, scaled by width minus one. For
// example, a width of 601 gives P 600, and a now at relative 0.5 gives xNow_ 300. Without a type
// or a cursor the earlier rects stay as they were. The edge handles exist only while this cursor
// is the active one. Search views have no future part and no end handle.
void GUIRulerCurseurView::calculerGeometrie()
{
    GUIRulerType* type = rulerView_ ? rulerView_->rulerType() : nullptr;
    if (!type || !curseur_)
        return;
    const double P = rulerView_->width() - 1;
    h_ = rulerView_->height();
    xIn_ = type->relativeCoordinateForDate(curseur_->nowIn()) * P;
    xNow_ = type->relativeCoordinateForDate(curseur_->now()) * P;
    xOut_ = type->relativeCoordinateForDate(curseur_->nowOut()) * P;
    const bool search = dynamic_cast<GUIRulerCurseurSearch*>(this) != nullptr;
    const double bande = search ? GUIRulerCurseurSearch::kBande : GUIRulerCurseurRecall::kBande;
    frame_ = QRectF(xIn_ - 10, 0, xOut_ - xIn_ + 20, h_);
    curseurRect_ = QRectF(xNow_ - 4, 0, 8, h_);
    passeRect_ = QRectF(xIn_, 0, xNow_ - xIn_, bande);
    const bool actif = siActif();
    beginRect_ = actif ? QRectF(xIn_ - 10, 1, 10, bande - 2) : QRectF();
    if (search) {
        futurRect_ = endRect_ = QRectF();
    } else {
        futurRect_ = QRectF(xNow_, 0, xOut_ - xNow_, bande);
        endRect_ = actif ? QRectF(xOut_, 1, 10, bande - 2) : QRectF();
    }
}

// The press location is stored before anything else, so deltaT later measures from this press.
int GUIRulerCurseurView::clickPositionForEvent(QMouseEvent* event)
{
    locationInWindow_ = event->globalPosition();
    calculerGeometrie();
    if (!rulerView_)
        return kRien;
    return clickPositionForPoint(rulerView_->versHaut(rulerView_->mapFromGlobal(event->globalPosition())));
}

void GUIRulerCurseurView::terminerDeplacementCurseur()
{
    clickPosition_ = clickPositionForDisplay_ = kRien;
    siMouseDragged_ = false;
}

// ---- what the moves are measured with ----

bool GUIRulerCurseurView::siActif() const { return delegate_ && delegate_->actifCurseur() == curseur_; }

// Without a delegate the ratio is 0, so steps and wheel moves come out as zero.
double GUIRulerCurseurView::ratio() const { return delegate_ ? delegate_->rulerRatio() : 0.0; }

double GUIRulerCurseurView::spanDuRuler() const
{
    GUIRulerType* type = rulerView_ ? rulerView_->rulerType() : nullptr;
    return type ? type->outDate() - type->inDate() : 0.0;
}

double GUIRulerCurseurView::debutDuRuler() const
{
    GUIRulerType* type = rulerView_ ? rulerView_->rulerType() : nullptr;
    return type ? type->inDate() : 0.0;
}

// For example, a span of 3600 s over a width of 601 (P 600) gives 6 s per point. A width of 1 or
// less gives 0.
double GUIRulerCurseurView::secondesParPoint() const
{
    const double P = rulerView_ ? rulerView_->width() - 1 : 0;
    return P > 0 ? spanDuRuler() / P : 0.0;
}

// For example, a horizontal move of 10 points at 6 s per point gives 60 s.
double GUIRulerCurseurView::deltaT(QMouseEvent* event) const
{
    return (event->globalPosition().x() - locationInWindow_.x()) * secondesParPoint();
}

void GUIRulerCurseurView::stockerLocation(QMouseEvent* event) { locationInWindow_ = event->globalPosition(); }

// Only the first call of a drag acts. premiereLocation_ keeps where the drag began.
void GUIRulerCurseurView::commencerLeGlisser(QMouseEvent* event, int code)
{
    if (siMouseDragged_)
        return;
    siMouseDragged_ = true;
    // A drag from a press on this view counts from the press, so that its first event moves too;
    // one handed over by the strip starts where it is.
    if (!siInitieDeplacement_)
        stockerLocation(event);
    premiereLocation_ = locationInWindow_;
    clickPositionForDisplay_ = code;
}

std::uint32_t GUIRulerCurseurView::flagsActuels() const
{
    return events::modifierFlags(lectureModificateurs() ? lectureModificateurs()() : Qt::NoModifier);
}

GUIRulerCurseurView::Roue GUIRulerCurseurView::roue(QWheelEvent* event) const
{
    const events::WheelDeltas d = events::wheelDeltas(*event);
    Roue r;
    r.dx = d.x;
    r.dy = d.y;
    r.flags = events::modifierFlags(event->modifiers());
    if (rulerView_)
        r.point = rulerView_->versHaut(event->position());
    return r;
}

// When the ruler is the window, the move is accepted without asking the delegate. Without a
// delegate it is refused, and callers then stop the wheel move.
bool GUIRulerCurseurView::suivreRuler(double in, double out)
{
    if (!delegate_)
        return false;
    if (delegate_->siRulerEstLaFenetre())
        return true;
    return delegate_->userPlaceRulerOffsetIn(in, out);
}

// Keeps the cursor from moving below its parent's offset. For example, with the parent at 100 and
// this cursor at 150, the floor is -50, so a d of -80 becomes -50.
double GUIRulerCurseurView::limiteParLeParent(double d) const
{
    KELICurseur* sup = curseur_ ? curseur_->curseurSup() : nullptr;
    if (!sup)
        return d;
    const double plancher = sup->offsetDouble() - curseur_->offsetDouble();
    return std::max(d, plancher);
}

void GUIRulerCurseurView::redessiner() const
{
    if (rulerView_)
        rulerView_->update();
}

// Tells the delegate only once, on the change from moving to still.
void GUIRulerCurseurView::arreterBouger()
{
    if (!siBouger_)
        return;
    siBouger_ = false;
    if (delegate_)
        delegate_->userDesactiveBouger();
}

// ---- the wheel on the edges ----

bool GUIRulerCurseurView::commencerRoue()
{
    // The first wheel event of a move asks the delegate to start a cursor move. Later events pass
    // while the flag is set, until scrollWheelStop clears it.
    if (siInitieSrollWheel_)
        return true;
    if (!delegate_ || !delegate_->userInitieDeplacementCurseur())
        return false;
    siInitieSrollWheel_ = true;
    return true;
}

// Cancelling first pushes the stop back, so it fires kArretRoue after the last wheel event rather
// than the first.
void GUIRulerCurseurView::rearmer()
{
    Scheduler::shared().cancel(this, kStop);
    Scheduler::shared().perform(this, kStop, kArretRoue, [this] { scrollWheelStop(); }, true);
}

// The guard makes userTermineDeplacementCurseur run once for each move that was started.
void GUIRulerCurseurView::scrollWheelStop()
{
    if (!siInitieSrollWheel_)
        return;
    Scheduler::shared().cancel(this, kStop);
    siInitieSrollWheel_ = false;
    if (delegate_)
        delegate_->userTermineDeplacementCurseur();
}

// The step is d = ratio × dy × 10; for example, ratio 2 and dy 3 give 60. pasDeBord weighs it
// against the ruler span R, the window width W and the gap from now to the moving edge. A Zero
// result only re-arms the stop, and any result other than Pas is ignored. With Option the window
// slides; otherwise it is rescaled from that edge.
void GUIRulerCurseurView::pasDeBordRoue(ZEVBord bord, const Roue& r)
{
    if (!curseur_ || !delegate_)
        return;
    const double d = ratio() * r.dy * 10;
    const double R = spanDuRuler();
    const double W = curseur_->nowOut() - curseur_->nowIn();
    const double ecart = bord == ZEVBord::In ? curseur_->now() - curseur_->nowIn() : curseur_->nowOut() - curseur_->now();
    const ZEVPasDeBord p = pasDeBord(bord, d, R, W, ecart);
    if (p.issue == ZEVPasDeBord::Issue::Zero) {
        // A pause of the fingers keeps the move alive.
        if (siInitieSrollWheel_)
            rearmer();
        return;
    }
    if (p.issue != ZEVPasDeBord::Issue::Pas)
        return;
    if (p.coupe)
        Sound::shared().play(QStringLiteral("Tink"));
    if (!commencerRoue())
        return;
    clickPositionForDisplay_ = bord == ZEVBord::In ? kDebut : kFin;
    const ZEVDecalage g = events::hasFlag(r.flags, keys::kOptionFlag)
                              ? glisser(p.e)
                              : reechelonner(bord, p.e, p.r, curseur_->nowIn() - debutDuRuler(), R);
    // The pending stop is cancelled while the step runs, so it cannot end the move midway. rearmer
    // sets it again at the end.
    Scheduler::shared().cancel(this, kStop);
    if (!suivreRuler(g.in, g.out)) {
        scrollWheelStop();
        return;
    }
    if (bord == ZEVBord::In)
        delegate_->userPlaceContexteIn(p.e);
    else
        delegate_->userPlaceContexteOut(p.e);
    delegate_->displayRuler();
    redessiner();
    rearmer();
}

void GUIRulerCurseurView::scrollWheelContexteInWithEvent(QWheelEvent* event) { pasDeBordRoue(ZEVBord::In, roue(event)); }

void GUIRulerCurseurView::scrollWheelContexteOutWithEvent(QWheelEvent* event) { pasDeBordRoue(ZEVBord::Out, roue(event)); }

// The wheel sign is reversed here. With Option, the ruler's two ends share d by the pointer's
// place. For example, x 150 on a width of 601 gives m 0.25, so a d of 40 moves in by 10 and out by
// -30. With Command, the ruler splits d around now the same way, and the context changes only if
// the ruler accepted.
void GUIRulerCurseurView::scrollWheelContexteWithEvent(QWheelEvent* event)
{
    GUIRulerType* type = rulerView_ ? rulerView_->rulerType() : nullptr;
    if (!type || !curseur_ || !delegate_)
        return;
    const Roue r = roue(event);
    const double d = ratio() * r.dy * -10;
    const double W = rulerView_->width();
    const ZEVPasDuContexte p =
        pasDuContexte(d, W, type->relativeCoordinateForDate(curseur_->now()),
                      type->relativeCoordinateForDate(curseur_->nowIn()),
                      type->relativeCoordinateForDate(curseur_->nowOut()), curseur_->nowOut() - curseur_->nowIn());
    if (!p.pris)
        return;
    if (!commencerRoue())
        return;
    clickPositionForDisplay_ = kFenetre;
    Scheduler::shared().cancel(this, kStop);
    const bool option = events::hasFlag(r.flags, keys::kOptionFlag);
    const bool commande = events::hasFlag(r.flags, keys::kCommandFlag);
    bool ok = true;
    if (option) {
        const double P = W - 1;
        const double m = P > 0 ? r.point.x() / P : 0.0;
        ok = delegate_->userPlaceRulerOffsetIn(m * d, -(1 - m) * d);
    } else {
        if (commande) {
            const double rc = type->relativeCoordinateForDate(curseur_->now());
            ok = suivreRuler(rc * d, -(1 - rc) * d);
        }
        if (ok) {
            delegate_->userPlaceContexteIn(p.in);
            delegate_->userPlaceContexteOut(p.out);
        }
    }
    if (!ok) {
        scrollWheelStop();
        return;
    }
    delegate_->displayRuler();
    redessiner();
    rearmer();
}

// ---- steps ----

void GUIRulerCurseurView::bougerCurseurAGauche()
{
    // The step is kPas × ratio, bounded by decalageBorne before the cursor is shifted.
    if (curseur_)
        curseur_->decalerCurseur(ZEVRulerViewer::decalageBorne(curseur_, -kPas * ratio()));
}

void GUIRulerCurseurView::bougerCurseurADroite()
{
    if (curseur_)
        curseur_->decalerCurseur(ZEVRulerViewer::decalageBorne(curseur_, kPas * ratio()));
}

// ---- menus ----

void GUIRulerCurseurView::menuZoom(ZEVZoomFamille famille, ZEVZoomUnite unite)
{
    if (delegate_)
        delegate_->userZoom(famille, unite, curseur_);
}

// When the menu hides with an active action, the highlight is left alone. Otherwise the display
// code is cleared and the strip redrawn.
void GUIRulerCurseurView::menuDidClose(QMenu* menu)
{
    if (menu && menu->activeAction())
        return;
    clickPositionForDisplay_ = kRien;
    redessiner();
}

// Builds four menus, each opening with Now. The cursor menu has the This group. The context menu
// has This, Prev and Next. The in-edge menu has Prev, and the out-edge menu has Next.
void GUIRulerCurseurView::construireLesMenus()
{
    struct Item {
        const char* titre;
        ZEVZoomUnite unite;
    };
    static const Item kThis[] = {{"This Minute", ZEVZoomUnite::Minute}, {"This Hour", ZEVZoomUnite::Heure},
                                 {"This Day", ZEVZoomUnite::Jour},       {"This Week", ZEVZoomUnite::Semaine},
                                 {"This Month", ZEVZoomUnite::Mois},     {"This Quarter", ZEVZoomUnite::Trimestre},
                                 {"This Year", ZEVZoomUnite::Annee}};
    static const Item kPrev[] = {{"Prev Minute", ZEVZoomUnite::Minute},   {"Prev Hour", ZEVZoomUnite::Heure},
                                 {"Prev Day", ZEVZoomUnite::Jour},         {"Prev Week", ZEVZoomUnite::Semaine},
                                 {"Prev Month", ZEVZoomUnite::Mois},       {"Prev 6 Months", ZEVZoomUnite::SixMois},
                                 {"Prev Year", ZEVZoomUnite::Annee}};
    static const Item kNext[] = {{"Next Minute", ZEVZoomUnite::Minute},   {"Next Hour", ZEVZoomUnite::Heure},
                                 {"Next Day", ZEVZoomUnite::Jour},         {"Next Week", ZEVZoomUnite::Semaine},
                                 {"Next Month", ZEVZoomUnite::Mois},       {"Next 6 Months", ZEVZoomUnite::SixMois},
                                 {"Next Year", ZEVZoomUnite::Annee}};
    auto nouveau = [this](bool now) {
        auto m = std::make_unique<QMenu>();
        if (now)
            QObject::connect(m->addAction(QStringLiteral("Now")), &QAction::triggered, [this] { menuZoomNow(); });
        QMenu* brut = m.get();
        QObject::connect(brut, &QMenu::aboutToHide, [this, brut] { menuDidClose(brut); });
        return m;
    };
    // Each group is set off by a separator. Its actions call menuZoom with the group's family and
    // the item's unit.
    auto ajouter = [this](QMenu* m, ZEVZoomFamille famille, const auto& items) {
        m->addSeparator();
        for (const Item& i : items) {
            const ZEVZoomUnite unite = i.unite;
            QObject::connect(m->addAction(QString::fromLatin1(i.titre)), &QAction::triggered,
                             [this, famille, unite] { menuZoom(famille, unite); });
        }
    };
    menuCurseur_ = nouveau(true);
    ajouter(menuCurseur_.get(), ZEVZoomFamille::This, kThis);
    menuContexte_ = nouveau(true);
    ajouter(menuContexte_.get(), ZEVZoomFamille::This, kThis);
    ajouter(menuContexte_.get(), ZEVZoomFamille::Prev, kPrev);
    ajouter(menuContexte_.get(), ZEVZoomFamille::Next, kNext);
    menuContexteIn_ = nouveau(true);
    ajouter(menuContexteIn_.get(), ZEVZoomFamille::Prev, kPrev);
    menuContexteOut_ = nouveau(true);
    ajouter(menuContexteOut_.get(), ZEVZoomFamille::Next, kNext);
}

} // namespace tallomer
