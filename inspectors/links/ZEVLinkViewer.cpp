/*
 * Drives the Links inspector. The viewer owns a ZEVLinkClass model and connects it to the table
 * once the panel is built. It passes each space notice (channel, cursor, front mode, selection) to
 * the model and the table, then refreshes the buttons. Menus are rebuilt on request:
 * compterLesLiens gathers model and space figures into a ZEVInspectCounts, and the static
 * editLines, objectLines and macLines turn those figures into tagged ZEVMenuLine entries. Commands
 * act on liensDuMode(), the front mode's links. Quick Look uses quickLookItems, and QLColumn_
 * keeps the column under the pointer from the last toggle so that later selection changes reuse
 * the same end order.
 */
#include "inspectors/links/ZEVLinkViewer.h"

#include "engine/KELICurseur.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/core/ZEVRowsClass.h"
#include "inspectors/table/ZEVTableModel.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "objects/viewer/ZEVItemViewerHost.h"
#include "platform/sound/Sound.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpacePreview.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>

#include <unordered_set>

namespace tallomer {

namespace {

// Passed to setLegoHeight together with 0.0 in awakeFromNib.
constexpr double kLegoHeight = 19.0;
// Tag of the entity menu's item that awakeFromNib hides.
constexpr long kEntityMenuOpener = 11111;
// Default height of every table row, given to the vertical header.
constexpr int kRowHeight = 19;

// An item titled, and enabled or not; `title` empty leaves the title as it is.
ZEVMenuLine ligne(long tag, const QString& title, std::optional<bool> enabled)
{
    // `enabled` is copied as given, so std::nullopt, as used for tag 4333, leaves the line with no
    // enabled value at all.
    ZEVMenuLine l;
    l.tag = tag;
    if (!title.isEmpty())
        l.title = title;
    l.enabled = enabled;
    return l;
}

// "<one>" for 1, "<many with %1>" for more.
QString compte(quint64 n, const QString& un, const QString& plusieurs) { return n == 1 ? un : plusieurs.arg(n); }

// An absent list counts as an empty one, so every count and command below treats "no list" and "no
// items" alike.
std::vector<KELI*> liste(const std::optional<std::vector<KELI*>>& l) { return l.value_or(std::vector<KELI*>()); }

} // namespace

// model_ is given this viewer along with the space.
ZEVLinkViewer::ZEVLinkViewer(ZEVSpaceController& space, KELId entityInt)
    : ZEVInspectViewer(space, entityInt), model_(space, this)
{
    // The model is initialised before its first update is set going.
    model_.initialiser();
    model_.enclencherMaj();
}

// Cuts the table and the model apart in both directions.
ZEVLinkViewer::~ZEVLinkViewer()
{
    // The panel may outlive the model by a moment: it no longer reads the model's rows.
    if (ZEVInspectView* v = inspectViewIfBuilt()) {
        // The table leaves the viewer before its elements are cleared.
        v->inspectTableView()->leaveViewer();
        v->inspectTableView()->setElements(nullptr);
    }
    // Done even when the panel was never built, so the model keeps no table pointer once this
    // viewer is gone.
    model_.referencerInspectTableView(nullptr);
}

// Runs once the panel exists, which is why inspectViewIfBuilt is used below without a check.
void ZEVLinkViewer::awakeFromNib()
{
    ZEVInspectViewer::awakeFromNib();
    // A pair opens in no program of the desktop: the panel's menu offers none.
    if (QAction* opener = entityMenu() ? ZEVMenuItemWithTag(entityMenu(), kEntityMenuOpener) : nullptr)
        opener->setVisible(false);
    ZEVInspectTableView* table = inspectViewIfBuilt()->inspectTableView();
    table->setColumnIdentifiers(ZEVLinkClass::columnIdentifiers());
    // Each of the four front modes is tied to one column of the table.
    table->setModeColumn(ZEVFrontModeIcons, 0);
    table->setModeColumn(ZEVFrontModeTitles, 1);
    table->setModeColumn(ZEVFrontModeLinks, 2);
    table->setModeColumn(ZEVFrontModeFilters, ZEVLinkClass::kColumnFilterParent);
    // The three mode columns and both filter columns are narrowed to 22 pixels.
    for (int c : {0, 1, 2, ZEVLinkClass::kColumnFilterParent, ZEVLinkClass::kColumnFilterEnfant})
        table->horizontalHeader()->resizeSection(c, 22);
    table->setLegoHeight(kLegoHeight, 0.0);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // No double action: a pair has nothing of its own to open.
    model_.referencerInspectTableView(table);
    // A full refresh, then the mode-dependent setup: the same pair that showInspectView runs when
    // showing.
    majInspectView();
    frontModeDidChange();
}

void ZEVLinkViewer::buttonInspectCancel()
{
    fermerParLaBarre();
    decocherDansLeMenu();
}

void ZEVLinkViewer::channelDidChangeWithIdentityInt(KELId identityInt)
{
    // The base class is told first, then the model, and only then is the field redrawn from the
    // updated state.
    ZEVInspectViewer::channelDidChangeWithIdentityInt(identityInt);
    model_.channelDidChangeWithIdentityInt(identityInt);
    majInspectField();
}

void ZEVLinkViewer::actifCurseurDidChange()
{
    ZEVInspectViewer::actifCurseurDidChange();
    // The model and the table are both given the same active cursor.
    model_.actifCurseurDidChangeForCurseur(space_.actifCurseur());
    if (ZEVInspectView* v = inspectViewIfBuilt())
        v->inspectTableView()->setActifCurseur(space_.actifCurseur());
}

void ZEVLinkViewer::frontModeDidChange()
{
    // The model re-indexes its selected rows for the new mode before tvFrontModeDidChange runs.
    // The action buttons are updated last, once the model's state matches the mode.
    montrerLesBoutonsDuMode();
    if (ZEVInspectView* v = inspectViewIfBuilt())
        v->inspectTableView()->frontModeDidChange();
    model_.majIndexOfSelectedRows();
    model_.tvFrontModeDidChange();
    majActionButtons();
}

void ZEVLinkViewer::itemSelectionDidChange()
{
    // With no panel built, only the buttons are refreshed.
    if (ZEVInspectView* v = inspectViewIfBuilt())
        model_.majIndexOfSelectedRowsForTableView(*v->inspectTableView());
    majActionButtons();
    ZEVSpaceWindow* w = space_.spaceWindow();
    // The preview is fed only when the window exists, its preview panel is showing and this viewer
    // is first responder.
    if (!w || !w->siPreviewPanelVisible() || !siFirstResponder())
        return;
    // Both ends of every link, an Object ending several as often.
    donnerAuPreview(quickLookItems(liensDuMode(), QLColumn_, false));
    w->reloadPreviewPanel();
}

void ZEVLinkViewer::showInspectView(bool show)
{
    // Only the showing side refreshes. The base class shows the panel after that refresh, so the
    // panel appears already up to date.
    if (show) {
        inspectView();
        // Changes that came while hidden were not refreshed: one refresh now.
        majInspectView();
        frontModeDidChange();
    }
    ZEVInspectViewer::showInspectView(show);
}

void ZEVLinkViewer::majInspectView()
{
    // Items are reloaded before the selected-row index is rebuilt, so the index refers to the new
    // rows.
    model_.reloadItems();
    model_.majIndexOfSelectedRows();
    majInspectField();
    // The buttons follow the links' states; with the keys, the menu bar's items too.
    majActionButtons();
}

void ZEVLinkViewer::linkRowsSelected(quint64 n)
{
    // The model reports n selected rows, and the field is redrawn from that count.
    setNbOfSelectedRows(n);
    majInspectField();
}

// ---------------------------------------------------------------------------------------------
// Menus

ZEVInspectCounts ZEVLinkViewer::compterLesLiens(int mode, quint64& links)
{
    ZEVInspectCounts c;
    c.mode = mode;
    KELICurseur* actif = space_.actifCurseur();
    // Search mode holds only when there is an active cursor and it is the search cursor itself.
    c.isSearch = actif && actif == space_.searchCurseur();
    const std::vector<ZEVLinkPair*> liens = liensDuMode();
    for (ZEVLinkPair* l : liens) {
        // Each link counts as either active or inactive. Example: three links, two of them active
        // → nActive 2, nInactive 1.
        if (model_.isLinkActif(l))
            ++c.nActive;
        else
            ++c.nInactive;
        // nNotNow grows only while searching, for links that are not active at Now.
        if (c.isSearch && !model_.isLinkActifNow(l))
            ++c.nNotNow;
    }
    // `links` counts the link pairs, while nTotal below counts the Objects the mode takes. The two
    // can differ.
    links = liens.size();
    c.nTotal = liste(model_.itemsForFrontMode()).size();
    c.filters = space_.selections().selectedFilterItems().size();
    // iconMode is filled in only in Filters mode; otherwise it keeps its default.
    if (mode == ZEVFrontModeFilters)
        c.iconMode = liste(model_.itemsForIconMode()).size();
    c.moveTo = liste(model_.moveToItemsForFrontMode()).size();
    c.moveToSpace = liste(model_.moveToSpaceItemsForFrontMode()).size();
    c.copyTo = liste(model_.copyToItemsForFrontMode()).size();
    c.copyToSpace = liste(model_.copyToSpaceItemsForFrontMode()).size();
    c.duplicateTo = liste(model_.duplicateToItemsForFrontMode()).size();
    c.duration = space_.durationString();
    if (ZEVDeskViewer* d = space_.deskViewerForCurseur(actif))
        c.deskHasItems = d->siItemExiste();
    // deskHasSelection becomes true if either the Now desk or the Search desk has a selection in
    // this mode. The loop stops at the first one found.
    for (KELICurseur* k : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVDeskViewer* d = space_.deskViewerForCurseur(k); d && d->siSelectionExiste(mode)) {
            c.deskHasSelection = true;
            break;
        }
    return c;
}

std::vector<ZEVMenuLine> ZEVLinkViewer::editLines(const ZEVInspectCounts& c)
{
    std::vector<ZEVMenuLine> out;
    ZEVMenuLine now;
    // Tag 6 is shown only while searching with at least one link not active at Now. Its title also
    // carries the duration.
    now.tag = 6;
    now.visible = c.isSearch && c.nNotNow > 0;
    if (*now.visible)
        now.title = compte(c.nNotNow, QStringLiteral("Recall Now 1 Link"), QStringLiteral("Recall Now %1 Links")) + c.duration;
    out.push_back(now);
    const quint64 i = c.nInactive;
    const quint64 a = c.nActive;
    // The duration is appended only inside the counted branch. Example: i = 0 gives "Recall Link",
    // disabled; i = 3 gives "Recall 3 Links" plus the duration, enabled.
    out.push_back(ligne(4, i == 0 ? QStringLiteral("Recall Link") : compte(i, QStringLiteral("Recall 1 Link"), QStringLiteral("Recall %1 Links")) + c.duration, i > 0));
    out.push_back(ligne(5, i == 0 ? QStringLiteral("Retain Link") : compte(i, QStringLiteral("Retain 1 Link"), QStringLiteral("Retain %1 Links")), i > 0));
    // Release and Forget act on the active links, while Recall and Retain act on the inactive
    // ones.
    out.push_back(ligne(2, a == 0 ? QStringLiteral("Release Link") : compte(a, QStringLiteral("Release 1 Link"), QStringLiteral("Release %1 Links")), a > 0));
    out.push_back(ligne(3, a == 0 ? QStringLiteral("Forget Link") : compte(a, QStringLiteral("Forget 1 Link"), QStringLiteral("Forget %1 Links")), a > 0));
    return out;
}

std::vector<ZEVMenuLine> ZEVLinkViewer::objectLines(const ZEVInspectCounts& c, quint64 links)
{
    const quint64 n = c.nTotal;
    // Empty titles here are filled in by the mode's case below. In an unknown mode they stay
    // empty, which leaves the items' titles as they are.
    ZEVMenuLine add = ligne(31, QString(), true);
    ZEVMenuLine open = ligne(1, QString(), true);
    ZEVMenuLine filter = ligne(7, QString(), true);
    filter.state = 0;
    // Turns the Filter line into a checked, enabled "Deselect all Filters".
    auto deselect = [&filter] {
        filter.title = QStringLiteral("Deselect all Filters");
        filter.enabled = true;
        filter.state = 1;
    };
    // Open and Filter in the Icon and Title modes, `mot` naming what would be linked.
    auto objets = [&](const QString& mot) {
        add.title = QStringLiteral("Add\u2026");
        add.enabled = false;
        open.title = n == 0 ? QStringLiteral("Open (no linked %1)").arg(mot)
                            : compte(n, QStringLiteral("Open 1 Object"), QStringLiteral("Open %1 linked Objects"));
        open.enabled = n > 0;
        // With any Filter selected, the Filter line offers to deselect instead of to filter.
        if (c.filters > 0)
            return deselect();
        filter.title = n == 0 ? QStringLiteral("Filter (no linked %1)").arg(mot)
                              : compte(n, QStringLiteral("Filter 1 Object"), QStringLiteral("Filter %1 linked Objects"));
        filter.enabled = n > 0;
    };
    switch (c.mode) {
    case ZEVFrontModeIcons:
        objets(QStringLiteral("Icon"));
        break;
    case ZEVFrontModeTitles:
        objets(QStringLiteral("Title"));
        break;
    case ZEVFrontModeFilters:
        // When the mode has Filters, Filter always becomes Deselect, whatever c.filters says.
        if (n > 0) {
            add.title = QStringLiteral("Add and link Objects\u2026");
            open.title = compte(n, QStringLiteral("Open 1 Filter"), QStringLiteral("Open %1 Filters"));
            deselect();
        } else {
            add.title = QStringLiteral("Add Objects\u2026");
            open.title = QStringLiteral("Open");
            open.enabled = false;
            // With no Filters, the count comes from Icon mode. Example: iconMode = 4 gives "Filter
            // 4 linked Objects", enabled; iconMode = 0 gives "Filter (no Icon)", disabled.
            filter.title = c.iconMode > 0 ? QStringLiteral("Filter %1 linked Objects").arg(qint32(c.iconMode))
                                          : QStringLiteral("Filter (no Icon)");
            filter.enabled = c.iconMode > 0;
        }
        break;
    case ZEVFrontModeLinks:
        add.title = QStringLiteral("Add\u2026");
        add.enabled = false;
        open.title = n > 0 ? QStringLiteral("Open %1 linked Objects").arg(qint32(n)) : QStringLiteral("Open (no Link)");
        open.enabled = n > 0;
        if (c.filters > 0) {
            deselect();
        } else {
            filter.title =
                n > 0 ? QStringLiteral("Filter %1 linked Objects").arg(qint32(n)) : QStringLiteral("Filter (no Link)");
            filter.enabled = n > 0;
        }
        break;
    default:
        break;
    }
    // The lines come in this order: Add, Open, Filter, then Find Links (tag 32), which is always
    // enabled.
    std::vector<ZEVMenuLine> out{add, open, filter, ligne(32, QStringLiteral("Find Links"), true)};
    // Remove counts link pairs, not Objects. Example: links = 2 gives "Remove 2 Links", enabled.
    out.push_back(ligne(13, links == 0 ? QStringLiteral("Remove Links")
                                       : compte(links, QStringLiteral("Remove 1 Link"), QStringLiteral("Remove %1 Links")),
                        links > 0));
    out.push_back(ligne(4333, QStringLiteral("Handle linked Objects"), std::nullopt));
    struct Manier {
        long tag;
        const char* un;
        const char* plusieurs;
        const char* aucun;
        quint64 count;
    };
    // Each handling line pairs a tag with its count from the counts.
    const Manier maniers[] = {
        {21, "Move 1 Object to\u2026", "Move %1 Objects to\u2026", "Move to\u2026", c.moveTo},
        {20, "Move 1 Object in Tallomer", "Move %1 Objects in Tallomer", "Move in Tallomer", c.moveToSpace},
        {23, "Copy 1 Object to\u2026", "Copy %1 Objects to\u2026", "Copy to\u2026", c.copyTo},
        {22, "Copy 1 Object in Tallomer", "Copy %1 Objects in Tallomer", "Copy in Tallomer", c.copyToSpace},
        {25, "Duplicate 1 Object to\u2026", "Duplicate %1 Objects to\u2026", "Duplicate to\u2026", c.duplicateTo},
        {24, "Duplicate 1 Object in Tallomer", "Duplicate %1 Objects in Tallomer", "Duplicate in Tallomer", c.duplicateTo},
    };
    // A zero count gives the bare title, disabled. Example: moveTo = 1 gives "Move 1 Object to…",
    // enabled.
    for (const Manier& m : maniers)
        out.push_back(ligne(m.tag,
                            m.count == 0 ? QString::fromUtf8(m.aucun)
                                         : compte(m.count, QString::fromUtf8(m.un), QString::fromUtf8(m.plusieurs)),
                            m.count > 0));
    // Show Original shows the two Objects of one link, and acts on no other number of them.
    out.push_back(ligne(60, QString(), n == 2));
    return out;
}

std::vector<ZEVMenuLine> ZEVLinkViewer::macLines(const ZEVInspectCounts& c)
{
    // Works on a copy, so the caller's counts keep showOriginal.
    ZEVInspectCounts k = c;
    // Show Original is never offered from the menu bar for links.
    k.showOriginal = false;
    std::vector<ZEVMenuLine> out = ZEVInspectMacLines(k, ZEVLinkClass::nouns());
    // After the shared lines are built, the Object-menu item with tag 31 is enabled in Filters
    // mode and disabled in every other mode, whatever ZEVInspectMacLines set.
    for (ZEVMenuLine& l : out)
        if (l.tag == 31 && l.place == ZEVMenuPlace::Object)
            l.enabled = c.mode == ZEVFrontModeFilters;
    return out;
}

void ZEVLinkViewer::btnInspectAdd()
{
    // Without a front viewer, the request is dropped.
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuAddDocuments();
}

void ZEVLinkViewer::menuInspectAdd() { btnInspectAdd(); }

void ZEVLinkViewer::updateMenuEdit(QMenu* menu)
{
    ZEVFrontViewerServices* f = frontViewer();
    if (!menu || !f)
        return;
    // Only the edit lines are wanted, so the link count is discarded.
    quint64 links = 0;
    ZEVApplyMenuLines(menu, editLines(compterLesLiens(f->frontMode(), links)));
}

void ZEVLinkViewer::updateMenuObject(QMenu* menu)
{
    ZEVFrontViewerServices* f = frontViewer();
    if (!menu || !f)
        return;
    quint64 links = 0;
    const ZEVInspectCounts c = compterLesLiens(f->frontMode(), links);
    // The submenu tagged 4321 is always emptied. It is refilled with the front mode's items only
    // when an item-viewer host exists.
    if (QAction* ow = ZEVMenuItemWithTag(menu, 4321); ow && ow->menu()) {
        ow->menu()->clear();
        if (ZEVItemViewerHost* host = ZEVItemViewer::Host())
            host->fillOpenWithForItems(ow->menu(), liste(model_.itemsForFrontMode()));
    }
    ZEVApplyMenuLines(menu, objectLines(c, links));
}

bool ZEVLinkViewer::siRemoveOffered()
{
    ZEVFrontViewerServices* f = frontViewer();
    if (!f)
        return false;
    quint64 links = 0;
    const ZEVInspectCounts c = compterLesLiens(f->frontMode(), links);
    // Builds the Object lines only to ask about tag 13, the Remove line. The answer therefore
    // follows the same rule as the menu.
    return ZEVMenuLinesEnable(objectLines(c, links), 13);
}

void ZEVLinkViewer::updateMenuMacForMode(int frontMode)
{
    // The mode comes from the caller, so this needs no front viewer.
    quint64 links = 0;
    ZEVInspectCounts c = compterLesLiens(frontMode, links);
    // The menu bar counts the rows in modes 0 to 2, the Objects at their ends in Link mode.
    if (frontMode != ZEVFrontModeLinks)
        c.nTotal = links;
    appliquerALaBarre(macLines(c));
}

void ZEVLinkViewer::trouver(ZEVLinkClass::Holder holder)
{
    // The operation is read from the modifier keys held at the moment of the call.
    model_.findHeldWithOperation(holder, ZEVRowsClass::operationForModifiers(QGuiApplication::keyboardModifiers()));
}

// ---------------------------------------------------------------------------------------------
// Commands

void ZEVLinkViewer::userDelete()
{
    const std::vector<ZEVLinkPair*> links = liensDuMode();
    // Beeps and does nothing when the front mode selects no link.
    if (links.empty())
        return Sound::shared().beep();
    model_.deleteLinks(links);
}

void ZEVLinkViewer::userMoveTo()
{
    // Each of these commands does nothing when there is no shared ZEVFrontClass.
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->moveToForItems(liste(model_.moveToItemsForFrontMode()));
}

void ZEVLinkViewer::userMoveToSpace()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->moveToSpaceForItems(liste(model_.moveToSpaceItemsForFrontMode()));
}

