/*
 * Gathers the front's jobs (transitions, link-line menu, tracks handle, Quick Look, main menu and
 * step back), each built with the viewer and the space controller, and forwards most of its public
 * calls to one of them. The constructor also builds the mode buttons, tool menus, selection view,
 * header animation and layout, and two selection tables, Objects and Links, that share one
 * ZEVFrontClass. The keyboard's place is followed through the application's focus changes and the
 * desk canvas scene's focus item, and the toolbar, split bar and time bar are repainted when it
 * moves. The selection tables are refilled from the space's selections for the current front mode,
 * and the toolbar search field follows the table shown. The destructor drops the focus and
 * defaults watches before deleting widgets, and deletes the tables before the class they use.
 */
#include "front/ZEVFrontViewer.h"

#include "front/ZEVFrontSelectionView.h"
#include "front/ZEVFrontLinkLineMenu.h"
#include "front/ZEVFrontMainMenu.h"
#include "front/ZEVFrontPanels.h"
#include "front/ZEVFrontQuickLook.h"
#include "front/ZEVFrontStepBack.h"
#include "front/ZEVFrontTransitions.h"
#include "front/ZEVFrontToolButtons.h"
#include "front/ZEVFrontView.h"
#include "front/ZEVTracksHandle.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace tallomer {

ZEVFrontViewer::ZEVFrontViewer(ZEVSpaceController& space, std::unique_ptr<ZEVFrontHeaderViews> headers)
    : space_(space), headers_(std::move(headers))
{
    // The jobs first: whatever the set-up below calls finds them.
    transitions_ = std::make_unique<ZEVFrontTransitions>(*this, space_);
    // Each job keeps a reference to this viewer and to the space, so the viewer must outlive all
    // of them.
    linkLineMenu_ = std::make_unique<ZEVFrontLinkLineMenu>(*this, space_);
    tracksHandle_ = std::make_unique<ZEVTracksHandle>(*this, space_);
    quickLook_ = std::make_unique<ZEVFrontQuickLook>(*this, space_);
    mainMenu_ = std::make_unique<ZEVFrontMainMenu>(*this, space_);
    actifCurseur_ = space_.actifCurseur();
    currentChannelInt_ = space_.currentChannelInt();
    frontView_ = std::make_unique<ZEVFrontView>(*this, space_);
    // The buttons must exist before setModeButtons marks the current mode on them.
    buildModeButtons();
    buildToolMenus();
    setModeButtons(currentFrontMode_);
    // Without a space window no selection view is made, and selectionView() returns null.
    if (ZEVSpaceWindow* w = space_.spaceWindow())
        selectionView_ = new ZEVFrontSelectionView(w->spaceView(), space_, *this);
    // The class must exist before wakeSelectionLists, which hands it to each table and registers
    // the tables with it.
    frontClass_ = std::make_unique<ZEVFrontClass>(space_, *this);
    // The Object views hand it their drops onto folder Objects.
    ZEVItemViewer::ReferencerFileJobs(frontClass_.get());
    wakeSelectionLists();
    // The animation gives each computed frame set to applyFrames.
    animation_ = std::make_unique<ZEVHeaderAnimation>([this](const ZEVHeaderFrames& f) { applyFrames(f); });
    // The layout is given this viewer only through its ZEVHeaderLayoutHost side.
    layout_ = std::make_unique<ZEVHeaderLayout>(static_cast<ZEVHeaderLayoutHost&>(*this));
    buildHeaderStack();
    observeHeaderKeys();
    watchFocus();
    bindShowLinksItems();
    // Last, so that its application filter sees input before those installed above.
    stepBack_ = std::make_unique<ZEVFrontStepBack>(*this, space_);
}

// Connections and observers go first, so no signal or defaults change reaches a viewer that is
// half torn down.
ZEVFrontViewer::~ZEVFrontViewer()
{
    // The widgets going below move the keyboard: nothing of this viewer may be asked meanwhile.
    disconnect(focusWatch_);
    disconnect(focusSceneWatch_);
    // Tokens are unobserved only when a defaults object is held.
    if (defaults_)
        for (DefaultsToken t : tokens_)
            defaults_->unobserve(t);
    // When data() returns null, delete does nothing, so a button that is already gone is skipped.
    for (auto& b : modeButtons_)
        delete b.data();
    delete selectionView_.data();
    // The lists go before the class they ask; jobs under way end with it.
    delete itemList_.data();
    delete linkList_.data();
    // The file jobs are cleared only if they are still this viewer's class, so a registration made
    // by someone else is left in place.
    if (ZEVItemViewer::FileJobs() == frontClass_.get())
        ZEVItemViewer::ReferencerFileJobs(nullptr);
}

