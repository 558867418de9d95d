// What the user asks of Objects and of the links between them, carried out on the desk of this
// viewer's cursor through its desk model and Object factory, then the cursor refreshed.

#include "objects/viewer/ZEVItemViewer.h"
#include "widgets/ZEVStacking.h"
#include "objects/viewer/ZEVTimeActionWalker.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "objects/view/ZEVItemView.h"
#include "objects/view/ZEVItemStickers.h"
#include "desk/model/ZEVItemOptions.h"
#include "services/ZEVFileJobs.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "space/desk/ZEVDeskGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// Key under which a view's deferred restore is scheduled. userChangePosition, retablirItemView,
// userAnnuleRetablirPositionForSelectedItemViews, userKeepPositionForItemView and
// userRestorePositionForItemView all cancel by this same key, so each view has at most one pending
// restore.
constexpr char kRetablir[] = "retablirItemView";

// The parent of a pair is the Object of the greater id, so that a pair always names one link.
std::pair<KELI*, KELI*> paire(KELI* a, KELI* b)
{
    // Ids 12 and 40, given in either order, give parent 40 and child 12. With equal ids the second
    // argument becomes the parent; userReleaseLinkWithItem refuses an Object paired with itself
    // before this is called.
    return a->idInt() > b->idInt() ? std::pair(a, b) : std::pair(b, a);
}

bool placeValide(const ZEVIconPosition& p)
{
    // Any NaN or infinite field, or a size of zero or less, is refused. For example, size 0 gives
    // false even when x and y are finite. The angle only has to be finite.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.size) && std::isfinite(p.angle) && p.size > 0;
}

} // namespace

// The cursor placed again after a change of its links; the open panels are then redrawn, as what
// their commands would take may have changed with it.
void ZEVItemViewer::relancerCurseur()
{
    // The cursor is placed again even without a space; only the redraw of the panels needs one.
    deskmodel::relancer(curseur_);
    if (space_)
        space_->displayAllInspectView();
}

// ---- icons ----

void ZEVItemViewer::userReleaseIconForItem(KELI* item)
{
    // With no Object or no desk model nothing is changed and the cursor is not refreshed.
    if (!item || !deskClass_)
        return;
    deskClass_->releaseIconForItem(item);
    relancerCurseur();
}

void ZEVItemViewer::userReleaseIconForItems(const std::vector<KELI*>& items)
{
    if (!deskClass_)
        return;
    // The whole list is handed to walkIcons with the Release action, and the cursor is refreshed
    // once when it returns.
    walkIcons(*deskClass_, items, ZEVTimeAction::Release);
    relancerCurseur();
}

void ZEVItemViewer::userReleaseIconForItems(const std::vector<KELI*>& items, KELDate transitionDate)
{
    if (!deskClass_)
        return;
    // This overload skips the walker and lets the desk model release all the icons at the given
    // transition date.
    deskClass_->releaseIconForItems(items, transitionDate);
    relancerCurseur();
}

void ZEVItemViewer::userReleaseSelectedItemViews()
{
    if (!deskClass_)
        return;
    std::vector<ZEVItemView*> views;
    visibleViewsOfMode(frontMode(), views);
    // The Objects first: releasing may take views away.
    std::vector<KELI*> items;
    for (ZEVItemView* v : views)
        items.push_back(v->item());
    for (KELI* o : items)
        deskClass_->releaseIconForItem(o);
    // One refresh for the whole selection, after every icon is released.
    relancerCurseur();
}

void ZEVItemViewer::userForgetIconForItem(KELI* item)
{
    if (!item || !deskClass_)
        return;
    deskClass_->forgetIconForItem(item);
    relancerCurseur();
}

void ZEVItemViewer::userForgetIconForItems(const std::vector<KELI*>& items)
{
    if (!deskClass_)
        return;
    walkIcons(*deskClass_, items, ZEVTimeAction::Forget);
    relancerCurseur();
}

void ZEVItemViewer::userRecallIconForItems(const std::vector<KELI*>& items)
{
    if (!deskClass_ || !curseur_)
        return;
    for (KELI* o : items)
        if (o)
            deskClass_->recallIconForItem(o, curseur_->now());
    // The cursor is placed with placeToi here rather than through relancerCurseur; the panels are
    // redrawn just the same.
    curseur_->placeToi();
    if (space_)
        space_->displayAllInspectView();
}

void ZEVItemViewer::userRecallSelectedItems()
{
    if (!deskClass_ || !curseur_ || !space_)
        return;
    for (KELI* o : space_->selectedIconItems()) {
        // An Object with no view on this desk gets one added, so that its place can be read from a
        // view.
        ZEVItemViewForDesks* v = deskViewer_ ? deskViewer_->itemViewForItem(o) : nullptr;
        if (!v && deskViewer_)
            v = deskViewer_->ajouterItemViewAvecItem(o);
        const ZEVIconPosition stored = deskClass_->rectCurseurForItem(o);
        // With no view (no desk viewer), the stored place serves as both the new place and the
        // old.
        deskClass_->recallIconForItem(o, curseur_->now(), v ? v->iconPosition() : stored, stored);
    }
    curseur_->placeToi();
    space_->displayAllInspectView();
}

