/*
 * Paints the front layer over the desk canvas: link lines and their rings, a link drag's band, the
 * lasso and the Space's frame. All of it is clipped to the front area below the header views. The
 * view also reads canvas events first: it selects link lines and opens their menu, and turns
 * presses on the desk background into cursor moves, step-backs and starts. Points arrive y-down
 * from the viewport and are flipped by yUp and yDown for the y-up model. Repaints are narrowed to
 * the lasso's changed region, the moving frame band, or links only. setSiMouseDownInDeskView arms
 * two Scheduler timers, and the flags those timers set decide what later moves and the release do.
 */
#include "front/ZEVFrontView.h"

#include "look/KELSharedResources.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontViewer.h"
#include "objects/view/ZEVConnectingView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemConnexion.h"
#include "platform/KeyLayout.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

#include <QGuiApplication>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace tallomer {

namespace {
// Scheduler keys of the short-press and long-press timers, so that a drag, release or double click
// can cancel them.
constexpr char kCourt[] = "_mouseDownCourt";
constexpr char kLong[] = "_mouseDownLong";
// The ruler bar's highlight of the whole window of the cursor that the press moves.
constexpr int kClickWholeWindow = 4;
// The lasso's strokes reach this far out of its frame (half the widest pen, 5, and a point of
// antialiasing), and it draws otherwise than its even fill only this far within (its largest
// corner, 16, and its strokes).
constexpr double kLassoOutward = 4;
constexpr double kLassoInward = 20;
// How far below the front area's top edge the Space's frame changes with it: its inner corners
// end 8.5 points below, its outer ones 7, and antialiasing reaches a point further.
constexpr double kCadreReach = 12;

bool applicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// Converts a y-up point to y-down for a view of the given height.
QPointF yDown(double height, const QPointF& p) { return QPointF(p.x(), height - p.y()); }

// The Object views a pass has drawn a ring for: asked twice a line, every picture, so kept flat.
class ViewsSeen {
public:
    // Open-addressing set of view pointers. Its size is the smallest power of two, at least 16,
    // that reaches twice most. Example: most 10 gives 20, so 32 slots. With at most most
    // insertions, at least half the slots stay empty, and probing always ends.
    explicit ViewsSeen(std::size_t most)
    {
        while ((std::size_t(1) << bits_) < most * 2)
            ++bits_;
        slots_.assign(std::size_t(1) << bits_, nullptr);
    }
    // True when the view was not seen before.
    bool insert(const void* view)
    {
        // The low 3 bits of the pointer are dropped, the rest is multiplied by a constant, and the
        // top bits_ bits pick the slot. Collisions probe linearly, wrapping through the mask.
        const std::size_t mask = slots_.size() - 1;
        std::size_t i =
            std::size_t((reinterpret_cast<std::uintptr_t>(view) >> 3) * 0x9E3779B97F4A7C15ull >> (64 - bits_));
        for (;; i = (i + 1) & mask) {
            if (slots_[i] == view)
                return false;
            if (!slots_[i]) {
                slots_[i] = view;
                return true;
            }
        }
    }
    // Empties the set but keeps its size, so the second pass reuses the same table.
    void clear() { std::fill(slots_.begin(), slots_.end(), nullptr); }

private:
    // 16 slots at least, even when most is 0.
    int bits_ = 4;
    std::vector<const void*> slots_;
};
} // namespace

// Registers with the desk canvas, and the destructor unregisters. The canvas is reached through
// the space window whenever there is one.
ZEVFrontView::ZEVFrontView(ZEVFrontViewer& frontViewer, ZEVSpaceController& space)
    : frontViewer_(frontViewer), space_(space), connectingView_(std::make_unique<ZEVConnectingView>())
{
    if (ZEVSpaceWindow* w = space_.spaceWindow())
        w->spaceView()->deskCanvas()->referencerFrontView(this);
}

ZEVFrontView::~ZEVFrontView()
{
    if (ZEVSpaceWindow* w = space_.spaceWindow())
        w->spaceView()->deskCanvas()->referencerFrontView(nullptr);
}