void ZEVLinkViewer::userCopyTo()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->copyToForItems(liste(model_.copyToItemsForFrontMode()));
}

void ZEVLinkViewer::userCopyToSpace()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->copyToSpaceForItems(liste(model_.copyToSpaceItemsForFrontMode()));
}

void ZEVLinkViewer::userDuplicateTo()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->duplicateToForItems(liste(model_.duplicateToItemsForFrontMode()));
}

void ZEVLinkViewer::userDuplicateToSpace()
{
    if (ZEVFrontClass* f = ZEVFrontClass::shared())
        f->duplicateToSpaceForItems(liste(model_.duplicateToItemsForFrontMode()));
}

void ZEVLinkViewer::userShowOriginal()
{
    const std::vector<KELI*> items = liste(model_.itemsForFrontMode());
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    // Needs exactly two Objects and an item viewer for the active cursor. Any other count does
    // nothing.
    if (items.size() != 2 || !iv)
        return;
    for (KELI* o : items)
        iv->userShowOriginalForItem(o);
}

bool ZEVLinkViewer::sousLePointeur(int& row, int& column, bool& dansLaTable) const
{
    // Both outputs start at -1, so a false return leaves them meaning "none".
    row = -1;
    column = -1;
    QPoint p;
    if (!pointeurSurLePanneau(p, dansLaTable))
        return false;
    ZEVInspectTableView* table = inspectViewIfBuilt()->inspectTableView();
    // The column is taken even when the pointer is outside the table, and is -1 where no column
    // lies.
    column = table->columnAt(p.x());
    // A row counts only when the table has an element there, so blank space below the last row
    // gives -1.
    if (dansLaTable && table->element(table->rowAt(p.y())))
        row = table->rowAt(p.y());
    return true;
}