void ZEVItemViewer::userRetainIconForItem(KELI* item)
{
    if (!item || !deskClass_)
        return;
    deskClass_->retainIconForItem(item);
    relancerCurseur();
}

void ZEVItemViewer::userRetainIconForItems(const std::vector<KELI*>& items)
{
    if (!deskClass_)
        return;
    walkIcons(*deskClass_, items, ZEVTimeAction::Retain);
    relancerCurseur();
}

// Returns what the desk model answered for the recall. The cursor is refreshed whether or not the
// recall took.
bool ZEVItemViewer::userRecallIconAtViewPlace(ZEVItemViewForDesks* view)
{
    KELI* item = view ? view->item() : nullptr;
    if (!item || !deskClass_ || !curseur_)
        return false;
    const ZEVIconPosition old = deskClass_->rectCurseurForItem(item);
    const bool fait = deskClass_->recallIconForItem(item, curseur_->now(), view->iconPosition(), old);
    relancerCurseur();
    return fait;
}

void ZEVItemViewer::userRecallIconForItemViews(const std::vector<ZEVItemViewForDesks*>& views)
{
    if (!deskClass_ || !curseur_ || views.empty())
        return;
    const KELDate now = curseur_->now();
    // Each Object's next icon is read once for all of them, not once per Object.
    const ZEVDeskClass::NextIcons next = ZEVDeskClass::nextIconsAfter(now);
    for (ZEVItemViewForDesks* v : views)
        if (KELI* item = v ? v->item() : nullptr)
            deskClass_->recallIconForItem(item, now, v->iconPosition(), deskClass_->rectCurseurForItem(item), &next);
    relancerCurseur();
}

// ---- links ----

void ZEVItemViewer::linkSelectionDidChange()
{
    // Does nothing when there is no space or it has no front viewer.
    if (ZEVFrontViewerServices* f = space_ ? space_->frontViewer() : nullptr)
        f->linkSelectionDidChange();
}

void ZEVItemViewer::userReleaseLinkWithItem(KELI* item, KELI* otherItem)
{
    // Both ends being the same Object is refused, so no Object is ever released from a link with
    // itself.
    if (!item || !otherItem || item == otherItem || !itemClass_)
        return;
    // Only release orders the pair by id; retain and forget take parent and child as their callers
    // give them.
    auto [parent, enfant] = paire(item, otherItem);
    itemClass_->releaseLienConnexionWithParent(parent, enfant);
    // Release redraws the panels, while retain and forget pass the change on through
    // linkSelectionDidChange.
    if (space_)
        space_->displayAllInspectView();
}

void ZEVItemViewer::userRetainLinkWithItem(KELI* parent, KELI* enfant)
{
    if (!parent || !enfant || !itemClass_)
        return;
    itemClass_->retainLienConnexionWithParent(parent, enfant);
    linkSelectionDidChange();
}

void ZEVItemViewer::userForgetLinkWithItem(KELI* parent, KELI* enfant)
{
    if (!parent || !enfant || !itemClass_)
        return;
    itemClass_->forgetLienConnexionWithParent(parent, enfant);
    linkSelectionDidChange();
}

// With endingAt null, every selected link is kept; otherwise only the selected links with endingAt
// at either end. The result is empty when there is no space.
std::vector<ZEVItemConnexion*> ZEVItemViewer::selectedConnexions(KELI* endingAt) const
{
    std::vector<ZEVItemConnexion*> out;
    if (!space_)
        return out;
    for (ZEVItemConnexion* c : connexionsExistantes_)
        if (space_->isLinkSelectedForConnexion(c) &&
            (!endingAt || c->parentItem() == endingAt || c->enfantItem() == endingAt))
            out.push_back(c);
    // Sorted by parent id, then child id, so the walkers see the links in a fixed order. For
    // example, (5,2), (3,9), (5,1) become (3,9), (5,1), (5,2).
    std::sort(out.begin(), out.end(), [](const ZEVItemConnexion* a, const ZEVItemConnexion* b) {
        return std::pair(a->parentInt(), a->enfantInt()) < std::pair(b->parentInt(), b->enfantInt());
    });
    return out;
}

void ZEVItemViewer::userRecallLinksForItem(KELI* item)
{
    // The per-Object link commands act only on the selected links that touch the Object, then
    // redraw the panels. The Selected variants below take every selected link and notify the front
    // viewer instead.
    walkLinks(itemClass_, selectedConnexions(item), ZEVTimeAction::Recall);
    if (space_)
        space_->displayAllInspectView();
}

void ZEVItemViewer::userRetainLinksForItem(KELI* item)
{
    walkLinks(itemClass_, selectedConnexions(item), ZEVTimeAction::Retain);
    if (space_)
        space_->displayAllInspectView();
}

void ZEVItemViewer::userReleaseLinksForItem(KELI* item)
{
    walkLinks(itemClass_, selectedConnexions(item), ZEVTimeAction::Release);
    if (space_)
        space_->displayAllInspectView();
}

