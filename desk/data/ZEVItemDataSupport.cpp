#include "desk/data/ZEVItemDataSupport.h"

#include "desk/data/ZEVItemDataChannels.h"
#include "platform/files/UserFolders.h"
#include "runtime/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tallomer::itemdata {

bool isRecordKind(const QString& kind)
{
    return kind == kFile || kind == kHttp || kind == kZevp || kind == kMessage || kind == kPerson;
}

void say(const QString& line) { logLine(line.toStdString()); }

QString cleanPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isWebPage(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
}

QUrl webUrl(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}

QString trashFolder()
{
    const QString& trash = ZEVItemDataChannels::Folders().trash;
    return trash.isEmpty() ? userFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash") : trash;
}

// The drop folder, the store, the Trash (hidden below the home, so the home's walk skips it), then
// the home.
BookmarkSearch lostFileSearch()
{
    const ZEVItemDataFolders& folders = ZEVItemDataChannels::Folders();
    BookmarkSearch search;
    search.roots << folders.zevFolder << folders.zevDir << trashFolder() + QStringLiteral("/files")
                 << QDir::homePath();
    return search;
}

QString inThisStore(const QString& recorded)
{
    const ZEVItemDataFolders& folders = ZEVItemDataChannels::Folders();
    if (folders.zevDir.isEmpty() || folders.zevDrop.isEmpty())
        return QString();
    const QString dropFolders = QDir::cleanPath(folders.zevDrop);
    const QString store = QDir::cleanPath(folders.zevDir);
    const QString path = QDir::cleanPath(recorded);
    if (path.startsWith(dropFolders + QLatin1Char('/')))
        return QString();
    // The wallpapers every store keeps at its top, in a folder of the store folder's name.
    const QFileInfo file(path);
    if (file.fileName().startsWith(QLatin1String("zevWallpaper")) && file.path() != store &&
        QFileInfo(file.path()).fileName() == QFileInfo(store).fileName())
        return store + QLatin1Char('/') + file.fileName();
    // The store's layout is the same wherever it was unpacked: its drop folders lie at the same
    // place below the store folder.
    const QString marker = QLatin1Char('/') + QDir(store).relativeFilePath(dropFolders) +
                           QLatin1Char('/');
    const qsizetype at = path.lastIndexOf(marker);
    if (at < 0)
        return QString();
    const QString rest = path.mid(at + marker.size());
    const QString candidate = QDir::cleanPath(dropFolders + QLatin1Char('/') + rest);
    return !rest.isEmpty() && candidate.startsWith(dropFolders + QLatin1Char('/')) ? candidate : QString();
}

QString storedPathHere(const QString& recorded)
{
    if (recorded.isEmpty())
        return recorded;
    // Another store's file is never this store's to use: once the store is unpacked in another
    // home, the first one may still be there, and acting on its files would change that home.
    // Only when this store has no file at that place (a file dragged in from a copy of a store)
    // is the recorded one meant.
    const QString here = inThisStore(recorded);
    return !here.isEmpty() && QFileInfo::exists(here) ? here : recorded;
}

std::optional<ResolvedBookmark> resolveObjectFile(const FileBookmark& bookmark)
{
    // Before the walk of the home: an unpacked file has a new identity, which no walk finds.
    if (const QString here = storedPathHere(bookmark.path()); here != bookmark.path()) {
        if (const auto identity = fileIdentity(here))
            return ResolvedBookmark{here, *identity, true};
    }
    return resolveBookmark(bookmark, lostFileSearch());
}

} // namespace tallomer::itemdata
