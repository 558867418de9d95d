/*
 * The desk's graphics scene turns the mouse, wheel, pinch, keys, clipboard commands and drags that
 * reach it into calls on the desk viewer, the item viewer and the space. A press on empty desk
 * starts a lasso: its first move fixes the mode and saves the starting selection, each later move
 * recomputes which Object views join or leave it, and the release gives focus to an end of the new
 * selection. For drags, sourceOf sorts each by its mime formats; drags from outside get a
 * program-wide sequence number that ZEVPasteboard uses to read each drag once, and endDrag
 * releases that number. Delayed work (program activation, the drag-stop notice, the end of a wheel
 * burst) goes through Scheduler under the string keys below, and hovered_ tracks the drop target
 * the pointer is over.
 */
#include "desk/view/ZEVDeskView.h"
#include "widgets/ZEVStacking.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "desk/pasteboard/ZEVPasteboard.h"
#include "platform/AppId.h"
#include "platform/pasteboard/OutgoingObjects.h"
#include "desk/model/ZEVDeskClass.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "runtime/Log.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "services/ZEVItemViewerForDesks.h"
#include "space/desk/ZEVDeskGeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QGraphicsSceneWheelEvent>
#include <QNativeGestureEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <unordered_set>

namespace tallomer {

namespace {
// Scheduler keys. The wheel, activation and drag-stop tasks are always cancelled before they are
// scheduled again, so a newer request replaces the one still waiting.
constexpr char kScrollWheelStop[] = "_scrollWheelStop";
constexpr char kActivate[] = "activateTallomer";
constexpr char kDragStop[] = "draggingSessionDidStop";
constexpr char kActivatePrevious[] = "activatePreviousApp";
// Scheduler delay before a wheel burst on an Object view counts as over; each new wheel event
// restarts it.
constexpr double kWheelQuiet = 0.2;
// Scheduler delay used for activating the program during a drag, for the drag-stop notice after a
// drag leaves, and for giving activation back to the previous application after a drop.
constexpr double kDragDelay = 0.8;
// A drag seen from outside the program is reported this much higher while the program is not
// active (the pointer is then measured from below the menu bar).
constexpr double kInactiveLift = 23.0;

} // namespace

// The scene starts at the origin and has the frame's size. NoIndex makes the items() lookups below
// scan the items directly instead of keeping a BSP index up to date as Object views move.
ZEVDeskView::ZEVDeskView(const QRectF& frame, ZEVDeskViewer* deskViewer, ZEVSpaceForDeskViewers* space)
    : deskViewer_(deskViewer), space_(space)
{
    setSceneRect(QRectF(QPointF(0, 0), frame.size()));
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

ZEVDeskView::~ZEVDeskView() = default;

void ZEVDeskView::willPaint(const QRegion& exposed, const QTransform& viewportTransform, qreal pixelRatio)
{
    // Painting hooks pass through to the item viewer only when one is attached.
    if (itemViewer_)
        itemViewer_->willPaint(*this, exposed, viewportTransform, pixelRatio);
}

void ZEVDeskView::didPaint()
{
    // wholeNext_ is cleared when a paint ends, before the item viewer finishes its own part.
    wholeNext_ = false;
    if (itemViewer_)
        itemViewer_->didPaint();
}

void ZEVDeskView::setFrame(const QRectF& frame)
{
    // The space's ratio is updated before the scene rect, so both always follow the same frame.
    if (space_)
        space_->updateSpaceRatio(frame.width(), frame.height());
    setSceneRect(QRectF(QPointF(0, 0), frame.size()));
}

QPointF ZEVDeskView::deskPoint(const QPointF& scenePoint) const
{
    // Scene points become desk points through qtPoint, which uses the scene height; all mouse and
    // drag positions given to the space and the viewers pass through this conversion.
    return qtPoint(sceneRect().height(), scenePoint);
}

// With no space attached, the desk behaves as in icons mode.
int ZEVDeskView::frontMode() const { return space_ ? space_->frontMode() : ZEVFrontModeIcons; }

// ---------------------------------------------------------------------------------------------
// Mouse and lasso

void ZEVDeskView::mouseDown(const QPointF& p)
{
    // Only records the press; the lasso starts at the first drag, so a plain click selects
    // nothing. Clearing the focus item sends later keys to keyPressEvent's fallbacks.
    siMouseDown_ = true;
    initialLoc_ = p;
    if (frontView_)
        frontView_->setSiMouseDownInDeskView();
    setFocusItem(nullptr);
}

void ZEVDeskView::mouseDragged(const QPointF& p, bool siCmd)
{
    // Moves without a press on empty desk (for example one an Object view took) never start a
    // lasso.
    if (!siMouseDown_)
        return;
    // The first move fixes the mode and takes a snapshot of the selection. Without the Control
    // modifier the old selection is cleared first, so the snapshot is then empty, or whatever
    // survived the deselect.
    if (!siLasso_) {
        siLasso_ = true;
        siCmdLasso_ = siCmd;
        const int mode = frontMode();
        if (mode == ZEVFrontModeTitles) {
            if (!siCmd && space_)
                space_->deselectAllTitles();
            initialSelectedTitleItems_ = space_ ? space_->selectedTitleItems() : std::vector<KELI*>{};
            siLassoTitle_ = true;
        } else if (mode == ZEVFrontModeLinks) {
            if (!siCmd && space_)
                space_->deselectAllNodes();
            initialSelectedNodeItems_ = space_ ? space_->selectedNodeItems() : std::vector<KELI*>{};
            siLassoNode_ = true;
        } else {
            // In icons mode the deselect happens only when something is selected.
            if (!siCmd && space_ && !space_->selectedIconItems().empty())
                space_->deselectAllIcons();
            initialSelectedIconItems_ = space_ ? space_->selectedIconItems() : std::vector<KELI*>{};
            siLassoIcon_ = true;
        }
        if (ZEVFrontViewerServices* fv = space_ ? space_->frontViewer() : nullptr)
            fv->lassoDidStart();
    }
    // Read again on every move, so the toggle behaviour of lassoPass follows the modifier during
    // the drag.
    siCmdLasso_ = siCmd;
    // Normalised so dragging up or to the left still gives a positive-size rectangle.
    lassoRect_ = QRectF(initialLoc_, p).normalized();
    if (frontView_)
        frontView_->setLassoFromPoint(initialLoc_, p);
    lassoPass();
}

void ZEVDeskView::lassoPass()
{
    if (!deskViewer_ || !space_)
        return;
    // The mode comes from the flags set when the lasso started, not from the current front mode.
    const bool node = siLassoNode_, title = siLassoTitle_;
    const int mode = node ? ZEVFrontModeLinks : title ? ZEVFrontModeTitles : ZEVFrontModeIcons;
    const std::vector<KELI*>& initialList =
        node ? initialSelectedNodeItems_ : title ? initialSelectedTitleItems_ : initialSelectedIconItems_;
    // A lasso over thousands of Objects asks each of them at every move of the mouse: the tests
    // here go by hashing, and the selection and the stacking change once per pass. Only the views
    // that join or leave are painted again, by the selection's notice and their restacking.
    const std::unordered_set<const KELI*> initial(initialList.begin(), initialList.end());
    const std::vector<ZEVItemViewForDesks*>& views = deskViewer_->itemViewSet();
    std::vector<KELI*> joining, leaving;
    std::vector<ZEVItemViewForDesks*> toFront, toBack;
    for (ZEVItemViewForDesks* v : views) {
        // Hidden views never take part, except in links mode, where every view is tested.
        if (!node && v->isHidden())
            continue;
        KELI* item = v->item();
        const bool hit = lassoRect_.intersects(v->imageFrame());
        const bool sel = space_->isSelectedForItemOfMode(mode, item);
        // With Control, a hit flips membership in the starting selection. Example: an Object
        // selected at the start and under the lasso gets doit false and leaves; one not under it
        // stays. Without Control, being under the lasso is all that counts.
        const bool doit = siCmdLasso_ ? hit != (initial.count(item) != 0) : hit;
        // Only changes are collected: views already in the right state are neither restacked nor
        // sent to the space.
        if (doit && !sel) {
            toFront.push_back(v);
            joining.push_back(item);
        } else if (!doit && sel) {
            leaving.push_back(item);
            toBack.push_back(v);
        }
    }
    // The stacking changes before the selection notice, so the repaint the notice causes already
    // shows the new order.
    restack(views, toFront, toBack);
    if (!joining.empty() || !leaving.empty())
        space_->changeSelectionOfMode(mode, leaving, joining);
}

void ZEVDeskView::restack(const std::vector<ZEVItemViewForDesks*>& views,
                          const std::vector<ZEVItemViewForDesks*>& toFront,
                          const std::vector<ZEVItemViewForDesks*>& toBack)
{
    // The scene's full item list is read only when something actually moves.
    if (toFront.empty() && toBack.empty())
        return;
    // As if each had been sent on its own: the last sent back lowest, the last brought forward on
    // top, the others in their stacking order between.
    std::unordered_set<const QGraphicsItem*> objectViews, moved;
    // The scene's own top-level items (not Object views) stay out of the pile, so restackPile only
    // reorders Object views among themselves.
    for (ZEVItemViewForDesks* v : views)
        if (QGraphicsItem* g = v->graphicsItem())
            objectViews.insert(g);
    std::vector<QGraphicsItem*> back, front, pile;
    // back takes toBack from last to first and front takes toFront in order. moved keeps each
    // graphics item once, so an item in both lists counts only in back.
    for (auto it = toBack.rbegin(); it != toBack.rend(); ++it)
        if (QGraphicsItem* g = (*it)->graphicsItem(); g && moved.insert(g).second)
            back.push_back(g);
    for (ZEVItemViewForDesks* v : toFront)
        if (QGraphicsItem* g = v->graphicsItem(); g && moved.insert(g).second)
            front.push_back(g);
    // The pile holds the top-level Object views in their current stacking order, from bottom to
    // top.
    for (QGraphicsItem* i : items(Qt::AscendingOrder))
        if (!i->parentItem() && (objectViews.count(i) || moved.count(i)))
            pile.push_back(i);
    restackPile(pile, back, front);
}

void ZEVDeskView::mouseUp()
{
    if (siLasso_ && deskViewer_ && space_) {
        KELI* dernier = nullptr;
        // Icons and titles give focus to the last selected Object, links to the first.
        if (siLassoIcon_ || siLassoTitle_) {
            const std::vector<KELI*> s = siLassoIcon_ ? space_->selectedIconItems() : space_->selectedTitleItems();
            dernier = s.empty() ? nullptr : s.back();
        } else if (siLassoNode_) {
            const std::vector<KELI*> s = space_->selectedNodeItems();
            dernier = s.empty() ? nullptr : s.front();
        }
        if (ZEVItemViewForDesks* v = dernier ? deskViewer_->itemViewForItem(dernier) : nullptr)
            if (QGraphicsItem* g = v->graphicsItem())
                g->setFocus();
        if (ZEVFrontViewerServices* fv = space_->frontViewer())
            fv->lassoDidStop();
    }
    // All lasso state is reset on every release, lasso or not, so the next press starts clean.
    siLasso_ = siLassoIcon_ = siLassoTitle_ = siLassoNode_ = siMouseDown_ = false;
    siCmdLasso_ = false;
    lassoRect_ = QRectF();
}

void ZEVDeskView::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Scene items get the press first; a mouse grabber afterwards means an Object view kept it.
    QGraphicsScene::mousePressEvent(event);
    if (mouseGrabberItem())
        return; // an Object view took it
    event->accept();
    // Left presses start the lasso path; right presses open the desk's menu at the screen
    // position; other buttons are accepted and do nothing.
    if (event->button() == Qt::LeftButton)
        mouseDown(deskPoint(event->scenePos()));
    else if (deskViewer_ && event->button() == Qt::RightButton)
        if (QMenu* menu = deskViewer_->menuForFrontView())
            menu->popup(event->screenPos());
}

void ZEVDeskView::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // A lasso whose release went elsewhere (to a window or an alert that opened meanwhile) ends at
    // the first move without the button, rather than follow the bare pointer.
    if (siMouseDown_ && !(event->buttons() & Qt::LeftButton))
        mouseUp();
    // While the button is down on empty desk, moves feed the lasso only and scene items never see
    // them.
    if (siMouseDown_) {
        mouseDragged(deskPoint(event->scenePos()), event->modifiers() & Qt::ControlModifier);
        return;
    }
    QGraphicsScene::mouseMoveEvent(event);
    // Hover positions reach the space only when no button is held.
    if (event->buttons() == Qt::NoButton && space_)
        space_->mouseMovedInLocation(deskPoint(event->scenePos()));
}