void ZEVItemViewer::userForgetLinksForItem(KELI* item)
{
    walkLinks(itemClass_, selectedConnexions(item), ZEVTimeAction::Forget);
    if (space_)
        space_->displayAllInspectView();
}

void ZEVItemViewer::userRetainSelectedLinks()
{
    walkLinks(itemClass_, selectedConnexions(nullptr), ZEVTimeAction::Retain);
    linkSelectionDidChange();
}

void ZEVItemViewer::userReleaseSelectedLinks()
{
    walkLinks(itemClass_, selectedConnexions(nullptr), ZEVTimeAction::Release);
    linkSelectionDidChange();
}

void ZEVItemViewer::userForgetSelectedLinks()
{
    walkLinks(itemClass_, selectedConnexions(nullptr), ZEVTimeAction::Forget);
    linkSelectionDidChange();
}

// ---- places and titles ----

void ZEVItemViewer::userChangePosition(const ZEVIconPosition& newPosition, const ZEVIconPosition& oldPosition,
                                       ZEVItemView* view)
{
    if (!view || !view->item())
        return;
    // A non-finite or non-positive place is never written: the view takes updates again and is
    // redrawn from the desk model, so it goes back to its kept place.
    if (!placeValide(newPosition)) {
        logFormat("ZEVItemViewer userChangePosition refused a place that is not one: %g %g %g", newPosition.x,
                  newPosition.y, newPosition.size);
        view->itemViewAccepteMaj();
        if (deskViewer_)
            deskViewer_->majItemView(view);
        return;
    }
    // Control is read at the moment of the change and decides, together with the view, whether its
    // icon may be changed here.
    const bool commande = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    if (view->siModifiableIcon(commande)) {
        // A place the store did not keep (a full disk, told by its own alert) is not shown.
        if (deskClass_ && !deskClass_->updatePosition(newPosition, oldPosition, view->item()))
            userRestorePositionForItemView(view);
        return;
    }
    // Any earlier pending restore is cancelled first, so only the latest refused move schedules
    // one. The restore fires after kRetablirDelay. It looks up the view's viewer when it runs, and
    // does nothing if the view has none by then.
    Scheduler::shared().cancel(view->cible(), kRetablir);
    Scheduler::shared().perform(view->cible(), kRetablir, kRetablirDelay, [view] {
        if (ZEVItemViewer* iv = view->itemViewer())
            iv->retablirItemView(view);
    }, true);
    view->startRetablirItemViewAmation();
}

// Ends a refused move: the pending restore is cancelled in case this is called directly, the view
// is redrawn from the desk model, and a sound plays only if the view is visible.
void ZEVItemViewer::retablirItemView(ZEVItemView* view)
{
    if (!view)
        return;
    Scheduler::shared().cancel(view->cible(), kRetablir);
    view->stopRetablirItemViewAmation();
    view->itemViewAccepteMaj();
    if (deskViewer_)
        deskViewer_->majItemView(view);
    if (!view->isHidden())
        Sound::shared().play(QStringLiteral("Morse"));
}

// Unlike a restore, the views are only repainted, not redrawn from the desk model, and nothing is
// written to the store.
void ZEVItemViewer::userAnnuleRetablirPositionForSelectedItemViews()
{
    for (ZEVItemView* v : selectedItemViews_) {
        Scheduler::shared().cancel(v->cible(), kRetablir);
        v->annuleRetablirItemViewAmation();
        v->itemViewAccepteMaj();
        v->update();
    }
}

void ZEVItemViewer::userKeepPositionForItemView(ZEVItemView* view)
{
    if (!view || !view->item())
        return;
    Scheduler::shared().cancel(view->cible(), kRetablir);
    view->stopRetablirItemViewAmation();
    view->itemViewAccepteMaj();
    view->update();
    // The current place is written with the model's stored place as the old one. A place that
    // fails placeValide is not written, but the view still keeps it on screen.
    if (deskClass_ && placeValide(view->iconPosition()))
        deskClass_->updatePosition(view->iconPosition(), deskClass_->rectCurseurForItem(view->item()), view->item());
}

// Does the same as retablirItemView, without the sound.
void ZEVItemViewer::userRestorePositionForItemView(ZEVItemView* view)
{
    if (!view)
        return;
    Scheduler::shared().cancel(view->cible(), kRetablir);
    view->stopRetablirItemViewAmation();
    view->itemViewAccepteMaj();
    if (deskViewer_)
        deskViewer_->majItemView(view);
}

bool ZEVItemViewer::userChangeTitle(const QString& title, ZEVItemView* view)
{
    // Without a desk model nothing is written, and nothing refused.
    if (!view || !view->item() || !deskClass_)
        return true;
    // A title the store did not keep is not shown either: the view reads the kept one again.
    if (deskClass_->updateItemTitle(title.toStdString(), view->item()))
        return true;
    // On refusal, the view's place and title are both reset from the store, and false tells the
    // caller the edit did not take.
    showStoredTitle(view);
    return false;
}

