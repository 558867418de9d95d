/*
 * The Icons panel's viewer, which owns a ZEVIconClass model_ built with this viewer and the Space.
 * The constructor initialises the model, and the destructor cancels the model's scheduled tasks.
 * awakeFromNib sets up the table's columns, hides the panel's own mode buttons and adds the
 * Entity, Find and Go To items. The desk's notifications about selection, front mode, active
 * cursor and Channel go first to the model and then to majActionButtons. majActionButtons counts
 * the selection with compterPourLesMenus and passes the counts to the ZEVIconMenus functions for
 * the bar and the buttons. The finds filter the model's active list and hand the result to
 * model_.selectFoundItems, and the change steps take a date from the selection or the model and
 * move the cursors to it.
 */
#include "inspectors/icons/ZEVIconViewer.h"

#include "look/KELSharedResources.h"
#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/links/ZEVLinkClass.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>

#include <unordered_set>

namespace tallomer {

namespace {
// The tag of the menu bar's top menu that holds one item per inspector; buttonInspectCancel
// unchecks this panel's item there.
constexpr long kMenuInspecteurs = 6;
// The Find menu's finds by kind, and the Go To menu's switches of the five change kinds.
constexpr long kFindFiles = 22020;
constexpr long kFindPersons = 22021;
constexpr long kFindEmails = 22022;
constexpr long kFindBookmarks = 22023;
} // namespace

ZEVIconViewer::ZEVIconViewer(ZEVSpaceController& space, KELId entityInt)
    : ZEVInspectViewer(space, entityInt), model_(this, space)
{
    // The model is initialised once at construction, before any view or table exists.
    model_.initialiser();
}

// Cancels every task the scheduler holds for model_, so none of them can run after the model is
// gone.
ZEVIconViewer::~ZEVIconViewer() { Scheduler::shared().cancelAll(&model_); }

std::unique_ptr<ZEVInspectView> ZEVIconViewer::creerInspectView() { return std::make_unique<ZEVIconView>(*this); }

void ZEVIconViewer::awakeFromNib()
{
    // The base class builds the view first, so that the view and its table are available to the
    // rest of this setup.
    ZEVInspectViewer::awakeFromNib();
    ZEVInspectView* v = inspectViewIfBuilt();
    ZEVInspectTableView* table = v->inspectTableView();
    table->setColumnIdentifiers({QStringLiteral("imageIcon"), QStringLiteral("imageTitle"), QStringLiteral("imageNode"),
                                 QStringLiteral("imageFilter"), QStringLiteral("itemIcon"), QStringLiteral("item")});
    table->setModeColumnsFromMarks();
    // The first five columns are the image columns: each is 22 pixels wide, and rows are 19 pixels
    // high.
    for (int c = 0; c < 5; ++c)
        table->horizontalHeader()->resizeSection(c, 22);
    table->verticalHeader()->setDefaultSectionSize(19);
    table->setSiAllLegos(true);
    QObject::connect(table, &QAbstractItemView::doubleClicked, this,
                     [this](const QModelIndex& i) { model_.openIcon(i.row()); });
    // The model and its drag handler both keep this table to work on.
    model_.referencerInspectTableView(table);
    model_.drag().referencerInspectTableView(table);
    // The panel follows the desk's front mode: it has no mode buttons of its own, nor Deselect.
    for (int m = 0; m < 4; ++m)
        if (ZEVButton* b = v->btnFrontMode(m))
            b->hide();
    if (v->btnDeselect())
        v->btnDeselect()->hide();
    // At Now the Entity menu shows the Now column of the temporal items, as the Edit menu does;
    // its Recall is the item tagged 6.
    if (QMenu* entity = entityMenu())
        if (QAction* recallNow = ZEVMenuItemWithTag(entity, 6)) {
            // The action after Recall. QList::value gives null past the end, and inserting before
            // null appends, so Retain, Release and Forget follow Recall in that order.
            QAction* suivant = entity->actions().value(entity->actions().indexOf(recallNow) + 1);
            const std::pair<long, const char*> maintenant[] = {{65, "Retain"}, {62, "Release"}, {63, "Forget"}};
            for (const auto& [tag, titre] : maintenant) {
                auto* a = new QAction(QString::fromLatin1(titre), entity);
                a->setProperty("tag", qlonglong(tag));
                entity->insertAction(suivant, a);
                if (tag == 65)
                    QObject::connect(a, &QAction::triggered, this, [this] { userRetain(); });
                else if (tag == 62)
                    QObject::connect(a, &QAction::triggered, this, [this] { userRelease(); });
                else
                    QObject::connect(a, &QAction::triggered, this, [this] { userForget(); });
            }
        }
    // Adds a titled action carrying its tag as the "tag" property, connects it to the command and
    // returns it.
    auto lier = [this](QMenu* menu, long tag, const QString& titre, auto commande) {
        QAction* a = menu->addAction(titre);
        a->setProperty("tag", qlonglong(tag));
        QObject::connect(a, &QAction::triggered, this, commande);
        return a;
    };
    if (QMenu* find = findMenu()) {
        find->addSeparator();
        lier(find, kFindFiles, QStringLiteral("Files"), [this] { menuFindFiles(); });
        lier(find, kFindPersons, QStringLiteral("Contacts"), [this] { menuFindPersons(); });
        lier(find, kFindEmails, QStringLiteral("Emails"), [this] { menuFindEmails(); });
        lier(find, kFindBookmarks, QStringLiteral("Web Links"), [this] { menuFindBookmarks(); });
    }
    if (QMenu* go = gotoMenu()) {
        // The Go To menu is rebuilt from scratch: one checkable item per change kind, with tag
        // k+1, each toggling the model's siChanges for its kind.
        go->clear();
        const QString titres[] = {QStringLiteral("Appearances"), QStringLiteral("Disappearances"),
                                  QStringLiteral("Title Changes"), QStringLiteral("Size Changes"),
                                  QStringLiteral("Position Changes")};
        for (int k = 0; k < ZEVIconClass::KindCount; ++k) {
            const auto kind = ZEVIconClass::Kind(k);
            QAction* a = lier(go, k + 1, titres[k], [this, kind] { model_.setSiChanges(kind, !model_.siChanges(kind)); });
            a->setCheckable(true);
        }
    }
    // One refresh at the end fills the table and the buttons now that the view is wired up.
    majInspectView();
}

void ZEVIconViewer::buttonInspectCancel()
{
    // After closing, the panel's item in the inspectors menu (found by its tag, the viewer's
    // entity id) loses its state and its check mark. Nothing more happens when there is no window
    // or menu bar.
    fermerParLaBarre();
    ZEVSpaceWindow* w = space_.spaceWindow();
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return;
    for (QAction* top : bar->actions())
        if (top->menu() && top->property("tag").toLongLong() == kMenuInspecteurs)
            if (QAction* a = ZEVMenuItemWithTag(top->menu(), long(entityInt()))) {
                a->setProperty("state", 0);
                a->setChecked(false);
            }
}

void ZEVIconViewer::channelDidChangeWithIdentityInt(KELId identityInt)
{
    // The base viewer hears of the Channel change before the model does.
    ZEVInspectViewer::channelDidChangeWithIdentityInt(identityInt);
    model_.channelDidChangeWithIdentityInt(identityInt);
}

void ZEVIconViewer::itemSelectionDidChange()
{
    // The model's rows are brought up to date first, so the field, the buttons and the preview all
    // read the new selection.
    model_.majIndexOfSelectedRows();
    majInspectField();
    majActionButtons();
    // A row chosen while the preview shows and the panel has the keys is what it previews.
    previewFollowsSelection();
}

void ZEVIconViewer::frontModeDidChange()
{
    // The table is told of the new mode first, so the rows are then recomputed for the mode's
    // columns.
    if (ZEVInspectView* v = inspectViewIfBuilt())
        v->inspectTableView()->frontModeDidChange();
    model_.majIndexOfSelectedRows();
    model_.tvFrontModeDidChange();
    majActionButtons();
}

void ZEVIconViewer::actifCurseurDidChange()
{
    ZEVInspectViewer::actifCurseurDidChange();
    // The model learns which cursor is now active before the buttons are counted for it.
    model_.actifCurseurDidChangeForCurseur(space_.actifCurseur());
    majActionButtons();
}

void ZEVIconViewer::showInspectView(bool show)
{
    if (show) {
        // The view is built before it is shown, then refreshed once.
        inspectView();
        // Changes that came while hidden were not refreshed: one refresh now.
        majInspectView();
    }
    ZEVInspectViewer::showInspectView(show);
}

void ZEVIconViewer::majInspectView()
{
    // The list is reloaded before the selected rows are worked out, so the row indices refer to
    // the current list.
    model_.reloadItems();
    model_.majIndexOfSelectedRows();
    majInspectField();
    // A command carried out on the desk changes what the buttons would take.
    majActionButtons();
}

void ZEVIconViewer::displayInspectView()
{
    ZEVInspectViewer::displayInspectView();
    if (!siShowInspectView())
        return;
    // Any pending button update is cancelled before a new one is scheduled, so several displays
    // within kActionButtonsDelay give one update. A hidden panel schedules nothing.
    Scheduler& s = Scheduler::shared();
    s.cancel(this, "majActionButtons");
    s.perform(this, "majActionButtons", kActionButtonsDelay, [this] { majActionButtons(); });
}

// ---------------------------------------------------------------------------------------------
// Commands

void ZEVIconViewer::userDelete()
{
    const std::vector<KELI*> items = itemsPourLeMode();
    // With nothing to remove in the mode, this beeps and removes nothing.
    if (items.empty())
        return beep();
    model_.deleteIcons(items);
}

void ZEVIconViewer::userShowOriginal()
{
    const std::vector<KELI*> items = itemsPourLeMode();
    if (items.empty())
        return;
    // Only the first Object's original is shown, using the active cursor's item viewer.
    if (ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur()))
        iv->userShowOriginalForItem(items.front());
}

