#pragma once
// .webloc files: an XML property list (version 1.0) whose root dictionary holds one key, "URL",
// with the web address as its string.

#include "platform/files/FileResult.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tallomer {

inline constexpr qint64 kMaxWeblocBytes = 1024 * 1024;

QByteArray weblocData(const QString& url);
// The "URL" string of the root dictionary; absent for anything else.
std::optional<QString> parseWebloc(const QByteArray& data);

// Writes atomically; the caller picks the path (uniquePathInFolder) so nothing else is replaced.
FileResult writeWeblocFile(const QString& path, const QString& url);
// Writes a new file at exactly path, whole under a temporary name first, and never replaces
// anything there (a file appearing meanwhile included).
FileResult writeNewWeblocFile(const QString& path, const QString& url);
// The web address of a .webloc file; nothing, with the reason in *error, for what is not a plain
// file (a pipe or a file of /proc never read), one larger than kMaxWeblocBytes or one holding none.
std::optional<QString> readWeblocFile(const QString& path, QString* error = nullptr);

// Whether the name is one of a web location file: .webloc, an Internet shortcut (.url) or a
// desktop entry (.desktop), which is one only when its Type is Link.
bool siLocationFileName(const QString& path);
// The address of a location file's bytes, `suffix` (its name's, without the dot) telling its kind:
// a .webloc's "URL" string; an Internet shortcut's URL in its [InternetShortcut] group; a desktop
// entry's URL when its [Desktop Entry] group is of Type Link. Absent for anything else, a
// launcher of a program included, and for an empty address.
std::optional<QString> parseLocationFile(const QByteArray& bytes, const QString& suffix);
// The same read from the file, within the bounds readWeblocFile keeps.
std::optional<QString> readLocationFile(const QString& path);

} // namespace tallomer
