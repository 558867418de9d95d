// The transfer queue's entry points on the front's list class: an Object's file moved or copied to
// a folder the user chooses, or into the Object's own folder of the Space's drop store, in the
// background on the shared queue, with its marks, stickers and progress on the main thread.

#include "inspectors/ZEVFrontClass.h"
#include "services/ZEVInspectorServices.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVTransferQueue.h"
#include "objects/view/ZEVItemStickers.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/files/FileResult.h"
#include "platform/files/FileTransfer.h"
#include "platform/NameText.h"
#include "platform/files/Webloc.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVAlert.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tallomer {

namespace {

ZEVItemData& storeFor(KELId channel)
{
    ZEVItemData* d = ZEVItemDataChannels::ItemDataForChannelInt(channel);
    return d ? *d : ZEVItemData::Current();
}

QString clean(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

bool siZevFolder(const QString& folder)
{
    const QString zev = ZEVItemDataChannels::Folders().zevFolder;
    return !zev.isEmpty() && clean(folder) == clean(zev);
}

// A plain folder is refused by the Space forms (Linux has no packages); a file or a link passes.
bool siSpaceFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return (info.exists() || info.isSymLink()) && (info.isSymLink() || !info.isDir());
}

// Why a transfer failed, in the user's words.
QString transferFailureReason(const TransferOutcome& out)
{
    // Said of where the file lies: the sentence before it names the folder it was to go to.
    if (out.sourceRefused)
        switch (out.systemError) {
        case EROFS:
            return QStringLiteral("The disk it lies on can only be read, so it cannot be taken away from there; copy "
                                  "it instead.");
        case EACCES:
        case EPERM:
            return QStringLiteral("You do not have permission to take it away from its folder; copy it instead.");
        default:
            return QStringLiteral("It cannot be taken away from where it lies (%1).").arg(out.error);
        }
    // A folder refused for something it holds: what it is said of that part, not of the folder.
    if (!out.uncopyablePart.isEmpty()) {
        const QString part = out.uncopyablePart;
        switch (out.systemError) {
        case EINVAL:
            return QStringLiteral("It holds \u201c%1\u201d, which is not a file, a folder or a link (a pipe, a socket "
                                  "or a device) and cannot be copied.")
                .arg(part);
        case ENOTSUP:
            return QStringLiteral("It holds \u201c%1\u201d, a file the system makes up as it is read, with nothing "
                                  "stored to copy.")
                .arg(part);
        case EACCES:
        case EPERM:
            return QStringLiteral("It holds \u201c%1\u201d, which you do not have permission to read.").arg(part);
        case ENOENT:
            return QStringLiteral("\u201c%1\u201d, which it held, went while it was being read; try again.").arg(part);
        default:
            return QStringLiteral("It holds \u201c%1\u201d, which cannot be copied (%2).").arg(part, out.error);
        }
    }
    switch (out.systemError) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
        return writeFailureReason(out.systemError);
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission was refused.");
    case EEXIST:
        return QStringLiteral("Something of its name was put there meanwhile.");
    case ENOENT:
        return QStringLiteral("It or the folder is no longer there.");
    case EINVAL:
        return QStringLiteral("It is not a file, a folder or a link any more.");
    case ENOTSUP:
        return QStringLiteral("It is a file the system makes up as it is read (as those of /proc), with nothing stored "
                              "to copy.");
    default:
        return QStringLiteral("The system refused it (%1).").arg(out.error);
    }
}

} // namespace

// The transfers that failed in one turn, told in one alert once the turn is over.
namespace {
QStringList& transferFailures()
{
    static QStringList lines;
    return lines;
}
// Whether one of the failures waiting to be told was the destination's: only then does the alert
// send the user to the folder's room and rights.
bool& destinationFailed()
{
    static bool failed = false;
    return failed;
}
const char kTellTransfers = 0;
QStringList& sourcesLeft()
{
    static QStringList lines;
    return lines;
}
const char kTellSourcesLeft = 0;
// The lines gathered in a turn, taken and named by file: transfers end in whatever order their
// copies finish, and the same act reads the same every time.
QStringList takenByName(QStringList& gathered)
{
    const QStringList lines = std::exchange(gathered, {});
    std::vector<QString> byName(lines.begin(), lines.end());
    sortByName(byName, [](const QString& line) { return line; });
    return QStringList(byName.begin(), byName.end());
}
} // namespace

