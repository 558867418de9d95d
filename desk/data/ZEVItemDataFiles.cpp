/*
 * Writes the files an Object gets in its own drop folder: pictures (TIFF, PDF, the desk image as
 * JPEG), pasted text (RTF or an RTFD bundle), mail messages and web link files, plus the preview
 * link kept beside its records. Each writer first needs the Object's folder from
 * ensureItemDropFolder, then writes, and on failure reports through
 * ZEVItemDataChannels::ReportStoreError and removes the folder again if it is still empty. Every
 * method answers the written path, or an empty string when nothing was written; a null Object or a
 * store that isNone writes nothing.
 */
#include "desk/data/ZEVItemDataFiles.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/data/ZEVItemDataSupport.h"
#include "engine/KELLien.h"
#include "platform/files/GeneratedFiles.h"
#include "platform/files/SafeFileName.h"
#include "platform/files/Webloc.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <cerrno>

namespace tallomer {

using namespace itemdata;

namespace {

// Writes bytes under a new name in folder; "" (logged, reported) on failure.
QString writeGenerated(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // Filled by writeNewFile with the name it actually used, which may differ from `name` when
    // that one is taken.
    QString written;
    // A failed write is reported once here, so callers only need to test for the empty result.
    if (const FileResult result = writeNewFile(folder, name, bytes, &written); !result) {
        ZEVItemDataChannels::ReportStoreError(result);
        return QString();
    }
    return written;
}

// The same in an Object's drop folder: a folder made for the file and left empty by its failure
// goes too, so that no Object's folder stands without the Object.
QString writeInItemFolder(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // writeGenerated has already logged and reported the failure, so only the folder is left to
    // handle here.
    const QString written = writeGenerated(folder, name, bytes);
    if (written.isEmpty())
        QDir().rmdir(folder); // only when empty: what the Object held before stays
    return written;
}

} // namespace

QString ZEVItemDataFiles::ensureItemDropFolder(KELId item) const
{
    // A store that isNone has no drop folders, so there is nothing to make.
    if (store_.isNone())
        return QString();
    const QString folder = store_.itemDropFolder(item);
    // The two log lines name the folder and then the system's reason, aligned under each other.
    if (const FileResult made = ensureFolder(folder); !made) {
        say(QStringLiteral("Error when creating directory: %1").arg(folder));
        say(QStringLiteral("                             : %1").arg(made.error));
        // The file it was made for is not written either: the user hears why.
        ZEVItemDataChannels::ReportStoreError(made);
        return QString();
    }
    return folder;
}

QString ZEVItemDataFiles::createBitmapImage(const QImage& image, const QString& name, KELI* item)
{
    // The image is encoded before the folder is made, so a picture that cannot be encoded leaves
    // no empty folder behind.
    if (!item || store_.isNone())
        return QString();
    const QByteArray bytes = tiffData(image);
    if (bytes.isEmpty()) {
        // An encoding failure is only logged: no write was tried, so the store-error hook is not
        // told.
        say(QStringLiteral("createBitmapImage ERROR: the image cannot be written as TIFF"));
        return QString();
    }
    const QString folder = ensureItemDropFolder(item->idInt());
    if (folder.isEmpty())
        return QString();
    // safeFileName falls back to "image" when the given name yields nothing usable.
    return writeInItemFolder(folder, safeFileName(name, QStringLiteral("image")) + QStringLiteral(".tiff"), bytes);
}

QString ZEVItemDataFiles::createPdfImage(const QByteArray& pdfData, const QString& name, KELI* item)
{
    // Empty PDF data is refused before any folder is made.
    if (!item || store_.isNone() || pdfData.isEmpty())
        return QString();
    const QString folder = ensureItemDropFolder(item->idInt());
    if (folder.isEmpty())
        return QString();
    return writeInItemFolder(folder, safeFileName(name, QStringLiteral("image")) + QStringLiteral(".pdf"), pdfData);
}

QString ZEVItemDataFiles::createZevpImage(const QImage& image, KELI* item)
{
    if (!item || store_.isNone())
        return QString();
    // JPEG at the desk's image quality, unlike the TIFF kept for bitmaps.
    const QByteArray bytes = jpegData(image, kDeskImageJpegQuality);
    if (bytes.isEmpty()) {
        say(QStringLiteral("createZevpImage ERROR: the image cannot be written as JPEG"));
        return QString();
    }
    const QString folder = ensureItemDropFolder(item->idInt());
    if (folder.isEmpty())
        return QString();
    // The Object's own desk image: a newer view of the desk replaces it.
    const QString path = folder + QStringLiteral("/zevp.jpeg");
    // A fixed name written atomically replaces the earlier desk image in place, so the Object
    // keeps one zevp.jpeg and no numbered copies.
    if (const FileResult written = writeFileAtomically(path, bytes, AtALink::ReplaceTheLink); !written) {
        ZEVItemDataChannels::ReportStoreError(written);
        QDir().rmdir(folder);
        return QString();
    }
    return path;
}

QString ZEVItemDataFiles::createRTFWithAttributedString(const ZEVRichText& text, KELI* item)
{
    if (!item || store_.isNone())
        return QString();
    const QString folder = ensureItemDropFolder(item->idInt());
    if (folder.isEmpty())
        return QString();
    // No name is given, so every pasted text starts as "pasted text.rtf"; writeNewFile picks the
    // free name when one already exists.
    return writeInItemFolder(folder, QStringLiteral("pasted text.rtf"), rtfDocument(text.runs));
}

QString ZEVItemDataFiles::createRTFDWithAttributedString(const ZEVRichText& text, KELI* item)
{
    if (!item || store_.isNone())
        return QString();
    const QString folder = ensureItemDropFolder(item->idInt());
    if (folder.isEmpty())
        return QString();
    // The bundle: a folder holding the text as TXT.rtf and each attachment beside it.
    const QString bundle = uniquePathInFolder(folder, QStringLiteral("pasted text.rtfd"));
    // uniquePathInFolder gives empty when no free name is left; mkdir may also fail on a path it
    // did give.
    if (bundle.isEmpty() || !QDir().mkdir(bundle)) {
        // errno is read right after the failed mkdir, before any logging call can change it; with
        // no free name there is no system error, hence 0.
        const int error = bundle.isEmpty() ? 0 : errno;
        const QString why = bundle.isEmpty() ? QStringLiteral("no free name in %1").arg(folder)
                                             : QStringLiteral("cannot create folder %1").arg(bundle);
        say(QStringLiteral("Error when creating directory: %1").arg(bundle.isEmpty() ? folder : bundle));
        say(QStringLiteral("                             : %1").arg(why));
        ZEVItemDataChannels::ReportStoreError(why, error);
        return QString();
    }
    if (const FileResult written =
            writeFileAtomically(bundle + QStringLiteral("/TXT.rtf"), rtfDocument(text.runs), AtALink::ReplaceTheLink);
        !written) {
        ZEVItemDataChannels::ReportStoreError(written);
        // A bundle that is missing its text is deleted entirely, then its Object's folder too when
        // nothing else is in it.
        QDir(bundle).removeRecursively();
        QDir().rmdir(folder);
        return QString();
    }
    for (const ZEVRichText::Attachment& attachment : text.attachments) {
        // Attachments never take the text's own name.
        const QString name = safeFileName(attachment.name, QStringLiteral("attachment"));
        // An attachment named "TXT.rtf" would take the text's place in the bundle, so it is
        // written as "attachment TXT.rtf".
        const QString safe = name == QLatin1String("TXT.rtf") ? QStringLiteral("attachment ") + name : name;
        // One failed attachment discards the whole bundle rather than leaving a partial one.
        if (writeGenerated(bundle, safe, attachment.data).isEmpty()) {
            QDir(bundle).removeRecursively();
            QDir().rmdir(folder);
            return QString();
        }
    }
    return bundle;
}

QString ZEVItemDataFiles::createMessageFile(const QByteArray& message, const QString& subject, KELI* item)
{
    if (!item || store_.isNone() || message.isEmpty())
        return QString();
    const QString folder = ensureItemDropFolder(item->idInt());
    if (folder.isEmpty())
        return QString();
    // The subject is outside text: it names one new file inside the Object's folder.
    return writeInItemFolder(folder, safeFileName(subject, QStringLiteral("message")) + QStringLiteral(".eml"),
                             message);
}

QString ZEVItemDataFiles::weblocUrlForItem(KELI* item, const QString& name)
{
    if (!item || store_.isNone())
        return QString();
    // A file Object's own file wins unless it is an HTML page, since a page is what the link file
    // stands in for.
    const QString file = ZEVItemData::Current().fileUrlForItem(item);
    if (!file.isEmpty() && !isWebPage(file))
        return file;
    const QString folder = store_.itemDropFolder(item->idInt());
    // A missing folder means no link file and no page can be there.
    if (!QFileInfo(folder).isDir())
        return QString();
    QStringList weblocs;
    QStringList pages;
    // The walk goes into subfolders, such as an RTFD bundle, so link files and pages at any depth
    // count.
    QDirIterator walk(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QString suffix = walk.fileInfo().suffix();
        if (suffix == QLatin1String("webloc"))
            weblocs << path;
        else if (isWebPage(path))
            pages << path;
    }
    if (!weblocs.isEmpty()) {
        // Sorted so that the same folder always gives the same link file.
        weblocs.sort();
        return weblocs.first();
    }
    const QUrl asUrl(name);
    const QString base = asUrl.isValid() && !asUrl.host().isEmpty() ? asUrl.host() : name;
    const QUrl address = webUrl(store_.uidForItem(item, kHttp));
    if (address.isEmpty())
        return QString();
    // One write attempt for each web page found: a folder that has no page gets no link file, and
    // the answer is empty.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The title is outside text: it names one new file inside the Object's folder.
        const QString path = uniquePathInFolder(folder, safeFileName(base, QStringLiteral("link")) + QStringLiteral(".webloc"));
        if (path.isEmpty())
            continue;
        const FileResult written = writeNewWeblocFile(path, address.toString(QUrl::FullyEncoded));
        if (written)
            return path;
        ZEVItemDataChannels::ReportStoreError(written);
    }
    return QString();
}

QString ZEVItemDataFiles::previewWeblocForItem(KELI* item)
{
    if (!item || store_.isNone())
        return QString();
    // The preview link lies beside the Object's records and not in its drop folder.
    const QString path = store_.recordPath(item->idInt(), QStringLiteral("webloc"));
    if (QFileInfo(path).isFile())
        return path;
    const QUrl address = webUrl(store_.uidForItem(item, kHttp));
    if (address.isEmpty())
        return QString();
    const FileResult written = writeNewWeblocFile(path, address.toString(QUrl::FullyEncoded));
    // Another preview may have written it meanwhile.
    if (written || QFileInfo(path).isFile())
        return path;
    // Only the preview goes without it: nothing the user made is lost.
    say(QStringLiteral("previewWeblocForItem: %1").arg(written.error));
    return QString();
}

} // namespace tallomer
