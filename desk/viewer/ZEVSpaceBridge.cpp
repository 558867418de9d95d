/*
 * Answers the desks', Object views' and Object data store's questions by passing them on to the
 * ZEVSpaceController it holds: its selections, ruler, front viewer, space model and window, with a
 * neutral answer when a service is absent. Beyond passing calls on, it keeps the desks sized to
 * the canvas. suivreLeCanevas, reached through placerDevantDeskView, installs one resize filter on
 * the canvas viewport. Each resize sets both desks' frames at once and rebuilds their back images
 * only after the size settles. Table refreshes are held back the same way through the shared
 * Scheduler, and the bridge's own address book serves the person model and the vCard lookups.
 */
#include "desk/viewer/ZEVSpaceBridge.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVDeskIds.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/pasteboard/ZEVPasteboard.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskDownloads.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "services/ZEVFileJobs.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVInspectorServices.h"
#include "services/ZEVPersonClassServices.h"
#include "space/ZEVConstants.h"
#include "platform/Events.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "space/ZEVBackObject.h"
#include "space/ZEVSpaceParts.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneWheelEvent>
#include <QNativeGestureEvent>
#include <QResizeEvent>
#include <QUrl>

#include <algorithm>

namespace tallomer {

// ---------------------------------------------------------------------------------------------
// The space controller

namespace {

// Tells its owner the new size of the widget it watches.
class Suiveur final : public QObject {
public:
    // The callback is called once for each Resize event the watched viewport receives.
    explicit Suiveur(std::function<void(const QSize&)> fn) : fn_(std::move(fn)) {}

protected:
    // The size is read from the resize event itself. The base filter's answer is passed through,
    // so the viewport still receives and handles its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fn_(static_cast<QResizeEvent*>(event)->size());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QSize&)> fn_;
};

// Keys for the shared Scheduler, paired with this bridge. Each perform is preceded by a cancel
// with the same key, so a burst of requests leaves a single pending task. For example, resizes at
// 0, 0.1 and 0.2 s with the 0.3 s delay render once, at 0.5 s.
constexpr char kMajBackImage[] = "majBackImage";
constexpr char kUpdateAllTableViews[] = "updateAllTableViews";
// The inspectors' tables refresh once a run of requests has stopped this long.
constexpr double kTableViewsSettled = 0.2;
// The picture is rendered again once the size has held this long.
constexpr double kResizeSettled = 0.3;

} // namespace

// Only a reference is kept, so the controller must outlive the bridge and every scheduled task
// that uses space_.
ZEVSpaceBridge::ZEVSpaceBridge(ZEVSpaceController& space) : space_(space) {}

ZEVSpaceBridge::~ZEVSpaceBridge() = default;

// Watches at most one viewport per bridge. With no window or viewport it does nothing, and a later
// call can still start watching. Once suiveur_ is set, later calls return at once.
void ZEVSpaceBridge::suivreLeCanevas()
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    QWidget* viewport = w ? w->spaceView()->deskCanvas()->viewport() : nullptr;
    if (!viewport || suiveur_)
        return;
    // The filter is owned by the bridge through suiveur_. The lambda captures this, so a resize
    // reaches canevasRedimensionne for as long as the bridge lives.
    suiveur_ = std::make_unique<Suiveur>([this](const QSize& s) { canevasRedimensionne(s); });
    viewport->installEventFilter(suiveur_.get());
    // The desks take the current size at once rather than waiting for the first resize event.
    canevasRedimensionne(viewport->size());
}

// Gives the search cursor's desk first, then the now cursor's desk. A null cursor, or a cursor
// without a desk viewer, is skipped, so the list holds zero to two entries. If both cursors share
// one viewer, it appears twice.
std::vector<ZEVDeskViewer*> ZEVSpaceBridge::desks()
{
    std::vector<ZEVDeskViewer*> out;
    for (KELICurseur* c : {space_.searchCurseur(), space_.nowCurseur()})
        if (ZEVDeskViewer* d = c ? space_.deskViewerForCurseur(c) : nullptr)
            out.push_back(d);
    return out;
}

