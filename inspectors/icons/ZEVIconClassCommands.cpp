// The Icons model's commands: removing Objects from the desks, the table's selection both ways,
// type-select and the finds, and the rows' commands through the item viewers.

#include "inspectors/icons/ZEVIconClass.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemFileType.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVModelSupport.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/core/ZEVHolderTest.h"
#include "inspectors/core/ZEVInspectDelete.h"
#include "inspectors/core/ZEVPresenceCommands.h"
#include "inspectors/core/ZEVRowMenuForItem.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "services/ZEVPersonClassServices.h"
#include "widgets/FileTypeIcon.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/TextEntry.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>

#include <string>
#include <unordered_set>

namespace tallomer {

// ---------------------------------------------------------------------------------------------
// Removing

void ZEVIconClass::deleteIcons(const std::vector<KELI*>& items)
{
    // Every link below is looked up and cleared through this cursor, so with no cursor nothing is
    // removed at all.
    KELICurseur* c = actifOuTimeline();
    if (!c)
        return;
    // Pairs each geometry relation with its printable name, so that a warning about a missing link
    // says which relation it came from.
    struct Geometrie {
        KELId relation;
        const char* nom;
    };
    static const Geometrie geometrie[] = {{KELRELATION_ICON_ANGLE, "KELRELATION_ICON_ANGLE"},
                                          {KELRELATION_ICON_RATIO_X, "KELRELATION_ICON_RATIO_X"},
                                          {KELRELATION_ICON_RATIO_Y, "KELRELATION_ICON_RATIO_Y"},
                                          {KELRELATION_ICON_RATIO_S, "KELRELATION_ICON_RATIO_S"}};
    // A panel or a Channel's background keeps an Object: only its places and icon links go. One
    // that nothing else holds is erased by the Space's one eraser, views and lines on both sides.
    std::vector<KELI*> tenus, libres;
    // Null Objects, forgotten Objects and repeated entries are dropped, so each Object is sorted
    // exactly once: into tenus when ZEVSiItemHeld reports it held under the icon-viewer relation,
    // otherwise into libres.
    std::unordered_set<KELI*> vus;
    // A copy: removing an Object takes it out of the selection the list may come from.
    for (KELI* item : std::vector<KELI*>(items))
        if (item && !deskmodel::siOublie(item) && vus.insert(item).second)
            (ZEVSiItemHeld(item->idInt(), KELRELATION_ICON_VIEWER) ? tenus : libres).push_back(item);
    // The eraser is taken once: oublier runs inside the act below, and achever runs for the same
    // Objects only after the act's scope has closed.
    ZEVItemEraser& eraser = space_.itemEraser();
    {
        // Every Object's places, icon links or whole self go in one act, or none: a full disk
        // could otherwise leave an icon without its place, or some Objects removed and not others.
        const KELServeurDeLiens::Acte acte(0);
        // When the act does not report complet, the method returns before any link is touched, so
        // no Object is left partly removed.
        if (!acte.complet())
            return;
        // A held Object keeps itself. For each of the four geometry relations, its child links are
        // listed by parent id and each one not already forgotten is cleared. After that,
        // forgetAllPresences drops its icon-viewer links.
        for (KELI* item : tenus) {
            const KELId id = item->idInt();
            for (const Geometrie& g : geometrie)
                for (KELId lienId :
                     KELServeurDeLiens::LiensNumDuParentIntRelInt(id, g.relation).value_or(std::vector<KELId>())) {
                    // A listed id can still fail to resolve through this cursor; that case is only
                    // logged with the relation's name, and the loop goes on to the next link.
                    if (KELI* lien = KELServeurDeLiens::LienForInt(lienId, c)) {
                        if (!deskmodel::siOublie(lien))
                            KELServeurDeLiens::DegagerLien(lien, c);
                    } else {
                        logFormat("ZEVIconClass WARNING - %s LienForInt %ld not found !", g.nom, long(lienId));
                    }
                }
            ZEVPresenceCommands::forgetAllPresences(KELRELATION_ICON_VIEWER, id, c,
                                                    "ZEVIconClass WARNING - KELRELATION_ICON_VIEWER");
        }
        // Inside the act, free Objects are only passed to oublier; the achever calls after the
        // closing brace complete them once the act has ended.
        for (KELI* item : libres)
            eraser.oublier(item, "ZEVIconClass");
    }
    for (KELI* item : libres)
        eraser.achever(item);
    // A held Object that still has a live icon-viewer link after the act is logged and skipped, so
    // its views stay. Any other held Object loses its item view on the desk of the Now cursor and
    // on the desk of the Search cursor, wherever such a desk exists.
    for (KELI* item : tenus) {
        // The store kept none of it: the icons stay, views and all.
        if (ZEVLiveLinkCount(item->idInt(), KELRELATION_ICON_VIEWER) > 0) {
            logFormat("ZEVIconClass: the icons of Object %ld were not removed", long(item->idInt()));
            continue;
        }
        for (KELICurseur* k : {space_.nowCurseur(), space_.searchCurseur()})
            if (ZEVCursorDesk* desk = space_.deskForCurseur(k))
                desk->deleteItemViewForItem(item);
    }
}

// ZEVInspectDeleteLego calls back with each Object to remove. The callback sends it through the
// open ZEVIconViewer's model when that viewer exists, and through this model when it does not. The
// viewport is then repainted so the table shows the change.
void ZEVIconClass::deleteLego(KELI* lego, ZEVTableView& table)
{
    ZEVInspectDeleteLego(space_, KELRELATION_ICON_VIEWER, lego, "ZEVIconClass", [this](KELI* item) {
        auto* v = dynamic_cast<ZEVIconViewer*>(space_.viewerForEntityClassName("ZEVIconViewer"));
        (v ? v->model() : *this).deleteIcons({item});
    });
    table.viewport()->update();
}

// The unused first argument is ignored. A null lego gives no menu; otherwise menus_ builds it from
// the count of live icon-viewer links of the lego's enfant.
QMenu* ZEVIconClass::updateLegoMenu(QMenu*, ZEVTableView& table, KELI* lego)
{
    if (!lego)
        return nullptr;
    return menus_->legoMenu(table, lego, ZEVLiveLinkCount(lego->enfantInt(), KELRELATION_ICON_VIEWER));
}

// ---------------------------------------------------------------------------------------------
// The table's selection: the desk's, shown directly

void ZEVIconClass::majIndexOfSelectedRowsForTableView(ZEVTableView& table)
{
    // Rows are only worked out for the Icons-to-Links modes; any other mode yields an empty list,
    // which clears the table's selection when it is applied.
    const int mode = table.currentFrontMode();
    const std::vector<int> rows = mode >= ZEVFrontModeIcons && mode <= ZEVFrontModeLinks ? rowsSelectionnees(mode)
                                                                                          : std::vector<int>();
    // The count is stored only when the table's mode is this model's own front mode, and the rows
    // are pushed to the table only while siAccepteMajSelectedRows is set.
    if (frontMode() == mode)
        setNbOfSelectedRows(rows.size());
    if (siAccepteMajSelectedRows())
        selectionnerRows(table, rows);
}

void ZEVIconClass::refreshIndexOfSelectedRowsForTableView(ZEVTableView& table)
{
    // The flag is forced on for this one update and then put back as it was, so the table is
    // refreshed even while updates are otherwise held off.
    const bool avant = siAccepteMajSelectedRows();
    ZEVInspectClass::setSiAccepteMajSelectedRows(true);
    majIndexOfSelectedRowsForTableView(table);
    ZEVInspectClass::setSiAccepteMajSelectedRows(avant);
}

void ZEVIconClass::tableViewSelectionDidChange(ZEVTableView& table)
{
    // A selection change that arrives while the flag is set is ignored. The model writes rows into
    // the table only under that flag, so its own writes are not read back as the user's choice.
    if (siAccepteMajSelectedRows())
        return;
    ZEVRowsClass::tableViewSelectionDidChange(table);
    majSelectedIconIndexSet();
}

void ZEVIconClass::tvFrontModeDidChange() { majSelectedIconIndexSet(); }

// The found Objects are applied to the Space's selection for the current front mode, using the
// given operation. In Filters mode they are selected as icons when filtersAsIcons is set (the
// panel's finds pass true) and as filters otherwise; any other mode leaves the Space's selection
// unchanged.
void ZEVIconClass::selectFoundItems(const std::vector<KELI*>& found, int operation, bool filtersAsIcons)
{
    ZEVSelections& s = space_.selections();
    switch (frontMode()) {
    case ZEVFrontModeIcons:
        s.selectIconForItemSet(found, operation);
        break;
    case ZEVFrontModeTitles:
        s.selectTitleForItemSet(found, operation);
        break;
    case ZEVFrontModeFilters:
        if (filtersAsIcons)
            s.selectIconForItemSet(found, operation);
        else
            s.selectFilterForItemSet(found, operation);
        break;
    case ZEVFrontModeLinks:
        s.selectNodeForItemSet(found, operation);
        break;
    default:
        break;
    }
    // The set gives constant-time lookups while the active list is walked once.
    const std::unordered_set<KELI*> f(found.begin(), found.end());
    if (ZEVTableView* table = inspectTableView()) {
        std::vector<int> rows;
        int i = 0;
        // A row index is the Object's position in the active list. For example, with list [A, B,
        // C] and found {C, A}, the rows are [0, 2].
        for (KELI* item : actifListe().items()) {
            if (f.count(item))
                rows.push_back(i);
            ++i;
        }
        selectionnerRows(*table, rows);
    }
    // Brought forward in one restack of the desk: one per Object found, thousands of them froze
    // the window.
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(actifOuTimeline()))
        desk->orderItemsToFront(found);
    // The icon index set and the history entry follow the table and the desk, so both record the
    // selection as it now stands.
    majSelectedIconIndexSet();
    space_.addToHistory();
}

