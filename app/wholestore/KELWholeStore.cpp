#include "app/wholestore/KELWholeStore.h"
#include "platform/NameText.h"

#include "app/KELApplication.h"
#include "app/ZEVController.h"
#include "widgets/ZEVAlert.h"
#include "app/widgets/ZEVFilePanel.h"
#include "app/widgets/ZEVProgressPanel.h"
#include "app/widgets/ZEVUninstallPanel.h"
#include "engine/KELDemarrage.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/desktop/GtkBookmarks.h"
#include "platform/files/Leftovers.h"
#include "platform/files/RecordFile.h"
#include "platform/files/StoreLock.h"
#include "platform/files/UserFolders.h"
#include "platform/files/ZipArchive.h"
#include "runtime/Log.h"
#include "space/ZEVConstants.h"
#include "platform/WorkPool.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <variant>
#include <vector>

namespace tallomer {

namespace {

// As long as the link base's own connection waits on a busy file.
constexpr int kBusyWaitMs = 1000;

void say(const QString& line) { logLine(line.toStdString()); }

QString canonicalOrClean(const QString& path)
{
    // The nearest existing folder resolves links; what lies below it is taken as written.
    QFileInfo info(path);
    QString rest;
    QString at = QDir::cleanPath(info.absoluteFilePath());
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        rest = at.mid(slash) + rest;
        at = at.left(slash);
    }
    const QString canonical = QFileInfo(at).canonicalFilePath();
    return (canonical.isEmpty() ? at : canonical) + rest;
}

constexpr const char* kTerminate = "terminate";

// The note's fields: a list of {kind, path}, the path as the system's bytes.
const QString kUnfinishedList = QStringLiteral("unfinished");
const QString kUnfinishedKind = QStringLiteral("kind");
const QString kUnfinishedPath = QStringLiteral("path");
const QString kKindExport = QStringLiteral("export");
const QString kKindImport = QStringLiteral("import");
// More would be of runs long past: the latest are kept.
constexpr qsizetype kUnfinishedKept = 8;

struct Unfinished {
    bool isExport = false;
    QString path;
};

// The entries of a readable note; nothing (with the reason logged) for one that cannot be read.
std::vector<Unfinished> readUnfinished(const QString& note)
{
    std::vector<Unfinished> out;
    const RecordRead read = readRecordFile(note);
    if (!read) {
        say(QStringLiteral("The note of an unfinished export or import %1 cannot be read, and is dropped: %2")
                .arg(note, read.error));
        return out;
    }
    const QCborArray list = read.fields->value(kUnfinishedList).toArray();
    for (const QCborValue& value : list) {
        const QCborMap entry = value.toMap();
        const QString kind = recordString(entry, kUnfinishedKind);
        const QByteArray path = recordBytes(entry, kUnfinishedPath);
        if ((kind != kKindExport && kind != kKindImport) || path.isEmpty()) {
            say(QStringLiteral("The note of an unfinished export or import %1 holds an entry that is none; it is "
                               "dropped")
                    .arg(note));
            continue;
        }
        out.push_back({kind == kKindExport, QFile::decodeName(path)});
    }
    return out;
}

// Writes the note as `entries` (the latest kept), or removes it when none is left.
FileResult writeUnfinished(const QString& note, const std::vector<Unfinished>& entries)
{
    if (entries.empty()) {
        if (QFile::remove(note) || !QFileInfo(note).exists())
            return FileResult::success();
        return FileResult::failure(QStringLiteral("cannot remove %1").arg(note));
    }
    QCborArray list;
    for (std::size_t i = entries.size() > std::size_t(kUnfinishedKept) ? entries.size() - kUnfinishedKept : 0;
         i < entries.size(); ++i) {
        QCborMap entry;
        entry.insert(kUnfinishedKind, entries[i].isExport ? kKindExport : kKindImport);
        entry.insert(kUnfinishedPath, QFile::encodeName(entries[i].path));
        list.append(entry);
    }
    QCborMap fields;
    fields.insert(kUnfinishedList, list);
    // A store file of the program's own: a link in its place is replaced, never followed.
    return writeRecordFile(note, fields, AtALink::ReplaceTheLink);
}

} // namespace

KELWholeStore::KELWholeStore(KELApplication& app) : app_(app) {}

KELWholeStore::~KELWholeStore()
{
    // A job still running hands its result to this object: it must end first. Its result never
    // comes back once the event loop has ended, so what it leaves is taken away here.
    givenUp_ = true;
    if (busy_)
        workPool().waitForDone();
    if (leftToRemove_)
        std::exchange(leftToRemove_, nullptr)();
}

