#include "app/KELApplication.h"
#include "platform/NameText.h"

#include "app/KELApplicationDelegate.h"
#include "app/ZEVController.h"
#include "app/store/KELResources.h"
#include "app/wholestore/KELWholeStore.h"
#include "widgets/ZEVAlert.h"
#include "desk/data/ZEVItemData.h"
#include "engine/KELDemarrage.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "runtime/Log.h"
#include "engine/store/KELChercheurDe.h"
#include "engine/store/Sqlite.h"
#include "keytime/ZEVKeyDocumentController.h"
#include "platform/hid/HIDRegistry.h"
#include "platform/sound/Sound.h"
#include "platform/AppId.h"
#include "platform/KeyboardLayoutWatcher.h"
#include "platform/desktop/FolderIcon.h"
#include "platform/desktop/GtkBookmarks.h"
#include "platform/files/FileMoves.h"
#include "platform/files/FileResult.h"
#include "widgets/FileTypeIcon.h"
#include "platform/WorkPool.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMimeDatabase>
#include <QScreen>
#include <QSessionManager>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <utility>
#include <sqlite3.h>

namespace tallomer {

namespace {

// Why the start could not make a folder, in a sentence for the user (the log keeps the system's
// words): what stands in the way is named as such, the rest as for any refused write.
QString folderFailureReason(const store::FolderFailure& failure)
{
    if (failure.systemError == EEXIST || failure.systemError == ENOTDIR)
        return QStringLiteral("A file stands where a folder goes.");
    return writeFailureReason(failure.systemError);
}

// What the user can do about it: a file in the way is moved; otherwise the folder that was to hold
// the new one must take it (a disk that can only be read, a folder without permission, no room).
QString folderFailureAdvice(const store::FolderFailure& failure)
{
    if (failure.systemError == EEXIST || failure.systemError == ENOTDIR)
        return QStringLiteral("Move or rename what stands there");
    if (failure.systemError == ENOSPC || failure.systemError == EDQUOT)
        return QStringLiteral("Make room on the disk");
    return QStringLiteral("Make %1 writable").arg(QFileInfo(QDir::cleanPath(failure.folder)).absolutePath());
}
KELApplication* g_application = nullptr;

// Where no device layer was given: a registry without devices, so playback runs without a remote.
class NoDevices final : public HIDRegistry {
public:
    QVariant property(HIDService, const QString&) override { return {}; }
    IOReturn setProperty(HIDService, const QString&, const QVariant&) override { return kIOReturnError; }
    bool hasServiceOfClass(const QString&) override { return false; }
    std::uint32_t systemVersion() override { return 0; }
    QVariant rootProperty(const QString&) override { return {}; }
    std::vector<HIDService> services() override { return {}; }
    std::unique_ptr<HIDNotification> addMatching(std::function<void(HIDService)>, IOReturn& r) override
    {
        r = kIOReturnSuccess;
        return std::make_unique<HIDNotification>();
    }
    std::unique_ptr<HIDNotification> addInterest(HIDService, std::function<void(std::uint32_t)>, IOReturn& r) override
    {
        r = kIOReturnNoDevice;
        return nullptr;
    }
    std::unique_ptr<HIDNotification> addRootBusyInterest(std::function<void(std::uint32_t)>, IOReturn& r) override
    {
        r = kIOReturnSuccess;
        return std::make_unique<HIDNotification>();
    }
    std::unique_ptr<HIDDevice> createPlugIn(HIDService, IOReturn& r) override
    {
        r = kIOReturnNoDevice;
        return nullptr;
    }
};

constexpr const char* kInitKELApplication = "_initKELApplication";
constexpr const char* kInitZEVController = "_initZEVController";
constexpr const char* kInitKeyEquivalent = "_initKeyEquivalent";
constexpr const char* kStoreErrorAlert = "storeErrorAlert";
constexpr const char* kStoreDamagedAlert = "storeDamagedAlert";
constexpr const char* kUnfinishedAlert = "unfinishedArchiveAlert";
// How long what the start wakes stays read ahead: past the first paint of the desks, and no
// longer, as it holds every row of the base.
constexpr double kLectureDuDemarrage = 1.0;

// A lock is no fault of the disk: the user is told who is in the way and what to do instead.
const QString kLockedLinkBase = QStringLiteral("Another program is writing to the link base and keeps it locked: a "
                                               "backup or a copy of the store, or a database tool with the file open.");
const QString kMovedLinkBase = QStringLiteral("The link base file was moved or deleted while Tallomer ran.");

// The link base hands over the library's message only. The library words each kind of failure
// with one fixed text, so the text tells the kind, and the kind what the user is told.
QString linkBaseWriteFailureReason(const std::string& message)
{
    const auto said = [&message](int code) { return message == sqlite3_errstr(code); };
    if (said(SQLITE_FULL))
        return writeFailureReason(ENOSPC);
    if (said(SQLITE_READONLY))
        return QStringLiteral("Its file can only be read.");
    if (said(SQLITE_PERM))
        return writeFailureReason(EACCES);
    if (said(SQLITE_IOERR))
        return writeFailureReason(EIO);
    if (said(SQLITE_BUSY))
        return kLockedLinkBase;
    if (message == Sqlite::kFileGoneMessage)
        return kMovedLinkBase;
    return writeFailureReason(0);
}
} // namespace

KELApplication::KELApplication() : KELApplication(Options()) {}

KELApplication::KELApplication(Options options)
    : options_(std::move(options)), layout_(options_.layout)
{
    g_application = this;
    zevletSpaceMinId_ = 100000000;
    zevletSpaceMaxId_ = 1000000000;
    KELIdSpace::set(zevletSpaceMinId_, zevletSpaceMaxId_); // the link base allocates ids in this range
    kelUTI_ = QStringLiteral("%1.ZEVItemPB").arg(QString::fromLatin1(kAppId));
    resources_ = std::make_unique<KELSharedResources>();
    progressPanel_ = std::make_unique<ZEVProgressPanel>(true);
    progressRelay_.panel = progressPanel_.get();
    appTerminate_ = 0;
    wholeStore_ = std::make_unique<KELWholeStore>(*this);
    terminateAction_ = [this](int action) { wholeStore_->terminate(action); };
    installStoreHooks();

    ZEVKeyDocumentController::Hooks keyTime;
    keyTime.space = [this] { return keyTimeSpace_ ? keyTimeSpace_() : nullptr; };
    keyTime.beep = [] { Sound::shared().beep(); };
    keyTime.alert = [](const QString& message, const QString& informative, const QStringList& buttons) {
        return ZEVAlert::ShowAlert(message, informative, buttons);
    };
    keyTime.startStop = [this] { keyTimeStartStop(); };
    keyTime.running = [this] { return isKeyTimeRunning(); };
    keyTime.windowWillClose = [this](ZEVKeyWindowController* w) { keyTimeWindowControllerWillClose(w); };
    keyTime_ = std::make_unique<ZEVKeyDocumentController>(std::move(keyTime));

    // The quit that ends a session asks nothing: what is unsaved is asked about here, while the
    // session can still be kept.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            struct Manager final : SessionEnd {
                explicit Manager(QSessionManager& m) : m(m) {}
                bool allowsInteraction() override { return asked = m.allowsInteraction(); }
                void cancel() override { m.cancel(); }
                QSessionManager& m;
                bool asked = false;
            } session(manager);
            sessionWillEnd(session);
            if (session.asked)
                manager.release();
        });

    // A quit from elsewhere than the Quit command (the session ending, the last window of a run
    // without a Space closed) runs the same sequence. Closing the Space window only hides it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (!quitSequenceRan_) {
                terminating_ = true;
                runQuitSequence();
            }
        });
}