// Same as the other overload, but the title is written for the given date.
bool ZEVItemViewer::userChangeTitle(const QString& title, ZEVItemView* view, KELDate at)
{
    if (!view || !view->item() || !deskClass_)
        return true;
    if (deskClass_->updateItemTitle(title.toStdString(), view->item(), at))
        return true;
    showStoredTitle(view);
    return false;
}

void ZEVItemViewer::showStoredTitle(ZEVItemView* view)
{
    // Callers reach this only once deskClass_ is known to be set. The place is put back first,
    // then the title.
    userRestorePositionForItemView(view);
    // The title the view was told while the refused act ran is not the one the store holds.
    const std::optional<std::string> title = view->siActif() ? deskClass_->itemTitleCurseurForItem(view->item())
                                                             : deskClass_->itemTitleContexteOutForItem(view->item());
    // When the store holds no title for the Object, the view is given an empty title.
    view->setItemTitle(QString::fromStdString(title.value_or(std::string())));
}

void ZEVItemViewer::userCancelOperation()
{
    // Cancelling is handed to the front viewer's step back; with no front viewer nothing happens.
    if (ZEVFrontViewerServices* f = space_ ? space_->frontViewer() : nullptr)
        f->userStepBack();
}



// ---- the drop of a long-press drag ----

void ZEVItemViewer::copiedItemViewsMovedTo(const QPointF& deskPoint)
{
    // Both coordinates are floored, so the copies move by whole desk units. For example, deskPoint
    // (10.7, −3.2) gives (10, −4); with dragPoint_ at (8, −4) every copy moves by (2, 0) without
    // animation, and the next call measures from (10, −4).
    const QPointF q(std::floor(deskPoint.x()), std::floor(deskPoint.y()));
    const QPointF d = q - dragPoint_;
    for (auto& c : CopiedItemViews()) {
        ZEVIconPosition p = c->iconPosition();
        p.x += d.x();
        p.y += d.y();
        c->setIconPosition(p, 0);
    }
    dragPoint_ = q;
}

void ZEVItemViewer::userRecallSelectedItemViewsVersNowCurseur()
{
    // A cancel during the drag sets cancelRecall_. The drop that follows consumes the flag and
    // does nothing.
    if (cancelRecall_) {
        cancelRecall_ = false;
        return;
    }
    if (!deskClass_ || !curseur_)
        return;
    const KELDate d = curseur_->now();
    KELICurseur* now = space_ ? space_->nowCurseur() : nullptr;
    // True only when a now cursor exists and is both the initial cursor and this viewer's cursor.
    // On that desk a refused recall is still written as a plain place change.
    const bool unBureau = now && InitialCurseur() == now && curseur_ == now;
    const bool commande = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    const ZEVDeskGeometry& geo = geometry();
    // Each Object's next icon read once for all of them: asked one by one, each question read
    // every icon link of the store, and a drop of thousands froze the window.
    const ZEVDeskClass::NextIcons suivants = ZEVDeskClass::nextIconsAfter(d);
    std::vector<ZEVItemView*> retours;
    // Brought forward together once all have landed, in the order they land: one restack each
    // walked the whole desk, and a drop of thousands froze the window for seconds.
    std::vector<ZEVItemViewForDesks*> devant;
    ZEVItemViewForDesks* dernier = nullptr;
    QGraphicsScene* scene = nullptr;
    for (auto& k : CopiedItemViews()) {
        KELI* o = k->item();
        if (!o)
            continue;
        // An Object of this space's own Channel is recalled as it is; one from another Channel is
        // replaced by the Object createSameItem makes for it here.
        KELI* o2 = (space_ && o->channelInt() == space_->identityInt()) ? o : ZEVItemData::Current().createSameItem(o);
        if (!o2) {
            // No Object can stand for it in this Channel: its copy goes back.
            logFormat("ZEVItemViewer userRecallSelectedItemViewsVersNowCurseur: no Object for %llu here",
                      static_cast<unsigned long long>(o->idInt()));
            retours.push_back(k.get());
            continue;
        }
        ZEVIconPosition neu = k->iconPosition();
        const QRectF f = k->imageFrame();
        // Only the x and y of the checked rectangle are used; the icon's size is kept as dropped.
        const QRectF place = geo.spaceRatioCheckRect(QRectF(neu.x, neu.y, neu.size, neu.size),
                                                     QRectF(k->imageCentre(), QSizeF(f.width(), f.height())));
        neu.x = place.x();
        neu.y = place.y();
        const ZEVIconPosition old = deskClass_->rectCurseurForItem(o2);
        ZEVItemViewForDesks* v = deskViewer_ ? deskViewer_->itemViewForItem(o2) : nullptr;
        if (!v && deskViewer_)
            v = o2 == o ? deskViewer_->ajouterItemViewAvecItem(o2)
                        : deskViewer_->creerItemViewWithItem(o2, neu, k->imageSizeRatio());
        // Every view found or made here is brought forward later, including those whose recall
        // fails.
        if (v)
            devant.push_back(v);
        if (!deskClass_->recallIconForItem(o2, d, neu, old, &suivants)) {
            // When the recall fails, Control or the single-desk case writes the place directly at
            // date d. Otherwise the copy saves the old place so it can fly back to it.
            if (unBureau || commande) {
                deskClass_->updatePosition(neu, old, o2, d);
            } else {
                k->saveIconPosition(old);
                retours.push_back(k.get());
            }
        }
        // The view is redrawn from the desk model. The last one to land takes focus, and any
        // landed view's scene is kept for the copies that fly back.
        if (v) {
            v->itemViewAccepteMaj();
            deskViewer_->majItemView(v);
            dernier = v;
            if (QGraphicsItem* g = v->graphicsItem(); g && g->scene())
                scene = g->scene();
        }
    }
    orderToFront(devant);
    if (dernier)
        if (QGraphicsItem* g = dernier->graphicsItem())
            g->setFocus();
    // The initial cursor is cleared once the drop is done, so the next drop starts without one.
    ReferencerInitialCurseur(nullptr);
    // When no landed view gave a scene, the first of this viewer's views that has one is used.
    if (!scene)
        for (ZEVItemView* v : views_)
            if ((scene = v->scene()))
                break;
    flyBack(retours, scene);
    curseur_->placeToi();
}

