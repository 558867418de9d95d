// The Files commands on Objects: presence, removal, the add panel's folder, the finds by holder,
// and the row and lego menus with their commands.

#include "inspectors/files/ZEVFileClass.h"

#include "look/KELSharedResources.h"
#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/data/ZEVItemFileType.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/core/ZEVHolderTest.h"
#include "inspectors/core/ZEVInspectDelete.h"
#include "inspectors/core/ZEVRowMenuForItem.h"
#include "inspectors/core/ZEVRowMenuFill.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/files/ZEVFileViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "objects/viewer/ZEVItemViewerHost.h"
#include "runtime/Log.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

namespace tallomer {

namespace {

// Owner name given to ZEVInspectDeleteItems; it is the same class name that deleteLego looks up in
// the Space.
constexpr const char* kOwner = "ZEVFileViewer";
// Held by the application's folder or lying in the cloud documents folder: no start folder there.
constexpr std::uint64_t kNoPanelFolderBits = 0x8020;

// Uses the data store of the Object's channel. It falls back to the current store when the item is
// null, its channel is 0, or no store exists for that channel.
ZEVItemData& storeOf(KELI* item)
{
    if (item && item->channelInt() != 0)
        if (ZEVItemData* own = ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt()))
            return *own;
    return ZEVItemData::Current();
}

} // namespace

// ---- presence ---------------------------------------------------------------------------------

void ZEVFileClass::releaseFilesForItems(const std::vector<KELI*>& items) { presence_.release(items); }
void ZEVFileClass::recallFilesForItems(const std::vector<KELI*>& items) { presence_.recall(items); }
void ZEVFileClass::recallNowFilesForItems(const std::vector<KELI*>& items) { presence_.recallNow(items); }
void ZEVFileClass::retainFilesForItems(const std::vector<KELI*>& items) { presence_.retain(items); }
void ZEVFileClass::forgetFilesForItems(const std::vector<KELI*>& items) { presence_.forget(items); }

// ---- removal ----------------------------------------------------------------------------------

void ZEVFileClass::deleteFiles(const std::vector<KELI*>& items)
{
    // The row menu forgets an Object erased under it.
    KELI* avantDroit = rightMenuItem();
    // A copy: the removal changes the selections the list may come from.
    for (KELI* item : ZEVInspectDeleteItems(space_, KELRELATION_FILE_VIEWER, std::vector<KELI*>(items), kOwner,
                                            "KELRELATION_FILE_VIEWER")) {
        // The remembered row-menu id is cleared when its Object is deleted, so rightItem returns
        // null from then on.
        if (rightMenuId_ == item->idInt())
            rightMenuId_ = 0;
        // Compared with the pointer read before the deletion, since the deletion may have already
        // dropped it.
        if (avantDroit == item)
            setRightMenuItem(nullptr);
    }
}

void ZEVFileClass::deleteLego(KELI* lego, ZEVTableView& table)
{
    // The Object's only lego: the Object goes, through the Space's Files model.
    ZEVInspectDeleteLego(space_, KELRELATION_FILE_VIEWER, lego, "ZEVFileClass", [this](KELI* item) {
        // The Space's Files viewer's class deletes the Object if that viewer exists, otherwise
        // this class does. Either way deleteFiles runs, so the row-menu state is cleared.
        auto* v = dynamic_cast<ZEVFileViewer*>(space_.viewerForEntityClassName("ZEVFileViewer"));
        (v ? v->fileClass() : *this).deleteFiles({item});
    });
    // Repaints right away, since the lego's row may have just disappeared.
    table.viewport()->update();
}

// ---- the add panel's folder -------------------------------------------------------------------