KELApplication::~KELApplication()
{
    leftoversStop_->store(true);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (KELServeurDeLiens::estInitialise())
        KELServeurDeLiens::SetDelegate(nullptr);
    KELChercheurDe::setAlertAndStop({});
    Sqlite::setStoreErrorHook({});
    ZEVItemDataChannels::setStoreErrorHook({});
    // Playback ends before its windows go; the KeyTime windows stand on the Space window and go
    // first.
    if (hidRemote_)
        keyTimeStartStop();
    keyTime_.reset();
    // The controller and its windows go before the shared resources they draw with.
    zevController_.reset();
    wholeStore_.reset();
    if (g_application == this)
        g_application = nullptr;
}

KELApplication* KELApplication::shared() { return g_application; }

void KELApplication::installStoreHooks()
{
    // A store the program cannot use is announced before the program stops.
    KELChercheurDe::setAlertAndStop([this](const std::string& message, const std::string& informative) {
        if (Scheduler::hasShared() && !terminating_ && KELChercheurDe::ZevDataBase().damaged()) {
            // Met by a statement of the start or of some act, in the middle of it: the alert and
            // the stop (which closes the store) come from the event loop, the store refusing
            // every statement meanwhile.
            Scheduler::shared().perform(this, kStoreDamagedAlert, 0, [this, message, informative] {
                ZEVAlert::ShowSimpleAlertWithMessage(QString::fromStdString(message),
                                                     QString::fromStdString(informative));
                stop();
            });
            return;
        }
        if (provingImport_) {
            // The store imported at the last quit passed the checks of a file but still cannot be
            // opened: the next start finds the one it replaced.
            QString why = QString::fromStdString(message.empty() ? KELChercheurDe::lastError() : informative);
            if (why.isEmpty())
                why = QStringLiteral("its link base cannot be opened");
            putPreviousStoreBack(why, QStringLiteral("Start Tallomer again to use it."));
        } else if (!message.empty()) {
            QString text = QString::fromStdString(informative);
            // The open writes beside the file (its log and index): a disk that is full or can
            // only be read refuses it, which the user is told in a sentence, with what to do.
            if (const int system = KELChercheurDe::lastOpenSystemError();
                system == ENOSPC || system == EDQUOT || system == EROFS)
                text = QStringLiteral("The link base file %1 cannot be opened. %2 Check that the disk has free space "
                                      "and that %3 can be written to, then start Tallomer again.")
                           .arg(layout_.zevBase, writeFailureReason(system), layout_.zevDir);
            ZEVAlert::ShowSimpleAlertWithMessage(QString::fromStdString(message), text);
        } else {
            // A refusal the link base has no alert of its own for (an unreadable version, a failed
            // upgrade): the user would otherwise see the program vanish without a word.
            QString reason = QString::fromStdString(KELChercheurDe::lastError());
            if (reason.isEmpty())
                reason = QStringLiteral("The link base cannot be used.");
            ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("Tallomer cannot open its store."),
                                                 QStringLiteral("%1\nThe link base is %2.").arg(reason, isolatedName(layout_.zevBase)));
        }
        stop();
    });
    // The log has the failure's own words; the user is told why in a sentence.
    Sqlite::setStoreErrorHook([this](const std::string& message) { reportStoreError(linkBaseWriteFailureReason(message)); });
    ZEVItemDataChannels::setStoreErrorHook(
        [this](const QString&, int systemError) { reportStoreError(writeFailureReason(systemError)); });
}

