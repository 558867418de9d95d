#pragma once
// A watch on one folder that says, after a burst of changes in it, that it is worth a look: one
// call of onScan, `latency` seconds after the first change of the burst, on the shared scheduler.
// Changes meanwhile join that scan; a steady stream of them never postpones it. The watch says
// nothing about which entry changed: the caller lists the folder again.
//
// The program's watch uses inotify (QFileSystemWatcher); tests call noteChange() themselves. When
// the system gives no watch (the user's inotify watches all taken), the folder is looked at every
// few seconds instead, until a watch is had again, and the log says so once.

#include "platform/files/FileIdentity.h"
#include "runtime/Scheduler.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tallomer {

class DirectoryWatch {
public:
    static constexpr double kLatency = 1.0;

    explicit DirectoryWatch(const QString& path, double latency = kLatency);
    virtual ~DirectoryWatch() = default;
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    const QString& path() const { return path_; }
    std::function<void()> onScan;

    // Watches the folder, anew when it was removed and made again since; false when there is no
    // folder to watch (it is tried again at the next call). A folder made again under the name
    // after a renewal is a change of its own.
    virtual bool renew() = 0;
    // Something changed in the folder.
    void noteChange();
    // The scan a burst is waiting for is not wanted (the caller scans now).
    void cancelPendingScan();
    bool siScanPending() const;

private:
    QString path_;
    double latency_;
    ScheduledTarget guard_{this};
};

class InotifyDirectoryWatch final : public DirectoryWatch {
public:
    // How often a folder the system gives no watch for is looked at.
    static constexpr double kLookInterval = 2.0;

    explicit InotifyDirectoryWatch(const QString& path, double latency = kLatency);
    // true also while the folder is looked at for want of a watch.
    bool renew() override;
    bool siLooking() const { return looking_; }

private:
    void lookInstead(const char* why);
    void lookAgain();

    QString parent_; // the folder the watched one lies in
    QFileSystemWatcher watcher_;
    std::optional<FileIdentity> watched_; // the folder the watch is on
    std::optional<FileIdentity> there_;   // what the name named at the last renewal, folder or not
    std::optional<FileIdentity> toldNotFolder_; // the file in the folder's place the log named
    bool looking_ = false;
    bool toldLooking_ = false;
    PathStamp lastLook_;
    int looksSinceAsked_ = 0;
    static constexpr int kLooksBetweenAsks = 15;
    ScheduledTarget lookGuard_{this};
};

// Calls fn with each top-level entry of a folder, hidden ones (beginning with a point) left out, in
// the order the file system gives them: its name as the file system spells it, and the identity of
// what it names (symbolic links followed; absent when it vanished meanwhile or cannot be
// examined). A large folder's entries are examined by a few threads; fn is called on the calling
// thread alone, once they are all done. false, with the reason in error, when the folder cannot
// be listed.
using FolderEntryFn = std::function<void(const char* name, const std::optional<FileIdentity>& identity)>;
bool forEachFolderEntry(const QString& path, const FolderEntryFn& fn, QString* error = nullptr);

} // namespace tallomer
