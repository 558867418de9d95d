#include "inspectors/ZEVTransferQueue.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELServeurDeLiens.h"
#include "engine/store/KELChercheurDe.h"
#include "platform/files/SafeFileName.h"
#include "runtime/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>

namespace tallomer {

namespace {

// A table of its own, made when missing: a store written by an earlier build opens unchanged, and
// an earlier build reading this store ignores the table.
constexpr const char* kCreateJournal =
    "CREATE TABLE IF NOT EXISTS TRANSFER_JOURNAL (TEMP_PATH TEXT PRIMARY KEY, ITEM_ID INTEGER, MARK INTEGER)";

// Beside the journal, in a table of its own so that the journal's rows keep their shape: where
// each job puts its copy, from where, and which Channel records it.
constexpr const char* kCreateTargets = "CREATE TABLE IF NOT EXISTS TRANSFER_TARGETS (TEMP_PATH TEXT PRIMARY KEY, "
                                       "SOURCE_PATH TEXT, TARGET_PATH TEXT, CHANNEL INTEGER)";

bool taken(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A job cut short, by the quit or by a crash, loses its mark. A duplicate's Object was made for
// the copy alone, which never got its record: it stays as a failed duplicate does, in error,
// rather than as an Object that looks whole and has no file.
void endCutShort(KELId itemId, std::uint64_t mark)
{
    if (!itemId || !mark)
        return;
    KELI* item = KELServeurDeLiens::LienForInt(itemId, nullptr);
    clearItemOption(item, mark);
    if (mark & ZEVOPTION_DUPLICATING)
        addItemOption(item, ZEVOPTION_ERROR);
}

bool siRecorded(KELId itemId, KELId channel)
{
    KELI* item = itemId ? KELServeurDeLiens::LienForInt(itemId, nullptr) : nullptr;
    ZEVItemData* data = channel ? ZEVItemDataChannels::ItemDataForChannelInt(channel) : &ZEVItemData::Current();
    return item && data && !data->isNone() && !data->recordedFilePathForItem(item).isEmpty();
}

// Whether the Object's record names `path`; false without an Object or a record.
bool namesFile(KELId itemId, KELId channel, const QString& path)
{
    KELI* item = itemId ? KELServeurDeLiens::LienForInt(itemId, nullptr) : nullptr;
    ZEVItemData* data = channel ? ZEVItemDataChannels::ItemDataForChannelInt(channel) : &ZEVItemData::Current();
    return item && data && !data->isNone() && !path.isEmpty() &&
           data->recordedFilePathForItem(item) == QDir::cleanPath(path);
}

// A job killed after its copy got its final name and before the record named it: the copy is
// whole (it is renamed only once verified). With the source still there (a copy, or a move by
// copy) the Object keeps its file and the copy is an extra one, removed; with the source gone (a
// move by one rename) the copy is the only one, and the record names it.
void settleNamedCopy(KELId itemId, const QString& source, const QString& target, KELId channel)
{
    if (!itemId || target.isEmpty() || source.isEmpty() || source == target)
        return;
    const QFileInfo copy(target);
    if (!copy.exists() || copy.isSymLink() != QFileInfo(source).isSymLink())
        return;
    KELI* item = KELServeurDeLiens::LienForInt(itemId, nullptr);
    ZEVItemData* data = channel ? ZEVItemDataChannels::ItemDataForChannelInt(channel) : &ZEVItemData::Current();
    if (!item || !data || data->isNone())
        return;
    const QString recorded = data->recordedFilePathForItem(item);
    if (recorded == QDir::cleanPath(target))
        return;
    if (taken(source)) {
        // Only what is surely the copy: the same kind and size as its source.
        const QFileInfo original(source);
        if (copy.isDir() != original.isDir() || transferSize(target) != transferSize(source)) {
            logFormat("ZEVTransferQueue: %s is not the copy of %s; left", qPrintable(target), qPrintable(source));
            return;
        }
        if (!removeTree(target))
            logFormat("ZEVTransferQueue: cannot remove the extra copy %s", qPrintable(target));
        return;
    }
    if (recorded == QDir::cleanPath(source) && !data->updateFilePathWithItem(item, target))
        logFormat("ZEVTransferQueue: the record of %llu cannot name %s", static_cast<unsigned long long>(itemId),
                  qPrintable(target));
}

// The journal's key of a source being removed: no temporary's path, which is absolute.
constexpr const char kRemovalKey[] = "remove:";

// Whether everything below `part` (a file or a folder) is in `whole`, at the same place, of the
// same kind and, for a file, of the same size: what a removal cut short leaves of a copied source.
bool heldWhole(const QString& part, const QString& whole)
{
    const auto same = [](const QFileInfo& a, const QFileInfo& b) {
        if (a.isSymLink() || b.isSymLink())
            return a.isSymLink() && b.isSymLink() && a.symLinkTarget() == b.symLinkTarget();
        if (a.isDir() || b.isDir())
            return a.isDir() && b.isDir();
        return a.isFile() && b.isFile() && a.size() == b.size();
    };
    if (!same(QFileInfo(part), QFileInfo(whole)))
        return false;
    if (!QFileInfo(part).isDir() || QFileInfo(part).isSymLink())
        return true;
    QDirIterator it(part, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!same(it.fileInfo(), QFileInfo(whole + QLatin1Char('/') + QDir(part).relativeFilePath(it.filePath()))))
            return false;
    }
    return true;
}

} // namespace

ZEVTransferQueue& ZEVTransferQueue::shared()
{
    // Never released: jobs may still report while the program ends.
    static ZEVTransferQueue* queue = new ZEVTransferQueue;
    return *queue;
}

QThreadPool& ZEVTransferQueue::pool()
{
    if (!pool_) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(2);
    }
    return *pool_;
}