void ZEVIconClass::selectItemsWithString(ZEVTableView&, const QString& text, int operation)
{
    std::vector<KELI*> found;
    // An Object with no title is tested with an empty title. Filters are selected as filters here,
    // never as icons.
    for (KELI* item : actifListe().items())
        if (holdsTyped(QString::fromStdString(itemTitleForItem(item).value_or("")), text))
            found.push_back(item);
    selectFoundItems(found, operation, false);
}

bool ZEVIconClass::findInChannelsForItems(const std::vector<KELI*>& items, bool textual)
{
    std::vector<KELI*> found;
    std::unordered_set<KELI*> vus;
    // garder drops nulls and Objects already kept, so the found list keeps the order of first
    // discovery without repeats.
    auto garder = [&](KELI* o) {
        if (o && vus.insert(o).second)
            found.push_back(o);
    };
    if (!textual) {
        // The same thing in every Channel: each store knows its own Object for it.
        for (ZEVItemData* store : ZEVItemDataChannels::ItemDatas())
            for (KELI* o : items)
                if (store && o)
                    garder(store->matchingItem(o));
    } else {
        // Titles that come out empty are skipped. A row is kept as soon as one title matches,
        // through the break.
        std::vector<QString> titres;
        for (KELI* o : items)
            if (const std::string t = itemTitleForItem(o).value_or(""); !t.empty())
                titres.push_back(QString::fromStdString(t));
        for (KELI* row : actifListe().items()) {
            const QString titre = QString::fromStdString(itemTitleForItem(row).value_or(""));
            for (const QString& t : titres)
                if (holdsTyped(titre, t)) {
                    garder(row);
                    break;
                }
        }
    }
    // The result always replaces the selection. The method returns true only when more than one
    // Object was found, so a single match, or none, gives false.
    selectFoundItems(found, Remplacer, false);
    return found.size() > 1;
}