void ZEVDeskView::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A release that ends a press on empty desk never reaches the items; releases of other buttons
    // during it are swallowed too.
    if (siMouseDown_) {
        if (event->button() == Qt::LeftButton)
            mouseUp();
        return;
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Wheel

bool ZEVDeskView::scrollWheel(WheelPhase phase, Qt::KeyboardModifiers modifiers, QGraphicsSceneWheelEvent* event)
{
    // While an Object view scrolls, or a burst it started goes on, the desk keeps out: each event
    // pushes the end of the burst back by kWheelQuiet and returns false.
    if (siScrollingItemView_ || siSrollWheel_) {
        siSrollWheel_ = true;
        Scheduler::shared().cancel(this, kScrollWheelStop);
        Scheduler::shared().perform(this, kScrollWheelStop, kWheelQuiet, [this] { siSrollWheel_ = false; });
        return false;
    }
    // Began records the modifiers; Changed passes only while they stay the same; None (a wheel
    // without phases) always passes; any other phase, such as an end, is dropped.
    bool passer = false;
    switch (phase) {
    case WheelPhase::Began:
        flags_ = modifiers;
        passer = true;
        break;
    case WheelPhase::Changed:
        passer = modifiers == flags_;
        break;
    case WheelPhase::None:
        passer = true;
        break;
    default:
        break;
    }
    if (passer && space_)
        space_->rulerScrollWheel(event);
    return passer;
}

bool ZEVDeskView::event(QEvent* event)
{
    // Every native gesture is consumed here, whatever magnify returns.
    if (event->type() == QEvent::NativeGesture) {
        magnify(static_cast<QNativeGestureEvent*>(event));
        return true;
    }
    return QGraphicsScene::event(event);
}

bool ZEVDeskView::siItemViewAt(const QPointF& scenePoint) const
{
    // Each hit item's parent chain is walked, so a child item inside an Object view counts when
    // that view is visible.
    for (QGraphicsItem* i : items(scenePoint))
        for (QGraphicsItem* p = i; p; p = p->parentItem())
            if (p->isVisible() && dynamic_cast<ZEVItemViewForDesks*>(p))
                return true;
    return false;
}

bool ZEVDeskView::magnify(QNativeGestureEvent* event)
{
    // The choice between Object view and ruler is made once per gesture and kept in
    // pincementSurVue_, so a pinch never changes target halfway.
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        pincementSurVue_ = siItemViewAt(event->position());
        return false;
    case Qt::EndNativeGesture:
        pincementSurVue_.reset();
        return false;
    case Qt::ZoomNativeGesture:
        break;
    default:
        return false;
    }
    // A zoom that came without its beginning is placed by its own position.
    if (!pincementSurVue_)
        pincementSurVue_ = siItemViewAt(event->position());
    // The first visible Object view under the pinch, searching parents as siItemViewAt does, takes
    // the zoom value. If it has moved away, nothing is zoomed.
    if (*pincementSurVue_) {
        // The Object view under the pinch resizes itself.
        for (QGraphicsItem* i : items(event->position()))
            for (QGraphicsItem* p = i; p; p = p->parentItem())
                if (auto* v = dynamic_cast<ZEVItemViewForDesks*>(p); v && p->isVisible()) {
                    v->magnifyItemViewWithEvent(event->value());
                    return false;
                }
        return false;
    }
    if (!space_)
        return false;
    // Only a pinch over empty desk reports that it was handled.
    space_->rulerMagnify(event);
    return true;
}

