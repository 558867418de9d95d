// The row and interval menus of the front's two lists: built once, their items found by tag, and
// titled, enabled, checked and pictured for the row right-clicked.

#include "inspectors/ZEVFrontClass.h"

#include "look/KELSharedResources.h"
#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/core/ZEVInspectMenus.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "services/ZEVInspectorServices.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "objects/viewer/ZEVItemViewerHost.h"
#include "platform/MenuText.h"
#include "platform/NameText.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVPersonServices.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"

#include <QAction>
#include <QFileInfo>
#include <QPixmap>

namespace tallomer {

namespace {

const QString kIndent = QStringLiteral("     ");

// Returns the item data of the item's own channel when it has a nonzero channel and that channel
// resolves to a store. A null item, channel 0 or an unresolved channel falls back to
// ZEVItemData::Current(), so callers always get a store to ask.
ZEVItemData& storeOf(KELI* item)
{
    if (item && item->channelInt() != 0)
        if (ZEVItemData* own = ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt()))
            return *own;
    return ZEVItemData::Current();
}

// A title between quotes, as an item text shows it whole; one written right to left keeps the
// quotes and the words around it in their places.
QString quoted(const QString& t) { return QStringLiteral("\"%1\"").arg(isolatedName(menuText(t))); }

} // namespace

// Used for the header of an Object row and for each half of a pair's header, so each quoted title
// stays within 24 characters and a pair's header within about twice that.
QString ZEVFrontClass::menuTitle(const QString& title)
{
    // Counted as a person counts characters: a cut never parts a letter from its accent.
    return firstCharacters(title, 24);
}

// True only when the refused bit is clear and the type is exactly "file". An "http" item never
// enables Show Original, whatever its options. updateHandleItems passes the item's base bits as
// the options.
bool ZEVFrontClass::enableShowOriginal(std::uint64_t options, const QString& type)
{
    return !(options & ZEVOPTION_MASK_SHOW_ORIGINAL_REFUSED) && type == QLatin1String("file");
}

// Looks the action up by its tag in the built menu. Below, only Handle and Open With are checked
// for null, so the menus built in menus() must hold every other tag these methods name.
QAction* ZEVFrontClass::menuItem(QMenu* menu, long tag) const { return ZEVMenuItemWithTag(menu, tag); }

// ---- building -----------------------------------------------------------------------------------

ZEVInspectMenus& ZEVFrontClass::menus()
{
    // Built on the first call and kept in menus_. Every later call returns the same menus, which
    // each right-click only retitles, rechecks and re-enables.
    if (!menus_) {
        ZEVInspectNouns nouns{QStringLiteral("Object"), QStringLiteral("Objects"), QStringLiteral("Object"),
                              QStringLiteral("Objects"), QString(), true};
        // findInChannels matches findInChannelsInTableView. updateRowMenu looks up a child action
        // named copyDurations and toggles it without a null check, which is why copyDurations is
        // asked for here.
        ZEVRowMenuShape shape;
        shape.findInChannels = true;
        shape.linkItems = false;
        shape.copyDurations = true;
        menus_ = std::make_unique<ZEVInspectMenus>(nouns, shape);
        // The interval the menu was opened on, woken again by id: the list's selected interval may
        // be cleared meanwhile (a selection of several rows rewritten as the menu closes), and one
        // forgotten meanwhile is simply gone.
        menus_->onDeleteLego = [this](KELId legoId, ZEVTableView& table) {
            // Resolved against the space's timeline cursor. A null result means the interval is
            // forgotten and nothing happens; deleteLego then makes its own checks on forgotten
            // state and the active cursor.
            if (KELI* lego = KELServeurDeLiens::LienForInt(legoId, space_.tlCurseur()))
                deleteLego(lego, table);
        };
    }
    return *menus_;
}

// ---- the parts every row menu shares -----------------------------------------------------------