void ZEVFrontClass::removeMovedSource(const QString& source, const QString& target)
{
    ZEVTransferQueue& queue = ZEVTransferQueue::shared();
    queue.noteSourceRemoval(source, target);
    if (queue.quitting()) {
        if (const FileResult removed = removeTransferredSource(source); !removed)
            logFormat("ZEVFrontClass: %s", qPrintable(removed.error));
        queue.sourceRemovalEnded(source);
        return;
    }
    queue.run(
        [source] {
            const FileResult removed = removeTransferredSource(source);
            if (!removed)
                logFormat("ZEVFrontClass: %s", qPrintable(removed.error));
            return removed.ok;
        },
        this,
        [source, target](bool removed) {
            ZEVTransferQueue::shared().sourceRemovalEnded(source);
            if (!removed)
                tellSourceLeft(source, target);
        });
}

void ZEVFrontClass::tellSourceLeft(const QString& source, const QString& target)
{
    // The move is done, its Object on the copy: what could not be removed is the user's to see,
    // or they would keep two of it, one of them perhaps cut short, without knowing.
    sourcesLeft() << QStringLiteral("\u201c%1\u201d is now in %2, where its Object finds it; it, or part of it, "
                                    "stays in %3 as well.")
                         .arg(QFileInfo(source).fileName(), QFileInfo(target).absolutePath(),
                              QFileInfo(source).absolutePath());
    if (Scheduler::shared().isPending(&kTellSourcesLeft, "tell"))
        return;
    Scheduler::shared().perform(&kTellSourcesLeft, "tell", 0, [] {
        const QStringList lines = takenByName(sourcesLeft());
        if (lines.isEmpty())
            return;
        ZEVAlert::ShowSimpleAlertWithMessage(
            lines.size() == 1
                ? QStringLiteral("A moved file could not be removed from where it was.")
                : QStringLiteral("%1 moved files could not be removed from where they were.").arg(lines.size()),
            ZEVAlert::ListedLines(lines) + QStringLiteral("\nCheck the copy, then remove what stays behind yourself."));
    });
}

void ZEVFrontClass::tellTransferFailed(const QString& source, const QString& folder, TransferKind kind,
                                       const TransferOutcome& out)
{
    // The store's own alert names the disk that has no room: a second one would send the user to
    // the folder the file was to go to, which had room.
    if (out.storeTold)
        return;
    const QString done = kind == TransferKind::Move   ? QStringLiteral("moved to")
                         : kind == TransferKind::Copy ? QStringLiteral("copied to")
                                                      : QStringLiteral("duplicated in");
    transferFailures() << QStringLiteral("\u201c%1\u201d could not be %2 %3. %4")
                              .arg(QFileInfo(source).fileName(), done, folder, transferFailureReason(out));
    if (!out.sourceRefused && !out.sourceUncopyable)
        destinationFailed() = true;
    if (Scheduler::shared().isPending(&kTellTransfers, "tell"))
        return;
    Scheduler::shared().perform(&kTellTransfers, "tell", 0, [] {
        const QStringList lines = takenByName(transferFailures());
        const bool destination = std::exchange(destinationFailed(), false);
        if (lines.isEmpty())
            return;
        ZEVAlert::ShowSimpleAlertWithMessage(
            lines.size() == 1 ? QStringLiteral("A file could not be moved or copied.")
                              : QStringLiteral("%1 files could not be moved or copied.").arg(lines.size()),
            ZEVAlert::ListedLines(lines) + QStringLiteral("\nEach stays where it was, marked with the error sign.") +
                (destination ? QStringLiteral(" Check that the folder has room and can be written to, then try again.")
                             : QString()));
    });
}