// The canvas viewport; null when there is no space window, and every caller then does nothing.
QWidget* ZEVFrontView::viewport() const
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    return w ? w->spaceView()->deskCanvas()->viewport() : nullptr;
}

// Links and line picking always use the active cursor's item viewer.
ZEVItemViewer* ZEVFrontView::itemViewer() const { return space_.itemViewerForCurseur(space_.actifCurseur()); }

// Flips a viewport point to y-up. With no viewport the height counts as 0.
QPointF ZEVFrontView::yUp(const QPointF& p) const
{
    QWidget* v = viewport();
    return QPointF(p.x(), (v ? v->height() : 0) - p.y());
}

// The y-up front area starts at the bottom and is as tall as the viewport minus the header views,
// never negative. Example: viewport 800, headers 200, gives (0, 0, w, 600).
QRectF ZEVFrontView::frontFrame() const
{
    QWidget* v = viewport();
    if (!v)
        return {};
    const double header = frontViewer_.headerViewsHeight();
    return QRectF(0, 0, v->width(), std::max(0.0, v->height() - header));
}

// Records the frame just displayed, for frontFrameMayHaveChanged to compare against.
void ZEVFrontView::display()
{
    if (QWidget* v = viewport()) {
        displayedFrame_ = frontFrame();
        v->update();
    }
}

void ZEVFrontView::frontFrameMayHaveChanged()
{
    QWidget* v = viewport();
    if (!v)
        return;
    const QRectF now = frontFrame();
    if (now == displayedFrame_)
        return;
    const QRectF before = displayedFrame_;
    displayedFrame_ = now;
    // A first frame, a width change or an origin change repaints everything. Otherwise only the
    // band between the two top edges, plus kCadreReach, is repainted. Example: viewport 800, frame
    // height from 600 to 500: the band runs from y 200 to 312 (300 plus 12).
    if (before.isNull() || before.width() != now.width() || before.y() != now.y()) {
        v->update();
        return;
    }
    // The area's top edge (y-down) moved between the two: the lines and the Space's frame drawn
    // within the area change from the higher edge down to the lower one, and the frame's strokes
    // reach kCadreReach below it.
    const double h = v->height();
    const double top = std::min(h - before.height(), h - now.height());
    const double bottom = std::max(h - before.height(), h - now.height()) + kCadreReach;
    v->update(QRectF(0, top, v->width(), bottom - top).toAlignedRect());
}

void ZEVFrontView::displayLinks()
{
    // Repaints only if links are shown or were painted last time. Clearing siLiensPeints_ lets
    // drawForeground set it again only if it paints lines.
    if (!space_.displayOptions().siShowLinks() && !siLiensPeints_)
        return;
    siLiensPeints_ = false;
    display();
}

void ZEVFrontView::setSiShowCadre(bool shown)
{
    siFrontViewCadre_ = shown;
    display();
}