bool KELWholeStore::isInside(const QString& path, const QString& folder)
{
    const QString p = canonicalOrClean(path);
    const QString f = canonicalOrClean(folder);
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

QString KELWholeStore::checkStore(const QString& folder)
{
    const QString path = folder + QStringLiteral("/zev.sqlite");
    if (!QFileInfo(path).isFile())
        return QStringLiteral("it holds no link base (zev.sqlite)");
    // The checks the next start would make, before anything of the store is touched.
    const std::string why = KELDemarrage::VerifierLeFichier(QFile::encodeName(path).toStdString(),
                                                            KELApplication::kCurseurTimelineInt,
                                                            {ZEVController::kRootSpaceInt});
    if (!why.empty())
        return QStringLiteral("its link base cannot be used: %1").arg(QString::fromStdString(why));
    // A start that cannot make its folders stops before the link base is ever opened.
    if (const QString obstacle = store::folderObstacle(folder); !obstacle.isEmpty())
        return QStringLiteral("its folders cannot be laid out: %1").arg(obstacle);
    // Nor can a start lock the store through anything but a plain file.
    const QFileInfo lock(StoreLock::lockFilePath(folder));
    if (lock.isSymLink() || (lock.exists() && !lock.isFile()))
        return QStringLiteral("its lock file %1 is no plain file").arg(isolatedName(lock.fileName()));
    return QString();
}

QString KELWholeStore::missingFromArchive(const QString& folder)
{
    const auto lacking = [&folder](const QStringList& wanted) {
        QStringList missing;
        for (const QString& rel : wanted)
            if (!QFileInfo(folder + QLatin1Char('/') + rel).isDir())
                missing << rel;
        return missing;
    };
    const QString channel = QString::number(KELStoreLayout::kHomeChannel);
    const QStringList missing =
        lacking({QStringLiteral("local/zevDrop/") + channel, QStringLiteral("local/zevData/") + channel});
    // A store of the older single-Channel layout, which the start moves into the Channels' folders.
    if (missing.isEmpty() || lacking({QStringLiteral("zevDrop"), QStringLiteral("zevData")}).isEmpty())
        return QString();
    return QStringLiteral("it is not a whole Tallomer: it holds no folder %1, which every export holds, and "
                          "without %2 the Objects' files and the Channels' backgrounds would be lost")
        .arg(missing.join(QStringLiteral(" nor ")),
             missing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

FileResult KELWholeStore::snapshotDatabase(const QString& database, const QString& snapshot,
                                           const std::atomic_bool* stop)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return FileResult::failure(QStringLiteral("cannot open %1: %2").arg(database, why));
    }
    // The program's own connection and its merging thread hold the file's locks for moments: the
    // copy waits for them as the program's writes do, rather than fail the archive.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    if (stop)
        sqlite3_progress_handler(
            db, 1000, [](void* flag) { return static_cast<const std::atomic_bool*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic_bool*>(stop));
    sqlite3_stmt* st = nullptr;
    QString error;
    int errorNumber = 0;
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?1;", -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st, 1, QFile::encodeName(snapshot).constData(), -1, SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        // The copy goes beside the archive: a full disk there is the user's to hear of.
        errorNumber = sqlite3_system_errno(db);
        if (errorNumber == 0 && (sqlite3_errcode(db) & 0xff) == SQLITE_FULL)
            errorNumber = ENOSPC;
        else if (errorNumber == 0 && sqlite3_errcode(db) == SQLITE_INTERRUPT)
            errorNumber = ECANCELED;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (error.isEmpty()) {
        // The copy is one file of its own: no write-ahead log goes with it.
        sqlite3* copy = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(snapshot).constData(), &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_busy_timeout(copy, kBusyWaitMs) != SQLITE_OK ||
            sqlite3_exec(copy, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr) != SQLITE_OK)
            error = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : "cannot open the copy");
        sqlite3_close(copy);
    }
    if (!error.isEmpty())
        return FileResult::failure(QStringLiteral("cannot copy the link base %1: %2").arg(database, error), errorNumber);
    return FileResult::success();
}

void KELWholeStore::showPanel(const QString& title, const QString& message)
{
    panel_ = std::make_unique<ZEVProgressPanel>(false);
    QWidget* window = panel_->window();
    window->setWindowTitle(title);
    // Nothing else is done meanwhile: the store is what is being archived or replaced.
    window->setWindowModality(Qt::ApplicationModal);
    panel_->setMessage(message);
    panel_->showWindow();
}

void KELWholeStore::closePanel()
{
    if (panel_)
        panel_->close();
}

