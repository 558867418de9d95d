#include "desk/viewer/ZEVImportLookups.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVDeskIds.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/files/DiskSyncBatch.h"
#include "platform/files/RecordFile.h"
#include "runtime/Log.h"
#include "services/ZEVItemViewForDesks.h"
#include "services/ZEVItemViewerForDesks.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVSpaceForDeskViewers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tallomer {

namespace {
// What a new Object's making wrote outside the link base: its records and its own folder in the
// store. The file its record names may be the user's, in the drop folder say, and stays.
void forgetMadeOutside(KELId id)
{
    ZEVItemData& store = ZEVItemData::Current();
    store.forgetRecordsOfItem(id);
    if (const QString folder = store.itemDropFolder(id); QFileInfo(folder).isDir())
        QDir(folder).removeRecursively();
}

void toCurrentChannel(ZEVDeskViewer& desk, KELI* item)
{
    if (ZEVSpaceForDeskViewers* space = desk.space())
        item->setChannelInt(space->identityInt());
}

// The Object of that id woken at the desk's cursor and given the current Channel; nullptr when
// there is none.
KELI* objectWithId(ZEVDeskViewer& desk, KELId id)
{
    KELI* item = id ? KELServeurDeLiens::LienForInt(id, desk.curseur()) : nullptr;
    if (!item || item->relationInt() != KELRELATION_ITEM)
        return nullptr;
    toCurrentChannel(desk, item);
    return item;
}

// The Object whose damaged record was written anew: its icon, drawn at start without what it
// stands for, is drawn again.
KELI* recoveredObject(ZEVDeskViewer& desk, KELId id)
{
    KELI* item = objectWithId(desk, id);
    if (ZEVItemViewForDesks* view = item ? desk.itemViewForItem(item) : nullptr)
        view->updateImage();
    return item;
}
} // namespace

ZEVImportLookups::GoneAlert ZEVImportLookups::goneAlert(const QStringList& gone, const QString& whyOne,
                                                      const QString& whyMany)
{
    constexpr qsizetype kLines = 12;
    QStringList lines;
    for (qsizetype i = 0; i < gone.size() && i < kLines; ++i)
        lines << QStringLiteral("\u201c%1\u201d").arg(gone[i]);
    if (gone.size() > kLines)
        lines << QStringLiteral("And %1 more.").arg(gone.size() - kLines);
    const bool one = gone.size() == 1;
    return {one ? QStringLiteral("\u201c%1\u201d was not added.").arg(QFileInfo(gone.front()).fileName())
                : QStringLiteral("%1 files were not added.").arg(gone.size()),
            (one ? whyOne : whyMany) + u'\n' + lines.join(u'\n')};
}

KELI* ZEVImportLookups::objectWithUid(ZEVDeskViewer& desk, const QString& uid)
{
    if (uid.isEmpty())
        return nullptr;
    return objectWithId(desk, ZEVItemData::Current().itemNumberWithUid(uid));
}

KELI* ZEVImportLookups::webObject(ZEVDeskViewer& desk, const QString& url)
{
    if (KELI* item = objectWithUid(desk, url))
        return item;
    return url.isEmpty() ? nullptr : recoveredObject(desk, ZEVItemData::Current().recoverDamagedWebRecord(url));
}

KELI* ZEVImportLookups::personObject(ZEVDeskViewer& desk, const QString& uid)
{
    if (KELI* item = objectWithUid(desk, uid))
        return item;
    return uid.isEmpty() ? nullptr : recoveredObject(desk, ZEVItemData::Current().recoverDamagedPersonRecord(uid));
}

KELI* ZEVImportLookups::messageObject(ZEVDeskViewer& desk, const QCborMap& fields, const QByteArray& bytes)
{
    const QString uid = recordString(fields, QStringLiteral("uid"));
    if (KELI* item = objectWithUid(desk, uid))
        return item;
    return uid.isEmpty() ? nullptr
                         : recoveredObject(desk, ZEVItemData::Current().recoverDamagedMessageRecord(fields, bytes));
}