void ZEVDeskView::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    QGraphicsScene::wheelEvent(event);
    // An item that accepted the wheel while holding the mouse keeps it from the desk.
    if (event->isAccepted() && mouseGrabberItem())
        return;
    WheelPhase phase = WheelPhase::Other;
    switch (event->phase()) {
    case Qt::NoScrollPhase:
        phase = WheelPhase::None;
        break;
    case Qt::ScrollBegin:
        phase = WheelPhase::Began;
        break;
    case Qt::ScrollUpdate:
    // Momentum counts as a change, so the modifier check of scrollWheel applies to it as well.
    // ScrollEnd maps to Other and is ignored.
    case Qt::ScrollMomentum:
        phase = WheelPhase::Changed;
        break;
    default:
        break;
    }
    scrollWheel(phase, event->modifiers(), event);
    // Accepted in every case, so the wheel never spreads past the scene.
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Keys and edit commands

void ZEVDeskView::keyPressEvent(QKeyEvent* event)
{
    // A focused Object view gets keys first; only keys it leaves unaccepted fall through.
    if (focusItem()) {
        QGraphicsScene::keyPressEvent(event);
        if (event->isAccepted())
            return;
    }
    // The desktop's key for a context menu, where no Object view has the keys (the Tab walk
    // selects without giving them): the menu of the Object selected last, else the desk's.
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier &&
        showMenuFromKeyboard()) {
        // Only Shift+F10 is taken (the keypad flag aside), and only when some menu could be shown.
        event->accept();
        return;
    }
    // The selection walk has no other home until the front layer takes the keys.
    if (deskViewer_ && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Backtab, or Tab with Shift, walks backward.
        if (event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier))
            deskViewer_->userSelectPrevious();
        else
            deskViewer_->userSelectNext();
        event->accept();
        return;
    }
    // Any other key goes to the front view, if one is set.
    if (frontView_)
        frontView_->keyDown(event);
}

