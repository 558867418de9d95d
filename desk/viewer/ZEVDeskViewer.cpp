/*
 * Ties one desk's scene to its Object views and to the notices of the link base. The constructor
 * builds the scene with its back image, then the view registry and the tab-walk, drop and
 * downloads helpers; most methods below relay to one of these. A view is always made through
 * nouvelleVue, which needs the item viewer, and is then kept by the registry. Notices about
 * Objects queue their views for the registry's deferred pass, whereas creating an icon runs inside
 * one link-base act, relaunches the desk model and then places the resulting view at once.
 */
#include "desk/viewer/ZEVDeskViewer.h"

#include "desk/viewer/ZEVDeskMenus.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVDeskIds.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/model/ZEVModelSupport.h"
#include "desk/view/ZEVDeskBackImageView.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskBackground.h"
#include "desk/viewer/ZEVDeskDownloads.h"
#include "desk/viewer/ZEVDeskDrop.h"
#include "desk/viewer/ZEVDeskTabWalk.h"
#include "desk/viewer/ZEVDeskViewRegistry.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVInspectorServices.h"
#include "runtime/Scheduler.h"
#include "runtime/Log.h"
#include "services/ZEVItemViewerForDesks.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "widgets/ZEVStacking.h"

#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsView>

#include <algorithm>