// ---- stages --------------------------------------------------------------------------------------

void KELApplication::awakeFromNib()
{
    if (stopped())
        return;
    startedMs_ = QDateTime::currentMSecsSinceEpoch();
    if (!qgetenv("NSZombieEnabled").isEmpty() || !qgetenv("NSAutoreleaseFreedObjectCheckEnabled").isEmpty())
        logLine("--------------------------------------->NSZombieEnabled/NSAutoreleaseFreedObjectCheckEnabled enabled!");

    ZEVItemDataFolders folders;
    folders.zevDir = layout_.zevDir;
    folders.zevData = layout_.zevData;
    folders.zevDrop = layout_.zevDrop;
    folders.zevFolder = layout_.zevFolder;
    ZEVItemDataChannels::SetFolders(folders);

    // The store folder comes first so that its lock guards everything below, the older layout's
    // move included (its folders can only exist inside an existing store folder).
    if (!finishCutOffImport()) {
        stop();
        return;
    }
    store::FolderFailure failure;
    if (!store::makeStoreFolder(layout_, &failure)) {
        refuseStart(failure);
        return;
    }
    if (!lockStore()) {
        stop();
        return;
    }
    // An archive unpacked for an import that never took the store's place (cut off while it was
    // unpacked, or before the quit that swaps it in): the store is as it was, the archive where
    // the user has it. Nothing else unpacks here while the store is locked.
    if (QFileInfo::exists(layout_.zevImport) || QFileInfo(layout_.zevImport).isSymLink()) {
        logFormat("KELApplication: an import cut off before it took the store's place is given up (%s)",
                  qUtf8Printable(layout_.zevImport));
        if (!removeTree(layout_.zevImport))
            logFormat("KELApplication: %s cannot be removed", qUtf8Printable(layout_.zevImport));
    }
    // An import replaced the store at the last quit. Its link base is checked as the import
    // checked it before anything reads the store; the store it replaced is removed only once the
    // link base has opened.
    if (QFileInfo(layout_.zevPrevious).isDir()) {
        const QString why = KELWholeStore::checkStore(layout_.zevDir);
        provingImport_ = why.isEmpty();
        if (!provingImport_ && (!putPreviousStoreBack(why, QString()) || !lockStore())) {
            stop();
            return;
        }
    }
    const auto transition = options_.transitionForDataURL
                                ? options_.transitionForDataURL
                                : std::function<void(const QString&)>(&ZEVItemData::TransitionForDataURL);
    switch (store::migrateOldLayout(layout_, transition, &failure)) {
    case store::Migration::Done:
        break;
    case store::Migration::Stop:
        refuseStart(failure);
        return;
    case store::Migration::LeftoverAlert:
        if (provingImport_)
            putPreviousStoreBack(QStringLiteral("its files of the older layout cannot be moved"),
                                 QStringLiteral("Start Tallomer again to use it."));
        else
            ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("Multi-channel transition ERROR!"),
                                                 QStringLiteral("Try restarting the app"));
        stop();
        return;
    }
    const bool firstRun = !QFileInfo::exists(layout_.zevBase);
    const QString templatePath = firstRun ? KELResources::pathForResource("zev", "sqlite") : QString();
    QString error;
    int systemError = 0;
    if (firstRun && !store::copyTemplateIfMissing(layout_, templatePath, &error, &systemError)) {
        // A program started without its own files (moved away from them, or half installed)
        // would otherwise end without a word.
        if (templatePath.isEmpty())
            ZEVAlert::ShowSimpleAlertWithMessage(
                QStringLiteral("Tallomer cannot find its own files."),
                QStringLiteral("The first store is made from %1/zev.sqlite, which is missing. Install Tallomer "
                               "again, or start it from the folder it was built or installed in.")
                    .arg(KELResources::directory()));
        else
            ZEVAlert::ShowSimpleAlertWithMessage(
                QStringLiteral("Tallomer cannot make its store."),
                QStringLiteral("The first link base %1 cannot be made. %2 Check that the disk has free space and "
                               "that %3 can be written to, then start Tallomer again.")
                    .arg(layout_.zevBase, writeFailureReason(systemError), layout_.zevDir));
        stop();
        return;
    }
    KELChercheurDe::setDatabasePath(layout_.zevBase.toStdString());

    progressPanel_->showWindow();
    Scheduler::shared().perform(this, kInitKELApplication, 0, [this, firstRun] { _initKELApplication(firstRun); });
}