// ---- export --------------------------------------------------------------------------------------

void KELWholeStore::menuTallomerExportAll()
{
    if (busy_)
        return;
    ZEVFilePanelRequest request;
    request.kind = ZEVFilePanelRequest::Kind::Save;
    request.title = QStringLiteral("Export the current Tallomer\u2026");
    request.prompt = QStringLiteral("Export");
    request.directory = QDir::homePath();
    request.suffix = QStringLiteral("zip");
    const QString target = ZEVFilePanel::run(request);
    if (target.isEmpty())
        return;
    if (isInside(target, app_.zevDirURL()) || isInside(target, app_.zevImportURL())) {
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The archive cannot be saved there."),
            QStringLiteral("%1 lies inside Tallomer's store, which the archive is made of. Choose a folder outside %2.")
                .arg(isolatedName(target), isolatedName(app_.zevDirURL())));
        return;
    }
    if (const QString aside = app_.layout().zevPrevious; isInside(target, aside)) {
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The archive cannot be saved there."),
            QStringLiteral("%1 lies inside the Tallomer an earlier import kept aside, which the next import removes. "
                           "Choose a folder outside %2.")
                .arg(isolatedName(target), isolatedName(aside)));
        return;
    }

    // The link base as one consistent file, copied beside the archive.
    auto snapshotFolder = std::make_shared<QTemporaryDir>(QFileInfo(target).absolutePath() +
                                                          QStringLiteral("/.tallomer-export-XXXXXX"));
    const QString snapshot = snapshotFolder->isValid() ? snapshotFolder->filePath(QStringLiteral("zev.sqlite")) : QString();
    // Why the temporary folder was refused, for the user: most often a folder not theirs to write in.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat folderStat {};
    const int folderError = ::stat(folder.constData(), &folderStat) != 0     ? errno
                            : !S_ISDIR(folderStat.st_mode)                   ? ENOTDIR
                            : ::access(folder.constData(), W_OK | X_OK) != 0 ? errno
                                                                             : 0;
    // The folder may lie anywhere the user exports to: a kill or a power cut would leave it there
    // for ever, so the store notes it until it is gone, and the next start removes what was noted.
    const QString store = app_.zevDirURL();
    const bool noted = !snapshot.isEmpty() && noteExportFolder(store, snapshotFolder->path());
    if (!snapshot.isEmpty() && !noted)
        say(QStringLiteral("Export: the folder %1 cannot be noted in %2: %3")
                .arg(snapshotFolder->path(), store, QString::fromLocal8Bit(std::strerror(errno))));
    const auto removeFolder = [store, snapshotFolder, noted] {
        if (snapshotFolder->isValid() && !snapshotFolder->remove())
            say(QStringLiteral("Export: the folder %1 cannot be removed").arg(snapshotFolder->path()));
        else if (noted)
            forgetExportFolder(store, snapshotFolder->path());
    };
    if (snapshot.isEmpty()) {
        removeFolder();
        exportDone(FileResult::failure(QStringLiteral("cannot create a temporary folder beside %1: %2")
                                           .arg(target, snapshotFolder->errorString()),
                                       folderError),
                   target);
        return;
    }

    ZipWriteRequest zip;
    zip.folder = store;
    zip.target = target;
    zip.skip = {QFileInfo(StoreLock::lockFilePath(zip.folder)).fileName(), QStringLiteral("zev.sqlite-wal"),
                QStringLiteral("zev.sqlite-shm"), QStringLiteral("zev.sqlite-journal"),
                QFileInfo(snapshotFolder->path()).fileName(), QFileInfo(unfinishedNotePath(store)).fileName()};
    zip.substitutes.insert(QStringLiteral("zev.sqlite"), snapshot);
    zip.stop = &givenUp_;
    // The archive grows in the same folder, and goes with it when the export is cut off.
    const QString work = snapshotFolder->path();

    const bool told = noteUnfinished(store, true, target);
    showPanel(QStringLiteral("Exporting\u2026"), QStringLiteral("Exporting the current Tallomer\u2026"));
    busy_ = true;
    // Set by the job once the archive is whole: an end of the program that comes after it, before
    // its result reaches the event loop, leaves the archive, which is no export given up.
    auto archived = std::make_shared<std::atomic_bool>(false);
    leftToRemove_ = [removeFolder, store, target, archived, told] {
        removeFolder();
        if (archived->load()) {
            say(QStringLiteral("Export: the archive was finished as the program ended: %1").arg(target));
            return;
        }
        say(QStringLiteral("Export: given up by the quit; nothing was saved at %1").arg(target));
        if (!told)
            noteUnfinished(store, true, target);
    };
    // The copy of a large link base takes seconds: it is made under the panel, off the window.
    workPool().start([this, zip, work, removeFolder, database = app_.zevBaseURL(), snapshot, archived, store] {
        FileResult result = snapshotDatabase(database, snapshot, zip.stop);
        if (result)
            result = writeZipArchive(zip, work);
        archived->store(result.ok);
        // At once, not on the event loop: a kill before the result gets there leaves a whole
        // archive, which the next start must not tell as not finished.
        if (result)
            forgetUnfinished(store, true, zip.target);
        QMetaObject::invokeMethod(
            this,
            [this, result, target = zip.target, removeFolder, store] {
                leftToRemove_ = nullptr;
                removeFolder();
                if (!result)
                    forgetUnfinished(store, true, target);
                exportDone(result, target);
            },
            Qt::QueuedConnection);
    });
}