bool ZEVLinkViewer::userGetInfo()
{
    // As first responder, the model's Get Info on the front mode's links wins. Only when it
    // declines does the row under the pointer count.
    if (siFirstResponder() && model_.getInfoLinksForFrontMode())
        return true;
    int row = -1, column = -1;
    bool dedans = false;
    ZEVInspectView* v = inspectViewIfBuilt();
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!sousLePointeur(row, column, dedans) || !dedans || row < 0 || !v || !iv)
        return false;
    ZEVLinkObject* r = model_.rowAt(*v->inspectTableView(), row);
    // The child end is used when the pointer is on the child's column, and the parent end in every
    // other column.
    KELI* bout = r ? (ZEVLinkClass::siColonneEnfant(column) ? r->enfantItem() : r->parentItem()) : nullptr;
    if (!bout)
        return false;
    iv->userGetInfoForItem(bout);
    return true;
}

bool ZEVLinkViewer::userFilter()
{
    int row = -1, column = -1;
    bool dedans = false;
    ZEVInspectView* v = inspectViewIfBuilt();
    if (!sousLePointeur(row, column, dedans) || !v)
        return false;
    ZEVSelections& s = space_.selections();
    // Over a row, the command toggles that row's end. If that end is already a selected Filter,
    // all Filters are deselected, not only that one.
    if (dedans && row >= 0) {
        ZEVLinkObject* r = model_.rowAt(*v->inspectTableView(), row);
        KELI* bout = r ? (ZEVLinkClass::siColonneEnfant(column) ? r->enfantItem() : r->parentItem()) : nullptr;
        if (!bout)
            return false;
        if (s.isFilterSelectedForItem(bout))
            s.deselectAllFilters();
        else
            s.selectFilterForItem(bout);
        return true;
    }
    const bool filtres = !s.selectedFilterItems().empty();
    // Outside a row and not first responder, any Filters are cleared, yet false is returned.
    if (!siFirstResponder()) {
        if (filtres)
            s.deselectAllFilters();
        return false;
    }
    if (filtres) {
        s.deselectAllFilters();
    } else {
        ZEVFrontViewerServices* f = frontViewer();
        // In Filters mode the Icon-mode items are selected as Filters; in other modes, the front
        // mode's items.
        s.selectFilterForItems(liste(f && f->frontMode() == ZEVFrontModeFilters ? model_.itemsForIconMode()
                                                                                 : model_.itemsForFrontMode()));
    }
    return true;
}