std::vector<KELI*> ZEVFrontClass::rightMenuItems()
{
    dropStaleMenuLink();
    std::vector<KELI*> items;
    if (rightMenuLink_) {
        for (KELI* o : {rightMenuLink_->parentItem(), rightMenuLink_->enfantItem()})
            if (o)
                items.push_back(o);
    } else if (rightMenuItem_) {
        items.push_back(rightMenuItem_);
    }
    return items;
}

// The row menu's Handle items act on the row it was opened on, whatever else is selected.
void ZEVFrontClass::moveToInTableView(ZEVTableView&) { moveToForItems(rightMenuItems()); }
void ZEVFrontClass::moveToSpaceInTableView(ZEVTableView&) { moveToSpaceForItems(rightMenuItems()); }
void ZEVFrontClass::copyToInTableView(ZEVTableView&) { copyToForItems(rightMenuItems()); }
void ZEVFrontClass::copyToSpaceInTableView(ZEVTableView&) { copyToSpaceForItems(rightMenuItems()); }

// ---- eligibility ----

bool ZEVFrontClass::siMoveToForItem(KELI* item) { return item && !siItemOption(item, ZEVOPTION_MASK_MOVE_REFUSED); }
bool ZEVFrontClass::siCopyToForItem(KELI* item) { return item && !siItemOption(item, ZEVOPTION_MASK_COPY_REFUSED); }

bool ZEVFrontClass::siMoveToSpaceForItem(KELI* item)
{
    return item && !siItemOption(item, ZEVOPTION_MASK_MOVE_TO_SPACE_REFUSED) &&
           siSpaceFile(ZEVItemData::Current().fileUrlForItem(item));
}

bool ZEVFrontClass::siCopyToSpaceForItem(KELI* item)
{
    return item && !siItemOption(item, ZEVOPTION_MASK_COPY_TO_SPACE_REFUSED) &&
           siSpaceFile(ZEVItemData::Current().fileUrlForItem(item));
}

// ---- the folder panel ----

namespace {
ZEVFrontClass::FolderPanel& folderPanel()
{
    static ZEVFrontClass::FolderPanel panel;
    return panel;
}
} // namespace

void ZEVFrontClass::setFolderPanel(FolderPanel panel) { folderPanel() = std::move(panel); }

