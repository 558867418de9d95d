#pragma once
// Stand-ins that answer every service with nothing, for unit tests: a test's fake derives from
// one and overrides only what the test looks at. The program itself never uses them; there each
// interface is answered in full by the subsystem that owns it.

#include "look/KELSharedResources.h"
#include "desk/data/ZEVItemData.h"
#include "services/ZEVDeskViewerForDeskModels.h"
#include "services/ZEVSpaceForDeskModels.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "engine/KELTypes.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "services/ZEVItemViewForDesks.h"
#include "services/ZEVItemViewerForDesks.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceParts.h"

#include <QCursor>
#include <QGraphicsScene>

namespace tallomer::test {

// One set of shared resources for every stand-in of the process (they draw every image once).
inline const KELSharedResources& testResources()
{
    // A function-local static: built on the first call (C++ guarantees one construction even when
    // first calls race) and destroyed at program exit, so the returned reference stays valid for
    // the whole test run.
    static const KELSharedResources resources;
    return resources;
}

// Nothing is ever selected, and changes are dropped.
template <class Base>
class NullSelectionsT : public Base {
public:
    // Every method here is marked override, so the template compiles only on a Base that declares
    // the whole icon, title, filter, node and link selection set as virtual.
    bool isIconSelectedForItem(KELI*) override { return false; }
    bool isTitleSelectedForItem(KELI*) override { return false; }
    bool isFilterSelectedForItem(KELI*) override { return false; }
    bool isNodeSelectedForItem(KELI*) override { return false; }
    // Empty lists agree with the is…Selected answers above: nothing reported selected, nothing
    // listed.
    std::vector<KELI*> selectedIconItems() override { return {}; }
    std::vector<KELI*> selectedTitleItems() override { return {}; }
    std::vector<KELI*> selectedFilterItems() override { return {}; }
    std::vector<KELI*> selectedNodeItems() override { return {}; }
    void selectIconForItem(KELI*) override {}
    void selectTitleForItem(KELI*) override {}
    void selectFilterForItem(KELI*) override {}
    void selectNodeForItem(KELI*) override {}
    void multiSelectIconForItem(KELI*) override {}
    void multiSelectTitleForItem(KELI*) override {}
    void multiSelectNodeForItem(KELI*) override {}
    void deselectIconForItem(KELI*) override {}
    void deselectTitleForItem(KELI*) override {}
    void deselectNodeForItem(KELI*) override {}
    void deselectAllIcons() override {}
    void deselectAllTitles() override {}
    void deselectAllFilters() override {}
    void deselectAllNodes() override {}
    // Both the item list and the optional second list are ignored, whether or not that pointer is
    // null.
    void selectIconForItemSet(const std::vector<KELI*>&, const std::vector<KELI*>*) override {}
    void selectTitleForItemSet(const std::vector<KELI*>&, const std::vector<KELI*>*) override {}
    void selectFilterForItemSet(const std::vector<KELI*>&, const std::vector<KELI*>*) override {}
    void selectNodeForItemSet(const std::vector<KELI*>&, const std::vector<KELI*>*) override {}
    // Changing the selection of any mode is dropped, so later is…Selected queries still answer
    // false.
    void changeSelectionOfMode(int, const std::vector<KELI*>&, const std::vector<KELI*>&) override {}
    // Links follow the same rule as items: never selected, and every change to them dropped.
    bool isLinkSelectedForConnexion(const ZEVItemConnexion*) override { return false; }
    void selectLinkForConnexion(ZEVItemConnexion*) override {}
    void cmdSelectLinkForConnexion(ZEVItemConnexion*) override {}
    void multiSelectLinkForConnexion(ZEVItemConnexion*) override {}
    void deselectLinkForConnexion(ZEVItemConnexion*) override {}
};

// Answers for the desk-model side of a space: no cursor, geometry, channel or identity, and an
// open out time. Like the selection mixin, it stacks on any Base that declares these methods.
template <class Base>
class NullDeskModelSpaceT : public Base {
public:
    KELICurseur* tlCurseur() override { return nullptr; }
    ZEVDeskGeometry* deskGeometry() override { return nullptr; }
    KELI* channelForIdentityInt(KELId) override { return nullptr; }
    KELI* identity() override { return nullptr; }
    KELDate spaceOutTimeForGoToTime(KELDate t, KELICurseur* c) override
    {
        // Takes the earlier of two virtual answers, so a fake overriding either one moves the
        // result; with both defaults the min of KELDateOuverte and KELDateOuverte is
        // KELDateOuverte itself.
        return std::min(this->outTimeForGoToTime(t), spaceOutTimeForCurseur(c));
    }
    // The cursor is ignored; the same open date comes back for any cursor, including nullptr.
    KELDate spaceOutTimeForCurseur(KELICurseur*) override { return KELDateOuverte; }
    bool siGoToMode() override { return false; }
    // Answers KELDateOuverte for every input time, which spaceOutTimeForGoToTime above then
    // compares.
    KELDate outTimeForGoToTime(KELDate) override { return KELDateOuverte; }
    void displayFrontView() override {}
    ZEVLegoSource* frontSelectionTable() override { return nullptr; }
    // No sound is made, so tests that trigger error beeps stay quiet.
    void beep() override {}
};
using NullDeskModelSpace = NullSelectionsT<NullDeskModelSpaceT<ZEVSpaceForDeskModels>>;

// Answers for the object-view side of a space. Unlike the other mixins, it keeps one piece of
// state: the item whose title is being edited.
template <class Base>
class NullObjectViewSpaceT : public Base {
public:
    // Zero here; NullDeskSpace replaces this with an answer taken from identity().
    KELId identityInt() override { return 0; }
    int frontMode() override { return 0; }
    KELICurseur* actifCurseur() override { return nullptr; }
    KELICurseur* nowCurseur() override { return nullptr; }
    void userChangeActifCurseur(KELICurseur*) override {}
    // The application is reported active, so code gated on activity goes ahead.
    bool siApplicationActive() override { return true; }
    bool siGoToPanelVisible() override { return false; }
    // Real shared resources rather than null, so drawing code under test can use them.
    const KELSharedResources& sharedResources() override { return testResources(); }
    bool siHideItemTitle(KELI*) override { return false; }
    bool siShowLinks() override { return false; }
    bool siShowLinksForSelections() override { return false; }
    bool siShowAnimation() override { return false; }
    bool siFiltreANDOperation() override { return false; }
    KELI* draggingItem() override { return nullptr; }
    // Remembers the item without starting any editor; passing nullptr clears the edit.
    void editTitleForItem(KELI* item) override { editedTitleItem = item; }
    // The null check matters because editedTitleItem starts as nullptr: without it, asking about
    // nullptr before any edit would answer true.
    bool isTitleEditedForItem(KELI* item) override { return item && item == editedTitleItem; }
    // Public and non-owning, so a test can read or set the edited item directly.
    KELI* editedTitleItem = nullptr;
    void userDeleteItem(KELI*) override {}
    void displayAllInspectView() override {}
    ZEVPersonServices* personClass() override { return nullptr; }
    ZEVDeskGeometry* deskGeometry() override { return nullptr; }
    ZEVFrontViewerServices* frontViewer() override { return nullptr; }
    // Ruler moves are accepted, unlike most flags here, which answer false.
    bool siRulerAccepteDeplacement() override { return true; }
    bool siNSCursorHidden() override { return false; }
    void addToHistory() override {}
    void mouseMovedInLocation(const QPointF&) override {}
};
using NullItemSpace = NullSelectionsT<NullObjectViewSpaceT<ZEVSpaceForObjectViews>>;

// Stacks all three mixins on ZEVSpaceForDeskViewers, which must therefore declare every method
// they override. Where two layers define the same method (deskGeometry, for instance), the outer
// layer's override wins; every such pair answers alike here.
class NullDeskSpace : public NullSelectionsT<NullObjectViewSpaceT<NullDeskModelSpaceT<ZEVSpaceForDeskViewers>>> {
public:
    KELId identityInt() override
    {
        // Goes through the virtual identity(), which answers nullptr by default and so gives 0; a
        // fake that overrides identity() with a real item gets that item's idInt here without
        // overriding identityInt as well.
        KELI* c = identity();
        return c ? c->idInt() : 0;
    }
    ZEVSpaceController* spaceController() override { return nullptr; }
    KELICurseur* searchCurseur() override { return nullptr; }
    ZEVDeskViewer* deskViewerForCurseur(KELICurseur*) override { return nullptr; }
    // The home channel is the KELOBJECT_HOME_CHANNEL constant rather than 0, unlike the other ids
    // here.
    KELId homeChannelInt() override { return KELOBJECT_HOME_CHANNEL; }
    KELI* defaultColorItem() override { return nullptr; }
    // A default-constructed QColor, which is invalid, for any item.
    QColor colorForColorItem(KELI*) override { return QColor(); }
    ZEVBackObjectServices* backObjectForItemInt(KELId, KELId) override { return nullptr; }
    ZEVBackObjectServices* backObjectForImage(KELI*, KELId, const QRectF&, KELI*) override { return nullptr; }
    std::string imagePathForItem(KELI*) override { return {}; }
    std::string wallpaperResourcePath(const std::string&) override { return {}; }
    std::string wallpaperStorePath(const std::string&) override { return {}; }
    std::string storeFolderPath() override { return {}; }
    void copyToSpaceForItems(const std::vector<KELI*>&) override {}
    void playSystemSound(const std::string&) override {}
    void rulerScrollWheel(QGraphicsSceneWheelEvent*) override {}
    void rulerMagnify(QNativeGestureEvent*) override {}
    void addToHistory() override {}
    int goToTag() override { return 0; }
    // False reports that the ruler did not move, whatever the step.
    bool moveRulerForward(double) override { return false; }
    void placerDevantDeskView(ZEVDeskViewer*) override {}
    void setBrowsedSpaceBackImageInt(KELId) override {}
    void selectChannelInt(KELId) override {}
    void updateSpaceRatio(double, double) override {}
    void draggingSessionStartedWithInteger(long) override {}
    // Always 0: draggingSessionStartedWithInteger stores nothing to return.
    long draggingSessionInteger() override { return 0; }
    void draggingSessionDidStop() override {}
    bool siCancelDraggingSession() override { return false; }
    // The origin, since no mouse position is tracked.
    QPointF mouseLocationOutsideOfEventStream() override { return {}; }
    void mouseMovedInLocation(const QPointF&) override {}
    void channelsSpaceDidChange() override {}
    void channelsMajInspectView() override {}
    void activateTallomer() override {}
    void activatePreviousApp() override {}
    // The same non-empty placeholder for every uid, so callers always get some text to show.
    QString titleForUid(const QString&) override { return QStringLiteral("? ?"); }
    // Reports success for any data without reading it.
    bool addPersonCard(const QByteArray&) override { return true; }
    void updateAllTableViews() override {}
};

// Desk-viewer calls from the desk model; each one drops its arguments.
class NullDeskViewer : public ZEVDeskViewerForDeskModels {
public:
    void initItemViewAvecIcon(KELI*, KELDate) override {}
    void initMajItemViews() override {}
    void creerIconForItem(KELI*, const ZEVIconPosition&, KELDate, KELDate, float) override {}
    void moteurCroisementItem(KELI*, ZEVCroisement) override {}
    void moteurChangeItemTitleForItem(KELI*) override {}
    void moteurChangeItemViewForItem(KELI*) override {}
};

// Item-viewer services for a desk, which mostly drop their input; the first method forwards
// instead.
class NullItemViewer : public ZEVItemViewerForDesks {
public:
    void updateIfDrawChanged(const std::vector<ZEVItemViewForDesks*>& views) override
    {
        // Calls each view in vector order and does nothing for an empty vector; every element must
        // be non-null, since each one is dereferenced.
        for (ZEVItemViewForDesks* v : views)
            v->updateIfDrawChanged();
    }
    void willPaint(const QGraphicsScene&, const QRegion&, const QTransform&, qreal) override {}
    void didPaint() override {}
    void initItemConnexionAvecLienConnexion(KELI*, KELDate) override {}
    void moteurCroisementForConnexion(KELI*, ZEVCroisement) override {}
    void enleveFilterForAllItems() override {}
    void enleveFilterForItem(KELI*) override {}
    void ajouteFilterForItem(KELI*) override {}
    void setSiFiltreANDOperation(bool) override {}
    bool siHideViewForFilterImpactedItem(KELI*) override { return false; }
    // Unlike the impacted-item query above, chosen items are reported hidden by the filter.
    bool siHideViewForFilterChosenItem(KELI*) override { return true; }
    void setSiChannelActif(bool) override {}
    std::vector<ZEVItemViewForDesks*> visibleItemViewsForMode(int) override { return {}; }
    void orderToFront(const std::vector<ZEVItemViewForDesks*>&) override {}
    void orderToBack(const std::vector<ZEVItemViewForDesks*>&) override {}
    void userRecallIconForItemView(ZEVItemViewForDesks*) override {}
    void userRecallIconForItem(KELI*) override {}
    void userRecallLinkWithItem(KELI*, KELI*) override {}
    void userDuplicateSelectedItemViews() override {}
    void userRecallSelectedItemViewsVersNowCurseur() override {}
    void copiedItemViewsMovedTo(const QPointF&) override {}
    // An empty unique_ptr: no view is created or owned.
    std::unique_ptr<ZEVItemViewForDesks> creerItemView(const ZEVIconPosition&, KELI*, float) override
    {
        return nullptr;
    }
    // Reported active even though setSiChannelActif above stores nothing.
    bool siChannelActif() const override { return true; }
    void deleteItemViewForItem(KELI*) override {}
    std::vector<ZEVItemConnexion*> connexionsTouchingItem(KELI*) override { return {}; }
    void delConnexionsForParentInt(KELId) override {}
    void delConnexionsForParentIntEnfantInt(KELId, KELId) override {}
};

// Object-view side of a desk: no item views are found or created, and updates are dropped.
class NullItemViewDesk : public ZEVDeskViewerForObjectViews {
public:
    ZEVItemViewForDesks* itemViewForItem(KELI*) override { return nullptr; }
    ZEVItemViewForDesks* ajouterItemViewAvecItem(KELI*) override { return nullptr; }
    ZEVItemViewForDesks* creerItemViewWithItem(KELI*, const ZEVIconPosition&, float) override { return nullptr; }
    void deleteItemView(ZEVItemViewForDesks*) override {}
    void majItemView(ZEVItemViewForDesks*) override {}
    void majItemViews() override {}
    void majConnexion() override {}
    bool siSelectedIconAuDrag() override { return false; }
    // Zero height for any desk.
    double deskHeight() override { return 0; }
};

// An item view with no item, title, image or graphics item, reported hidden and with all its
// counters at zero.
class NullItemView : public ZEVItemViewForDesks {
public:
    void magnifyItemViewWithEvent(double) override {}
    QGraphicsItem* graphicsItem() override { return nullptr; }
    KELI* item() const override { return nullptr; }
    QString itemTitle() const override { return {}; }
    void setItemTitle(const QString&) override {}
    QString itemType() const override { return {}; }
    void setItemType(const QString&) override {}
    void setItemImage(const QImage&) override {}
    QRectF imageFrame() const override { return {}; }
    // Goes through the virtual imageFrame(), so a fake that overrides imageFrame also moves
    // frame(); by default both are a null QRectF.
    QRectF frame() const override { return imageFrame(); }
    ZEVIconPosition iconPosition() const override { return {}; }
    void setIconPosition(const ZEVIconPosition&, double) override {}
    void replacerDansLaScene() override {}
    void updateIfDrawChanged() override {}
    void setSiAjoute(bool) override {}
    void setSiActif(bool) override {}
    void setSiFutur(bool) override {}
    bool siAjoute() const override { return false; }
    bool siActif() const override { return false; }
    bool siFutur() const override { return false; }
    std::int64_t siAjouteCount() const override { return 0; }
    std::int64_t siActifCount() const override { return 0; }
    std::int64_t siFuturCount() const override { return 0; }
    // Updates are always accepted: itemViewAccepteMaj and itemViewRefuseMaj below change nothing.
    bool siItemViewAccepteMaj() const override { return true; }
    void itemViewAccepteMaj() override {}
    void itemViewRefuseMaj() override {}
    bool siRetablir() const override { return false; }
    void setSiRetablir(bool) override {}
    void setChannelInt(KELId) override {}
    void majChannelInt(KELId, bool) override {}
    void setHidden(bool) override {}
    // Reported hidden even though setHidden above ignores its argument.
    bool isHidden() const override { return true; }
    void orderToFront() override {}
    void orderToBack() override {}
    void updateImage() override {}
    void updateImageIfFileChanged() override {}
    void showCadreStart() override {}
    void showCadreStop() override {}
    void downloadBegin() override {}
    void downloadStart(bool) override {}
    void downloadSetStatus(float) override {}
    void downloadFinish() override {}
    void downloadError() override {}
    QString previewItemURL() const override { return {}; }
    QImage previewItemTransitionImage() const override { return {}; }
    QList<std::pair<QString, QString>> previewItemFacts() const override { return {}; }
    QString previewItemNote() const override { return {}; }
    bool showMenuFromKeyboard() override { return false; }
};

// A desk attached to a cursor, with no class, viewers, scene or images; each action returns at
// once.
class NullCursorDesk : public ZEVCursorDesk {
public:
    ZEVDeskClass* deskClass() override { return nullptr; }
    ZEVDeskViewer* deskViewer() override { return nullptr; }
    ZEVItemViewer* itemViewer() override { return nullptr; }
    ZEVItemViewerForDesks* itemViewerServices() const override { return nullptr; }
    ZEVItemClass* itemClass() override { return nullptr; }
    void referencerViewerParts() override {}
    void referencerModelParts() override {}
    void initialiser() override {}
    // False reports that the wallpaper was not initialized from the listener.
    bool initWallpaperWithChannelViewer(ZEVChannelListener*) override { return false; }
    void majBackForFirstTime() override {}
    void enclencherMaj() override {}
    void channelDidChangeWithIdentityInt(KELId) override {}
    void placerDevant() override {}
    QGraphicsScene* deskScene() override { return nullptr; }
    void majImages() override {}
    void majImagesOfChannel(KELId) override {}
    void displayDeskView() override {}
    void setSiFiltreANDOperation(bool) override {}
    // No visible views for any mode, which matches the empty list from visibleItemViewsForMode.
    int visibleItemViewCount(int) override { return 0; }
    void addFilenames(const QStringList&) override {}
    void deskEditCommand(ZEVDeskEditCommand) override {}
    void selectionDidChange() override {}
    void ajouteFilterForItem(KELI*) override {}
    void enleveFilterForItem(KELI*) override {}
    void enleveFilterForAllItems() override {}
    std::vector<ZEVItemViewForDesks*> visibleItemViewsForMode(int) override { return {}; }
    void orderToFront(const std::vector<ZEVItemViewForDesks*>&) override {}
    std::vector<ZEVItemConnexion*> connexionsTouchingItem(KELI*) override { return {}; }
    QImage deskImage() override { return {}; }
    std::string currentBackImageItemName() override { return {}; }
    void displayItemViews() override {}
    void majBackImage() override {}
    void majBackImageSize() override {}
    KELI* currentBackItem() override { return nullptr; }
    KELI* currentBackImageItem() override { return nullptr; }
    void delConnexionsForParentInt(KELId) override {}
    void deleteItemViewForItem(KELI*) override {}
};

// Host services for a space: each factory returns an empty pointer and each notification is
// dropped.
class NullSpaceHost : public ZEVSpaceHost {
public:
    void referencerSpaceController(ZEVSpaceController*) override {}
    // The same resources that NullObjectViewSpaceT hands out, from testResources.
    const KELSharedResources& sharedResources() override { return testResources(); }
    // The factories below all return empty unique_ptrs, so a space built on this host gets no
    // desk, ruler, history, context or front viewer.
    std::unique_ptr<ZEVCursorDesk> creerDesk(KELICurseur*, ZEVSpaceController&) override { return nullptr; }
    std::unique_ptr<ZEVRulerClassServices> creerRulerClass(ZEVSpaceController&) override { return nullptr; }
    std::unique_ptr<ZEVRulerViewerServices> creerRulerViewer(ZEVRulerClassServices&, ZEVSpaceController&) override
    {
        return nullptr;
    }
    std::unique_ptr<ZEVMarkHistoryServices> creerMarkHistoryViewer(ZEVSpaceController&) override { return nullptr; }
    std::unique_ptr<ZEVContextViewerServices> creerContextViewer(ZEVSpaceController&) override { return nullptr; }
    std::unique_ptr<ZEVFrontViewerServices> creerFrontViewer(ZEVSpaceController&) override { return nullptr; }
    void ouvrirEntityWithInt(KELId) override {}
    void referencerItemDataSpace(ZEVSpaceController*) override {}
    KELI* sameItemForItem(KELI*) override { return nullptr; }
    void copyZevpPlace(const QString&, const QString&, KELId, const QImage&) override {}
    void setCurrentChannelInt(KELId) override {}
    QString fileUrlForItem(KELI*, KELId) override { return {}; }
    void startDropFolderWatch(ZEVSpaceController&) override {}
    void setActifCurseurColorSiNow(bool) override {}
    // The desktop is reported shown.
    bool siShowDesktop() override { return true; }
    void closeProgressPanel() override {}
    void actifCurseurDidChange() override {}
    void menuAction(ZEVSpaceMenuAction) override {}
    void spaceWindowWillShow(ZEVSpaceController&) override {}
    void showWelcome() override {}
    // A real cross-shaped cursor rather than an empty one, so callers can set it on a widget.
    QCursor searchCursor() override { return QCursor(Qt::CrossCursor); }
    void userQuit() override {}
    void deleteItemData(KELI*, const std::string&) override {}
    void fullScreenDidChange() override {}
    // No menu commands object is offered.
    ZEVMenuCommands* menuCommands() override { return nullptr; }
};

using NullSpaceForItemData = ZEVUnknownSpaceForItemData;

} // namespace tallomer::test
