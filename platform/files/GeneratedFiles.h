#pragma once
// Files the Object data store generates in an Object's own folder: images, rich text, links.
// Encoders answer bytes (empty on failure); writing goes through writeNewFile (SafeFileName.h),
// which never overwrites, or writeFileAtomically for a file the Object owns and replaces.

#include "platform/files/FileResult.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tallomer {

inline constexpr int kDeskImageJpegQuality = 50;

// Creates the folder and any missing folders above it; an existing folder is fine.
FileResult ensureFolder(const QString& path);

// What a write does when the path is a symbolic link: a file the user points at through a link
// of theirs is written where the link leads; a file of the store is the store's own, and a link in
// its place (one an imported archive brought, say) is replaced, never followed into another file.
enum class AtALink { WriteItsTarget, ReplaceTheLink };

// Replaces path (the target, when path is a symbolic link and `link` says so) with bytes through
// a temporary file synced to the disk before it takes the name: readers, and a crash, see the old
// file or the new one. On failure (a full disk among them) the old file is left as it was and
// nothing else stays.
FileResult writeFileAtomically(const QString& path, const QByteArray& bytes,
                               AtALink link = AtALink::WriteItsTarget);

// Empty when the image is null or the format's image plugin is missing.
QByteArray tiffData(const QImage& image);
QByteArray jpegData(const QImage& image, int quality = kDeskImageJpegQuality);

} // namespace tallomer
