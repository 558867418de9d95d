#include "platform/net/WebDownload.h"

#include "platform/files/SafeFileName.h"
#include "platform/WorkPool.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>

#include <unistd.h>

namespace tallomer {

namespace {

constexpr char kInactivity[] = "inactivity";
constexpr qsizetype kHeadBytes = 512; // what tells a file's kind by its content

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isHtmlType(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "text/html" || type == "application/xhtml+xml";
}

bool hasHtmlExtension(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"));
}

// Text as the server sent it: UTF-8 when it is valid UTF-8, else Windows' Western code page, as
// browsers read it (Latin-1 would turn its quotes and dashes into control characters).
QString decodeHeaderText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252", QStringDecoder::Flag::Stateless);
    return western.isValid() ? QString(western(bytes)) : QString::fromLatin1(bytes);
}

// Bytes in a named charset; an unknown name decodes as a header's text does. Latin-1 labels read
// as Windows' code page, its superset: servers that say Latin-1 send quotes and dashes of the
// code page, which Latin-1 would make control characters.
QString decodeCharset(const QByteArray& bytes, QByteArray charset)
{
    charset = charset.trimmed().toLower();
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "iso8859-1" || charset == "us-ascii")
        charset = "windows-1252";
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8")
        return decodeHeaderText(bytes);
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return decodeHeaderText(bytes);
    QString text = decoder(bytes);
    return decoder.hasError() ? decodeHeaderText(bytes) : text;
}

// The parameters of a header value, as (lower-case name, raw value) pairs; quoted values are
// unquoted with their escapes undone.
QList<std::pair<QByteArray, QByteArray>> headerParameters(const QByteArray& value)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i; // past ';'
        while (i < value.size() && (value.at(i) == ' ' || value.at(i) == '\t'))
            ++i;
        const qsizetype eq = value.indexOf('=', i);
        const qsizetype semi = value.indexOf(';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            i = semi;
            continue;
        }
        const QByteArray name = value.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < value.size() && (value.at(j) == ' ' || value.at(j) == '\t'))
            ++j;
        QByteArray raw;
        if (j < value.size() && value.at(j) == '"') {
            ++j;
            while (j < value.size() && value.at(j) != '"') {
                if (value.at(j) == '\\' && j + 1 < value.size())
                    ++j;
                raw += value.at(j++);
            }
            i = value.indexOf(';', j);
        } else {
            const qsizetype end = value.indexOf(';', j);
            raw = value.mid(j, end < 0 ? -1 : end - j).trimmed();
            i = end;
        }
        out.append({name, raw});
    }
    return out;
}

// filename*=charset'language'percent-encoded (RFC 8187).
QString extendedValue(const QByteArray& raw)
{
    const QList<QByteArray> parts = raw.split('\'');
    if (parts.size() != 3)
        return QString();
    return decodeCharset(QByteArray::fromPercentEncoding(parts[2]), parts[0]);
}

// The first bytes of a body say a kind of file that is no page, whatever the server called it
// (a PDF or a picture sent as text/html): text, and what says nothing clear, may be a page.
bool isOtherThanPage(const QByteArray& head)
{
    if (head.isEmpty())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForData(head);
    return type.isValid() && !type.isDefault() && !type.inherits(QStringLiteral("text/plain")) &&
           !type.inherits(QStringLiteral("application/xml")) && type.name() != QLatin1String("application/x-zerosize");
}

QString sizeText(qint64 bytes) { return QLocale::c().formattedDataSize(std::max<qint64>(bytes, 0), 1); }

bool isDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

} // namespace

qint64 WebDownloadLimits::reserveFor(qint64 volumeSize) const
{
    const double share = std::clamp(freeSpaceShare, 0.0, 1.0);
    if (volumeSize <= 0 || !std::isfinite(share))
        return std::max<qint64>(freeSpaceMargin, 0);
    const double part = std::ceil(double(volumeSize) * share);
    return std::clamp<qint64>(part >= double(volumeSize) ? volumeSize : qint64(part), 0,
                              std::max<qint64>(freeSpaceMargin, 0));
}