// A zero or negative width or height is ignored, so a collapsed viewport (0×0) neither resizes the
// desks nor schedules a render.
void ZEVSpaceBridge::canevasRedimensionne(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Frames always start at (0,0) and take the full canvas size. For example, an 800×600 canvas
    // gives QRectF(0,0,800,600) for each desk.
    for (ZEVDeskViewer* d : desks())
        d->setDeskViewFrame(QRectF(0, 0, size.width(), size.height()));
    // The back images are costly to render, so only the frames follow every step of a drag. The
    // render waits until resizing pauses.
    Scheduler::shared().cancel(this, kMajBackImage);
    Scheduler::shared().perform(this, kMajBackImage, kResizeSettled, [this] {
        for (ZEVDeskViewer* d : desks())
            d->majBackImage();
    });
}

KELICurseur* ZEVSpaceBridge::tlCurseur() { return space_.tlCurseur(); }

// The out date of the current back item in the cursor's desk. It is KELDateOuverte when the cursor
// is null, when it has no desk viewer, or when the desk has no back item.
KELDate ZEVSpaceBridge::spaceOutTimeForCurseur(KELICurseur* curseur)
{
    ZEVDeskViewer* desk = curseur ? space_.deskViewerForCurseur(curseur) : nullptr;
    KELI* back = desk ? desk->currentBackItem() : nullptr;
    return back ? back->outDate() : KELDateOuverte;
}

// The smaller of the two dates wins: the controller's bound for the go-to time, or the desk's back
// item.
KELDate ZEVSpaceBridge::spaceOutTimeForGoToTime(KELDate t, KELICurseur* curseur)
{
    return std::min(outTimeForGoToTime(t), spaceOutTimeForCurseur(curseur));
}

bool ZEVSpaceBridge::siGoToMode() { return space_.siGoToMode(); }
KELDate ZEVSpaceBridge::outTimeForGoToTime(KELDate t) { return space_.outTimeForGoToTime(t); }

void ZEVSpaceBridge::beep() { Sound::shared().beep(); }

void ZEVSpaceBridge::userDeleteItem(KELI* item) { space_.userDeleteItem(item); }
// The window title and the Channels panel's field both name the background; the panel, hidden,
// refreshes when it shows.
void ZEVSpaceBridge::channelsSpaceDidChange()
{
    space_.majWindowTitle();
    channelsMajInspectView();
}

// Nothing happens when the controller has no channel class.
void ZEVSpaceBridge::selectChannelInt(KELId channel)
{
    if (ZEVChannelClassServices* channels = space_.channelClass())
        channels->selectChannelInt(channel);
}
void ZEVSpaceBridge::mouseMovedInLocation(const QPointF& p) { space_.mouseMovedInLocation(p); }
void ZEVSpaceBridge::activateTallomer() { space_.activateTallomer(); }
void ZEVSpaceBridge::activatePreviousApp() { space_.activatePreviousApp(); }

// The ruler reads the pointer in the window's coordinates.
void ZEVSpaceBridge::rulerScrollWheel(QGraphicsSceneWheelEvent* event)
{
    // A missing ruler or a null event makes the wheel event a no-op.
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    if (!ruler || !event)
        return;
    ZEVSpaceWindow* w = space_.spaceWindow();
    // The screen position is mapped into the window. Without a window, the scene position is used
    // as is.
    const QPointF fenetre = w ? w->mapFromGlobal(QPointF(event->screenPos())) : event->scenePos();
    QWheelEvent e = events::wheelEventFromScene(*event, fenetre);
    ruler->scrollWheelWithEvent(&e);
}

void ZEVSpaceBridge::rulerMagnify(QNativeGestureEvent* event)
{
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    if (!ruler || !event)
        return;
    // The scene position is passed as both positions the gesture helper takes.
    const auto e = events::nativeGestureAt(*event, event->scenePosition(), event->scenePosition());
    ruler->magnify(e.get());
}

void ZEVSpaceBridge::playSystemSound(const std::string& name) { Sound::shared().play(QString::fromStdString(name)); }

// True only for Qt::ApplicationActive. Inactive, hidden and suspended states all give false.
bool ZEVSpaceBridge::siApplicationActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool ZEVSpaceBridge::siGoToPanelVisible()
{
    ZEVFrontViewerServices* f = space_.frontViewer();
    return f && f->siGoToPanelVisible();
}

const KELSharedResources& ZEVSpaceBridge::sharedResources() { return space_.host().sharedResources(); }