void KELWholeStore::exportDone(const FileResult& result, const QString& target)
{
    busy_ = false;
    closePanel();
    if (result)
        return;
    say(QStringLiteral("Unexpected error when export file: %1").arg(result.error));
    ZEVAlert::ShowSimpleAlertWithMessage(
        QStringLiteral("The export failed."),
        QStringLiteral("%1 The archive was to be saved in \u201c%2\u201d. Nothing was saved there.")
            .arg(writeFailureReason(result), QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
}

// ---- import --------------------------------------------------------------------------------------

void KELWholeStore::menuTallomerImportAll()
{
    if (busy_)
        return;
    ZEVFilePanelRequest request;
    request.kind = ZEVFilePanelRequest::Kind::Open;
    request.title = QStringLiteral("Import a previous Tallomer\u2026");
    request.prompt = QStringLiteral("Import\u2026");
    request.directory = QDir::homePath();
    request.suffix = QStringLiteral("zip");
    const QString archive = ZEVFilePanel::run(request);
    if (archive.isEmpty())
        return;
    // The import empties its own folder before it unpacks, and the swap removes a store an earlier
    // import kept aside: an archive lying in either was deleted on the way.
    for (const QString& emptied : {app_.zevImportURL(), app_.layout().zevPrevious})
        if (isInside(archive, emptied)) {
            ZEVAlert::ShowSimpleAlertWithMessage(
                QStringLiteral("%1 cannot be imported from there.").arg(isolatedName(QFileInfo(archive).fileName())),
                QStringLiteral("It lies in \u201c%1\u201d, which the import empties. Move it to another folder, then "
                               "import it from there.")
                    .arg(QDir::toNativeSeparators(emptied)));
            return;
        }
    if (!ZEVAlert::ShowYesNoAlertWithTitle(QFileInfo(archive).fileName(), QStringLiteral("Import a new Tallomer?"),
                                           QStringLiteral("All current Objects in Tallomer will be replaced!")))
        return;

    const QString destination = app_.zevImportURL();
    if (!removeTree(destination) || !QDir().mkpath(destination)) {
        importChecked(FileResult::failure(QStringLiteral("the folder %1 cannot be made empty").arg(destination),
                                          errno ? errno : EIO),
                      archive);
        return;
    }
    ZipLimits limits;
    limits.maxTotalBytes = QStorageInfo(destination).bytesAvailable();
    limits.stop = &givenUp_;

    // Taken back when the import fails or is cancelled; its success leaves the note in the
    // replaced store, which goes.
    const QString store = app_.zevDirURL();
    const bool noted = noteUnfinished(store, false, archive);
    showPanel(QStringLiteral("Importing\u2026"), QStringLiteral("Importing a previous Tallomer\u2026"));
    busy_ = true;
    // Even an archive unpacked and checked is not imported: the swap waits for a quit of its own.
    leftToRemove_ = [store, archive, destination, noted] {
        say(QStringLiteral("Import: given up by the quit; %1 was not imported").arg(archive));
        if (!removeTree(destination))
            say(QStringLiteral("ERROR when deleting TallomerImport folder: %1").arg(destination));
        if (!noted)
            noteUnfinished(store, false, archive);
    };
    workPool().start([this, archive, destination, limits] {
        FileResult result = unpackZipArchive(archive, destination, limits);
        if (result) {
            QString why = checkStore(destination);
            if (why.isEmpty())
                why = missingFromArchive(destination);
            if (!why.isEmpty())
                result = FileResult::failure(why);
        }
        QMetaObject::invokeMethod(
            this,
            [this, result, archive] {
                leftToRemove_ = nullptr;
                importChecked(result, archive);
            },
            Qt::QueuedConnection);
    });
}

void KELWholeStore::importChecked(const FileResult& result, const QString& archive)
{
    busy_ = false;
    closePanel();
    if (!result) {
        forgetUnfinished(app_.zevDirURL(), false, archive);
        say(QStringLiteral("ERROR during importing: %1").arg(result.error));
        if (!removeTree(app_.zevImportURL()))
            say(QStringLiteral("ERROR when deleting TallomerImport folder: %1").arg(app_.zevImportURL()));
        // A disk that refuses the unpacked files is no fault of the archive: the user hears why.
        // Bytes that are no zip archive are told as such; the unpacker's words ("ZIP decompression
        // failed (-5)") mean nothing to most, and follow only as a detail.
        QString why;
        if (result.systemError)
            why = QStringLiteral(
                      "%1 The archive could not be unpacked in \u201c%2\u201d. Your current Tallomer is unchanged.")
                      .arg(writeFailureReason(result), QDir::toNativeSeparators(app_.zevImportURL()));
        else if (result.damaged)
            why = QStringLiteral("The archive is damaged, or it is not a Tallomer archive. Your current Tallomer is "
                                 "unchanged.") +
                  (result.detail.isEmpty() ? QString()
                                           : QStringLiteral("\n\nThe unpacker said: %1").arg(result.detail.trimmed()));
        else
            why = QStringLiteral("The archive was refused: %1. Your current Tallomer is unchanged.").arg(result.error);
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("%1 cannot be imported.").arg(isolatedName(QFileInfo(archive).fileName())), why);
        return;
    }
    app_.setAppTerminate(1);
    app_.setImportURL(archive);
    KELApplication* app = &app_;
    Scheduler::shared().perform(this, kTerminate, 0, [app] { app->terminate(nullptr); });
}

// ---- uninstall -----------------------------------------------------------------------------------

ZEVUninstallPanel* KELWholeStore::uninstallPanel()
{
    if (!uninstallPanel_) {
        ZEVUninstallPanel::Folders folders{app_.zevDirURL(), app_.zevDropURL(), app_.zevDataURL()};
        KELApplication* app = &app_;
        // Titles as the timeline cursor sees them, read when the links are made.
        auto titles = [app](KELId id) -> QString {
            KELICurseur* tl = app->zevController() ? app->zevController()->tlCurseur() : nullptr;
            KELI* item = tl ? KELServeurDeLiens::LienForInt(id, tl) : nullptr;
            KELI* title = item ? item->enfantDeRelInt(KELRELATION_ITEM_TITLE, tl) : nullptr;
            const KELValue value = title ? title->base() : KELValue{};
            return std::holds_alternative<std::string>(value) ? QString::fromStdString(std::get<std::string>(value))
                                                              : QString();
        };
        uninstallPanel_ = std::make_unique<ZEVUninstallPanel>(folders, titles);
    }
    return uninstallPanel_.get();
}

void KELWholeStore::menuTallomerQuitUninstall()
{
    if (busy_)
        return;
    ZEVUninstallPanel* panel = uninstallPanel();
    if (panel->runModal() != 1)
        return;
    if (panel->siExportZevItems()) {
        ZEVFilePanelRequest request;
        request.kind = ZEVFilePanelRequest::Kind::Folder;
        request.title = QStringLiteral("Uninstall Tallomer");
        request.prompt = QStringLiteral("Save");
        request.directory = QDir::homePath();
        request.message = panel->siExportZevAlias()
                              ? QStringLiteral("Select the folder where Objects must be moved and Alias must be created")
                              : QStringLiteral("Select the folder where Objects must be moved");
        const QString folder = ZEVFilePanel::run(request);
        if (folder.isEmpty())
            return;
        // Each of these goes at the end of the uninstall, with what was moved into it.
        for (const QString& removed : {app_.zevDirURL(), app_.zevImportURL(), app_.layout().zevPrevious})
            if (isInside(folder, removed)) {
                ZEVAlert::ShowSimpleAlertWithMessage(
                    QStringLiteral("The Objects cannot be moved there."),
                    QStringLiteral("%1 lies inside %2, which the uninstall removes. Choose a folder outside it.")
                        .arg(isolatedName(folder), isolatedName(removed)));
                return;
            }
        // A Cancel keeps Tallomer as it was: what was moved out goes back, or the Objects it
        // belongs to would show missing in the program that goes on.
        if (!panel->backupAllZevItemsAtURL(folder) &&
            !ZEVAlert::ShowYesNoAlertWithTitle(QStringLiteral("Tallomer"), QStringLiteral("Uninstall Tallomer"),
                                               QStringLiteral("All Objects cannot be moved. Do you really want to continue?"))) {
            putBack();
            return;
        }
        if (panel->siExportZevAlias() && !panel->backupAllZevAliasAtURL(folder) &&
            !ZEVAlert::ShowYesNoAlertWithTitle(QStringLiteral("Tallomer"), QStringLiteral("Uninstall Tallomer"),
                                               QStringLiteral("All Alias cannot be created. Do you really want to continue?"))) {
            putBack();
            return;
        }
    }
    app_.setAppTerminate(2);
    KELApplication* app = &app_;
    Scheduler::shared().perform(this, kTerminate, 0, [app] { app->terminate(nullptr); });
}

// ---- an archive job cut off by the end of the program ------------------------------------------

QString KELWholeStore::unfinishedNotePath(const QString& storeFolder)
{
    return storeFolder + QStringLiteral("/zevUnfinished.record");
}

bool KELWholeStore::noteUnfinished(const QString& store, bool isExport, const QString& path)
{
    const QString note = unfinishedNotePath(store);
    // One not told yet (a start that stopped before its window) is kept beside the new one.
    std::vector<Unfinished> entries;
    if (QFileInfo::exists(note))
        entries = readUnfinished(note);
    entries.push_back({isExport, path});
    const FileResult written = writeUnfinished(note, entries);
    if (!written)
        say(QStringLiteral("The note that the %1 of %2 is under way cannot be written: %3")
                .arg(isExport ? QStringLiteral("export") : QStringLiteral("import"), path, written.error));
    return written.ok;
}

void KELWholeStore::forgetUnfinished(const QString& store, bool isExport, const QString& path)
{
    const QString note = unfinishedNotePath(store);
    if (!QFileInfo::exists(note))
        return;
    std::vector<Unfinished> entries = readUnfinished(note);
    // The latest such entry is this run's; an equal one before it is of a run cut off earlier.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->isExport == isExport && it->path == path) {
            entries.erase(std::next(it).base());
            break;
        }
    if (const FileResult written = writeUnfinished(note, entries); !written)
        say(QStringLiteral("The note that the %1 of %2 is under way cannot be taken back: %3")
                .arg(isExport ? QStringLiteral("export") : QStringLiteral("import"), path, written.error));
}