// A copy already in a scene stays there; one outside is added to the given scene, if any, above
// the desk's views. Each copy animates to its saved place over duration and is removed from its
// scene after gone, by a task keyed "removeFromSuperview".
void ZEVItemViewer::flyBack(const std::vector<ZEVItemView*>& copies, QGraphicsScene* scene, double duration, double gone)
{
    for (ZEVItemView* k : copies) {
        if (scene && !k->scene()) {
            // Over every Object view of the desk while it flies.
            k->setZValue(kFlyingCopyZ);
            scene->addItem(k);
        }
        k->setIconPosition(k->savedIconPosition(), duration);
        Scheduler::shared().perform(k->cible(), "removeFromSuperview", gone, [k] {
            if (QGraphicsScene* s = k->scene())
                s->removeItem(k);
        });
    }
}

// Only copies of the given Objects fly back. A copy whose Object has a view here flies to that
// view's place; any other copy flies to the place it already saved.
void ZEVItemViewer::slideBackCopiesForItems(const std::vector<KELI*>& items, double duration, double gone)
{
    std::vector<ZEVItemView*> copies;
    QGraphicsScene* scene = nullptr;
    for (auto& k : CopiedItemViews()) {
        if (!k || std::find(items.begin(), items.end(), k->item()) == items.end())
            continue;
        // Back onto the Object's own view where it has one on this desk.
        if (ZEVItemView* v = itemViewForItem(k->item())) {
            k->saveIconPosition(v->iconPosition());
            if (!scene)
                scene = v->scene();
        }
        copies.push_back(k.get());
    }
    flyBack(copies, scene, duration, gone);
}

void ZEVItemViewer::userCancelRecallSelectedItemViews()
{
    // The flag makes the next userRecallSelectedItemViewsVersNowCurseur or
    // userDuplicateSelectedItemViews return at once and clear it. The copies leave their scene,
    // and this viewer's cursor becomes the active one again.
    cancelRecall_ = true;
    for (auto& c : CopiedItemViews())
        if (QGraphicsScene* s = c->scene())
            s->removeItem(c.get());
    if (space_ && curseur_)
        space_->userChangeActifCurseur(curseur_);
}

void ZEVItemViewer::userDuplicateSelectedItemViews()
{
    // A cancel made during the drag ends the duplicate here, in the same way it ends a recall.
    if (cancelRecall_) {
        cancelRecall_ = false;
        return;
    }
    if (fileJobs_)
        fileJobs_->duplicateToSpace(this);
    else
        logLine("ZEVItemViewer userDuplicateSelectedItemViews: no file jobs");
}

// ---- Objects dropped onto a folder Object ----

namespace {
// An Object flagged for any of these three jobs is refused as a drop into a folder, as kForbidden
// includes them.
constexpr ZEVItemOption kBusy = ZEVOPTION_DUPLICATING | ZEVOPTION_COPYING | ZEVOPTION_MOVING;
constexpr ZEVItemOption kForbidden = 0x80014 | kBusy;
constexpr ZEVItemOption kStaying = 0x8701E;

bool siWebFile(const QString& path)
{
    // The suffix check ignores case: an existing "page.HTM" gives false, while any other existing
    // file gives true.
    const QString ext = QFileInfo(path).suffix().toLower();
    return !path.isEmpty() && QFileInfo::exists(path) && ext != QLatin1String("html") && ext != QLatin1String("htm");
}

// A folder dropped into itself or one of its own folders would copy itself without end.
bool siInsideItself(const QString& path, const QString& folder)
{
    // A path that is not a folder, or an empty target, is never inside. Canonical paths resolve
    // links, and a path that does not exist gives an empty one, hence false.
    if (!ZEVItemDragView::siFolderPath(path) || folder.isEmpty())
        return false;
    const QString s = QFileInfo(path).canonicalFilePath(), f = QFileInfo(folder).canonicalFilePath();
    // With s = /a/b, the target /a/b/c counts as inside, and so does /a/b itself. The target /a/bc
    // does not count, as the added '/' keeps sibling names from matching.
    return !s.isEmpty() && (f == s || f.startsWith(s + QLatin1Char('/')));
}

bool siWebRecord(KELI* item)
{
    // A web Object counts as movable when the store has an http record file for its id.
    return QFileInfo::exists(ZEVItemData::Current().recordPath(item->idInt(), QStringLiteral("http")));
}
} // namespace