bool ZEVSpaceBridge::siHideItemTitle(KELI* item)
{
    // The controller's rule takes the item's filter selection state as a second input.
    return space_.siHideItemTitleForItem(item, isFilterSelectedForItem(item));
}

bool ZEVSpaceBridge::siShowLinks() { return space_.displayOptions().siShowLinks(); }
bool ZEVSpaceBridge::siShowLinksForSelections() { return space_.displayOptions().siShowLinksForSelections; }
bool ZEVSpaceBridge::siShowAnimation() { return space_.displayOptions().siShowAnimation; }
bool ZEVSpaceBridge::siFiltreANDOperation() { return space_.displayOptions().siFiltreANDOperation; }
KELI* ZEVSpaceBridge::draggingItem() { return space_.draggingItem(); }
void ZEVSpaceBridge::editTitleForItem(KELI* item) { space_.selections().editTitleForItem(item); }
bool ZEVSpaceBridge::isTitleEditedForItem(KELI* item) { return space_.selections().isTitleEditedForItem(item); }
KELI* ZEVSpaceBridge::defaultColorItem() { return space_.defaultColorItem(); }

// ---------------------------------------------------------------------------------------------
// The selections, all kept by the space controller

bool ZEVSpaceBridge::isIconSelectedForItem(KELI* item) { return space_.selections().isIconSelectedForItem(item); }
bool ZEVSpaceBridge::isTitleSelectedForItem(KELI* item) { return space_.selections().isTitleSelectedForItem(item); }
bool ZEVSpaceBridge::isFilterSelectedForItem(KELI* item) { return space_.selections().isFilterSelectedForItem(item); }
bool ZEVSpaceBridge::isNodeSelectedForItem(KELI* item) { return space_.selections().isNodeSelectedForItem(item); }
std::vector<KELI*> ZEVSpaceBridge::selectedIconItems() { return space_.selections().selectedIconItems(); }
std::vector<KELI*> ZEVSpaceBridge::selectedTitleItems() { return space_.selections().selectedTitleItems(); }
std::vector<KELI*> ZEVSpaceBridge::selectedFilterItems() { return space_.selections().selectedFilterItems(); }
// The controller's node selection comes from selectedNodeItemSet and is returned in whatever order
// that call gives.
std::vector<KELI*> ZEVSpaceBridge::selectedNodeItems() { return space_.selections().selectedNodeItemSet(); }
void ZEVSpaceBridge::selectIconForItem(KELI* item) { space_.selections().selectIconForItem(item); }
void ZEVSpaceBridge::selectTitleForItem(KELI* item) { space_.selections().selectTitleForItem(item); }
void ZEVSpaceBridge::selectFilterForItem(KELI* item) { space_.selections().selectFilterForItem(item); }
void ZEVSpaceBridge::selectNodeForItem(KELI* item) { space_.selections().selectNodeForItem(item); }
void ZEVSpaceBridge::multiSelectIconForItem(KELI* item) { space_.selections().multiSelectIconForItem(item); }
void ZEVSpaceBridge::multiSelectTitleForItem(KELI* item) { space_.selections().multiSelectTitleForItem(item); }
void ZEVSpaceBridge::multiSelectNodeForItem(KELI* item) { space_.selections().multiSelectNodeForItem(item); }
void ZEVSpaceBridge::deselectIconForItem(KELI* item) { space_.selections().deselectIconForItem(item); }
void ZEVSpaceBridge::deselectTitleForItem(KELI* item) { space_.selections().deselectTitleForItem(item); }
void ZEVSpaceBridge::deselectNodeForItem(KELI* item) { space_.selections().deselectNodeForItem(item); }
void ZEVSpaceBridge::deselectAllIcons() { space_.selections().deselectAllIcons(); }
void ZEVSpaceBridge::deselectAllTitles() { space_.selections().deselectAllTitles(); }
void ZEVSpaceBridge::deselectAllFilters() { space_.selections().deselectAllFilters(); }
void ZEVSpaceBridge::deselectAllNodes() { space_.selections().deselectAllNodes(); }

// The items leaving and joining the selection of the given mode are passed on together in one
// call.
void ZEVSpaceBridge::changeSelectionOfMode(int mode, const std::vector<KELI*>& leaving, const std::vector<KELI*>& joining)
{
    space_.selections().changeSelectionOfMode(mode, leaving, joining);
}

