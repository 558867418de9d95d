#pragma once
// Zip archives of a whole folder, written and read with libarchive. Both calls block and touch no
// widget, so they may run off the main thread.
//
// Writing stores every entry below the folder by its path relative to it, in UTF-8, with zip64
// extensions where an entry needs them; symbolic links are stored as links and never followed.
// The archive is written under a hidden temporary name beside the target and takes the target's
// name only once it is complete: a failure leaves no partial archive.
//
// Reading treats the archive as outside input: entries with "..", absolute paths, an entry whose
// folders include a link, hard links, devices, FIFOs, a name held twice and paths too long for
// the system to name whole are refused, and so is an archive whose contents would pass the size bound. A link is refused when its target is absolute or, followed
// through the links the archive placed before it, leads out of the destination; once every entry
// is in place each link is followed again, so that no path below the destination leads out of it
// whatever order the links came in. A refused archive may have left some entries in the
// destination: the caller removes it.

#include "platform/files/FileResult.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>

namespace tallomer {

struct ZipWriteRequest {
    QString folder; // whose contents are archived
    QString target; // the archive's path; an existing file there is replaced once the new one is whole
    // Names relative to folder left out (files only, matched exactly).
    QStringList skip;
    // Names relative to folder whose contents are taken from another file (a snapshot).
    QMap<QString, QString> substitutes;
    // Raised from another thread when the program ends: the archive is given up within one block,
    // failing with ECANCELED and leaving nothing at the target.
    const std::atomic_bool* stop = nullptr;
};

// `workFolder`: where the archive is written before it takes its name (in the target's file
// system); the target's folder when empty.
FileResult writeZipArchive(const ZipWriteRequest& request, const QString& workFolder = QString());

struct ZipLimits {
    qint64 maxTotalBytes = 0;    // the sum of the entries' sizes, declared and written
    qint64 maxEntries = 1000000;
    // Raised from another thread when the program ends: the unpack stops within one block, failing
    // with ECANCELED; what it already placed stays for the caller to remove.
    const std::atomic_bool* stop = nullptr;
};

// Unpacks archive into destination, an existing folder (empty, as the caller made it). A write the
// disk refuses, and contents larger than maxTotalBytes (the room left), fail with the system's
// number; a refusal of the archive itself fails without one, and is marked damaged when its bytes
// cannot be read as a zip archive (the reader's words in its detail) rather than breaking a rule.
FileResult unpackZipArchive(const QString& archive, const QString& destination, const ZipLimits& limits);

// Whether a link target stored at entry path `entry` stays inside the tree: relative, and never
// climbing above the tree's top.
bool linkStaysInside(const QString& entry, const QString& target);

} // namespace tallomer