QString ZEVFrontClass::chooseFolder(const QString& title, const QString& prompt, const QString& message,
                                    const QString& startFolder)
{
    if (folderPanel())
        return folderPanel()(title, prompt, message, startFolder);
    QFileDialog panel(QApplication::activeWindow(), title, startFolder);
    panel.setObjectName(QStringLiteral("ZEVTransferPanel"));
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    showTypeIconsIn(panel);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setFileMode(QFileDialog::Directory);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setLabelText(QFileDialog::Accept, prompt);
    if (auto* grid = qobject_cast<QGridLayout*>(panel.layout())) {
        auto* label = new QLabel(&panel);
        // The message names the user's Objects: shown as typed.
        label->setTextFormat(Qt::PlainText);
        label->setText(message);
        label->setObjectName(QStringLiteral("ZEVTransferPanelMessage"));
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().constFirst();
}

QString ZEVFrontClass::openPanelFolderUrlWithItem(KELI* item)
{
    std::vector<KELI*> items;
    if (item)
        items = {item};
    else {
        ZEVSelections& s = space_.selections();
        switch (front_.frontMode()) {
        case ZEVFrontModeIcons: items = s.selectedIconItems(); break;
        case ZEVFrontModeTitles: items = s.selectedTitleItems(); break;
        case ZEVFrontModeFilters: items = s.selectedFilterItems(); break;
        case ZEVFrontModeLinks: items.assign(s.selectedNodeItemSet().begin(), s.selectedNodeItemSet().end()); break;
        default: break;
        }
    }
    if (items.size() == 1 && !siItemOption(items.front(), ZEVOPTION_MASK_PANEL_IN_DOCUMENTS)) {
        // The Object's own Channel keeps its file: the Icons panel's rows come from every Channel.
        ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(items.front()->channelInt());
        const QString path = (store ? *store : ZEVItemData::Current()).fileUrlForItem(items.front());
        if (!path.isEmpty())
            return QFileInfo(path).suffix().isEmpty() ? clean(path) : QFileInfo(path).absolutePath();
    }
    return QDir::homePath() + QStringLiteral("/Documents/");
}

// ---- the entry points ----

std::vector<KELI*> ZEVFrontClass::itemsWhoseFileIsFound(const std::vector<KELI*>& items, bool copy)
{
    std::vector<KELI*> found;
    QStringList gone;
    QStringList notFetched;
    for (KELI* item : items) {
        // What the options refuse is left to the usual refusal; a web Object's page is written
        // anew wherever it goes.
        const bool offered = copy ? siCopyToForItem(item) : siMoveToForItem(item);
        // A web Object whose page never came has nothing to take: a folder chosen for it would
        // receive nothing, without a word.
        if (offered && typeForItem(item) == QLatin1String("http") &&
            storeFor(currentChannelInt_).recordedFilePathForItem(item).isEmpty()) {
            notFetched << titleForItem(item);
            continue;
        }
        if (offered && typeForItem(item) == QLatin1String("file")) {
            // The store the transfer reads: an Object it keeps no record of is not said to be gone.
            ZEVItemData& data = storeFor(currentChannelInt_);
            if (const QString recorded = data.recordedFilePathForItem(item);
                !recorded.isEmpty() && data.fileUrlForItem(item).isEmpty()) {
                gone << QFileInfo(recorded).fileName();
                continue;
            }
        }
        found.push_back(item);
    }
    if (gone.isEmpty() && notFetched.isEmpty())
        return found;
    // The file went after the menus were last brought up to date: a folder chosen for nothing,
    // and nothing done, would read as a move or copy that worked.
    const QString act = copy ? QStringLiteral("copied") : QStringLiteral("moved");
    const QStringList names = gone + notFetched;
    const QString message =
        names.size() == 1 ? QStringLiteral("\u201c%1\u201d cannot be %2.").arg(names.front(), act)
                          : QStringLiteral("%1 Objects cannot be %2: %3.")
                                .arg(names.size())
                                .arg(act, QStringLiteral("\u201c") + names.join(QStringLiteral("\u201d, \u201c")) +
                                              QStringLiteral("\u201d"));
    QStringList why;
    if (!gone.isEmpty())
        why << (gone.size() == 1 ? QStringLiteral("Its file is no longer where it was: it was moved, renamed or "
                                                  "deleted. Open the Object to look for its file.")
                                 : QStringLiteral("Their files are no longer where they were: they were moved, "
                                                  "renamed or deleted. Open each Object to look for its file."));
    if (!notFetched.isEmpty())
        why << (notFetched.size() == 1
                    ? QStringLiteral("Its web page was never downloaded, so there is no copy of it to take.")
                    : QStringLiteral("Their web pages were never downloaded, so there is no copy of them to take."));
    ZEVAlert::ShowSimpleAlertWithMessage(message, why.join(QLatin1Char(' ')));
    return found;
}

void ZEVFrontClass::moveToForItems(const std::vector<KELI*>& asked)
{
    // Nothing to take: a panel asking where to put "0 Objects" would be answered for nothing.
    if (asked.empty())
        return beep();
    if (asked.size() == 1)
        return moveToForItem(asked.front());
    const std::vector<KELI*> items = itemsWhoseFileIsFound(asked, false);
    if (items.empty())
        return;
    if (items.size() == 1)
        return moveToForItem(items.front());
    const QString folder =
        chooseFolder(QStringLiteral("Move %1 Objects to\u2026").arg(items.size()), QStringLiteral("Move"),
                     QStringLiteral("Select the destination Folder"), openPanelFolderUrlWithItem(nullptr));
    if (folder.isEmpty())
        return;
    if (siZevFolder(folder))
        return moveToSpaceForItems(items);
    for (KELI* item : items)
        if (siMoveToForItem(item))
            folderTransfer(folder, item, false);
    space_.updateAllTableViews();
}

void ZEVFrontClass::copyToForItems(const std::vector<KELI*>& asked)
{
    // Nothing to take: a panel asking where to put "0 Objects" would be answered for nothing.
    if (asked.empty())
        return beep();
    if (asked.size() == 1)
        return copyToForItem(asked.front());
    const std::vector<KELI*> items = itemsWhoseFileIsFound(asked, true);
    if (items.empty())
        return;
    if (items.size() == 1)
        return copyToForItem(items.front());
    const QString folder =
        chooseFolder(QStringLiteral("Copy %1 Objects to\u2026").arg(items.size()), QStringLiteral("Copy"),
                     QStringLiteral("Select the destination Folder"), openPanelFolderUrlWithItem(nullptr));
    if (folder.isEmpty())
        return;
    if (siZevFolder(folder))
        return copyToSpaceForItems(items);
    for (KELI* item : items)
        if (siCopyToForItem(item))
            folderTransfer(folder, item, true);
    space_.updateAllTableViews();
}

namespace {
QString panelMessage(KELI* item, const QString& path)
{
    QString m = QStringLiteral("Select the destination Folder\nActual location : ");
    if (siItemOption(item, ZEVOPTION_HOLD_BY_ZEV))
        return m + QStringLiteral("---   (hold by Tallomer.app)");
    if (siItemOption(item, ZEVOPTION_HOLD_BY_CLOUD))
        return m + QStringLiteral("---   (hold by iCloud)");
    return m + path;
}
} // namespace

void ZEVFrontClass::moveToForItem(KELI* item)
{
    if (!item || itemsWhoseFileIsFound({item}, false).empty())
        return;
    const QString path = ZEVItemData::Current().fileUrlForItem(item);
    const QString folder = chooseFolder(QStringLiteral("Move \"%1\" to\u2026").arg(QFileInfo(path).completeBaseName()),
                                        QStringLiteral("Move"), panelMessage(item, path),
                                        openPanelFolderUrlWithItem(nullptr));
    if (folder.isEmpty())
        return;
    if (siZevFolder(folder))
        return spaceTransfer(item, false);
    if (!siMoveToForItem(item))
        return;
    folderTransfer(folder, item, false);
    space_.updateAllTableViews();
}

void ZEVFrontClass::copyToForItem(KELI* item)
{
    if (!item || itemsWhoseFileIsFound({item}, true).empty())
        return;
    const QString path = ZEVItemData::Current().fileUrlForItem(item);
    const QString folder = chooseFolder(QStringLiteral("Copy \"%1\" to\u2026").arg(QFileInfo(path).completeBaseName()),
                                        QStringLiteral("Copy"), panelMessage(item, path),
                                        openPanelFolderUrlWithItem(nullptr));
    if (folder.isEmpty())
        return;
    if (siZevFolder(folder)) {
        if (!siItemOption(item, ZEVOPTION_HOLD_BY_ZEV))
            spaceTransfer(item, true);
        return;
    }
    if (!siCopyToForItem(item))
        return;
    folderTransfer(folder, item, true);
    space_.updateAllTableViews();
}

void ZEVFrontClass::moveToSpaceForItems(const std::vector<KELI*>& items)
{
    for (KELI* item : items)
        spaceTransfer(item, false);
}

void ZEVFrontClass::copyToSpaceForItems(const std::vector<KELI*>& items)
{
    for (KELI* item : items)
        spaceTransfer(item, true);
}

void ZEVFrontClass::moveToSpaceForItem(KELI* item) { spaceTransfer(item, false); }
void ZEVFrontClass::copyToSpaceForItem(KELI* item) { spaceTransfer(item, true); }

void ZEVFrontClass::spaceTransfer(KELI* item, bool copy)
{
    // Read before the file test: finding the file sets the holder bits anew from its place, and a
    // caller that cleared the store's hold (a new background image) wants the record to follow.
    const bool held = siItemOption(item, ZEVOPTION_HOLD_BY_ZEV);
    if (!(copy ? siCopyToSpaceForItem(item) : siMoveToSpaceForItem(item))) {
        beep();
        return;
    }
    const QString folder = storeFor(currentChannelInt_).itemDropFolder(item->idInt());
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder)) {
        const int error = errno;
        logFormat("%sToSpaceItem:%llu ERROR 1: cannot make %s", copy ? "copy" : "move",
                  static_cast<unsigned long long>(item->idInt()), qPrintable(folder));
        // Nothing is copied or moved: the user hears why instead of seeing nothing happen.
        ZEVItemDataChannels::ReportStoreError(QStringLiteral("cannot create folder %1").arg(isolatedName(folder)), error);
        return;
    }
    folderTransfer(folder, item, copy, held);
    space_.updateAllTableViews();
}

