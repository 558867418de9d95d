#include "platform/files/GeneratedFiles.h"

#include "platform/files/DiskSyncBatch.h"
#include "platform/files/SafeFileName.h"
#include "runtime/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallomer {

namespace {

QByteArray encode(const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

FileResult failure(const QString& path, int error)
{
    return FileResult::failure(QStringLiteral("cannot write %1: %2").arg(path, systemError(error)), error);
}

bool writeAll(int fd, const QByteArray& bytes, int* error)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

QString linkTarget(const QString& path)
{
    QString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

// The innermost batch alive on this thread: a worker's writes meanwhile are synced one by one.
thread_local DiskSyncBatch* g_batch = nullptr;

} // namespace

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

DiskSyncBatch::DiskSyncBatch() : outer_(std::exchange(g_batch, this)), open_(outer_ == nullptr) {}

DiskSyncBatch::~DiskSyncBatch()
{
    if (open_)
        if (const FileResult synced = finish(); !synced)
            logFormat("DiskSyncBatch: %s", qUtf8Printable(synced.error));
    g_batch = outer_;
}

DiskSyncBatch* DiskSyncBatch::current()
{
    // The outermost one holds the notes: an inner one leaves everything to it.
    DiskSyncBatch* batch = g_batch;
    while (batch && batch->outer_)
        batch = batch->outer_;
    return batch && batch->open_ ? batch : nullptr;
}

void DiskSyncBatch::noteUnsyncedFile(const QString& folder)
{
    unsyncedFiles_ = true;
    folders_.insert(folder);
}

void DiskSyncBatch::noteFolder(const QString& folder) { folders_.insert(folder); }

FileResult DiskSyncBatch::finish()
{
    if (!open_)
        return FileResult::success();
    open_ = false;
    FileResult result = FileResult::success();
    const auto failed = [&](const QString& folder, int error) {
        if (result)
            result = FileResult::failure(
                QStringLiteral("cannot bring the files written in %1 to the disk: %2").arg(folder, systemError(error)),
                error);
    };
    std::vector<std::pair<QString, int>> open;
    for (const QString& folder : std::exchange(folders_, {})) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder gone since (an Object's own, taken back with it) holds nothing to keep.
        if (fd >= 0)
            open.emplace_back(folder, fd);
    }
    // One flush of each file system writes every file's data at once, where a sync of each file
    // would wait for the disk once per file.
    if (std::exchange(unsyncedFiles_, false)) {
        std::vector<dev_t> flushed;
        for (const auto& [folder, fd] : open) {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end())
                continue;
            flushed.push_back(st.st_dev);
            if (::syncfs(fd) != 0)
                failed(folder, errno);
        }
    }
    for (const auto& [folder, fd] : open) {
        if (::fsync(fd) != 0)
            failed(folder, errno);
        ::close(fd);
    }
    return result;
}

FileResult ensureFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return FileResult::success();
    if (info.exists() || info.isSymLink())
        return FileResult::failure(QStringLiteral("%1 exists and is not a folder").arg(path), ENOTDIR);
    if (!QDir().mkpath(path)) {
        const int error = errno;
        return FileResult::failure(QStringLiteral("cannot create folder %1: %2").arg(path, systemError(error)), error);
    }
    return FileResult::success();
}

FileResult writeFileAtomically(const QString& path, const QByteArray& bytes, AtALink link)
{
    // A symbolic link of the user's keeps pointing where they made it point: its target is what is
    // replaced. The rename over a link replaces the link itself.
    const QString target = link == AtALink::WriteItsTarget ? linkTarget(path) : path;
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.tallomer-XXXXXX.part"));
    const int fd = ::mkostemps(temporary.data(), 5, O_CLOEXEC);
    if (fd < 0)
        return failure(target, errno);

    // Every step is checked: a full disk may show only at the flush to the disk or at the close,
    // and the old file must then stay as it was.
    // A link replaced gives the new file no mode of the file it led to.
    struct stat old {};
    const bool replacing = ::lstat(QFile::encodeName(target).constData(), &old) == 0 && !S_ISLNK(old.st_mode) &&
                           ::stat(QFile::encodeName(target).constData(), &old) == 0;
    // A new file in a batch is flushed with the others when the batch ends (DiskSyncBatch.h).
    DiskSyncBatch* batch = DiskSyncBatch::current();
    int error = 0;
    if (!writeAll(fd, bytes, &error)) {
        // error tells why
    } else if (replacing ? ::fchmod(fd, old.st_mode & 07777) != 0 : !setOrdinaryFileMode(fd)) {
        error = errno;
    } else if ((!batch || replacing) && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return failure(target, error);
    }
    // The new name itself lives in the folder: without this a crash could bring the old file back.
    // The file is in place whatever this answers.
    if (!batch)
        syncFolder(QFile::encodeName(folder));
    else if (replacing)
        batch->noteFolder(folder);
    else
        batch->noteUnsyncedFile(folder);
    return FileResult::success();
}

QByteArray tiffData(const QImage& image)
{
    // The TIFF writer keeps one bit a pixel as black and white, whatever colours the table gives
    // them (a one-colour PNG is read so): such pictures go out in full colour.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
        image.format() == QImage::Format_Indexed8)
        return encode(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32),
                      "tiff", -1);
    return encode(image, "tiff", -1);
}

QByteArray jpegData(const QImage& image, int quality)
{
    // JPEG has no alpha: flatten onto white rather than let transparent parts turn black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return encode(flat, "jpeg", quality);
    }
    return encode(image, "jpeg", quality);
}

} // namespace tallomer