WebDownloadRoom webDownloadRoom(const WebDownloadLimits& limits, qint64 available, qint64 volumeSize)
{
    if (available < 0)
        return {limits.maxBytes, false};
    const qint64 disk = available - limits.reserveFor(volumeSize);
    if (disk < limits.maxBytes)
        return {std::max<qint64>(disk, 0), true};
    return {limits.maxBytes, false};
}

QNetworkAccessManager& WebDownload::network()
{
    // Made with the application and gone with it, never after it.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // No credentials are ever given: the request then ends with its 401 or 407.
        QObject::connect(manager, &QNetworkAccessManager::authenticationRequired, manager,
                         [](QNetworkReply*, QAuthenticator*) {});
        QObject::connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, manager,
                         [](const QNetworkProxy&, QAuthenticator*) {});
    }
    return *manager;
}

QString WebDownload::textOfPathSegment(const QByteArray& escaped)
{
    return decodeHeaderText(QByteArray::fromPercentEncoding(escaped));
}

QString WebDownload::fileNameFromContentDisposition(const QByteArray& value)
{
    QString plain;
    for (const auto& [name, raw] : headerParameters(value)) {
        if (name == "filename*") {
            const QString extended = extendedValue(raw);
            if (!extended.isEmpty())
                return extended;
        } else if (name == "filename" && plain.isEmpty()) {
            plain = decodeHeaderText(raw);
        }
    }
    return plain;
}

QString WebDownload::fileNameForResponse(const QByteArray& contentDisposition, const QUrl& finalUrl,
                                         const QByteArray& contentType, const QByteArray& bodyHead)
{
    QString name = fileNameFromContentDisposition(contentDisposition);
    if (name.trimmed().isEmpty()) {
        // Decoded by hand: an address's escapes may be bytes of another charset than UTF-8.
        const QList<QByteArray> segments = finalUrl.path(QUrl::FullyEncoded).toLatin1().split('/');
        const auto last = std::find_if(segments.rbegin(), segments.rend(), [](const QByteArray& s) { return !s.isEmpty(); });
        name = last == segments.rend() ? finalUrl.host() : textOfPathSegment(*last);
    }
    if (isHtmlType(contentType) && !hasHtmlExtension(name) && !isOtherThanPage(bodyHead))
        name += QStringLiteral(".html");
    return name;
}

WebDownload::WebDownload(const QUrl& url, const QString& folder, WebDownloadDelegate& delegate,
                         const QString& replaceable, WebDownloadLimits limits)
    : url_(url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment)), folder_(QDir::cleanPath(folder)),
      replaceable_(replaceable), delegate_(delegate), limits_(limits)
{
}

WebDownload::~WebDownload() { cancel(); }

QUrl WebDownload::finalUrl() const { return finalUrl_.isEmpty() ? url_ : finalUrl_; }

QString WebDownload::temporaryPath() const { return temporary_ ? temporary_->fileName() : QString(); }

void WebDownload::start()
{
    if (state_ != State::Idle)
        return;
    state_ = State::Started;
    delegate_.downloadDidBegin(*this);
    if (state_ != State::Started)
        return;
    if (!isWebScheme(url_)) {
        fail(QStringLiteral("only http and https addresses are downloaded"));
        return;
    }
    if (!QFileInfo(folder_).isDir()) {
        fail(QStringLiteral("no folder %1").arg(folder_));
        return;
    }
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits_.maxRedirects);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tallomer"));
    // The file as the server keeps it: a compressed body cut short decompresses into a shorter
    // file that looks whole (its announced length no longer counts), and a small one can unpack
    // into gigabytes. A server compressing anyway is saved as it sent.
    request.setRawHeader("Accept-Encoding", "identity");
    reply_ = network().get(request);
    // The body is taken as it comes: the reply's own buffer stays small.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { armInactivity(); });
    connect(reply_, &QNetworkReply::redirected, this, [this] { armInactivity(); });
    connect(reply_, &QNetworkReply::readyRead, this, &WebDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &WebDownload::onFinished);
    armInactivity();
}

