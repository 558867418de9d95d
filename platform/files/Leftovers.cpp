#include "platform/files/Leftovers.h"

#include "platform/files/FileMoves.h"
#include "runtime/Log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tallomer {

namespace {

// mkstemp and QTemporaryFile fill their six X with letters and digits.
const QRegularExpression& temporaryNames()
{
    static const QRegularExpression names(QStringLiteral(
        "^(?:\\.tallomer-[A-Za-z0-9]{6}\\.part|\\.tallomer-move-[A-Za-z0-9]{6}|\\.Tallomer\\.conf-[A-Za-z0-9]{6})$"));
    return names;
}

const QRegularExpression& exportNames()
{
    static const QRegularExpression names(QStringLiteral("^\\.tallomer-export-[A-Za-z0-9]{6}$"));
    return names;
}

qint64 milliseconds(const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

QString noteFor(const QString& storeFolder, const QString& exportFolder)
{
    return storeFolder + QLatin1Char('/') + QFileInfo(exportFolder).fileName();
}

// Whether a process of the user's holds the file open (a writer between its writes). Only asked
// of a file dated ahead of the clock: its date says nothing of whether its writer is gone.
bool heldOpen(const struct stat& file)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return true; // nothing to tell by: it is left, as a file being written would be
    bool held = false;
    while (const dirent* p = ::readdir(proc)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        const std::string fds = std::string("/proc/") + p->d_name + "/fd";
        DIR* open = ::opendir(fds.c_str());
        if (!open)
            continue; // another user's, or gone meanwhile
        while (const dirent* fd = ::readdir(open)) {
            struct stat st {};
            if (fd->d_name[0] != '.' && ::fstatat(::dirfd(open), fd->d_name, &st, 0) == 0 &&
                st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
                held = true;
                break;
            }
        }
        ::closedir(open);
        if (held)
            break;
    }
    ::closedir(proc);
    return held;
}

} // namespace

bool isOwnTemporaryName(QStringView name) { return temporaryNames().match(name.toString()).hasMatch(); }

QStringList removeOwnTemporaries(const QString& folder, qint64 writtenBeforeMs, const LeftoverStop& stop,
                                 bool* stopped)
{
    QStringList removed;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return removed;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (stop && stop()) {
            if (stopped)
                *stopped = true;
            break;
        }
        // Every name of ours is hidden: the rest of a large folder costs no more than its listing.
        if (entry->d_name[0] != '.' || (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!isOwnTemporaryName(name))
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Written since the given moment: a writer may still be at it. Dated ahead of the clock
        // (written before the clock was set back), it is as old as its writer's end, unless a
        // process still holds it.
        const qint64 written = milliseconds(st.st_mtim);
        if (written >= writtenBeforeMs && (written <= nowMs || heldOpen(st)))
            continue;
        if (::unlinkat(fd, entry->d_name, 0) != 0) {
            logFormat("Leftovers: %s/%s cannot be removed: %s", qUtf8Printable(folder), entry->d_name,
                      std::strerror(errno));
            continue;
        }
        removed << folder + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    return removed;
}

bool noteExportFolder(const QString& storeFolder, const QString& exportFolder)
{
    return ::symlink(QFile::encodeName(exportFolder).constData(),
                     QFile::encodeName(noteFor(storeFolder, exportFolder)).constData()) == 0;
}

void forgetExportFolder(const QString& storeFolder, const QString& exportFolder)
{
    const QString note = noteFor(storeFolder, exportFolder);
    if (QFileInfo(note).isSymLink() && !QFile::remove(note))
        logFormat("Leftovers: the note %s cannot be removed", qUtf8Printable(note));
}

QStringList removeExportLeftovers(const QString& storeFolder)
{
    QStringList removed;
    DIR* dir = ::opendir(QFile::encodeName(storeFolder).constData());
    if (!dir)
        return removed;
    QStringList notes;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (entry->d_name[0] == '.' && exportNames().match(name).hasMatch())
            notes << name;
    }
    ::closedir(dir);
    for (const QString& name : notes) {
        const QString note = storeFolder + QLatin1Char('/') + name;
        const QFileInfo noted(note);
        if (!noted.isSymLink())
            continue;
        // Only the folder the note was made for: a note pointed elsewhere names nothing of ours.
        const QString folder = noted.symLinkTarget();
        const QFileInfo target(folder);
        if (target.fileName() == name && target.isDir() && !target.isSymLink()) {
            if (!removeTree(folder)) {
                logFormat("Leftovers: the export folder %s cannot be removed", qUtf8Printable(folder));
                continue;
            }
            removed << folder;
        }
        if (!QFile::remove(note))
            logFormat("Leftovers: the note %s cannot be removed", qUtf8Printable(note));
    }
    return removed;
}

} // namespace tallomer