void KELWholeStore::tellUnfinished()
{
    const QString note = unfinishedNotePath(app_.zevDirURL());
    const QFileInfo info(note);
    if (!info.exists() && !info.isSymLink())
        return;
    const std::vector<Unfinished> entries = readUnfinished(note);
    const auto named = [](const QString& path) {
        return QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(path));
    };
    if (entries.size() == 1 && entries.front().isExport) {
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The export was not finished."),
            QStringLiteral("Tallomer was closed while it exported your Tallomer to %1. Nothing was saved there, and "
                           "your Tallomer is unchanged; choose Export Tallomer\u2026 again to export it.")
                .arg(named(entries.front().path)));
    } else if (entries.size() == 1) {
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The import was not finished."),
            QStringLiteral("Tallomer was closed while it imported %1, so it was not imported. Your current Tallomer "
                           "is unchanged; choose Import Tallomer\u2026 again to import it.")
                .arg(named(entries.front().path)));
    } else if (!entries.empty()) {
        QStringList lines;
        for (const Unfinished& u : entries)
            lines << (u.isExport ? QStringLiteral("The export to %1: nothing was saved there.")
                                 : QStringLiteral("The import of %1: it was not imported."))
                         .arg(named(u.path));
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("%1 exports and imports were not finished.").arg(entries.size()),
            QStringLiteral("Tallomer was closed while they ran. Your Tallomer is unchanged; choose them again in "
                           "the Tallomer menu.\n%1")
                .arg(ZEVAlert::ListedLines(lines)));
    }
    // Told once: a note that cannot be removed is told again at the next start, which is better
    // than never.
    if (!info.isDir() && !QFile::remove(note) && QFileInfo(note).exists())
        say(QStringLiteral("The note of an unfinished export or import %1 cannot be removed").arg(note));
}