bool ZEVDeskView::showMenuFromKeyboard()
{
    // Without a graphics view there is no screen point to place the desk's menu.
    if (!deskViewer_ || views().isEmpty())
        return false;
    if (ZEVItemViewerForDesks* iv = deskViewer_->itemViewer()) {
        int mode = frontMode();
        std::vector<ZEVItemViewForDesks*> selected = iv->visibleItemViewsForMode(mode);
        // In filters mode with no filter views visible, the visible icons stand in for them.
        if (selected.empty() && mode == ZEVFrontModeFilters)
            selected = iv->visibleItemViewsForMode(ZEVFrontModeIcons);
        // The last of the visible views is asked first; if it shows no menu, the desk's menu is
        // used.
        if (!selected.empty() && selected.back()->showMenuFromKeyboard())
            return true;
    }
    QMenu* menu = deskViewer_->menuForFrontView();
    if (!menu)
        return false;
    QGraphicsView* canvas = views().constFirst();
    // The desk's menu opens at the centre of the first view's viewport.
    menu->popup(canvas->viewport()->mapToGlobal(canvas->viewport()->rect().center()));
    return true;
}

bool ZEVDeskView::focusNextPrevChild(bool next)
{
    // With a desk viewer, Qt's Tab focus chain is replaced by the selection walk; returning true
    // stops Qt from moving focus itself.
    if (!deskViewer_)
        return QGraphicsScene::focusNextPrevChild(next);
    if (next)
        deskViewer_->userSelectNext();
    else
        deskViewer_->userSelectPrevious();
    return true;
}

