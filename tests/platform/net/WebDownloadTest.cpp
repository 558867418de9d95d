// Downloads from a server of the test's own on 127.0.0.1: what lands in the folder, what the
// delegate hears, and what is refused. Time-outs run on a virtual clock.

#include "platform/net/WebDownload.h"

#include "tests/platform/PlatformFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "platform/WorkPool.h"

#include <QDirIterator>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace tallomer;
using test::LocalHttpServer;

namespace {

class Recorder final : public WebDownloadDelegate {
public:
    void downloadDidBegin(WebDownload&) override { events.push_back("begin"); }
    void downloadDidReceiveResponse(WebDownload&, qint64 length) override
    {
        events.push_back("response " + std::to_string(length));
    }
    void downloadDidReceiveData(WebDownload&, qint64 length) override { received += length; }
    void downloadDidFinish(WebDownload& d) override
    {
        events.push_back("finish");
        path = d.path();
        ended = true;
        waited = d.waitsToReplace();
        // A caller that keeps every body replaces its own file at once.
        if (waited && replaceAtOnce)
            replaced = d.replaceOwnFile().ok;
    }
    void downloadDidFail(WebDownload&, const QString& e) override
    {
        events.push_back("fail");
        error = e;
        ended = true;
    }
    std::vector<std::string> events;
    qint64 received = 0;
    QString path;
    QString error;
    bool ended = false;
    bool replaceAtOnce = true;
    bool waited = false;
    bool replaced = false;
};

QByteArray bytes(int n)
{
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char('a' + i % 26);
    return out;
}

class Download : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scheduler::setShared(&sched);
        folder = test::tempFolder("download");
        ASSERT_TRUE(server.listening());
    }
    void TearDown() override
    {
        download.reset();
        Scheduler::setShared(nullptr);
    }

    // Starts a download of url into the folder and lets it run to its end.
    Recorder& fetch(const QUrl& url, WebDownloadLimits limits = {}, const QString& replaceable = {})
    {
        download = std::make_unique<WebDownload>(url, folder, recorder, replaceable, limits);
        download->start();
        EXPECT_TRUE(test::turnUntil([&] { return recorder.ended; })) << url.toString().toStdString();
        return recorder;
    }
    QUrl url(const QByteArray& path) const { return server.url(path); }

    // Every entry of the folder, hidden ones included.
    QStringList entries() const
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext())
            out << QFileInfo(it.next()).fileName();
        out.sort();
        return out;
    }

    ManualScheduler sched{1000.0};
    LocalHttpServer server;
    QString folder;
    Recorder recorder;
    std::unique_ptr<WebDownload> download;
};

// What a download may take of a disk: a small disk keeps a share of itself free, a large one no more
// than the margin, and the disk sets the limit only where it is tighter than maxBytes.
TEST(WebDownloadRoomOnDisks, SmallDisksKeepAShareFreeAndLargeOnesTheMarginAtMost)
{
    constexpr qint64 MiB = qint64(1) << 20, GiB = qint64(1) << 30;
    const WebDownloadLimits limits;
    struct Case {
        qint64 available, volume;
        qint64 room;
        bool byDisk;
    };
    const Case cases[] = {
        // A 256 MiB disk, nearly empty: before, its 256 MiB margin left no room at all.
        {250 * MiB, 256 * MiB, 250 * MiB - (256 * MiB * 2 + 99) / 100, true},
        // A 1 GiB disk with 100 MiB free keeps about 20 MiB of them.
        {100 * MiB, GiB, 100 * MiB - (GiB * 2 + 99) / 100, true},
        // A large disk keeps the margin, not 2 % of itself.
        {50 * GiB, 500 * GiB, 2 * GiB, false},
        {GiB, 500 * GiB, GiB - 256 * MiB, true},
        // Full: less free than it keeps.
        {MiB, 256 * MiB, 0, true},
        // Free space unknown: maxBytes alone.
        {-1, -1, 2 * GiB, false},
    };
    for (const Case& c : cases) {
        const WebDownloadRoom room = webDownloadRoom(limits, c.available, c.volume);
        EXPECT_EQ(room.bytes, c.room) << c.available << " of " << c.volume;
        EXPECT_EQ(room.byDisk, c.byDisk) << c.available << " of " << c.volume;
    }
    // A volume of unknown size keeps the margin; an odd share never keeps more than the volume.
    EXPECT_EQ(limits.reserveFor(-1), 256 * MiB);
    WebDownloadLimits odd;
    odd.freeSpaceShare = 7.0;
    odd.freeSpaceMargin = std::numeric_limits<qint64>::max();
    EXPECT_EQ(odd.reserveFor(10 * MiB), 10 * MiB);
    odd.freeSpaceShare = std::nan("");
    EXPECT_EQ(odd.reserveFor(10 * MiB), std::numeric_limits<qint64>::max());
}

