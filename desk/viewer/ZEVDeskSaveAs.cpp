#include "desk/viewer/ZEVDeskSaveAs.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVDeskIds.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewRegistry.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/files/DiskSyncBatch.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/OutsideNames.h"
#include "platform/NameText.h"
#include "runtime/Log.h"
#include "runtime/TurnBudget.h"
#include "services/ZEVSpaceForDeskViewers.h"
#include "space/desk/ZEVDeskGeometry.h"
#include "widgets/ZEVAlert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <sys/stat.h>

namespace tallomer {

namespace {
constexpr char kImportRest[] = "importRest";
} // namespace

ZEVDeskSaveAs::ZEVDeskSaveAs(Space& space, std::unique_ptr<DirectoryWatch> watch)
    : space_(space), watch_(std::move(watch))
{
    watch_->onScan = [this] { receiveFilesForURL(watch_->path()); };
}

void ZEVDeskSaveAs::startToListen()
{
    // Files put into the folder while the program was not running become Objects now.
    receiveFilesForURL(watch_->path());
}

bool ZEVDeskSaveAs::siPartialName(const QString& name)
{
    static const QLatin1String kPartial[] = {QLatin1String("download"), QLatin1String("part"),
                                             QLatin1String("crdownload"), QLatin1String("partial")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView suffix = QStringView(name).mid(dot + 1);
    return std::any_of(std::begin(kPartial), std::end(kPartial),
                       [&](QLatin1String s) { return suffix.compare(s, Qt::CaseInsensitive) == 0; });
}

QString ZEVDeskSaveAs::whyLinkLeadsNowhere(const QByteArray& path)
{
    struct stat own {};
    if (::lstat(path.constData(), &own) != 0 || !S_ISLNK(own.st_mode))
        return QString();
    struct stat target {};
    if (::stat(path.constData(), &target) == 0)
        return QString();
    const int error = errno;
    const QString name = QFileInfo(QFile::decodeName(path)).fileName();
    return QStringLiteral("\u201c%1\u201d is a link to %2, which cannot be reached (%3): it becomes an Object once "
                          "what it links to is there.")
        .arg(name, QFile::symLinkTarget(QFile::decodeName(path)), qt_error_string(error));
}

bool ZEVDeskSaveAs::unknownEntries(const QString& folder, std::vector<Entry>& out, QString* error,
                                   std::vector<Stuck>* stuck)
{
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    const std::vector<ZEVItemData*> stores = ZEVItemDataChannels::ItemDatas();
    // Every entry at every activation: nothing is made for an entry already known but its uid.
    const bool listed = forEachFolderEntry(
        folder,
        [&](const char* name, const std::optional<FileIdentity>& identity) {
            // Gone meanwhile, or unreadable: nothing to make an Object of.
            if (!identity) {
                // A link the user put there whose target is gone (an unplugged disk, a moved
                // folder) stays there to see: it is said once, and taken once it leads somewhere.
                if (stuck)
                    if (const QString why = whyLinkLeadsNowhere(QFile::encodeName(base) + name); !why.isEmpty())
                        stuck->push_back({base + QFile::decodeName(name), why});
                return;
            }
            // Already an Object somewhere (dropped on a desk, then moved into the folder).
            const QString uid = identity->uid();
            if (std::any_of(stores.begin(), stores.end(),
                            [&](ZEVItemData* s) { return s->itemNumberWithUid(uid) != 0; }))
                return;
            // The file of a deleted Object that could not go to the Trash: let go of, not new.
            if (std::any_of(stores.begin(), stores.end(), [&](ZEVItemData* s) { return s->siLeftFile(uid); }))
                return;
            QString decoded = QFile::decodeName(name);
            if (!identity->fileOrFolder) {
                // Left where it is, under the name it has: nothing of it is read.
                if (stuck)
                    stuck->push_back(
                        {base + decoded,
                         QStringLiteral("\u201c%1\u201d is neither a file nor a folder (a pipe, a socket or a "
                                        "device): it stays where it is and does not become an Object.")
                             .arg(decoded)});
                return;
            }
            if (!isTextName(name)) {
                // No path of ours can name it as it is: it is given a name that can be.
                QString why;
                const auto renamed = textPath(QFile::encodeName(base) + name, &why);
                if (!renamed) {
                    logFormat("ZEVDeskSaveAs: %s", qUtf8Printable(why));
                    if (stuck)
                        stuck->push_back(
                            {base + decoded,
                             QStringLiteral(
                                 "The name of \u201c%1\u201d is not valid UTF-8, and Tallomer could not give "
                                 "it one that is (%2). Rename it, and it will become an Object.")
                                 .arg(decoded, why)});
                    return;
                }
                decoded = QFileInfo(*renamed).fileName();
            }
            if (!siPartialName(decoded))
                out.push_back({base + decoded, decoded});
        },
        error);
    // Taken, and so placed on the desk, in the order a file manager lists them.
    sortByName(out, [](const Entry& e) { return e.name; });
    if (stuck)
        sortByName(*stuck, [](const Stuck& s) { return s.path; });
    return listed;
}

void ZEVDeskSaveAs::receiveFilesForURL(const QString& folder)
{
    const bool dropFolder = QDir::cleanPath(folder) == watch_->path();
    if (dropFolder) {
        // This scan sees what the waiting one would have; the folder may have been made anew.
        watch_->cancelPendingScan();
        watch_->renew();
    }
    // What an earlier scan had still to take is listed again below, if still unknown.
    Scheduler::shared().cancel(this, kImportRest);
    waiting_.clear();
    std::vector<Entry> entries;
    std::vector<Stuck> stuck;
    QString error;
    const bool listed = unknownEntries(folder, entries, &error, &stuck);
    tellStuck(stuck);
    if (!listed) {
        logFormat("ZEVDeskSaveAs Error when get content of folder: %s", qUtf8Printable(folder));
        logFormat("                                              : %s", qUtf8Printable(error));
        return;
    }
    if (entries.empty())
        return;
    waiting_.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    // The files were put in while the folder was bound to this Channel: all of them become its
    // Objects, whichever Channel the user goes to while they are taken.
    channel_ = space_.zevFolderChannelInt();
    importSome();
}

void ZEVDeskSaveAs::importSome()
{
    const KELId channel = channel_;
    ZEVDeskViewer* desk = space_.nowDeskViewer();
    ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(channel);
    if (!desk || !store) {
        logFormat("ZEVDeskSaveAs ERROR: no desk or no store for Channel %llu", (unsigned long long)channel);
        waiting_.clear();
        return;
    }
    const std::uint64_t refusees = KELServeurDeLiens::EcrituresRefusees();
    // Each Object is written to the disk before the next: thousands of files dropped at once
    // would hold the window for as many seconds. They are taken a few at a time, and the window
    // answers, and shows the icons come, in between.
    const TurnBudget turn(kTurnMilliseconds / 1000.0);
    {
        // The turn's Objects are one commit, their records brought to the disk together just
        // before it: a commit and two disk waits for each file held the window seconds long.
        const KELServeurDeLiens::Acte acte(0);
        DiskSyncBatch disk;
        for (int taken = 0; !waiting_.empty() && taken < kMostPerTurn && turn.left();) {
            const Entry entry = std::move(waiting_.front());
            waiting_.pop_front();
            // Moved away or removed since the folder was listed: nothing to make an Object of.
            struct stat own {};
            if (::lstat(QFile::encodeName(entry.path).constData(), &own) != 0)
                continue;
            importEntry(entry, channel, *desk, *store);
            ++taken;
            if (KELServeurDeLiens::EcrituresRefusees() != refusees) {
                // The store takes nothing more (a full disk, told once by its own alert): every
                // other file would meet the same refusal, and the next scan takes them all.
                logFormat("ZEVDeskSaveAs: the store refused a write; %zu files wait for the next scan",
                          waiting_.size());
                waiting_.clear();
            }
        }
        if (const FileResult synced = disk.finish(); !synced)
            ZEVItemDataChannels::ReportStoreError(synced);
    }
    // A known file's new uid tells every later scan that it is taken: learnt only once its icon
    // is stored, or it would lie on no desk, never shown. The next scan tries again otherwise.
    const std::vector<UidToLearn> learn = std::exchange(uidsToLearn_, {});
    if (KELServeurDeLiens::EcrituresRefusees() == refusees)
        for (const UidToLearn& u : learn)
            u.holder->updateFileUidWithItem(u.item, u.path);
    if (!waiting_.empty())
        Scheduler::shared().perform(this, kImportRest, 0, [this] { importSome(); });
}

bool ZEVDeskSaveAs::siImporting() const { return !waiting_.empty(); }

void ZEVDeskSaveAs::importEntry(const Entry& entry, KELId channel, ZEVDeskViewer& desk, ZEVItemData& store)
{
    // A file replaced by another of the same name: the Object stays, it learns the new uid.
    // The Channel whose store knows the path, the folder's own first: a store that loaded a
    // replaced file's record leaves its new uid unknown, whichever Channel it is.
    ZEVItemData* holder = &store;
    KELId known = store.itemNumberWithPath(entry.path);
    for (ZEVItemData* other : ZEVItemDataChannels::ItemDatas())
        if (!known && other && (known = other->itemNumberWithPath(entry.path)))
            holder = other;
    // A file whose Object lost its record (a damaged record file, skipped at load) keeps that
    // Object: a second one would stand for the same file.
    if (!known && (known = store.recoverDamagedFileRecord(entry.path)))
        holder = &store;
    for (ZEVItemData* other : ZEVItemDataChannels::ItemDatas())
        if (!known && other && (known = other->recoverDamagedFileRecord(entry.path)))
            holder = other;
    if (known) {
        KELI* item = KELServeurDeLiens::LienForInt(known, desk.curseur());
        if (item && item->relationInt() == KELRELATION_ITEM) {
            item->setChannelInt(holder->channelInt());
            if (!KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, item->idInt())) {
                // The icon first: the new uid is what tells every later scan that the file is
                // taken. Learnt before an icon the store did not keep (a full disk, a stop
                // between the two), it would leave the Object on no desk, its file never shown.
                if (placeKeptIcon(item, desk))
                    uidsToLearn_.push_back({holder, item, entry.path});
                return;
            }
            holder->updateFileUidWithItem(item, entry.path);
            if (!shows(desk, holder->channelInt()))
                return;
            ZEVItemViewForDesks* view = desk.itemViewForItem(item);
            if (!view)
                view = desk.ajouterItemViewAvecItem(item);
            if (view)
                desk.views().majAttributs(view);
            // Its picture is of the file it had, or of none when drawn at start without one: it
            // shows the file it has now, which may be of another kind.
            if (view)
                view->updateImage();
            if (ZEVDeskView* surface = desk.deskView())
                surface->update();
            return;
        }
    }
    ZEVItemClass* factory = desk.itemClass();
    const QFileInfo info(entry.path);
    const std::uint64_t refusees = KELServeurDeLiens::EcrituresRefusees();
    KELI* item = nullptr;
    {
        // The Object and its icon together: one left on no desk would keep its record, and the
        // scans, finding the file known, would never show it.
        const KELServeurDeLiens::Acte acte(0);
        if (!acte.complet())
            return;
        // Without its record the Object could never find its file: it is not kept, and the next
        // scan tries again.
        item = factory ? factory->creerItemWithRecord(
                             channel, entry.name.toStdString(), "file", info.suffix().toStdString(),
                             ZEVOPTION_HOLD_BY_ZEV_FOLDER,
                             [&](KELI* made) { return store.createFileURL(entry.path, QUrl(), made); })
                       : nullptr;
        if (item) {
            placeNewIcon(item, desk);
            // The turn's commit decides: an Object the store does not keep leaves no record, and
            // the next scan tries its file again.
            acte.siRefuse([&store, id = item->idInt()] { store.forgetRecordsOfItem(id); });
        }
    }
    if (!item) {
        logFormat("ZEVDeskSaveAs ERROR: no Object was made for %s", qUtf8Printable(entry.path));
        return;
    }
    if (KELServeurDeLiens::EcrituresRefusees() != refusees) {
        // The store kept none of it (told by its own alert): the record goes, the file stays, and
        // the next scan tries again.
        logFormat("ZEVDeskSaveAs ERROR: the Object of %s was not stored", qUtf8Printable(entry.path));
        store.forgetRecordsOfItem(item->idInt());
        if (ZEVItemViewForDesks* view = desk.itemViewForItem(item))
            desk.deleteItemView(view);
    }
}

void ZEVDeskSaveAs::tellStuck(const std::vector<Stuck>& stuck)
{
    const qsizetype before = stuckToTell_.size();
    for (const Stuck& e : stuck)
        if (toldStuck_.insert(e.path).second)
            stuckToTell_ << e.line;
    if (stuckToTell_.size() == before || before > 0)
        return;
    Scheduler::shared().perform(this, "tellStuck", 0, [this] {
        const QStringList lines = std::exchange(stuckToTell_, {});
        // The alert names a few; the log, every one.
        for (const QString& line : lines)
            logFormat("ZEVDeskSaveAs: %s", qUtf8Printable(line));
        ZEVAlert::ShowSimpleAlertWithMessage(
            lines.size() == 1 ? QStringLiteral("A file in your drop folder cannot be taken.")
                              : QStringLiteral("%1 files in your drop folder cannot be taken.").arg(lines.size()),
            ZEVAlert::ListedLines(lines));
    });
}

bool ZEVDeskSaveAs::placeKeptIcon(KELI* item, ZEVDeskViewer& desk)
{
    const std::uint64_t refusees = KELServeurDeLiens::EcrituresRefusees();
    {
        const KELServeurDeLiens::Acte acte(0);
        if (!acte.complet())
            return false;
        placeNewIcon(item, desk);
    }
    if (KELServeurDeLiens::EcrituresRefusees() == refusees)
        return true;
    // Told by the store's own alert; the next scan, finding the file new, tries again.
    logFormat("ZEVDeskSaveAs ERROR: the icon of Object %llu was not stored", (unsigned long long)item->idInt());
    if (ZEVItemViewForDesks* view = desk.itemViewForItem(item))
        desk.deleteItemView(view);
    return false;
}

bool ZEVDeskSaveAs::shows(ZEVDeskViewer& desk, KELId channel)
{
    return desk.space() && desk.space()->identityInt() == channel;
}

void ZEVDeskSaveAs::placeNewIcon(KELI* item, ZEVDeskViewer& desk)
{
    ZEVDeskGeometry* geometry = desk.space() ? desk.space()->deskGeometry() : nullptr;
    const QPointF at = geometry ? geometry->nextIconDefaultPosition().topLeft() : QPointF();
    if (!shows(desk, item->channelInt())) {
        // The icon lies on the Object's own Channel, which the desk does not show: the links
        // alone, and the desk of that Channel shows them when the user goes back to it.
        ZEVDeskClass* icons = desk.deskClass();
        if (!icons)
            return;
        const QPointF p = desk.clampedLocation(at);
        const auto [in, out] = desk.intervalForNewIcon(item);
        const KELServeurDeLiens::Acte acte(9, 0, 4);
        if (!acte.complet())
            return;
        const double size = geometry ? geometry->spaceRatioDefaultSize() : 0.0;
        icons->creerIconAttributsForItem(item, ZEVIconPosition{p.x(), p.y(), size, 0});
        icons->creerIconForItem(item, in, out);
        return;
    }
    desk.creerItemViewWithItem(item, at, 0.0);
    if (ZEVDeskView* surface = desk.deskView())
        surface->update();
}

} // namespace tallomer
