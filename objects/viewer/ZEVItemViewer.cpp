#include "objects/viewer/ZEVItemViewer.h"

#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVModelSupport.h"

#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "services/ZEVScenePaint.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "objects/view/ZEVItemView.h"
#include "objects/view/ZEVItemViewCopy.h"
#include "objects/viewer/ZEVCoverMap.h"
#include "objects/viewer/ZEVItemViewerModels.h"
#include "widgets/ZEVRepaintExtent.h"

#include <QGraphicsScene>
#include <unordered_map>

#include <algorithm>
#include <limits>

namespace tallomer {

namespace {

// The copies of the last long-press drag, and how many viewers share them: the copies are views
// with fonts, so they go with the last viewer rather than at the end of the process.
std::vector<std::unique_ptr<ZEVItemView>>& copies()
{
    static std::vector<std::unique_ptr<ZEVItemView>> list;
    return list;
}
int viewerCount = 0;

template <class T>
void eraseValue(std::vector<T>& v, const T& value)
{
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

} // namespace

// A view's part in the last pass: what it drew and hid there, and what the pass left it to draw.
// Its cut depends only on these, for it and for the views above it, and on the paint's region:
// while they hold, the pass need not reckon it again. A view gone keeps its entry until the next
// pass, which repaints where it was.
struct ZEVItemViewer::CoverMemo {
    struct Entry {
        std::pair<double, std::uint64_t> key;
        QRect drawn;                                // on the viewport
        QPointF corner;                             // of the opaque rows, on the viewport
        std::shared_ptr<const ZEVOpaqueRuns> runs;  // kept alive: the same pointer, the same rows
        QRect opaque;                               // without rows
        bool hidden = false;
        long kept = 0;
        ZEVPaintCut cut;
        std::uint64_t pass = 0;
        // The view's forecast it was reckoned from, and where the view stood: while both hold,
        // so does the rest.
        std::uint64_t generation = 0;
        QPointF offset;
    };
    QRegion exposed;
    QTransform viewportTransform;
    bool cutImages = false;
    std::uint64_t pass = 0;
    std::unordered_map<const ZEVItemView*, Entry> entries;
    // The stacking keys of the views of the last pass, in the order it met them, and where each
    // of them stood in that order, from the top down.
    std::vector<std::pair<double, std::uint64_t>> walked;
    std::vector<std::uint32_t> stacked;
};

// What a view above others hides of them, and the state every view's drawing shares, read once.
struct ZEVItemViewer::HidingViews {
    struct View {
        bool hides = false; // visible, moved without turning, with an opaque part
        QRectF bounds;      // in the scene
        QRect opaque;       // the pixels it covers wholly, in the scene
    };
    ZEVItemView::SharedInputs shared;
    std::unordered_map<const ZEVItemView*, View> views;
};

ZEVItemViewer::ViewsAboveHeld::ViewsAboveHeld(const ZEVItemViewer& viewer) : viewer_(viewer)
{
    if (viewer_.hidingHeld_++ == 0) {
        viewer_.hidingViews_ = std::make_unique<HidingViews>();
        viewer_.hidingViews_->shared = ZEVItemView::sharedInputs(viewer_.space_);
    }
}

ZEVItemViewer::ViewsAboveHeld::~ViewsAboveHeld()
{
    if (--viewer_.hidingHeld_ == 0)
        viewer_.hidingViews_.reset();
}

void ZEVItemViewer::updateIfDrawChanged(const std::vector<ZEVItemViewForDesks*>& views)
{
    const ViewsAboveHeld held(*this);
    // Of thousands changed at once (a Recall of everything changes the look of all it recalls),
    // each asked apart walked the views above it, hundreds deep on a full desk: the scene is read
    // once from the top down instead. The views of the scene whose repaint follows anyway, and
    // any other, are asked one by one.
    std::vector<ZEVItemView*> changed;
    const QGraphicsScene* scene = nullptr;
    // The scene last met and whether it paints whole next, asked once rather than for each view.
    const QGraphicsScene* lastScene = nullptr;
    bool wholeNext = false;
    for (ZEVItemViewForDesks* v : views) {
        auto* own = dynamic_cast<ZEVItemView*>(v);
        const QGraphicsScene* in = own ? own->scene() : nullptr;
        if (in && in != lastScene) {
            const auto* paint = dynamic_cast<const ZEVScenePaint*>(in);
            lastScene = in;
            wholeNext = paint && paint->paintsWholeNext();
        }
        if (!in || own->itemViewer() != this || !stackGrid_.holds(own) || (scene && in != scene) || wholeNext) {
            v->updateIfDrawChanged();
            continue;
        }
        if (!own->siDessinChange())
            continue;
        scene = in;
        changed.push_back(own);
    }
    if (changed.size() <= kZEVVuesDeMasse) {
        for (ZEVItemView* v : changed)
            v->updateIfDrawChanged();
        return;
    }
    updateChangedNotHidden(*scene, changed);
}

void ZEVItemViewer::updateChangedNotHidden(const QGraphicsScene& scene, const std::vector<ZEVItemView*>& changed)
{
    // What each would draw now, and what it may still show of its last paint, as the check of
    // one view reads it; none for those that check would not find hidden.
    std::unordered_map<ZEVItemView*, QRect> asked;
    asked.reserve(changed.size());
    QRect reach;
    for (ZEVItemView* v : changed) {
        QRect drawn;
        if (v->isVisible() && v->sceneTransform().type() <= QTransform::TxTranslate)
            drawn = ZEVCoverMap::touched(v->sceneTransform().mapRect(v->paintReach().drawn | v->lastDrawnRect()));
        asked.emplace(v, drawn);
        reach |= drawn;
    }
    std::vector<ZEVItemView*> stack;
    stack.reserve(views_.size());
    for (ZEVItemView* v : views_)
        if (v->scene() == &scene && stackGrid_.holds(v))
            stack.push_back(v);
    std::sort(stack.begin(), stack.end(),
              [](const ZEVItemView* a, const ZEVItemView* b) { return b->stacksBelow(*a); });
    const ZEVItemView::SharedInputs& shared = hidingViews_->shared;
    ZEVCoverMap cover;
    cover.reset(QRegion(reach));
    for (ZEVItemView* v : stack) {
        if (auto it = asked.find(v); it != asked.end()) {
            if (it->second.isEmpty() || !cover.hidden(it->second)) {
                v->update();
                drawChangeAsked(*v);
            }
            asked.erase(it);
            // Below the last asked, nothing is asked of the cover.
            if (asked.empty())
                break;
        }
        if (!v->isVisible() || v->sceneTransform().type() > QTransform::TxTranslate ||
            !v->sceneBoundingRect().intersects(reach))
            continue;
        const QRectF opaque = v->opaqueReach(shared);
        if (!opaque.isEmpty())
            cover.cover(ZEVCoverMap::inside(v->sceneTransform().mapRect(opaque)));
    }
    // One the walk did not meet is painted rather than left as it was.
    for (const auto& [v, drawn] : asked) {
        v->update();
        drawChangeAsked(*v);
    }
}

ZEVItemViewer::ZEVItemViewer(KELICurseur* curseur, ZEVSpaceForObjectViews* space, ZEVDeskViewerForObjectViews* deskViewer)
    : curseur_(curseur), space_(space), deskViewer_(deskViewer), palette_(space->sharedResources())
{
    ++viewerCount;
    if (space_) {
        siActifFilter_ = !space_->selectedFilterItems().empty();
        siFilterANDOperation_ = space_->siFiltreANDOperation();
    }
    selectedItemViews_.reserve(50);
}

ZEVItemViewer::~ZEVItemViewer()
{
    // Views that outlive their viewer stop asking it anything.
    for (ZEVItemView* v : views_)
        v->detacherItemViewer();
    for (auto& c : copies()) {
        // A copy flying back lies in a desk's scene, which must not delete it.
        if (QGraphicsScene* scene = c->scene())
            scene->removeItem(c.get());
        if (c->itemViewer() == this)
            c->detacherItemViewer();
    }
    if (--viewerCount == 0)
        ViderCopiedItemViews();
}

void ZEVItemViewer::referencerItemClass(ZEVItemClass* itemClass, ZEVDeskClass* deskClass)
{
    itemClass_ = itemClass;
    deskClass_ = deskClass;
    ownModels_ = std::make_unique<ZEVItemViewerDeskModels>(itemClass, deskClass);
    models_ = ownModels_.get();
}

int ZEVItemViewer::frontMode() const { return space_ ? space_->frontMode() : ZEVFrontModeIcons; }

// ---- views ----

std::unique_ptr<ZEVItemViewForDesks> ZEVItemViewer::creerItemView(const ZEVIconPosition& position, KELI* item,
                                                                   float ratio)
{
    if (!item)
        return nullptr;
    auto view = std::make_unique<ZEVItemView>(position, this, item, ratio);
    views_.push_back(view.get());
    stackGrid_.place(view.get(), view->frame(), view->stackingKey());
    return view;
}

void ZEVItemViewer::itemViewDetruite(ZEVItemView* view)
{
    eraseValue(views_, view);
    stackGrid_.remove(view);
    eraseValue(coveredInPaint_, view);
    eraseValue(forecast_, view);
    eraseValue(selectedItemViews_, view);
    if (menuTarget_ == view)
        menuTarget_ = nullptr;
    for (auto& [parent, list] : parentConnexionsMap_)
        for (auto& c : list)
            c->oublierItemView(view);
}

ZEVItemView* ZEVItemViewer::itemViewForItem(KELI* item) const
{
    if (!deskViewer_ || !item)
        return nullptr;
    return dynamic_cast<ZEVItemView*>(deskViewer_->itemViewForItem(item));
}

bool ZEVItemViewer::isSelectedInMode(int mode, KELI* item) const
{
    return space_ && space_->isSelectedForItemOfMode(mode, item);
}

void ZEVItemViewer::visibleViewsOfMode(int mode, std::vector<ZEVItemView*>& out)
{
    out.clear();
    if (!space_)
        return;
    const std::vector<KELI*> items = space_->selectedItemsOfMode(mode);
    for (KELI* o : items)
        if (ZEVItemView* v = itemViewForItem(o); v && !v->isHidden())
            out.push_back(v);
}

std::vector<ZEVItemViewForDesks*> ZEVItemViewer::visibleItemViewsForMode(int mode)
{
    std::vector<ZEVItemView*> views;
    visibleViewsOfMode(mode, views);
    return std::vector<ZEVItemViewForDesks*>(views.begin(), views.end());
}

namespace {

// The views of this viewer's own kind restacked in one pass, any other each on its own.
void restackViews(const std::vector<ZEVItemViewForDesks*>& views, bool toFront)
{
    std::vector<ZEVItemView*> own;
    for (ZEVItemViewForDesks* v : views) {
        if (auto* view = dynamic_cast<ZEVItemView*>(v))
            own.push_back(view);
        else if (v && toFront)
            v->orderToFront();
        else if (v)
            v->orderToBack();
    }
    if (toFront)
        ZEVItemView::orderToFront(own);
    else
        ZEVItemView::orderToBack(own);
}

} // namespace

void ZEVItemViewer::orderToFront(const std::vector<ZEVItemViewForDesks*>& views) { restackViews(views, true); }

void ZEVItemViewer::orderToBack(const std::vector<ZEVItemViewForDesks*>& views) { restackViews(views, false); }

void ZEVItemViewer::majSelectedItemViewsForCentered() { visibleViewsOfMode(frontMode(), selectedItemViews_); }

const std::vector<ZEVItemView*>& ZEVItemViewer::majSelectedItemViewsForSelectedItemView(ZEVItemView* view)
{
    selectedItemViews_.clear();
    if (!view)
        return selectedItemViews_;
    const int mode = frontMode();
    KELI* o = view->item();
    if (mode < ZEVFrontModeIcons || mode > ZEVFrontModeLinks)
        return selectedItemViews_;
    if (isSelectedInMode(mode, o))
        visibleViewsOfMode(mode, selectedItemViews_);
    else if (mode == ZEVFrontModeFilters && isSelectedInMode(ZEVFrontModeIcons, o))
        visibleViewsOfMode(ZEVFrontModeIcons, selectedItemViews_);
    else
        selectedItemViews_.push_back(view);
    return selectedItemViews_;
}

void ZEVItemViewer::deleteItemViewForItem(KELI* item)
{
    if (!item)
        return;
    // The Object leaves this desk for good: its drawn Links go with it.
    std::vector<ZEVItemConnexion*> touching;
    for (auto& [parent, list] : parentConnexionsMap_)
        for (auto& c : list)
            if (c->siConnectedToItem(item) || c->parentInt() == item->idInt() || c->enfantInt() == item->idInt())
                touching.push_back(c.get());
    for (ZEVItemConnexion* c : touching)
        delConnexionsForParentIntEnfantInt(c->parentInt(), c->enfantInt());
    ZEVItemView* view = itemViewForItem(item);
    if (!view)
        return;
    eraseValue(selectedItemViews_, view);
    if (QGraphicsScene* scene = view->scene())
        scene->removeItem(view);
    if (deskViewer_)
        deskViewer_->deleteItemView(view); // destroys it
}

// ---- copies of a drag ----

const std::vector<std::unique_ptr<ZEVItemView>>& ZEVItemViewer::CopiedItemViews() { return copies(); }

void ZEVItemViewer::ViderCopiedItemViews() { copies().clear(); }

const std::vector<std::unique_ptr<ZEVItemView>>& ZEVItemViewer::copiedItemViewsForSelectedItemView(ZEVItemView* view)
{
    ViderCopiedItemViews();
    ReferencerInitialCurseur(curseur_);
    if (!view)
        return copies();
    if (space_ && space_->siApplicationActive() && !space_->siGoToPanelVisible())
        if (KELICurseur* now = space_->nowCurseur())
            space_->userChangeActifCurseur(now); // the drop lands on the Now desk
    int mode = frontMode();
    if (mode == ZEVFrontModeFilters)
        mode = ZEVFrontModeIcons;
    std::vector<ZEVItemView*> sources;
    if (mode >= ZEVFrontModeIcons && mode <= ZEVFrontModeLinks && isSelectedInMode(mode, view->item()))
        visibleViewsOfMode(mode, sources);
    else
        sources.push_back(view);
    cancelRecall_ = false;
    for (ZEVItemView* s : sources) {
        auto copy = std::make_unique<ZEVItemViewCopy>(s->frame(), s->imageSizeRatio(), this, s->item());
        copy->setItemType(s->itemType());
        copy->setItemImage(s->itemImageView()->image());
        copy->setTitleForPB(s->itemTitle());
        // The source's place itself, with the numbers it was read from: a copy dropped where it
        // was taken lands exactly there.
        copy->setIconPosition(s->iconPosition(), 0);
        // Where a copy that cannot land flies back to.
        copy->saveIconPosition();
        copies().push_back(std::move(copy));
    }
    return copies();
}

bool ZEVItemViewer::siCopiedItemViewForItem(const KELI* item) const
{
    return std::any_of(copies().begin(), copies().end(), [item](const auto& c) { return c->item() == item; });
}

std::vector<KELI*> ZEVItemViewer::draggedItems() const
{
    std::vector<KELI*> out;
    for (const auto& c : copies())
        out.push_back(c->item());
    return out;
}

std::vector<ZEVItemView*> ZEVItemViewer::draggedItemViews() const
{
    std::vector<ZEVItemView*> out;
    for (const auto& c : copies())
        if (ZEVItemView* v = itemViewForItem(c->item()))
            out.push_back(v);
    return out;
}

ZEVIconPosition ZEVItemViewer::iconPositionForSelectedView(const ZEVItemView* view) const
{
    if (view && view->item())
        for (const auto& c : copies())
            if (c->item() && c->item()->idInt() == view->item()->idInt())
                return c->iconPosition();
    return {};
}

// ---- drawn Links ----

ZEVItemConnexion* ZEVItemViewer::itemConnexionForLienConnexion(KELI* lien)
{
    if (!lien)
        return nullptr;
    auto& list = parentConnexionsMap_[lien->parentInt()];
    for (auto& c : list)
        if (c->enfantInt() == lien->enfantInt())
            return c.get();
    KELI* parent = models_ ? models_->objetForInt(lien->parentInt()) : nullptr;
    KELI* enfant = models_ ? models_->objetForInt(lien->enfantInt()) : nullptr;
    list.push_back(std::make_unique<ZEVItemConnexion>(space_, deskViewer_, lien, parent, enfant));
    return list.back().get();
}

std::vector<ZEVItemConnexion*> ZEVItemViewer::connexionsTouchingItem(KELI* item)
{
    std::vector<ZEVItemConnexion*> out;
    for (ZEVItemConnexion* c : connexionsExistantes_)
        if (c->siConnectedToItem(item))
            out.push_back(c);
    // The set goes by address; the selections need an order that is the same at every run.
    std::sort(out.begin(), out.end(), [](const ZEVItemConnexion* a, const ZEVItemConnexion* b) {
        return std::pair(a->parentInt(), a->enfantInt()) < std::pair(b->parentInt(), b->enfantInt());
    });
    return out;
}

std::size_t ZEVItemViewer::connexionCount() const
{
    std::size_t n = 0;
    for (const auto& [parent, list] : parentConnexionsMap_)
        n += list.size();
    return n;
}

void ZEVItemViewer::majItemConnexion(ZEVItemConnexion* c)
{
    if (c->siAjoute())
        connexionsExistantes_.insert(c);
    else
        connexionsExistantes_.erase(c);
    if (deskViewer_)
        deskViewer_->majConnexion();
}

void ZEVItemViewer::initItemConnexionAvecLienConnexion(KELI* lien, KELDate curseurDate)
{
    ZEVItemConnexion* c = itemConnexionForLienConnexion(lien);
    if (!c)
        return;
    const bool dejaAjoute = c->siAjoute();
    connexionsExistantes_.insert(c);
    c->setSiAjoute(true);
    if (models_ && models_->siIncluLeLien(lien)) {
        c->setSiActif(true);
        c->setSiFutur(true);
    } else if (lien->inDate() > curseurDate) {
        c->setSiFutur(true);
    }
    // Filters selected before the desk starts are applied afterwards from the whole window; a
    // Link of this pair already counted must not count twice.
    if (!dejaAjoute)
        addFilterImpactForConnexion(c);
}

void ZEVItemViewer::moteurCroisementForConnexion(KELI* lien, ZEVCroisement croisement)
{
    ZEVItemConnexion* c = itemConnexionForLienConnexion(lien);
    if (!c)
        return;
    // A Link counts for the filters from its first entry into the window to its last exit.
    const bool contexte = croisement.duContexte();
    if (contexte && croisement.entre() && !c->siAjoute())
        addFilterImpactForConnexion(c);
    ZEVAppliquerCroisement(*c, croisement);
    if (contexte && !croisement.entre() && !c->siAjoute())
        delFilterImpactForConnexion(c);
    majItemConnexion(c);
}

void ZEVItemViewer::oublierConnexion(ZEVItemConnexion* c)
{
    // A forgotten Link leaves the drawn set, its filter impact and the link selection, which
    // would otherwise keep pointing at it.
    if (c->siAjoute())
        delFilterImpactForConnexion(c);
    connexionsExistantes_.erase(c);
    if (space_ && space_->isLinkSelectedForConnexion(c))
        space_->deselectLinkForConnexion(c);
}

void ZEVItemViewer::delConnexionsForParentInt(KELId parentInt)
{
    auto it = parentConnexionsMap_.find(parentInt);
    if (it == parentConnexionsMap_.end())
        return;
    auto lines = std::move(it->second);
    parentConnexionsMap_.erase(it);
    for (auto& c : lines)
        oublierConnexion(c.get());
    if (deskViewer_)
        deskViewer_->majConnexion();
}

void ZEVItemViewer::willPaint(const QGraphicsScene& scene, const QRegion& exposed, const QTransform& viewportTransform,
                              qreal pixelRatio)
{
    didPaint();
    const QRectF sceneRect = viewportTransform.inverted().mapRect(QRectF(exposed.boundingRect()));
    // Its own views, rather than a search of the scene's items: a desk holds five items a view.
    std::vector<ZEVItemView*> shown;
    auto take = [&](ZEVItemView* v) {
        if (v->scene() == &scene && v->isVisible())
            shown.push_back(v);
    };
    if (deskViewer_) {
        // Only those whose frames stand near the paint: on a desk of thousands, a paint of a few
        // new icons would otherwise reckon every view. One drawn far from its frame is missed by
        // the pass below and painted whole, as are the views under it.
        const double height = deskViewer_->deskHeight(), margin = ZEVStackGrid::kSide;
        const QRectF near =
            QRectF(sceneRect.x(), height - sceneRect.y() - sceneRect.height(), sceneRect.width(), sceneRect.height())
                .adjusted(-margin, -margin, margin, margin);
        constexpr ZEVStackGrid::Key kBelowAll{-std::numeric_limits<double>::infinity(), 0};
        stackGrid_.above(near, kBelowAll, [&](ZEVItemView* v) {
            take(v);
            return true;
        });
    } else {
        shown.reserve(views_.size());
        for (ZEVItemView* v : views_)
            take(v);
    }
    // A view whose look changed while it lay under others, and which another's repaint now reaches
    // only in part, is drawn anew there: what it drew before beyond that part (the dashed line of
    // an Object to come, over a pile) would stay on screen, and its next changes be judged from
    // this paint. That part is painted again.
    const QRect area = exposed.boundingRect();
    const bool oneRect = exposed.rectCount() == 1;
    paintRegion_ = exposed;
    paintTransform_ = viewportTransform;
    for (ZEVItemView* v : shown) {
        const QRect bounds = viewportTransform.mapRect(v->sceneBoundingRect()).toAlignedRect();
        if (!area.intersects(bounds) || (oneRect && area.contains(bounds)))
            continue;
        if (!oneRect && (!exposed.intersects(bounds) || (QRegion(bounds) - exposed).isEmpty()))
            continue;
        if (!v->siDessinChange())
            continue;
        const QRectF before = v->mapRectToScene(v->lastDrawnRect());
        if (!(QRegion(viewportTransform.mapRect(before).toAlignedRect()) - exposed).isEmpty())
            const_cast<QGraphicsScene&>(scene).update(before);
    }
    // A part of an image drawn on its own lands where the whole image would only where a device
    // pixel is a point.
    leaveOutCovered(shown, exposed, sceneRect, viewportTransform, pixelRatio == 1);
    std::vector<ZEVItemTitleView*> titles;
    for (ZEVItemView* v : shown) {
        ZEVItemTitleView* title = v->titleView();
        if (title->isVisible() && title->sceneBoundingRect().intersects(sceneRect))
            titles.push_back(title);
    }
    ZEVItemTitleView::prepareForPaint(titles, viewportTransform, pixelRatio);
}

void ZEVItemViewer::leaveOutCovered(std::vector<ZEVItemView*>& painted, const QRegion& exposed, const QRectF& sceneRect,
                                    const QTransform& viewportTransform, bool cutImages)
{
    // From the top down, each view is left out when all it would draw in the paint lies under
    // the opaque images of those above it, and otherwise, when `cutImages`, its images draw only
    // the parts that do not. Only on a canvas that moves the scene without turning or scaling it,
    // where an image is blitted pixel for pixel.
    if (painted.size() < 2 || viewportTransform.type() > QTransform::TxTranslate)
        return;
    // A desk of icons with transparent margins hides next to nothing, and the pass costs a few
    // percent of the paint: after a pass over many views that left out almost nothing, the next
    // paints draw them all and the pass is tried again later.
    constexpr std::size_t kManyViews = 200;
    constexpr int kPaintsBetweenVainPasses = 30;
    if (paintsWithoutPass_ > 0) {
        --paintsWithoutPass_;
        return;
    }
    // The views the paint reaches, from the top down. Outside the region, or within its bounds but
    // none of its pieces, a view is not painted.
    std::vector<ZEVItemView*> shown;
    struct Stacked {
        std::pair<double, std::uint64_t> key;
        ZEVItemView* view;
        // Where the view's own coordinates land in the viewport: a move, both transforms being one.
        QPointF offset;
    };
    std::vector<Stacked> stack;
    stack.reserve(painted.size());
    const QPointF viewportOffset(viewportTransform.dx(), viewportTransform.dy());
    const bool scattered = exposed.rectCount() > 1;
    for (ZEVItemView* v : painted) {
        const QRectF bounds = v->sceneBoundingRect();
        if (!bounds.intersects(sceneRect) ||
            (scattered && !exposed.intersects(viewportTransform.mapRect(bounds).toAlignedRect())))
            continue;
        const QTransform toScene = v->sceneTransform();
        if (toScene.type() > QTransform::TxTranslate)
            shown.push_back(v);
        else
            stack.push_back({v->stackingKey(), v, QPointF(toScene.dx(), toScene.dy()) + viewportOffset});
    }
    // A whole paint of the desk comes in a few pieces, each a pass of its own: each piece keeps
    // what its last pass found, the one painted least lately making way for another region.
    constexpr std::size_t kPiecesKept = 4;
    auto found = std::find_if(coverMemos_.begin(), coverMemos_.end(), [&](const std::unique_ptr<CoverMemo>& m) {
        return m->exposed == exposed && m->viewportTransform == viewportTransform && m->cutImages == cutImages;
    });
    if (found == coverMemos_.end()) {
        if (coverMemos_.size() < kPiecesKept)
            coverMemos_.push_back(std::make_unique<CoverMemo>());
        found = coverMemos_.end() - 1;
    }
    std::rotate(coverMemos_.begin(), found, found + 1);
    CoverMemo& memo = *coverMemos_.front();
    // Another region or another place of the scene: every view is reckoned again.
    const bool fresh =
        memo.exposed != exposed || memo.viewportTransform != viewportTransform || memo.cutImages != cutImages;
    if (fresh) {
        memo.entries.clear();
        memo.exposed = exposed;
        memo.viewportTransform = viewportTransform;
        memo.cutImages = cutImages;
    }
    // The views come in the order the stacking grid holds them, the same from paint to paint while
    // none moves, restacks, shows or hides: the order from the top down that the last pass found
    // for the same keys met in the same order holds again, without sorting thousands of views.
    const bool sameWalk =
        memo.walked.size() == stack.size() &&
        std::equal(stack.begin(), stack.end(), memo.walked.begin(),
                   [](const Stacked& s, const std::pair<double, std::uint64_t>& key) { return s.key == key; });
    if (!sameWalk) {
        memo.walked.clear();
        memo.walked.reserve(stack.size());
        for (const Stacked& s : stack)
            memo.walked.push_back(s.key);
        memo.stacked.resize(stack.size());
        for (std::size_t i = 0; i < stack.size(); ++i)
            memo.stacked[i] = std::uint32_t(i);
        std::sort(memo.stacked.begin(), memo.stacked.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return stack[b].key < stack[a].key; });
    }
    std::vector<Stacked> topDown;
    topDown.reserve(stack.size());
    for (const std::uint32_t i : memo.stacked)
        topDown.push_back(stack[i]);
    stack.swap(topDown);
    const std::uint64_t pass = ++memo.pass;
    const QRect area = exposed.boundingRect();
    // Where a view changed, appeared or left, at its old place and its new: the views there are
    // reckoned again, and those elsewhere keep what the last pass found.
    std::vector<QRect> moved;
    struct Reckoned {
        ZEVItemView* view;
        CoverMemo::Entry* entry;
        bool again;
    };
    std::vector<Reckoned> order;
    order.reserve(stack.size());
    // What every view's state shares, read once for them all.
    const ZEVItemView::SharedInputs shared = ZEVItemView::sharedInputs(space_);
    for (const auto& [key, v, offset] : stack) {
        const ZEVItemView::PaintReach& reach = v->forecastPaint(shared);
        forecast_.push_back(v);
        const std::uint64_t generation = v->forecastGeneration();
        auto [it, added] = memo.entries.try_emplace(v);
        CoverMemo::Entry& entry = it->second;
        // The same forecast at the same place in the same stacking: what it draws and hides there
        // is what the entry holds.
        bool same = !added && entry.generation == generation && entry.key == key && entry.offset.x() == offset.x() &&
                    entry.offset.y() == offset.y();
        if (!same) {
            CoverMemo::Entry now;
            now.key = key;
            now.drawn = ZEVCoverMap::touched(reach.drawn.translated(offset));
            if (reach.opaqueRows.runs) {
                now.corner = reach.opaqueRows.corner + offset;
                now.runs = reach.opaqueRows.runs;
            } else if (!reach.opaque.isEmpty()) {
                now.opaque = ZEVCoverMap::inside(reach.opaque.translated(offset));
            }
            same = !added && entry.key == now.key && entry.drawn == now.drawn && entry.runs == now.runs &&
                   entry.corner == now.corner && entry.opaque == now.opaque;
            if (!same) {
                if (!added)
                    moved.push_back(entry.drawn);
                moved.push_back(now.drawn);
                entry = std::move(now);
            }
            entry.generation = generation;
            entry.offset = offset;
        }
        entry.pass = pass;
        order.push_back({v, &entry, !same});
    }
    for (auto it = memo.entries.begin(); it != memo.entries.end();) {
        if (it->second.pass != pass) {
            moved.push_back(it->second.drawn);
            it = memo.entries.erase(it);
        } else {
            ++it;
        }
    }
    // While icons glide to their places nearly every view moves at each frame: marking where each
    // was and is, then where each lies, would cost more than reckoning them all, which finds the
    // same cuts.
    bool everywhere = moved.size() >= order.size();
    // Nothing changed, appeared or left (a repaint of the same desk, or a new wallpaper under
    // views that stand still): every view keeps what the last pass found, and no cover is needed.
    const bool reckon = everywhere || !moved.empty();
    ZEVCoverMap needed;
    if (reckon && !everywhere) {
        ZEVCoverMap changed;
        changed.reset(QRegion(area));
        for (const QRect& r : moved)
            changed.take(r);
        std::size_t again = 0;
        for (Reckoned& r : order) {
            r.again = r.again || changed.taken(r.entry->drawn);
            again += r.again;
        }
        everywhere = again == order.size();
        // The cover of a view is needed only where a view reckoned again may lie below it. Each
        // frame of icons gliding all over the desk reckons every view again, and needs it all.
        if (!everywhere) {
            needed.reset(QRegion(area));
            for (const Reckoned& r : order)
                if (r.again)
                    needed.take(r.entry->drawn);
        }
    }
    if (everywhere)
        for (Reckoned& r : order)
            r.again = true;
    ZEVCoverMap cover;
    if (reckon)
        cover.reset(exposed);
    long reached = 0, kept = 0; // pixels of the views within the paint's bounds, and those drawn
    for (const Reckoned& r : order) {
        ZEVItemView* v = r.view;
        CoverMemo::Entry& entry = *r.entry;
        const QRect& drawn = entry.drawn;
        const QRect within = drawn.intersected(area);
        reached += long(within.width()) * within.height();
        if (r.again) {
            ZEVPaintCut& cut = entry.cut;
            cut.clear();
            if (!cutImages) {
                if (!cover.hidden(drawn))
                    cut.push_back(within);
            } else {
                cover.uncovered(drawn, cut);
            }
            entry.hidden = cut.empty();
            entry.kept = 0;
            for (const QRect& part : cut)
                entry.kept += long(part.width()) * part.height();
            // All it draws in one part: drawn whole.
            if (cut.size() == 1 && cut.front().contains(within))
                cut.clear();
        }
        // The memo's own: its entry stays until this viewer's next pass, which follows the paint.
        v->setPaintCut(entry.cut.empty() ? nullptr : &entry.cut);
        if (entry.hidden) {
            v->setCoveredInPaint(true);
            coveredInPaint_.push_back(v);
            continue;
        }
        kept += entry.kept;
        if (everywhere || (reckon && needed.taken(drawn))) {
            if (entry.runs)
                cover.cover(entry.corner, *entry.runs);
            else if (!entry.opaque.isEmpty())
                cover.cover(entry.opaque);
        }
        shown.push_back(v);
    }
    if (stack.size() >= kManyViews && (reached - kept) * 20 < reached)
        paintsWithoutPass_ = kPaintsBetweenVainPasses;
    painted.swap(shown);
}

void ZEVItemViewer::drawChangeAsked(const ZEVItemView& view)
{
    QGraphicsScene* scene = view.scene();
    if (!scene)
        return;
    if (scene != changedScene_) {
        changedScene_ = scene;
        changedPlaces_.clear();
        changedExtent_.reset();
        wholeAsked_ = false;
    }
    if (wholeAsked_)
        return;
    const QRectF place = view.sceneBoundingRect();
    if (!changedExtent_) {
        changedPlaces_.push_back(place);
        if (changedPlaces_.size() <= kZEVVuesDeMasse)
            return;
        changedExtent_ = std::make_unique<ZEVRepaintExtent>(scene->sceneRect());
        for (const QRectF& p : changedPlaces_)
            changedExtent_->add(p);
        changedPlaces_.clear();
    } else {
        changedExtent_->add(place);
    }
    // The views' own repaints, asked before and not yet gathered, are then dropped for it.
    if (changedExtent_->mostOfTheArea()) {
        wholeAsked_ = true;
        scene->update();
    }
}

bool ZEVItemViewer::paintReachesAllOf(const QRectF& sceneRect) const
{
    if (paintRegion_.isEmpty())
        return false;
    const QRect part = paintTransform_.mapRect(sceneRect).toAlignedRect();
    if (paintRegion_.rectCount() == 1)
        return paintRegion_.boundingRect().contains(part);
    return (QRegion(part) - paintRegion_).isEmpty();
}

void ZEVItemViewer::didPaint()
{
    paintRegion_ = QRegion();
    changedScene_ = nullptr;
    changedPlaces_.clear();
    changedExtent_.reset();
    wholeAsked_ = false;
    for (ZEVItemView* v : coveredInPaint_)
        v->setCoveredInPaint(false);
    coveredInPaint_.clear();
    for (ZEVItemView* v : forecast_) {
        v->forgetForecast();
        v->setPaintCut(nullptr);
    }
    forecast_.clear();
}

bool ZEVItemViewer::siCoveredByViewsAbove(const ZEVItemView& view) const
{
    QGraphicsScene* scene = view.scene();
    if (!scene || !view.isVisible() || view.sceneTransform().type() > QTransform::TxTranslate)
        return false;
    // What it would draw now, and what it may still show of its last paint.
    const QRect drawn =
        ZEVCoverMap::touched(view.sceneTransform().mapRect(view.paintReach().drawn | view.lastDrawnRect()));
    if (drawn.isEmpty())
        return false;
    ZEVCoverMap cover;
    cover.reset(QRegion(drawn));
    // A view that only its position moves stands in the scene where its frame says: the views
    // whose frames lie apart are passed over before Qt is asked where they stand. One whose
    // position and frame part for a moment is left out of the cover, which only repaints it.
    const double height = deskViewer_ ? deskViewer_->deskHeight() : 0;
    HidingViews* held = hidingViews_.get();
    const ZEVItemView::SharedInputs shared = held ? held->shared : ZEVItemView::sharedInputs(space_);
    const double left = drawn.x() - 1.0, right = drawn.x() + drawn.width() + 1.0;
    const double top = drawn.y() - 1.0, bottom = drawn.y() + drawn.height() + 1.0;
    // The frame, the view's own, is asked first: of thousands of views only the few nearby are
    // worth a call into Qt. The views above are walked from the top down, and the walk ends once
    // the view is known hidden.
    const QRectF near(left, height - bottom, right - left, bottom - top);
    bool hidden = false;
    // The map is asked whether all is covered only once the parts covered could add up to all
    // of it: asked after each view above, it was read whole for each.
    const qint64 needed = qint64(drawn.width()) * drawn.height();
    qint64 covered = 0;
    const auto coverWith = [&](const QRect& opaque) {
        const QRect part = opaque.intersected(drawn);
        if (part.isEmpty())
            return true;
        cover.cover(part);
        covered += qint64(part.width()) * part.height();
        hidden = covered >= needed && cover.hidden(drawn);
        return !hidden;
    };
    stackGrid_.above(near, view.stackingKey(), [&](ZEVItemView* v) {
        const QRectF f = v->frame();
        const double y = height - f.y() - f.height();
        if (f.x() > right || f.x() + f.width() < left || y > bottom || y + f.height() < top)
            return true;
        if (v == &view || v->scene() != scene)
            return true;
        if (held) {
            auto [it, added] = held->views.try_emplace(v);
            HidingViews::View& above = it->second;
            if (added && v->isVisible() && v->sceneTransform().type() <= QTransform::TxTranslate) {
                const QRectF opaque = v->opaqueReach(shared);
                above.hides = !opaque.isEmpty();
                above.bounds = v->sceneBoundingRect();
                above.opaque = above.hides ? ZEVCoverMap::inside(v->sceneTransform().mapRect(opaque)) : QRect();
            }
            if (!above.hides || !view.stacksBelow(*v) || !above.bounds.intersects(drawn))
                return true;
            return coverWith(above.opaque);
        }
        if (!v->isVisible() || !view.stacksBelow(*v))
            return true;
        const QTransform toScene = v->sceneTransform();
        if (toScene.type() > QTransform::TxTranslate || !v->sceneBoundingRect().intersects(drawn))
            return true;
        const QRectF opaque = v->opaqueReach(shared);
        if (opaque.isEmpty())
            return true;
        return coverWith(ZEVCoverMap::inside(toScene.mapRect(opaque)));
    });
    return hidden;
}

void ZEVItemViewer::itemViewPlaceChanged(ZEVItemView* view)
{
    // Views made elsewhere (a drag's copies) are asked nothing of here.
    if (view && stackGrid_.holds(view))
        stackGrid_.place(view, view->frame(), view->stackingKey());
}

void ZEVItemViewer::delConnexionsForParentIntEnfantInt(KELId parentInt, KELId enfantInt)
{
    auto it = parentConnexionsMap_.find(parentInt);
    if (it == parentConnexionsMap_.end())
        return;
    std::vector<std::unique_ptr<ZEVItemConnexion>> gone;
    auto& list = it->second;
    for (auto l = list.begin(); l != list.end();) {
        if ((*l)->enfantInt() == enfantInt) {
            gone.push_back(std::move(*l));
            l = list.erase(l);
        } else {
            ++l;
        }
    }
    if (list.empty())
        parentConnexionsMap_.erase(it);
    for (auto& c : gone)
        oublierConnexion(c.get());
    if (!gone.empty() && deskViewer_)
        deskViewer_->majConnexion();
}

ZEVItemConnexion* ZEVItemViewer::selectedConnexionForPoint(const QPointF& point)
{
    if (!space_ || !space_->siShowLinks())
        return nullptr;
    for (ZEVItemConnexion* c : connexionsExistantes_)
        if (c->siDisplayed() && c->siConnexionContainsPoint(point))
            return c;
    return nullptr;
}

bool ZEVItemViewer::siSelectConnexionForPoint(const QPointF& point, bool commande)
{
    ZEVItemConnexion* c = selectedConnexionForPoint(point);
    if (!c)
        return false;
    ZEVItemViewForDesks* src = c->srcItemView();
    ZEVItemViewForDesks* dst = c->dstItemView();
    auto toFront = [&] {
        if (src)
            src->orderToFront();
        if (dst)
            dst->orderToFront();
    };
    if (commande) {
        toFront();
        space_->cmdSelectLinkForConnexion(c);
    } else if (space_->isLinkSelectedForConnexion(c)) {
        for (ZEVItemViewForDesks* v : {src, dst}) {
            if (!v)
                continue;
            v->showCadreStart();
            Scheduler::shared().cancel(v, "showCadreStop");
            // A view destroyed meanwhile cancels its performs (itemViewDetruite).
            Scheduler::shared().perform(v, "showCadreStop", 0.5, [v] { v->showCadreStop(); });
        }
    } else {
        toFront();
        space_->selectLinkForConnexion(c);
    }
    return true;
}

bool ZEVItemViewer::userAskIfItemIsConnectedWithItem(KELI* a, KELI* b)
{
    return models_ && a && b && models_->siConnected(a, b);
}

// ---- filters ----

void ZEVItemViewer::majItemViews()
{
    if (deskViewer_)
        deskViewer_->majItemViews();
}

void ZEVItemViewer::addImpact(KELI* filtre, KELI* item)
{
    if (!filtre || !item)
        return;
    if (impactParFiltre_[filtre][item]++ == 0)
        ++impactedItemCounts_[item];
}

void ZEVItemViewer::delImpact(KELI* filtre, KELI* item)
{
    auto f = impactParFiltre_.find(filtre);
    if (f == impactParFiltre_.end())
        return;
    auto i = f->second.find(item);
    if (i == f->second.end())
        return;
    if (--i->second > 0)
        return;
    f->second.erase(i);
    if (f->second.empty())
        impactParFiltre_.erase(f);
    auto c = impactedItemCounts_.find(item);
    if (c != impactedItemCounts_.end() && --c->second <= 0)
        impactedItemCounts_.erase(c);
}

void ZEVItemViewer::addFilterImpactForConnexion(ZEVItemConnexion* c)
{
    if (!space_)
        return;
    KELI* p = c->parentItem();
    KELI* e = c->enfantItem();
    bool impact = false;
    if (p && space_->isFilterSelectedForItem(p)) {
        addImpact(p, e);
        impact = true;
    }
    if (e && space_->isFilterSelectedForItem(e)) {
        addImpact(e, p);
        impact = true;
    }
    if (impact)
        majItemViews();
    if ((p && space_->isNodeSelectedForItem(p)) || (e && space_->isNodeSelectedForItem(e)))
        space_->multiSelectLinkForConnexion(c);
}

void ZEVItemViewer::delFilterImpactForConnexion(ZEVItemConnexion* c)
{
    KELI* p = c->parentItem();
    KELI* e = c->enfantItem();
    // Undone by what was counted, not by the selection of the moment: a filter deselected
    // since then has already taken its whole impact away.
    const bool impact = impactParFiltre_.count(p) || impactParFiltre_.count(e);
    delImpact(p, e);
    delImpact(e, p);
    if (impact)
        majItemViews();
    if (space_ && ((p && space_->isNodeSelectedForItem(p)) || (e && space_->isNodeSelectedForItem(e))))
        space_->deselectLinkForConnexion(c);
}

void ZEVItemViewer::ajouteFilterForItem(KELI* item)
{
    if (!item)
        return;
    if (deskViewer_) {
        if (ZEVItemViewForDesks* v = deskViewer_->itemViewForItem(item))
            deskViewer_->majItemView(v);
        else if (models_ && models_->siIconExisteForItem(item))
            if (ZEVItemViewForDesks* nv = deskViewer_->ajouterItemViewAvecItem(item))
                deskViewer_->majItemView(nv);
    }
    // Counted afresh from the window: a filter added twice counts once.
    if (auto f = impactParFiltre_.find(item); f != impactParFiltre_.end()) {
        for (auto& [o, n] : f->second)
            if (auto c = impactedItemCounts_.find(o); c != impactedItemCounts_.end() && --c->second <= 0)
                impactedItemCounts_.erase(c);
        impactParFiltre_.erase(f);
    }
    // From the drawn Links in the window, the same the Link notices keep up to date, so that a
    // pair linked both ways stays counted until its last Link leaves.
    for (ZEVItemConnexion* c : connexionsExistantes_) {
        if (c->parentItem() == item)
            addImpact(item, c->enfantItem());
        if (c->enfantItem() == item)
            addImpact(item, c->parentItem());
    }
    siActifFilter_ = true;
    majItemViews();
}

void ZEVItemViewer::enleveFilterForItem(KELI* item)
{
    if (auto f = impactParFiltre_.find(item); f != impactParFiltre_.end()) {
        for (auto& [o, n] : f->second)
            if (auto c = impactedItemCounts_.find(o); c != impactedItemCounts_.end() && --c->second <= 0)
                impactedItemCounts_.erase(c);
        impactParFiltre_.erase(f);
    }
    siActifFilter_ = space_ && !space_->selectedFilterItems().empty();
    majItemViews();
}

void ZEVItemViewer::enleveFilterForAllItems()
{
    impactParFiltre_.clear();
    impactedItemCounts_.clear();
    siActifFilter_ = false;
    majItemViews();
}

void ZEVItemViewer::setSiFiltreANDOperation(bool oui)
{
    siFilterANDOperation_ = oui;
    majItemViews();
}

int ZEVItemViewer::impactCount(KELI* item) const
{
    auto it = impactedItemCounts_.find(item);
    return it == impactedItemCounts_.end() ? 0 : it->second;
}

bool ZEVItemViewer::siImpactedItem(KELI* item) const { return impactCount(item) > 0; }

std::vector<KELI*> ZEVItemViewer::impactedItemSet() const
{
    std::vector<KELI*> out;
    for (const auto& [o, n] : impactedItemCounts_)
        if (n > 0 && itemViewForItem(o))
            out.push_back(o);
    return out;
}

bool ZEVItemViewer::siLinkedToItem(KELI* item)
{
    if (!space_ || !models_ || !item)
        return false;
    for (KELI* node : space_->selectedNodeItems())
        for (KELI* o : models_->connectedItemsForItem(node))
            if (o == item)
                return true;
    return false;
}

bool ZEVItemViewer::siHideViewForFilterImpactedItem(KELI* item)
{
    if (!siActifFilter_)
        return false;
    const int n = impactCount(item);
    if (siFilterANDOperation_) {
        const std::size_t filtres = space_ ? space_->selectedFilterItems().size() : 0;
        if (static_cast<std::size_t>(n) >= filtres)
            return false;
    } else if (n > 0) {
        return false;
    }
    return !(space_ && space_->isFilterSelectedForItem(item));
}

bool ZEVItemViewer::siHideViewForFilterChosenItem(KELI* item)
{
    if (!siActifFilter_)
        return true;
    return !(space_ && space_->isFilterSelectedForItem(item));
}

void ZEVItemViewer::userRecallIconForItem(KELI* item)
{
    if (!item || !deskClass_ || !curseur_)
        return;
    deskClass_->recallIconForItem(item, curseur_->now());
    relancerCurseur();
}

void ZEVItemViewer::userRecallIconForItemView(ZEVItemViewForDesks* view) { userRecallIconAtViewPlace(view); }

void ZEVItemViewer::userRecallLinkWithItem(KELI* item, KELI* otherItem)
{
    if (!item || !otherItem || item == otherItem || !itemClass_)
        return;
    // One direction for a pair, whichever way it was asked.
    KELI* parent = otherItem->idInt() > item->idInt() ? otherItem : item;
    KELI* enfant = parent == item ? otherItem : item;
    itemClass_->recallLienConnexionWithParent(parent, enfant);
    if (space_)
        space_->displayAllInspectView();
}

} // namespace tallomer