// Alt counts only when it is the sole modifier, so Alt with Shift moves. A dragged Object held by
// the system makes the whole drag a copy, even if that Object is itself forbidden.
Qt::DropAction ZEVItemViewer::userWillDragToFolderItemView(ZEVItemView* folderView, Qt::KeyboardModifiers modifiers)
{
    const bool alt = modifiers == Qt::AltModifier;
    bool copie = alt;
    bool compte = false;
    ZEVItemData& data = ZEVItemData::Current();
    const QString folder = folderView ? data.fileUrlForItem(folderView->item()) : QString();
    for (KELI* item : draggedItems()) {
        ZEVItemView* v = itemViewForItem(item);
        auto sticker = [v](int code) {
            if (v)
                v->addSticker(code);
        };
        if (siItemOption(item, ZEVOPTION_HOLD_BY_SYSTEM))
            copie = true;
        if (siItemOption(item, kForbidden) || siInsideItself(data.fileUrlForItem(item), folder)) {
            sticker(ZEVItemStickers::kForbid);
            continue;
        }
        // Every accepted Object gets the options sticker; the stickers after it tell what will
        // happen to it.
        sticker(ZEVItemStickers::kForOptions);
        const QString type = v ? v->itemType() : QString();
        const QString path = data.fileUrlForItem(item);
        if (type == QLatin1String("file")) {
            if (path.isEmpty())
                continue;
            sticker(ZEVItemStickers::kMove);
            if (alt || siItemOption(item, ZEVOPTION_HOLD_BY_SYSTEM))
                sticker(ZEVItemStickers::kCopy);
            else if (ZEVItemDragView::siFolderPath(path))
                sticker(ZEVItemStickers::kWarning);
            compte = true;
        } else if (type == QLatin1String("http")) {
            if (siWebFile(path) || siWebRecord(item)) {
                sticker(alt ? ZEVItemStickers::kCopy : ZEVItemStickers::kMove);
                compte = true;
            }
        } else {
            sticker(ZEVItemStickers::kForbid);
        }
    }
    // Ignore when no dragged Object can go into the folder. Otherwise a single Copy or Move covers
    // the whole drag.
    if (!compte)
        return Qt::IgnoreAction;
    return copie ? Qt::CopyAction : Qt::MoveAction;
}

// Sorts the dragged Objects into moved, duplicated and staying lists for the file jobs. A file
// Object with no path, or a web Object with neither a file nor a record, lands in none of the
// three.
void ZEVItemViewer::userDragToFolderItemView(ZEVItemView* folder, Qt::KeyboardModifiers modifiers)
{
    const bool alt = modifiers == Qt::AltModifier;
    std::vector<KELI*> moving, duplicating, staying;
    ZEVItemData& data = ZEVItemData::Current();
    const QString target = folder ? data.fileUrlForItem(folder->item()) : QString();
    for (KELI* item : draggedItems()) {
        ZEVItemView* v = itemViewForItem(item);
        const QString type = v ? v->itemType() : QString();
        const bool copie = alt || siItemOption(item, ZEVOPTION_HOLD_BY_SYSTEM);
        if (siItemOption(item, kStaying) || siInsideItself(data.fileUrlForItem(item), target)) {
            staying.push_back(item);
        } else if (type == QLatin1String("file")) {
            if (!data.fileUrlForItem(item).isEmpty())
                (copie ? duplicating : moving).push_back(item);
        } else if (type == QLatin1String("http")) {
            if (siWebFile(data.fileUrlForItem(item)) || siWebRecord(item))
                (copie ? duplicating : moving).push_back(item);
        } else {
            staying.push_back(item);
        }
    }
    // The lists are built before the file jobs are checked, and without file jobs they are
    // dropped.
    if (!fileJobs_) {
        logLine("ZEVItemViewer userDragToFolderItemView: no file jobs");
        return;
    }
    fileJobs_->dragToFolderItemView(folder, moving, duplicating, staying);
}

// ---- the keyboard grid ----

const ZEVDeskGeometry& ZEVItemViewer::geometry() const
{
    // Without a space, or a space without a geometry, a default-constructed geometry is used. It
    // is static, so the returned reference stays valid.
    static const ZEVDeskGeometry unite;
    ZEVDeskGeometry* g = space_ ? space_->deskGeometry() : nullptr;
    return g ? *g : unite;
}