QThreadPool& ZEVTransferQueue::sizer()
{
    if (!sizer_) {
        sizer_ = std::make_unique<QThreadPool>();
        sizer_->setMaxThreadCount(1);
    }
    return *sizer_;
}

void ZEVTransferQueue::waitForDone()
{
    if (sizer_)
        sizer_->waitForDone();
    if (pool_)
        pool_->waitForDone();
}

QString ZEVTransferQueue::reserveName(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    const auto free = [&](const QString& name) {
        const QString path = dir.filePath(name);
        return !reserved_.count(path) && !taken(path);
    };
    const QFileInfo n(fileName);
    const bool noExt = n.completeBaseName().isEmpty() || n.suffix().isEmpty();
    const QString stem = noExt ? fileName : n.completeBaseName();
    const QString ext = noExt ? QString() : QLatin1Char('.') + n.suffix();
    // The name is shortened before its number or a longer type (a page's .webloc) only where they
    // would pass the most a name may have: the system refused such a name outright.
    QString name = fileNameWithin(stem, QString(), ext);
    if (!free(name)) {
        for (int i = 1;; ++i) {
            name = fileNameWithin(stem, QStringLiteral("_%1").arg(i, 2, 10, QLatin1Char('0')), ext);
            if (free(name))
                break;
        }
    }
    const QString path = dir.filePath(name);
    reserved_.insert(path);
    return path;
}

void ZEVTransferQueue::release(const QString& path) { reserved_.erase(path); }

bool ZEVTransferQueue::siJournal()
{
    if (!KELServeurDeLiens::estInitialise())
        return false;
    Sqlite& db = KELChercheurDe::ZevDataBase();
    if (!db.isOpen())
        return false;
    // Made once a store (tests open many in one run).
    if (journalReadyFor_ != KELChercheurDe::databasePath() && db.executeNonQuery(kCreateJournal) &&
        db.executeNonQuery(kCreateTargets))
        journalReadyFor_ = KELChercheurDe::databasePath();
    return journalReadyFor_ == KELChercheurDe::databasePath();
}

