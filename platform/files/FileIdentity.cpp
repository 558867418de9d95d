/*
 * Examines files with statx, falling back to fstatat, and formats identities as uid text. rawStat
 * is the only examination here: fileIdentity, fileIdentityAt and fileDates each take what they
 * need from its RawStat. pathStamp uses plain stat for the cheaper comparison a watch without
 * events makes.
 */
#include "platform/files/FileIdentity.h"

#include "runtime/Clock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tallomer {

namespace {

// One examination yields both the identity and the dates (as Unix seconds, converted later by
// fileDates).
struct RawStat {
    FileIdentity identity;
    std::optional<double> birthUnix;
    double modifiedUnix = 0;
    double accessedUnix = 0;
};

// For example, 1700000000 s and 500000000 ns give 1700000000.5; at such magnitudes a double keeps
// well under a microsecond.
double seconds(std::int64_t sec, std::uint32_t nsec) { return double(sec) + double(nsec) / 1e9; }

std::optional<RawStat> rawStat(int dirFd, const char* name, SymlinkMode mode)
{
    const int flags = mode == SymlinkMode::NoFollow ? AT_SYMLINK_NOFOLLOW : 0;
    RawStat out;
    struct statx sx {};
    // STATX_BTIME is only asked for; birth is filled in only when stx_mask reports it was
    // supplied.
    if (::statx(dirFd, name, flags | AT_STATX_SYNC_AS_STAT,
                STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        out.identity.deviceMajor = sx.stx_dev_major;
        out.identity.deviceMinor = sx.stx_dev_minor;
        out.identity.inode = sx.stx_ino;
        // Pipes, sockets and devices get false; symlinks too when not followed.
        out.identity.fileOrFolder = S_ISREG(sx.stx_mode) || S_ISDIR(sx.stx_mode);
        if (sx.stx_mask & STATX_BTIME) {
            out.identity.hasBirth = true;
            out.identity.birthSeconds = sx.stx_btime.tv_sec;
            out.identity.birthNanoseconds = sx.stx_btime.tv_nsec;
            out.birthUnix = seconds(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        }
        out.modifiedUnix = seconds(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
        out.accessedUnix = seconds(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
        return out;
    }
    // Kernels or sandboxes without statx still answer stat(2): identity without birth.
    if (errno != ENOSYS && errno != EPERM)
        return std::nullopt;
    // Only ENOSYS or EPERM reach here; any other statx failure, such as a missing file, returns
    // absent at once. fstatat gives no birth, so hasBirth stays false and sameFile falls back to
    // device and inode.
    struct stat st {};
    const int rc = ::fstatat(dirFd, name, &st, flags);
    if (rc != 0)
        return std::nullopt;
    // st_dev is split with major and minor so both paths fill the same fields as statx does.
    out.identity.deviceMajor = major(st.st_dev);
    out.identity.deviceMinor = minor(st.st_dev);
    out.identity.inode = st.st_ino;
    out.identity.fileOrFolder = S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
    out.modifiedUnix = seconds(st.st_mtim.tv_sec, std::uint32_t(st.st_mtim.tv_nsec));
    out.accessedUnix = seconds(st.st_atim.tv_sec, std::uint32_t(st.st_atim.tv_nsec));
    return out;
}

std::optional<RawStat> rawStat(const QString& path, SymlinkMode mode)
{
    if (path.isEmpty())
        return std::nullopt;
    // encodeName gives the file system's bytes; AT_FDCWD makes a relative path resolve against the
    // working directory.
    return rawStat(AT_FDCWD, QFile::encodeName(path).constData(), mode);
}

} // namespace

// With no birth, 259:2 and inode 1835012 give "259:2/1835012". Nanoseconds are zero-padded to nine
// digits, so 5 ns reads ".000000005". The longest text fits well within 96 bytes; min still caps
// the length at 95.
QString FileIdentity::uid() const
{
    // Made for every entry of the drop folder at every scan: one formatting, one allocation.
    char text[96];
    const int n = hasBirth ? std::snprintf(text, sizeof text, "%u:%u/%llu/%lld.%09u", deviceMajor, deviceMinor,
                                           (unsigned long long)inode, (long long)birthSeconds, birthNanoseconds)
                           : std::snprintf(text, sizeof text, "%u:%u/%llu", deviceMajor, deviceMinor,
                                           (unsigned long long)inode);
    return QString::fromLatin1(text, std::min<int>(n, int(sizeof text) - 1));
}

// Birth decides only when both sides know it, so an identity read without statx matches one read
// with it.
bool FileIdentity::sameFile(const FileIdentity& other) const
{
    if (deviceMajor != other.deviceMajor || deviceMinor != other.deviceMinor || inode != other.inode)
        return false;
    if (hasBirth && other.hasBirth)
        return birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds;
    return true;
}

std::optional<FileIdentity> fileIdentityAt(int dirFd, const char* name, SymlinkMode mode)
{
    const auto raw = rawStat(dirFd, name, mode);
    if (!raw)
        return std::nullopt;
    return raw->identity;
}

std::optional<FileIdentity> fileIdentity(const QString& path, SymlinkMode mode)
{
    const auto raw = rawStat(path, mode);
    if (!raw)
        return std::nullopt;
    return raw->identity;
}

QString fileUid(const QString& path)
{
    const auto identity = fileIdentity(path);
    return identity ? identity->uid() : QString();
}

// Follows links. created stays absent where there is no birth time.
std::optional<FileDates> fileDates(const QString& path)
{
    const auto raw = rawStat(path, SymlinkMode::Follow);
    if (!raw)
        return std::nullopt;
    FileDates dates;
    if (raw->birthUnix)
        dates.created = dateFromUnix(*raw->birthUnix);
    dates.modified = dateFromUnix(raw->modifiedUnix);
    dates.lastUsed = dateFromUnix(raw->accessedUnix);
    return dates;
}

// Any stat failure leaves there false and every field zero, so two looks at a missing path compare
// equal, while a file appearing compares different.
PathStamp pathStamp(const QString& path)
{
    PathStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.there = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    return stamp;
}

} // namespace tallomer
