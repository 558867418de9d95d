#include "platform/preview/PreviewContent.h"

#include "platform/files/PlainFile.h"
#include "platform/files/RtfReader.h"
#include "platform/files/Webloc.h"
#include "platform/pasteboard/HtmlText.h"
#include "platform/pasteboard/MailHeaders.h"
#include "platform/pasteboard/PasteboardRead.h"
#include "platform/thumbs/Thumbnails.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <optional>

namespace tallomer::preview {

Facts factsOf(const QString& path)
{
    Facts f;
    f.path = path;
    const QFileInfo info(path);
    f.name = info.fileName().isEmpty() ? path : info.fileName();
    f.exists = info.exists();
    if (!f.exists)
        return f;
    f.folder = info.isDir();
    f.modified = info.lastModified();
    // A file of /proc or /sys says 0 bytes whatever it holds: no size is better than a wrong one.
    if (info.isFile() && siPlainFile(path))
        f.size = info.size();
    // Only a plain file is opened to read its type from its first bytes: a pipe would block.
    const QMimeType mime = mimeTypeOfFile(path);
    if (mime.isValid()) {
        f.mimeName = mime.name();
        f.kind = mime.comment();
    }
    return f;
}

bool siText(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return false;
    // The decoder keeps a character cut by the end of what was read for a next call that never
    // comes: no fault of the file's.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    qsizetype controls = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1b)
            ++controls;
    }
    // A stray control character is a text's; many of them are a binary's.
    return controls * 100 <= text.size();
}

QString sizeText(std::int64_t bytes)
{
    if (bytes < 0)
        return {};
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int u = -1;
    while (v >= 1000 && u < 3) {
        v /= 1000;
        ++u;
    }
    return QStringLiteral("%1 %2").arg(v, 0, 'f', v < 10 ? 1 : 0).arg(QLatin1String(units[u]));
}

namespace {

// Reads the start of a regular file; false for anything else (a pipe swapped in after the facts
// were read included: it is opened without waiting and then refused).
bool readStart(const QString& path, std::int64_t max, QByteArray* out, bool* cut)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !siPlainFile(fd)) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *out = file.read(max + 1);
    *cut = out->size() > max;
    if (*cut)
        out->truncate(max);
    return true;
}

bool siImageType(const QString& mimeName)
{
    static const QList<QByteArray> types = QImageReader::supportedMimeTypes();
    return types.contains(mimeName.toLatin1());
}

// Rich text is read this far: its words come first, its pictures after them.
constexpr std::int64_t kMaxRtfPreviewBytes = 4 * kMaxTextBytes;

bool siRtf(const QString& mimeName)
{
    const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForName(mimeName);
    return mime.isValid()
           && (mime.name() == QLatin1String("application/rtf") || mime.inherits(QStringLiteral("application/rtf")));
}

bool siHtml(const QString& mimeName)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeName);
    return mime.isValid() && (mime.name() == QLatin1String("text/html") || mime.inherits(QStringLiteral("text/html")));
}

// A web page's words, as a browser shows them, not the markup they are kept in; false when the
// page holds no words or more tags than are read, and it is shown as the text it is.
bool htmlWords(const QString& path, Content* c)
{
    QByteArray bytes;
    bool cut = false;
    if (!readStart(path, kMaxHtmlBytes, &bytes, &cut))
        return false;
    const std::optional<QList<RtfRun>> runs = readHtmlText(bytes);
    if (!runs)
        return false;
    c->text = tallomer::plainText(*runs);
    c->textCut = cut;
    c->kind = Content::Kind::Text;
    return true;
}

bool siTextType(const QString& mimeName)
{
    if (mimeName.startsWith(QLatin1String("text/")))
        return true;
    const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForName(mimeName);
    return mime.isValid() && mime.inherits(QStringLiteral("text/plain"));
}

// ---- mail messages ----

// One part of a message: its header's fields and its body.
struct MailPart {
    MailHeaderFields header;
    QByteArray body;

    QByteArray field(const char* name) const { return header.field(name); }
};