TEST(WebDownloadNames, ContentDispositionUrlAndHtmlDecideTheName)
{
    struct Case {
        const char* disposition;
        const char* url;
        const char* type;
        const char* name;
    };
    const Case cases[] = {
        {"attachment; filename=\"report.pdf\"", "http://h/x", "application/pdf", "report.pdf"},
        {"attachment; filename=plain.txt", "http://h/x", "", "plain.txt"},
        {"attachment; filename=\"a \\\"q\\\".txt\"", "http://h/x", "", "a \"q\".txt"},
        // The extended form wins, wherever it stands.
        {"attachment; filename*=UTF-8''na%C3%AFve%20r%C3%A9sum%C3%A9.pdf; filename=\"naive.pdf\"", "http://h/x", "",
         "naïve résumé.pdf"},
        {"attachment; filename=\"old.pdf\"; filename*=iso-8859-1'en'caf%E9.pdf", "http://h/x", "", "café.pdf"},
        // Names in the charsets of older servers, named or not, read as their makers meant them:
        // Windows' quotes are no control characters, Japanese no Latin letters.
        {"attachment; filename*=windows-1252''%93caf%E9%94.pdf", "http://h/x", "", "“café”.pdf"},
        {"attachment; filename*=ISO-8859-1''%93Q%94.pdf", "http://h/x", "", "“Q”.pdf"},
        {"attachment; filename*=Shift_JIS''%83e%83X%83g.pdf", "http://h/x", "", "テスト.pdf"},
        {"attachment; filename*=no-such-charset''caf%C3%A9.pdf", "http://h/x", "", "café.pdf"},
        {"attachment; filename=\"\x93" "caf\xe9\x94.pdf\"", "http://h/x", "", "“café”.pdf"},
        // Without one: the final address's last segment, decoded, else its host.
        {"", "http://h/docs/My%20Paper.pdf?x=1", "application/pdf", "My Paper.pdf"},
        {"", "http://h/caf%C3%A9.pdf", "", "café.pdf"},
        {"", "http://h/caf%E9.pdf", "", "café.pdf"},
        {"", "http://user:secret@h/", "", "h"},
        {"inline", "http://h/a/b/", "", "b"},
        {"", "http://example.org/", "", "example.org"},
        // A page gets ".html" unless it says html or htm already.
        {"", "http://h/news/today", "text/html; charset=utf-8", "today.html"},
        {"", "http://h/index.HTM", "text/html", "index.HTM"},
        {"", "http://h/", "application/xhtml+xml", "h.html"},
        {"", "http://h/page.html", "text/plain", "page.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebDownload::fileNameForResponse(c.disposition, QUrl(QString::fromUtf8(c.url)), c.type),
                  QString::fromUtf8(c.name))
            << c.disposition << " " << c.url;

    // A server calling a file a page: the body's first bytes decide; a page, or text that may be
    // one, still gets ".html", and so does a body of no kind that its bytes tell.
    const std::pair<QByteArray, const char*> heads[] = {
        {"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj", "lying.pdf"},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "lying.pdf"},
        {"<!DOCTYPE html><html><head><title>Log in</title>", "lying.pdf.html"},
        {"Log in to read this paper.", "lying.pdf.html"},
        {QByteArray("\0\x01\x02\x03", 4), "lying.pdf.html"},
    };
    for (const auto& [head, name] : heads)
        EXPECT_EQ(WebDownload::fileNameForResponse("", QUrl("http://h/papers/lying.pdf"), "text/html", head),
                  QString::fromUtf8(name))
            << head.toStdString();
}