KELI* ZEVImportLookups::zevpObject(ZEVDeskViewer& desk, const QString& uid, const QImage& image)
{
    if (KELI* item = objectWithUid(desk, uid))
        return item;
    return uid.isEmpty() ? nullptr : recoveredObject(desk, ZEVItemData::Current().recoverDamagedZevpRecord(uid, image));
}

KELI* ZEVImportLookups::fileObject(ZEVDeskViewer& desk, const QString& path, Found* how)
{
    *how = Found::None;
    ZEVItemData& store = ZEVItemData::Current();
    KELI* item = nullptr;
    if (const KELId web = store.itemNumberWithWeblocPath(path)) {
        // The web location file a Copy wrote for a web Object stands for that Object; its
        // records stay as they are.
        item = KELServeurDeLiens::LienForInt(web, desk.curseur());
        if (item && item->relationInt() == KELRELATION_ITEM) {
            toCurrentChannel(desk, item);
            *how = Found::ByUid;
            return item;
        }
        item = nullptr;
    }
    if (KELI* byUid = objectWithUid(desk, ZEVItemData::UidForURL(path))) {
        store.updateFilePathWithItem(byUid, path);
        item = byUid;
        *how = Found::ByUid;
    } else if (const KELId byPath = store.itemNumberWithPath(path)) {
        item = KELServeurDeLiens::LienForInt(byPath, desk.curseur());
        if (item && item->relationInt() == KELRELATION_ITEM) {
            store.updateFileUidWithItem(item, path);
            toCurrentChannel(desk, item);
            *how = Found::ByPath;
        } else {
            item = nullptr;
        }
    } else if (KELI* recovered = recoveredObject(desk, store.recoverDamagedFileRecord(path))) {
        item = recovered;
        *how = Found::ByPath;
    }
    return item;
}

QString ZEVImportLookups::fileTitle(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QDir::cleanPath(path) : name;
}

KELI* ZEVImportLookups::creerWithRecord(ZEVDeskViewer& desk, const QString& title, const char* type,
                                        const QString& icon, ZEVItemOption options,
                                        const std::function<bool(KELI* item)>& writeOutside)
{
    ZEVItemClass* factory = desk.itemClass();
    ZEVSpaceForDeskViewers* space = desk.space();
    if (!factory || !space)
        return nullptr;
    KELI* item = nullptr;
    {
        // The Object is committed after its record is written, never before: inside a lot (many
        // things dropped at once) that is the lot's one commit. Refused, it takes along what was
        // made for the Object outside the link base, and nothing names the Object any more.
        const KELServeurDeLiens::Acte acte(0);
        item = factory->creerItemWithRecord(space->identityInt(), title.toStdString(), type, icon.toStdString(),
                                            options, writeOutside);
        if (item)
            acte.siRefuse([id = item->idInt()] {
                logFormat("ZEVDeskViewer: Object %lu was not stored", static_cast<unsigned long>(id));
                forgetMadeOutside(id);
            });
    }
    if (!item || KELServeurDeLiens::Perdu(item)) {
        logFormat("ZEVDeskViewer: no Object was made for %s", qUtf8Printable(title));
        return nullptr;
    }
    return item;
}

bool ZEVImportLookups::asOneLot(ZEVItemSet& set, const std::function<void()>& add)
{
    const std::uint64_t refusees = KELServeurDeLiens::EcrituresRefusees();
    {
        // One commit for them all, their records brought to the disk together just before it: a
        // commit and two disk waits for each thing made held the window seconds long for a few
        // hundred. The records go first, so that no stored Object ever lacks its own.
        const KELServeurDeLiens::Acte acte(0);
        DiskSyncBatch disk;
        add();
        if (const FileResult synced = disk.finish(); !synced)
            ZEVItemDataChannels::ReportStoreError(synced);
    }
    if (KELServeurDeLiens::EcrituresRefusees() == refusees)
        return true;
    ZEVItemSet kept;
    for (KELI* item : set.items())
        if (!KELServeurDeLiens::Perdu(item))
            kept.insert(item);
    set = std::move(kept);
    return false;
}