// ---- one transfer ----

void ZEVFrontClass::folderTransfer(const QString& folder, KELI* item, bool copy, std::optional<bool> held)
{
    if (!held)
        held = siItemOption(item, ZEVOPTION_HOLD_BY_ZEV);
    const QString source = storeFor(currentChannelInt_).fileUrlForItem(item);
    if (source.isEmpty() || !item)
        return;
    // Already in that folder: nothing to do.
    if (clean(QFileInfo(source).absolutePath()) == clean(folder))
        return;
    // A folder never goes into itself or one of its own folders. Told: a beep alone left the user
    // guessing why nothing moved.
    if (isSameOrInside(folder, source)) {
        beep();
        const QString name = QFileInfo(source).fileName();
        ZEVAlert::ShowSimpleAlertWithMessage(
            QStringLiteral("\u201c%1\u201d could not be %2 there.")
                .arg(name, copy ? QStringLiteral("copied") : QStringLiteral("moved")),
            QStringLiteral(
                "%1 is \u201c%2\u201d itself or lies inside it, and a folder cannot go into itself. It stays "
                "where it was; choose a folder outside it.")
                .arg(folder, name));
        return;
    }
    const QString type = typeForItem(item);
    if (!copy && type == QLatin1String("http")) {
        if (!moveWebloc(item, folder, source)) {
            beep();
            logFormat("moveToItem:%llu ERROR: the web location could not be written in %s",
                      static_cast<unsigned long long>(item->idInt()), qPrintable(folder));
        }
        return;
    }
    // Only a file can be moved: anything else would keep its moving mark for ever.
    if (!copy && type != QLatin1String("file")) {
        beep();
        return;
    }
    ZEVTransferQueue& queue = ZEVTransferQueue::shared();
    TransferRecord record;
    record.itemId = item->idInt();
    record.channel = currentChannelInt_;
    record.source = source;
    record.target = queue.reserveName(folder, QFileInfo(source).fileName());
    // A copy of a file the store holds is a plain copy: the Object keeps its own file.
    record.follow = !copy || !*held;
    transferStart(item, record, copy);
    ZEVTransferQueue::Job job;
    job.source = source;
    job.target = record.target;
    job.move = !copy;
    job.itemId = record.itemId;
    job.mark = copy ? ZEVOPTION_COPYING : ZEVOPTION_MOVING;
    job.channel = record.channel;
    queue.start(
        job, this,
        [this, item, copy, source, folder](const TransferOutcome& out) {
            if (out.ok) {
                transferFinish(item, copy, out.sourceLeft);
                return;
            }
            transferFail(item, copy);
            tellTransferFailed(source, folder, copy ? TransferKind::Copy : TransferKind::Move, out);
        },
        [this, item, copy](qint64 bytes) { progressSized(transfers(copy), item, bytes); });
}