void ZEVDeskView::keyReleaseEvent(QKeyEvent* event)
{
    // Key releases follow the same order as presses: focused item first, then the front view.
    if (focusItem()) {
        QGraphicsScene::keyReleaseEvent(event);
        if (event->isAccepted())
            return;
    }
    if (frontView_)
        frontView_->keyUp(event);
}

void ZEVDeskView::selectAll()
{
    if (deskViewer_ && space_) {
        const int mode = frontMode();
        KELI* dernier = nullptr;
        // Each mode selects all through the desk viewer and then reads the resulting selection
        // back from the space. Links focus the first node; the other modes focus the last
        // selection.
        switch (mode) {
        case ZEVFrontModeIcons: {
            deskViewer_->userSelectAllIcons();
            const auto s = space_->selectedIconItems();
            dernier = s.empty() ? nullptr : s.back();
            break;
        }
        case ZEVFrontModeTitles: {
            deskViewer_->userSelectAllTitles();
            const auto s = space_->selectedTitleItems();
            dernier = s.empty() ? nullptr : s.back();
            break;
        }
        case ZEVFrontModeFilters: {
            deskViewer_->userSelectAllFiltres();
            const auto s = space_->selectedFilterItems();
            dernier = s.empty() ? nullptr : s.back();
            break;
        }
        case ZEVFrontModeLinks: {
            deskViewer_->userSelectAllNodes();
            const auto s = space_->selectedNodeItems();
            dernier = s.empty() ? nullptr : s.front();
            break;
        }
        default:
            break;
        }
        if (ZEVItemViewForDesks* v = dernier ? deskViewer_->itemViewForItem(dernier) : nullptr)
            if (QGraphicsItem* g = v->graphicsItem())
                g->setFocus();
    }
    // The history entry is added even when there is no desk viewer to select anything.
    if (space_)
        space_->addToHistory();
}

std::unique_ptr<QMimeData> ZEVDeskView::mimeDataForItemViews(const std::vector<ZEVItemViewForDesks*>& views,
                                                            ZEVDeskClass* model)
{
    auto data = std::make_unique<QMimeData>();
    OutgoingObjects out;
    std::vector<ZEVItemPB> records;
    for (ZEVItemViewForDesks* v : views) {
        KELI* item = v ? v->item() : nullptr;
        if (!item)
            continue;
        // With no model, or no type for the Object, type is empty and the Object goes down the
        // records path with an empty kind.
        const std::string type = model ? model->itemTypeForItem(item).value_or("") : std::string();
        // An Object shown from another Channel is that Channel's: its records say what it is.
        ZEVItemData& store = ZEVItemDataChannels::ItemDataOrCurrentForChannelInt(item->channelInt());
        // File Objects go out only as local file URLs: paths starting with '/' are made local,
        // other strings are parsed as URLs, and any that are not local are dropped.
        if (type == "file") {
            const QString path = store.fileUrlForItem(item);
            const QUrl url = path.startsWith('/') ? QUrl::fromLocalFile(path) : QUrl(path);
            if (url.isLocalFile())
                out.addFile(url);
        } else if (type == "http") {
            // An http Object goes out with the location of its webloc file, or an empty URL when
            // there is none, together with its uid and title.
            const QString webloc = store.files().weblocUrlForItem(item, v->itemTitle());
            const QUrl location = webloc.isEmpty()         ? QUrl()
                                  : webloc.startsWith('/') ? QUrl::fromLocalFile(webloc)
                                                           : QUrl(webloc);
            out.addWebLink(location, store.uidForItem(item, QStringLiteral("http")), v->itemTitle());
        } else {
            // Every other Object goes out as a ZEVItemPB record, and its title as plain text for
            // other programs.
            const QString kind = QString::fromStdString(type);
            records.emplace_back(item, store.uidForItem(item, kind), v->itemTitle(), kind,
                                 item->channelInt());
            out.addText(v->itemTitle());
        }
    }
    // Nothing usable means no mime data, which copy reports with a beep.
    if (out.isEmpty() && records.empty())
        return nullptr;
    out.writeTo(*data);
    if (!records.empty())
        data->setData(QString::fromLatin1(kItemPasteboardType), ZEVItemPB::archive(records));
    return data;
}

bool ZEVDeskView::copy()
{
    // Only the views visible and selected for the current mode are copied.
    const std::vector<ZEVItemViewForDesks*> views =
        itemViewer_ ? itemViewer_->visibleItemViewsForMode(frontMode()) : std::vector<ZEVItemViewForDesks*>{};
    ZEVDeskClass* model = nullptr;
    // The desk class of the viewer at the active cursor is preferred; this view's own desk viewer
    // is the fallback.
    if (space_)
        if (ZEVDeskViewer* dv = space_->deskViewerForCurseur(space_->actifCurseur()))
            model = dv->deskClass();
    if (!model && deskViewer_)
        model = deskViewer_->deskClass();
    std::unique_ptr<QMimeData> data = mimeDataForItemViews(views, model);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!data || !clipboard) {
        if (space_)
            space_->beep();
        return false;
    }
    // QClipboard takes ownership of the mime data, so the unique_ptr lets go of it.
    clipboard->setMimeData(data.release());
    return true;
}