bool ZEVTransferQueue::journalAdd(int, const Job& job, const QString& temp)
{
    // Without a store there is nothing a later start could clean by it.
    if (!KELServeurDeLiens::estInitialise() || !KELChercheurDe::ZevDataBase().isOpen())
        return true;
    if (!siJournal())
        return false;
    Sqlite& db = KELChercheurDe::ZevDataBase();
    const std::string key = QFile::encodeName(temp).toStdString();
    if (!db.executeNonQuery(
            "INSERT OR REPLACE INTO TRANSFER_JOURNAL (TEMP_PATH, ITEM_ID, MARK) VALUES (?, ?, ?)",
            {key, static_cast<unsigned long long>(job.itemId), static_cast<unsigned long long>(job.mark)}))
        return false;
    if (db.executeNonQuery("INSERT OR REPLACE INTO TRANSFER_TARGETS (TEMP_PATH, SOURCE_PATH, TARGET_PATH, CHANNEL) "
                           "VALUES (?, ?, ?, ?)",
                           {key, QFile::encodeName(job.source).toStdString(),
                            QFile::encodeName(job.target).toStdString(), static_cast<unsigned long long>(job.channel)}))
        return true;
    // Half a row would send the next start after a job that never ran.
    if (!db.executeNonQuery("DELETE FROM TRANSFER_JOURNAL WHERE TEMP_PATH = ?", {key}))
        logFormat("ZEVTransferQueue: the journal keeps %s, a job that never started", qPrintable(temp));
    return false;
}

void ZEVTransferQueue::journalRemove(int id)
{
    const auto it = jobs_.find(id);
    if (it != jobs_.end())
        journalRemove(it->second.temp);
}

void ZEVTransferQueue::journalRemove(const QString& temp)
{
    if (!siJournal())
        return;
    // A row left behind only sends the next start after a temporary that is gone and a mark
    // already cleared.
    for (const char* remove :
         {"DELETE FROM TRANSFER_JOURNAL WHERE TEMP_PATH = ?", "DELETE FROM TRANSFER_TARGETS WHERE TEMP_PATH = ?"})
        if (!KELChercheurDe::ZevDataBase().executeNonQuery(remove, {QFile::encodeName(temp).toStdString()}))
            logFormat("ZEVTransferQueue: the journal row of %s could not be removed", qPrintable(temp));
}

bool ZEVTransferQueue::noteRunning(const Job& job, const QString& temp) { return journalAdd(0, job, temp); }

void ZEVTransferQueue::runningEnded(const QString& temp) { journalRemove(temp); }

bool ZEVTransferQueue::noteSourceRemoval(const QString& source, const QString& target)
{
    if (!siJournal())
        return false;
    return KELChercheurDe::ZevDataBase().executeNonQuery(
        "INSERT OR REPLACE INTO TRANSFER_TARGETS (TEMP_PATH, SOURCE_PATH, TARGET_PATH, CHANNEL) VALUES (?, ?, ?, 0)",
        {kRemovalKey + QFile::encodeName(source).toStdString(), QFile::encodeName(source).toStdString(),
         QFile::encodeName(target).toStdString()});
}

void ZEVTransferQueue::sourceRemovalEnded(const QString& source)
{
    // A note left behind only sends the next start after a source that is gone.
    if (siJournal() &&
        !KELChercheurDe::ZevDataBase().executeNonQuery("DELETE FROM TRANSFER_TARGETS WHERE TEMP_PATH = ?",
                                                       {kRemovalKey + QFile::encodeName(source).toStdString()}))
        logFormat("ZEVTransferQueue: the note of the removal of %s could not be removed", qPrintable(source));
}

QString ZEVTransferQueue::temp(int jobId) const
{
    const auto it = jobs_.find(jobId);
    return it == jobs_.end() ? QString() : it->second.temp;
}