// The lasso is kept y-up and normalized, whichever way the drag goes.
void ZEVFrontView::setLassoFromPoint(const QPointF& from, const QPointF& to)
{
    const QRectF before = lassoRect_;
    lassoRect_ = QRectF(QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                        QPointF(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
    displayLassoFrom(before);
}

void ZEVFrontView::displayLassoFrom(const QRectF& before)
{
    QWidget* v = viewport();
    if (!v)
        return;
    const double h = v->height();
    // Converts a y-up rect to y-down. A null rect stays null, so it adds an empty region.
    auto down = [h](const QRectF& r) {
        return r.isNull() ? r : QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height());
    };
    v->update(lassoChange(down(before), down(lassoRect_)));
}

// The time line reads a key first; what it leaves goes on to the window.
void ZEVFrontView::keyDown(QKeyEvent* event) { frontViewer_.tlineKeyDown(event); }
void ZEVFrontView::keyUp(QKeyEvent* event) { frontViewer_.tlineKeyUp(event); }

void ZEVFrontView::clearLasso()
{
    const QRectF before = lassoRect_;
    lassoRect_ = QRectF();
    displayLassoFrom(before);
}

// Repaints where the lasso appears or disappears, plus each rect's edge band, but never its
// unchanged inner fill. Example: a 100 by 100 lasso at the origin has outer (-4, -4) to (104,
// 104). The pixels from 20 to 79 are then cut out of it.
QRegion ZEVFrontView::lassoChange(const QRectF& before, const QRectF& after)
{
    // Within its frame the lasso draws its even fill, apart from its strokes and corners near the
    // edges; outside the frame, its strokes alone reach out.
    auto outer = [](const QRectF& r) {
        return r.isNull()
                   ? QRegion()
                   : QRegion(r.adjusted(-kLassoOutward, -kLassoOutward, kLassoOutward, kLassoOutward).toAlignedRect());
    };
    auto edges = [&outer](const QRectF& r) {
        QRegion band = outer(r);
        const QRectF in = r.adjusted(kLassoInward, kLassoInward, -kLassoInward, -kLassoInward);
        const QPoint topLeft(int(std::ceil(in.left())), int(std::ceil(in.top())));
        const QPoint bottomRight(int(std::floor(in.right())) - 1, int(std::floor(in.bottom())) - 1);
        // Below 40 points on either side there is no hole, and the whole outer rect is repainted.
        if (!band.isEmpty() && in.width() > 0 && in.height() > 0 && bottomRight.x() >= topLeft.x() &&
            bottomRight.y() >= topLeft.y())
            band -= QRegion(QRect(topLeft, bottomRight));
        return band;
    };
    return (outer(before) ^ outer(after)) | edges(before) | edges(after);
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::vector<ZEVFrontView::LinkStroke> ZEVFrontView::linkStrokes(double height, const std::set<ZEVItemConnexion*>& lignes,
                                                                const LinkPaint& paint)
{
    // Builds strokes in two passes over the same lines. The first pass makes the wide halos of
    // every shown line and ring. The second makes the thin cores on top of them. ViewsSeen lets
    // each view's ring appear once per pass, though several lines meet there.
    const KELSharedResources& r = *paint.colours;
    const bool pourSelections = paint.forSelectionsOnly;
    const int frontMode = paint.frontMode;
    // In Links mode, halos take the Actif colours; in other modes they take the Alpha colours.
    const bool actifs = frontMode == ZEVFrontModeLinks;
    std::vector<LinkStroke> strokes;
    strokes.reserve(lignes.size() * 4);

    // The colour follows the view's state in this order: actif, futur, ajoute, else out. A halo is
    // 5 wide, 10 when selected; a core is 1.5, or 2.5 when selected.
    auto anneau = [&](ViewsSeen& vus, ZEVItemViewForDesks* v, QPointF centre, double rayon, KELI* item, bool halo) {
        if (!v || !vus.insert(v))
            return;
        const bool choisi = paint.nodeSelected && paint.nodeSelected(item);
        QColor c;
        if (halo) {
            c = v->siActif()   ? (actifs ? r.presentActifColor() : r.presentAlphaColor())
                : v->siFutur() ? (actifs ? r.futurActifColor() : r.futurAlphaColor())
                : v->siAjoute() ? (actifs ? r.passeActifColor() : r.passeAlphaColor())
                                : r.outActifColor();
        } else {
            c = v->siActif() ? r.curseurColor() : v->siFutur() ? r.futurColor() : v->siAjoute() ? r.passeColor() : r.outColor();
        }
        strokes.push_back({true, yDown(height, centre), {}, rayon, halo ? (choisi ? 10.0 : 5.0) : (choisi ? 2.5 : 1.5),
                           c.rgba()});
    };
    // A line's halo is 5 wide, 7.5 when selected; its core keeps the ring widths.
    auto ligne = [&](ZEVItemConnexion* l, bool halo, const QPointF& dst, const QPointF& src) {
        const bool choisi = paint.linkSelected && paint.linkSelected(l);
        QColor c;
        if (halo)
            c = l->siActif() ? (actifs ? r.presentActifColor() : r.presentAlphaColor())
                : l->siFutur() ? (actifs ? r.futurActifColor() : r.futurAlphaColor())
                               : (actifs ? r.passeActifColor() : r.passeAlphaColor());
        else
            c = l->siActif() ? r.curseurColor() : l->siFutur() ? r.futurColor() : r.passeColor();
        strokes.push_back({false, dst, src, 0, halo ? (choisi ? 7.5 : 5.0) : (choisi ? 2.5 : 1.5), c.rgba()});
    };

    // Two ends a line, at most.
    ViewsSeen vus(lignes.size() * 2);
    // The ends of each line drawn, worked out once for both passes: nothing moves between them.
    std::vector<std::pair<QPointF, QPointF>> bouts;
    bouts.reserve(lignes.size());
    for (ZEVItemConnexion* l : lignes) {
        // Lines not effective, or not connected for the mode when only selections show, are marked
        // not displayed. The second pass skips them by that mark.
        if (!l->siEffective() || (pourSelections && !l->siConnectedForFrontMode(frontMode))) {
            l->setSiDisplayed(false);
            continue;
        }
        anneau(vus, l->dstItemView(), l->dragDstPoint(), l->dragDstRadius(), l->enfantItem(), true);
        anneau(vus, l->srcItemView(), l->dragSrcPoint(), l->dragSrcRadius(), l->parentItem(), true);
        bouts.emplace_back(yDown(height, l->dragDstPointWithRadiusCorrection()),
                           yDown(height, l->dragSrcPointWithRadiusCorrection()));
        ligne(l, true, bouts.back().first, bouts.back().second);
        l->setSiDisplayed(true);
    }
    // Emptied so that the rings are drawn again as cores.
    vus.clear();
    std::size_t n = 0;
    for (ZEVItemConnexion* l : lignes) {
        if (!l->siDisplayed())
            continue;
        anneau(vus, l->dstItemView(), l->dragDstPoint(), l->dragDstRadius(), l->enfantItem(), false);
        anneau(vus, l->srcItemView(), l->dragSrcPoint(), l->dragSrcRadius(), l->parentItem(), false);
        ligne(l, false, bouts[n].first, bouts[n].second);
        ++n;
    }
    return strokes;
}

// Draws straight into the picture when the painter targets a premultiplied ARGB32 QImage with no
// transform and no clip. Otherwise it rasterizes into a transparent layer the size of the device
// and composites it at the origin.
void ZEVFrontView::drawLinks(QPainter& p, double height, const std::set<ZEVItemConnexion*>& lignes,
                             const LinkPaint& paint)
{
    const std::vector<LinkStroke> strokes = linkStrokes(height, lignes, paint);
    auto* image = dynamic_cast<QImage*>(p.device());
    if (image && image->format() == QImage::Format_ARGB32_Premultiplied && p.transform().isIdentity() &&
        !p.hasClipping()) {
        // Straight into the picture: the painter has drawn nothing it still holds.
        rasterizeStrokes(*image, strokes);
        return;
    }
    QImage layer(p.device()->width(), p.device()->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    rasterizeStrokes(layer, strokes);
    p.drawImage(QPointF(0, 0), layer);
}

// Everything is clipped to the y-down front area. Example: viewport 800 and frame height 600 leave
// y 200 to 800, so the 200-point header band is not painted.
void ZEVFrontView::drawForeground(QPainter& p)
{
    QWidget* v = viewport();
    if (!v)
        return;
    const double h = v->height();
    // Nothing is painted under the open header views: the front area alone is the front view's.
    const QRectF cadre = frontFrame();
    const QRectF aire(cadre.x(), h - cadre.y() - cadre.height(), cadre.width(), cadre.height());
    p.save();
    p.setClipRect(aire, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (space_.displayOptions().siShowLinks())
        if (ZEVItemViewer* iv = itemViewer()) {
            ZEVSelections& selections = space_.selections();
            LinkPaint paint;
            paint.colours = &space_.host().sharedResources();
            paint.frontMode = frontViewer_.frontMode();
            paint.forSelectionsOnly = space_.displayOptions().siShowLinksForSelections;
            paint.nodeSelected = [&selections](KELI* item) { return selections.isNodeSelectedForItem(item); };
            paint.linkSelected = [&selections](const ZEVItemConnexion* l) {
                return selections.isLinkSelectedForConnexion(l);
            };
            // siLiensPeints_ stays true once lines were painted, until displayLinks clears it.
            // This lets a later repaint wipe lines that are no longer shown.
            linkLayer_.paint(p, v->size(), linkStrokes(h, iv->connexionsExistantes(), paint));
            siLiensPeints_ = siLiensPeints_ || !linkLayer_.empty();
        }
    // The band of a link drag lies above the lines.
    connectingView_->drawRect(p, h);

    // The lasso is drawn only while the front viewer reports one, turned y-down from its
    // bottom-left corner. The corner radius is 16 for Links, 10 for Titles and 6 otherwise. Only
    // the Links lasso gets the 5-point white stroke under its fill.
    if (!lassoRect_.isNull() && frontViewer_.siLasso()) {
        const QRectF r(yDown(h, QPointF(lassoRect_.left(), lassoRect_.bottom())), lassoRect_.size());
        const double rayon = frontViewer_.lassoKind() == ZEVFrontModeLinks    ? 16
                             : frontViewer_.lassoKind() == ZEVFrontModeTitles ? 10
                                                                              : 6;
        QPainterPath path;
        path.addRoundedRect(r, rayon, rayon);
        if (frontViewer_.lassoKind() == ZEVFrontModeLinks)
            p.strokePath(path, QPen(QColor::fromRgbF(1, 1, 1, 0.75), 5));
        p.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.15));
        p.strokePath(path, QPen(space_.host().sharedResources().curseurColor(), 1));
    }

    // A grey 18-point ring around the area grown by 5, then 1-point white strokes over a path that
    // also holds a rect inset by 4.
    if (siFrontViewCadre_) {
        QRectF b(aire.x(), aire.y(), aire.width(), aire.height() - 1);
        QPainterPath outer;
        outer.addRoundedRect(b.adjusted(-5, -5, 5, 5), 12, 12);
        p.strokePath(outer, QPen(QColor::fromRgbF(0.35, 0.35, 0.35, 0.56), 18));
        outer.addRoundedRect(b.adjusted(4, 4, -4, -4), 4, 4);
        p.strokePath(outer, QPen(Qt::white, 1));
    }
    p.restore();
}

// Takes a y-down viewport point.
bool ZEVFrontView::siInFrontFrame(const QPointF& viewportPoint) const
{
    return frontFrame().contains(yUp(viewportPoint));
}

// ---------------------------------------------------------------------------------------------
// Presses

void ZEVFrontView::setSiMouseDownInDeskView()
{
    // The timers are armed only while the application is active. Otherwise the press only marks
    // the desk, and its release activates the window instead of stepping back.
    if (applicationActive()) {
        Scheduler& s = Scheduler::shared();
        s.cancel(this, kCourt);
        s.cancel(this, kLong);
        s.perform(this, kCourt, kShortPress, [this] { mouseDownCourt(); });
        s.perform(this, kLong, kLongPress, [this] { mouseDownLong(); });
    }
    siMouseDownInDeskView_ = true;
}

void ZEVFrontView::cancelPresses()
{
    Scheduler::shared().cancel(this, kCourt);
    Scheduler::shared().cancel(this, kLong);
}

bool ZEVFrontView::canvasEvent(QEvent* event)
{
    // Returns true when the front view takes the event, so the canvas goes no further with it.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A link drag's band follows the pointer; the drag itself goes on to the desk.
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Only a link drag with lines already started moves the band. The event is never consumed
        // here.
        if (ZEVItemDragView::siLinkDrag(e->mimeData()) && !connectingView_->connectingLines().empty()) {
            const QPointF at = yUp(e->position());
            connectingView_->updateConnectingLinesWithDstPoint(at);
            space_.mouseMovedInLocation(at);
            display();
        }
        return false;
    }
    // The right press's screen position is kept for popUpMenu.
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        pointer_ = e->position();
        if (e->button() == Qt::RightButton) {
            rightPressGlobal_ = e->globalPosition().toPoint();
            return rightMouseDown(e);
        }
        if (e->button() != Qt::LeftButton)
            return false;
        // Each left press starts with every flag cleared. The desk flag comes back only if
        // setSiMouseDownInDeskView is called for this press.
        siDoubleClick_ = false;
        siMouseDown_ = true;
        siMouseDragged_ = false;
        siMouseDownInDeskView_ = false;
        siPressOnLine_ = false;
        // A press on a link line inside the front area selects it (Control passed on) and keeps
        // the press. Its later moves are swallowed.
        if (space_.displayOptions().siShowLinks() && siInFrontFrame(e->position()))
            if (ZEVItemViewer* iv = itemViewer())
                if (iv->siSelectConnexionForPoint(yUp(e->position()), e->modifiers().testFlag(Qt::ControlModifier))) {
                    siPressOnLine_ = true;
                    display();
                    return true;
                }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        pointer_ = e->position();
        if (!siMouseDown_ || !e->buttons().testFlag(Qt::LeftButton))
            return false;
        if (siPressOnLine_)
            return true;
        // The first drag cancels both timers, so a drag before kShortPress never starts a cursor
        // move.
        if (!siMouseDragged_) {
            siMouseDragged_ = true;
            cancelPresses();
        }
        // Once a timer has fired on the desk background, the drag moves the cursor through the
        // ruler.
        if (siMouseDownInDeskView_ && (siMouseDownCourt_ || siMouseDownLong_)) {
            if (ZEVRulerViewerServices* r = space_.rulerViewer())
                r->draggWithEvent(e);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        pointer_ = e->position();
        if (e->button() != Qt::LeftButton)
            return false;
        // The double click clears every press flag, so its release does nothing more.
        cancelPresses();
        siDoubleClick_ = true;
        siMouseDown_ = siMouseDownCourt_ = siMouseDownLong_ = siMouseDragged_ = false;
        // On an Object view the view takes its own double click.
        if (!dernierClicSurBureau_)
            return false;
        // On the desk background: Control goes to now. Otherwise a start is asked for, unless a
        // run or retry has cleared siCleanAll.
        if (e->modifiers().testFlag(Qt::ControlModifier))
            frontViewer_.userGoNow();
        else if (!frontViewer_.siCleanAll())
            frontViewer_.userSpaceStart();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        cancelPresses();
        // Returns dernierClicSurBureau_, so the desk background keeps its double-click release,
        // and an Object view's goes on.
        if (siDoubleClick_) {
            // The second click's release is no click of its own: no step back.
            siDoubleClick_ = false;
            return dernierClicSurBureau_;
        }
        // Remembered for the next double click, which acts only if this click was on the desk
        // background.
        dernierClicSurBureau_ = siMouseDown_ && siMouseDownInDeskView_;
        const bool surLigne = siPressOnLine_;
        // A plain click on an Object view changes nothing this layer draws but the link lines
        // that follow its selection: painting the whole layer again would paint the whole desk
        // under it, thousands of views, for the two whose selection changed.
        const bool clicSurObjet = siMouseDown_ && !siMouseDownInDeskView_ && !siMouseDragged_ && !surLigne;
        // A release after a timer fired ends the cursor move. A quick undragged click on the
        // background steps back, or only activates the window when the application is inactive.
        if (siMouseDown_ && siMouseDownInDeskView_) {
            if (siMouseDownCourt_ || siMouseDownLong_) {
                if (ZEVRulerViewerServices* r = space_.rulerViewer())
                    r->userTermineDeplacementCurseur();
            } else if (!siMouseDragged_) {
                if (applicationActive())
                    frontViewer_.userStepBack();
                else if (QWidget* v = viewport())
                    v->window()->activateWindow();
            }
        }
        siMouseDown_ = siMouseDownCourt_ = siMouseDownLong_ = siMouseDragged_ = false;
        siMouseDownInDeskView_ = siPressOnLine_ = false;
        if (clicSurObjet)
            displayLinks();
        else
            display();
        // The desk view ends its own press (a lasso, or nothing) from the same release.
        return surLigne;
    }
    default:
        return false;
    }
}

