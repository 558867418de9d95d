/*
 * Decides whether a path or an open descriptor is a regular file on a file system that stores
 * data, using stat or fstat for its kind and statfs or fstatfs for the file system, checked
 * against a list of kernel file system magics. mimeTypeOfFile reads content only for such files;
 * it names other existing entries by their inode kind and falls back to the extension for the
 * rest. readWhole serves both readers. It checks by name, opens without waiting, checks the
 * descriptor again, bounds the size, then reads at most one byte past that size, optionally
 * passing a leading chunk to a predicate first.
 */
#include "platform/files/PlainFile.h"

#include <QFile>
#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace tallomer {

namespace {

// File systems whose files are the kernel's answers rather than stored bytes.
bool siKernelFileSystem(decltype(statfs::f_type) type)
{
    // The cast gives one integer type to compare every magic constant against, whatever type
    // f_type has on this architecture.
    switch (static_cast<unsigned long>(type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case 0x62656570UL: // configfs
    case 0x65735543UL: // fusectl
        return true;
    default:
        return false;
    }
}

} // namespace

// stat follows links, so a link to a regular file counts; an empty path or any failing call gives
// false rather than an error.
bool siPlainFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    struct statfs fs {};
    // A statfs failure counts as not plain, as does a kernel file system.
    return ::statfs(native.constData(), &fs) == 0 && !siKernelFileSystem(fs.f_type);
}

bool siPlainFile(int fd)
{
    struct stat st {};
    // A negative descriptor is refused before fstat is asked.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && !siKernelFileSystem(fs.f_type);
}

QMimeType mimeTypeOfFile(const QString& path)
{
    const QMimeDatabase db;
    // Only a plain file is given to the content-reading lookup, since the default match opens the
    // file and reads its first bytes.
    if (siPlainFile(path))
        return db.mimeTypeForFile(path);
    struct stat st {};
    // A regular file on a kernel file system, such as one under /proc, matches none of these kinds
    // and falls through to the extension.
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return db.mimeTypeForName(QStringLiteral("inode/directory"));
        if (S_ISFIFO(st.st_mode))
            return db.mimeTypeForName(QStringLiteral("inode/fifo"));
        if (S_ISSOCK(st.st_mode))
            return db.mimeTypeForName(QStringLiteral("inode/socket"));
        if (S_ISCHR(st.st_mode))
            return db.mimeTypeForName(QStringLiteral("inode/chardevice"));
        if (S_ISBLK(st.st_mode))
            return db.mimeTypeForName(QStringLiteral("inode/blockdevice"));
    }
    // MatchExtension never opens the file; a missing path also ends here.
    return db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
}

namespace {

// The whole file, as readPlainFile reads it; with `wanted`, only when it accepts the first
// `leadBytes`, read first from the same opening.
std::optional<QByteArray> readWhole(const QString& path, qint64 maxBytes, qsizetype leadBytes,
                                    const std::function<bool(const QByteArray&)>& wanted, QString* error)
{
    // Stores the reason only when the caller gave somewhere to put it.
    const auto refuse = [error](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString notPlain = QStringLiteral(
        "it is not a plain file (a folder, a named pipe, a device or a file of the system's own)");
    const QString tooLarge = QStringLiteral("it is larger than %1, more than a file of its kind holds")
                                 .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeTraditionalFormat));
    // Asked by name first: a device is never opened, as opening some does something.
    if (path.isEmpty())
        return refuse(QStringLiteral("it has no name"));
    struct stat named {};
    // A separate stat gives the system's own reason, for example for a missing file, which
    // siPlainFile's bare false cannot carry.
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (!siPlainFile(path))
        return refuse(notPlain);
    // Then as opened, without waiting: a pipe put in its place meanwhile is refused, not read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // O_NONBLOCK lets the open itself return at once even if a FIFO took the file's place after
    // the check by name.
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // The descriptor is checked again because the entry may have been replaced between the stat by
    // name and the open.
    if (::fstat(fd, &st) != 0 || !siPlainFile(fd)) {
        ::close(fd);
        return refuse(notPlain);
    }
    // The size comes from the opened file's fstat, so it describes the same file that will be
    // read.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refuse(tooLarge);
    }
    QFile file;
    // From a successful open on, the QFile owns fd and closes it on every return below; only this
    // failure closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    // One byte more than the size it had tells a file grown past the bound since.
    const qint64 most = std::min<qint64>(st.st_size, maxBytes) + 1;
    QByteArray bytes;
    if (wanted) {
        // A negative leadBytes reads nothing and the lead never exceeds most; e.g. leadBytes 64 on
        // a 10-byte file with maxBytes 1000 reads the 10 bytes it has.
        bytes = file.read(std::min<qint64>(std::max<qsizetype>(0, leadBytes), most));
        if (file.error() != QFileDevice::NoError)
            return refuse(file.errorString());
        if (!wanted(bytes))
            return refuse(QStringLiteral("it is not of the kind asked for"));
        // The rest read into the same bytes: a second buffer of it would hold the file twice.
        const qsizetype lead = bytes.size();
        // For a 500-byte file, leadBytes 64 and maxBytes 1000: most is 501, the buffer grows to
        // 501, the rest read gives 436, and the buffer is cut back to 500; a failed read (-1)
        // keeps only the lead, and the error is caught below.
        if (lead < most) {
            bytes.resize(most);
            const qint64 rest = file.read(bytes.data() + lead, most - lead);
            bytes.resize(lead + std::max<qint64>(0, rest));
        }
    } else {
        bytes = file.read(most);
    }
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    // With maxBytes 100 and a file of 100 bytes at fstat, most is 101; if the file has grown, 101
    // bytes arrive and the read is refused.
    if (bytes.size() > maxBytes)
        return refuse(tooLarge);
    return bytes;
}

} // namespace

std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, QString* error)
{
    // Without a predicate the file is read in one call of at most most bytes.
    return readWhole(path, maxBytes, 0, {}, error);
}

std::optional<QByteArray> readPlainFileLedBy(const QString& path, qint64 maxBytes, qsizetype leadBytes,
                                             const std::function<bool(const QByteArray& lead)>& wanted, QString* error)
{
    return readWhole(path, maxBytes, leadBytes, wanted, error);
}

} // namespace tallomer
