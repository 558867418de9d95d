/*
 * Turns the errno that stopped a write into one sentence for the user. The path-aware overload
 * first checks whether the file's folder still stands, so a folder that is there but answers
 * ENOENT is not called gone.
 */
#include "platform/files/FileResult.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace tallomer {

QString writeFailureReason(int systemError)
{
    switch (systemError) {
    // 0 means no reason was given, as from FileResult::failure without an error number.
    case 0:
        return QStringLiteral("It could not be written.");
    case ENOSPC:
        return QStringLiteral("The disk is full.");
    case EDQUOT:
        return QStringLiteral("Your share of the disk is used up.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Its folder is no longer there.");
    case EACCES:
    case EPERM:
        return QStringLiteral("You do not have permission to write in its folder.");
    case EROFS:
        return QStringLiteral("Its disk can only be read.");
    case EISDIR:
        return QStringLiteral("A folder stands where the file goes.");
    case EIO:
        return QStringLiteral("The disk could not be written to.");
    // Any other errno gives the system's own text from strerror.
    default:
        return QStringLiteral("The system refused it: %1.").arg(QString::fromLocal8Bit(std::strerror(systemError)));
    }
}

QString writeFailureReason(const FileResult& written, const QString& path)
{
    // ENOENT with the parent still a folder: the folder refuses new files rather than being
    // missing.
    if (written.systemError == ENOENT && QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return QStringLiteral("Its folder does not take new files.");
    return writeFailureReason(written.systemError);
}

} // namespace tallomer
