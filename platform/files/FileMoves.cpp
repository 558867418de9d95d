/*
 * Moves files and swaps folders without replacing what stands at the target. Every rename goes
 * through a RenameFn, and systemRename supplies the system's calls, imitating RENAME_NOREPLACE
 * with a hard link where a file system lacks it. moveFileNoReplace renames within one file system.
 * Across file systems it recreates a link or copies a regular file through copyThenCheck, syncs
 * the target's folder, and only then unlinks the source. swapFolderInto puts a folder in place of
 * another by RENAME_EXCHANGE, or through a free ".previous" name beside it.
 */
#include "platform/files/FileMoves.h"

#include "platform/files/DiskSyncBatch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tallomer {

namespace {

QString errorText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// The log's line ends with the system's words; the number stays for the user's sentence.
FileResult refused(const QString& what, int e)
{
    // The message joins the text with strerror's words; the errno stays in the result for the
    // caller.
    return FileResult::failure(QStringLiteral("%1: %2").arg(what, errorText(e)), e);
}

// Copies the regular file src to a new file at dst (never replacing), with its size checked.
FileResult copyThenCheck(const QByteArray& src, const QByteArray& dst, const RenameFn& rename)
{
    // O_NOFOLLOW makes a link that took src's place after the caller's lstat fail to open, rather
    // than copying what it points to.
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        const int e = errno;
        return refused(QStringLiteral("cannot open %1").arg(QFile::decodeName(src)), e);
    }
    struct stat st {};
    ::fstat(in, &st);
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(dst)).absolutePath());
    // The temporary file lies in dst's folder so the final rename stays on one file system;
    // mkostemp replaces the X's with a unique suffix.
    QByteArray temp = folder + "/.tallomer-move-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return refused(QStringLiteral("cannot create a file in %1").arg(QFile::decodeName(folder)), e);
    }
    std::vector<char> buffer(1 << 16);
    qint64 copied = 0;
    int e = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            e = errno;
            break;
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        // write may take fewer bytes than asked, so it is repeated until the whole read chunk is
        // out.
        while (done < n) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                e = errno;
                break;
            }
            done += w;
        }
        if (e)
            break;
        copied += n;
    }
    // Only the permission bits 0777 are carried over.
    if (!e && ::fchmod(out, st.st_mode & 0777) != 0)
        e = errno;
    // The data reaches the disk before the name appears at dst.
    if (!e && ::fsync(out) != 0)
        e = errno;
    // A file system may report a lost write only when the file is closed.
    if (::close(out) != 0 && !e)
        e = errno;
    ::close(in);
    struct stat written {};
    // A source that changed size during the copy fails with EIO. For example, 1000 bytes at open
    // but 900 read gives EIO.
    if (!e && (::stat(temp.constData(), &written) != 0 || written.st_size != st.st_size || copied != st.st_size))
        e = EIO;
    // No replacing: an existing dst fails the copy (EEXIST), and the temporary file is then
    // removed below.
    if (!e && rename(temp, dst, RENAME_NOREPLACE) != 0)
        e = errno;
    if (e) {
        ::unlink(temp.constData());
        return refused(QStringLiteral("cannot copy %1 to %2").arg(QFile::decodeName(src), QFile::decodeName(dst)), e);
    }
    return FileResult::success();
}

} // namespace

RenameFn systemRename()
{
    // Flag 0 is a plain rename; any other flags go to renameat2.
    return [](const QByteArray& from, const QByteArray& to, unsigned flags) {
        if (flags == 0)
            return ::rename(from.constData(), to.constData());
        const int r = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
        // The link fails with EEXIST when something is at `to`. After it succeeds, the source name
        // is unlinked, giving the effect of a rename.
        if (r != 0 && flags == RENAME_NOREPLACE && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: a hard link never replaces either.
            if (::link(from.constData(), to.constData()) != 0)
                return -1;
            ::unlink(from.constData());
            return 0;
        }
        return r;
    };
}

int renameFolderNoReplace(const QByteArray& from, const QByteArray& to, const RenameFn& rename)
{
    if (rename(from, to, RENAME_NOREPLACE) == 0)
        return 0;
    // The no-replace rename's stand-in, a hard link, is refused for a folder.
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM)
        return -1;
    // The link imitation cannot serve a folder, so anything at `to`, even a dangling link, refuses
    // with EEXIST before a plain rename.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to, 0);
}