void ZEVFrontClass::updateHandleItems(QMenu* menu, KELI* item)
{
    // No item gives options 0: the handle gets the image for 0, and Show Original is disabled by
    // the null check below rather than by these bits.
    const std::uint64_t o = item ? std::uint64_t(item->baseInt()) : 0;
    if (QAction* h = menuItem(menu, ZEVRowTagHandle)) {
        h->setIcon(QIcon(ZEVHolderImage(o, space_.host().sharedResources())));
    }
    // Each transfer item is enabled by its own per-item test. With a null item these tests alone
    // decide, as nothing here checks for null first.
    menuItem(menu, ZEVRowTagMoveTo)->setEnabled(siMoveToForItem(item));
    menuItem(menu, ZEVRowTagMoveToSpace)->setEnabled(siMoveToSpaceForItem(item));
    menuItem(menu, ZEVRowTagCopyTo)->setEnabled(siCopyToForItem(item));
    menuItem(menu, ZEVRowTagCopyToSpace)->setEnabled(siCopyToSpaceForItem(item));
    menuItem(menu, ZEVRowTagDuplicateTo)->setEnabled(siDuplicateToForItem(item));
    menuItem(menu, ZEVRowTagDuplicateToSpace)->setEnabled(siDuplicateToForItem(item));
    menuItem(menu, ZEVRowTagShowOriginal)->setEnabled(item && enableShowOriginal(o, typeForItem(item)));
    // The Open With submenu is cleared and refilled on every right-click, so entries for the
    // previously clicked row never linger. It is disabled when there is no item or the host added
    // nothing.
    if (QAction* ow = menuItem(menu, ZEVRowTagOpenWith); ow && ow->menu()) {
        ow->menu()->clear();
        if (ZEVItemViewerHost* host = ZEVItemViewer::Host(); host && item)
            host->fillOpenWithForItems(ow->menu(), {item});
        ow->setEnabled(item && !ow->menu()->isEmpty());
    }
}

void ZEVFrontClass::updateHeaderImage(KELI* item)
{
    // Works on the row menu already built. A missing header action or a null item leaves the
    // header's icon as it was.
    QAction* header = menuItem(menus().builtRowMenu(), ZEVRowTagHeader);
    if (!header || !item)
        return;
    ZEVItemViewerHost* host = ZEVItemViewer::Host();
    // The viewer host's icon for the item when a host exists, else an icon chosen from the item's
    // file type. Later steps may replace this.
    const QIcon typeIcon = host ? host->iconForItem(item) : iconForFileType(itemIconForItem(item));
    header->setIcon(typeIcon);
    const QString type = typeForItem(item);
    if (type == QLatin1String("ABPerson")) {
        // Each lookup in this chain may come back null. A missing viewer, controller or person
        // service yields an empty QImage, so the type icon stays.
        ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
        ZEVSpaceForObjectViews* views = viewer ? viewer->spaceController() : nullptr;
        ZEVPersonServices* persons = views ? views->personClass() : nullptr;
        const QIcon picture = ZEVMenuHeaderIconMadeAt([&](const QSize& pixels) {
            return persons ? persons->imageForItem(item, item->channelInt(), pixels) : QImage();
        });
        if (!picture.isNull())
            header->setIcon(picture);
        // A person gets its picture or its type icon, never a file thumbnail.
        return;
    }
    // Only "file" and "http" items go on to a file icon or a thumbnail; any other type keeps the
    // type icon.
    if (type != QLatin1String("file") && type != QLatin1String("http"))
        return;
    const QString path = storeOf(item).fileUrlForItem(item);
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lowercased first, so a web item at "page.HTML" gives "html" and keeps its type
    // icon with no thumbnail.
    if (type == QLatin1String("http") && (suffix == QLatin1String("html") || suffix == QLatin1String("htm")))
        return;
    // A file present on disk shows its own file icon at once, before any thumbnail arrives.
    if (type == QLatin1String("file") && QFileInfo::exists(path))
        header->setIcon(iconForFile(path));
    // The picture comes later; it is shown only while the menu still names that Object.
    const KELId id = item->idInt();
    ZEVRequestHeaderThumbnail(header, path, [this, id] { return rightMenuItem_ && rightMenuItem_->idInt() == id; });
}