void ZEVIconViewer::userDeselect()
{
    ZEVFrontViewerServices* f = frontViewer();
    // Uses -1 as the mode when there is no front viewer.
    space_.selections().deselectAllInFrontMode(f ? f->frontMode() : -1);
}

void ZEVIconViewer::transfer(std::optional<std::vector<KELI*>> items, void (ZEVFrontClass::*to)(const std::vector<KELI*>&))
{
    ZEVFrontClass* front = ZEVFrontClass::shared();
    // An unset list, an empty list or a missing front class all give a beep instead of a transfer.
    if (!front || !items || items->empty())
        return beep();
    (front->*to)(*items);
}

void ZEVIconViewer::userMoveTo() { transfer(model_.moveToItemsForFrontMode(), &ZEVFrontClass::moveToForItems); }
void ZEVIconViewer::userMoveToSpace()
{
    transfer(model_.moveToSpaceItemsForFrontMode(), &ZEVFrontClass::moveToSpaceForItems);
}
void ZEVIconViewer::userCopyTo() { transfer(model_.copyToItemsForFrontMode(), &ZEVFrontClass::copyToForItems); }
void ZEVIconViewer::userCopyToSpace()
{
    transfer(model_.copyToSpaceItemsForFrontMode(), &ZEVFrontClass::copyToSpaceForItems);
}
// Every selected Object goes: what cannot be duplicated is refused there with its own beep.
void ZEVIconViewer::userDuplicateTo() { transfer(model_.itemsForFrontMode(), &ZEVFrontClass::duplicateToForItems); }
void ZEVIconViewer::userDuplicateToSpace()
{
    transfer(model_.itemsForFrontMode(), &ZEVFrontClass::duplicateToSpaceForItems);
}