namespace {
constexpr double kRaster = 200;
constexpr char kArchive[] = "_archivePositionForItemView";

// To the nearest whole multiple of the raster, halves away from zero.
double surLaTrame(double b) { return std::round(b / kRaster) * kRaster; }
} // namespace

void ZEVItemViewer::gridPlace(ZEVItemView* view, const ZEVIconPosition& position)
{
    // Only the first press of a run saves the place and stops updates. Later presses keep that
    // first saved place, so the archive's old place is the one from before the run began.
    if (view->siItemViewAccepteMaj()) {
        view->saveIconPosition();
        view->itemViewRefuseMaj();
    }
    view->setIconPosition(position, 0.001);
    // Each press restarts the archive delay, so a run of arrow presses is written once,
    // kArchiveDelay after the last press.
    Scheduler::shared().cancel(view->cible(), kArchive);
    Scheduler::shared().perform(view->cible(), kArchive, kArchiveDelay, [view] {
        if (ZEVItemViewer* iv = view->itemViewer())
            iv->archivePositionForItemView(view);
    });
}

// Runs every pending archive at once, then the pending resizes. Without a shared scheduler there
// is nothing pending, and nothing is done.
void ZEVItemViewer::StorePendingPlaces()
{
    if (!Scheduler::hasShared())
        return;
    Scheduler::shared().runNow(kArchive);
    ZEVItemView::StorePendingResizes();
}

void ZEVItemViewer::storePendingArrowPlace(ZEVItemView* view)
{
    // Only a view with a pending archive is written; the task is cancelled first so it cannot
    // write a second time.
    if (!Scheduler::hasShared() || !Scheduler::shared().isPending(view->cible(), kArchive))
        return;
    Scheduler::shared().cancel(view->cible(), kArchive);
    archivePositionForItemView(view);
}

void ZEVItemViewer::archivePositionForItemView(ZEVItemView* view)
{
    // The move is written through userChangePosition with the place saved by the first press as
    // the old place. A refusal there schedules the view's restore.
    userChangePosition(view->iconPosition(), view->savedIconPosition(), view);
    view->itemViewAccepteMaj();
}

namespace {
// One axis of the desk, so that the four grid moves and the two grid zooms in are one walk each.
struct Axe {
    // True picks x, width, minX and maxX; false picks y, height, minY and maxY.
    bool horizontal;
    double base(const ZEVDeskGeometry& geo, double v) const { return horizontal ? geo.baseForX(v) : geo.baseForY(v); }
    double coord(const ZEVDeskGeometry& geo, double b) const { return horizontal ? geo.xForBase(b) : geo.yForBase(b); }
    double& of(ZEVIconPosition& p) const { return horizontal ? p.x : p.y; }
    double of(const QPointF& c) const { return horizontal ? c.x() : c.y(); }
    double extent(const QRectF& f) const { return horizontal ? f.width() : f.height(); }
    double min(const ZEVLimitRect& L) const { return horizontal ? L.minX : L.minY; }
    double max(const ZEVLimitRect& L) const { return horizontal ? L.maxX : L.maxY; }
};

// The next raster line in that direction (sign +1 right or up, −1 left or down), pulled back so
// that the image's trailing edge stays inside the limits: some of it always shows.
ZEVIconPosition gridMove(const ZEVDeskGeometry& geo, const ZEVItemView* v, Axe a, int sign, double g)
{
    const ZEVLimitRect L = geo.spaceRatioLimitRect();
    ZEVIconPosition p = v->iconPosition();
    double& here = a.of(p);
    // Snaps to the nearest line of the fixed raster, then steps g. Where base and coordinate are
    // the same, x = 250 with g = 200 moving right gives 200 + 200 = 400.
    const double to = a.coord(geo, surLaTrame(a.base(geo, here)) + sign * g);
    const double edge = a.of(v->imageCentre()) + (to - here) - sign * a.extent(v->imageFrame()) / 2;
    const double t = edge - (sign > 0 ? a.max(L) : a.min(L));
    // Continuing with a centre of 300 and a width of 100, the trailing edge lands at 300 + 150 −
    // 50 = 400. With maxX 420, t is −20 and x stays 400; with maxX 380, t is 20 and x becomes 380.
    here = sign * t > 0 ? to - t : to;
    return p;
}

// The far edge grown to the next raster line past it; false for an image without that extent.
bool gridZoomIn(const ZEVDeskGeometry& geo, const ZEVItemView* v, Axe a, double g, ZEVIconPosition& p)
{
    p = v->iconPosition();
    const double w = a.extent(v->imageFrame());
    if (w <= 0)
        return false;
    const double here = a.of(p);
    const double b = a.base(geo, here + w);
    // The line strictly after the far edge, with an edge within g/10 below a line treated as on
    // it. With g = 200, b = 370 gives 400, while b = 390 and b = 400 give 600.
    const double T = (std::trunc((b + g / 10) / g) + 1) * g;
    // The size is scaled by the new span over the old extent. For example, with here 0, w 370 and
    // T 400, the size is multiplied by 400/370, then capped by any positive maximum size.
    p.size = p.size * (a.coord(geo, T) - here) / w;
    if (geo.spaceRatioMaxSize() > 0)
        p.size = std::min(p.size, geo.spaceRatioMaxSize());
    return true;
}
} // namespace