// Runs last for both kinds of row, after the menu's texts are set, so the mode marks and edition
// images are laid over them.
void ZEVFrontClass::endRowMenu(QMenu* menu, const QString& filterTitle)
{
    QAction* icon = menuItem(menu, ZEVRowTagIcon);
    QAction* title = menuItem(menu, ZEVRowTagTitle);
    QAction* link = menuItem(menu, ZEVRowTagLink);
    QAction* filter = menuItem(menu, ZEVRowTagFilter);
    // The plain title is set first. It is what stays when the mode lies outside the Icons-to-Links
    // range and the branch below does not run.
    filter->setText(filterTitle);
    const int mode = front_.frontMode();
    if (mode >= ZEVFrontModeIcons && mode <= ZEVFrontModeLinks) {
        const KELSharedResources& r = space_.host().sharedResources();
        struct Entry {
            QAction* item;
            int mode;
            QString word;
            const QPixmap* image;
        };
        const Entry entries[] = {{icon, ZEVFrontModeIcons, QStringLiteral("Icon"), &r.iconImage()},
                                 {title, ZEVFrontModeTitles, QStringLiteral("Title"), &r.titleImage()},
                                 {link, ZEVFrontModeLinks, QStringLiteral("Link"), &r.linkImage()}};
        // The item of the mode carries its image and stands out; the others are indented.
        for (const Entry& e : entries) {
            // In titles mode, for instance, Title reads "Title" with the title image, while Icon
            // reads "     Icon" and Link reads "     Link", both with no image.
            e.item->setText(e.mode == mode ? e.word : kIndent + e.word);
            e.item->setIcon(e.mode == mode ? QIcon(*e.image) : QIcon());
        }
        // Filter follows the same rule: its image only in filter mode, otherwise no image and the
        // indented text, such as "     Filter" or "     Filter "x"".
        if (mode == ZEVFrontModeFilters) {
            filter->setIcon(QIcon(r.filterImage()));
        } else {
            filter->setIcon(QIcon());
            filter->setText(kIndent + filterTitle);
        }
    }
    // Called for every mode, after the mode marks are placed.
    front_.majImageForEditionMenu2(menu);
}

// ---- the row menus ------------------------------------------------------------------------------

