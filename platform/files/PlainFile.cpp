#include "platform/files/PlainFile.h"

#include <QFile>
#include <QMimeDatabase>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace tallomer {

namespace {

// File systems whose files are the kernel's answers rather than stored bytes.
bool siKernelFileSystem(decltype(statfs::f_type) type)
{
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

bool siPlainFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    struct statfs fs {};
    return ::statfs(native.constData(), &fs) == 0 && !siKernelFileSystem(fs.f_type);
}

bool siPlainFile(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && !siKernelFileSystem(fs.f_type);
}

QMimeType mimeTypeOfFile(const QString& path)
{
    const QMimeDatabase db;
    if (siPlainFile(path))
        return db.mimeTypeForFile(path);
    struct stat st {};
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
    return db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
}

} // namespace tallomer