// ---- the keyboard's place ----

void ZEVFrontViewer::watchFocus()
{
    // The first state is stored before the watch starts, so only real changes lead to a repaint.
    siFocusShown_ = siFocus();
    // Under a plain QCoreApplication the cast fails and no focus watch is made.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        focusWatch_ = connect(app, &QApplication::focusChanged, this, [this] { focusMayHaveChanged(); });
    // Called once now to hook the scene watch, even though the focus has not moved.
    focusMayHaveChanged();
}

void ZEVFrontViewer::focusMayHaveChanged()
{
    // An Object view taking the keyboard moves no widget's focus: only its scene tells.
    if (ZEVSpaceWindow* w = space_.spaceWindow(); w && w->spaceView() && w->spaceView()->deskCanvas()) {
        QGraphicsScene* scene = w->spaceView()->deskCanvas()->scene();
        // The watch is rebuilt only when the canvas scene changes, so at most one scene connection
        // exists; a null scene leaves none.
        if (scene != focusScene_) {
            disconnect(focusSceneWatch_);
            focusScene_ = scene;
            if (scene)
                focusSceneWatch_ =
                    connect(scene, &QGraphicsScene::focusItemChanged, this, [this] { focusMayHaveChanged(); });
        }
    }
    const bool focus = siFocus();
    // Nothing is repainted when the focus state is unchanged.
    if (focus == siFocusShown_)
        return;
    siFocusShown_ = focus;
    // Their parts are painted again only where they change: the rest would keep the old light.
    for (QWidget* v : {static_cast<QWidget*>(toolbar_.data()), static_cast<QWidget*>(splitbar_.data()),
                       headers_ ? headers_->timebarWidget() : nullptr})
        if (v)
            v->update();
}

// ---- the step back ----

void ZEVFrontViewer::userStepBack() { stepBack_->userStepBack(); }
// The step-back calls go straight to the step-back job.
void ZEVFrontViewer::stepBackKey() { stepBack_->stepBackKey(); }
bool ZEVFrontViewer::siCloseViewer() { return stepBack_->siCloseViewer(); }
bool ZEVFrontViewer::cmdTab() { return stepBack_->cmdTab(); }
// The set-up may ask before the step back exists: no event, no hidden pointer.
void ZEVFrontViewer::hidePointer()
{
    if (stepBack_)
        stepBack_->hidePointer();
}
const ZEVCurrentEvent& ZEVFrontViewer::currentEvent() const
{
    // Before the step back exists, a shared default-built event is returned.
    static const ZEVCurrentEvent none;
    return stepBack_ ? stepBack_->currentEvent() : none;
}
// Reads false while the step back is not yet built.
bool ZEVFrontViewer::siPointerHidden() const { return stepBack_ && stepBack_->siPointerHidden(); }
ZEVTableView* ZEVFrontViewer::firstResponderWasOnTableView() const
{
    return stepBack_->firstResponderWasOnTableView();
}

// ---- Space transitions ----

void ZEVFrontViewer::userSpaceStartHome() { transitions_->userSpaceStartHome(); }
// Each Space action is handed unchanged to the transitions job.
void ZEVFrontViewer::userSpaceStart() { transitions_->userSpaceStart(); }
void ZEVFrontViewer::userSpaceCleanAll() { transitions_->userSpaceCleanAll(); }
void ZEVFrontViewer::userSpaceCleanAndRecall() { transitions_->userSpaceCleanAndRecall(); }
void ZEVFrontViewer::userSpaceCleanAndRecallBack() { transitions_->userSpaceCleanAndRecallBack(); }
void ZEVFrontViewer::userSpaceCleanAndReplace() { transitions_->userSpaceCleanAndReplace(); }
void ZEVFrontViewer::newSpaceWithBackground(std::function<bool(NewBackground&)> make,
                                            std::function<void(bool stored)> done)
{
    // Both callbacks are moved on untouched; when they run is the transitions job's business.
    transitions_->newSpaceWithBackground(std::move(make), std::move(done));
}
void ZEVFrontViewer::cleanAll(const ZEVSpaceTransition& transition) { transitions_->cleanAll(transition); }
bool ZEVFrontViewer::siTransitionRunning() const { return transitions_->siRunning(); }
void ZEVFrontViewer::storeTransitionBeforeQuit() { transitions_->storeBeforeQuit(); }
void ZEVFrontViewer::stopSpaceEventMonitor() { transitions_->stopSpaceEventMonitor(); }

