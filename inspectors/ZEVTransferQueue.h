#pragma once
// The one queue of the program's file jobs (moves, copies, drags onto folders, duplicates): two
// worker threads and one that sums folders' sizes, made on first use, that get paths and sizes
// only and hand their results back to the main thread by a queued call.
//
// It also keeps what the jobs share: the destination names handed out and not yet finished (one
// set for the whole process, so that two jobs never pick the same name, freed when a job ends) and
// the journal of running jobs in the store (their temporaries, their Objects and the mark each
// set). After a crash the next start removes the temporaries left and clears the marks no job
// holds; Quit cancels the running jobs and does the same before the store closes. The Object of a
// duplicate so cut short is left in error, as a failed duplicate is.

#include "engine/KELTypes.h"
#include "platform/files/FileTransfer.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tallomer {

class ZEVTransferQueue final : public QObject {
public:
    static ZEVTransferQueue& shared();

    // ---- free names ----
    // The destination path for `fileName` in `folder`: the name itself, else "stem_01.ext",
    // "stem_02.ext"... ("stem_01" without extension; "_100" after "_99"), the first that neither
    // the disk nor a running job holds. It is held until release().
    QString reserveName(const QString& folder, const QString& fileName);
    void release(const QString& path);
    bool siReserved(const QString& path) const { return reserved_.count(path) != 0; }

    // ---- jobs ----
    struct Job {
        QString source;
        QString target;   // a reserved name
        bool move = false;
        KELId itemId = 0;     // 0: none
        std::uint64_t mark = 0; // the option the job set on the Object
        KELId channel = 0;      // the Channel whose store records the Object's file; 0: the current one
    };
    using Done = std::function<void(const TransferOutcome&)>;
    using Sized = std::function<void(qint64 bytes)>;
    // Queues the job; `done` runs on the main thread unless the job was cancelled by quit(). A job
    // the store's journal refuses is not started: `done` gets its failure.
    // With `sized`, the source's size goes to `sized` on the main thread, before `done`: a file's
    // at once (one look at the disk), a folder's once a thread of its own has summed it (a large
    // folder takes long), while the job may still wait for a worker. Answers the job's id; its
    // temporary is temp(id).
    int start(const Job& job, QObject* context, Done done, Sized sized = {});
    QString temp(int jobId) const;
    // Runs `work` on the queue and `done` with its answer on the main thread (a job of its own
    // kind, e.g. a .webloc or the removal of a moved source).
    void run(std::function<bool()> work, QObject* context, std::function<void(bool)> done);
    // The source of a move by copy, whose copy the Object's record already names, noted in the
    // journal while it is removed: a start after a crash in the middle of the removal finishes it,
    // rather than leave part of the source where the user kept it. False when the store refused
    // the note (the removal goes on).
    bool noteSourceRemoval(const QString& source, const QString& target);
    void sourceRemovalEnded(const QString& source);
    // A job run where it is called rather than on the queue, journalled as the queue's are while
    // its copy is made and its Object's record follows it: a crash meanwhile is settled at the
    // next start like theirs. False when the store refused the rows (the job must not start).
    bool noteRunning(const Job& job, const QString& temp);
    void runningEnded(const QString& temp);
    // Every job queued so far has ended (results may still wait for the main thread).
    void waitForDone();
    int running() const { return int(jobs_.size()); }
    bool quitting() const { return quitting_; }

    // ---- crash and quit ----
    // Removes the temporaries the journal names and clears the marks of their Objects (a
    // duplicate's Object is left in error). A copy that was given its name but not yet its record
    // is recorded when it is the Object's only file (a move), else removed as the extra copy it is.
    // A source whose removal was cut short goes when all that is left of it is in its copy.
    void recoverLeftovers();
    // Cancels the running jobs, waits for them, removes their temporaries and clears their marks.
    void quit();

private:
    ZEVTransferQueue() = default;
    QThreadPool& pool();
    // False when the store refused the row.
    bool journalAdd(int id, const Job& job, const QString& temp);
    void journalRemove(int id);
    void journalRemove(const QString& temp);
    bool siJournal();

    struct Running {
        Job job;
        QString temp;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    std::unique_ptr<QThreadPool> pool_;
    std::unique_ptr<QThreadPool> sizer_; // sums the folders' sizes, apart from the jobs' workers
    QThreadPool& sizer();
    std::set<QString> reserved_;
    std::map<int, Running> jobs_;
    int nextId_ = 1;
    std::string journalReadyFor_;
    std::string recoveredFor_;
    // Read by the workers too: a job may ask whether Quit has begun.
    std::atomic<bool> quitting_ = false;
};

} // namespace tallomer