// ---------------------------------------------------------------------------------------------
// The rows' commands, on the Object of the row menu

KELI* ZEVIconClass::rightItem() const
{
    // Every row command below acts on the Object of the row menu; a forgotten Object counts as no
    // Object.
    KELI* item = rightMenuItem();
    return item && !deskmodel::siOublie(item) ? item : nullptr;
}

namespace {
// Calls the given ZEVItemViewer member on the Object, using the item viewer of the given cursor.
// Nothing happens when the Object is null or that cursor has no item viewer.
void surLObjet(ZEVSpaceController& space, KELICurseur* curseur, KELI* item, void (ZEVItemViewer::*action)(KELI*))
{
    ZEVItemViewer* iv = item ? space.itemViewerForCurseur(curseur) : nullptr;
    if (iv)
        (iv->*action)(item);
}
} // namespace

void ZEVIconClass::openSelectionInTableView(ZEVTableView&)
{
    // This opens the right-menu Object, not the rows selected in the table.
    ZEVItemViewer* iv = space_.itemViewerForCurseur(actifOuTimeline());
    if (KELI* item = rightItem(); item && iv)
        iv->userOpenItem(item, false);
}

void ZEVIconClass::openIcon(int row)
{
    // Called from a double-click with the clicked row. A row outside the table, a row with no
    // Object or a missing item viewer makes this do nothing.
    ZEVTableView* table = inspectTableView();
    const ZEVTableElement* e = table ? table->element(row) : nullptr;
    ZEVItemViewer* iv = space_.itemViewerForCurseur(actifOuTimeline());
    if (e && e->item && iv)
        iv->userOpenItem(e->item, false);
}

void ZEVIconClass::showOriginalInTableView(ZEVTableView&)
{
    if (ZEVItemViewer* iv = space_.itemViewerForCurseur(actifOuTimeline()); iv && rightItem())
        iv->userShowOriginalForItem(rightItem());
}

void ZEVIconClass::releaseSelectionInTableView(ZEVTableView&)
{
    surLObjet(space_, actifOuTimeline(), rightItem(), &ZEVItemViewer::userReleaseIconForItem);
}

