/*
 * Turns a bookmark (path, device, inode, optional birth time and folder flag) into a CBOR map and
 * back, and resolves a bookmark to a path that exists now. resolveBookmark first checks the
 * recorded path. Next it runs one IdentitySearch over the old parent folder and then each search
 * root. That search keeps one entry budget and one set of visited folder inodes across all roots,
 * so a folder reachable from two roots is read once and the total cost stays bounded. Only when
 * the search fails is a file with a new identity at the old path accepted.
 */
#include "platform/files/FileBookmark.h"

#include "platform/files/BoundedCbor.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <dirent.h>
#include <set>
#include <unistd.h>
#include <utility>

namespace tallomer {

namespace {

// Written as "v" and demanded exactly on reading: a map with another value, or with none
// (toInteger(-1) gives -1), is refused.
constexpr qint64 kBookmarkVersion = 1;
// Larger input is refused before any decoding, which bounds the work a damaged record can cause.
constexpr qsizetype kMaxBookmarkBytes = 64 * 1024;

// A relative path is taken against the working directory, and cleanPath folds "." and "..":
// "/a/./b/../c" becomes "/a/c".
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Device numbers are kept as 32-bit unsigned, and the casts in fromBytes would wrap anything
// outside 0..4294967295, so such values refuse the bookmark.
bool fitsUnsigned32(const QCborValue& v)
{
    return v.isInteger() && v.toInteger() >= 0 && v.toInteger() <= 0xFFFFFFFFll;
}

// Breadth-first walk for one identity, sharing its budget and visited folders over all roots.
class IdentitySearch {
public:
    // limits_ is a reference, so the BookmarkSearch must outlive the search; in resolveBookmark
    // both live in one scope.
    IdentitySearch(const FileIdentity& target, const BookmarkSearch& limits)
        : target_(target), limits_(limits)
    {
    }

    // `whole`: the root's own entries are all read, outside the budget (its folders are not).
    std::optional<QString> searchFrom(const QString& root, bool whole = false)
    {
        // Each queued folder carries its depth below the root, which starts at 0.
        std::deque<std::pair<QString, int>> queue;
        queue.emplace_back(cleanAbsolute(root), 0);
        bool first = true;
        // entries_ grows across every call, so once one root spends the budget, later roots read
        // nothing. The only exception is the first folder of a whole search.
        while (!queue.empty() && (entries_ < limits_.maxEntries || (first && whole))) {
            auto [folder, depth] = std::move(queue.front());
            queue.pop_front();
            // Only the root of a whole search is unbounded: its entries neither count nor stop at
            // the budget, but its subfolders are queued as bounded work.
            const bool bounded = !(first && whole);
            first = false;
            // A folder that is refused costs no budget and is not scanned.
            if (!enter(folder))
                continue;
            if (auto found = scan(folder, depth, queue, bounded))
                return found;
        }
        return std::nullopt;
    }

private:
    // A folder is searched once, only on the target's file system, and never when it declares
    // itself a cache.
    bool enter(const QString& folder)
    {
        // The device check keeps the walk on the target's file system; a folder that cannot be
        // examined is skipped.
        const auto id = fileIdentity(folder, SymlinkMode::NoFollow);
        if (!id || id->deviceMajor != target_.deviceMajor || id->deviceMinor != target_.deviceMinor)
            return false;
        // The device already equals the target's, so the inode alone tells folders apart; a second
        // path to the same folder is not read again.
        if (!visited_.insert(id->inode).second)
            return false;
        // Only the tag's existence matters (F_OK); a tagged folder's entries are never read.
        const QByteArray tag = QFile::encodeName(folder + QStringLiteral("/CACHEDIR.TAG"));
        return ::access(tag.constData(), F_OK) != 0;
    }

