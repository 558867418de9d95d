/*
 * Lays out the store's paths on disk and runs the start-up steps that build, migrate, fill and
 * clean it, using std::filesystem and raw POSIX calls side by side. KELStoreLayout derives every
 * path once from the application data folder and the home folder, and each store:: step takes that
 * layout and reads only those paths. The steps share no state of their own: each reports failure
 * through its return value and optional out-parameters (FolderFailure, error text, errno). Every
 * copy and move goes through renameNoReplace, so no step ever replaces an existing entry.
 */
#include "app/store/KELStoreLayout.h"

#include "platform/files/Leftovers.h"
#include "platform/files/UserFolders.h"
#include "runtime/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tallomer {

namespace {

fs::path fsPath(const QString& p) { return fs::path(p.toStdString()); }
QString qPath(const fs::path& p) { return QString::fromStdString(p.string()); }
QString describe(const std::error_code& ec) { return QString::fromStdString(ec.message()); }
QString describeErrno(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Uses symlink_status, so a link counts as present even when it leads nowhere; any error reads as
// absent.
bool entryExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames without ever replacing what is at `to`.
bool renameNoReplace(const fs::path& from, const fs::path& to, QString* error, int* systemError = nullptr)
{
    // Fills *error unconditionally, so callers must always pass a non-null error.
    const auto refused = [error, systemError](int e) {
        *error = describeErrno(e);
        if (systemError)
            *systemError = e;
        return false;
    };
    // Linux renameat2 with RENAME_NOREPLACE fails with EEXIST rather than replacing the target, in
    // one atomic step.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int e = errno;
    // Only EINVAL and ENOSYS mean the flag itself is unsupported; any other errno is a real
    // refusal and is reported as is.
    if (e != EINVAL && e != ENOSYS)
        return refused(e);
    // A file system without the flag: check, then rename (the store is ours alone at start).
    if (entryExists(to))
        return refused(EEXIST);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    return refused(errno);
}

// Moves every entry of `oldFolder` into `channelFolder`; removes the old folder once it is empty.
void moveEntries(const fs::path& oldFolder, const fs::path& channelFolder, const char* kind,
                 const store::TransitionHook& transition)
{
    std::error_code ec;
    std::vector<fs::path> entries;
    // Lists the whole folder before moving anything, so the renames never change the directory
    // being iterated; if listing fails partway, the entries gathered so far are still moved.
    for (fs::directory_iterator it(oldFolder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec)
        logFormat("Move to Application Support/Tallomer/local/%s/%d folder ERROR: %s", kind,
                  static_cast<int>(KELStoreLayout::kHomeChannel), qUtf8Printable(describe(ec)));
    for (const fs::path& entry : entries) {
        const fs::path target = channelFolder / entry.filename();
        QString error;
        // An entry whose name is already taken in the Channel folder stays in the old folder,
        // which then cannot be removed; migrateOldLayout sees that as a leftover.
        if (!renameNoReplace(entry, target, &error)) {
            logFormat("Move to Application Support/Tallomer/local/%s/%d folder ERROR: %s", kind,
                      static_cast<int>(KELStoreLayout::kHomeChannel), qUtf8Printable(error));
            continue;
        }
        // The hook sees only entries that actually moved, with their new path.
        if (transition)
            transition(qPath(target));
    }
    std::error_code listEc;
    // An error from is_empty also skips removal, so the old folder is kept whenever its state is
    // unknown.
    if (fs::is_empty(oldFolder, listEc) && !listEc) {
        std::error_code rmEc;
        if (!fs::remove(oldFolder, rmEc))
            logFormat("Deleting Application Support/Tallomer/%s folder ERROR: %s", kind,
                      qUtf8Printable(rmEc ? describe(rmEc) : describeErrno(ENOENT)));
    }
}

// Where a folder leads: itself, or the end of the symbolic links it is made of, even when that end
// is missing (a store put aside by an import cut off between its renames).
QString followedFolder(const QString& folder)
{
    QString at = folder;
    // As many links as the system itself follows.
    for (int i = 0; i < 40; ++i) {
        const QFileInfo info(at);
        // QFileInfo reports a dangling link as a link too, so the walk reaches a missing end and
        // returns it.
        if (!info.isSymLink())
            return at;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return at;
        // symLinkTarget answers an absolute path, so each hop resolves without reference to the
        // previous one.
        at = QDir::cleanPath(target);
    }
    return at;
}

} // namespace

KELStoreLayout::KELStoreLayout(const QString& appSupport, const QString& home)
{
    // cleanPath drops a trailing slash, so "/home/u/.local/share/" and "/home/u/.local/share" both
    // give zevDir "/home/u/.local/share/Tallomer".
    const QString support = QDir::cleanPath(appSupport);
    zevDir = support + "/Tallomer";
    zevLocal = QStringLiteral("%1/%2").arg(zevDir, QStringLiteral("local"));
    // A store folder that is a link to another disk stays one: the import unpacks beside the folder
    // it leads to and swaps by renames on that disk, so the link leads to the imported store.
    zevTarget = followedFolder(zevDir);
    // Import and previous folders sit on the same disk as the real store so their renames stay
    // atomic; e.g. zevDir linking to /mnt/d/T gives zevImport /mnt/d/TallomerImport, otherwise
    // <appSupport>/TallomerImport.
    const QString beside = zevTarget == zevDir ? support : QFileInfo(zevTarget).absolutePath();
    zevImport = beside + "/TallomerImport";
    zevPrevious = beside + "/TallomerPrevious";
    zevBase = zevDir + "/zev.sqlite";
    zevDrop = zevLocal + "/zevDrop";
    zevData = zevLocal + "/zevData";
    zevFolder = QStringLiteral("%1/Tallomer/").arg(QDir::cleanPath(home));
}

KELStoreLayout KELStoreLayout::standard()
{
    return KELStoreLayout(userFolder(QStandardPaths::GenericDataLocation), QDir::homePath());
}

// The Channel folders are named by the decimal home Channel number under zevDrop and zevData.
QString KELStoreLayout::channelDrop() const { return zevDrop + QStringLiteral("/%1").arg(kHomeChannel); }
QString KELStoreLayout::channelData() const { return zevData + QStringLiteral("/%1").arg(kHomeChannel); }
// The older single-Channel folders sat directly in zevDir, not under local.
QString KELStoreLayout::oldDrop() const { return zevDir + "/zevDrop"; }
QString KELStoreLayout::oldData() const { return zevDir + "/zevData"; }
QString KELStoreLayout::wallpaper(const QString& name) const { return zevDir + "/" + name + ".pdf"; }

namespace store {

bool ensureFolder(const QString& path, bool intermediate, QString* error, int* systemError)
{
    const auto refused = [&](int e, QString text) {
        *error = std::move(text);
        if (systemError)
            *systemError = e;
        return false;
    };
    const fs::path p = fsPath(path);
    std::error_code ec;
    // fs::status follows links, so a link to a folder counts as success here.
    const fs::file_status st = fs::status(p, ec);
    if (fs::is_directory(st))
        return true;
    if (fs::exists(st))
        return refused(EEXIST, describeErrno(EEXIST));
    if (intermediate)
        fs::create_directories(p, ec);
    else
        fs::create_directory(p, ec);
    if (ec)
        return refused(ec.category() == std::generic_category() || ec.category() == std::system_category() ? ec.value() : 0,
                       describe(ec));
    // Checked again after creation, since creation can report no error while something else ends
    // up at the path.
    if (!fs::is_directory(p, ec))
        return refused(ENOTDIR, describeErrno(ENOTDIR));
    return true;
}

bool copyFileSafely(const QString& source, const QString& target, QString* error, int* systemError)
{
    const auto refused = [error, systemError](int e, const QString& why) {
        *error = why;
        if (systemError)
            *systemError = e;
        return false;
    };
    const fs::path to = fsPath(target);
    // Checked on the final name first, so an existing target, even a dangling link, is refused
    // before any copying.
    if (entryExists(to))
        return refused(EEXIST, describeErrno(EEXIST));
    fs::path partial = to;
    partial += ".copying";
    std::error_code ec;
    if (source.isEmpty() || !fs::is_regular_file(fsPath(source), ec))
        return refused(ENOENT, describeErrno(ENOENT));
    // overwrite_existing lets a stale ".copying" file left by an earlier cut-off start be replaced
    // instead of blocking this one.
    fs::copy_file(fsPath(source), partial, fs::copy_options::overwrite_existing, ec);
    // The copy is on the disk before it takes its name: a crash then never leaves a cut file
    // under the name the next start opens.
    if (!ec) {
        // O_NOFOLLOW makes the open fail if the partial name has become a link, so only the file
        // just written is synced.
        const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 || ::fsync(fd) != 0)
            ec = std::error_code(errno, std::generic_category());
        if (fd >= 0)
            ::close(fd);
    }
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return refused(ec.category() == std::generic_category() || ec.category() == std::system_category() ? ec.value()
                                                                                                             : 0,
                       describe(ec));
    }
    // renameNoReplace fills error and systemError itself; a target that appeared since the first
    // check is kept and the partial copy removed.
    if (!renameNoReplace(partial, to, error, systemError)) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

Migration migrateOldLayout(const KELStoreLayout& layout, const TransitionHook& transition, FolderFailure* failure)
{
    const fs::path oldDrop = fsPath(layout.oldDrop());
    const fs::path oldData = fsPath(layout.oldData());
    const int channel = static_cast<int>(KELStoreLayout::kHomeChannel);
    QString error;
    int systemError = 0;

    // Drop is moved before data; if the drop Channel folder cannot be made, data is not touched at
    // all.
    if (entryExists(oldDrop)) {
        logLine("MULTI-CHANNEL zevDrop transition\u2026");
        if (!ensureFolder(layout.channelDrop(), true, &error, &systemError)) {
            logFormat("Creating Application Support/Tallomer/local/zevDrop/%d folder ERROR: %s", channel, qUtf8Printable(error));
            if (failure)
                *failure = {layout.channelDrop(), error, systemError};
            return Migration::Stop;
        }
        // Drop entries are moved without the hook; only data records reach the transition hook.
        moveEntries(oldDrop, fsPath(layout.channelDrop()), "zevDrop", {});
    }
    if (entryExists(oldData)) {
        const QString channelData = layout.channelData();
        logLine("MULTI-CHANNEL zevData transition\u2026");
        if (!ensureFolder(channelData, true, &error, &systemError)) {
            logFormat("Creating Application Support/Tallomer/local/zevData/%d folder ERROR: %s", channel, qUtf8Printable(error));
            if (failure)
                *failure = {channelData, error, systemError};
            return Migration::Stop;
        }
        moveEntries(oldData, fsPath(channelData), "zevData", transition);
    }
    // Either old folder still existing means some entry met a namesake or failed to move.
    if (entryExists(oldDrop) || entryExists(oldData)) {
        logLine("Multi-channel transition ERROR");
        return Migration::LeftoverAlert;
    }
    return Migration::Done;
}

bool makeStoreFolder(const KELStoreLayout& layout, FolderFailure* failure)
{
    QString error;
    int systemError = 0;
    if (ensureFolder(layout.zevDir, true, &error, &systemError))
        return true;
    logFormat("Creating Application Support/Tallomer folder %s ERROR: %s", qUtf8Printable(layout.zevDir), qUtf8Printable(error));
    if (failure)
        *failure = {layout.zevDir, error, systemError};
    return false;
}

bool copyTemplateIfMissing(const KELStoreLayout& layout, const QString& templatePath, QString* errorOut,
                           int* systemError)
{
    // Any existing entry at zevBase, whatever it is, counts as the base being present and is never
    // replaced.
    if (entryExists(fsPath(layout.zevBase)))
        return true;
    QString error;
    if (copyFileSafely(templatePath, layout.zevBase, &error, systemError))
        return true;
    logFormat("Coping zev.sqlite to NSApplicationSupportDirectory/Tallomer/ folder ERROR: %s", qUtf8Printable(error));
    if (errorOut)
        *errorOut = error;
    return false;
}

bool makeDataFolders(const KELStoreLayout& layout, FolderFailure* failure)
{
    const int channel = static_cast<int>(KELStoreLayout::kHomeChannel);
    QString error;
    int systemError = 0;
    // Captures error and systemError by reference, so the failure carries the values from the
    // ensureFolder call that just failed.
    auto failed = [&](const QString& folder) {
        if (failure)
            *failure = {folder, error, systemError};
        return false;
    };
    if (!ensureFolder(layout.zevDrop, true, &error, &systemError)) {
        logFormat("Creating Application Support/Tallomer/local/zevDrop/ folder ERROR: %s", qUtf8Printable(error));
        return failed(layout.zevDrop);
    }
    if (!ensureFolder(layout.zevData, true, &error, &systemError)) {
        logFormat("Creating Application Support/Tallomer/local/zevData/ folder ERROR: %s", qUtf8Printable(error));
        return failed(layout.zevData);
    }
    // The Channel folders are made without intermediates: their parents were made just above, and
    // a missing parent now means something went wrong.
    if (!ensureFolder(layout.channelDrop(), false, &error, &systemError)) {
        logFormat("Creating Application Support/Tallomer/local/zevDrop/%d folder ERROR: %s", channel, qUtf8Printable(error));
        return failed(layout.channelDrop());
    }
    if (!ensureFolder(layout.channelData(), false, &error, &systemError)) {
        logFormat("Creating Application Support/Tallomer/local/zevData/%d folder ERROR: %s", channel, qUtf8Printable(error));
        return failed(layout.channelData());
    }
    return true;
}

QString folderObstacle(const QString& storeFolder)
{
    // What makeDataFolders makes, relative to the store folder.
    const QString channel = QString::number(KELStoreLayout::kHomeChannel);
    // Ordered from parent to child, so the first obstacle reported is the highest one in the tree.
    const QStringList folders = {QStringLiteral("local"), QStringLiteral("local/zevDrop"), QStringLiteral("local/zevData"),
                                 QStringLiteral("local/zevDrop/") + channel, QStringLiteral("local/zevData/") + channel};
    for (const QString& relative : folders) {
        const QFileInfo info(storeFolder + QLatin1Char('/') + relative);
        // QFileInfo::exists follows links, so a link to a real folder passes and only a dangling
        // one is reported.
        if (info.isSymLink() && !info.exists())
            return QStringLiteral("%1 is a link that leads nowhere where a folder goes").arg(relative);
        if (info.exists() && !info.isDir())
            return QStringLiteral("%1 is a file where a folder goes").arg(relative);
    }
    return QString();
}

const QStringList& wallpaperNames()
{
    // The order here is the index into the message table of copyMissingWallpapers, so both must
    // keep the same order and count.
    static const QStringList names = {"zevWallpaperGrey", "zevWallpaperBlue", "zevWallpaperNew", "zevWallpaperNo"};
    return names;
}

int copyMissingWallpapers(const KELStoreLayout& layout, const std::function<QString(const QString&)>& sourceFor)
{
    struct Texts {
        const char* first;
        const char* second;
    };
    // The error number and the padding of each line are what the support pages quote.
    static const Texts texts[] = {
        {"majBack:                   ERROR 05: %s", "Error when copying zevWallpaperGrey: %s"},
        {"majBack:                   ERROR 06: %s", "Error when copying zevWallpaperBlue: %s"},
        {"majBack:                   ERROR 07: %s", " Error when copying zevWallpaperNew: %s"},
        {"majBack:                   ERROR 08: %s", "  Error when copying zevWallpaperNo: %s"},
    };
    // Every source is looked up first, then each one found is copied if missing.
    QStringList sources;
    for (const QString& name : wallpaperNames())
        sources << (sourceFor ? sourceFor(name) : QString());
    int copied = 0;
    for (int i = 0; i < wallpaperNames().size(); ++i) {
        const QString& source = sources.at(i);
        if (source.isEmpty())
            continue;
        const QString target = layout.wallpaper(wallpaperNames().at(i));
        // A wallpaper already present is skipped and not counted, so a second start answers 0.
        if (entryExists(fsPath(target)))
            continue;
        QString error;
        if (copyFileSafely(source, target, &error)) {
            ++copied;
            continue;
        }
        const QString full = QStringLiteral("%1 (copying %2 to %3)").arg(error, source, target);
        logFormat(texts[i].first, qUtf8Printable(full));
        logFormat(texts[i].second, qUtf8Printable(source));
        logFormat("                          to folder: %s", qUtf8Printable(target));
    }
    return copied;
}

UserFolder makeUserFolder(const KELStoreLayout& layout, FolderFailure* failure)
{
    QString path = layout.zevFolder;
    // Strips trailing slashes so the path names the folder itself, keeping a lone "/" intact.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const fs::path p = fsPath(path);
    std::error_code ec;
    // symlink_status first, so a dangling link or a file at the name is refused with ENOTDIR
    // rather than followed.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (fs::exists(st)) {
        // A link leading to a folder is accepted as Existing and its permissions are left
        // untouched.
        if (fs::is_directory(fs::status(p, ec)))
            return UserFolder::Existing;
        logFormat("Creating folder NSHomeDirectory/Tallomer/ ERROR: %s", qUtf8Printable(describeErrno(ENOTDIR)));
        if (failure)
            *failure = {path, describeErrno(ENOTDIR), ENOTDIR};
        return UserFolder::Failed;
    }
    if (::mkdir(p.c_str(), 0700) != 0) {
        const int e = errno;
        const QString error = describeErrno(e);
        logFormat("Creating folder NSHomeDirectory/Tallomer/ ERROR: %s", qUtf8Printable(error));
        if (failure)
            *failure = {path, error, e};
        return UserFolder::Failed;
    }
    // The umask only ever takes bits away; set the mode exactly, as asked.
    if (::chmod(p.c_str(), 0700) != 0)
        logFormat("Creating folder NSHomeDirectory/Tallomer/ ERROR: %s", qUtf8Printable(describeErrno(errno)));
    return UserFolder::Created;
}

QStringList removeLeftovers(const KELStoreLayout& layout, const QStringList& sharedFolders, qint64 startedMs,
                            const std::function<bool()>& stop, bool* stopped)
{
    // The store is locked: only this program writes in it, and only since it started.
    constexpr qint64 kStoreMoment = 2000;
    // Another program of the user's may be writing in a shared folder right now.
    constexpr qint64 kSharedMoment = 60000;
    // E.g. a start at 1,000,000 ms leaves store files newer than 998,000 ms alone, and
    // shared-folder files newer than 940,000 ms.
    const qint64 storeBefore = startedMs - kStoreMoment;
    bool cut = false;
    // Asked before every folder and every entry of one: a quit ends the walk at the next step,
    // whatever the size of the store. Nothing is half removed: each leftover goes by one unlink.
    const auto halted = [&] {
        // Latches: once stop answers true it is not asked again, and every later check answers
        // true.
        if (!cut && stop && stop())
            cut = true;
        return cut;
    };
    const auto inFolder = [&](const QString& folder, qint64 before) {
        // Passes halted and the flag on, so the walk inside the folder stops at the same signal.
        return halted() ? QStringList() : removeOwnTemporaries(folder, before, halted, &cut);
    };
    // Export leftovers are removed before the first stop check, so they go even when stop is
    // already true.
    QStringList removed = removeExportLeftovers(layout.zevDir);
    removed << inFolder(layout.zevDir, storeBefore);
    const auto subfolders = [](const QString& folder, const std::function<bool(const QString&)>& wanted) {
        QStringList out;
        // NoSymLinks keeps the walk inside the store: a linked folder is never entered.
        QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
        for (const QString& name : QDir(folder).entryList(filters, QDir::Unsorted))
            if (wanted(name))
                out << folder + QLatin1Char('/') + name;
        return out;
    };
    const auto numbered = [](const QString& name) {
        bool number = false;
        // Only names that parse as an unsigned number are Channel or Object folders; others are
        // left out of the walk.
        name.toULongLong(&number);
        return number;
    };
    // No break here: once halted, inFolder answers empty, so the remaining Channels cost only a
    // check each.
    for (const QString& channel : subfolders(layout.zevData, numbered))
        removed << inFolder(channel, storeBefore);
    for (const QString& channel : subfolders(layout.zevDrop, numbered)) {
        removed << inFolder(channel, storeBefore);
        if (halted())
            break;
        for (const QString& object : subfolders(channel, numbered)) {
            removed << inFolder(object, storeBefore);
            if (halted())
                break;
            // Only .rtfd bundles inside an Object's drop folder are walked; other subfolders there
            // are skipped.
            const auto bundle = [](const QString& name) { return name.endsWith(QLatin1String(".rtfd")); };
            for (const QString& text : subfolders(object, bundle))
                removed << inFolder(text, storeBefore);
        }
    }
    for (const QString& folder : sharedFolders)
        if (!folder.isEmpty())
            removed << inFolder(QDir::cleanPath(folder), startedMs - kSharedMoment);
    // Reports whether stop cut the walk short, even when nothing was removed.
    if (stopped)
        *stopped = cut;
    return removed;
}

} // namespace store
} // namespace tallomer