bool ZEVFrontClass::moveWebloc(KELI* item, const QString& folder, const QString& source)
{
    ZEVItemData& data = storeFor(currentChannelInt_);
    const QString url = data.uidForItem(item, QStringLiteral("http"));
    if (url.isEmpty())
        return false;
    ZEVTransferQueue& queue = ZEVTransferQueue::shared();
    const QString path = queue.reserveName(folder, QFileInfo(source).completeBaseName() + QStringLiteral(".webloc"));
    const QString dropFolder = data.itemDropFolder(item->idInt());
    // What lies in the drop folder now is the page's old download; the .webloc may go there too.
    const QStringList old = QDir(dropFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const FileResult written = writeNewWeblocFile(path, url);
    queue.release(path);
    if (!written) {
        logFormat("ZEVFrontClass: %s", qPrintable(written.error));
        TransferOutcome out;
        out.error = written.error;
        out.systemError = written.systemError;
        tellTransferFailed(source, folder, TransferKind::Move, out);
        return false;
    }
    // The type first: a link base that cannot keep it (a full disk, told by its own alert) leaves
    // the web Object as it was, records, download and all.
    ZEVItemViewer* now = space_.itemViewerForCurseur(space_.nowCurseur());
    ZEVItemClass* items = now ? now->itemClass() : nullptr;
    const std::string ancien = typeForItem(item).toStdString();
    if (items && !items->changeItem(item, "file")) {
        QFile::remove(path);
        return false;
    }
    // The web record goes only once the file record stands in its place: the Object keeps one.
    if (!data.createFileURL(path, QUrl(), item)) {
        if (items)
            items->changeItem(item, ancien);
        QFile::remove(path);
        return false;
    }
    for (const QString& name : old)
        if (QDir(dropFolder).filePath(name) != path)
            removeTree(QDir(dropFolder).filePath(name));
    QFile::remove(data.recordPath(item->idInt(), QStringLiteral("http")));
    for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVItemViewer* v = space_.itemViewerForCurseur(c))
            if (ZEVItemView* view = v->itemViewForItem(item)) {
                view->setItemType(QStringLiteral("file"));
                view->updateImage();
            }
    scheduleTableRefresh();
    return true;
}