    std::optional<QString> scan(const QString& folder, int depth,
                                std::deque<std::pair<QString, int>>& queue, bool bounded)
    {
        // A folder that cannot be opened yields nothing and spends no budget.
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir)
            return std::nullopt;
        std::optional<QString> found;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            // Skips "." and "..", which would otherwise spend budget and be queued again as
            // folders.
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            // Counted before the entry is examined. When the budget runs out mid-folder, the rest
            // of that folder is dropped and searchFrom's loop ends.
            if (bounded && ++entries_ > limits_.maxEntries)
                break;
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
            // readdir's d_ino spares a stat for every entry except those bearing the target's
            // inode number. The stat then confirms device and, where both sides know it, birth, so
            // a reused inode number is not taken for the file.
            if (entry->d_ino == target_.inode) {
                const auto id = fileIdentity(path, SymlinkMode::NoFollow);
                if (id && id->sameFile(target_)) {
                    found = path;
                    break;
                }
            }
            // A hidden entry can still be the match above, but is never descended. With maxDepth
            // 6, a folder at depth 6 is read but its subfolders (depth 7) are not queued.
            if (name[0] == '.' || depth + 1 > limits_.maxDepth)
                continue;
            bool isDir = entry->d_type == DT_DIR;
            // Some file systems give no type in the entry. QFileInfo then decides, and a link to a
            // folder counts as no folder, so links are never descended.
            if (entry->d_type == DT_UNKNOWN) {
                const QFileInfo info(path);
                isDir = info.isDir() && !info.isSymLink();
            }
            if (isDir)
                queue.emplace_back(path, depth + 1);
        }
        ::closedir(dir);
        return found;
    }

    FileIdentity target_;
    const BookmarkSearch& limits_;
    qsizetype entries_ = 0;
    std::set<std::uint64_t> visited_;
};

} // namespace

FileBookmark::FileBookmark(QString path, FileIdentity identity, std::optional<bool> folder)
    : path_(std::move(path)), identity_(identity), folder_(folder)
{
}

// fileIdentity follows links, so a bookmark made from a link records the target's identity under
// the link's cleaned path.
std::optional<FileBookmark> FileBookmark::fromPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString clean = cleanAbsolute(path);
    const auto identity = fileIdentity(clean);
    if (!identity)
        return std::nullopt;
    return FileBookmark(clean, *identity, QFileInfo(clean).isDir());
}

// The inode goes in as qint64; a number above 2^63 is stored negative, and the uint64 cast in
// fromBytes restores it. "birth" and "folder" are written only when known.
QByteArray FileBookmark::toBytes() const
{
    QCborMap map;
    map.insert(QStringLiteral("v"), kBookmarkVersion);
    map.insert(QStringLiteral("path"), path_);
    map.insert(QStringLiteral("dev"),
               QCborArray{qint64(identity_.deviceMajor), qint64(identity_.deviceMinor)});
    map.insert(QStringLiteral("ino"), qint64(identity_.inode));
    if (identity_.hasBirth)
        map.insert(QStringLiteral("birth"),
                   QCborArray{qint64(identity_.birthSeconds), qint64(identity_.birthNanoseconds)});
    if (folder_)
        map.insert(QStringLiteral("folder"), *folder_);
    return map.toCborValue().toCbor();
}