MailPart splitPart(const QByteArray& bytes)
{
    MailPart part;
    part.header = readMailHeaderFields(bytes);
    part.body = bytes.mid(part.header.bodyStart);
    return part;
}

// The value of a parameter of a field ("text/plain; charset=\"utf-8\"").
QByteArray parameter(const QByteArray& value, const QByteArray& name)
{
    for (const QByteArray& piece : value.split(';')) {
        const qsizetype eq = piece.indexOf('=');
        if (eq > 0 && piece.left(eq).trimmed().toLower() == name) {
            QByteArray v = piece.mid(eq + 1).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

QByteArray decodeTransfer(const QByteArray& body, const QByteArray& encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e == "base64")
        return QByteArray::fromBase64(body);
    if (e != "quoted-printable")
        return body;
    QByteArray out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break, then an escaped byte; a stray "=" stays.
        if (body.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (body.mid(i + 1, 1) == "\n") {
            i += 1;
        } else {
            bool ok = false;
            const int v = body.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && i + 2 < body.size()) {
                out += char(v);
                i += 2;
            } else {
                out += c;
            }
        }
    }
    return out;
}

QString inCharset(const QByteArray& bytes, const QByteArray& charset)
{
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData(), QStringConverter::Flag::Stateless);
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

std::optional<QString> plainText(const MailPart& part, int depth)
{
    const QByteArray contentType = part.field("content-type");
    const QByteArray type = contentType.isEmpty() ? QByteArray("text/plain") : contentType.split(';').first().trimmed().toLower();
    if (type == "text/plain")
        return inCharset(decodeTransfer(part.body, part.field("content-transfer-encoding")), parameter(contentType, "charset"));
    const QByteArray boundary = parameter(contentType, "boundary");
    // Parts inside parts, to a depth no honest message needs.
    if (!type.startsWith("multipart/") || boundary.isEmpty() || depth > 8)
        return std::nullopt;
    const QByteArray marker = "--" + boundary;
    qsizetype from = part.body.indexOf(marker);
    while (from >= 0) {
        const qsizetype start = part.body.indexOf('\n', from);
        if (start < 0 || part.body.mid(from + marker.size(), 2) == "--")
            break;
        qsizetype next = part.body.indexOf("\n" + marker, start);
        QByteArray inner = part.body.mid(start + 1, next < 0 ? -1 : next - start - 1);
        // The line break before a boundary belongs to the boundary.
        if (inner.endsWith('\r'))
            inner.chop(1);
        if (const auto text = plainText(splitPart(inner), depth + 1))
            return text;
        from = next < 0 ? -1 : next + 1;
    }
    return std::nullopt;
}

} // namespace

QString mailText(const QByteArray& message)
{
    const MailPart mail = splitPart(message);
    if (mail.header.fields.isEmpty())
        return {};
    QStringList lines;
    for (const char* name : {"From", "To", "Cc", "Date", "Subject"})
        if (const QByteArray value = mail.field(QByteArray(name).toLower().constData()); !value.isEmpty())
            lines << QLatin1String(name) + QStringLiteral(": ") + decodeMimeWords(value);
    QString text = lines.join(QLatin1Char('\n'));
    if (const auto body = plainText(mail, 0); body && !body->trimmed().isEmpty()) {
        QString plain = *body;
        // CR CR LF too: a message saved twice through a text mode.
        static const QRegularExpression lineEnd(QStringLiteral("\r+\n"));
        plain.replace(lineEnd, QStringLiteral("\n"));
        text += QStringLiteral("\n\n") + plain;
    }
    return text;
}

namespace {

bool siMail(const QString& mimeName)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeName);
    return mime.isValid() && (mime.name() == QLatin1String("message/rfc822") || mime.inherits(QStringLiteral("message/rfc822")));
}

} // namespace