// Opens at the last right press's position, not at the current pointer.
void ZEVFrontView::popUpMenu(QMenu* menu)
{
    if (menu)
        menu->popup(rightPressGlobal_);
}

// Takes the press only for an unmodified right click, with Caps Lock off and links shown, on a
// line inside the front area that has a menu.
bool ZEVFrontView::rightMouseDown(QMouseEvent* e)
{
    // Any modifier (Caps Lock included) leaves the press to the desk and its menu.
    const Qt::KeyboardModifiers held =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::NoModifier || KeyLayout::capsLockOn() || !space_.displayOptions().siShowLinks() ||
        !siInFrontFrame(e->position()))
        return false;
    ZEVItemViewer* iv = itemViewer();
    ZEVItemConnexion* ligne = iv ? iv->selectedConnexionForPoint(yUp(e->position())) : nullptr;
    if (!ligne)
        return false;
    QMenu* menu = frontViewer_.connexionMenuForConnexion(ligne);
    if (!menu)
        return false;
    menu->popup(e->globalPosition().toPoint());
    return true;
}

// Returns false and leaves date unchanged when there is no ruler or the time line has no width.
// The date comes from the pointer's x relative to the time line's rect.
bool ZEVFrontView::dateUnderPointer(double* date) const
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    if (!r || r->tlineWidth() <= 0)
        return false;
    *date = r->dateForTlinePoint(pointer_.x() - r->tlineViewRect().x());
    return true;
}

