/*
 * Draws the Now and Search cursor views on the timeline strip, hit-tests them, opens their context
 * menus and keeps track of which target owns a press. Each drawing starts with calculerGeometrie,
 * which turns the cursor's in, now and out dates into strip columns and rectangles; later
 * hit-tests and menus read those rectangles, so they always reflect the last drawing.
 * clickPositionForDisplay_ chooses the highlight that drawCurseurView paints: a menu sets it when
 * it opens, and it is cleared when the menu closes without a choice. Cursor and context moves run
 * inside the viewer's initiate and terminate pair, and a move is dropped when the viewer refuses
 * it.
 */
#include "ruler/ZEVTlineCurseurView.h"

#include "look/KELSharedResources.h"
#include "engine/KELICurseur.h"
#include "widgets/ZEVPathArc.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "ruler/ZEVTlineView.h"
#include "runtime/Log.h"
#include "space/ZEVSpaceController.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tallomer {

namespace {

// Rectangles hold their left and bottom edges, not their right and top ones.
bool contient(const QRectF& r, const QPointF& p)
{
    // The test is half-open: a rectangle at x 196 with width 8 holds x 196 but not x 204, so two
    // rectangles that touch never both claim the point on their shared edge.
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

// The mid grey that fills the bands and handle of an inactive Search view.
QColor gris() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }

// (x, y) is the corner of the bounding square, so the centre lies at x + diametre/2, y +
// diametre/2.
void cercle(QPainter& p, double x, double y, double diametre, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(x, y, diametre, diametre));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The owner of the press

ZEVTlineMouseTarget::~ZEVTlineMouseTarget()
{
    // The owner is cleared only when it is this target, so a dying view never takes away another
    // view's press.
    if (owner_ == this)
        owner_ = nullptr;
}

// Stores the viewer's current move number only when the move was granted; 0 means this press holds
// no move.
bool ZEVTlineMouseTarget::initierDeplacementPropre(ZEVRulerViewer& viewer)
{
    const bool accorde = viewer.userInitieDeplacementCurseur();
    deplacementPropre_ = accorde ? viewer.mouvementEnCours() : 0;
    return accorde;
}

bool ZEVTlineMouseTarget::siDeplacementPropre(const ZEVRulerViewer& viewer) const
{
    // A move someone else ended and replaced has a different number, so the press no longer counts
    // it as its own.
    return deplacementPropre_ != 0 && viewer.mouvementEnCours() == deplacementPropre_;
}

void ZEVTlineMouseTarget::terminerDeplacementPropre(ZEVRulerViewer& viewer)
{
    // Read before clearing, because siDeplacementPropre depends on the stored number.
    const bool mien = siDeplacementPropre(viewer);
    deplacementPropre_ = 0;
    if (mien)
        viewer.userTermineDeplacementCurseur();
}

bool ZEVTlineMouseTarget::passerAuProprietaire(QMouseEvent* event, bool release)
{
    ZEVTlineMouseTarget* o = owner_;
    // Without an owner, or when this target is the owner, the caller handles the event itself.
    if (!o || o == this)
        return false;
    if (release)
        o->mouseUp(event);
    else
        o->mouseDragged(event);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The base view

ZEVTlineCurseurView::ZEVTlineCurseurView(KELICurseur* curseur, ZEVTlineView& strip, ZEVRulerViewer& viewer)
    : curseur_(curseur), contexte_(curseur ? curseur->contexte() : nullptr), strip_(strip), viewer_(viewer)
{
    passeColor_ = QColor::fromRgbF(0.88f, 1.0f, 0.88f, 0.75f);
    futurColor_ = QColor::fromRgbF(0.88f, 0.88f, 1.0f, 0.75f);
    // The menus are built once here and live as long as the view.
    construireLesMenus();
}

ZEVTlineCurseurView::~ZEVTlineCurseurView() = default;

// A null cursor_ is never active, even when the viewer has no active cursor.
bool ZEVTlineCurseurView::siActif() const { return curseur_ && curseur_ == viewer_.actifCurseur(); }

ZEVFrontViewerServices* ZEVTlineCurseurView::front() const { return viewer_.spaceController().frontViewer(); }

const KELSharedResources& ZEVTlineCurseurView::resources() const
{
    return viewer_.spaceController().host().sharedResources();
}

ZEVRulerViewbarServices& ZEVTlineCurseurView::bar() const { return *viewer_.rulerViewbar(); }

void ZEVTlineCurseurView::terminerDeplacementCurseur()
{
    // Clears the press state so that the next drawing shows no highlight.
    clickPosition_ = kNone;
    clickPositionForDisplay_ = kNone;
    siMouseDragged_ = false;
    siCommandKey_ = false;
}

void ZEVTlineCurseurView::calculerGeometrie()
{
    ZEVTlineType* axe = strip_.tlineType();
    w_ = strip_.largeur();
    h_ = strip_.hauteur();
    // Maps a date to its relative coordinate times the width, floored to a whole point; for
    // example 0.25 on a width of 400 gives column 100. With no axis, every column is 0.
    auto x = [&](KELDate d) { return axe ? std::floor(axe->relativeCoordinateForDate(d) * w_) : 0.0; };
    xIn_ = curseur_ ? x(curseur_->nowIn()) : 0;
    xNow_ = curseur_ ? x(curseur_->now()) : 0;
    xOut_ = curseur_ ? x(curseur_->nowOut()) : 0;
    // The frame reaches kGripWidth beyond each end: xIn_ 100 and xOut_ 300 give x 86 with width
    // 228.
    frame_ = QRectF(xIn_ - kGripWidth, 0, xOut_ - xIn_ + 2 * kGripWidth, h_);
    // The handle is centred on the now column, so xNow_ 200 gives 196 to 204.
    curseurRect_ = QRectF(xNow_ - kHandleWidth / 2, 0, kHandleWidth, h_);
    // Runs last, because the bands need the columns and height computed above.
    calculerBandes();
}

int ZEVTlineCurseurView::clickPositionForEvent(QMouseEvent* event)
{
    // The scene position is kept as the origin that deltaT measures later drags from.
    locationInWindow_ = event->scenePosition();
    return clickPositionForPoint(pointDansLeStrip(locationInWindow_));
}

QPointF ZEVTlineCurseurView::pointDansLeStrip(const QPointF& windowPosition) const
{
    return strip_.pointDansLeStrip(windowPosition);
}

double ZEVTlineCurseurView::frameWidth() const { return strip_.largeur(); }

double ZEVTlineCurseurView::deltaT(QMouseEvent* event) const
{
    ZEVTlineType* axe = strip_.tlineType();
    const double w = strip_.largeur();
    // Strips narrower than 2 points return 0, which keeps the divisor w - 1 positive.
    if (!axe || w < 2)
        return 0.0;
    const double dx = pointDansLeStrip(event->scenePosition()).x() - pointDansLeStrip(locationInWindow_).x();
    // Points are scaled by the axis length over w - 1: dx 10 on a width of 401 with length 4000
    // gives 100.
    return dx * axe->lenght() / (w - 1);
}

std::optional<KELDate> ZEVTlineCurseurView::dateAtWindowX(double xw) const
{
    ZEVTlineType* axe = strip_.tlineType();
    const double f = frameWidth();
    if (!axe || f < 2)
        return std::nullopt;
    // x 0 maps to relative 0 and x f - 1 maps to relative 1.
    return axe->dateForRelativeCoordinate(xw / (f - 1));
}

void ZEVTlineCurseurView::arreterBouger()
{
    // Guards against calling userDesactiveBouger twice for the same move.
    if (!siBouger_)
        return;
    viewer_.userDesactiveBouger();
    siBouger_ = false;
}

template <class F>
void ZEVTlineCurseurView::dansUnMouvement(F what)
{
    // When the viewer refuses, `what` never runs and no redraw happens.
    if (!viewer_.userInitieDeplacementCurseur())
        return;
    what();
    // The ruler is redrawn while the move is still open and before it ends.
    viewer_.displayRuler();
    viewer_.userTermineDeplacementCurseur();
}

// The in-edge bracket: two quarter circles left of the in-edge, opening towards the context.
void ZEVTlineCurseurView::remplirBracketIn(QPainter& p, const QColor& colour) const
{
    const QRectF& b = beginRect_;
    // The radius is half of the grip's height less 2, so each quarter circle spans about half the
    // grip.
    const double r = (b.height() - 2) / 2;
    QPainterPath haut;
    haut.moveTo(b.x() + b.width(), b.height() - 1);
    addArcToPoint(haut, QPointF(b.x() + 1, b.height() - 1), QPointF(b.x() + 1, 0), r);
    QPainterPath bas;
    bas.moveTo(b.x() + b.width(), 1);
    addArcToPoint(bas, QPointF(b.x() + 1, 1), QPointF(b.x() + 1, b.height()), r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2));
    p.drawPath(haut);
    p.drawPath(bas);
    // The pen is left 1 point wide for any drawing that follows.
    p.setPen(QPen(colour, 1));
}

// ---------------------------------------------------------------------------------------------
// Menus

void ZEVTlineCurseurView::construireLesMenus()
{
    menuContexte_ = std::make_unique<QMenu>();
    menuContexteIn_ = std::make_unique<QMenu>();
    menuContexteOut_ = std::make_unique<QMenu>();
    QMenu* m = menuContexte_.get();
    // The lambda runs only when the item is triggered, after construction, so the call reaches the
    // derived view's menuZoomNow.
    QObject::connect(m->addAction(QStringLiteral("Go to Now")), &QAction::triggered, m, [this] { menuZoomNow(); });
    m->addSeparator();
    QAction* home = m->addAction(QStringLiteral("Home Time"));
    // The tags stored in the action data let the aboutToShow handler find these items again.
    home->setData(kTagHomeTime);
    QObject::connect(home, &QAction::triggered, m, [this] {
        // With no front viewer, the item does nothing.
        if (ZEVFrontViewerServices* f = front())
            f->menuHomeTime();
    });
    QAction* save = m->addAction(QStringLiteral("Save Home Time"));
    save->setData(kTagSaveHomeTime);
    QObject::connect(save, &QAction::triggered, m, [this] { viewer_.menuPresetSaveHome(); });

    // Each edge action runs inside dansUnMouvement, so it is silently ignored while another move
    // runs.
    QObject::connect(menuContexteIn_->addAction(QStringLiteral("Past Edge to the Cursor")), &QAction::triggered,
                     menuContexteIn_.get(), [this] { dansUnMouvement([this] { viewer_.userPlaceContexteInToZero(); }); });
    QObject::connect(menuContexteOut_->addAction(QStringLiteral("Future Edge to the Cursor")), &QAction::triggered,
                     menuContexteOut_.get(),
                     [this] { dansUnMouvement([this] { viewer_.userPlaceContexteOutToZero(); }); });

    for (QMenu* menu : {menuContexte_.get(), menuContexteIn_.get(), menuContexteOut_.get()}) {
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
            // Only the main menu holds the tagged items, and they are visible only for the Now
            // view.
            if (menu != menuContexte_.get())
                return;
            for (QAction* a : menu->actions())
                if (a->data().toInt() == kTagHomeTime || a->data().toInt() == kTagSaveHomeTime)
                    a->setVisible(siNow());
        });
        QObject::connect(menu, &QMenu::aboutToHide, menu, [this, menu] {
            // Closed without a choice: nothing is worked on any more.
            if (!menu->activeAction()) {
                clickPositionForDisplay_ = kNone;
                // update asks for a later repaint that drops the highlight.
                strip_.update();
            }
        });
    }
}