void ZEVItemViewer::userMoveLeftItemView(ZEVItemView* v, double g)
{
    // Left is −1 along x; up is +1 along y, so the desk's base y grows upward.
    if (v)
        gridPlace(v, gridMove(geometry(), v, {true}, -1, g));
}

void ZEVItemViewer::userMoveRightItemView(ZEVItemView* v, double g)
{
    if (v)
        gridPlace(v, gridMove(geometry(), v, {true}, +1, g));
}

void ZEVItemViewer::userMoveUpItemView(ZEVItemView* v, double g)
{
    if (v)
        gridPlace(v, gridMove(geometry(), v, {false}, +1, g));
}

void ZEVItemViewer::userMoveDownItemView(ZEVItemView* v, double g)
{
    if (v)
        gridPlace(v, gridMove(geometry(), v, {false}, -1, g));
}

void ZEVItemViewer::userZoomInRightAlignItemView(ZEVItemView* v, double g)
{
    ZEVIconPosition p;
    if (v && gridZoomIn(geometry(), v, {true}, g, p))
        gridPlace(v, p);
}

void ZEVItemViewer::userZoomInTopAlignItemView(ZEVItemView* v, double g)
{
    ZEVIconPosition p;
    if (v && gridZoomIn(geometry(), v, {false}, g, p))
        gridPlace(v, p);
}

namespace {
// The end of both zooms out, from the image's extent along the zoom and the span from its near
// edge to the grid line its far edge goes to: the smallest size at least, and the image's far
// edges kept inside the limits. A line at or before the near edge (a narrow picture on a wide
// grid) leaves no span: the icon goes to the smallest size, as a span too short would take it.
// Answers false when nothing changes: an image without extent, or one at the smallest already.
bool zoomOut(const ZEVDeskGeometry& geo, ZEVItemView* v, double extent, double span, ZEVIconPosition& p)
{
    const QRectF f = v->imageFrame();
    const QPointF c = v->imageCentre();
    if (!(extent > 0) || !std::isfinite(extent) || !std::isfinite(span))
        return false;
    const double min = geo.spaceRatioMinSize();
    double k = 0;
    if (span > 0) {
        // For example, an extent of 380 over a span of 200 gives k 1.9, and the size is divided by
        // 1.9. When that falls below the minimum, k is taken from the current size over the
        // minimum instead, so the shifts below match the size actually set.
        k = extent / span;
        p.size = p.size / k;
        if (min > 0 && p.size < min) {
            k = v->iconPosition().size / min;
            p.size = min;
        }
    } else {
        // With no span, the icon goes to the minimum size, unless there is no minimum or it is
        // already at or below it.
        if (!(min > 0) || !(v->iconPosition().size > min))
            return false;
        k = v->iconPosition().size / min;
        p.size = min;
    }
    const ZEVLimitRect L = geo.spaceRatioLimitRect();
    const double dx = f.width() / k - f.width();
    const double dy = f.height() / k - f.height();
    // dx is the width change (negative when shrinking). When the shrunk far x edge would fall t
    // below minX, p.x moves by −t. For example, width 100, centre −60, k 2 and minX 0 give t =
    // −60, so x moves right by 60; y is treated the same way against minY.
    const double t = f.width() / 2 + c.x() + dx - L.minX;
    if (t < 0)
        p.x -= t;
    const double u = f.height() / 2 + c.y() + dy - L.minY;
    if (u < 0)
        p.y -= u;
    return true;
}
} // namespace

void ZEVItemViewer::userZoomOutRightAlignItemView(ZEVItemView* v, double g)
{
    if (!v)
        return;
    const ZEVDeskGeometry& geo = geometry();
    ZEVIconPosition p = v->iconPosition();
    const double w = v->imageFrame().width();
    // The line at or before the far edge, less g/10, so an edge just past a line shrinks to the
    // line before it. With g = 200, a far edge at base 410 gives 200, and at 430 it gives 400.
    const double T = std::trunc((geo.baseForX(p.x + w) - g / 10) / g) * g;
    const double X = geo.xForBase(T);
    if (zoomOut(geo, v, w, X - p.x, p))
        gridPlace(v, p);
}

void ZEVItemViewer::userZoomOutTopAlignItemView(ZEVItemView* v, double g)
{
    if (!v)
        return;
    const ZEVDeskGeometry& geo = geometry();
    ZEVIconPosition p = v->iconPosition();
    const double h = v->imageFrame().height();
    // The same as the horizontal zoom out, on the y axis and against the image's height.
    const double T = std::trunc((geo.baseForY(p.y + h) - g / 10) / g) * g;
    const double Y = geo.yForBase(T);
    if (zoomOut(geo, v, h, Y - p.y, p))
        gridPlace(v, p);
}

} // namespace tallomer