void ZEVSpaceBridge::selectIconForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    space_.selections().selectIconForItemSet(items, minus);
}

void ZEVSpaceBridge::selectTitleForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    space_.selections().selectTitleForItemSet(items, minus);
}

void ZEVSpaceBridge::selectFilterForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    space_.selections().selectFilterForItemSet(items, minus);
}

void ZEVSpaceBridge::selectNodeForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    space_.selections().selectNodeForItemSet(items, minus);
}

bool ZEVSpaceBridge::isLinkSelectedForConnexion(const ZEVItemConnexion* c)
{
    return space_.selections().isLinkSelectedForConnexion(c);
}
void ZEVSpaceBridge::selectLinkForConnexion(ZEVItemConnexion* c) { space_.selections().selectLinkForConnexion(c); }
void ZEVSpaceBridge::cmdSelectLinkForConnexion(ZEVItemConnexion* c) { space_.selections().cmdSelectLinkForConnexion(c); }
void ZEVSpaceBridge::multiSelectLinkForConnexion(ZEVItemConnexion* c)
{
    space_.selections().multiSelectLinkForConnexion(c);
}
void ZEVSpaceBridge::deselectLinkForConnexion(ZEVItemConnexion* c) { space_.selections().deselectLinkForConnexion(c); }

void ZEVSpaceBridge::addToHistory() { space_.addToHistory(); }

// ---------------------------------------------------------------------------------------------
// The Object data store's questions

std::string ZEVSpaceBridge::wordOf(KELI* item, KELId relation)
{
    // The child under the relation is read at the active cursor. A null item, a missing child, or
    // a base value that is not a string all give an empty string. An empty result therefore does
    // not tell a missing word apart from an empty one.
    KELI* word = item ? item->enfantDeRelInt(relation, space_.actifCurseur()) : nullptr;
    const KELValue value = word ? word->base() : KELValue{};
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string();
}

std::string ZEVSpaceBridge::itemTypeForItem(KELI* item) { return wordOf(item, KELRELATION_ITEM_TYPE); }
std::string ZEVSpaceBridge::itemTitleForItem(KELI* item) { return wordOf(item, KELRELATION_ITEM_TITLE); }

KELI* ZEVSpaceBridge::itemForId(KELId id)
{
    // Ids are resolved at the active cursor, so the same id can give another Object after the
    // cursor moves.
    return KELServeurDeLiens::LienForInt(id, space_.actifCurseur());
}

KELI* ZEVSpaceBridge::creerItem(KELId channel, const std::string& title, const std::string& type,
                                const std::string& icon, ZEVItemOption options,
                                const std::function<bool(KELI* item)>& writeOutside)
{
    // The factory comes from the active cursor. With none, no Object is made and null is returned,
    // without calling writeOutside.
    ZEVItemClass* factory = space_.itemClassForCurseur(space_.actifCurseur());
    return factory ? factory->creerItemWithRecord(channel, title, type, icon, options, writeOutside) : nullptr;
}
ZEVDeskGeometry* ZEVSpaceBridge::deskGeometry() { return &space_.deskGeometry(); }
KELI* ZEVSpaceBridge::channelForIdentityInt(KELId id) { return space_.channelForIdentityInt(id); }
// The identity is the channel Object for the controller's current channel number.
KELI* ZEVSpaceBridge::identity() { return space_.channelForIdentityInt(space_.currentChannelInt()); }
KELId ZEVSpaceBridge::identityInt() { return space_.currentChannelInt(); }
ZEVFrontViewerServices* ZEVSpaceBridge::frontViewer() { return space_.frontViewer(); }
ZEVLegoSource* ZEVSpaceBridge::frontSelectionTable()
{
    ZEVFrontViewerServices* f = space_.frontViewer();
    return f ? f->selectionItemLegoSource() : nullptr;
}
void ZEVSpaceBridge::channelsMajInspectView()
{
    if (ZEVEntityViewer* channels = space_.channelViewer())
        channels->updateInspectView();
}
void ZEVSpaceBridge::displayFrontView()
{
    if (ZEVFrontViewerServices* f = space_.frontViewer())
        f->displayFrontView();
}
void ZEVSpaceBridge::displayAllInspectView()
{
    if (ZEVFrontViewerServices* f = space_.frontViewer())
        f->displayAllInspectView();
}
bool ZEVSpaceBridge::siRulerAccepteDeplacement()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    // With no ruler, moves are accepted, so an absent ruler never blocks a drag.
    return !r || r->siAccepteDeplacement();
}
bool ZEVSpaceBridge::siNSCursorHidden() { return space_.siNSCursorHidden(); }
int ZEVSpaceBridge::frontMode()
{
    ZEVFrontViewerServices* f = space_.frontViewer();
    // Without a front viewer the mode reads as ZEVFrontModeIcons.
    return f ? f->frontMode() : ZEVFrontModeIcons;
}
KELICurseur* ZEVSpaceBridge::actifCurseur() { return space_.actifCurseur(); }
KELICurseur* ZEVSpaceBridge::nowCurseur() { return space_.nowCurseur(); }
KELICurseur* ZEVSpaceBridge::searchCurseur() { return space_.searchCurseur(); }