void ZEVDeskView::cut()
{
    // Nothing leaves the desk unless it reached the clipboard first.
    if (!copy())
        return;
    ZEVFrontViewerServices* fv = space_ ? space_->frontViewer() : nullptr;
    if (!fv)
        return;
    // Objects at the now cursor are released from now; otherwise they are released from the
    // search.
    if (space_->actifCurseur() && space_->actifCurseur() == space_->nowCurseur())
        fv->userReleaseNow();
    else
        fv->userReleaseSearch();
}

void ZEVDeskView::paste()
{
    if (!deskViewer_)
        return;
    // A paste is numbered as a drag is: the reader never takes it for the last drag it read.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    ZEVPasteboard::AnalysePasteboard(clipboard ? clipboard->mimeData() : nullptr, nextDragSequenceNumber());
    // The pasteboard lists are filled before the paste runs, because userPerformPaste reads them.
    deskViewer_->userPerformPaste();
}

// Only logged; the command has no other effect on the desk.
void ZEVDeskView::cancelOperation() { logLine("ZEVDeskView cancelOperation: (null)"); }

// ---------------------------------------------------------------------------------------------
// Drag destination

ZEVDeskView::DragSource ZEVDeskView::sourceOf(const QMimeData* data)
{
    // The checks run from most internal to least, so mime data with several markers counts as the
    // first one found: Overlay, then ItemView, then Table.
    if (!data)
        return DragSource::Other;
    if (data->hasFormat(QLatin1String(kZEVItemDragViewMime)))
        return DragSource::Overlay;
    if (data->hasFormat(QLatin1String(kZEVItemViewMime)))
        return DragSource::ItemView;
    if (data->hasFormat(QLatin1String(kZEVTableViewMime)))
        return DragSource::Table;
    return DragSource::Other;
}

void ZEVDeskView::scheduleDragEnd()
{
    // A drag that leaves tells the space it stopped only after kDragDelay; endDragSession cancels
    // this and tells it at once.
    Scheduler::shared().cancel(this, kDragStop);
    Scheduler::shared().perform(this, kDragStop, kDragDelay, [this] {
        if (space_)
            space_->draggingSessionDidStop();
    });
}

long ZEVDeskView::nextDragSequenceNumber()
{
    // One counter for every desk view. Numbers start at 1, so 0 in draggingSequenceNumber_ means a
    // drag has no number yet.
    static long counter = 0;
    return ++counter;
}