int ZEVTransferQueue::start(const Job& job, QObject* context, Done done, Sized sized)
{
    const int id = nextId_++;
    Running r{job, transferTempPath(QFileInfo(job.target).absolutePath()), std::make_shared<std::atomic<bool>>(false)};
    QPointer<QObject> guard(context);
    // Unjournalled, a crash in the middle would leave its temporary and its mark for good: the job
    // does not start, and ends as a failed one does, later in the turn.
    const std::uint64_t refusedBefore = KELChercheurDe::ZevDataBase().writeFailureCount();
    if (!journalAdd(id, job, r.temp)) {
        logFormat("ZEVTransferQueue: %s was not started: the store refused its journal row", qPrintable(job.source));
        release(job.target);
        TransferOutcome out;
        out.error = QStringLiteral("the copy could not be recorded in the store");
        out.storeTold = KELChercheurDe::ZevDataBase().writeFailureCount() != refusedBefore;
        QMetaObject::invokeMethod(
            this,
            [this, out, guard, done = std::move(done), itemId = job.itemId, mark = job.mark] {
                if (quitting_)
                    endCutShort(itemId, mark);
                else if (guard && done)
                    done(out);
            },
            Qt::QueuedConnection);
        return id;
    }
    jobs_[id] = r;
    if (sized) {
        const QFileInfo source(job.source);
        if (!source.isDir() || source.isSymLink()) {
            sized(transferSize(job.source));
        } else {
            // Not on the jobs' workers: a copy waiting behind busy ones still shows its bar.
            sizer().start([this, id, r, guard, sized = std::move(sized)] {
                const qint64 bytes = transferSize(r.job.source, r.cancel.get());
                QMetaObject::invokeMethod(
                    this,
                    [this, id, bytes, guard, sized] {
                        if (!quitting_ && guard && jobs_.count(id))
                            sized(bytes);
                    },
                    Qt::QueuedConnection);
            });
        }
    }
    pool().start([this, id, r, guard, done = std::move(done)] {
        const TransferOutcome out = transferNoReplace(r.job.source, r.job.target, r.temp, r.job.move, r.cancel.get());
        if (!out.ok)
            logFormat("Error when %s file: %s\n             to folder: %s\n                      : %s",
                      r.job.move ? "moving" : "copying", qPrintable(r.job.source), qPrintable(r.job.target),
                      qPrintable(out.error));
        QMetaObject::invokeMethod(
            this,
            [this, id, out, guard, done] {
                const auto it = jobs_.find(id);
                if (it == jobs_.end()) // cancelled by quit: its marks are cleared already
                    return;
                const Job job = it->second.job;
                journalRemove(id);
                release(job.target);
                jobs_.erase(it);
                // Cut short by quit: no error on the Object, only the mark taken away.
                if (quitting_ && !out.ok) {
                    endCutShort(job.itemId, job.mark);
                    return;
                }
                if (guard && done)
                    done(out);
            },
            Qt::QueuedConnection);
    });
    return id;
}

void ZEVTransferQueue::run(std::function<bool()> work, QObject* context, std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    pool().start([this, guard, work = std::move(work), done = std::move(done)] {
        const bool ok = work();
        QMetaObject::invokeMethod(
            this,
            [this, ok, guard, done] {
                if (!quitting_ && guard && done)
                    done(ok);
            },
            Qt::QueuedConnection);
    });
}

