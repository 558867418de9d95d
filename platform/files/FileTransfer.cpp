#include "platform/files/FileTransfer.h"

#include "platform/files/DiskSyncBatch.h"
#include "platform/files/PlainFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tallomer {

namespace {

QString errorText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

struct Failure {
    int code = 0;
    QString text;
};

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

QByteArray parentOf(const QByteArray& path)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
}

void copyTimes(int fd, const struct stat& st)
{
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
}

// The stretches of a file that hold data, up to `size`. A sparse file's holes hold nothing on the
// disk: read, a hole of gigabytes is gigabytes of zeros to hash and write out, and its copy would
// take the room the original never took. A file system that cannot tell gives one stretch.
struct Stretch {
    off_t from = 0;
    off_t length = 0;
};
std::vector<Stretch> dataStretches(int fd, off_t size)
{
    std::vector<Stretch> out;
    for (off_t at = 0; at < size;) {
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) // nothing but a hole from here on
                break;
            return {Stretch{0, size}};
        }
        if (data >= size)
            break;
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            return {Stretch{0, size}};
        hole = std::min(hole, size);
        out.push_back({data, hole - data});
        at = hole;
    }
    return out;
}

// Reads the stretches of fd into the hash, giving each read to `sink`; false with errno set when a
// read fails, or with ENODATA when the file ends before a stretch does (it shrank).
template <typename Sink>
bool readStretches(int fd, const std::vector<Stretch>& stretches, QCryptographicHash& hash,
                   const std::atomic<bool>* cancel, Sink&& sink)
{
    std::vector<char> buffer(1 << 20);
    for (const Stretch& s : stretches) {
        // Where the stretch lies is part of what was copied: the same bytes elsewhere differ.
        const qint64 where[2] = {qint64(s.from), qint64(s.length)};
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(where), sizeof where));
        for (off_t done = 0; done < s.length;) {
            if (cancelled(cancel)) {
                errno = ECANCELED;
                return false;
            }
            const size_t want = size_t(std::min<off_t>(off_t(buffer.size()), s.length - done));
            const ssize_t n = ::pread(fd, buffer.data(), want, s.from + done);
            if (n < 0)
                return false;
            if (n == 0) {
                errno = ENODATA;
                return false;
            }
            hash.addData(QByteArrayView(buffer.data(), n));
            if (!sink(buffer.data(), size_t(n), s.from + done))
                return false;
            done += n;
        }
    }
    return true;
}

bool copyFile(const QByteArray& src, const QByteArray& dst, const struct stat& st, const std::atomic<bool>* cancel,
              Failure* f)
{
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        *f = {errno, QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(src), errorText(errno))};
        return false;
    }
    const int out = ::open(dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        *f = {e, QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(dst), errorText(e))};
        return false;
    }
    // The file as it was when the copy began: a log written to meanwhile would otherwise be read
    // for as long as it grows.
    const off_t size = st.st_size;
    const std::vector<Stretch> stretches = dataStretches(in, size);
    QCryptographicHash hash(QCryptographicHash::Md5);
    int e = 0;
    const bool read = readStretches(in, stretches, hash, cancel, [&](const char* bytes, size_t n, off_t at) {
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, bytes + done, n - done, at + off_t(done));
            if (w < 0)
                return false;
            done += size_t(w);
        }
        return true;
    });
    if (!read)
        e = errno;
    ::close(in);
    // The holes: a length the file system keeps without taking room for it.
    if (!e && ::ftruncate(out, size) != 0)
        e = errno;
    if (!e && ::fchmod(out, st.st_mode & 07777) != 0)
        e = errno;
    if (!e && ::fsync(out) != 0)
        e = errno;
    if (!e)
        copyTimes(out, st);
    if (::close(out) != 0 && !e)
        e = errno;
    if (e == ENODATA) {
        *f = {EIO, QStringLiteral("the copy of %1 does not match its source").arg(QFile::decodeName(src))};
        return false;
    }
    if (e) {
        *f = {e, QStringLiteral("cannot copy %1: %2").arg(QFile::decodeName(src), errorText(e))};
        return false;
    }
    // What the disk holds now, read back, against what was read from the source.
    QCryptographicHash written(QCryptographicHash::Md5);
    struct stat there {};
    const int back = ::open(dst.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool same = back >= 0 && ::fstat(back, &there) == 0 && there.st_size == size &&
                      readStretches(back, stretches, written, nullptr, [](const char*, size_t, off_t) { return true; }) &&
                      written.result() == hash.result();
    if (back >= 0)
        ::close(back);
    if (!same) {
        *f = {EIO, QStringLiteral("the copy of %1 does not match its source").arg(QFile::decodeName(src))};
        return false;
    }
    return true;
}