// ---- the steps, on the main thread ----

std::vector<ZEVItemView*> ZEVFrontClass::viewsOfItem(KELI* item) const
{
    std::vector<ZEVItemView*> views;
    for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVItemViewer* v = c ? space_.itemViewerForCurseur(c) : nullptr)
            if (ZEVItemView* view = v->itemViewForItem(item))
                views.push_back(view);
    return views;
}

ZEVItemView* ZEVFrontClass::nowViewOfItem(KELI* item) const
{
    ZEVItemViewer* v = space_.nowCurseur() ? space_.itemViewerForCurseur(space_.nowCurseur()) : nullptr;
    return v ? v->itemViewForItem(item) : nullptr;
}

void ZEVFrontClass::progressStart(Transfers& t, KELI* item, const TransferRecord& record)
{
    TransferRecord r = record;
    r.progress = false;
    t.records[item] = r;
    progressSized(t, item, r.size);
}

void ZEVFrontClass::progressSized(Transfers& t, KELI* item, qint64 size)
{
    const auto it = t.records.find(item);
    if (it == t.records.end())
        return;
    TransferRecord& r = it->second;
    r.size = size;
    if (r.progress || r.size <= kProgressBytes)
        return;
    r.progress = true;
    if (t.progress.empty())
        Scheduler::shared().perform(this, t.poll, kFirstPoll, [this, &t] { progressRun(t); });
    t.progress.push_back(item);
    for (ZEVItemView* v : viewsOfItem(item))
        v->duplicateStart();
}

void ZEVFrontClass::progressRun(Transfers& t)
{
    for (KELI* item : t.progress) {
        const auto it = t.records.find(item);
        if (it == t.records.end())
            continue;
        const TransferRecord& r = it->second;
        // The copy grows under its temporary name, and has its own once whole.
        qint64 now = 0;
        const QDir folder = QFileInfo(r.target).absoluteDir();
        for (const QString& name : folder.entryList({QString::fromLatin1(kTransferTempPrefix) + '*'},
                                                    QDir::Files | QDir::Hidden))
            now = std::max(now, QFileInfo(folder.filePath(name)).size());
        if (QFileInfo(r.target).isFile())
            now = QFileInfo(r.target).size();
        const float fraction = r.size > 0 ? std::clamp(float(now) / float(r.size), 0.0f, 1.0f) : 0.0f;
        for (ZEVItemView* v : viewsOfItem(item))
            v->duplicateSetStatus(fraction);
    }
    if (!t.progress.empty())
        Scheduler::shared().perform(this, t.poll, kNextPoll, [this, &t] { progressRun(t); });
}