void ZEVLinkViewer::userDeselect()
{
    ZEVFrontViewerServices* f = frontViewer();
    // -1 is passed when there is no front viewer.
    space_.selections().deselectAllInFrontMode(f ? f->frontMode() : -1);
}

void ZEVLinkViewer::apresCommande(KELICurseur* curseur)
{
    // The given cursor is re-placed before the table reloads, then the buttons follow the new link
    // states.
    replacer(curseur);
    if (ZEVInspectView* v = inspectViewIfBuilt())
        v->inspectTableView()->reloadData();
    majActionButtons();
}

void ZEVLinkViewer::buttonRecallNowItems()
{
    model_.recallNowLinks(liensDuMode());
    // Only Recall Now re-places the Now cursor. The other commands re-place the active cursor.
    apresCommande(space_.nowCurseur());
}

void ZEVLinkViewer::buttonRecallItems()
{
    model_.recallLinks(liensDuMode());
    apresCommande(space_.actifCurseur());
}

void ZEVLinkViewer::buttonRetainItems()
{
    model_.retainLinks(liensDuMode());
    apresCommande(space_.actifCurseur());
}

void ZEVLinkViewer::buttonReleaseItems()
{
    model_.releaseLinks(liensDuMode());
    apresCommande(space_.actifCurseur());
}