QMenu* ZEVTlineCurseurView::menuForEvent(QMouseEvent* event)
{
    // A menu ends the wheel's gesture at once.
    scrollWheelStop();
    if (!viewer_.siAccepteDeplacement())
        return nullptr;
    // An inactive view, or a region without a menu of its own, falls back to the strip's menu.
    if (!siActif())
        return strip_.menuForEvent(event);
    const MenuChoisi choix = menuForRegion(clickPositionForEvent(event));
    if (!choix.menu)
        return strip_.menuForEvent(event);
    // An empty highlight leaves the current highlight as it was, as the Search view's in-edge grip
    // does.
    if (choix.highlight)
        clickPositionForDisplay_ = *choix.highlight;
    // repaint draws synchronously, so the highlight shows before the menu opens.
    strip_.repaint();
    return choix.menu;
}

// ---------------------------------------------------------------------------------------------
// The Now view

ZEVTlineCurseurRecall::ZEVTlineCurseurRecall(KELICurseur* curseur, ZEVTlineView& strip, ZEVRulerViewer& viewer)
    : ZEVTlineCurseurView(curseur, strip, viewer)
{
    // Inactive bands are filled at alpha 0.3 rather than the active views' 0.75.
    passeUnactifColor_ = QColor::fromRgbF(0.88f, 1.0f, 0.88f, 0.3f);
    futurUnactifColor_ = QColor::fromRgbF(0.88f, 0.88f, 1.0f, 0.3f);
}