namespace tallomer {

// The context and the front viewer stay null without a cursor or a space. The helpers receive
// `*this` and are built after the scene and its back image, so both exist by the time any helper
// is constructed.
ZEVDeskViewer::ZEVDeskViewer(KELICurseur* curseur, ZEVDeskClass* deskClass, ZEVSpaceForDeskViewers* space,
                             const QRectF& frame)
    : curseur_(curseur), deskClass_(deskClass), space_(space)
{
    contexte_ = curseur_ ? curseur_->contexte() : nullptr;
    frontViewer_ = space_ ? space_->frontViewer() : nullptr;
    // One reading of the clock serves the background's start here, as it does in initMajItemViews.
    const double t = maintenant();
    background_ = std::make_unique<ZEVDeskBackground>(*this, t);

    // Only the frame's size is kept; the scene always starts at the origin.
    deskView_ = std::make_unique<ZEVDeskView>(QRectF(QPointF(0, 0), frame.size()), this, space_);
    deskView_->referencerFrontView(frontViewer_ ? frontViewer_->frontView() : nullptr);
    auto back = std::make_unique<ZEVDeskBackImageView>(deskView_->frame(), deskView_.get(), frontViewer_);
    deskBackImageView_ = back.get();
    // Once released, the back image belongs to the scene, and deskBackImageView_ is a plain
    // pointer that is valid only while the scene lives.
    deskView_->addItem(back.release()); // the scene owns it
    views_ = std::make_unique<ZEVDeskViewRegistry>(*this);
    tabWalk_ = std::make_unique<ZEVDeskTabWalk>(*this);
    drop_ = std::make_unique<ZEVDeskDrop>(*this);
    downloads_ = std::make_unique<ZEVDeskDownloads>(*this);
}

// deskView_ is not reset here, so the scene goes only with the members, after this body has
// already destroyed the registry.
ZEVDeskViewer::~ZEVDeskViewer()
{
    // Nothing outside calls in any more, then the views leave the scene before it goes.
    background_.reset();
    downloads_.reset();
    drop_.reset();
    tabWalk_.reset();
    views_.reset();
}

double ZEVDeskViewer::maintenant() const { return Scheduler::steadyNow(); }

void ZEVDeskViewer::installInGraphicsView(QGraphicsView* view)
{
    // A null view is ignored; a viewport with no size yet keeps the current frame.
    if (!view)
        return;
    const QSize s = view->viewport()->size();
    if (s.width() > 0 && s.height() > 0)
        setDeskViewFrame(QRectF(0, 0, s.width(), s.height()));
    // The frame is set before the scene is attached, so the view shows the scene at its final size
    // from the start.
    view->setScene(deskView_.get());
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->setAcceptDrops(true);
}

void ZEVDeskViewer::enclencherMaj() { background_->enclencherMaj(); }

void ZEVDeskViewer::referencerItemViewer(ZEVItemViewerForDesks* itemViewer)
{
    itemViewer_ = itemViewer;
    deskView_->referencerItemViewer(itemViewer);
}

QRectF ZEVDeskViewer::deskViewFrame() const { return deskView_ ? deskView_->frame() : QRectF(); }

double ZEVDeskViewer::deskHeight() { return deskViewFrame().height(); }

void ZEVDeskViewer::setDeskViewFrame(const QRectF& frame)
{
    // Only the size counts. A frame of (10,20,800,600) becomes (0,0,800,600), and when that equals
    // the current frame every view keeps its place untouched.
    const QRectF f(QPointF(0, 0), frame.size());
    if (f == deskViewFrame())
        return;
    deskView_->setFrame(f);
    deskBackImageView_->setFrame(f);
    // The scene's y-down origin moved with the height: every view goes back to its place.
    for (auto& [item, view] : views_->lienViewMap())
        view->replacerDansLaScene();
    background_->majBackImageSize();
}

// ---------------------------------------------------------------------------------------------
// Item views

ZEVItemViewForDesks* ZEVDeskViewer::itemViewForItem(KELI* item) { return views_->itemViewForItem(item); }

const std::vector<ZEVItemViewForDesks*>& ZEVDeskViewer::itemViewSet() const { return views_->itemViewSet(); }

bool ZEVDeskViewer::siInItemViewSet(ZEVItemViewForDesks* view) const { return views_->siInItemViewSet(view); }

std::size_t ZEVDeskViewer::nbDeItemViews() const { return views_->nbDeItemViews(); }

void ZEVDeskViewer::orderItemsToFront(const std::vector<KELI*>& items)
{
    std::vector<ZEVItemViewForDesks*> views;
    // Null Objects and Objects without a view here are dropped from the list.
    for (KELI* o : items)
        if (ZEVItemViewForDesks* v = o ? itemViewForItem(o) : nullptr)
            views.push_back(v);
    // With an item viewer, the whole list is handed over in one call; otherwise each view is
    // ordered to the front on its own.
    if (itemViewer_) {
        itemViewer_->orderToFront(views);
        return;
    }
    for (ZEVItemViewForDesks* v : views)
        v->orderToFront();
}

ZEVItemViewForDesks* ZEVDeskViewer::nouvelleVue(KELI* item, const ZEVIconPosition& position, float ratio,
                                                bool cachee)
{
    // Null comes back without an Object or an item viewer, or when the item viewer makes no view.
    if (!item || !itemViewer_)
        return nullptr;
    std::unique_ptr<ZEVItemViewForDesks> view = itemViewer_->creerItemView(position, item, ratio);
    if (!view)
        return nullptr;
    // A second view for one Object would leave the first drawn and unreachable.
    if (ZEVItemViewForDesks* old = itemViewForItem(item))
        deleteItemView(old);
    // The hidden state is set before the view enters the scene.
    view->setHidden(cachee);
    if (QGraphicsItem* g = view->graphicsItem())
        deskView_->addItem(g);
    return views_->enregistrer(item, std::move(view));
}

// A view enters the scene at Qt's depth 0, under every view a restack gave a depth since: a new
// icon, opened, dropped, duplicated or placed from the Add panels, lay hidden under the icon already
// at its place. It goes on top, as the last made. The highest depth is read again only after a
// restack, so that a lot of thousands of new icons reads it once.
void ZEVDeskViewer::mettreDessus(ZEVItemViewForDesks* view)
{
    QGraphicsItem* g = view ? view->graphicsItem() : nullptr;
    if (!g)
        return;
    // The cached top depth is reused until restacksSoFar() changes. If the depth read is d, new
    // views get d+1, then d+2, and so on, without reading again.
    if (dessusApres_ != restacksSoFar()) {
        dessus_ = views_->plusHauteProfondeur(view);
        dessusApres_ = restacksSoFar();
    }
    // None restacked yet: entering last already puts it on top.
    if (dessus_ < kStackFloorZ)
        return;
    // Once the next depth would reach kFlyingCopyZ, the view is ordered to the front instead, and
    // dessus_ stays where it is.
    if (dessus_ + 1 >= kFlyingCopyZ) {
        view->orderToFront();
        return;
    }
    dessus_ += 1;
    g->setZValue(dessus_);
}

void ZEVDeskViewer::initItemViewAvecIcon(KELI* icon, KELDate curseurDate)
{
    // A null cursor gives no window and so no Object, which means curseur_ is always non-null
    // below.
    KELICc* fenetre = curseur_ ? curseur_->fenetre() : nullptr;
    KELI* item = icon && fenetre ? icon->enfant(fenetre) : nullptr;
    if (!item) {
        // The log shows the icon's id, or 0 when there is no icon.
        logFormat("ZEVDeskViewer ERROR: initItemViewAvecIcon:%ld", icon ? static_cast<long>(icon->idInt()) : 0L);
        return;
    }
    // The Object takes its channel from the icon's parent.
    item->setChannelInt(icon->parentInt());
    ZEVItemViewForDesks* view = itemViewForItem(item);
    if (!view) {
        const QRectF f = deskViewFrame();
        // For an 800×600 frame, the new view is hidden, 10 wide, at (395, 295), which centres it.
        view = nouvelleVue(item, ZEVIconPosition{f.width() / 2 - 5, f.height() / 2 - 5, 10, 0}, 1.0f, true);
        if (!view)
            return;
    }
    view->setSiAjoute(true);
    // An icon inside the cursor makes the view active and future. An icon that starts after
    // curseurDate makes it future only. Otherwise neither flag is set here.
    if (curseur_->siIncluLeLien(icon)) {
        view->setSiActif(true);
        view->setSiFutur(true);
    } else if (icon->inDate() > curseurDate) {
        view->setSiFutur(true);
    }
    majItemView(view);
}

void ZEVDeskViewer::initMajItemViews()
{
    const double t = maintenant();
    views_->initMajItemViews(t);
    background_->initMajBackView(t);
}

ZEVItemViewForDesks* ZEVDeskViewer::ajouterItemViewAvecItem(KELI* item)
{
    if (!item || !deskClass_)
        return nullptr;
    // The place comes from the desk model's cursor rectangle for the Object, and the view is made
    // hidden.
    const ZEVIconPosition position = deskClass_->rectCurseurForItem(item);
    // A channel of 0 takes the space's identity, or stays 0 when there is no space.
    if (item->channelInt() == 0)
        item->setChannelInt(space_ ? space_->identityInt() : 0);
    return nouvelleVue(item, position, 1.0f, true);
}

void ZEVDeskViewer::deleteItemView(ZEVItemViewForDesks* view)
{
    if (!view)
        return;
    // The tab walk forgets the view before the registry destroys it, so it never keeps a pointer
    // to a dead view.
    tabWalk_->oublier(view);
    views_->deleteItemView(view);
}

bool ZEVDeskViewer::siItemExiste() { return deskClass_ && !deskClass_->liensForIconViewerRelation().empty(); }

bool ZEVDeskViewer::siSelectionExiste(int mode)
{
    if (!space_)
        return false;
    // True only when some selected Object of that mode has a view on this desk; a hidden view
    // counts.
    const std::vector<KELI*> items = space_->selectedItemsOfMode(mode);
    return std::any_of(items.begin(), items.end(), [this](KELI* i) { return itemViewForItem(i) != nullptr; });
}

void ZEVDeskViewer::placerDevant()
{
    if (frontViewer_)
        frontViewer_->updateFrontView();
    if (space_)
        space_->placerDevantDeskView(this);
}

// ---------------------------------------------------------------------------------------------
// Deferred refresh

void ZEVDeskViewer::majItemView(ZEVItemViewForDesks* view) { views_->majItemView(view); }
void ZEVDeskViewer::majItemViews() { views_->majItemViews(); }
void ZEVDeskViewer::majConnexion() { views_->majConnexion(); }
void ZEVDeskViewer::displayItemViews() { views_->displayItemViews(); }
bool ZEVDeskViewer::siAccepteDisplayDeskView() const { return views_->siAccepteDisplayDeskView(); }
std::size_t ZEVDeskViewer::nbEnAttente() const { return views_->nbEnAttente(); }
std::size_t ZEVDeskViewer::nbDePasses() const { return views_->nbDePasses(); }

// Walks every view in the map, hidden ones included, but refreshes only those whose Object has
// ZEVOPTION_HOLD_BY_EXTERN.
void ZEVDeskViewer::majImages()
{
    for (auto& [item, view] : views_->lienViewMap())
        if (siItemOption(item, ZEVOPTION_HOLD_BY_EXTERN))
            view->updateImage();
}

void ZEVDeskViewer::majImagesOfChannel(KELId channelInt)
{
    // Only the views of the current display are walked here, not every view in the map.
    for (ZEVItemViewForDesks* view : itemViewSet()) {
        KELI* item = view ? view->item() : nullptr;
        if (!item || item->channelInt() != channelInt)
            continue;
        // A disk that comes and goes is looked at again whatever was seen of it.
        if (siItemOption(item, ZEVOPTION_HOLD_BY_EXTERN))
            view->updateImage();
        else
            view->updateImageIfFileChanged();
    }
}

// Objects without a view are skipped.
void ZEVDeskViewer::flickItemSet(const std::vector<KELI*>& items)
{
    for (KELI* i : items)
        if (ZEVItemViewForDesks* v = itemViewForItem(i))
            v->flick();
}

void ZEVDeskViewer::flickItemViews(const std::vector<ZEVItemViewForDesks*>& views)
{
    for (ZEVItemViewForDesks* v : views)
        if (v)
            v->flick();
}

bool ZEVDeskViewer::siFilteredItem(KELI* item)
{
    return itemViewer_ && itemViewer_->siHideViewForFilterImpactedItem(item);
}

// ---------------------------------------------------------------------------------------------
// Select All

void ZEVDeskViewer::selectAll(int mode)
{
    // Only visible views are collected, in the map's order of walk.
    std::vector<KELI*> items;
    for (const auto& [item, view] : views_->lienViewMap())
        if (!view->isHidden())
            items.push_back(item);
    if (space_) {
        // An unknown mode selects nothing, but the desk is still repainted.
        switch (mode) {
        case ZEVFrontModeIcons:
            space_->selectIconForItemSet(items, {});
            break;
        case ZEVFrontModeTitles:
            space_->selectTitleForItemSet(items, {});
            break;
        case ZEVFrontModeFilters:
            space_->selectFilterForItemSet(items, {});
            break;
        case ZEVFrontModeLinks:
            space_->selectNodeForItemSet(items, {});
            break;
        default:
            break;
        }
    }
    deskView_->update();
}

void ZEVDeskViewer::userSelectAllIcons() { selectAll(ZEVFrontModeIcons); }
void ZEVDeskViewer::userSelectAllTitles() { selectAll(ZEVFrontModeTitles); }
void ZEVDeskViewer::userSelectAllFiltres() { selectAll(ZEVFrontModeFilters); }
void ZEVDeskViewer::userSelectAllNodes() { selectAll(ZEVFrontModeLinks); }

// ---------------------------------------------------------------------------------------------
// Tab walk

void ZEVDeskViewer::userSelectNext() { tabWalk_->userSelectNext(); }
void ZEVDeskViewer::userSelectPrevious() { tabWalk_->userSelectPrevious(); }
void ZEVDeskViewer::selectionDidChange() { tabWalk_->selectionDidChange(); }
int ZEVDeskViewer::tabFrontMode() const { return tabWalk_->tabFrontMode(); }

// ---------------------------------------------------------------------------------------------
// Relays of the desk model

void ZEVDeskViewer::moteurCroisementItem(KELI* item, ZEVCroisement croisement)
{
    if (!item)
        return;
    ZEVItemViewForDesks* v = itemViewForItem(item);
    // A view is made for an icon coming into the context, or into the cursor at its future edge;
    // any other notice about an Object without a view has nothing to change.
    const bool creer = croisement.kind == ZEVCroisement::Ajoute ||
                       croisement == ZEVCroisement{ZEVCroisement::Active, ZEVCroisement::Futur};
    // A view is created only on those notices; the others reach only an existing view.
    if (!v && creer)
        v = ajouterItemViewAvecItem(item);
    if (!v)
        return;
    ZEVAppliquerCroisement(*v, croisement);
    // The view's channel is copied from the Object on every notice, before the view is queued for
    // the next pass.
    v->setChannelInt(item->channelInt());
    majItemView(v);
}

void ZEVDeskViewer::moteurChangeItemViewForItem(KELI* item)
{
    // Queued as place-only, so the pass need not read the title again.
    if (ZEVItemViewForDesks* v = itemViewForItem(item))
        views_->majPlaceDeItemView(v);
}

void ZEVDeskViewer::moteurChangeItemTitleForItem(KELI* item)
{
    // A title change queues a full refresh and also redraws every inspector view.
    if (ZEVItemViewForDesks* v = itemViewForItem(item))
        majItemView(v);
    if (frontViewer_)
        frontViewer_->displayAllInspectView();
}

// ---------------------------------------------------------------------------------------------
// Backgrounds

bool ZEVDeskViewer::initWallpaperWithChannelViewer() { return background_->initWallpaperWithChannelViewer(); }
KELI* ZEVDeskViewer::currentBackImageItem() const { return background_->currentBackImageItem(); }
KELI* ZEVDeskViewer::currentBackColorItem() const { return background_->currentBackColorItem(); }
KELI* ZEVDeskViewer::currentBackScaleMot() const { return background_->currentBackScaleMot(); }
bool ZEVDeskViewer::siChannelActif() const { return background_->siChannelActif(); }
KELI* ZEVDeskViewer::currentBackItem() { return background_->currentBackItem(); }
std::string ZEVDeskViewer::currentBackImageItemName() { return background_->currentBackImageItemName(); }
void ZEVDeskViewer::setBackImageItemName(const std::string& name) { background_->setBackImageItemName(name); }
void ZEVDeskViewer::majBackForFirstTime() { background_->majBackForFirstTime(); }
void ZEVDeskViewer::majBackImage() { background_->majBackImage(); }
void ZEVDeskViewer::majBackImageSize() { background_->majBackImageSize(); }

KELI* ZEVDeskViewer::createBackForNewChannel(KELI* channel, const std::string& spaceTitle, const QString& imagePath,
                                            KELI* scaleItem, KELI* colorItem)
{
    return background_->createBackForNewChannel(channel, spaceTitle, imagePath, scaleItem, colorItem);
}

bool ZEVDeskViewer::userChangeBackWithImageItem(KELI* imageItem, KELI* colorItem, KELId scaleMotInt,
                                                KELDate transitionDate)
{
    return background_->userChangeBackWithImageItem(imageItem, colorItem, scaleMotInt, transitionDate);
}

void ZEVDeskViewer::channelDidChangeWithIdentityInt(KELId channel)
{
    background_->channelDidChangeWithIdentityInt(channel);
}

// ---------------------------------------------------------------------------------------------
// Placing Objects

QPointF ZEVDeskViewer::clampedLocation(const QPointF& location)
{
    // Without desk geometry, the limits are those of a default-constructed ZEVLimitRect.
    ZEVLimitRect limit;
    if (ZEVDeskGeometry* g = space_ ? space_->deskGeometry() : nullptr)
        limit = g->spaceRatioLimitRect();
    double x = location.x(), y = location.y();
    // Each axis is clamped on its own: an x beyond maxX becomes maxX, whatever y is.
    if (x > limit.maxX)
        x = limit.maxX;
    else if (x < limit.minX)
        x = limit.minX;
    if (y > limit.maxY)
        y = limit.maxY;
    else if (y < limit.minY)
        y = limit.minY;
    return QPointF(x, y);
}

std::pair<KELDate, KELDate> ZEVDeskViewer::intervalForNewIcon(KELI* item)
{
    // Without a cursor, the new icon starts at 0.
    const KELDate now = curseur_ ? curseur_->now() : 0.0;
    if (!space_)
        return {now, KELDateOuverte};
    // While a lego is being dragged, the icon takes the lego's span. If the cursor is already past
    // the lego's end, it runs instead from now with an open end.
    if (ZEVLegoSource* table = space_->frontSelectionTable())
        if (KELI* lego = table->draggingLego()) {
            if (now > lego->outDate())
                return {now, KELDateOuverte};
            return {lego->inDate(), lego->outDate()};
        }
    // In this mode, the icon starts at the Object's go-to date when one exists, else now. A start
    // d later than the search cursor's time moves the ruler forward by d.
    if (space_->goToTag() >= 3) {
        KELDate in = now;
        if (std::optional<KELDate> d = ZEVItemData::Current().goToDateForItem(item))
            in = *d;
        if (KELICurseur* search = space_->searchCurseur()) {
            const double d = in - search->now();
            if (d > 0)
                space_->moveRulerForward(d);
        }
        return {in, space_->spaceOutTimeForGoToTime(in, curseur_)};
    }
    // Otherwise the end comes from the go-to time in go-to mode, or from the cursor's span.
    const KELDate out =
        space_->siGoToMode() ? space_->spaceOutTimeForGoToTime(now, curseur_) : space_->spaceOutTimeForCurseur(curseur_);
    return {now, out};
}

ZEVItemViewForDesks* ZEVDeskViewer::creerItemViewWithItem(KELI* item, const QPointF& location, double countShift)
{
    ZEVDeskGeometry* g = space_ ? space_->deskGeometry() : nullptr;
    // The shift moves right and up: location (100,200) with shift 8 becomes (108,192) before
    // clamping.
    const QPointF p = clampedLocation(QPointF(location.x() + countShift, location.y() - countShift));
    // The size is the desk's default size, or 0 without geometry.
    const ZEVIconPosition position{p.x(), p.y(), g ? g->spaceRatioDefaultSize() : 0.0, 0};
    const auto [in, out] = intervalForNewIcon(item);
    return creerIconForItemView(item, position, in, out, 1.0f);
}

ZEVItemViewForDesks* ZEVDeskViewer::creerItemViewWithItem(KELI* item, const ZEVIconPosition& position, float ratio)
{
    const auto [in, out] = intervalForNewIcon(item);
    return creerIconForItemView(item, position, in, out, ratio);
}

void ZEVDeskViewer::creerIconForItem(KELI* item, const ZEVIconPosition& position, KELDate inDate, KELDate outDate,
                                     float ratio)
{
    // The created view is discarded; only its side effects count here.
    creerIconForItemView(item, position, inDate, outDate, ratio);
}

ZEVItemViewForDesks* ZEVDeskViewer::creerIconForItemView(KELI* item, const ZEVIconPosition& position,
                                                         KELDate inDate, KELDate outDate, float ratio)
{
    // Nothing is made without an Object or a desk model.
    if (!item || !deskClass_)
        return nullptr;
    ZEVItemViewForDesks* view = nullptr;
    KELI* icone = nullptr;
    {
        // The icon link and its four geometry numbers: all of them or none, and no view without them.
        KELServeurDeLiens::Acte acte(9, 0, 4);
        // When the act cannot be complete, nothing is made, neither view nor links.
        if (!acte.complet())
            return nullptr;
        if (item->channelInt() == 0)
            item->setChannelInt(space_ ? space_->identityInt() : 0);
        // The view is made visible, put on top and given focus before the icon's links exist, all
        // inside the act.
        view = nouvelleVue(item, position, ratio, false);
        mettreDessus(view);
        if (view)
            if (QGraphicsItem* g = view->graphicsItem())
                g->setFocus();
        deskClass_->creerIconAttributsForItem(item, position);
        icone = deskClass_->creerIconForItem(item, inDate, outDate);
        // The store kept none of it (a full disk): no view stands for an icon it does not hold.
        // Inside a larger act (a lot of files taken at once) that is known only when the larger
        // one ends, long after this returns.
        acte.siRefuse([this, item] {
            if (ZEVItemViewForDesks* shown = itemViewForItem(item))
                deleteItemView(shown);
        });
    }
    // When the icon was not kept, any view made for it is deleted and null comes back.
    if (KELServeurDeLiens::Perdu(icone)) {
        if ((view = itemViewForItem(item)))
            deleteItemView(view);
        return nullptr;
    }
    // After the relaunch, the view is looked up again, then placed and titled at once rather than
    // waiting for a pass.
    deskmodel::relancer(curseur_);
    // The link base's notices may have replaced or removed the view meanwhile.
    view = itemViewForItem(item);
    if (view)
        views_->majAttributs(view);
    return view;
}

ZEVItemViewForDesks* ZEVDeskViewer::recallExistingItemViewWithItem(KELI* item, const QPointF& location,
                                                                   double* countShift, bool siCmdKey)
{
    if (!item)
        return nullptr;
    ZEVDeskGeometry* g = space_ ? space_->deskGeometry() : nullptr;
    // A null countShift moves nothing.
    const double shift = countShift ? *countShift : 0.0;
    const QPointF p = clampedLocation(QPointF(location.x() + shift, location.y() - shift));
    ZEVIconPosition position{p.x(), p.y(), g ? g->spaceRatioDefaultSize() : 0.0, 0};
    ZEVItemViewForDesks* view = itemViewForItem(item);
    if (!view)
        view = ajouterItemViewAvecItem(item);
    if (!view)
        return nullptr;
    // The move keeps the view's size and stored state and resets the angle to 0. It records the
    // position in the desk model at the cursor's time, then animates the view with 0.7.
    auto deplacer = [&] {
        const ZEVIconPosition old = view->iconPosition();
        position.size = old.size;
        position.stored = old.stored;
        position.angle = 0;
        // Advancing the shared count offsets the next Object recalled in the same drop.
        if (countShift && g)
            *countShift += g->spaceRatioDropShift();
        if (deskClass_ && curseur_)
            deskClass_->updatePosition(position, old, item, curseur_->now());
        view->setIconPosition(position, 0.7);
    };
    // An already active view is only brought forward: moved and fronted with the command key,
    // flicked without it. It is then added to the multi-selection of the current mode, and null
    // comes back even though the view exists.
    if (view->siActif()) {
        const int mode = frontMode();
        if (siCmdKey) {
            view->orderToFront();
            deplacer();
        } else {
            view->flick();
        }
        if (space_) {
            if (mode == ZEVFrontModeLinks)
                space_->multiSelectNodeForItem(item);
            else if (mode == ZEVFrontModeTitles)
                space_->multiSelectTitleForItem(item);
            else if (mode == ZEVFrontModeIcons)
                space_->multiSelectIconForItem(item);
        }
        return nullptr;
    }
    // An inactive view is fronted, moved only with the command key, and recalled through the item
    // viewer, which receives the view.
    view->orderToFront();
    if (siCmdKey)
        deplacer();
    if (itemViewer_)
        itemViewer_->userRecallIconForItemView(view);
    return view;
}

ZEVItemViewForDesks* ZEVDeskViewer::recallExistingItemViewWithItem(KELI* item)
{
    ZEVItemViewForDesks* view = itemViewForItem(item);
    if (!view)
        view = ajouterItemViewAvecItem(item);
    if (!view)
        return nullptr;
    // An active view only flicks; an inactive one is recalled by Object through the item viewer.
    if (view->siActif())
        view->flick();
    else if (itemViewer_)
        itemViewer_->userRecallIconForItem(item);
    return view;
}

// ---------------------------------------------------------------------------------------------
// Drops and pastes

void ZEVDeskViewer::addFilenames(const QStringList& paths) { drop_->addFilenames(paths); }
void ZEVDeskViewer::finishAddingFilenames() { drop_->finishAddingFilenames(); }

Qt::DropAction ZEVDeskViewer::dragOperationForDraggingInfo(const QMimeData* data, long sequence)
{
    return drop_->dragOperationForDraggingInfo(data, sequence);
}

bool ZEVDeskViewer::userPerformDragWithInfo(const QMimeData* data, const QPointF& deskPoint, long sequence)
{
    return drop_->userPerformDragWithInfo(data, deskPoint, sequence);
}

bool ZEVDeskViewer::userPerformPaste() { return drop_->userPerformPaste(); }

int ZEVDeskViewer::frontMode()
{
    // The space's mode comes first, then the front viewer's, then icons.
    if (space_)
        return space_->frontMode();
    return frontViewer_ ? frontViewer_->frontMode() : ZEVFrontModeIcons;
}

ZEVDeskMenus* ZEVDeskViewer::deskMenus()
{
    ZEVSpaceController* space = space_ ? space_->spaceController() : nullptr;
    // The menus are made once, on the first call after a space controller exists; until then null
    // comes back, and later calls reuse the same menus.
    if (!menus_ && space)
        menus_ = std::make_unique<ZEVDeskMenus>(*space);
    return menus_.get();
}

QMenu* ZEVDeskViewer::menuForFrontView()
{
    ZEVDeskMenus* menus = deskMenus();
    return menus ? menus->menuForFrontView() : nullptr;
}

} // namespace tallomer