bool KELApplication::finishCutOffImport()
{
    // A store folder that is a link was renamed where the link leads.
    const QFileInfo store(layout_.zevTarget);
    if (store.exists() || store.isSymLink() || !QFileInfo(layout_.zevPrevious).isDir() ||
        !QFileInfo(layout_.zevImport).isDir())
        return true;
    // The store went aside and the imported one, unpacked and checked, was to take its name. The
    // program that did it holds the lock of the store it put aside until it ends.
    StoreLock aside;
    switch (aside.lock(StoreLock::lockFilePath(layout_.zevPrevious))) {
    case StoreLock::State::Locked:
        break;
    case StoreLock::State::Busy:
        logFormat("KELApplication: the store %s is being replaced by another Tallomer program",
                  qUtf8Printable(layout_.zevDir));
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("Tallomer is already running on this store."),
            QStringLiteral("Another Tallomer program is replacing %1 with an imported one. Start Tallomer again "
                           "once it has quit.")
                .arg(layout_.zevDir));
        return false;
    case StoreLock::State::Unlocked:
    case StoreLock::State::Failed:
        // A store folder whose lock cannot be had would refuse the start later anyway.
        break;
    }
    // What the user chose is done: the imported store is proved at this start like any other.
    if (renameFolderNoReplace(QFile::encodeName(layout_.zevImport), QFile::encodeName(layout_.zevTarget)) != 0) {
        const int error = errno;
        logFormat("KELApplication: the import cut off at the last quit cannot be finished: %s",
                  std::strerror(error));
        // The store put aside comes back rather than a new, empty one.
        if (renameFolderNoReplace(QFile::encodeName(layout_.zevPrevious), QFile::encodeName(layout_.zevTarget)) != 0) {
            const int back = errno;
            ZEVAlert::ShowSimpleAlertWithMessage(
                QStringLiteral("Tallomer cannot open its store."),
                QStringLiteral("An import was cut off at the last quit, and neither the imported Tallomer nor the "
                               "previous one can be put in place of %1. %2 Your previous Tallomer is in %3.")
                    .arg(layout_.zevDir, writeFailureReason(back), layout_.zevPrevious));
            return false;
        }
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The import could not be completed."),
            QStringLiteral("It was cut off at the last quit, and the imported Tallomer cannot be put in its "
                           "place. %1 Your previous Tallomer was kept.")
                .arg(writeFailureReason(error)));
        return true;
    }
    logFormat("KELApplication: the import cut off at the last quit is finished: %s is in place",
              qUtf8Printable(layout_.zevDir));
    return true;
}