QMenu* ZEVFrontClass::updateRowMenu(QMenu*, ZEVTableView& table, const ZEVTableElement& e)
{
    // One menu per table. menuTable_ records which list was right-clicked, for the actions run
    // from the menu.
    QMenu* m = menus().rowMenuFor(table);
    menuTable_ = &table;
    KELICurseur* actif = space_.actifCurseur();
    // When the active cursor already is the now cursor, Recall Now is hidden on both kinds of row,
    // since plain Recall acts at that same cursor.
    const bool nowActif = actif && actif == space_.nowCurseur();
    ZEVSelections& s = space_.selections();
    ZEVItemViewerHost* host = ZEVItemViewer::Host();
    // The duration text comes from the viewer host when there is one, else from the space. It is
    // appended to Recall and Recall Now.
    const QString duration = host ? host->durationString() : space_.durationString();

    // Present rows enable only Release and Forget, which name the noun. Absent rows enable only
    // Recall and Retain, with Recall also carrying the duration. For an absent Object the menu
    // reads "Recall Object" plus the duration, "Retain Object", "Release" and "Forget".
    auto timeActions = [&](bool present, const QString& noun) {
        menuItem(m, ZEVRowTagRecall)->setText(present ? QStringLiteral("Recall") : QStringLiteral("Recall %1%2").arg(noun, duration));
        menuItem(m, ZEVRowTagRetain)->setText(present ? QStringLiteral("Retain") : QStringLiteral("Retain %1").arg(noun));
        menuItem(m, ZEVRowTagRelease)->setText(present ? QStringLiteral("Release %1").arg(noun) : QStringLiteral("Release"));
        menuItem(m, ZEVRowTagForget)->setText(present ? QStringLiteral("Forget %1").arg(noun) : QStringLiteral("Forget"));
        menuItem(m, ZEVRowTagRecall)->setEnabled(!present);
        menuItem(m, ZEVRowTagRetain)->setEnabled(!present);
        menuItem(m, ZEVRowTagRelease)->setEnabled(present);
        menuItem(m, ZEVRowTagForget)->setEnabled(present);
    };

    if (e.item) {
        KELI* item = e.item;
        // An Object row clears the pair and sets the column to -1, so rightSideItem returns this
        // Object for every action.
        rightMenuItem_ = item;
        rightMenuLink_ = nullptr;
        rightColumn_ = -1;
        const bool present = isItemActif(item);
        updateHandleItems(m, item);
        menuItem(m, ZEVRowTagHandle)->setText(QStringLiteral("Handle"));
        menuItem(m, ZEVRowTagOpenWith)->setText(QStringLiteral("Open With"));
        menuItem(m, ZEVRowTagHeader)->setText(quoted(menuTitle(titleForItem(item))));
        updateHeaderImage(item);
        QAction* recallNow = menuItem(m, ZEVRowTagRecallNow);
        recallNow->setText(QStringLiteral("Recall Object Now%1").arg(duration));
        // Hidden when the now cursor is active or the Object is already present now.
        recallNow->setVisible(!nowActif && !isItemActifNow(item));
        timeActions(present, QStringLiteral("Object"));
        // The checks mirror the Object's current icon, title, node and filter selections, which
        // toggleSelection and selectFilterInTableView flip.
        menuItem(m, ZEVRowTagIcon)->setChecked(s.isIconSelectedForItem(item));
        menuItem(m, ZEVRowTagTitle)->setChecked(s.isTitleSelectedForItem(item));
        menuItem(m, ZEVRowTagLink)->setChecked(s.isNodeSelectedForItem(item));
        menuItem(m, ZEVRowTagFilter)->setChecked(s.isFilterSelectedForItem(item));
        menuItem(m, ZEVRowTagDuration)->setText(durationStringForLegos(iconLegosForItem(item)));
        m->findChild<QAction*>(QStringLiteral("copyDurations"))->setEnabled(true);
        endRowMenu(m, QStringLiteral("Filter"));
        return m;
    }
    // A row holding neither an Object nor a pair gets no menu.
    if (!e.pair)
        return nullptr;
    KELI* parent = e.pair->parentItem();
    KELI* enfant = e.pair->enfantItem();
    // In a pair row, the right-clicked column chooses the side that Handle, Open With, Filter and
    // Show Original act on.
    rightMenuItem_ = nullptr;
    rightMenuLink_ = e.pair;
    rightColumn_ = table.rightSelectedColumn();
    const QString pt = menuTitle(titleForItem(parent));
    const QString et = menuTitle(titleForItem(enfant));
    // Presence at the active cursor drives the time actions; presence at the now cursor drives
    // only Recall Now.
    const bool present = isLinkActif(e.pair, actif);
    const bool presentNow = isLinkActif(e.pair, space_.nowCurseur());
    menuItem(m, ZEVRowTagHeader)->setText(quoted(pt) + QStringLiteral(" \u2013 ") + quoted(et));
    // The icon is cleared because the same menu may still hold the last Object row's icon or
    // thumbnail.
    menuItem(m, ZEVRowTagHeader)->setIcon(QIcon());
    QAction* recallNow = menuItem(m, ZEVRowTagRecallNow);
    recallNow->setText(QStringLiteral("Recall Link Now%1").arg(duration));
    recallNow->setVisible(!nowActif && !presentNow);
    timeActions(present, QStringLiteral("Link"));
    // The side the clicked column designates.
    KELI* side = rightSideItem();
    const QString t = quoted(side == enfant ? et : pt);
    updateHandleItems(m, side);
    menuItem(m, ZEVRowTagOpenWith)->setText(QStringLiteral("Open %1 With").arg(t));
    menuItem(m, ZEVRowTagHandle)->setText(QStringLiteral("Handle %1").arg(t));
    // With no side Object, the Filter check is left as the previous row set it.
    if (side)
        menuItem(m, ZEVRowTagFilter)->setChecked(s.isFilterSelectedForItem(side));
    // Checked only when both ends are selected. This matches toggleSelection, which deselects the
    // pair's ends only when both are already selected.
    menuItem(m, ZEVRowTagIcon)->setChecked(parent && enfant && s.isIconSelectedForItem(parent) && s.isIconSelectedForItem(enfant));
    menuItem(m, ZEVRowTagTitle)->setChecked(parent && enfant && s.isTitleSelectedForItem(parent) &&
                                       s.isTitleSelectedForItem(enfant));
    menuItem(m, ZEVRowTagLink)->setChecked(true);
    std::vector<KELI*> legos;
    // The row is searched for by element equality to collect its legos. If the row is not found,
    // the duration is that of an empty list.
    for (int r = 0; r < table.numberOfRows(); ++r)
        if (const ZEVTableElement* x = table.element(r); x && *x == e) {
            legos = legosForRow(table, r);
            break;
        }
    menuItem(m, ZEVRowTagDuration)->setText(durationStringForLegos(legos));
    // What a pair's durations would report is not settled: the item stays off for links.
    m->findChild<QAction*>(QStringLiteral("copyDurations"))->setEnabled(false);
    endRowMenu(m, QStringLiteral("Filter %1").arg(t));
    return m;
}

// A null lego gives no menu. In the Objects list, the count of live intervals is passed to the
// shared menu, and deleteLego removes the whole Object when that count is 1. In the links list,
// the count is 0 and the delete item is retitled.
QMenu* ZEVFrontClass::updateLegoMenu(QMenu*, ZEVTableView& table, KELI* lego)
{
    if (!lego)
        return nullptr;
    menuTable_ = &table;
    const bool items = siItemList(table);
    QMenu* m = menus().legoMenu(table, lego, items ? liveIconLinkCount(lego->enfantInt()) : 0);
    if (!items)
        menuItem(m, ZEVRowTagDeleteLego)->setText(QStringLiteral("Delete Link Interval"));
    return m;
}

} // namespace tallomer