bool copyNode(const QByteArray& src, const QByteArray& dst, const std::atomic<bool>* cancel, Failure* f)
{
    struct stat st {};
    if (::lstat(src.constData(), &st) != 0) {
        *f = {errno, QStringLiteral("cannot examine %1: %2").arg(QFile::decodeName(src), errorText(errno))};
        return false;
    }
    if (S_ISREG(st.st_mode))
        return copyFile(src, dst, st, cancel, f);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(src.constData(), target.data(), target.size());
        if (n < 0 || n >= target.size() || ::symlink(target.left(n).constData(), dst.constData()) != 0) {
            *f = {errno, QStringLiteral("cannot copy the link %1: %2").arg(QFile::decodeName(src), errorText(errno))};
            return false;
        }
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, dst.constData(), times, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        *f = {EINVAL, QStringLiteral("%1 is not a file, a folder or a link").arg(QFile::decodeName(src))};
        return false;
    }
    if (::mkdir(dst.constData(), 0700) != 0) {
        *f = {errno, QStringLiteral("cannot make %1: %2").arg(QFile::decodeName(dst), errorText(errno))};
        return false;
    }
    DIR* dir = ::opendir(src.constData());
    if (!dir) {
        *f = {errno, QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(src), errorText(errno))};
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno) {
                *f = {errno, QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(src), errorText(errno))};
                ok = false;
            }
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        ok = copyNode(src + '/' + name, dst + '/' + name, cancel, f);
    }
    ::closedir(dir);
    if (!ok)
        return false;
    const int fd = ::open(dst.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, st.st_mode & 07777);
        ::fsync(fd);
        copyTimes(fd, st);
        ::close(fd);
    }
    return true;
}

// What keeps the file or folder at `path` from being copied, lstat'd into *st: a FIFO, a socket, a
// device, a file of the system's own, or nothing there; nothing when it can be copied.
std::optional<Failure> uncopyable(const QByteArray& path, struct stat* st)
{
    if (::lstat(path.constData(), st) != 0)
        return Failure{errno, QStringLiteral("no file at %1").arg(QFile::decodeName(path))};
    if (S_ISLNK(st->st_mode) || S_ISDIR(st->st_mode))
        return std::nullopt;
    // A file of /proc or /sys says it is empty and answers reads without end, or waits on the
    // kernel: its copy would be nothing, or never be done.
    if (S_ISREG(st->st_mode) && !siPlainFile(QFile::decodeName(path)))
        return Failure{
            ENOTSUP,
            QStringLiteral("%1 is a file of the system's own, which cannot be copied").arg(QFile::decodeName(path))};
    if (S_ISREG(st->st_mode))
        return std::nullopt;
    return Failure{EINVAL, QStringLiteral("%1 is not a file, a folder or a link").arg(QFile::decodeName(path))};
}

// The source as one walk finds it before anything is written.
struct SourceCheck {
    // Why it cannot be copied at all (anything in the tree that cannot be); none when it can.
    std::optional<Failure> uncopyable;
    // Where that lies: the source itself or a part of its tree.
    QByteArray uncopyableAt;
    // For a move: why it could not be taken away once copied; none when it can. A move that goes by
    // copy needs the folder the source lies in, and every folder inside it, to let their entries
    // go. One on a disk that can only be read, or in a folder not the user's to change, would be
    // copied and then stay where it was, the move ending as a copy with two of everything and no
    // word.
    std::optional<Failure> kept;
};

// Walked by hand, links never followed, each folder's entries looked at as it is read: a deep tree
// holds no open folder per level. What cannot be copied stops the walk and is the answer whatever
// else was met; the first place that would keep a moved source is remembered on the way.
SourceCheck checkSource(const QByteArray& path, bool move)
{
    SourceCheck out;
    const auto keptAt = [&out](Failure f) {
        if (!out.kept)
            out.kept = std::move(f);
    };
    struct stat st {};
    if ((out.uncopyable = uncopyable(path, &st))) {
        out.uncopyableAt = path;
        return out;
    }
    if (move && ::access(parentOf(path).constData(), W_OK | X_OK) != 0) {
        const int e = errno;
        keptAt({e, QStringLiteral("%1 cannot be taken away from %2: %3")
                       .arg(QFile::decodeName(path), QFile::decodeName(parentOf(path)), errorText(e))});
    }
    if (!S_ISDIR(st.st_mode))
        return out;
    std::vector<QByteArray> folders{path};
    while (!folders.empty()) {
        const QByteArray at = std::move(folders.back());
        folders.pop_back();
        if (move && ::access(at.constData(), W_OK | X_OK) != 0) {
            const int e = errno;
            keptAt(
                {e, QStringLiteral("what %1 holds cannot be taken away: %2").arg(QFile::decodeName(at), errorText(e))});
        }
        DIR* dir = ::opendir(at.constData());
        if (!dir) {
            const int e = errno;
            out.uncopyable = Failure{e, QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(at), errorText(e))};
            out.uncopyableAt = at;
            return out;
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QByteArray inside = at + '/' + entry->d_name;
            if ((out.uncopyable = uncopyable(inside, &st))) {
                out.uncopyableAt = inside;
                ::closedir(dir);
                return out;
            }
            if (S_ISDIR(st.st_mode))
                folders.push_back(inside);
        }
        ::closedir(dir);
    }
    return out;
}

} // namespace