// The buttons give the desk's own commands, so they behave as on the desk; then they offer what
// the desk's selection now allows.
void ZEVIconViewer::commeSurLeBureau(void (ZEVFrontViewerServices::*commande)())
{
    // Without a front viewer nothing is done, but the buttons are still refreshed.
    if (ZEVFrontViewerServices* f = frontViewer())
        (f->*commande)();
    majActionButtons();
}

void ZEVIconViewer::buttonRecallNowItems() { commeSurLeBureau(&ZEVFrontViewerServices::menuEditRecallNow); }
void ZEVIconViewer::buttonRecallItems() { commeSurLeBureau(&ZEVFrontViewerServices::menuEditRecall); }
void ZEVIconViewer::buttonRetainItems() { commeSurLeBureau(&ZEVFrontViewerServices::menuEditRetain); }
void ZEVIconViewer::buttonReleaseItems() { commeSurLeBureau(&ZEVFrontViewerServices::menuEditRelease); }
void ZEVIconViewer::buttonForgetItems() { commeSurLeBureau(&ZEVFrontViewerServices::menuEditForget); }

void ZEVIconViewer::btnInspectAdd()
{
    // The Add button adds documents with no Object attached, while the menu's Add passes the row
    // menu's Object.
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuAddDocuments();
}