QString WebDownload::nameFor(const QByteArray& bodyHead) const
{
    const QString name = fileNameForResponse(reply_->rawHeader("Content-Disposition"), reply_->url(),
                                             reply_->rawHeader("Content-Type"), bodyHead);
    return safeFileName(name, reply_->url().host());
}

void WebDownload::armInactivity()
{
    Scheduler::shared().cancel(this, kInactivity);
    Scheduler::shared().perform(this, kInactivity, limits_.inactivityTimeout, [this] {
        fail(QStringLiteral("nothing received for %1 s").arg(limits_.inactivityTimeout));
    });
}

bool WebDownload::takeResponse()
{
    if (state_ == State::Receiving)
        return true;
    if (state_ != State::Started || !reply_)
        return false;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    if (code < 200 || code > 299) {
        const QString reason = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(QStringLiteral("the server answered %1 %2").arg(code).arg(reason).trimmed());
        return false;
    }
    finalUrl_ = reply_->url();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    const qint64 expected = length.isValid() ? length.toLongLong() : -1;

    const QStorageInfo volume(folder_);
    const bool known = volume.isValid() && volume.bytesAvailable() >= 0;
    const WebDownloadRoom room =
        webDownloadRoom(limits_, known ? volume.bytesAvailable() : -1, known ? volume.bytesTotal() : -1);
    cap_ = room.bytes;
    capByDisk_ = room.byDisk;
    if (expected > limits_.maxBytes) {
        fail(QStringLiteral("too large: %1 bytes announced, at most %2 are taken").arg(expected).arg(limits_.maxBytes));
        return false;
    }
    if (capByDisk_ && (cap_ <= 0 || expected > cap_)) {
        failDiskFull(expected);
        return false;
    }

    suggestedName_ = nameFor(QByteArray());
    temporary_ = std::make_unique<QTemporaryFile>(QDir(folder_).filePath(QStringLiteral(".tallomer-XXXXXX.part")));
    if (!temporary_->open()) {
        fail(QStringLiteral("cannot create a file in %1: %2").arg(folder_, temporary_->errorString()));
        return false;
    }
    state_ = State::Receiving;
    delegate_.downloadDidReceiveResponse(*this, expected);
    return state_ == State::Receiving;
}

bool WebDownload::writeAvailable()
{
    const QByteArray bytes = reply_->readAll();
    if (bytes.isEmpty())
        return true;
    if (received_ + bytes.size() > cap_) {
        if (capByDisk_)
            failDiskFull(-1);
        else
            fail(QStringLiteral("larger than the %1 bytes allowed").arg(cap_));
        return false;
    }
    errno = 0;
    if (temporary_->write(bytes) != bytes.size()) {
        if (isDiskFullError(errno))
            failDiskFull(-1);
        else
            fail(QStringLiteral("cannot write %1: %2").arg(temporary_->fileName(), temporary_->errorString()));
        return false;
    }
    received_ += bytes.size();
    if (head_.size() < kHeadBytes)
        head_ += bytes.left(kHeadBytes - head_.size());
    armInactivity();
    delegate_.downloadDidReceiveData(*this, bytes.size());
    return state_ == State::Receiving;
}

void WebDownload::onReadyRead()
{
    if (takeResponse())
        writeAvailable();
}

void WebDownload::onFinished()
{
    if (!isRunning() || !reply_)
        return;
    if (reply_->error() != QNetworkReply::NoError) {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() >= 400) {
            takeResponse(); // an error status fails with its code and reason
            if (!isRunning())
                return;
        }
        fail(reply_->errorString());
        return;
    }
    if (takeResponse() && writeAvailable())
        finish();
}