void ZEVTransferQueue::recoverLeftovers()
{
    // Once a store: a second Space of the same run finds the jobs of the first running.
    if (!siJournal() || recoveredFor_ == KELChercheurDe::databasePath())
        return;
    recoveredFor_ = KELChercheurDe::databasePath();
    const auto rows = KELChercheurDe::ZevDataBase().executeQuery(
        "SELECT j.TEMP_PATH, j.ITEM_ID, j.MARK, t.SOURCE_PATH, t.TARGET_PATH, t.CHANNEL FROM TRANSFER_JOURNAL j "
        "LEFT JOIN TRANSFER_TARGETS t ON t.TEMP_PATH = j.TEMP_PATH");
    if (!rows)
        return;
    // A store unpacked from another home's archive brings that home's journal: a leftover in its
    // drop folders is this store's, never the other home's to touch.
    const auto here = [](const std::string& stored) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(stored));
        const QString moved = path.isEmpty() ? QString() : ZEVItemDataChannels::PlaceInThisStore(path);
        return moved.isEmpty() ? path : moved;
    };
    // The sources of moves whose record was never made to name their copy: a note of their
    // removal (written before the record by a job run outside the queue) must not take away the
    // file the Object still names.
    std::set<QString> stillRecorded;
    for (const SqlRow& row : *rows) {
        const QString temp = here(row.text("TEMP_PATH"));
        // Only a name this queue makes is ever removed.
        if (isTransferTempName(QFileInfo(temp).fileName()) && !removeTree(temp))
            logFormat("ZEVTransferQueue: cannot remove the leftover %s", qPrintable(temp));
        const KELId itemId = KELId(row.int64("ITEM_ID"));
        const QString source = here(row.text("SOURCE_PATH"));
        const QString target = here(row.text("TARGET_PATH"));
        settleNamedCopy(itemId, source, target, KELId(row.int64("CHANNEL")));
        if (itemId && !source.isEmpty() && !namesFile(itemId, KELId(row.int64("CHANNEL")), target))
            stillRecorded.insert(source);
        const auto mark = ZEVItemOption(row.int64("MARK"));
        // A row whose removal the store refused names a job that ended: a duplicate whose record
        // names its copy was finished and is no failed one.
        if ((mark & ZEVOPTION_DUPLICATING) && siRecorded(itemId, KELId(row.int64("CHANNEL"))))
            clearItemOption(KELServeurDeLiens::LienForInt(itemId, nullptr), mark);
        else
            endCutShort(itemId, mark);
    }
    // Moves by copy whose source was being removed: the copy is whole and named by the record, so
    // the move is finished; a source holding anything its copy lacks is the user's, and stays.
    if (const auto removals = KELChercheurDe::ZevDataBase().executeQuery(
            "SELECT SOURCE_PATH, TARGET_PATH FROM TRANSFER_TARGETS WHERE substr(TEMP_PATH, 1, 7) = 'remove:'")) {
        for (const SqlRow& row : *removals) {
            const QString source = here(row.text("SOURCE_PATH"));
            const QString target = here(row.text("TARGET_PATH"));
            const QFileInfo left(source);
            if (source.isEmpty() || source == target || (!left.exists() && !left.isSymLink()))
                continue;
            if (stillRecorded.count(source)) {
                logFormat("ZEVTransferQueue: %s is still what its Object names; left", qPrintable(source));
                continue;
            }
            if (!heldWhole(source, target)) {
                logFormat("ZEVTransferQueue: %s holds what its copy %s lacks; left", qPrintable(source),
                          qPrintable(target));
                continue;
            }
            if (const FileResult removed = removeTransferredSource(source); !removed)
                logFormat("ZEVTransferQueue: %s", qPrintable(removed.error));
            else
                logFormat("ZEVTransferQueue: removed the rest of %s, moved to %s", qPrintable(source),
                          qPrintable(target));
        }
    }
    // Emptying an empty table is still a write, and the first write of a run waits for the disk
    // to sync the store's log: at every start, on the way to the window, for nothing.
    Sqlite& db = KELChercheurDe::ZevDataBase();
    if (!rows->empty())
        db.executeNonQuery("DELETE FROM TRANSFER_JOURNAL");
    const auto targets = db.executeQuery("SELECT 1 FROM TRANSFER_TARGETS LIMIT 1");
    if (!targets || !targets->empty())
        db.executeNonQuery("DELETE FROM TRANSFER_TARGETS");
}

void ZEVTransferQueue::quit()
{
    quitting_ = true;
    for (auto& [id, r] : jobs_)
        r.cancel->store(true);
    waitForDone();
    // The jobs that ended are finished as usual (a move that went through updates its record);
    // those cut short only lose their marks.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    for (auto& [id, r] : jobs_) {
        removeTree(r.temp);
        endCutShort(r.job.itemId, r.job.mark);
        journalRemove(id);
        release(r.job.target);
    }
    jobs_.clear();
    // The store closes next; a later start in this process (tests) opens it anew.
    journalReadyFor_.clear();
    recoveredFor_.clear();
    quitting_ = false;
}

} // namespace tallomer
