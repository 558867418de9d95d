#pragma once
// Which files may be opened and read to learn what they hold. A named pipe, a device or a socket
// waits for the other end, and a file of the kernel's own file systems (/proc, /sys and the like)
// may wait for the kernel (/proc/kmsg reads until a message comes): reading either from the
// program would hold it for ever. Such files are known by their kind or their name alone.

#include <QByteArray>
#include <QMimeType>
#include <QString>

#include <functional>
#include <optional>

namespace tallomer {

// A regular file (through any links) on a file system that stores data. Asks the file system
// only, opening nothing.
bool siPlainFile(const QString& path);
// The same of a file already opened (without waiting): what it became after a check by name.
bool siPlainFile(int fd);

// The file's type: from its first bytes when it is a plain file, from its kind for a folder, a
// pipe, a socket or a device, and from its name alone otherwise. Never waits on the file.
QMimeType mimeTypeOfFile(const QString& path);

// The whole of a file a person pointed at, when it is a plain file of at most maxBytes: a file of
// its kind cannot be larger, and reading one that is would take all the memory. Otherwise nothing,
// and in *error why, as a clause a message can carry ("it is not a plain file …"). Never waits.
std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, QString* error = nullptr);
// The same, through one opening, of a file whose first `leadBytes` (all of a shorter file) `wanted`
// accepts: of one it refuses, no more than those are read, and nothing is returned.
std::optional<QByteArray> readPlainFileLedBy(const QString& path, qint64 maxBytes, qsizetype leadBytes,
                                             const std::function<bool(const QByteArray& lead)>& wanted,
                                             QString* error = nullptr);

} // namespace tallomer