// ---- the link-line menu ----

QMenu* ZEVFrontViewer::connexionMenuForConnexion(ZEVItemConnexion* connexion)
{
    // The link-line menu job holds the selected connexion, and the menu actions below work on it.
    return linkLineMenu_->menuForConnexion(connexion);
}
QMenu* ZEVFrontViewer::connexionMenu() const { return linkLineMenu_->menu(); }
ZEVItemConnexion* ZEVFrontViewer::selectedConnexion() const { return linkLineMenu_->selectedConnexion(); }
void ZEVFrontViewer::menuReleaseConnexion() { linkLineMenu_->release(); }
void ZEVFrontViewer::menuRecallConnexion() { linkLineMenu_->recall(); }
void ZEVFrontViewer::menuRecallNowConnexion() { linkLineMenu_->recallNow(); }
void ZEVFrontViewer::menuRetainConnexion() { linkLineMenu_->retain(); }
void ZEVFrontViewer::menuForgetConnexion() { linkLineMenu_->forget(); }
void ZEVFrontViewer::menuSelectIconConnexion() { linkLineMenu_->selectIcon(); }
void ZEVFrontViewer::menuSelectTitleConnexion() { linkLineMenu_->selectTitle(); }
void ZEVFrontViewer::menuSelectLinkConnexion() { linkLineMenu_->selectLink(); }
void ZEVFrontViewer::menuSelectFilterConnexion() { linkLineMenu_->selectFilter(); }

// ---- Quick Look ----

void ZEVFrontViewer::userToggleQL() { quickLook_->toggle(false); }
// userToggleQL calls the same toggle with false, and the button passes its own flag.
void ZEVFrontViewer::buttonActionToggleQL(bool fromButton) { quickLook_->toggle(fromButton); }
void ZEVFrontViewer::userOpenQL() { quickLook_->openMenuTarget(); }
bool ZEVFrontViewer::siPointerOverSelectionList() const { return quickLook_->siPointerOverSelectionList(); }
KELI* ZEVFrontViewer::rowItemUnderPointer() const { return quickLook_->rowItemUnderPointer(); }
void ZEVFrontViewer::previewFollowsSelection() { quickLook_->previewFollowsSelection(); }
bool ZEVFrontViewer::siShowQLPanel() const { return quickLook_->siShown(); }

void ZEVFrontViewer::wakeSelectionLists()
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    // Without a window no tables are made, itemList_ and linkList_ stay null, and the methods
    // below then return early or null.
    if (!w)
        return;
    // One builder for both tables: objets picks the Objects table's name, columns, drops and full
    // legos.
    auto liste = [&](bool objets) {
        auto* t = new ZEVTableView(w->spaceView());
        t->setObjectName(objets ? QStringLiteral("SelectionItemTableView") : QStringLiteral("SelectionLinkTableView"));
        t->referencerSpaceController(space_, this);
        t->setZevClass(frontClass_.get());
        t->setLegoHeight(19, 0);
        t->setSiAllLegos(objets);
        // Foreign drags resting on an interval move time; the Objects list takes no drop.
        t->setAcceptDrops(objets);
        t->setSiArrowUpDown();
        t->setDefaultFrontMode(currentFrontMode_);
        t->setColumnIdentifiers(objets ? ZEVFrontClass::itemColumns() : ZEVFrontClass::linkColumns());
        for (int mode = 0; mode < 4; ++mode)
            t->setModeColumn(mode, objets ? (mode == ZEVFrontModeLinks ? 4 : mode + 1) : (mode == 3 ? 3 : mode));
        // The header views place the lists in the tracks; until then they wait hidden.
        t->hide();
        return t;
    };
    itemList_ = liste(true);
    linkList_ = liste(false);
    // The class is told which table is which, so it can fill each one with its own rows.
    frontClass_->referencerSelectionItemTableView(itemList_);
    frontClass_->referencerSelectionLinkTableView(linkList_);
    // Fills both tables and attaches the search field once at start.
    majSelectionLists();
}