std::optional<FileBookmark> FileBookmark::fromBytes(const QByteArray& bytes)
{
    if (bytes.size() > kMaxBookmarkBytes)
        return std::nullopt;
    const auto map = decodeCborMap(bytes);
    if (!map || map->value(QStringLiteral("v")).toInteger(-1) != kBookmarkVersion)
        return std::nullopt;
    const QCborValue path = map->value(QStringLiteral("path"));
    const QCborArray dev = map->value(QStringLiteral("dev")).toArray();
    const QCborValue ino = map->value(QStringLiteral("ino"));
    // Any malformed required field refuses the whole bookmark: the path must be absolute text, dev
    // exactly two 32-bit unsigned integers, ino an integer.
    if (!path.isString() || !path.toString().startsWith(QLatin1Char('/')) || dev.size() != 2
        || !fitsUnsigned32(dev.at(0)) || !fitsUnsigned32(dev.at(1)) || !ino.isInteger())
        return std::nullopt;
    FileIdentity identity;
    identity.deviceMajor = std::uint32_t(dev.at(0).toInteger());
    identity.deviceMinor = std::uint32_t(dev.at(1).toInteger());
    identity.inode = std::uint64_t(ino.toInteger());
    // When present, birth must be two integers with nanoseconds in 0..999999999. When absent,
    // hasBirth stays false and sameFile compares device and inode alone.
    if (map->contains(QStringLiteral("birth"))) {
        const QCborArray birth = map->value(QStringLiteral("birth")).toArray();
        if (birth.size() != 2 || !birth.at(0).isInteger() || !birth.at(1).isInteger()
            || birth.at(1).toInteger() < 0 || birth.at(1).toInteger() >= 1000000000)
            return std::nullopt;
        identity.hasBirth = true;
        identity.birthSeconds = birth.at(0).toInteger();
        identity.birthNanoseconds = std::uint32_t(birth.at(1).toInteger());
    }
    std::optional<bool> folder;
    // An absent flag stays unknown, which lets step three of resolveBookmark accept either kind at
    // the path; a non-boolean value refuses the bookmark.
    if (map->contains(QStringLiteral("folder"))) {
        const QCborValue kind = map->value(QStringLiteral("folder"));
        if (!kind.isBool())
            return std::nullopt;
        folder = kind.toBool();
    }
    return FileBookmark(path.toString(), identity, folder);
}

// An empty store folder is left out. Home comes last because it is widest: folders already read
// under ~/Tallomer or the store folder are skipped there through the visited set.
BookmarkSearch BookmarkSearch::standard(const QString& storeFolder)
{
    BookmarkSearch search;
    const QString home = QDir::homePath();
    search.roots << home + QStringLiteral("/Tallomer");
    if (!storeFolder.isEmpty())
        search.roots << storeFolder;
    search.roots << home;
    return search;
}

std::optional<ResolvedBookmark> resolveBookmark(const FileBookmark& bookmark,
                                                const BookmarkSearch& search)
{
    // sameFile is looser than ==. For example, a bookmark without birth matches a file whose file
    // system now reports one, and the differing field marks it stale so the record is rewritten
    // with the birth.
    const QString& recorded = bookmark.path();
    const auto atPath = fileIdentity(recorded);
    if (atPath && atPath->sameFile(bookmark.identity()))
        return ResolvedBookmark{recorded, *atPath, !(*atPath == bookmark.identity())};

    // One walk serves all roots, so budget and visited folders are shared.
    IdentitySearch walk(bookmark.identity(), search);
    // A file renamed in place is the likeliest loss, and a look through one folder costs one
    // listing, with an examination only of the entry bearing the file's number: the folder it was
    // last seen in is read whole, however many entries it holds (a download or camera folder holds
    // tens of thousands), as the budget would else end the search before the file's entry.
    const QString parent = QFileInfo(recorded).absolutePath();
    // The parent comes first and only it gets whole = true (i == 0); empty roots are skipped.
    QStringList roots;
    roots << parent << search.roots;
    for (int i = 0; i < roots.size(); ++i) {
        const QString& root = roots.at(i);
        if (root.isEmpty())
            continue;
        if (auto found = walk.searchFrom(root, i == 0)) {
            // The found entry is examined again for the returned identity. If it vanished
            // meanwhile, the walk goes on with the next root. A found file is always stale, since
            // its path changed.
            const auto identity = fileIdentity(*found, SymlinkMode::NoFollow);
            if (identity)
                return ResolvedBookmark{*found, *identity, true};
        }
    }

    // A folder made where a file was (or the other way round) is no new version of it.
    if (atPath && (!bookmark.folder() || QFileInfo(recorded).isDir() == *bookmark.folder()))
        return ResolvedBookmark{recorded, *atPath, true};
    // Reached when nothing is at the path and the search found nothing, or when the kind at the
    // path differs from the recorded one.
    return std::nullopt;
}

} // namespace tallomer