bool KELApplication::lockStore()
{
    const QString lockFile = StoreLock::lockFilePath(layout_.zevDir);
    switch (storeLock_.lock(lockFile)) {
    case StoreLock::State::Locked:
        return true;
    case StoreLock::State::Busy:
        logFormat("KELApplication: the store %s is in use by another Tallomer program", qUtf8Printable(layout_.zevDir));
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("Tallomer is already running on this store."),
            QStringLiteral("Another Tallomer program uses %1. Only one at a time may use a store: switch to "
                           "that one, or quit it and start Tallomer again.")
                .arg(layout_.zevDir));
        return false;
    case StoreLock::State::Unlocked:
    case StoreLock::State::Failed:
        break;
    }
    logFormat("KELApplication: cannot lock the store %s: %s", qUtf8Printable(lockFile),
              qUtf8Printable(storeLock_.error()));
    // The file is opened for writing: the reason is a write's, in a sentence.
    ZEVAlert::ShowSimpleAlertWithMessage(
        QStringLiteral("Tallomer cannot lock its store."),
        QStringLiteral("The lock file %1 cannot be used. %2 Check that %3 can be written to, then start "
                       "Tallomer again.")
            .arg(isolatedName(lockFile), writeFailureReason(storeLock_.systemError()), isolatedName(layout_.zevDir)));
    return false;
}

void KELApplication::refuseStart(const store::FolderFailure& failure)
{
    // Every start would end here again: the user must learn why, not see the program vanish.
    const QString reason = folderFailureReason(failure);
    const QString why = QStringLiteral("the folder %1 cannot be made. %2").arg(isolatedName(failure.folder), reason);
    if (provingImport_)
        putPreviousStoreBack(why, QStringLiteral("Start Tallomer again to use it."));
    else
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("Tallomer cannot make its store."),
            QStringLiteral("The folder %1 cannot be made. %2 %3, then start Tallomer again.")
                .arg(isolatedName(failure.folder), reason, folderFailureAdvice(failure)));
    stop();
}

bool KELApplication::putPreviousStoreBack(const QString& reason, const QString& then)
{
    provingImport_ = false;
    QString why = reason;
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    logFormat("KELApplication: the imported store cannot be opened (%s); the previous one is put back",
              qUtf8Printable(why));
    // The lock file goes with its folder: the caller locks the store in its place again.
    storeLock_.release();
    QString refused;
    // Swapped with the folder a store folder that is a link leads to: the link stays.
    const FileResult back = swapFolderInto(layout_.zevPrevious, layout_.zevTarget, &refused);
    if (!back) {
        logFormat("KELApplication: the previous store cannot be put back: %s", qUtf8Printable(back.error));
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("The imported Tallomer cannot be opened."),
            QStringLiteral("It was refused: %1. Your previous Tallomer could not be put back. %2 It is kept at %3.")
                .arg(why, writeFailureReason(back), isolatedName(layout_.zevPrevious)));
        return false;
    }
    if (!refused.isEmpty() && !removeTree(refused))
        logFormat("KELApplication: the refused imported store cannot be removed: %s", qUtf8Printable(refused));
    ZEVAlert::ShowSimpleAlertWithMessage(
        QStringLiteral("The imported Tallomer cannot be opened."),
        QStringLiteral("It was refused: %1. Your previous Tallomer was put back.%2")
            .arg(why, then.isEmpty() ? QString() : QLatin1Char(' ') + then));
    return true;
}

void KELApplication::removeLeftovers()
{
    // Listing every Object's folder takes a while on a large store: the start does not wait.
    QStringList shared = options_.sharedFolders;
    shared << QDir::cleanPath(layout_.zevFolder);
    workPool().start([layout = layout_, shared, started = startedMs_, stop = leftoversStop_] {
        bool stopped = false;
        const QStringList removed =
            store::removeLeftovers(layout, shared, started, [stop] { return stop->load(); }, &stopped);
        for (const QString& path : removed)
            logFormat("KELApplication: removed %s, left by a write that was cut off", qUtf8Printable(path));
        if (stopped)
            logFormat("KELApplication: the look for leftovers was stopped by the quit before its end");
    });
}