Qt::DropAction ZEVDeskView::allowedAction(Qt::DropAction wanted, Qt::DropActions possible)
{
    // A move is never granted as such. Example: wanted Move, possible Move|Copy gives Copy;
    // possible Move only gives Ignore; wanted Link, possible Link gives Link.
    if (wanted == Qt::IgnoreAction)
        return Qt::IgnoreAction;
    if (possible.testFlag(wanted) && wanted != Qt::MoveAction)
        return wanted;
    if (possible.testFlag(Qt::CopyAction))
        return Qt::CopyAction;
    if (possible.testFlag(Qt::LinkAction))
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

void ZEVDeskView::endDrag()
{
    // The number dies with its drag: a later drag, or a paste, is always read afresh.
    if (draggingSequenceNumber_ != 0)
        ZEVPasteboard::EndAnalysis(draggingSequenceNumber_);
    // Cleared even when there was no number, so sequenceForDrop gives the next drop a new one.
    draggingSequenceNumber_ = 0;
}

Qt::DropAction ZEVDeskView::draggingEntered(DragSource source, const QMimeData* data)
{
    // Overlay drags are refused here, and Object views dragged within the desk link. Neither gets
    // a number or schedules activation.
    if (source == DragSource::Overlay) {
        dragOperation_ = Qt::IgnoreAction;
    } else if (source == DragSource::ItemView) {
        dragOperation_ = Qt::LinkAction;
    } else {
        // Drags from outside bring the program forward after kDragDelay, cancelled if they leave
        // or drop first; table drags do not.
        if (source != DragSource::Table && space_) {
            Scheduler::shared().cancel(space_, kActivate);
            ZEVSpaceForDeskViewers* s = space_;
            Scheduler::shared().perform(space_, kActivate, kDragDelay, [s] { s->activateTallomer(); });
        }
        // The platform may hand every drag the same mime object, so nothing of it can tell one
        // drag from the next: each entry is a drag of its own, numbered once for the whole
        // program so that the other desk never takes it for one it has seen.
        draggingSequenceNumber_ = nextDragSequenceNumber();
        dragOperation_ =
            deskViewer_ ? deskViewer_->dragOperationForDraggingInfo(data, draggingSequenceNumber_) : Qt::IgnoreAction;
    }
    // The space hears of every entry, with 0 for internal drags that have not been numbered.
    if (space_)
        space_->draggingSessionStartedWithInteger(draggingSequenceNumber_);
    return dragOperation_;
}

Qt::DropAction ZEVDeskView::draggingUpdated(DragSource source, bool siAlt, const QPointF& p)
{
    // The copies of dragged Object views follow the pointer; with Alt the drag becomes a copy.
    if (source == DragSource::ItemView && itemViewer_)
        itemViewer_->copiedItemViewsMovedTo(p);
    if (source == DragSource::ItemView && siAlt)
        return Qt::CopyAction;
    if (space_) {
        QPointF w = p;
        // With no focus window the program is inactive, and the point is shifted by kInactiveLift.
        if (!QGuiApplication::focusWindow())
            w.ry() += kInactiveLift;
        space_->mouseMovedInLocation(w);
    }
    // Otherwise the action chosen on entry holds for the whole drag.
    return dragOperation_;
}

void ZEVDeskView::draggingExited(DragSource source)
{
    // Only drags from outside scheduled an activation, so only they cancel one.
    if (source == DragSource::Other && space_)
        Scheduler::shared().cancel(space_, kActivate);
    // The number is released at once, while the stop notice waits.
    endDrag();
    scheduleDragEnd();
}

bool ZEVDeskView::performDragOperation(DragSource source, bool siAlt, const QMimeData* data, const QPointF& p)
{
    bool ok = false;
    switch (source) {
    // Overlay drops are never taken here.
    case DragSource::Overlay:
        ok = false;
        break;
    case DragSource::ItemView:
        if (itemViewer_) {
            // Object views dropped with Alt are duplicated; otherwise they are recalled to the now
            // cursor. Either way the drop counts as done.
            if (siAlt)
                itemViewer_->userDuplicateSelectedItemViews();
            else
                itemViewer_->userRecallSelectedItemViewsVersNowCurseur();
        }
        ok = true;
        break;
    case DragSource::Table:
        ok = deskViewer_ && deskViewer_->userPerformDragWithInfo(data, p, sequenceForDrop());
        break;
    case DragSource::Other:
        if (space_)
            Scheduler::shared().cancel(space_, kActivate);
        // A drop from outside lands only if entry gave it an action and the space has not
        // cancelled the session. Success hands activation back to the previous application after
        // kDragDelay.
        if (dragOperation_ != Qt::IgnoreAction && space_ && !space_->siCancelDraggingSession()) {
            ok = deskViewer_ && deskViewer_->userPerformDragWithInfo(data, p, sequenceForDrop());
            if (ok) {
                ZEVSpaceForDeskViewers* s = space_;
                Scheduler::shared().perform(space_, kActivatePrevious, kDragDelay, [s] { s->activatePreviousApp(); });
            }
        }
        break;
    }
    // Every drop ends the session, whether it succeeded or not.
    endDragSession();
    return ok;
}

void ZEVDeskView::endDragSession()
{
    endDrag();
    // The pending stop notice is dropped because the space is told right away.
    Scheduler::shared().cancel(this, kDragStop);
    if (space_)
        space_->draggingSessionDidStop();
}

long ZEVDeskView::sequenceForDrop()
{
    // A drop that no entry announced is a drag of its own.
    if (draggingSequenceNumber_ == 0)
        draggingSequenceNumber_ = nextDragSequenceNumber();
    // The number stays until endDrag, so entry, moves and drop of one drag share it.
    return draggingSequenceNumber_;
}

bool ZEVDeskView::siItemUnderDropAccepts(const QPointF& scenePoint, const QMimeData* data) const
{
    // The first enabled drop-target item under the point decides, in the order items() returns
    // them; the ones behind it are not asked.
    for (QGraphicsItem* i : items(scenePoint))
        if (auto* t = dynamic_cast<ZEVDropTargetItem*>(i); t && i->acceptDrops() && i->isEnabled())
            return t->siTakesDrag(data);
    return false;
}

ZEVDropTargetItem* ZEVDeskView::hoverTargetAt(const QPointF& scenePoint) const
{
    // Gives the first enabled, visible drop target under the point, or nullptr when there is none.
    for (QGraphicsItem* i : items(scenePoint))
        if (auto* t = dynamic_cast<ZEVDropTargetItem*>(i); t && i->acceptDrops() && i->isEnabled() && i->isVisible())
            return t;
    return nullptr;
}

namespace {
ZEVDropTargetItem::HoverDrag hoverKind(ZEVDeskView::DragSource source)
{
    // Only Object views dragged within the desk hover as Objects; every other drag hovers as
    // coming from outside.
    return source == ZEVDeskView::DragSource::ItemView ? ZEVDropTargetItem::HoverDrag::Objects
                                                      : ZEVDropTargetItem::HoverDrag::Outside;
}
} // namespace

void ZEVDeskView::hoverMovedTo(ZEVDropTargetItem* target, DragSource source, bool siAlt)
{
    // Only a change of target does anything: the old target is told it was left, then the new one
    // gets a single update. Overlay drags never notify.
    if (target == hovered_)
        return; // only the first move over an Object does anything
    hoverEnded(source, false);
    hovered_ = target;
    if (hovered_ && source != DragSource::Overlay)
        hovered_->dragHoverUpdated(hoverKind(source), siAlt);
}

void ZEVDeskView::hoverEnded(DragSource source, bool siDropped)
{
    ZEVDropTargetItem* t = hovered_;
    // hovered_ is cleared before the target is told, so a repeated call notifies nothing.
    hovered_ = nullptr;
    // The Object may have gone during the drag.
    if (!t || source == DragSource::Overlay)
        return;
    // The target is notified only while it is still among the scene's items; this scans every
    // item.
    const QList<QGraphicsItem*> all = items();
    if (std::none_of(all.begin(), all.end(), [t](QGraphicsItem* i) { return dynamic_cast<ZEVDropTargetItem*>(i) == t; }))
        return;
    if (siDropped) {
        // A drop tells the target it received the drop and that the drag ended; otherwise it is
        // only told it was left.
        t->dragHoverDropped(hoverKind(source));
        t->draggingEnded();
    } else {
        t->dragHoverExited(hoverKind(source));
    }
}

Qt::DropAction ZEVDeskView::offeredAction(const QGraphicsSceneDragDropEvent* event, Qt::DropAction wanted)
{
    const DragSource source = sourceOf(event->mimeData());
    // Drags from outside and from tables are reduced to an action their source allows; internal
    // drags keep the action they ask for.
    if (source == DragSource::Other || source == DragSource::Table)
        return allowedAction(wanted, event->possibleActions());
    return wanted;
}

void ZEVDeskView::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsScene::dragEnterEvent(event);
    // Entry is handled by draggingEntered even if an item handled it, and accepted, so that move
    // events follow.
    event->setDropAction(offeredAction(event, draggingEntered(sourceOf(event->mimeData()), event->mimeData())));
    event->accept();
}