FileResult moveFileNoReplace(const QString& from, const QString& to, const RenameFn& rename)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (rename(src, dst, RENAME_NOREPLACE) == 0)
        return FileResult::success();
    // Only EXDEV (another file system) leads to the copy below; every other error ends the move.
    if (errno != EXDEV) {
        const int e = errno;
        return refused(QStringLiteral("cannot move %1 to %2").arg(from, to), e);
    }
    struct stat st {};
    // lstat, so a link is moved as a link and not as its target.
    if (::lstat(src.constData(), &st) != 0) {
        const int e = errno;
        return refused(QStringLiteral("cannot examine %1").arg(from), e);
    }
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(src.constData(), target.data(), target.size());
        // A length that fills the 4096-byte buffer may be cut short, so it refuses.
        if (n < 0 || n >= target.size() || ::symlink(target.left(n).constData(), dst.constData()) != 0) {
            const int e = errno;
            return refused(QStringLiteral("cannot move the link %1 to %2").arg(from, to), e);
        }
    } else if (S_ISREG(st.st_mode)) {
        if (const FileResult copied = copyThenCheck(src, dst, rename); !copied)
            return copied;
    } else {
        // Folders, pipes, sockets and devices are not moved across file systems.
        return FileResult::failure(QStringLiteral("cannot move %1 to another file system").arg(from));
    }
    // The new name is brought to its disk before the old one goes from the other: a power cut
    // between the two could otherwise keep neither.
    syncFolder(QFile::encodeName(QFileInfo(to).absolutePath()));
    if (::unlink(src.constData()) != 0) {
        // Both stay: the copy is whole, and the source was not lost.
        const int e = errno;
        return refused(QStringLiteral("%1 was copied to %2 but cannot be removed").arg(from, to), e);
    }
    return FileResult::success();
}

FileResult swapFolderInto(const QString& incoming, const QString& current, QString* oldLeftAt, const RenameFn& rename)
{
    const QByteArray in = QFile::encodeName(incoming);
    const QByteArray cur = QFile::encodeName(current);
    if (!QFileInfo(incoming).isDir())
        return FileResult::failure(QStringLiteral("no folder %1").arg(incoming));
    // Nothing at current: a plain rename, and oldLeftAt is emptied since no old folder remains.
    if (!QFileInfo::exists(current)) {
        if (rename(in, cur, 0) != 0) {
            const int e = errno;
            return refused(QStringLiteral("cannot rename %1 to %2").arg(incoming, current), e);
        }
        if (oldLeftAt)
            oldLeftAt->clear();
        return FileResult::success();
    }
    if (rename(in, cur, RENAME_EXCHANGE) == 0) {
        // After an exchange, the old folder sits at incoming's name.
        if (oldLeftAt)
            *oldLeftAt = incoming;
        return FileResult::success();
    }
    // Only an unsupported exchange falls through to the backup path; other errors end here.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        const int e = errno;
        return refused(QStringLiteral("cannot exchange %1 and %2").arg(incoming, current), e);
    }

    // No exchange on this file system: through a backup name.
    QString backup;
    for (int n = 0; n < 1000; ++n) {
        // The candidates are current + ".previous", then ".previous1" up to ".previous999".
        // isSymLink also catches a dangling link, which exists() misses.
        const QString candidate = current + QStringLiteral(".previous") + (n ? QString::number(n) : QString());
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
            backup = candidate;
            break;
        }
    }
    if (backup.isEmpty())
        return FileResult::failure(QStringLiteral("no free name beside %1").arg(current));
    const QByteArray back = QFile::encodeName(backup);
    if (rename(cur, back, RENAME_NOREPLACE) != 0) {
        const int e = errno;
        return refused(QStringLiteral("cannot rename %1 to %2").arg(current, backup), e);
    }
    if (rename(in, cur, RENAME_NOREPLACE) != 0) {
        const int e = errno;
        // When the incoming rename fails, the old folder is put back. If that fails too, the
        // message names where the old folder stays.
        if (rename(back, cur, RENAME_NOREPLACE) != 0)
            return FileResult::failure(QStringLiteral("cannot rename %1 to %2 (%3), and the previous store stays at %4: %5")
                                           .arg(incoming, current, errorText(e), backup, errorText(errno)),
                                       e);
        return refused(QStringLiteral("cannot rename %1 to %2").arg(incoming, current), e);
    }
    if (oldLeftAt)
        *oldLeftAt = backup;
    return FileResult::success();
}

bool removeTree(const QString& path)
{
    const QFileInfo info(path);
    // A link, or anything not a folder, is removed as one entry. Nothing at the path counts as
    // success.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    if (!info.exists())
        return true;
    // QDir removes links it meets as entries and never descends through them.
    return QDir(path).removeRecursively();
}

} // namespace tallomer