void ZEVTlineCurseurRecall::calculerBandes()
{
    passeRect_ = QRectF(xIn_, 0, xNow_ - xIn_, kBandHeight);
    // The extra point includes the out column: xNow_ 200 and xOut_ 300 give a width of 101.
    futurRect_ = QRectF(xNow_, 0, xOut_ - xNow_ + 1, kBandHeight);
    // The grips and needle line of an inactive view stay those of its last active drawing.
    if (!siActif())
        return;
    // The needle is 3 points wide, centred on the now column, and stops 3 points short of the
    // strip's top.
    curseurLine_ = QRectF(xNow_ - 1, 0, 3, h_ - 3);
    // The grips lie outside the context, left of xIn_ and right of xOut_, and are as tall as the
    // bands.
    beginRect_ = QRectF(xIn_ - kGripWidth, 0, kGripWidth, kBandHeight);
    endRect_ = QRectF(xOut_, 0, kGripWidth, kBandHeight);
}

int ZEVTlineCurseurRecall::clickPositionForPoint(const QPointF& p) const
{
    // The order of the tests sets priority: the full-height handle wins over the grips and bands
    // it overlaps, and the grips win over the bands.
    if (contient(curseurRect_, p))
        return kHandle;
    if (contient(beginRect_, p))
        return kInEdge;
    if (contient(endRect_, p))
        return kOutEdge;
    if (contient(passeRect_, p))
        return kPasseBand;
    if (contient(futurRect_, p))
        return kFuturBand;
    return kNone;
}