void ZEVIconViewer::menuInspectAdd()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->buttonAddWithItem(model_.rightItem());
}

// ---------------------------------------------------------------------------------------------
// The finds

void ZEVIconViewer::trouver(const std::function<bool(KELI*)>& test, bool everyChannel)
{
    // Rows are kept only from the model's current Channel unless everyChannel is set. Filters
    // found in Filters mode are selected as icons.
    const KELId canal = model_.currentChannelInt();
    std::vector<KELI*> found;
    for (KELI* item : model_.actifListe().items())
        if ((everyChannel || item->channelInt() == canal) && test(item))
            found.push_back(item);
    // Whoever sends it, the keys held as it runs choose the operation: Ctrl adds, Ctrl-Alt
    // intersects, Ctrl-Shift removes, none replaces.
    model_.selectFoundItems(found, ZEVRowsClass::operationForModifiers(QGuiApplication::keyboardModifiers()), true);
}

void ZEVIconViewer::findZevHeld(bool withSender)
{
    // withSender is passed on as everyChannel, so it widens the find to every Channel.
    trouver([](KELI* o) { return (std::uint64_t(itemOptions(o)) & ZEVOPTION_HOLD_BY_ZEV) != 0; }, withSender);
}

void ZEVIconViewer::menuFindZevFolderHeld()
{
    trouver([](KELI* o) { return (std::uint64_t(itemOptions(o)) & ZEVOPTION_HOLD_BY_ZEV_FOLDER) != 0; }, false);
}

void ZEVIconViewer::menuFindMacHeld()
{
    // This find keeps Objects that have none of the three hold options set.
    constexpr std::uint64_t kAilleurs = ZEVOPTION_HOLD_BY_ZEV | ZEVOPTION_HOLD_BY_EXTERN | ZEVOPTION_HOLD_BY_ZEV_FOLDER;
    trouver([](KELI* o) { return (std::uint64_t(itemOptions(o)) & kAilleurs) == 0; }, false);
}

void ZEVIconViewer::menuFindExtHeld()
{
    trouver([](KELI* o) { return (std::uint64_t(itemOptions(o)) & ZEVOPTION_HOLD_BY_EXTERN) != 0; }, false);
}

bool ZEVIconViewer::siKind(Kind kind, const std::string& type, const QString& path)
{
    // The extension is compared exactly: "EML" is not a mail.
    const bool eml = QFileInfo(path).suffix() == QLatin1String("eml");
    switch (kind) {
    case Kind::Files:
        return type == "file" && !eml;
    case Kind::Persons:
        return type == "ABPerson";
    case Kind::Emails:
        return type == "message" || (type == "file" && eml);
    case Kind::Bookmarks:
        return type == "http";
    }
    return false;
}

void ZEVIconViewer::trouverKind(Kind kind)
{
    trouver(
        [this, kind](KELI* o) {
            // Only files get a path, taken from the store of the row's own Channel; every other
            // type is tested with an empty path.
            const std::string type = model_.itemTypeForItem(o).value_or("");
            QString path;
            // Only a file's name tells a mail from another file; the row's own Channel keeps it.
            if (type == "file")
                if (ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(o->channelInt()))
                    path = store->fileUrlForItem(o);
            return siKind(kind, type, path);
        },
        false);
}

void ZEVIconViewer::menuFindFiles() { trouverKind(Kind::Files); }
void ZEVIconViewer::menuFindPersons() { trouverKind(Kind::Persons); }
void ZEVIconViewer::menuFindEmails() { trouverKind(Kind::Emails); }
void ZEVIconViewer::menuFindBookmarks() { trouverKind(Kind::Bookmarks); }

// ---------------------------------------------------------------------------------------------
// Going to the changes of the same Objects