void KELApplication::_initKELApplication(bool firstRun)
{
    if (stopped())
        return;
    store::FolderFailure failure;
    if (!store::makeDataFolders(layout_, &failure)) {
        refuseStart(failure);
        return;
    }
    store::copyMissingWallpapers(layout_, [](const QString& name) { return KELResources::wallpaperPath(name); });
    removeLeftovers();

    // The Object data index.
    progressPanel_->showWindow();
    progressPanel_->setMaxValue(ZEVItemDataChannels::PrepareDicosForURL(layout_.zevData));
    progressPanel_->updateStatus(0);
    progressPanel_->setMessage(QStringLiteral("zev Objects loading\u2026"));
    ZEVProgressPanel* panel = progressPanel_.get();
    ZEVItemDataChannels::InitializeDicos([panel] { panel->increment(); });
    if (stopped())
        return;

    // The user's drop folder.
    switch (store::makeUserFolder(layout_, &failure)) {
    case store::UserFolder::Existing:
        break;
    case store::UserFolder::Created:
        if (options_.setFolderIcon) {
            // The icon the folder names is a copy in the store: the program's own files may lie
            // in a build tree or an installation that is later moved or removed.
            const QString source = KELResources::imagePath(QStringLiteral("zevFolder.svg"));
            const QString icon = source.isEmpty() ? QString() : FolderIcon::keepCopy(source, layout_.zevDir);
            if (!icon.isEmpty())
                FolderIcon::setIcon(QDir::cleanPath(layout_.zevFolder), icon);
        }
        break;
    case store::UserFolder::Failed:
        // Not the store's: an import being proved is not at fault, and waits for the next start.
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("Tallomer cannot make its drop folder."),
            QStringLiteral("The folder %1 cannot be made. %2 %3, then start Tallomer again.")
                .arg(isolatedName(failure.folder), folderFailureReason(failure), folderFailureAdvice(failure)));
        stop();
        return;
    }
    if (firstRun)
        _addSidebarItem();

    // The link base: opening it may find it unusable, which stops the program through the hook.
    KELServeurDeLiens::initialize();
    if (stopped())
        return;
    // A damaged base without the links the start reads would leave an empty window and no word.
    if (const std::string damage = KELDemarrage::VerifierLaStructure(KELChercheurDe::ZevDataBase(), kCurseurTimelineInt,
                                                                     {ZEVController::kRootSpaceInt});
        !damage.empty()) {
        const QString why = QString::fromStdString(damage);
        logFormat("KELApplication _initKELApplication: the link base cannot be used: %s", damage.c_str());
        if (provingImport_)
            putPreviousStoreBack(why, QStringLiteral("Start Tallomer again to use it."));
        else
            ZEVAlert::ShowSimpleAlertWithMessage(
                QStringLiteral("Tallomer cannot open its store."),
                QStringLiteral("The link base cannot be used: %1.\nThe link base is %2.").arg(why, isolatedName(layout_.zevBase)));
        stop();
        return;
    }
    ZEVItemDataChannels::ForgetRecordsOfUnstoredObjects();
    // What the start wakes is read meanwhile; by the time the Space is built it is all in memory.
    KELDemarrage::LireLesRelationsEnAvance(kLectureDuDemarrage);
    KELServeurDeLiens::SetDelegate(&progressRelay_);
    progressPanel_->setMaxValue(static_cast<double>(KELServeurDeLiens::LienCount()));
    progressPanel_->setMessage(QStringLiteral("zevlets loading\u2026"));
    progressPanel_->updateStatus(0);
    if (stopped())
        return;

    if (!KELDemarrage::ReveillerLesModelsEtLancer(kCurseurTimelineInt))
        logFormat("KELApplication _initKELApplication: no timeline cursor %llu",
                  static_cast<unsigned long long>(kCurseurTimelineInt));
    if (stopped())
        return;
    if (provingImport_) {
        provingImport_ = false;
        if (!removeTree(layout_.zevPrevious))
            logFormat("KELApplication: the store replaced by the import cannot be removed: %s",
                      qUtf8Printable(layout_.zevPrevious));
    }

    Scheduler::shared().perform(this, kInitZEVController, 0, [this] { _initZEVController(); });

    _initKeyEquivalent();
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }
    if (QGuiApplication::inputMethod() && !observingInputMethod_) {
        observingInputMethod_ = true;
        connect(QGuiApplication::inputMethod(), &QInputMethod::localeChanged, this, [this] {
            Scheduler::shared().cancel(this, kInitKeyEquivalent);
            Scheduler::shared().perform(this, kInitKeyEquivalent, 0, [this] { _initKeyEquivalent(); });
        });
    }
    if (!layoutWatcher_) {
        layoutWatcher_ = std::make_unique<KeyboardLayoutWatcher>();
        // A switch sends several events at once: the keys are set again once, after them.
        connect(layoutWatcher_.get(), &KeyboardLayoutWatcher::layoutChanged, this, [this] {
            if (stopped())
                return;
            Scheduler::shared().cancel(this, kInitKeyEquivalent);
            Scheduler::shared().perform(this, kInitKeyEquivalent, 0, [this] { _initKeyEquivalent(); });
        });
    }
}

void KELApplication::_initZEVController()
{
    if (stopped())
        return;
    zevController_ = std::make_unique<ZEVController>(kCurseurTimelineInt, this);
    started_ = true;
    // Over the window, from the event loop, as the store's own alerts are.
    Scheduler::shared().perform(this, kUnfinishedAlert, 0, [this] {
        if (!stopped())
            wholeStore_->tellUnfinished();
    });
    if (stopped() || startWriteFailure_.isEmpty())
        return;
    storeErrorAlerted_ = true;
    const QString informative =
        QStringLiteral("%1 Nothing you changed was lost. Check that the disk has free space and that %2 can be "
                       "written to.")
            .arg(std::exchange(startWriteFailure_, {}), layout_.zevDir);
    Scheduler::shared().perform(this, kStoreErrorAlert, 0, [informative] {
        ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("Tallomer could not write to its store as it started."),
                                             informative);
    });
}