// Fires after kShortPress while the press is held and the ruler accepts a move. If the Search
// cursor is active and its present lies within the time-line context, or there is no context, its
// whole window follows the drag. If its present lies outside, the ruler is offset to the pointer's
// date. If another cursor is active, Search becomes active and starts moving.
void ZEVFrontView::mouseDownCourt()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELICurseur* search = space_.searchCurseur();
    if (!r || !search || !siMouseDown_ || !r->siAccepteDeplacement())
        return;
    if (space_.actifCurseur() == search) {
        KELIContexte* tl = space_.tlContexte();
        const KELDate d = search->now();
        if (!tl || (d >= tl->nowIn() && d <= tl->nowOut())) {
            siMouseDownCourt_ = true;
            r->setClickPositionForDisplay(search, kClickWholeWindow);
            r->userInitieDeplacementCurseur();
            if (QWidget* v = viewport()) {
                // A synthetic move at the pointer makes the ruler take hold of the drag at once,
                // before any real move arrives.
                const QPointF fenetre = v->mapTo(v->window(), pointer_);
                QMouseEvent e(QEvent::MouseMove, pointer_, fenetre, v->mapToGlobal(pointer_), Qt::NoButton,
                              Qt::LeftButton, QGuiApplication::keyboardModifiers());
                r->draggWithEvent(&e);
            }
        } else {
            double date = 0;
            if (!dateUnderPointer(&date))
                return;
            siMouseDownLong_ = true;
            // The jump counts as the long press, so that timer is cancelled.
            Scheduler::shared().cancel(this, kLong);
            r->setClickPositionForDisplay(search, kClickWholeWindow);
            r->userInitieDeplacementCurseur();
            // Example: pointer date 150 and Search at 100 give ecart 50, so both offsets are -50.
            const double ecart = date - d;
            r->userPlaceRulerOffsetIn(-ecart, -ecart);
            r->displayRuler();
        }
    } else {
        siMouseDownCourt_ = true;
        r->userChangeActifCurseur(search);
        r->setClickPositionForDisplay(search, kClickWholeWindow);
        r->userInitieDeplacementCurseur();
    }
}

// Acts only after a short press started a move. It places the moving cursor at the date under the
// pointer.
void ZEVFrontView::mouseDownLong()
{
    if (!siMouseDownCourt_)
        return;
    ZEVRulerViewerServices* r = space_.rulerViewer();
    double date = 0;
    if (!r || !dateUnderPointer(&date))
        return;
    siMouseDownLong_ = true;
    r->userPlaceCurseurToDate(date);
    r->displayRuler();
}

} // namespace tallomer
