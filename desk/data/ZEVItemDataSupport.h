#pragma once
// What the pieces of the Object data store share inside desk/data: the record names, the tests of
// paths and web addresses, and where a lost file is looked for. Not for use outside the store.

#include "engine/KELTypes.h"
#include "platform/files/FileBookmark.h"

#include <QString>
#include <QUrl>

namespace tallomer::itemdata {

// Record kinds: the extension of a record file.
inline const QString kFile = QStringLiteral("file");
inline const QString kHttp = QStringLiteral("http");
inline const QString kZevp = QStringLiteral("zevp");
inline const QString kMessage = QStringLiteral("message");
inline const QString kPerson = QStringLiteral("ABPerson");
// Not an Object's record: a deleted Object's file that stayed in the drop folder.
inline const QString kLeft = QStringLiteral("left");

// Record fields.
inline const QString kBookmark = QStringLiteral("bookmark");
inline const QString kPath = QStringLiteral("path");
inline const QString kUid = QStringLiteral("uid");
inline const QString kHttpPath = QStringLiteral("httpPath");
// The file a mail message Object keeps its message in.
inline const QString kZevFilename = QStringLiteral("zevFilename");

bool isRecordKind(const QString& kind);

void say(const QString& line);

// Absolute and without "." or ".." parts; empty stays empty.
QString cleanPath(const QString& path);
bool isWebPage(const QString& path);
// A web address kept as text; an empty URL for text that is none.
QUrl webUrl(const QString& text);
inline QString idText(KELId id) { return QString::number(id); }

// The user's Trash folder.
QString trashFolder();
// Where a lost file is looked for.
BookmarkSearch lostFileSearch();
// The path at which a file recorded inside the drop folders of a store elsewhere, or one of the
// wallpapers at its top, lies in this store, whether or not anything is there; empty for any
// other path.
QString inThisStore(const QString& recorded);
// Where a file recorded at `recorded` lies now: one that was kept in a store unpacked here from
// an archive made in another home (inThisStore) is at its place in this store, when this store
// has a file there; any other path is returned as it is.
QString storedPathHere(const QString& recorded);
// The file an Object's bookmark names, found as resolveBookmark finds it, or at its place in this
// store (storedPathHere).
std::optional<ResolvedBookmark> resolveObjectFile(const FileBookmark& bookmark);

} // namespace tallomer::itemdata