Content loadPreview(const QString& path, double side, const QString& cacheHome)
{
    Content c;
    c.facts = factsOf(path);
    if (!c.facts.exists || !(side > 0) || !std::isfinite(side))
        return c;
    // Not a folder, yet no size: a pipe, a device or a file of the system's own, none of which is read.
    if (c.facts.size < 0) {
        c.unreadable = !c.facts.folder;
        if (c.facts.folder) {
            thumbs::Result own = thumbs::namedIcon(thumbs::folderIcon(path), path, side);
            c.ownIcon = std::move(own.image);
            c.ownIconName = own.iconName;
        }
        return c;
    }
    const QString& mime = c.facts.mimeName;
    // A web location file is told by its name, and shown by what it points at: read as text,
    // an Internet shortcut or a link entry shows its keys. A .webloc is known to no MIME
    // database here, so one without an address is a damaged one; a .url or .desktop without one
    // is shown as the text it is (a launcher of a program, a file named so by chance).
    if (siLocationFileName(path)) {
        const QString suffix = QFileInfo(path).suffix();
        const bool webloc = suffix.compare(QLatin1String("webloc"), Qt::CaseInsensitive) == 0;
        QByteArray bytes;
        bool cut = false;
        std::optional<QString> address;
        if (readStart(path, kMaxWeblocBytes, &bytes, &cut) && !cut)
            address = parseLocationFile(bytes, suffix);
        if (address && !address->isEmpty()) {
            c.address = *address;
            c.kind = Content::Kind::Link;
            return c;
        }
        if (webloc) {
            c.unreadable = true;
            return c;
        }
    }
    // Nothing in it to show, whatever its type: said, rather than a blank page or a refusal. (A
    // location file with no address is a damaged one, above.)
    if (c.facts.size == 0) {
        c.empty = true;
        return c;
    }
    if (siMail(mime)) {
        QByteArray bytes;
        bool cut = false;
        const QString text = readStart(path, kMaxMailPreviewBytes, &bytes, &cut) ? mailText(bytes) : QString();
        if (text.isNull()) {
            c.unreadable = true;
        } else {
            c.text = text;
            c.textCut = cut;
            c.kind = Content::Kind::Text;
        }
        return c;
    }
    if (mime == QLatin1String("application/pdf")) {
        if (c.facts.size > kMaxPdfBytes) {
            c.unreadable = true;
            return c;
        }
        c.image = thumbs::cachedThumbnail(cacheHome, path, side);
        if (c.image.isNull())
            c.image = thumbs::renderedImage(path, side);
    } else if (siImageType(mime)) {
        thumbs::Request r;
        r.kind = thumbs::Request::Kind::File;
        r.path = path;
        r.size = side;
        c.image = thumbs::load(r, cacheHome).image;
    } else if (siRtf(mime)) {
        // A rich text's words, not the markup they are kept in: RTF is text to the MIME
        // database, and read as such it shows its control words.
        QByteArray bytes;
        bool cut = false;
        const std::optional<QList<RtfRun>> runs =
            readStart(path, kMaxRtfPreviewBytes, &bytes, &cut) ? readRtf(bytes) : std::nullopt;
        if (runs) {
            c.text = tallomer::plainText(*runs);
            c.textCut = cut;
            c.kind = Content::Kind::Text;
        } else {
            c.unreadable = true;
        }
        return c;
    } else if (siHtml(mime) && htmlWords(path, &c)) {
        return c;
    } else if (siTextType(mime)) {
        QByteArray bytes;
        bool cut = false;
        if (readStart(path, kMaxTextBytes, &bytes, &cut) && siText(bytes)) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            c.text = decoder(bytes);
            c.textCut = cut;
            c.kind = Content::Kind::Text;
            return c;
        }
        // No text at all: a picture or a PDF saved under a text's name shows as what its bytes
        // are, as its icon on the desk does.
        thumbs::Request r;
        r.kind = thumbs::Request::Kind::File;
        r.path = path;
        r.size = side;
        c.image = thumbs::load(r, cacheHome).image;
    } else {
        return c;
    }
    if (!c.image.isNull() && c.image.width() > 0 && c.image.height() > 0) {
        c.kind = Content::Kind::Image;
    } else {
        c.image = QImage();
        c.unreadable = true;
    }
    return c;
}

} // namespace tallomer::preview