void ZEVSpaceBridge::userChangeActifCurseur(KELICurseur* curseur)
{
    if (ZEVRulerViewerServices* ruler = space_.rulerViewer())
        ruler->userChangeActifCurseur(curseur);
}

// Runs the ruler's three-step move: start, place, end. If the ruler refuses to start, nothing
// moves and false is returned. Place and end run only after a successful start, so every started
// move is also ended.
bool ZEVSpaceBridge::moveRulerForward(double d)
{
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    if (!ruler || !ruler->userInitieDeplacementCurseur())
        return false;
    ruler->userPlaceCurseurEtRulerOffset(d);
    ruler->userTermineDeplacementCurseur();
    return true;
}
ZEVDeskViewer* ZEVSpaceBridge::deskViewerForCurseur(KELICurseur* c) { return space_.deskViewerForCurseur(c); }
KELId ZEVSpaceBridge::homeChannelInt() { return space_.homeChannelInt(); }
QColor ZEVSpaceBridge::colorForColorItem(KELI* colorItem) { return space_.colorForColorItem(colorItem); }

ZEVBackObjectServices* ZEVSpaceBridge::backObjectForItemInt(KELId imageId, KELId scaleId)
{
    ZEVSpaceClass* model = space_.spaceClass();
    return model ? model->backObjectForItemInt(imageId, scaleId) : nullptr;
}

ZEVBackObjectServices* ZEVSpaceBridge::backObjectForImage(KELI* image, KELId channelInt,
                                                                const QRectF& windowRect, KELI* scaleMot)
{
    ZEVSpaceClass* model = space_.spaceClass();
    return model ? model->backObjectForImage(image, channelInt, windowRect, scaleMot) : nullptr;
}

std::string ZEVSpaceBridge::imagePathForItem(KELI* image)
{
    QString path = ZEVItemData::Current().fileUrlForItem(image);
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    return path.toStdString();
}

// A null desk viewer passes a null desk view to the window. Following the canvas starts only when
// a window exists, and it is set up just once however often this is called.
void ZEVSpaceBridge::placerDevantDeskView(ZEVDeskViewer* deskViewer)
{
    if (ZEVSpaceWindow* w = space_.spaceWindow()) {
        w->placerDevantDeskView(deskViewer ? deskViewer->deskView() : nullptr);
        suivreLeCanevas();
    }
}

void ZEVSpaceBridge::setBrowsedSpaceBackImageInt(KELId imageId) { space_.setBrowsedSpaceBackImageInt(imageId); }
int ZEVSpaceBridge::goToTag() { return static_cast<int>(space_.goToTag()); }
// The width and height are ignored, because the controller recomputes the ratio itself.
void ZEVSpaceBridge::updateSpaceRatio(double, double) { space_.updateSpaceRatio(); }
void ZEVSpaceBridge::draggingSessionStartedWithInteger(long s) { space_.draggingSessionStartedWithInteger(s); }
long ZEVSpaceBridge::draggingSessionInteger() { return space_.draggingSessionInteger(); }
void ZEVSpaceBridge::draggingSessionDidStop() { space_.draggingSessionDidStop(); }
bool ZEVSpaceBridge::siCancelDraggingSession() { return space_.siCancelDraggingSession(); }