void ZEVLinkViewer::buttonForgetItems()
{
    model_.forgetLinks(liensDuMode());
    apresCommande(space_.actifCurseur());
}

// ---------------------------------------------------------------------------------------------
// Quick Look

std::vector<KELI*> ZEVLinkViewer::quickLookItems(const std::vector<ZEVLinkPair*>& links, int column, bool once)
{
    // Example: links (P, A) and (P, B), with a column that is not the child's. With `once` the
    // result is P, A, B; without it, P, A, P, B.
    const bool enfantDabord = ZEVLinkClass::siColonneEnfant(column);
    std::vector<KELI*> out;
    std::unordered_set<KELI*> vus;
    for (const ZEVLinkPair* l : links) {
        // Null links and null ends are skipped.
        if (!l)
            continue;
        KELI* premier = enfantDabord ? l->enfantItem() : l->parentItem();
        KELI* second = enfantDabord ? l->parentItem() : l->enfantItem();
        for (KELI* o : {premier, second})
            if (o && (!once || vus.insert(o).second))
                out.push_back(o);
    }
    return out;
}

ZEVLinkViewer::Presentation ZEVLinkViewer::presentationForCount(std::size_t n)
{
    // Example: 0 or 1 → None, 2 → Front, 5 → Key.
    return n >= 3 ? Presentation::Key : n == 2 ? Presentation::Front : Presentation::None;
}