// ---- at the end of the quit sequence -------------------------------------------------------------

void KELWholeStore::terminate(int appTerminate)
{
    // The program ends now, the window already gone: an archive still being written or unpacked
    // would keep it running unseen, holding the store, for as long as the archive takes.
    givenUp_ = true;
    if (appTerminate == 1 && !app_.importURL().isEmpty())
        finishImport();
    else if (appTerminate == 2)
        finishUninstall();
}

void KELWholeStore::quitCancelled()
{
    const int action = app_.appTerminate();
    const QString archive = app_.importURL();
    app_.setAppTerminate(0);
    app_.setImportURL(QString());
    if (action == 1) {
        forgetUnfinished(app_.zevDirURL(), false, archive);
        if (!removeTree(app_.zevImportURL()))
            say(QStringLiteral("ERROR when deleting TallomerImport folder: %1").arg(app_.zevImportURL()));
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The import was cancelled."),
            QStringLiteral("Tallomer did not quit, so %1 was not imported. Your current Tallomer is unchanged; "
                           "choose Import Tallomer\u2026 again to import it.")
                .arg(isolatedName(QFileInfo(archive).fileName())));
    } else if (action == 2) {
        const bool moved = uninstallPanel_ && uninstallPanel_->hasBackups();
        const bool whole = putBack();
        const QString back = !moved ? QString()
                             : whole ? QStringLiteral(" The Objects' files it had moved out are back in their place.")
                                     : QStringLiteral(" The Objects' files it had moved out are back in their place, "
                                                      "but for those named before.");
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The uninstall was cancelled."),
            QStringLiteral("Tallomer did not quit, so it was not uninstalled.%1 Choose Uninstall Tallomer\u2026 again "
                           "to uninstall it.")
                .arg(back));
    }
}