TEST_F(Download, APdfWithItsLengthLandsWholeUnderItsNameAndTheDelegateHearsEachStep)
{
    const QByteArray pdf = "%PDF-1.4\n" + bytes(200000);
    server.route("/files/report.pdf", {pdf, {{"Content-Type", "application/pdf"}}});
    fetch(url("/files/report.pdf"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "response " + std::to_string(pdf.size()), "finish"}));
    EXPECT_EQ(recorder.received, pdf.size());
    EXPECT_EQ(recorder.path, folder + "/report.pdf");
    EXPECT_EQ(test::readFile(recorder.path), pdf);
    EXPECT_EQ(entries(), QStringList{"report.pdf"}) << "a temporary file was left";
    EXPECT_EQ(QFileInfo(recorder.path).permissions() & QFile::ReadOther, QFile::ReadOther)
        << "the file keeps the private mode of its temporary name";
    EXPECT_EQ(sched.pendingCount(), 0u) << "the inactivity timer outlived the download";
}

TEST_F(Download, AChunkedBodyHasNoLengthAndAPageGetsHtml)
{
    server.route("/stream", LocalHttpServer::Response(bytes(5500), {{"Content-Type", "application/octet-stream"}}).chunk());
    fetch(url("/stream"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "response -1", "finish"}));
    EXPECT_EQ(test::readFile(folder + "/stream"), bytes(5500));

    recorder = Recorder();
    server.route("/news/today", {"<html>today</html>", {{"Content-Type", "text/html"}}});
    fetch(url("/news/today"));
    EXPECT_EQ(recorder.path, folder + "/today.html");
    EXPECT_EQ(download->finalUrl(), url("/news/today"));
}

TEST_F(Download, ErrorStatusesAndCredentialsFailAndLeaveNothing)
{
    server.route("/secret", {"denied", {{"WWW-Authenticate", "Basic realm=\"x\""}}, 401, "Unauthorized"});
    server.route("/broken", {"oops", {}, 500, "Internal Server Error"});
    struct Case {
        QUrl url;
        const char* error;
    };
    QUrl withPassword = url("/secret");
    withPassword.setUserName(QStringLiteral("user"));
    withPassword.setPassword(QStringLiteral("pass"));
    const Case cases[] = {
        {url("/missing"), "404"},
        {withPassword, "401"},
        {url("/broken"), "500"},
        {QUrl("ftp://127.0.0.1/file"), "only http and https"},
        {QUrl("file:///etc/passwd"), "only http and https"},
    };
    for (const Case& c : cases) {
        recorder = Recorder();
        fetch(c.url);
        EXPECT_EQ(recorder.events.back(), "fail") << c.url.toString().toStdString();
        EXPECT_TRUE(recorder.error.contains(QLatin1String(c.error))) << recorder.error.toStdString();
        EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
    }
    ASSERT_FALSE(server.requests.empty());
    for (const auto& r : server.requests)
        EXPECT_FALSE(r.headers.contains("authorization")) << "credentials were sent for " << r.path.toStdString();
}

