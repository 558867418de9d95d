#include "platform/files/DirectoryWatch.h"

#include "runtime/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tallomer {

namespace {
constexpr char kScan[] = "scan";
constexpr char kLook[] = "look";
// Below this many entries per thread, starting a thread costs more than it saves.
constexpr std::size_t kEntriesPerThread = 1000;
constexpr std::size_t kMaxHelpers = 3;
} // namespace

DirectoryWatch::DirectoryWatch(const QString& path, double latency) : path_(QDir::cleanPath(path)), latency_(latency)
{
}

void DirectoryWatch::noteChange()
{
    if (siScanPending())
        return;
    Scheduler::shared().perform(this, kScan, latency_, [this] {
        if (onScan)
            onScan();
    });
}

void DirectoryWatch::cancelPendingScan() { Scheduler::shared().cancel(this, kScan); }

bool DirectoryWatch::siScanPending() const { return Scheduler::shared().isPending(this, kScan); }

InotifyDirectoryWatch::InotifyDirectoryWatch(const QString& path, double latency)
    : DirectoryWatch(path, latency), parent_(QFileInfo(this->path()).absolutePath())
{
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_, [this](const QString& changed) {
        if (changed != parent_) {
            noteChange();
            return;
        }
        // The watch follows the folder, not its name: a folder made again under the name (or
        // the name's link pointed elsewhere) is heard of only here, in the folder around it.
        const std::optional<FileIdentity> now = fileIdentity(this->path());
        if (now.has_value() != there_.has_value() || (now && !there_->sameFile(*now)))
            noteChange();
    });
}

bool InotifyDirectoryWatch::renew()
{
    if (parent_ != path() && !watcher_.directories().contains(parent_))
        watcher_.addPath(parent_);
    const std::optional<FileIdentity> there = fileIdentity(path());
    there_ = there;
    // Something else under the folder's name (a file saved over it) is no folder to watch: it is
    // waited for to come back, as a removed folder is, through the folder around it.
    const bool aFolder = there && QFileInfo(path()).isDir();
    const std::optional<FileIdentity> folder = aFolder ? there : std::nullopt;
    const bool listed = watcher_.directories().contains(path());
    if (folder && listed && watched_ && watched_->sameFile(*folder))
        return true;
    // The folder went (the watch with it) or another folder took its name.
    if (listed)
        watcher_.removePath(path());
    watched_.reset();
    if (there && !aFolder) {
        if (!toldNotFolder_ || !toldNotFolder_->sameFile(*there))
            logFormat("DirectoryWatch: %s is not a folder (a file has taken its name); it is watched for a "
                      "folder to come back under that name",
                      qUtf8Printable(path()));
        toldNotFolder_ = there;
    }
    if (!folder)
        return looking_;
    toldNotFolder_.reset();
    if (!watcher_.addPath(path())) {
        // A folder there that the system will not watch: its watches have run out (or it is on a
        // file system without them). Changes would go unheard until the program comes back.
        lookInstead("the system gives no watch for it (its inotify watches may all be taken: "
                    "fs.inotify.max_user_watches)");
        return true;
    }
    watched_ = folder;
    if (looking_) {
        looking_ = false;
        Scheduler::shared().cancel(this, kLook);
        logFormat("DirectoryWatch: %s is watched again", qUtf8Printable(path()));
    }
    return true;
}

void InotifyDirectoryWatch::lookInstead(const char* why)
{
    if (looking_)
        return;
    looking_ = true;
    looksSinceAsked_ = 0;
    lastLook_ = pathStamp(path());
    if (!toldLooking_) {
        toldLooking_ = true;
        logFormat("DirectoryWatch: %s cannot be watched: %s; it is looked at every %g s instead",
                  qUtf8Printable(path()), why, kLookInterval);
    }
    Scheduler::shared().perform(this, kLook, kLookInterval, [this] { lookAgain(); });
}

void InotifyDirectoryWatch::lookAgain()
{
    // A folder's time of change moves with every entry made, removed or renamed in it.
    const PathStamp now = pathStamp(path());
    if (!(now == lastLook_)) {
        lastLook_ = now;
        noteChange();
    }
    // A watch had again ends the looking; asked for now and then, as each refusal is said on the
    // program's error output.
    if (++looksSinceAsked_ >= kLooksBetweenAsks) {
        looksSinceAsked_ = 0;
        renew();
    }
    if (looking_)
        Scheduler::shared().perform(this, kLook, kLookInterval, [this] { lookAgain(); });
}

bool forEachFolderEntry(const QString& path, const FolderEntryFn& fn, QString* error)
{
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    const int failure = errno;
    if (failure != 0) {
        ::closedir(dir);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(failure));
        return false;
    }
    // Examined through the open folder: one step of path lookup per entry, not the whole path.
    // Each examination is a system call that waits on the kernel; a large folder's are shared
    // among a few threads, since the scan holds up the main thread at every activation.
    const int fd = ::dirfd(dir);
    std::vector<std::optional<FileIdentity>> identities(names.size());
    const auto examine = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            identities[i] = fileIdentityAt(fd, names[i].c_str());
    };
    const std::size_t helpers = std::min<std::size_t>(
        {names.size() / kEntriesPerThread, kMaxHelpers, std::max(1u, std::thread::hardware_concurrency()) - 1});
    const std::size_t share = names.size() / (helpers + 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(examine, t * share, (t + 1) * share);
        } catch (const std::system_error&) {
            examine(t * share, (t + 1) * share); // no thread to be had: this one does it
        }
    }
    examine(helpers * share, names.size());
    for (std::thread& t : threads)
        t.join();
    ::closedir(dir);
    for (std::size_t i = 0; i < names.size(); ++i)
        fn(names[i].c_str(), identities[i]);
    return true;
}

} // namespace tallomer