QString ZEVFileClass::folderForPath(const QString& path)
{
    // An empty result means "no folder", and openPanelFolderUrlWithItem then moves on to
    // Documents.
    if (path.isEmpty())
        return {};
    // The file system says what the path is: a name without an extension may well be a file.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // For example, an existing /a/b/report.pdf gives /a/b, and an existing folder /a/b gives /a/b
    // itself.
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

QString ZEVFileClass::openPanelFolderUrlWithItem(KELI* item)
{
    // The candidates are the given item, or, when it is null, whatever the front mode currently
    // lists.
    std::vector<KELI*> candidats;
    if (item)
        candidats.push_back(item);
    else if (const auto s = itemsForFrontMode())
        candidats = *s;
    // Only a single candidate can give a start folder. Two candidates fall through, and so does
    // one whose options share any bit with 0x8020, such as 0x8000 or 0x0020 alone.
    if (candidats.size() == 1 && !(std::uint64_t(itemOptions(candidats.front())) & kNoPanelFolderBits)) {
        const QString folder = folderForPath(storeOf(candidats.front()).fileUrlForItem(candidats.front()));
        if (!folder.isEmpty())
            return folder;
    }
    // Fallback order: the Documents folder if Qt reports one that exists as a folder, otherwise
    // the home directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// ---- finds by holder --------------------------------------------------------------------------

void ZEVFileClass::findHeldWithModifiers(int holder, Qt::KeyboardModifiers mods)
{
    // The keyboard modifiers pick the selection operation that the chosen find applies.
    const int operation = operationForModifiers(mods);
    switch (holder) {
    case HeldByZev:
        selectZevHeldItemsWithOperation(operation);
        break;
    case HeldBySystem:
        selectMacHeldItemsWithOperation(operation);
        break;
    case HeldExternally:
        selectExtHeldItemsWithOperation(operation);
        break;
    default:
        // An unknown holder returns here, so no history entry is added for it.
        return;
    }
    space_.addToHistory();
}

// ---- the row commands -------------------------------------------------------------------------

KELI* ZEVFileClass::rightItem() const
{
    // Zero means no row menu has been opened yet, or its Object was deleted.
    if (!rightMenuId_)
        return nullptr;
    // Found again by id: an Object removed while its menu was open is forgotten, and left alone.
    KELI* item = KELServeurDeLiens::LienForInt(rightMenuId_, KELServeurDeLiens::CurseurGlobal());
    // A forgotten Object counts as missing, so every row command below then does nothing.
    return deskmodel::siOublie(item) ? nullptr : item;
}

void ZEVFileClass::openSelectionInTableView(ZEVTableView&)
{
    KELI* item = rightItem();
    // Opening needs both the menu's Object and an item viewer for the active cursor; if either is
    // missing, nothing happens.
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
    if (item && viewer)
        viewer->userOpenItem(item, false);
}

void ZEVFileClass::showOriginalInTableView(ZEVTableView&)
{
    KELI* item = rightItem();
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
    if (item && viewer)
        viewer->userShowOriginalForItem(item);
}

void ZEVFileClass::moveToInTableView(ZEVTableView&)
{
    // The shared front class may be absent; the move is then skipped without any message. The
    // three commands that follow behave the same way.
    if (KELI* item = rightItem(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->moveToForItems({item});
}

void ZEVFileClass::moveToSpaceInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->moveToSpaceForItems({item});
}

void ZEVFileClass::copyToInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->copyToForItems({item});
}

void ZEVFileClass::copyToSpaceInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem(); item && ZEVFrontClass::shared())
        ZEVFrontClass::shared()->copyToSpaceForItems({item});
}

void ZEVFileClass::releaseSelectionInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem())
        releaseFilesForItems({item});
}

void ZEVFileClass::recallNowSelectionInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem())
        recallNowFilesForItems({item});
}

void ZEVFileClass::recallSelectionInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem())
        recallFilesForItems({item});
}

void ZEVFileClass::forgetSelectionInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem())
        forgetFilesForItems({item});
}

void ZEVFileClass::retainSelectionInTableView(ZEVTableView&)
{
    if (KELI* item = rightItem())
        retainFilesForItems({item});
}

// ---- the menus --------------------------------------------------------------------------------

QMenu* ZEVFileClass::updateRowMenu(QMenu* menu, ZEVTableView& table, const ZEVTableElement& e)
{
    // The base class updates the menu first; the Files menu built below is returned in place of
    // the menu passed in.
    ZEVRowsClass::updateRowMenu(menu, table, e);
    KELI* x = e.item;
    if (!x)
        return nullptr;
    // Remembered by id, not by pointer, so the row commands and the thumbnail check can find the
    // Object again later.
    rightMenuId_ = x->idInt();
    KELICurseur* actif = space_.actifCurseur();
    const QString type = QString::fromStdString(itemTypeForItem(x).value_or(std::string()));
    // The two flags say whether the Object has a lego at the active cursor and at the now cursor.
    QMenu* m = ZEVRowMenuForItem(space_, *this, *menus_, table, x, presence_.legoAt(x, actif) != nullptr,
                                 presence_.legoAt(x, space_.nowCurseur()) != nullptr, legosForItem(x, tlContexte_));
    // The header's picture: the file's thumbnail when it comes, its icon meanwhile, else its type's.
    if (QAction* header = ZEVMenuItemWithTag(m, ZEVRowTagHeader)) {
        header->setIcon(iconForFileType(
            iconWordForFileItem(x, QString::fromStdString(itemIconForItem(x).value_or(std::string())))));
        // Only Objects of type "file" have a path. Any other type keeps the icon chosen from its
        // type.
        const QString path = type == QLatin1String("file") ? storeOf(x).fileUrlForItem(x) : QString();
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            header->setIcon(iconForFile(path));
            const KELId id = x->idInt();
            // The check compares the remembered id with this Object's id. It turns false once
            // another row's menu opens or the Object is deleted.
            ZEVRequestHeaderThumbnail(header, path, [this, id] { return rightMenuId_ == id; });
        }
    }
    if (ZEVFrontViewerServices* f = space_.frontViewer())
        f->majImageForEditionMenu2(m);
    return m;
}

QMenu* ZEVFileClass::updateLegoMenu(QMenu*, ZEVTableView& table, KELI* lego)
{
    if (!lego)
        return nullptr;
    // The lego menu receives the live link count of the lego's child in the Files relation.
    return menus_->legoMenu(table, lego, ZEVLiveLinkCount(lego->enfantInt(), KELRELATION_FILE_VIEWER));
}

} // namespace tallomer
