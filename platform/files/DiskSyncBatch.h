#pragma once
// Many small files written at once (the records of a few hundred Objects) would each wait for
// the disk twice in writeFileAtomically (GeneratedFiles.h): the new file, then its folder. While a
// DiskSyncBatch lives, a file written anew (none stood at its name) still goes through a temporary
// file and a rename, but its flush and its folder's wait for finish(), which brings every such file
// and folder to the disk in one go. A file that replaces another is flushed before it takes the
// name as always (a crash must never leave an emptied record in its place); only its folder waits.
//
// The caller finishes the batch before it stores what names the files (the link base's commit):
// a crash before then leaves new files that nothing names, never a stored Object without its file.
// Batches do not nest: one made while another lives leaves everything to the outer one. A batch
// is its thread's: files other threads write meanwhile are synced one by one.

#include "platform/files/FileResult.h"

#include <QByteArray>
#include <QString>

#include <set>

namespace tallomer {

// Brings a folder's entries (names made, renamed or removed in it) to the disk; `folder` in the
// file system's own bytes. Best effort: a folder that cannot be opened is left as it is.
void syncFolder(const QByteArray& folder);

class DiskSyncBatch {
public:
    DiskSyncBatch();
    // Finishes when finish() was not called; a failure then only reaches the log.
    ~DiskSyncBatch();
    DiskSyncBatch(const DiskSyncBatch&) = delete;
    DiskSyncBatch& operator=(const DiskSyncBatch&) = delete;

    // Brings the files written meanwhile to the disk, then their folders. A failure (a disk that
    // could not take the data after all) names the folder it met; the files stay in place and are
    // read as written for this run, but a crash may lose them.
    FileResult finish();

    // The batch files this thread writes now belong to; nullptr when none lives.
    static DiskSyncBatch* current();
    // writeFileAtomically's notes: a new file in `folder` not flushed yet, or only its folder.
    void noteUnsyncedFile(const QString& folder);
    void noteFolder(const QString& folder);

private:
    DiskSyncBatch* outer_ = nullptr;
    bool open_ = false; // the outermost one, not finished yet
    bool unsyncedFiles_ = false;
    std::set<QString> folders_;
};

} // namespace tallomer