bool ZEVFrontClass::progressEnd(Transfers& t, KELI* item, bool ok, TransferRecord* record)
{
    const auto it = t.records.find(item);
    if (it == t.records.end())
        return false;
    if (record)
        *record = it->second;
    t.records.erase(it);
    if (const auto at = std::find(t.progress.begin(), t.progress.end(), item); at != t.progress.end()) {
        t.progress.erase(at);
        for (ZEVItemView* v : viewsOfItem(item))
            ok ? v->duplicateFinish() : v->duplicateError();
    }
    return true;
}

void ZEVFrontClass::transferStart(KELI* item, const TransferRecord& record, bool copy)
{
    progressStart(transfers(copy), item, record);
    addItemOption(item, copy ? ZEVOPTION_COPYING : ZEVOPTION_MOVING);
    if (ZEVItemView* v = nowViewOfItem(item))
        v->addSticker(copy ? ZEVItemStickers::kCopy : ZEVItemStickers::kMove);
}

void ZEVFrontClass::scheduleTableRefresh()
{
    Scheduler::shared().cancel(this, "updateAllTableViews");
    Scheduler::shared().perform(this, "updateAllTableViews", kRefreshDelay, [this] { space_.updateAllTableViews(); });
}

void ZEVFrontClass::transferFinish(KELI* item, bool copy, bool sourceLeft)
{
    TransferRecord r;
    if (!progressEnd(transfers(copy), item, true, &r))
        return;
    const std::vector<ZEVItemView*> views = viewsOfItem(item);
    // The store of the Channel the job started in, whichever is current now.
    if (r.follow && !recordFollows(item, r.channel, r.source, r.target, !copy && !sourceLeft)) {
        transferFail(item, copy);
        return;
    }
    clearItemOption(item, (copy ? ZEVOPTION_COPYING | ZEVOPTION_HOLD_BY_SYSTEM : ZEVOPTION_MOVING) | ZEVOPTION_ERROR);
    if (ZEVItemView* v = nowViewOfItem(item))
        v->addSticker(ZEVItemStickers::kForOptions);
    for (ZEVItemView* v : views)
        v->updateImage();
    // A move by copy: the source goes now that the record names the copy.
    if (sourceLeft)
        removeMovedSource(r.source, r.target);
    scheduleTableRefresh();
}

bool ZEVFrontClass::recordFollows(KELI* item, KELId channel, const QString& source, const QString& target,
                                  bool renamed)
{
    // Only a file Object's record names its file; any other keeps what it has.
    if (storeFor(channel).updateFilePathWithItem(item, target) || typeForItem(item) != QLatin1String("file"))
        return true;
    // Left as it is, the file would be where the Object no longer finds it (or, moved by copy,
    // only where the Object does not look once its source is removed).
    const FileResult back = takeBackTransfer(source, target, renamed);
    logFormat("ZEVFrontClass: the record of %s cannot name %s; the transfer is taken back%s%s",
              qPrintable(source), qPrintable(target), back ? "" : ": ", back ? "" : qPrintable(back.error));
    ZEVItemDataChannels::ReportStoreError(
        back ? QStringLiteral("the record of %1 cannot be written; it was left where it was").arg(isolatedName(source))
             : QStringLiteral("the record of %1 cannot be written, and the file stays at %2").arg(isolatedName(source), isolatedName(target)));
    return false;
}

void ZEVFrontClass::transferFail(KELI* item, bool copy)
{
    progressEnd(transfers(copy), item, false);
    const std::vector<ZEVItemView*> views = viewsOfItem(item);
    clearItemOption(item, copy ? ZEVOPTION_COPYING : ZEVOPTION_MOVING);
    addItemOption(item, ZEVOPTION_ERROR);
    if (ZEVItemView* v = nowViewOfItem(item))
        v->addSticker(ZEVItemStickers::kError);
    for (ZEVItemView* v : views)
        v->updateImage();
    scheduleTableRefresh();
}

} // namespace tallomer