// Reads the pointer now, not from an event. It maps the global cursor position into the viewport
// and hands it to qtPoint with the viewport's height. With no viewport the result is (0,0).
QPointF ZEVSpaceBridge::mouseLocationOutsideOfEventStream()
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    QWidget* viewport = w ? w->spaceView()->deskCanvas()->viewport() : nullptr;
    if (!viewport)
        return {};
    const QPoint p = viewport->mapFromGlobal(QCursor::pos());
    return qtPoint(viewport->height(), QPointF(p));
}

// ---------------------------------------------------------------------------------------------
// Contacts and file options

QString ZEVSpaceBridge::titleForUid(const QString& uid) { return contacts_.titleForUid(uid); }

ZEVPersonServices* ZEVSpaceBridge::personClass()
{
    // The controller makes the person viewer when needed. If it is not a ZEVPersonViewerServices,
    // the cast gives null, and so does the result.
    auto* viewer = dynamic_cast<ZEVPersonViewerServices*>(
        space_.creerViewerForEntityClassName("ZEVPersonViewer", KELENTITY_PERSON_VIEWER));
    ZEVPersonClassServices* model = viewer ? viewer->personClass() : nullptr;
    // Every call points the model at this bridge's address book, not only the first.
    if (model)
        model->referencerAddressBook(&contacts_);
    return model;
}

// Only the first card of the data is added. Data that parses to no card writes nothing and still
// counts as success. A failed write is reported through the store's error reporter and returns
// false.
bool ZEVSpaceBridge::addPersonCard(const QByteArray& card)
{
    const QList<VCard> cards = parseVCards(card);
    if (cards.isEmpty())
        return true;
    QString written;
    if (const FileResult added = contacts_.addCard(cards.first(), &written); !added) {
        ZEVItemDataChannels::ReportStoreError(added);
        return false;
    }
    return true;
}

bool ZEVSpaceBridge::startDownload(const QUrl& url, KELI* item, const QString& folder)
{
    // False when the active cursor has no desk viewer, or when that desk refuses the download.
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur());
    return desk && desk->downloads().startDownload(url, item, folder);
}

void ZEVSpaceBridge::updateAllTableViews()
{
    // Inspector tables refresh 0.2 s after the last request of a run.
    Scheduler::shared().cancel(this, kUpdateAllTableViews);
    Scheduler::shared().perform(this, kUpdateAllTableViews, kTableViewsSettled, [this] { space_.updateAllTableViews(); });
}

ZEVItemOption ZEVSpaceBridge::itemOptionsForFile(const QString& path)
{
    return ZEVPasteboard::ItemOptionsForFileURL(path);
}

std::optional<ZEVPersonDates> ZEVSpaceBridge::personWithUid(const QString& uid)
{
    // No dates for the uid gives nullopt. Otherwise the created and modified dates are copied as
    // they are.
    const std::optional<VCardDates> dates = contacts_.datesForUid(uid);
    if (!dates)
        return std::nullopt;
    return ZEVPersonDates{dates->created, dates->modified};
}

std::string ZEVSpaceBridge::storeFolderPath() { return space_.host().storeFolder().toStdString(); }

// Without a shared transfer queue, the request is only logged and the files stay where they are.
void ZEVSpaceBridge::copyToSpaceForItems(const std::vector<KELI*>& items)
{
    if (ZEVFileJobs* jobs = ZEVFileJobs::Shared())
        jobs->copyToSpaceForItems(items);
    else
        logLine("ZEVSpaceBridge copyToSpaceForItems: no transfer queue yet; the files stay where they are");
}

std::string ZEVSpaceBridge::wallpaperStorePath(const std::string& name)
{
    // Joined with "/": a store folder "/s" and name "w.jpg" give "/s/w.jpg".
    return storeFolderPath() + "/" + name;
}

// Uses the program's resource folder when one is set, for example "/res" and "w.jpg" give
// "/res/w.jpg". Otherwise it falls back to the store's copy.
std::string ZEVSpaceBridge::wallpaperResourcePath(const std::string& name)
{
    if (resourceFolder_.isEmpty())
        return wallpaperStorePath(name);
    return (resourceFolder_ + "/" + QString::fromStdString(name)).toStdString();
}

} // namespace tallomer