void WebDownload::finish()
{
    Scheduler::shared().cancel(this, kInactivity);
    errno = 0;
    if (!temporary_->flush() || !setOrdinaryFileMode(temporary_->handle())) {
        if (isDiskFullError(errno)) {
            failDiskFull(-1);
            return;
        }
        fail(QStringLiteral("cannot write %1: %2").arg(temporary_->fileName(), temporary_->errorString()));
        return;
    }
    // The worker syncs a descriptor of its own: a cancel meanwhile removes the file and closes
    // ours, and what the worker then says is no longer heard.
    const int fd = ::fcntl(temporary_->handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        fail(QStringLiteral("cannot write %1: %2").arg(temporary_->fileName(), QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    state_ = State::Syncing;
    QPointer<WebDownload> self(this);
    SyncFn sync = sync_ ? sync_ : SyncFn([](int d) { return ::fsync(d); });
    workPool().start([self, fd, sync] {
        const int error = sync(fd) == 0 ? 0 : errno;
        ::close(fd);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app, [self, error] {
                if (self)
                    self->synced(error);
            },
            Qt::QueuedConnection);
    });
}

void WebDownload::synced(int error)
{
    if (state_ != State::Syncing)
        return;
    if (error != 0) {
        // fail() speaks only of a running download.
        if (isDiskFullError(error)) {
            failDiskFull(-1);
            return;
        }
        fail(QStringLiteral("cannot write %1: %2").arg(temporary_->fileName(), QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    temporary_->close();
    // The body now says what it is: a server calling a PDF a page gets no ".html" on it.
    suggestedName_ = nameFor(head_);
    const QString own = pathInFolder(folder_, suggestedName_);
    if (!replaceable_.isEmpty() && QDir::cleanPath(replaceable_) == own) {
        // Named over the caller's file now, the body would take its place before the caller has
        // kept anything that names it: a caller that then cannot would be left with neither.
        path_ = own;
        stopReply();
        state_ = State::Finished;
        delegate_.downloadDidFinish(*this);
        return;
    }
    QString placed;
    const FileResult named = nameNewFile(temporary_->fileName(), folder_, suggestedName_, replaceable_, &placed);
    if (!named) {
        fail(named.error);
        return;
    }
    temporary_->setAutoRemove(false);
    temporary_.reset();
    path_ = placed;
    stopReply();
    state_ = State::Finished;
    delegate_.downloadDidFinish(*this);
}

FileResult WebDownload::replaceOwnFile()
{
    if (!waitsToReplace())
        return FileResult::failure(QStringLiteral("no download waits to replace %1").arg(path_));
    const FileResult named = nameNewFile(temporary_->fileName(), folder_, suggestedName_, replaceable_);
    if (!named)
        return named;
    temporary_->setAutoRemove(false);
    temporary_.reset();
    return named;
}

void WebDownload::dropWaiting()
{
    if (waitsToReplace())
        temporary_.reset(); // removes the body
}

void WebDownload::failDiskFull(qint64 needed)
{
    // Said as the user sees it: what a disk can take, not a byte count against a limit.
    const QString what = needed > 0 ? QStringLiteral("The disk is full: the download needs %1, and only %2 can be used "
                                                     "on the disk of %3.")
                                          .arg(sizeText(needed), sizeText(cap_), folder_)
                                    : QStringLiteral("The disk is full: the download did not fit on the disk of %1.")
                                          .arg(folder_);
    fail(what + QStringLiteral(" Make room on that disk, then download it again."));
}

void WebDownload::fail(const QString& error)
{
    if (!isRunning())
        return;
    state_ = State::Failed;
    Scheduler::shared().cancel(this, kInactivity);
    stopReply();
    temporary_.reset(); // removes the partial file
    delegate_.downloadDidFail(*this, error);
}

void WebDownload::cancel()
{
    if (!isRunning())
        return;
    state_ = State::Cancelled;
    if (Scheduler::hasShared())
        Scheduler::shared().cancel(this, kInactivity);
    stopReply();
    temporary_.reset();
}

void WebDownload::stopReply()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    // A reply that ends in error (an error status among them) ends by itself; aborting it as well
    // would report a second error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isRunning() && reply->error() == QNetworkReply::NoError && status < 400)
        reply->abort();
    // It may be in the middle of emitting the signal that brought us here.
    reply->deleteLater();
}

} // namespace tallomer