void KELApplication::_addSidebarItem()
{
    if (!options_.addSidebarItem)
        return;
    QString path = layout_.zevFolder;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    switch (GtkBookmarks::addFolder(path)) {
    case GtkBookmarks::Result::Added:
    case GtkBookmarks::Result::AlreadyPresent:
        break;
    case GtkBookmarks::Result::CannotOpenList:
        logLine("KELApplication ERROR: Impossible to create sidebar list");
        break;
    case GtkBookmarks::Result::CannotInsert:
        logLine("KELApplication ERROR: Impossible to insert item in sidebar list");
        break;
    }
}

void KELApplication::_initKeyEquivalent()
{
    if (keyEquivalentSetter_)
        keyEquivalentSetter_();
}

bool KELApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyboardLayoutChange && Scheduler::hasShared() && !stopped()) {
        Scheduler::shared().cancel(this, kInitKeyEquivalent);
        Scheduler::shared().perform(this, kInitKeyEquivalent, 0, [this] { _initKeyEquivalent(); });
    }
    return QObject::eventFilter(watched, event);
}

// ---- ending the run ------------------------------------------------------------------------------

void KELApplication::runQuitSequence()
{
    quitSequenceRan_ = true;
    leftoversStop_->store(true);
    if (delegate_) {
        delegate_->applicationWillTerminate();
    } else {
        KELChercheurDe::CloseDatabase();
        terminate();
    }
}

void KELApplication::terminate(QObject*)
{
    if (quitSequenceRan_ || askingToQuit_)
        return;
    // Unsaved KeyTime documents are asked about first; Cancel keeps the program running.
    if (keyTime_ && !terminating_) {
        askingToQuit_ = true;
        const bool closed = keyTime_->closeAllForQuit();
        askingToQuit_ = false;
        if (!closed) {
            // An import or uninstall waits for this quit: left pending, it would replace or
            // remove the store at some later quit, with everything done meanwhile.
            if (appTerminate_ != 0 && wholeStore_)
                wholeStore_->quitCancelled();
            return;
        }
        // The program may have ended while the question was open (the session's end).
        if (quitSequenceRan_)
            return;
    }
    terminating_ = true;
    if (Scheduler::hasShared())
        Scheduler::shared().cancelAll(this);
    // The delegate always lets the program quit at once.
    runQuitSequence();
    if (stopHandler_)
        stopHandler_(exitCode_);
    else if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode_);
    // A start that stops before the event loop runs answers its status from start(). Asked to
    // end with no loop running, Qt would mark the thread as quitting for good: every later loop
    // of the process (a dialog's, a menu's) would return at once.
}

void KELApplication::sessionWillEnd(SessionEnd& session)
{
    if (quitSequenceRan_ || !keyTime_ || !keyTime_->siModified())
        return;
    if (!session.allowsInteraction()) {
        logFormat("KELApplication: the session ends without leave to ask about unsaved KeyTime documents");
        return;
    }
    if (!keyTime_->confirmCloseAll())
        session.cancel();
    else
        keyTime_->rememberChangesLetGo();
}

void KELApplication::keyTimeAddStep()
{
    if (hidRemote_)
        return;
    keyTime_->addStep();
}

void KELApplication::keyTimeStartStop()
{
    if (!hidRemote_) {
        ZEVKeyDocument* document = keyTime_->currentDocument();
        ZEVKeyWindowController* running = document ? keyTime_->windowFor(document) : nullptr;
        if (!running)
            return;
        runningWindowController_ = running;
        static NoDevices none;
        hidRemote_ = std::make_unique<HIDRemote>(options_.hidRegistry ? *options_.hidRegistry : none,
                                                 options_.notifications);
        hidRemote_->setDelegate(running);
        if (!hidRemote_->startRemoteControl(HIDRemote::kModeExclusiveAuto))
            ZEVAlert::ShowAlert(QStringLiteral("Remote error!"), QStringLiteral("Starting HID Remote failed"),
                                {QStringLiteral("OK")});
        // The alert's event loop may have closed the window meanwhile.
        if (!hidRemote_)
            return;
        if (runningWindowController_)
            runningWindowController_->setAsRunning();
        for (ZEVKeyDocument* d : keyTime_->documents())
            if (ZEVKeyWindowController* w = keyTime_->windowFor(d))
                w->startHIDRemote();
        if (menuKeyTimeStart_)
            menuKeyTimeStart_->setText(QStringLiteral("Stop KeyTime"));
        return;
    }
    if (hidRemote_->isStarted())
        hidRemote_->stopRemoteControl();
    hidRemote_->setDelegate(nullptr);
    hidRemote_.reset();
    runningWindowController_ = nullptr;
    for (ZEVKeyDocument* d : keyTime_->documents())
        if (ZEVKeyWindowController* w = keyTime_->windowFor(d))
            w->stopHIDRemote();
    if (menuKeyTimeStart_)
        menuKeyTimeStart_->setText(QStringLiteral("Start KeyTime"));
}

