// Archives to import, unpacked into a fresh folder each time; afterwards nothing may lie outside it.
#include "platform/files/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir work;
    static const QString archive = work.filePath(QStringLiteral("in.zip"));
    static const QString outside = work.filePath(QStringLiteral("out"));
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QDir(outside).removeRecursively();
    const QString destination = outside + QStringLiteral("/inside");
    QDir().mkpath(destination);
    tallomer::ZipLimits limits;
    limits.maxTotalBytes = 1 << 20;
    limits.maxEntries = 2000;
    const bool unpacked = bool(tallomer::unpackZipArchive(archive, destination, limits));
    // An archive taken whole leaves no path below the destination that leads out of it.
    if (unpacked) {
        const QString inside = QDir(destination).canonicalPath();
        QDirIterator it(destination, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (!info.isSymLink())
                continue;
            const QString target = info.canonicalFilePath();
            if (!target.isEmpty() && target != inside && !target.startsWith(inside + QLatin1Char('/')))
                abort();
        }
    }
    // Only the destination may have been written in.
    if (QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) !=
        QStringList{QStringLiteral("inside")})
        abort();
    return 0;
}