KELDate ZEVIconViewer::dateDuChangement(bool versLePasse, bool siSame, bool retenir, bool* parLeSpace)
{
    // The Objects selected in the front mode supply the ids, except when the front viewer reports
    // its tracks closed or there is no front viewer.
    std::unordered_set<KELId> ids;
    ZEVFrontViewerServices* front = frontViewer();
    if (front && !front->siTracksClosed())
        if (const auto items = space_.selections().selectedItemsForFrontMode())
            for (KELI* o : *items)
                ids.insert(o->idInt());
    // parLeSpace is set when no Object is selected and the walk is for the same Objects.
    if (parLeSpace)
        *parLeSpace = ids.empty() && siSame;
    // With ids, the previous or next date for those Objects is returned; retenir is passed only to
    // the previous search. Without ids, a probe (retenir false) asks dateItemSiSameAsked.
    if (!ids.empty())
        return versLePasse ? model_.previousDateForIndexSet(ids, retenir) : model_.nextDateForIndexSet(ids);
    if (!retenir)
        return model_.dateItemSiSameAsked(versLePasse, siSame);
    return versLePasse ? model_.previousDateItemSiSame(siSame) : model_.nextDateItemSiSame(siSame);
}

bool ZEVIconViewer::siChangeStepOffered(bool versLePasse, bool siSame)
{
    KELICurseur* now = space_.nowCurseur();
    KELICurseur* search = space_.searchCurseur();
    if (!now || !search || !space_.rulerViewer())
        return false;
    bool parLeSpace = false;
    // This is a probe: with retenir false, nothing is kept.
    const KELDate d = dateDuChangement(versLePasse, siSame, false, &parLeSpace);
    const bool siSearch = space_.actifCurseur() == search;
    const KELDate nowT = now->now();
    const KELDate searchT = search->now();
    // A date of zero means there is no change to go to. The step is then offered only at Search:
    // going back while Search lies after Now, or going forward while Now lies after Search and the
    // Space is not browsed. For example, Search at 10, Now at 20, going forward, not browsed gives
    // true.
    if (d == 0.0) {
        // A walk kept to the Space browses it from then on, and a browsed Space holds the
        // Search cursor back from Now.
        const bool browsed = space_.browsedBackImageInt() || (parLeSpace && model_.spaceBackImageAsked());
        return siSearch && (versLePasse ? searchT > nowT : nowT > searchT && !browsed);
    }
    // A later change seen from Now lies at or past it: the step would have nowhere to go.
    return siSearch || versLePasse || d < nowT;
}

