// An Object view resized by the wheel or a pinch: the icon follows at once, and the new size is
// stored once, when the gesture has settled.

#include "objects/view/ZEVItemView.h"

#include "desk/view/ZEVDeskView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "space/desk/ZEVDeskGeometry.h"

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {
// The name under which each view's pending stop is scheduled, cancelled and run.
constexpr char kScrollWheelStop[] = "_scrollWheelStop";
// Per unit of wheel delta: a delta of 10, not natural, gives a factor of 1 - (10 × -0.005) = 1.05,
// and natural gives 0.95.
constexpr double kWheelStep = -0.005;
} // namespace

// Ends a gesture under way without storing its size: the pending stop is cancelled, not run.
// Returns whether there was one.
bool ZEVItemView::stopSiSrollWheelStart()
{
    if (!siSrollWheelStart_)
        return false;
    Scheduler::shared().cancel(cible(), kScrollWheelStop);
    if (auto* desk = dynamic_cast<ZEVDeskView*>(scene()))
        desk->setSiScrollingItemView(false);
    siSrollWheelStart_ = false;
    return true;
}

// Stores at once the gestures not yet settled, through the stop scheduled under that name.
void ZEVItemView::StorePendingResizes() { Scheduler::shared().runNow(kScrollWheelStop); }

// Runs once, a while after a gesture's last step: updates are taken again, and the viewer gets the
// new position with the one saved when the gesture began.
void ZEVItemView::scrollWheelStop()
{
    siSrollWheelStart_ = false;
    if (auto* desk = dynamic_cast<ZEVDeskView*>(scene()))
        desk->setSiScrollingItemView(false);
    siItemViewAccepteMaj_ = true;
    if (itemViewer_)
        itemViewer_->userChangePosition(iconPosition_, savedIconPosition_, this);
}

void ZEVItemView::resize(double factor, bool pendantLeDeplacement)
{
    ZEVSpaceForObjectViews* s = space();
    ZEVDeskGeometry* geo = s ? s->deskGeometry() : nullptr;
    // With no geometry both limits are 0: a maximum of 0 sets no upper bound.
    const double max = geo ? static_cast<float>(geo->spaceRatioMaxSize()) : 0;
    const double min = geo ? static_cast<float>(geo->spaceRatioMinSize()) : 0;
    const double taille = iconPosition_.size;
    // While the view is dragged, only the size follows: nothing is shifted, stored or redrawn
    // elsewhere.
    if (pendantLeDeplacement) {
        double n = taille * factor;
        if (max > 0)
            n = std::min(max, n);
        n = std::max(min, n);
        // A size of 0 times an infinite factor is not finite, and is dropped here.
        if (n == taille || !std::isfinite(n))
            return;
        ZEVIconPosition p = iconPosition_;
        p.size = n;
        setIconPosition(p, 0);
        return;
    }
    // A clamped size also clamps the factor: 100 × 1.5 with a maximum of 120 gives 120, and a
    // factor of 1.2 for the shifts below.
    double n = taille * factor;
    if (max > 0 && n > max) {
        n = max;
        factor = max / taille;
    } else if (n < min) {
        n = min;
        factor = min / taille;
    }
    // A place that is no place is never shown: the store refuses it anyway.
    if (n == taille || !std::isfinite(n) || !(factor > 0))
        return;
    ZEVIconPosition p = iconPosition_;
    if (geo) {
        const ZEVLimitRect L = geo->spaceRatioLimitRect();
        const QRectF f = imageFrame();
        const QPointF c = imageCentre();
        const double ex = c.x() + f.width() / factor - f.width() / 2;
        // Where the image, at the new factor, would reach past the limit's left or top edge, the
        // position moves by the difference.
        if (ex < L.minX)
            p.x += L.minX - ex;
        const double ey = c.y() + f.height() / factor - f.height() / 2;
        if (ey < L.minY)
            p.y += L.minY - ey;
    }
    p.size = n;
    p.angle = iconAngle_;
    setIconPosition(p, 0);
    if (s && s->siShowLinks())
        if (ZEVFrontViewerServices* f = s->frontViewer())
            f->displayFrontView();
}

bool ZEVItemView::scrollWheel(const QPointF& p, double deltaY, bool natural)
{
    ZEVSpaceForObjectViews* s = space();
    // Returns false when the view does not take the wheel: outside its hit area, with the cursor
    // hidden, or not chosen in the front's mode.
    if (!itemViewer_ || !s || !hitRect().contains(p) || s->siNSCursorHidden())
        return false;
    const int mode = s->frontMode();
    const bool choisi = mode == ZEVFrontModeIcons    ? s->isIconSelectedForItem(item_)
                        : mode == ZEVFrontModeTitles  ? s->isTitleSelectedForItem(item_)
                        : mode == ZEVFrontModeFilters ? s->isFilterSelectedForItem(item_)
                        : mode == ZEVFrontModeLinks   ? s->isNodeSelectedForItem(item_)
                                                      : true;
    if (!choisi)
        return false;
    return resizeStep(1 + (natural ? 1.0 : -1.0) * (deltaY * kWheelStep), true);
}

void ZEVItemView::magnifyItemViewWithEvent(double magnification)
{
    ZEVSpaceForObjectViews* s = space();
    if (!itemViewer_ || !s || s->siNSCursorHidden())
        return;
    // A magnification of 0.1 gives a factor of 1.1; no hit test here.
    resizeStep(1 + magnification, false);
}

bool ZEVItemView::resizeStep(double factor, bool eachStepCancelsLongPress)
{
    // During a drag each step resizes at once, outside any gesture's bookkeeping.
    if (siMouseDragged_) {
        resize(factor, true);
        return true;
    }
    if (!siSrollWheelStart_) {
        ZEVSpaceForObjectViews* s = space();
        // A gesture starts only when the ruler accepts moves; then updates are held and the
        // position saved for the stop.
        if (!s || !s->siRulerAccepteDeplacement())
            return false;
        if (auto* desk = dynamic_cast<ZEVDeskView*>(scene()))
            desk->setSiScrollingItemView(true);
        snapAnimation();
        siItemViewAccepteMaj_ = false;
        siSrollWheelStart_ = true;
        saveIconPosition();
        // A pinch cancels the long press once, at its start; the wheel cancels it at every step.
        if (!eachStepCancelsLongPress)
            mouseDownRappelCancel();
    }
    if (eachStepCancelsLongPress)
        mouseDownRappelCancel();
    // Each step pushes the stop back, so it runs kResizeEnd after the last one.
    Scheduler::shared().cancel(cible(), kScrollWheelStop);
    Scheduler::shared().perform(cible(), kScrollWheelStop, kResizeEnd, [this] { scrollWheelStop(); });
    resize(factor, false);
    return true;
}

} // namespace tallomer