void ZEVIconClass::forgetSelectionInTableView(ZEVTableView&)
{
    surLObjet(space_, actifOuTimeline(), rightItem(), &ZEVItemViewer::userForgetIconForItem);
}

void ZEVIconClass::retainSelectionInTableView(ZEVTableView&)
{
    surLObjet(space_, actifOuTimeline(), rightItem(), &ZEVItemViewer::userRetainIconForItem);
}

void ZEVIconClass::recallSelectionInTableView(ZEVTableView&)
{
    surLObjet(space_, actifOuTimeline(), rightItem(), &ZEVItemViewer::userRecallIconForItem);
}

void ZEVIconClass::recallNowSelectionInTableView(ZEVTableView&)
{
    // Unlike the other commands here, this one always uses the Now cursor's item viewer, whatever
    // cursor is active.
    surLObjet(space_, space_.nowCurseur(), rightItem(), &ZEVItemViewer::userRecallIconForItem);
}

// Pasting into the panel is refused with a beep every time.
void ZEVIconClass::paste(ZEVTableView&) { Sound::shared().beep(); }

// ---------------------------------------------------------------------------------------------
// The row menu

QMenu* ZEVIconClass::updateRowMenu(QMenu* menu, ZEVTableView& table, const ZEVTableElement& e)
{
    // The base rows menu is updated first. A row with no Object still gets that update but returns
    // no menu.
    ZEVRowsClass::updateRowMenu(menu, table, e);
    KELI* x = e.item;
    if (!x)
        return nullptr;
    // The id is recorded before the menu is built; setHeaderPicture's thumbnail request tests it
    // later.
    rightMenuId_ = x->idInt();
    ZEVRowMenuState s =
        ZEVRowMenuStateForItem(space_, *this, x, isItemActif(x), isItemActifNow(x), legosForItem(x, tlContexte_));
    // Both duplicate flags come from the same single test on the Object.
    s.duplicateTo = s.duplicateToSpace = ZEVFrontClass::siDuplicateToForItem(x);
    QMenu* m = ZEVRowMenuForItem(space_, *menus_, table, x, s);
    if (QAction* header = ZEVMenuItemWithTag(m, ZEVRowTagHeader))
        setHeaderPicture(header, x);
    if (ZEVFrontViewerServices* f = space_.frontViewer())
        f->majImageForEditionMenu2(m);
    return m;
}

void ZEVIconClass::setHeaderPicture(QAction* header, KELI* x)
{
    // The header first gets a type icon. For a file, the icon word is taken from
    // iconWordForFileItem, and for any other type the Object's own icon word is used.
    const std::string type = itemTypeForItem(x).value_or("");
    const QString word = QString::fromStdString(itemIconForItem(x).value_or(""));
    header->setIcon(iconForFileType(
        iconTypeForItem(nullptr, QString::fromStdString(type), type == "file" ? iconWordForFileItem(x, word) : word)));
    // A person's header shows the person viewer's image at the pixel size the header asks for; the
    // viewer is created by class name if needed. A null image keeps the type icon, and persons
    // stop here.
    if (type == "ABPerson") {
        auto* pv = dynamic_cast<ZEVPersonViewerServices*>(
            space_.creerViewerForEntityClassName("ZEVPersonViewer", KELENTITY_PERSON_VIEWER));
        const QIcon picture = ZEVMenuHeaderIconMadeAt([&](const QSize& pixels) {
            return pv && pv->personClass() ? pv->personClass()->imageForItem(x, x->channelInt(), pixels) : QImage();
        });
        if (!picture.isNull())
            header->setIcon(picture);
        return;
    }
    if (type != "file" && type != "http")
        return;
    // The Object's own Channel keeps its file: rows come from every Channel.
    ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(x->channelInt());
    const QString path = store ? store->fileUrlForItem(x) : QString();
    const QString ext = QFileInfo(path).suffix().toLower();
    // A saved page shows as its type: its picture would be the page's source.
    if (path.isEmpty() || !QFileInfo::exists(path) || (type == "http" && (ext == "html" || ext == "htm")))
        return;
    // A file's header takes the file's own icon before the thumbnail is requested; a web link
    // keeps its type icon.
    if (type == "file")
        header->setIcon(iconForFile(path));
    const KELId id = x->idInt();
    // The request's test holds only while rightMenuId_ is still this Object's id, so opening
    // another row's menu in between stops an earlier thumbnail from being kept.
    ZEVRequestHeaderThumbnail(header, path, [this, id] { return rightMenuId_ == id; });
}

} // namespace tallomer