TEST_F(Download, RedirectsAreFollowedTenTimesAtMostAndNeverOffTheWeb)
{
    server.route("/final.txt", {"arrived", {{"Content-Type", "text/plain"}}});
    server.redirect("/r1", "/r2");
    server.redirect("/r2", url("/final.txt").toEncoded(), 301);
    server.redirect("/loop", "/loop");
    server.redirect("/off", "file:///etc/passwd");
    fetch(url("/r1"));
    EXPECT_EQ(recorder.path, folder + "/final.txt");
    EXPECT_EQ(download->finalUrl(), url("/final.txt"));

    for (const char* path : {"/loop", "/off"}) {
        recorder = Recorder();
        const std::size_t before = server.requests.size();
        fetch(url(path));
        EXPECT_EQ(recorder.events.back(), "fail") << path;
        EXPECT_LE(server.requests.size() - before, 11u) << path;
    }
    EXPECT_EQ(entries(), QStringList{"final.txt"});
}

TEST_F(Download, TooLargeOrStalledBodiesFailWithoutLeavingTheirTemporaryFile)
{
    WebDownloadLimits small;
    small.maxBytes = 4000;
    server.route("/big", {bytes(8000)});
    server.route("/big-chunked", LocalHttpServer::Response(bytes(8000)).chunk());
    for (const char* path : {"/big", "/big-chunked"}) {
        recorder = Recorder();
        fetch(url(path), small);
        EXPECT_EQ(recorder.events.back(), "fail") << path;
        EXPECT_LE(recorder.received, small.maxBytes) << path;
        EXPECT_TRUE(entries().isEmpty()) << path;
    }
    EXPECT_TRUE(recorder.error.contains(QLatin1String("larger than"))) << recorder.error.toStdString();
    // A full volume: it must keep the whole of itself free. Said as a full disk, announced length
    // or not, never as a body too large.
    WebDownloadLimits full;
    full.freeSpaceMargin = std::numeric_limits<qint64>::max() / 2;
    full.freeSpaceShare = 1.0;
    for (const char* path : {"/big", "/big-chunked"}) {
        recorder = Recorder();
        fetch(url(path), full);
        EXPECT_EQ(recorder.events.back(), "fail") << path;
        EXPECT_TRUE(recorder.error.startsWith(QLatin1String("The disk is full"))) << recorder.error.toStdString();
        EXPECT_TRUE(recorder.error.contains(folder)) << recorder.error.toStdString();
        EXPECT_FALSE(recorder.error.contains(QLatin1String("too large"))) << recorder.error.toStdString();
        EXPECT_TRUE(entries().isEmpty()) << path;
    }

    // Half the body, then silence: nothing happens until the time-out, on the virtual clock.
    WebDownloadLimits patient;
    patient.inactivityTimeout = 30;
    server.route("/stall", LocalHttpServer::Response(bytes(6000)).stalled());
    recorder = Recorder();
    download = std::make_unique<WebDownload>(url("/stall"), folder, recorder, QString(), patient);
    download->start();
    ASSERT_TRUE(test::turnUntil([&] { return recorder.received == 3000; }));
    // The partial body lies in a hidden file of the folder (named only once asked for).
    const QFileInfo partial(download->temporaryPath());
    EXPECT_TRUE(partial.fileName().startsWith('.')) << partial.fileName().toStdString();
    EXPECT_EQ(partial.absolutePath(), folder);
    EXPECT_TRUE(partial.exists());
    sched.advance(29);
    EXPECT_FALSE(recorder.ended);
    sched.advance(2);
    EXPECT_EQ(recorder.events.back(), "fail");
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(Download, HostileNamesStayInTheFolderAndOnlyTheOwnFileIsReplaced)
{
    struct Case {
        QByteArray disposition;
        QString name;
    };
    const QByteArray longName(300, 'n');
    const Case cases[] = {
        {"attachment; filename=\"../../x\"", "x"},
        {"attachment; filename=\"/etc/passwd\"", "passwd"},
        {"attachment; filename=\".bashrc\"", "bashrc"},
        {"attachment; filename*=UTF-8''a%00b%2F..%2Fc.txt", "c.txt"},
        {"attachment; filename*=UTF-8''evil%0D%0A.txt", "evil  .txt"},
        {"attachment; filename=\"" + longName + ".txt\"", QString(251, 'n') + ".txt"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QByteArray path = "/hostile" + QByteArray::number(n++);
        server.route(path, {"x", {{"Content-Disposition", c.disposition}}});
        recorder = Recorder();
        fetch(url(path));
        EXPECT_EQ(recorder.path, folder + "/" + c.name) << c.disposition.toStdString();
        EXPECT_TRUE(QFile::exists(folder + "/" + c.name)) << c.disposition.toStdString();
    }
    EXPECT_EQ(entries().size(), std::size(cases)) << entries().join(' ').toStdString();

    // Another file of the name stays; the Object's own file is replaced.
    server.route("/again", {"second", {{"Content-Disposition", "attachment; filename=x"}}});
    recorder = Recorder();
    fetch(url("/again"));
    EXPECT_EQ(recorder.path, folder + "/x (1)");
    EXPECT_EQ(test::readFile(folder + "/x"), "x");
    recorder = Recorder();
    fetch(url("/again"), {}, folder + "/x");
    EXPECT_EQ(recorder.path, folder + "/x");
    EXPECT_TRUE(recorder.waited && recorder.replaced);
    EXPECT_EQ(test::readFile(folder + "/x"), "second");
}

// The caller's own file is replaced only when the caller says so: until then the body waits
// beside it, hidden, and the own file is whole; dropped or never placed, the body goes and the own
// file stays as it was.
TEST_F(Download, ABodyForTheOwnFileWaitsBesideItUntilTheCallerReplacesItOrLetsItGo)
{
    const QString own = test::writeFile(folder + "/page.html", "first");
    const auto fetchAgain = [&](const QByteArray& body) {
        server.route("/page.html", {body, {{"Content-Type", "text/html"}}});
        recorder = Recorder();
        recorder.replaceAtOnce = false;
        fetch(url("/page.html"), {}, own);
        ASSERT_EQ(recorder.events.back(), "finish");
        ASSERT_TRUE(download->waitsToReplace());
    };

    fetchAgain("second");
    EXPECT_EQ(recorder.path, own);
    EXPECT_EQ(test::readFile(own), "first");
    const QFileInfo waiting(download->temporaryPath());
    EXPECT_EQ(waiting.absolutePath(), folder);
    EXPECT_TRUE(waiting.fileName().startsWith('.')) << waiting.fileName().toStdString();
    ASSERT_TRUE(download->replaceOwnFile());
    EXPECT_EQ(test::readFile(own), "second");
    EXPECT_EQ(entries(), QStringList{"page.html"});
    EXPECT_FALSE(download->replaceOwnFile()) << "a second replace found a body";

    fetchAgain("third");
    download->dropWaiting();
    EXPECT_FALSE(download->waitsToReplace());
    EXPECT_EQ(entries(), QStringList{"page.html"});
    EXPECT_EQ(test::readFile(own), "second");

    fetchAgain("fourth");
    download.reset();
    EXPECT_EQ(entries(), QStringList{"page.html"});
    EXPECT_EQ(test::readFile(own), "second");
}

} // namespace

// A compressed body gives no way to tell it was cut: asked for uncompressed, the announced length
// is the file's, and a body that stops short of it is no file. A server compressing anyway is
// kept as it sent, never unpacked without bound.
TEST_F(Download, BodiesComeUncompressedAndOneCutShortOfItsLengthLeavesNoFile)
{
    const QByteArray body = bytes(60000);
    const QByteArray deflated = qCompress(body).mid(4); // the zlib stream, without Qt's length prefix
    const auto head = [](const QByteArray& encoding, qsizetype length) {
        QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (!encoding.isEmpty())
            out += "Content-Encoding: " + encoding + "\r\n";
        return out + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    };
    server.route("/cut", LocalHttpServer::Response::raw(head("", body.size()) + body.left(body.size() / 2)));
    server.route("/cut-deflated",
                 LocalHttpServer::Response::raw(head("deflate", deflated.size()) + deflated.left(deflated.size() / 2)));
    for (const char* path : {"/cut", "/cut-deflated"}) {
        recorder = Recorder();
        fetch(url(path));
        EXPECT_EQ(recorder.events.back(), "fail") << path;
        EXPECT_TRUE(entries().isEmpty()) << path << ": " << entries().join(' ').toStdString();
    }
    ASSERT_FALSE(server.requests.empty());
    for (const auto& r : server.requests)
        EXPECT_EQ(r.headers.value("accept-encoding"), "identity") << r.path.toStdString();

    const QByteArray bomb = qCompress(QByteArray(64 << 20, '\0'), 9).mid(4);
    server.route("/forced.bin", LocalHttpServer::Response::raw(head("deflate", bomb.size()) + bomb));
    recorder = Recorder();
    fetch(url("/forced.bin"));
    EXPECT_EQ(recorder.events.back(), "finish");
    EXPECT_EQ(test::readFile(folder + "/forced.bin"), bomb);
}

namespace {

// A disk that answers the finish's sync only when the test lets it, noting the thread it was asked on.
struct SlowDisk {
    QSemaphore asked;
    QSemaphore answer;
    std::atomic<QThread*> thread{nullptr};
    int error = 0;
    WebDownload::SyncFn sync()
    {
        return [this](int fd) {
            thread = QThread::currentThread();
            asked.release();
            answer.acquire();
            if (error != 0) {
                errno = error;
                return -1;
            }
            return ::fsync(fd);
        };
    }
};

} // namespace

// The body's way to the disk may take seconds on a slow disk: the window keeps answering
// meanwhile, and the file is named and the finish told only once the disk has it, or its refusal
// told as before. A download cancelled while the disk is slow leaves nothing and says nothing.
TEST_F(Download, TheFinishWaitsForTheDiskOffTheMainThreadAndTellsWhatItAnswered)
{
    const QByteArray pdf = "%PDF-1.4\n" + bytes(50000);
    server.route("/files/report.pdf", {pdf, {{"Content-Type", "application/pdf"}}});
    const auto begin = [&](SlowDisk& disk) {
        recorder = Recorder();
        download = std::make_unique<WebDownload>(url("/files/report.pdf"), folder, recorder);
        download->setSync(disk.sync());
        download->start();
        // The event loop turns while the disk has not answered.
        EXPECT_TRUE(test::turnUntil([&] { return disk.asked.available() > 0; }));
        EXPECT_NE(disk.thread.load(), QThread::currentThread()) << "the main thread waits for the disk";
        EXPECT_FALSE(recorder.ended);
        EXPECT_TRUE(download->isRunning());
        EXPECT_TRUE(download->path().isEmpty());
    };

    SlowDisk slow;
    begin(slow);
    EXPECT_FALSE(entries().contains("report.pdf")) << "named before the disk had it";
    slow.answer.release();
    ASSERT_TRUE(test::turnUntil([&] { return recorder.ended; }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "response " + std::to_string(pdf.size()), "finish"}));
    EXPECT_EQ(test::readFile(folder + "/report.pdf"), pdf);
    EXPECT_EQ(entries(), QStringList{"report.pdf"});
    ASSERT_TRUE(QFile::remove(folder + "/report.pdf"));

    SlowDisk full;
    full.error = ENOSPC;
    begin(full);
    full.answer.release();
    ASSERT_TRUE(test::turnUntil([&] { return recorder.ended; }));
    EXPECT_EQ(recorder.events.back(), "fail");
    EXPECT_TRUE(recorder.error.startsWith(QLatin1String("The disk is full"))) << recorder.error.toStdString();
    EXPECT_TRUE(entries().isEmpty());

    SlowDisk cancelled;
    begin(cancelled);
    download->cancel();
    EXPECT_TRUE(entries().isEmpty());
    cancelled.answer.release();
    QThreadPool::globalInstance()->waitForDone();
        tallomer::workPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(recorder.ended) << "a cancelled download was told of";
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(download->isRunning());
}