bool KELWholeStore::putBack()
{
    if (!uninstallPanel_)
        return true;
    const QStringList left = uninstallPanel_->undoBackups();
    if (left.isEmpty())
        return true;
    QStringList lines;
    for (const QString& pair : left) {
        const QStringList paths = pair.split(u'\t');
        lines << QStringLiteral("\u201c%1\u201d belongs in \u201c%2\u201d")
                     .arg(QDir::toNativeSeparators(paths.value(0)), QDir::toNativeSeparators(paths.value(1)));
    }
    ZEVAlert::ShowSimpleAlertWithMessage(
        QStringLiteral("Some of the Objects' files could not be put back."),
        QStringLiteral("Tallomer is not uninstalled, but these files stay where the uninstall moved them, and their "
                       "Objects show them as missing until you move them back yourself:\n%1")
            .arg(lines.join(u'\n')));
    return false;
}

void KELWholeStore::finishImport()
{
    const QString archive = app_.importURL();
    app_.setImportURL(QString());
    const QString import = app_.zevImportURL();
    // The folder itself, not a link that leads to it: the link stays and leads to the imported one.
    const QString store = app_.layout().zevTarget;
    const QString aside = app_.layout().zevPrevious;
    // why: sentences for the user; the log has the system's words.
    auto refuse = [this, import, archive](const QString& why) {
        // The store stays in its place, and the failure is told now.
        forgetUnfinished(app_.zevDirURL(), false, archive);
        ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("The import could not be completed."),
                                             QStringLiteral("%1 Your current Tallomer was kept.").arg(why));
        if (QFileInfo(app_.zevDirURL()).isDir() && !removeTree(import))
            say(QStringLiteral("ERROR when deleting TallomerImport folder: %1").arg(import));
    };
    // A store an earlier import kept aside is older than the one that has just run.
    if (QFileInfo::exists(aside) && !removeTree(aside)) {
        say(QStringLiteral("ERROR when deleting the previous Tallomer folder: %1").arg(aside));
        refuse(QStringLiteral("The Tallomer an earlier import kept aside in \u201c%1\u201d could not be removed.")
                   .arg(QDir::toNativeSeparators(aside)));
        return;
    }
    // Two renames, each of which a kill may follow: the current store goes aside, then the
    // imported one takes its name. Cut off between them, no store folder is left, which the next
    // start finishes (KELApplication::finishCutOffImport); any other state is whole.
    const QByteArray storeName = QFile::encodeName(store);
    const QByteArray asideName = QFile::encodeName(aside);
    // From here the import is the renames': the store put back by a start that cannot open the
    // imported one, or by a failed rename, must not tell it as cut off on top of what it tells.
    forgetUnfinished(app_.zevDirURL(), false, archive);
    if (renameFolderNoReplace(storeName, asideName, rename_) != 0) {
        const int error = errno;
        say(QStringLiteral("ERROR when keeping the current Tallomer folder: %1 cannot be moved to %2: %3")
                .arg(store, aside, QString::fromLocal8Bit(std::strerror(error))));
        refuse(QStringLiteral("%1 The current Tallomer could not be kept aside in \u201c%2\u201d.")
                   .arg(writeFailureReason(error), QDir::toNativeSeparators(aside)));
        return;
    }
    if (renameFolderNoReplace(QFile::encodeName(import), storeName, rename_) != 0) {
        const int error = errno;
        say(QStringLiteral("ERROR when renaming Tallomer folder: cannot rename %1 to %2: %3")
                .arg(import, store, QString::fromLocal8Bit(std::strerror(error))));
        const QString why = QStringLiteral("%1 The imported Tallomer could not take the place of the current one.")
                                .arg(writeFailureReason(error));
        if (renameFolderNoReplace(asideName, storeName, rename_) != 0) {
            const int back = errno;
            say(QStringLiteral("ERROR when putting the current Tallomer folder back: %1 cannot be moved to %2: %3")
                    .arg(aside, store, QString::fromLocal8Bit(std::strerror(back))));
            // The next start takes the unpacked archive in place of the store; until then the
            // current store is where it is said to be.
            ZEVAlert::ShowSimpleAlertWithMessage(
                QStringLiteral("The import could not be completed."),
                QStringLiteral("%1 Nor could the current Tallomer be put back in its place. %2 It is in \u201c%3\u201d.")
                    .arg(why, writeFailureReason(back), QDir::toNativeSeparators(aside)));
            return;
        }
        // The unpacked archive goes only while the store is back in its place.
        refuse(why);
        return;
    }
    // The alert's established wording, double "l" included, as "Rename automaticaly?" keeps its
    // own: a text people know by its words is not respelled.
    ZEVAlert::ShowInformationWithMessage(
        QStringLiteral("Import successfull"),
        QStringLiteral("Tallomer will now quit. Then you can restart it with your new Objects!"));
}