ZEVTableView* ZEVFrontViewer::selectionTableView() const
{
    // The Links mode shows the link table, and every other mode shows the Objects table.
    return currentFrontMode_ == ZEVFrontModeLinks ? linkList_.data() : itemList_.data();
}

ZEVLegoSource* ZEVFrontViewer::selectionItemLegoSource() { return itemList_.data(); }

QString ZEVFrontViewer::durationStringForAllLegos()
{
    // An empty string is returned while there is no class.
    return frontClass_ ? frontClass_->durationStringForAllLegos() : QString();
}

// The toolbar's search field is the type-select of the list shown, handed on when the mode moves
// between the Objects and the Links.
void ZEVFrontViewer::attachSearchField()
{
    ZEVTableView* t = selectionTableView();
    QLineEdit* field = toolbar_ ? toolbar_->searchField() : nullptr;
    // Returns early when a table or the field is missing, or when the field already belongs to the
    // table shown.
    if (!t || !field || t->typeSelect()->field() == field)
        return;
    // The field is taken from the other table first, so at most one of the two drives it.
    for (ZEVTableView* other : {itemList_.data(), linkList_.data()})
        if (other && other != t && other->typeSelect()->field() == field)
            other->typeSelect()->attach(nullptr, nullptr);
    t->typeSelect()->attach(field, nullptr);
}

void ZEVFrontViewer::majSelectionLists()
{
    // The field follows the mode even when the rows are not refreshed below.
    attachSearchField();
    if (!frontClass_)
        return;
    // While a list has the keyboard the user's row changes drive the desk: its rows stay until it
    // lets go.
    if (!frontClass_->siAccepteMajSelectedRows())
        return;
    ZEVSelections& s = space_.selections();
    // Both tables learn the mode, not just the one shown.
    for (ZEVTableView* t : {itemList_.data(), linkList_.data()})
        if (t)
            t->setDefaultFrontMode(currentFrontMode_);
    // Icons, Titles and Filters each take their own item selection, and any other mode takes the
    // selected links.
    switch (currentFrontMode_) {
    case ZEVFrontModeIcons:
        frontClass_->referencerSelectedItems(s.selectedIconItems());
        break;
    case ZEVFrontModeTitles:
        frontClass_->referencerSelectedItems(s.selectedTitleItems());
        break;
    case ZEVFrontModeFilters:
        frontClass_->referencerSelectedItems(s.selectedFilterItems());
        break;
    default:
        frontClass_->referencerSelectedLinks(s.selectedLinks());
        break;
    }
    // Runs after the rows are handed over, so the selected indexes match the new rows.
    frontClass_->majIndexOfSelectedRows();
}

ZEVFrontSelectionView* ZEVFrontViewer::selectionView() const { return selectionView_.data(); }

ZEVFrontViewServices* ZEVFrontViewer::frontView() { return frontView_.get(); }

// ---------------------------------------------------------------------------------------------
// Header views: see ZEVFrontViewerHeaders.cpp

void ZEVFrontViewer::tlineKeyDown(QKeyEvent* event)
{
    // An ignored event goes on to the parent widget.
    if (headers_)
        headers_->tlineKeyDown(event);
    else
        event->ignore();
}

void ZEVFrontViewer::tlineKeyUp(QKeyEvent* event)
{
    if (headers_)
        headers_->tlineKeyUp(event);
    else
        event->ignore();
}

void ZEVFrontViewer::addPanelWithUrl(const QString& folder, const QString& title, const QString& message,
                                     std::function<void(const QStringList&)> done,
                                     std::function<void(QFileDialog*)> follow)
{
    // Without tools nothing is shown, and done is never called.
    if (tools_)
        tools_->panels().buttonAddFilesWithUrl(folder, title, message, std::move(done), std::move(follow));
}

} // namespace tallomer