void ZEVImportLookups::takeBack(ZEVDeskViewer& desk, KELI* item)
{
    if (!item)
        return;
    logFormat("ZEVDeskViewer: Object %lu was not placed and is taken back", static_cast<unsigned long>(item->idInt()));
    forgetMadeOutside(item->idInt());
    if (ZEVItemClass* factory = desk.itemClass())
        factory->eraseNewItem(item);
}

bool ZEVImportLookups::madeFileRecord(const QString& file, const QUrl& httpURL, KELI* item)
{
    if (file.isEmpty())
        return false;
    if (ZEVItemData::Current().createFileURL(file, httpURL, item))
        return true;
    removeMadeFile(file, item);
    return false;
}

void ZEVImportLookups::removeMadeFile(const QString& file, KELI* item)
{
    if (file.isEmpty() || !item)
        return;
    const QString folder = ZEVItemData::Current().itemDropFolder(item->idInt());
    const QFileInfo made(file);
    // A text with attachments is made as a bundle, a folder of its own in the Object's: it goes
    // whole. A folder anywhere else was not made here.
    if (made.isDir() && !made.isSymLink() && QDir::cleanPath(made.absolutePath()) == QDir::cleanPath(folder))
        QDir(file).removeRecursively();
    else
        QFile::remove(file);
    QDir().rmdir(folder);
}

bool ZEVImportLookups::startDownload(KELI* item, const QUrl& url, const DownloadStarter& starter)
{
    ZEVItemData& store = ZEVItemData::Current();
    if (!item || store.isNone())
        return false;
    store.addLoadingItemNum(item->idInt());
    const QString folder = store.files().ensureItemDropFolder(item->idInt());
    if (folder.isEmpty()) {
        // Told once, by the alert of the folder that could not be made. Without the error mark the
        // Object would look like a page on its way, and every look at it (a redraw, an open)
        // would try the folder again and raise the same alert again.
        store.delLoadingItemNum(item->idInt());
        addItemOption(item, ZEVOPTION_ERROR);
        store.addFailedItemNum(item->idInt());
        return false;
    }
    if (!starter || !starter(url, item, folder)) {
        store.delLoadingItemNum(item->idInt());
        return false;
    }
    return true;
}

void ZEVImportLookups::linkToSelectedFilters(ZEVDeskViewer& desk, const ZEVItemSet& set)
{
    ZEVSpaceForDeskViewers* space = desk.space();
    ZEVItemViewerForDesks* viewer = desk.itemViewer();
    if (!space || !viewer)
        return;
    for (KELI* filter : space->selectedFilterItems())
        for (KELI* item : set.items())
            viewer->userRecallLinkWithItem(item, filter);
}

void ZEVImportLookups::webObjectForPage(ZEVDeskViewer& desk, const QUrl& httpURL, const QString& title)
{
    const QString key = httpURL.toString(QUrl::FullyEncoded);
    if (!webObject(desk, key))
        creerWithRecord(desk, title, "http", QStringLiteral("webloc"), 0,
                        [&](KELI* page) { return ZEVItemData::Current().createFileHttpWithUid(key, page); });
}

void ZEVImportLookups::selectInFrontMode(ZEVDeskViewer& desk, const std::vector<KELI*>& items)
{
    ZEVSpaceForDeskViewers* space = desk.space();
    if (!space)
        return;
    switch (desk.frontMode()) {
    case ZEVFrontModeIcons:
        space->selectIconForItemSet(items, {});
        break;
    case ZEVFrontModeTitles:
        space->selectTitleForItemSet(items, {});
        break;
    case ZEVFrontModeLinks:
        space->selectNodeForItemSet(items, {});
        break;
    case ZEVFrontModeFilters:
        space->selectFilterForItemSet(items, {});
        break;
    default:
        break;
    }
}

} // namespace tallomer