void ZEVDeskView::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Link drags, and Objects over a folder Object, go to the Objects' overlays; the scene tells
    // an overlay it is left too. The copies of dragged Objects follow the pointer all the same.
    const DragSource source = sourceOf(event->mimeData());
    // Internal drags are offered to scene items first. If the one under the pointer takes them,
    // the desk's own hover is cleared, and only the dragged copies move for Object views.
    if (source == DragSource::Overlay || source == DragSource::ItemView) {
        QGraphicsScene::dragMoveEvent(event);
        if (siItemUnderDropAccepts(event->scenePos(), event->mimeData())) {
            hoverMovedTo(nullptr, source, false);
            if (source == DragSource::ItemView && itemViewer_)
                itemViewer_->copiedItemViewsMovedTo(deskPoint(event->scenePos()));
            return;
        }
    }
    hoverMovedTo(hoverTargetAt(event->scenePos()), source, event->modifiers() & Qt::AltModifier);
    const Qt::DropAction a = offeredAction(
        event, draggingUpdated(source, event->modifiers() & Qt::AltModifier, deskPoint(event->scenePos())));
    event->setDropAction(a);
    // A drag with no allowed action is shown as refused where it is.
    event->setAccepted(a != Qt::IgnoreAction);
}

void ZEVDeskView::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsScene::dragLeaveEvent(event);
    // The hover target is told it was left before the drag's own exit handling.
    hoverEnded(sourceOf(event->mimeData()), false);
    draggingExited(sourceOf(event->mimeData()));
}

void ZEVDeskView::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // A drop on an item that accepts it is handled by that item, but the desk's drag session still
    // ends.
    if (siItemUnderDropAccepts(event->scenePos(), event->mimeData())) {
        QGraphicsScene::dropEvent(event);
        endDragSession();
        return;
    }
    const DragSource source = sourceOf(event->mimeData());
    // The hover target learns of the drop before the drop is performed.
    hoverEnded(source, true);
    // The action is the one chosen on entry, reduced by offeredAction to what the source allows.
    const Qt::DropAction action = offeredAction(event, dragOperation_);
    if ((source == DragSource::Other || source == DragSource::Table) && action == Qt::IgnoreAction) {
        // The drag offers none of the actions a drop here could take: it lands nothing.
        if (space_)
            Scheduler::shared().cancel(space_, kActivate);
        endDragSession();
        event->ignore();
        return;
    }
    const bool ok = performDragOperation(source, event->modifiers() & Qt::AltModifier, event->mimeData(),
                                         deskPoint(event->scenePos()));
    // The drop action is set only when the drop succeeded, and acceptance follows the same result.
    if (ok)
        event->setDropAction(action);
    event->setAccepted(ok);
}

} // namespace tallomer