void ZEVLinkViewer::montrer(const std::vector<KELI*>& items)
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    const Presentation p = presentationForCount(items.size());
    // Nothing is shown for fewer than two Objects or without a window.
    if (!w || p == Presentation::None)
        return;
    donnerAuPreview(items);
    w->orderFrontPreviewPanel();
    // Three or more come over everything, to be browsed; two stay beside the panel.
    if (p == Presentation::Key)
        if (ZEVPreviewWindow* pw = w->preview().window())
            pw->raise();
}

bool ZEVLinkViewer::userToggleQL(bool fromButton)
{
    ZEVInspectView* v = inspectViewIfBuilt();
    ZEVSpaceWindow* w = space_.spaceWindow();
    if (!v || !v->isVisible() || !w)
        return false;
    int row = -1, column = -1;
    bool dedans = false;
    const bool dansLePanneau = sousLePointeur(row, column, dedans);
    // Recorded even when the pointer is off the panel, in which case it is -1.
    QLColumn_ = column;
    const bool f = siFirstResponder();
    const bool montre = w->siPreviewPanelVisible();
    // From the button: only as first responder, hiding the preview if it is shown, else showing
    // the selection's ends. An empty selection still returns true.
    if (fromButton) {
        if (!f)
            return false;
        if (montre) {
            w->orderOutPreviewPanel();
            return true;
        }
        const std::vector<ZEVLinkPair*> liens = liensDuMode();
        if (!liens.empty())
            montrer(quickLookItems(liens, QLColumn_, true));
        return true;
    }
    // From the keys, the pointer must be over the panel.
    if (!dansLePanneau)
        return false;
    // The selection's ends are used only when first responder; otherwise the list starts empty.
    std::vector<KELI*> items = f ? quickLookItems(liensDuMode(), QLColumn_, true) : std::vector<KELI*>();
    auto ligneSousLePointeur = [&] {
        if (ZEVLinkObject* r = row >= 0 ? model_.rowAt(*v->inspectTableView(), row) : nullptr)
            items = quickLookItems({r}, QLColumn_, true);
    };
    // Pointer on the panel but outside the table: show, hide when empty, or reload with the
    // selection.
    if (!dedans) {
        if (!f)
            return false;
        if (!montre) {
            montrer(items);
        } else if (items.empty()) {
            w->orderOutPreviewPanel();
        } else {
            donnerAuPreview(items);
            w->reloadPreviewPanel();
        }
        return true;
    }
    // Preview hidden: the selection comes first, else the row under the pointer. Returns true if
    // something was shown or this viewer is first responder.
    if (!montre) {
        if (items.empty())
            ligneSousLePointeur();
        montrer(items);
        return presentationForCount(items.size()) != Presentation::None || f;
    }
    // Preview shown with a selection: the toggle hides it.
    if (!items.empty()) {
        w->orderOutPreviewPanel();
        return true;
    }
    // Preview shown with no selection: the row under the pointer decides. No row and not first
    // responder means the key is not handled.
    ligneSousLePointeur();
    if (!f && items.empty())
        return false;
    if (items.empty()) {
        w->orderOutPreviewPanel();
        return true;
    }
    donnerAuPreview(items);
    w->reloadPreviewPanel();
    return true;
}

} // namespace tallomer