void KELApplication::keyTimeWindowControllerWillClose(ZEVKeyWindowController* controller)
{
    if (hidRemote_ && controller == runningWindowController_)
        keyTimeStartStop();
}

void KELApplication::setMenuKeyTimeStart(QAction* item)
{
    menuKeyTimeStart_ = item;
    if (item)
        item->setText(hidRemote_ ? QStringLiteral("Stop KeyTime") : QStringLiteral("Start KeyTime"));
}

void KELApplication::applicationStatusChanged(HIDRemote::AppStatus status)
{
    if (hidRemote_)
        hidRemote_->_appStatusChanged(status);
}

void KELApplication::terminate()
{
    if (terminateAction_)
        terminateAction_(appTerminate_);
}

void KELApplication::menuTallomerExportAll() { wholeStore_->menuTallomerExportAll(); }
void KELApplication::menuTallomerImportAll() { wholeStore_->menuTallomerImportAll(); }
void KELApplication::menuTallomerQuitUninstall() { wholeStore_->menuTallomerQuitUninstall(); }

void KELApplication::endWithoutAsking()
{
    if (quitSequenceRan_)
        return;
    terminating_ = true;
    if (Scheduler::hasShared())
        Scheduler::shared().cancelAll(this);
    runQuitSequence();
}

void KELApplication::stop()
{
    if (quitSequenceRan_)
        return;
    exitCode_ = 1;
    terminate(nullptr);
}

void KELApplication::reportStoreError(const QString& reason)
{
    // The failed writes of one act come in one turn of the event loop: they are told in the one
    // alert waiting to be shown, or showing. A failure after it was closed belongs to a later act,
    // which the user must hear of as well.
    if (!started_ && !terminating_) {
        if (startWriteFailure_.isEmpty())
            startWriteFailure_ = reason;
        return;
    }
    storeErrorAlerted_ = true;
    if (storeErrorWaiting_)
        return;
    storeErrorWaiting_ = true;
    const QString informative =
        reason == kMovedLinkBase
            ? QStringLiteral("%1 What you just changed was not kept. Put the store folder %2 back, then quit "
                             "Tallomer and start it again.")
                  .arg(reason, layout_.zevDir)
        : reason == kLockedLinkBase
            ? QStringLiteral("%1 What you just changed may not have been kept. Close that program or let it "
                             "finish, then do it again.")
                  .arg(reason)
            : QStringLiteral("%1 What you just changed may not have been kept. "
                             "Check that the disk has free space and that %2 can be written to.")
                  .arg(reason, layout_.zevDir);
    auto show = [informative] {
        ZEVAlert::ShowSimpleAlertWithMessage(QStringLiteral("Your changes could not be saved."), informative);
    };
    // Shown from the event loop: a modal alert inside the failing write would let timers run link
    // base code in the middle of it. The quit is one act: told once.
    if (terminating_ || !Scheduler::hasShared()) {
        show();
        return;
    }
    Scheduler::shared().perform(this, kStoreErrorAlert, 0, [this, show] {
        show();
        storeErrorWaiting_ = false;
    });
}

void KELApplication::fullScreenDidChange()
{
    if (fullScreenDidChange_)
        fullScreenDidChange_();
}

// ---- shared services -----------------------------------------------------------------------------

QIcon KELApplication::iconForFileType(const QString& type) { return tallomer::iconForFileType(type); }

QPixmap KELApplication::findIconForFileType(const QString& type)
{
    return QPixmap::fromImage(imageOfIcon(tallomer::findIconForFileType(type), 18));
}

QPoint KELApplication::eventForSender(const QWidget* sender, int menuWidth)
{
    if (!sender)
        return {};
    const QWidget* parent = sender->parentWidget();
    const bool inToolbar = parent && (parent->objectName() == QLatin1String("ZEVFrontToolbar") ||
                                      parent->inherits("tallomer::ZEVFrontToolbar"));
    const int gap = inToolbar ? 4 : 6;
    QPoint p = sender->mapToGlobal(QPoint(-1, sender->height() + gap));
    const QPoint origin = sender->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().x() + screen->geometry().width() : INT_MAX;
    if (menuWidth + origin.x() + 10 > screenWidth)
        p.rx() += sender->width() - menuWidth; // opens towards the left from the right edge
    return p;
}

} // namespace tallomer
