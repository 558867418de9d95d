/*
 * Builds, writes, reads and recognizes web location files. weblocData makes the property list that
 * writeWeblocFile and writeNewWeblocFile store. writeNewWeblocFile first tries a nameless file
 * that is linked into place, then a hidden temporary that is renamed without replacing.
 * parseWebloc walks the XML by depth, and parseLocationFile picks a parser from the name's suffix.
 * The read functions go through readPlainFile within kMaxWeblocBytes before parsing.
 */
#include "platform/files/Webloc.h"

#include "platform/files/GeneratedFiles.h"
#include "platform/files/KeyFile.h"
#include "platform/files/PlainFile.h"
#include "platform/files/SafeFileName.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tallomer {

QByteArray weblocData(const QString& url)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1); // one tab, as property lists are usually indented
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("dict"));
    xml.writeTextElement(QStringLiteral("key"), QStringLiteral("URL"));
    xml.writeTextElement(QStringLiteral("string"), url);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<QString> parseWebloc(const QByteArray& data)
{
    if (data.size() > kMaxWeblocBytes)
        return std::nullopt;
    QXmlStreamReader xml(data);
    // plist > dict > (key, value)*; only the root dictionary's "URL" string counts.
    int depth = 0;
    bool inRootDict = false;
    bool nextIsUrl = false;
    std::optional<QString> url;
    // depth counts the open elements: 1 for plist, 2 for its dict, 3 for an entry of that dict;
    // deeper elements are only counted.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = xml.name();
            // Any child of plist other than dict, or a root other than plist, rejects the whole
            // document.
            if (depth == 1 && name != QLatin1String("plist"))
                return std::nullopt;
            if (depth == 2) {
                if (name != QLatin1String("dict"))
                    return std::nullopt;
                inRootDict = true;
            } else if (depth == 3 && inRootDict) {
                if (name == QLatin1String("key")) {
                    nextIsUrl = xml.readElementText() == QLatin1String("URL");
                    // readElementText consumes the key's end element, so no EndElement token comes
                    // for it and depth is lowered here.
                    --depth;
                } else {
                    // Only a string directly after a URL key is taken, and only the first one. Any
                    // other value clears nextIsUrl, so a key pairs only with the element right
                    // after it.
                    if (nextIsUrl && name == QLatin1String("string") && !url) {
                        url = xml.readElementText(QXmlStreamReader::SkipChildElements);
                        --depth;
                    }
                    nextIsUrl = false;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Without a dict under plist the result is nothing even when the XML is well formed; with one
    // but no URL string, url is still unset.
    if (xml.hasError() || !inRootDict)
        return std::nullopt;
    return url;
}

FileResult writeWeblocFile(const QString& path, const QString& url)
{
    return writeFileAtomically(path, weblocData(url));
}

FileResult writeNewWeblocFile(const QString& path, const QString& url)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!info.dir().exists())
        return FileResult::failure(QStringLiteral("no folder %1 for %2").arg(folder, info.fileName()), ENOENT);
    const QByteArray bytes = weblocData(url);
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    // A file of no name until it is whole, in the user's folder where no start of ours looks for
    // leftovers: a kill at any moment leaves nothing there (the system frees it), and the name
    // comes in one step that never replaces.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // The unnamed file gets its path through linkat on /proc/self/fd, which fails rather than
    // replace an existing entry.
    if (fd >= 0) {
        int error = 0;
        // write may take fewer bytes than asked, so the loop resumes at done; EINTR retries and
        // any other error stops it.
        for (qsizetype done = 0; done < bytes.size() && error == 0;) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EINTR)
                error = errno;
        }
        if (error == 0 && (!setOrdinaryFileMode(fd) || ::fsync(fd) != 0))
            error = errno;
        // The write failure's text is kept before linkat can set error, so a failed write and a
        // failed naming are worded apart.
        const QString written = error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
        if (error == 0) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) != 0)
                error = errno;
        }
        ::close(fd);
        if (!written.isEmpty())
            return FileResult::failure(QStringLiteral("cannot write %1: %2").arg(path, written), error);
        if (error != 0)
            return FileResult::failure(
                QStringLiteral("cannot name %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))), error);
        return FileResult::success();
    }
    // A file system without such files: a hidden temporary, renamed once whole.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        const int error = errno;
        return FileResult::failure(
            QStringLiteral("cannot create a file in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error))),
            error);
    }
    // Reached only when open refused the unnamed file with EOPNOTSUPP, EISDIR or EINVAL; any other
    // error was returned above.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".tallomer-XXXXXX.part")));
    // The number is taken before anything else can change it: the user is told why from it.
    if (!temporary.open()) {
        const int error = errno;
        return FileResult::failure(QStringLiteral("cannot create a file in %1: %2").arg(folder, temporary.errorString()),
                                   error);
    }
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || !setOrdinaryFileMode(temporary.handle()) ||
        ::fsync(temporary.handle()) != 0) {
        const int error = errno;
        return FileResult::failure(QStringLiteral("cannot write %1: %2").arg(path, temporary.errorString()), error);
    }
    const QByteArray from = QFile::encodeName(temporary.fileName());
    // RENAME_NOREPLACE fails with EEXIST when the path is taken. Where it is not supported
    // (EINVAL, ENOSYS), link fails the same way, and the temporary name is then unlinked.
    int done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
        done = ::link(from.constData(), to.constData());
        if (done == 0)
            ::unlink(from.constData());
    }
    if (done != 0) {
        const int error = errno;
        return FileResult::failure(QStringLiteral("cannot name %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                                   error);
    }
    // Up to here QTemporaryFile removes the .part file when it goes out of scope, so every failure
    // above leaves nothing behind.
    temporary.setAutoRemove(false);
    return FileResult::success();
}

std::optional<QString> readWeblocFile(const QString& path, QString* error)
{
    const std::optional<QByteArray> bytes = readPlainFile(path, kMaxWeblocBytes, error);
    if (!bytes)
        return std::nullopt;
    std::optional<QString> url = parseWebloc(*bytes);
    // Set only after a successful read, so a failure of readPlainFile keeps its own reason.
    if (!url && error)
        *error = QStringLiteral("it holds no web address");
    return url;
}

namespace {

std::optional<QString> nonEmpty(std::optional<QString> value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

// Decided by the suffix alone, ignoring case; whether a .desktop file is a link is only known once
// its contents are parsed.
bool siLocationFileName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char* kind : {"webloc", "url", "desktop"})
        if (suffix.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QString> parseLocationFile(const QByteArray& bytes, const QString& suffix)
{
    if (bytes.size() > kMaxWeblocBytes)
        return std::nullopt;
    if (suffix.compare(QLatin1String("webloc"), Qt::CaseInsensitive) == 0) {
        std::optional<QString> url = parseWebloc(bytes);
        // A .webloc address of blanks alone also counts as empty, unlike the other kinds.
        return url && !url->trimmed().isEmpty() ? url : std::nullopt;
    }
    if (suffix.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0)
        // Internet shortcuts come from a system that ignores case.
        return nonEmpty(KeyFile::parse(bytes).value(QStringLiteral("InternetShortcut"), QStringLiteral("URL"),
                                                    KeyFile::Case::Insensitive));
    if (suffix.compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
        // A launcher runs a program: only a link entry is a place.
        const KeyFile entry = KeyFile::parse(bytes);
        // A missing Type is refused as well, as is any value but Link.
        if (entry.value(QStringLiteral("Desktop Entry"), QStringLiteral("Type")) != QStringLiteral("Link"))
            return std::nullopt;
        return nonEmpty(entry.value(QStringLiteral("Desktop Entry"), QStringLiteral("URL")));
    }
    return std::nullopt;
}

std::optional<QString> readLocationFile(const QString& path)
{
    // The suffix is checked first, so a file of another kind is never opened.
    if (!siLocationFileName(path))
        return std::nullopt;
    const std::optional<QByteArray> bytes = readPlainFile(path, kMaxWeblocBytes);
    if (!bytes)
        return std::nullopt;
    return parseLocationFile(*bytes, QFileInfo(path).suffix());
}

} // namespace tallomer