QString transferTempPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kTransferTempPrefix) +
                                 QUuid::createUuid().toString(QUuid::Id128));
}

bool isTransferTempName(const QString& fileName) { return fileName.startsWith(QLatin1String(kTransferTempPrefix)); }

bool isSameOrInside(const QString& folder, const QString& source)
{
    const QString s = QFileInfo(source).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !s.isEmpty() && !f.isEmpty() && (f == s || f.startsWith(s + QLatin1Char('/')));
}

qint64 transferSize(const QString& path, const std::atomic<bool>* cancel)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    // Walked by hand, links never followed, each folder entered once: a folder mounted inside
    // itself would otherwise be summed for ever, and a deep tree would exhaust the stack.
    std::set<std::pair<dev_t, ino_t>> entered{{st.st_dev, st.st_ino}};
    std::vector<QByteArray> folders{QFile::encodeName(path)};
    qint64 total = 0;
    while (!folders.empty()) {
        if (cancel && cancel->load())
            return total;
        const QByteArray folder = std::move(folders.back());
        folders.pop_back();
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        const int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            struct stat e {};
            if (::fstatat(fd, entry->d_name, &e, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISREG(e.st_mode))
                total += qint64(e.st_size);
            else if (S_ISDIR(e.st_mode) && entered.insert({e.st_dev, e.st_ino}).second)
                folders.push_back(folder + '/' + entry->d_name);
        }
        ::closedir(dir);
    }
    return total;
}

TransferOutcome transferNoReplace(const QString& source, const QString& target, const QString& temp, bool move,
                                  const std::atomic<bool>* cancel, const RenameFn& rename)
{
    TransferOutcome out;
    const QByteArray src = QFile::encodeName(source);
    const QByteArray dst = QFile::encodeName(target);
    const QByteArray tmp = QFile::encodeName(temp);
    const SourceCheck check = checkSource(src, move);
    if (check.uncopyable) {
        out.error = check.uncopyable->text;
        out.systemError = check.uncopyable->code;
        out.sourceUncopyable = true;
        if (check.uncopyableAt != src)
            out.uncopyablePart = QFile::decodeName(check.uncopyableAt.mid(src.size() + 1));
        return out;
    }
    struct stat st {};
    ::lstat(src.constData(), &st);
    const bool folder = S_ISDIR(st.st_mode);
    if (folder && isSameOrInside(QFileInfo(target).absolutePath(), source)) {
        out.error = QStringLiteral("%1 cannot go into itself").arg(source);
        return out;
    }
    if (move) {
        if (rename(src, dst, RENAME_NOREPLACE) == 0) {
            syncFolder(parentOf(dst));
            out.ok = true;
            return out;
        }
        const int e = errno;
        // A file system without the no-replace rename refuses it (EINVAL) and a folder cannot be
        // hard-linked in its place (EPERM): the folder goes by copy.
        const bool byCopy = e == EXDEV || (folder && (e == EINVAL || e == ENOSYS || e == EPERM));
        if (!byCopy) {
            out.error = QStringLiteral("cannot move %1 to %2: %3").arg(source, target, errorText(e));
            out.systemError = e;
            return out;
        }
        if (check.kept) {
            out.error = check.kept->text;
            out.systemError = check.kept->code;
            out.sourceRefused = true;
            return out;
        }
    }
    Failure f;
    if (!copyNode(src, tmp, cancel, &f)) {
        removeTree(temp);
        out.error = f.text;
        out.systemError = f.code;
        return out;
    }
    syncFolder(parentOf(tmp));
    int e = 0;
    if (rename(tmp, dst, RENAME_NOREPLACE) != 0) {
        e = errno;
        // A folder on a file system without the no-replace rename: named only while the name is free.
        if (folder && (e == EINVAL || e == ENOSYS || e == EPERM)) {
            struct stat there {};
            e = ::lstat(dst.constData(), &there) == 0 ? EEXIST : (rename(tmp, dst, 0) == 0 ? 0 : errno);
        }
    }
    if (e) {
        removeTree(temp);
        out.error = QStringLiteral("cannot name the copy of %1 %2: %3").arg(source, target, errorText(e));
        out.systemError = e;
        return out;
    }
    syncFolder(parentOf(dst));
    out.ok = true;
    out.sourceLeft = move;
    return out;
}

FileResult removeTransferredSource(const QString& source)
{
    if (!removeTree(source))
        return FileResult::failure(QStringLiteral("%1 was copied but cannot be removed").arg(source));
    syncFolder(parentOf(QFile::encodeName(source)));
    return FileResult::success();
}

FileResult takeBackTransfer(const QString& source, const QString& target, bool renamed)
{
    if (renamed) {
        const FileResult back = moveFileNoReplace(target, source);
        if (back)
            syncFolder(parentOf(QFile::encodeName(source)));
        return back;
    }
    if (!removeTree(target))
        return FileResult::failure(QStringLiteral("the copy %1 cannot be removed").arg(target));
    syncFolder(parentOf(QFile::encodeName(target)));
    return FileResult::success();
}

} // namespace tallomer