bool ZEVIconViewer::allerAuChangement(bool versLePasse, bool siSame)
{
    KELICurseur* now = space_.nowCurseur();
    KELICurseur* search = space_.searchCurseur();
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    if (!now || !search || !ruler)
        return beepNon();
    // The model is told the active cursor before the date is worked out, and retenir makes the
    // walk keep what it found.
    model_.actifCurseurDidChangeForCurseur(space_.actifCurseur());
    const KELDate d = dateDuChangement(versLePasse, siSame, true, nullptr);
    const bool siSearch = space_.actifCurseur() == search;
    const KELDate nowT = now->now();
    const KELDate searchT = search->now();
    // With no change date, the Now cursor is shown under the same conditions the probe offers the
    // step; otherwise this gives a negative beep.
    if (d == 0.0) {
        const bool versNow = siSearch && (versLePasse ? searchT > nowT : nowT > searchT && !space_.browsedBackImageInt());
        if (!versNow)
            return beepNon();
        space_._showNowCursor();
        return true;
    }
    // The Search cursor never passes the Now one: a change beyond it is shown by Now.
    if ((siSearch && versLePasse && searchT > nowT && nowT > d) || (!versLePasse && d >= nowT)) {
        if (siSearch)
            space_._showNowCursor();
        return true;
    }
    // Otherwise the Search cursor becomes active if it is not already, and is shown at the change
    // date; false is returned.
    if (!siSearch)
        ruler->userChangeActifCurseur(search);
    space_._showSearchCursorToDate(d, true);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The menus

ZEVIconMenuCounts ZEVIconViewer::compterPourLesMenus(int mode, bool chemins)
{
    // The cursor, the title editing, the desk's items and Select All are filled in for any mode.
    // Select All is set only while this panel is first responder and its table has a model.
    // Outside the Icons-to-Links modes, the count stops there.
    ZEVIconMenuCounts c;
    c.mode = mode;
    KELICurseur* actif = space_.actifCurseur();
    c.isSearch = actif && actif == space_.searchCurseur();
    ZEVSelections& s = space_.selections();
    c.titleEditing = s.isTitleEditing();
    if (ZEVDeskViewer* d = space_.deskViewerForCurseur(actif))
        c.deskHasItems = d->siItemExiste();
    if (ZEVInspectView* v = siFirstResponder() ? inspectViewIfBuilt() : nullptr)
        if (ZEVInspectTableView* table = v->inspectTableView(); table && table->model())
            c.selectAll = table->model()->rowCount(table->rootIndex()) > 0;
    if (mode < ZEVFrontModeIcons || mode > ZEVFrontModeLinks)
        return c;
    // One selection in the mode on the desk of either the Now or the Search cursor is enough.
    for (KELICurseur* k : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVDeskViewer* d = space_.deskViewerForCurseur(k); d && d->siSelectionExiste(mode)) {
            c.deskHasSelection = true;
            break;
        }
    auto taille = [](const std::optional<std::vector<KELI*>>& l) { return l ? quint64(l->size()) : quint64(0); };
    const std::vector<KELI*> items = model_.itemsForFrontMode().value_or(std::vector<KELI*>());
    c.n = items.size();
    c.filters = s.selectedFilterItems().size();
    c.icons = s.selectedIconItems().size();
    c.nodes = s.selectedNodeItemSet().size();
    c.moveTo = taille(model_.moveToItemsForFrontMode());
    c.copyTo = taille(model_.copyToItemsForFrontMode());
    // With chemins set, the model's own lists decide the Space transfers. Otherwise the option
    // bits alone decide.
    if (chemins) {
        c.moveToSpace = taille(model_.moveToSpaceItemsForFrontMode());
        c.copyToSpace = taille(model_.copyToSpaceItemsForFrontMode());
    } else {
        // Without asking where each file lies now (which resolves and rewrites its record): by its
        // options alone, as the menu bar is refreshed at every change of the selection.
        for (KELI* o : items) {
            // For example, three Objects with one of them having a refused-move bit give
            // moveToSpace 2.
            c.moveToSpace += (itemOptions(o) & ZEVOPTION_MASK_MOVE_TO_SPACE_REFUSED) == 0 ? 1 : 0;
            c.copyToSpace += (itemOptions(o) & ZEVOPTION_MASK_COPY_TO_SPACE_REFUSED) == 0 ? 1 : 0;
        }
    }
    // Duplicate takes every selected Object and refuses, with a beep, what it cannot duplicate.
    c.duplicateTo = items.size();
    // The mode's own selection decides Show Original, and in Links mode that is the node set.
    const std::vector<KELI*> choisis = mode == ZEVFrontModeIcons    ? s.selectedIconItems()
                                       : mode == ZEVFrontModeTitles ? s.selectedTitleItems()
                                       : mode == ZEVFrontModeFilters ? s.selectedFilterItems()
                                                                     : s.selectedNodeItemSet();
    c.showOriginal = enableShowOriginalForItems(choisis);
    c.duration = space_.durationString();

    // Links mode counts the link item lists; the other modes read one counts struct for their
    // selection.
    if (mode == ZEVFrontModeLinks) {
        c.recallingNow = s.recallingNowSelectedLinkItems().size();
        c.recalling = s.recallingSelectedLinkItems().size();
        c.retaining = s.retainingSelectedLinkItems().size();
        c.releasing = s.releasingSelectedLinkItems().size();
        return c;
    }
    const ZEVSelectionCounts counts = mode == ZEVFrontModeIcons    ? s.selectedIconCounts()
                                      : mode == ZEVFrontModeTitles ? s.selectedTitleCounts()
                                                                   : s.selectedFilterCounts();
    c.recallingNow = counts.recallingNow;
    c.recalling = counts.recalling;
    c.retaining = counts.retaining;
    c.releasing = counts.releasing;
    return c;
}

void ZEVIconViewer::updateMenuMacForMode(int frontMode)
{
    // The mode range includes ZEVFrontModeNone, so the bar is still given its mode-free lines when
    // no mode is in front.
    if (frontMode < ZEVFrontModeIcons || frontMode > ZEVFrontModeNone)
        return;
    // The front layer asks whether or not the panel was ever opened.
    capturerLesMenus();
    appliquerALaBarre(ZEVIconMacLines(compterPourLesMenus(frontMode, false)));
}

void ZEVIconViewer::updateMenuObject(QMenu* menu)
{
    if (!menu)
        return;
    ZEVFrontViewerServices* f = frontViewer();
    // With no front viewer, the counts use the Icons mode.
    const ZEVIconMenuCounts c = compterPourLesMenus(f ? f->frontMode() : ZEVFrontModeIcons);
    ZEVApplyMenuLines(menu, ZEVIconObjectLines(c));
    // Finding the Objects in the Channels needs some.
    for (long tag : {36L, 37L})
        if (QAction* a = ZEVMenuItemWithTag(menu, tag))
            a->setEnabled(c.n > 0);
}

bool ZEVIconViewer::siRemoveOffered()
{
    ZEVFrontViewerServices* f = frontViewer();
    // Reports Remove (tag 13) exactly as the Object menu would enable it for the same counts.
    return ZEVMenuLinesEnable(ZEVIconObjectLines(compterPourLesMenus(f ? f->frontMode() : ZEVFrontModeIcons)), 13);
}

void ZEVIconViewer::updateMenuEdit(QMenu* menu)
{
    if (!menu)
        return;
    ZEVFrontViewerServices* f = frontViewer();
    ZEVApplyMenuLines(menu, ZEVIconEditLines(compterPourLesMenus(f ? f->frontMode() : ZEVFrontModeIcons, false)));
}

void ZEVIconViewer::majActionButtons()
{
    ZEVFrontViewerServices* f = frontViewer();
    // With no front viewer, the mode is None, which leaves every button disabled.
    const int mode = f ? f->frontMode() : ZEVFrontModeNone;
    // The bar is updated only while this panel is first responder; the buttons are set only once
    // the view is built.
    if (siFirstResponder())
        updateMenuMacForMode(mode);
    ZEVInspectView* v = inspectViewIfBuilt();
    if (!v || !v->btnRecall())
        return;
    const ZEVIconButtonStates b = ZEVIconButtons(compterPourLesMenus(mode, false));
    v->btnRecall()->setEnabled(b.recall);
    v->btnRetain()->setEnabled(b.retain);
    v->btnRelease()->setEnabled(b.release);
    v->btnForget()->setEnabled(b.forget);
    // After their enabling is set, all four buttons are put back to their off state.
    for (ZEVButton* btn : {v->btnRecall(), v->btnRetain(), v->btnRelease(), v->btnForget()})
        btn->setState(kZEVStateOff);
}

void ZEVIconViewer::menuWillOpen(QMenu* menu)
{
    if (!menu)
        return;
    // The Go To menu here only switches the kinds of change: the arrows keep their state.
    if (menu != gotoMenu())
        ZEVInspectViewer::menuWillOpen(menu);
    // The Entity menu gets the active cursor's images, the Find menu gets icons by file type, and
    // the Go To menu shows a check for each kind the model follows.
    if (menu == entityMenu()) {
        // The images of the active cursor's column, the other column's items greyed.
        if (ZEVFrontViewerServices* f = frontViewer())
            f->majImageForEditionMenu1(menu);
    } else if (menu == findMenu()) {
        const std::pair<long, const char*> icones[] = {
            {kFindFiles, ""}, {kFindPersons, "vcf"}, {kFindEmails, "eml"}, {kFindBookmarks, "webloc"}};
        for (const auto& [tag, type] : icones)
            if (QAction* a = ZEVMenuItemWithTag(menu, tag))
                a->setIcon(findIconForFileType(QString::fromLatin1(type)));
    } else if (menu == gotoMenu()) {
        for (int k = 0; k < ZEVIconClass::KindCount; ++k)
            if (QAction* a = ZEVMenuItemWithTag(menu, k + 1))
                a->setChecked(model_.siChanges(ZEVIconClass::Kind(k)));
    }
}

void ZEVIconViewer::menuDidClose(QMenu* menu)
{
    // When the Go To menu closes, the table's right-clicked row is released and the base handling
    // is skipped; any other menu goes to the base.
    if (menu && menu == gotoMenu()) {
        if (ZEVInspectView* v = inspectViewIfBuilt())
            v->inspectTableView()->disableRightSelectedRow();
        return;
    }
    ZEVInspectViewer::menuDidClose(menu);
}

} // namespace tallomer