void KELWholeStore::finishUninstall()
{
    // What could not be removed stays on the disk: the user, who asked for it all to go, is told
    // which, once, rather than left to find it.
    QStringList left;
    const auto remove = [&](const QString& path, const QString& line) {
        if (removeTree(path))
            return true;
        say(line.arg(path));
        left << path;
        return false;
    };
    // A store folder that is a link goes as a link: the folder it leads to may be on a disk the
    // user shares with other things, and is not removed through it. The user, told the store is
    // gone, would never look for it there: it is named.
    const QFileInfo storeInfo(app_.zevDirURL());
    const QString linkedStore = storeInfo.isSymLink() ? storeInfo.canonicalFilePath() : QString();
    if (remove(app_.zevDirURL(),
               QStringLiteral("Error when deleting the \"Tallomer\" folder in the data folder: %1")) &&
        !linkedStore.isEmpty() && QFileInfo(linkedStore).isDir()) {
        say(QStringLiteral("The \"Tallomer\" folder in the data folder was a link: the store it led to stays in %1")
                .arg(linkedStore));
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("Tallomer’s store stays on the disk."),
            QStringLiteral("Tallomer’s folder was a link to “%1”: the link is removed, and the store it "
                           "led to stays there, with your Objects’ data. Remove it yourself if you no longer "
                           "need it.")
                .arg(QDir::toNativeSeparators(linkedStore)));
    }
    if (QFileInfo::exists(app_.zevImportURL()))
        remove(app_.zevImportURL(), QStringLiteral("ERROR when deleting TallomerImport folder: %1"));
    if (QFileInfo::exists(app_.layout().zevPrevious))
        remove(app_.layout().zevPrevious, QStringLiteral("ERROR when deleting the previous Tallomer folder: %1"));

    const QString folder = QDir::cleanPath(app_.zevFolderURL());
    const QStringList listed = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    if (!listed.isEmpty()) {
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("Uninstall Tallomer"),
            QStringLiteral("The folder \"Tallomer\" in your home directory has not been deleted because it is not empty"));
    } else if (QFileInfo::exists(folder)) {
        if (remove(folder, QStringLiteral("Error when deleting the \"~/Tallomer\" folder: %1"))) {
            // A favourite left pointing at the removed folder would be a dead entry in the sidebar.
            QString error;
            if (!GtkBookmarks::removeFolder(folder, &error))
                say(QStringLiteral("Error when removing the \"~/Tallomer\" favourite: %1").arg(error));
        }
    }

    if (uninstallPanel_ && uninstallPanel_->siRemoveUserPref()) {
        const QString config = userFolder(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tallomer");
        remove(config, QStringLiteral("Error when deleting the preferences (%1)"));
    }
    const QString cache = userFolder(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tallomer");
    if (QFileInfo::exists(cache))
        remove(cache, QStringLiteral("Error when deleting the \"Tallomer\" Caches folder (%1)"));
    if (!left.isEmpty())
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("Tallomer could not remove all of itself."),
            QStringLiteral("These stay on the disk, in part or whole; check that they can be written to, then remove "
                           "them yourself:\n%1")
                .arg(left.join(u'\n')));
}

} // namespace tallomer