bool ZEVTlineCurseurRecall::siContainsPoint(const QPointF& windowPosition) const
{
    return contient(curseurRect_, pointDansLeStrip(windowPosition));
}

void ZEVTlineCurseurRecall::remplirBracketOut(QPainter& p, const QColor& colour) const
{
    const QRectF& e = endRect_;
    const double r = (e.height() - 2) / 2;
    const double coin = e.x() + e.width() - 1;
    QPainterPath haut;
    haut.moveTo(e.x(), e.height() - 1);
    addArcToPoint(haut, QPointF(coin, e.height() - 1), QPointF(coin, 0), r);
    QPainterPath bas;
    bas.moveTo(e.x(), 1);
    addArcToPoint(bas, QPointF(coin, 1), QPointF(coin, e.height()), r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2));
    p.drawPath(haut);
    p.drawPath(bas);
    p.setPen(QPen(colour, 1));
}

void ZEVTlineCurseurRecall::drawCurseurView(QPainter& p)
{
    // Geometry is recomputed first, so hit-tests after this drawing use these rectangles.
    calculerGeometrie();
    const KELSharedResources& r = resources();
    // An inactive view gets outlined, faintly filled bands and a 2-point now line, and skips the
    // highlight switch.
    if (!siActif()) {
        p.setPen(QPen(passeColor_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(passeRect_);
        p.fillRect(passeRect_, passeUnactifColor_);
        p.setPen(QPen(futurColor_, 1));
        p.drawRect(futurRect_);
        p.fillRect(futurRect_, futurUnactifColor_);
        p.fillRect(QRectF(xNow_ - 1, 0, 2, h_), r.nowCurseurColor());
        return;
    }
    const QColor& present = r.presentActifColor();
    const QColor& passe = r.passeActifColor();
    const QColor& futur = r.futurActifColor();
    const QRectF inBar(xIn_ - 2, 0, 5, h_), outBar(xOut_ - 2, 0, 5, h_);
    const QRectF inLine(xIn_, 0, 1, h_ - 3), outLine(xOut_, 0, 1, h_ - 3);
    // Highlight codes without a case here draw nothing.
    switch (clickPositionForDisplay_) {
    case kNone:
        p.fillRect(passeRect_, passeColor_);
        remplirBracketIn(p, passeColor_);
        p.fillRect(futurRect_, futurColor_);
        remplirBracketOut(p, futurColor_);
        break;
    case kInEdge:
        p.fillRect(passeRect_, present);
        p.fillRect(inBar, present);
        p.fillRect(inLine, Qt::black);
        p.fillRect(futurRect_, futur);
        break;
    case kOutEdge:
        p.fillRect(passeRect_, passe);
        p.fillRect(futurRect_, present);
        p.fillRect(outBar, present);
        p.fillRect(outLine, Qt::black);
        break;
    case kPasseBand:
    case kFuturBand:
    case kWholeContext:
        for (const QRectF& b : {passeRect_, inBar, futurRect_, outBar})
            p.fillRect(b, present);
        p.fillRect(inLine, Qt::black);
        p.fillRect(outLine, Qt::black);
        break;
    case kHandle:
        p.fillRect(passeRect_, passe);
        p.fillRect(inBar, passe);
        p.fillRect(futurRect_, futur);
        p.fillRect(outBar, futur);
        p.fillRect(inLine, Qt::black);
        p.fillRect(outLine, Qt::black);
        p.fillRect(curseurRect_, present);
        break;
    case kActiveColours:
        p.fillRect(passeRect_, passe);
        p.fillRect(futurRect_, futur);
        p.fillRect(curseurRect_, present);
        break;
    default:
        break;
    }
}

void ZEVTlineCurseurRecall::drawAiguille(QPainter& p)
{
    if (!siActif())
        return;
    const QColor& c = resources().curseurColor();
    p.fillRect(curseurLine_, c);
    // A circle of diameter 13 centred at xNow_ + 0.5, h_ - 8.5.
    cercle(p, xNow_ - 6, h_ - 15, 13, c);
}

ZEVTlineCurseurView::MenuChoisi ZEVTlineCurseurRecall::menuForRegion(int region)
{
    switch (region) {
    case kHandle:
        // The handle opens the main menu and highlights the whole context; each edge grip and its
        // band open that side's edge menu.
        return {menuContexte_.get(), kWholeContext};
    case kInEdge:
    case kPasseBand:
        return {menuContexteIn_.get(), kInEdge};
    case kOutEdge:
    case kFuturBand:
        return {menuContexteOut_.get(), kOutEdge};
    default:
        // An empty choice sends menuForEvent to the strip's menu.
        return {};
    }
}

void ZEVTlineCurseurRecall::menuZoomNow()
{
    // The highlight is set before the checks, so it stays set even when the animation does not
    // start.
    clickPositionForDisplay_ = kHandle;
    KELICurseur* tl = viewer_.tlCurseur();
    if (!tl || !curseur_ || !viewer_.siAccepteDeplacement())
        return;
    // The cursor is marked as moving before the animation starts.
    viewer_.setCurseurEnDeplacement(curseur_);
    // The cursor and the ruler both animate to the now of the viewer's tlCurseur.
    viewer_.userAnimeCurseurEtRulerToDate(tl->now());
}

// ---------------------------------------------------------------------------------------------
// The Search view

ZEVTlineCurseurSearch::ZEVTlineCurseurSearch(KELICurseur* curseur, ZEVTlineView& strip, ZEVRulerViewer& viewer)
    : ZEVTlineCurseurView(curseur, strip, viewer), nowCurseur_(viewer.nowCurseur())
{
}

double ZEVTlineCurseurSearch::facteurFin(double distanceFromTop, double windowHeight)
{
    // Written as !(h > 0) so that zero, negative and NaN heights all give 1.
    if (!(windowHeight > 0))
        return 1.0;
    const double v = std::fabs(distanceFromTop) / windowHeight;
    // The factor grows with the cube of the distance ratio: 0 gives 1, 0.5 gives 38.5 and a full
    // height gives 301.
    return 1.0 + 300.0 * v * v * v;
}

void ZEVTlineCurseurSearch::calculerBandes()
{
    // The Search view sets only the past band and its in-edge grip; futurRect_ and endRect_ are
    // never assigned here.
    passeRect_ = QRectF(xIn_, 0, xNow_ - xIn_, kBandHeight);
    if (!siActif())
        return;
    beginRect_ = QRectF(xIn_ - kGripWidth, 0, kGripWidth, kBandHeight);
    // The needle line is a single point wide at the now column.
    curseurLine_ = QRectF(xNow_, 0, 1, h_ - 3);
}

int ZEVTlineCurseurSearch::clickPositionForPoint(const QPointF& p) const
{
    if (contient(curseurRect_, p))
        return kHandle;
    if (contient(beginRect_, p))
        return kInEdge;
    // The past band answers kWholeContext, which the menu and the highlight treat as the whole
    // context.
    if (contient(passeRect_, p))
        return kWholeContext;
    return kNone;
}

void ZEVTlineCurseurSearch::drawCurseurView(QPainter& p)
{
    calculerGeometrie();
    if (!siActif()) {
        p.fillRect(passeRect_, gris());
        p.fillRect(curseurRect_, gris());
        return;
    }
    const QColor& present = resources().presentActifColor();
    // Here the in-edge bar and line are 14 and 17 points shorter than the strip.
    const QRectF inBar(xIn_ - 2, 0, 5, h_ - 14), inLine(xIn_, 0, 1, h_ - 17);
    switch (clickPositionForDisplay_) {
    case kNone:
        p.fillRect(passeRect_, passeColor_);
        remplirBracketIn(p, passeColor_);
        break;
    case kInEdge:
        p.fillRect(passeRect_, present);
        p.fillRect(inBar, present);
        p.fillRect(inLine, Qt::black);
        break;
    case kWholeContext:
    case kHandle:
        p.fillRect(passeRect_, present);
        p.fillRect(inBar, present);
        // A 5-point column centred on the now column and 3 points short of the top.
        p.fillRect(QRectF(xNow_ - 2, 0, 5, h_ - 3), present);
        p.fillRect(inLine, Qt::black);
        break;
    default:
        break;
    }
}

void ZEVTlineCurseurSearch::drawAiguille(QPainter& p)
{
    if (!siActif())
        return;
    const KELSharedResources& r = resources();
    if (clickPositionForDisplay_ == kWholeContext || clickPositionForDisplay_ == kHandle)
        cercle(p, xNow_ - 7, h_ - 16, 15, r.presentActifColor());
    p.fillRect(curseurLine_, r.curseurColor());
    cercle(p, xNow_ - 5, h_ - 14, 11, r.curseurColor());
}

ZEVTlineCurseurView::MenuChoisi ZEVTlineCurseurSearch::menuForRegion(int region)
{
    switch (region) {
    case kHandle:
        return {menuContexte_.get(), kHandle};
    case kInEdge:
        // The in-edge grip opens the edge menu without changing the highlight; the past band opens
        // the same menu and highlights the in-edge.
        return {menuContexteIn_.get(), std::nullopt};
    case kWholeContext:
        return {menuContexteIn_.get(), kInEdge};
    default:
        return {};
    }
}

void ZEVTlineCurseurSearch::menuZoomNow()
{
    clickPositionForDisplay_ = kHandle;
    KELICurseur* tl = viewer_.tlCurseur();
    if (!tl || !curseur_ || !viewer_.siAccepteDeplacement())
        return;
    viewer_.setCurseurEnDeplacement(curseur_);
    // Unlike the Now view, only the cursor animates; the visible range stays where it is.
    viewer_.userAnimeCurseurToDate(tl->now());
}

} // namespace tallomer
