// Web links dropped on the desk download their page from a server of the test's own on
// 127.0.0.1, and files put into ~/Tallomer become Objects, as a user meets both in the running
// program; what happened is read back from the store and the Object's folder.

#include "tests/e2e/E2EFixture.h"

#include "desk/viewer/ZEVDeskDownloads.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "objects/view/ZEVItemView.h"
#include "platform/sound/Sound.h"
#include "tests/support/ListeningSocket.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SecondFileSystemMounted.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace e2e {
namespace {

using tallomer::test::LocalHttpServer;

constexpr long long kError = 0x10, kDownloading = 0x8, kInDropFolder = 0x20000;

class Fetch : public E2EWithSound<RecordingSound> {
protected:
    void SetUp() override
    {
        E2EWithSound::SetUp();
        ASSERT_TRUE(server.listening());
    }

    bool downloadsDone() { return nowDesk()->downloads().runningCount() == 0; }

    // The Object's title now (its latest title link).
    std::string title(const std::string& id)
    {
        const Rows r = sql(database(), "SELECT w.WORD FROM ZEVLETS n JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                                       "WHERE n.PARENT_ZEVLET = " + id + " AND n.RELATION = 1000217 "
                                       "ORDER BY n.DATE_IN DESC LIMIT 1");
        return r.empty() ? std::string() : r.at(0, 0);
    }
    long long options(const std::string& id)
    {
        const Rows r = sql(database(), "SELECT BASE FROM ZEVLETS WHERE ZEVLET_ID = " + id);
        return r.empty() ? -1 : std::stoll(r.at(0, 0));
    }
    QString itemFolder(const std::string& id) const
    {
        return storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id);
    }
    QStringList entries(const QString& folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext())
            out << QFileInfo(it.next()).fileName();
        return out;
    }
    ZEVItemView* viewOf(const std::string& id)
    {
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->item() && std::to_string(v->item()->idInt()) == id)
                return dynamic_cast<ZEVItemView*>(v);
        return nullptr;
    }

    QString dropFolder() const { return home + "/Tallomer"; }
    void put(const QString& name, const QByteArray& bytes = "from the browser")
    {
        QFile f(dropFolder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }

    LocalHttpServer server;
};

TEST_F(Fetch, ALinkToAPdfDownloadsIntoItsObjectsFolderAndTheTitleFollowsTheFile)
{
    start();
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(300000, 'x');
    server.route("/papers/annual-report.pdf", {pdf, {{"Content-Type", "application/pdf"}}});
    dropLink(server.url("/papers/annual-report.pdf"));
    const std::string id = webObject();
    ASSERT_FALSE(id.empty()) << "no web Object on the desk";
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);

    EXPECT_EQ(entries(itemFolder(id)), QStringList{"annual-report.pdf"});
    QFile file(itemFolder(id) + "/annual-report.pdf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    EXPECT_TRUE(QFile::exists(storeFolder() + "/local/zevData/2000018/" + q(id) + ".file"));
    EXPECT_EQ(title(id), "annual-report.pdf");
    EXPECT_EQ(options(id) & (kError | kDownloading), 0);
    ZEVItemView* view = viewOf(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->progressView(), nullptr);
    EXPECT_EQ(view->itemTitle(), "annual-report.pdf");
    EXPECT_EQ(server.requests.size(), 1u);
}

TEST_F(Fetch, APastedPageKeepsItsTitleAndAFailureShowsTheErrorAndLeavesNoFile)
{
    start();
    server.route("/news/today", {"<html><title>News</title></html>", {{"Content-Type", "text/html"}}});
    auto link = std::make_unique<QMimeData>();
    link->setText(server.url("/news/today").toString());
    QGuiApplication::clipboard()->setMimeData(link.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(300, 300)));
    key(Qt::Key_V, Qt::ControlModifier);
    const std::string page = webObject();
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    EXPECT_EQ(entries(itemFolder(page)), QStringList{"today.html"});
    EXPECT_EQ(title(page), "today");

    // A server that wants a password: no password goes, the Object is in error, no file lies
    // there, and the icon is shown again with its title.
    server.route("/private/report.pdf",
                 {"<html>log in</html>", {{"WWW-Authenticate", "Basic realm=\"intranet\""}}, 401, "Unauthorized"});
    QUrl guarded = server.url("/private/report.pdf");
    guarded.setUserInfo(QStringLiteral("me:secret"));
    dropLink(guarded, QPoint(600, 300));
    const Rows web = placedObjectsOfType("http");
    ASSERT_EQ(web.size(), 2u);
    const std::string failed = web.at(1, 0);
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    EXPECT_EQ(options(failed) & (kError | kDownloading), kError);
    EXPECT_TRUE(entries(itemFolder(failed)).isEmpty()) << entries(itemFolder(failed)).join(' ').toStdString();
    EXPECT_EQ(title(failed), "report.pdf") << "the error page named the Object";
    ZEVItemView* view = viewOf(failed);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->progressView(), nullptr);
    EXPECT_TRUE(view->itemImageView()->isVisible());
    EXPECT_TRUE(log.contains("ZEVDeskViewer ERROR : Download failed!"));
    for (const auto& r : server.requests)
        EXPECT_FALSE(r.headers.contains("authorization")) << r.path.toStdString();
}

// A server that compresses whatever it is asked and loses the connection halfway: what came is no
// file, and the Object says that its download failed rather than showing the short file as done.
TEST_F(Fetch, AFileCutShortOfItsLengthIsAnErrorAndNoFileEvenWhenTheServerCompressesIt)
{
    start();
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(200000, 'x');
    const QByteArray deflated = qCompress(pdf).mid(4); // the zlib stream, without Qt's length prefix
    server.route("/papers/cut.pdf",
                 LocalHttpServer::Response::raw("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n"
                                                "Content-Encoding: deflate\r\nContent-Length: " +
                                                QByteArray::number(deflated.size()) + "\r\n\r\n" +
                                                deflated.left(deflated.size() / 2)));
    dropLink(server.url("/papers/cut.pdf"));
    const std::string id = webObject();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    EXPECT_EQ(options(id) & (kError | kDownloading), kError);
    EXPECT_TRUE(entries(itemFolder(id)).isEmpty()) << entries(itemFolder(id)).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(storeFolder() + "/local/zevData/2000018/" + q(id) + ".file"))
        << "the record names a file that is not whole";
    EXPECT_TRUE(log.contains("ZEVDeskViewer ERROR : Download failed!"));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests.front().headers.value("accept-encoding"), "identity");
}

// Files named in the charsets of older servers (a Japanese name in Shift_JIS, an address escaped in
// Windows' Western code page) title their Objects as the server meant, not in replacement marks
// and control characters.
TEST_F(Fetch, AFileNamedInAnOlderCharsetTitlesItsObjectAsTheServerMeantIt)
{
    start();
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(1000, 'x');
    server.route("/get?id=7", {pdf,
                               {{"Content-Type", "application/pdf"},
                                {"Content-Disposition", "attachment; filename*=Shift_JIS''%83e%83X%83g.pdf"}}});
    server.route("/caf%E9%20%93menu%94.pdf", {pdf, {{"Content-Type", "application/pdf"}}});
    dropLink(server.url("/get?id=7"));
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    dropLink(server.url("/caf%E9%20%93menu%94.pdf"), QPoint(600, 300));
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    // One row per title an Object had: the first is the first Object's, the last the second's.
    const Rows web = placedObjectsOfType("http");
    ASSERT_GE(web.size(), 2u);
    const std::string japanese = web.at(0, 0), western = web.at(web.size() - 1, 0);
    ASSERT_NE(japanese, western);
    EXPECT_EQ(title(japanese), "テスト.pdf");
    EXPECT_EQ(entries(itemFolder(japanese)), QStringList{QStringLiteral("テスト.pdf")});
    EXPECT_EQ(title(western), "café “menu”.pdf");
    EXPECT_EQ(entries(itemFolder(western)), QStringList{QStringLiteral("café “menu”.pdf")});
    for (const std::string& id : {japanese, western}) {
        ZEVItemView* view = viewOf(id);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->itemTitle().toStdString(), title(id));
    }
}

// A browser names a link without text after its address, password and all: the Object's title
// shows the address without them, and neither goes to the server.
TEST_F(Fetch, ALinkTitledWithItsAddressShowsNoPasswordInItsTitle)
{
    start();
    server.route("/private/notes.html", {"<html>notes</html>", {{"Content-Type", "text/html"}}});
    QUrl guarded = server.url("/private/notes.html");
    guarded.setUserInfo(QStringLiteral("me:s3cr%C3%A9t"));
    const QString address = guarded.toString(QUrl::FullyEncoded);
    ASSERT_TRUE(address.contains(QLatin1String("me:s3cr%C3%A9t@"))) << address.toStdString();
    QString utf16 = address + "\nLogin to " + address + "\n";
    QByteArray bytes;
    for (const QChar c : utf16)
        bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
    QMimeData data;
    data.setData("text/x-moz-url", bytes);
    data.setData("text/uri-list", address.toUtf8() + "\r\n");
    const QPoint at(400, 300);
    DragOver(canvas(), &data, Qt::CopyAction).enterDrop(at);
    const std::string id = webObject();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    const QString plain = server.url("/private/notes.html").toString();
    EXPECT_EQ(title(id), ("Login to " + plain).toStdString());
    ZEVItemView* view = viewOf(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->itemTitle(), "Login to " + plain);
    EXPECT_EQ(entries(itemFolder(id)), QStringList{"notes.html"});
    for (const auto& r : server.requests)
        EXPECT_FALSE(r.headers.contains("authorization")) << r.path.toStdString();
}

// A server that calls every answer a page: a PDF is saved as the PDF it is, and takes its file's
// name as its title, while a login page sent in place of a paper stays a page under its title.
TEST_F(Fetch, AFileTheServerCallsAPageIsSavedAsWhatItIs)
{
    start();
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n" + QByteArray(5000, 'x');
    server.route("/papers/lying.pdf", {pdf, {{"Content-Type", "text/html; charset=utf-8"}}});
    server.route("/papers/locked.pdf",
                 {"<!DOCTYPE html><html><head><title>Log in</title></head></html>", {{"Content-Type", "text/html"}}});
    dropLink(server.url("/papers/lying.pdf"));
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    dropLink(server.url("/papers/locked.pdf"), QPoint(600, 300));
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    const Rows web = placedObjectsOfType("http");
    ASSERT_GE(web.size(), 2u);
    const std::string paper = web.at(0, 0), login = web.at(web.size() - 1, 0);
    ASSERT_NE(paper, login);
    EXPECT_EQ(entries(itemFolder(paper)), QStringList{"lying.pdf"});
    QFile saved(itemFolder(paper) + "/lying.pdf");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), pdf);
    EXPECT_EQ(title(paper), "lying.pdf");
    EXPECT_EQ(entries(itemFolder(login)), QStringList{"locked.pdf.html"});
    EXPECT_EQ(title(login), "locked.pdf");
    EXPECT_EQ(options(paper) & (kError | kDownloading), 0);
    EXPECT_EQ(options(login) & (kError | kDownloading), 0);
}

// A page's address, all the title it is given, escaped in an older server's code page and with a
// line break, a tab and a run of spaces in it: the title is the words on one line, not
// replacement marks and a broken label.
TEST_F(Fetch, APageNamedByItsAddressIsTitledInWordsOnOneLine)
{
    start();
    server.route("/menus/caf%E9%0A%09%20%20menu", {"<html>menu</html>", {{"Content-Type", "text/html"}}});
    dropLink(server.url("/menus/caf%E9%0A%09%20%20menu"));
    const std::string id = webObject();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    EXPECT_EQ(options(id) & (kError | kDownloading), 0);
    EXPECT_EQ(title(id), "café menu");
    ZEVItemView* view = viewOf(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->itemTitle(), QStringLiteral("café menu"));
    ASSERT_EQ(entries(itemFolder(id)).size(), 1);
    EXPECT_TRUE(entries(itemFolder(id)).at(0).startsWith(QStringLiteral("café"))) << entries(itemFolder(id)).at(0).toStdString();
}

// The store on a small disk (256 MiB): a page that fits is downloaded, where a fixed reserve of
// 256 MiB refused every one; once the disk is nearly full, a file that does not fit is refused in a
// sentence that says the disk is full, and no part of it is left.
TEST_F(Fetch, OnASmallDiskWhatFitsIsDownloadedAndWhatDoesNotIsToldAsAFullDisk)
{
    const QString disk = tallomer::test::SecondFileSystem::big();
    if (!tallomer::test::kSecondFileSystem || disk.isEmpty())
        GTEST_SKIP() << "no small disk: " << tallomer::test::SecondFileSystem::why().toStdString();
    const QString store = disk + "/download-store";
    const QString filler = disk + "/download-filler";
    const auto cleanUp = storeOnAnotherDisk(store, filler);
    ASSERT_TRUE(QFileInfo(storeFolder()).isSymLink());
    start();

    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(300000, 'x');
    server.route("/fits.pdf", {pdf, {{"Content-Type", "application/pdf"}}});
    dropLink(server.url("/fits.pdf"));
    const std::string fits = webObject();
    ASSERT_FALSE(fits.empty());
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    EXPECT_EQ(entries(itemFolder(fits)), QStringList{"fits.pdf"}) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_EQ(options(fits) & (kError | kDownloading), 0);

    // The disk filled up to 6 MiB short of its end, of which it keeps about 5 MiB.
    {
        const qint64 left = qint64(6) << 20;
        const qint64 fill = QStorageInfo(store).bytesAvailable() - left;
        ASSERT_GT(fill, 0);
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(::posix_fallocate(f.handle(), 0, fill), 0);
    }
    for (const char* path : {"/big.iso", "/chunked.iso"}) {
        LocalHttpServer::Response big(QByteArray(3 << 20, 'i'));
        server.route(path, std::string(path) == "/chunked.iso" ? big.chunk() : big);
    }
    dropLink(server.url("/big.iso"), QPoint(600, 300));
    dropLink(server.url("/chunked.iso"), QPoint(700, 400));
    const Rows web = placedObjectsOfType("http");
    ASSERT_EQ(web.size(), 3u);
    ASSERT_TRUE(pumpUntil([&] { return downloadsDone(); }));
    advance(0.5);
    for (std::size_t r = 1; r < 3; ++r) {
        const std::string id = web.at(r, 0);
        EXPECT_EQ(options(id) & (kError | kDownloading), kError) << id;
        EXPECT_TRUE(entries(itemFolder(id)).isEmpty()) << entries(itemFolder(id)).join(' ').toStdString();
    }
    EXPECT_EQ(log.count("The disk is full"), 2u);
    EXPECT_EQ(log.count("Make room on that disk, then download it again."), 2u);
    EXPECT_FALSE(log.contains("too large"));
    EXPECT_FALSE(log.contains("larger than"));
    EXPECT_EQ(entries(itemFolder(fits)), QStringList{"fits.pdf"}) << "the earlier download was touched";
}

TEST_F(Fetch, QuittingMidDownloadLeavesNoPartialFileAndNoObjectDownloading)
{
    start();
    server.route("/big.iso", LocalHttpServer::Response(QByteArray(200000, 'i')).stalled());
    dropLink(server.url("/big.iso"));
    const std::string id = webObject();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(pumpUntil([&] {
        ZEVItemView* v = viewOf(id);
        return v && v->progressView() && v->progressView()->fraction() > 0;
    }));
    advance(0.1);
    ASSERT_EQ(options(id) & kDownloading, kDownloading) << "the store does not say downloading yet";
    quit();
    EXPECT_EQ(options(id) & (kDownloading | kError), 0);
    EXPECT_TRUE(entries(itemFolder(id)).isEmpty()) << entries(itemFolder(id)).join(' ').toStdString();
}

// The Channel's drop folder refuses the pasted link's folder (a disk turned read-only): the page is
// not fetched, the Object says so with its error mark rather than looking like a page on its way,
// and the refusal is told once, not again at every look at the Object.
TEST_F(Fetch, ALinkPastedWhileTheDropFolderRefusesWritesIsMarkedInErrorAndToldOnce)
{
    start();
    server.route("/papers/minutes.pdf", {"%PDF-1.4\nminutes", {{"Content-Type", "application/pdf"}}});
    const QString channelDrop = storeFolder() + "/local/zevDrop/" + QString::number(kHome);
    ASSERT_TRUE(QDir().mkpath(channelDrop));
    std::string id;
    {
        tallomer::test::ReadOnlyFolder refused(channelDrop);
        if (!refused.ok())
            GTEST_SKIP() << "no way to make " << channelDrop.toStdString() << " read-only";
        const std::size_t alertsBefore = alerts.size();
        auto link = std::make_unique<QMimeData>();
        link->setText(server.url("/papers/minutes.pdf").toString());
        QGuiApplication::clipboard()->setMimeData(link.release());
        QCursor::setPos(canvas()->mapToGlobal(QPoint(350, 320)));
        key(Qt::Key_V, Qt::ControlModifier);
        id = webObject();
        ASSERT_FALSE(id.empty()) << "the pasted link made no Object";
        ZEVItemView* view = viewOf(id);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(advanceUntil([&] { return view->stickerName() == "ZEVItemStickerError"; }, 0.1, 2.0))
            << view->stickerName().toStdString();
        advance(0.5);
        EXPECT_EQ(options(id) & (kError | kDownloading), kError);
        EXPECT_EQ(view->progressView(), nullptr);
        EXPECT_TRUE(downloadsDone());
        // The Object is looked at again as the user goes on: selected, its title shown again.
        const QPoint picture = onScreen(view->itemImageView()->sceneBoundingRect());
        QTest::mouseMove(canvas(), picture);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, picture);
        advance(0.5);
        std::string said;
        for (const auto& a : alerts)
            said += a.message.toStdString() + "\n";
        ASSERT_EQ(alerts.size(), alertsBefore + 1) << said;
        EXPECT_EQ(alerts.back().message, QStringLiteral("Your changes could not be saved."));
    }
    EXPECT_TRUE(server.requests.empty()) << "the page was fetched with nowhere to put it";
    EXPECT_FALSE(QFileInfo::exists(itemFolder(id)));
    EXPECT_EQ(title(id), "minutes.pdf");
}

TEST_F(Fetch, FilesPutIntoTheDropFolderBecomeObjectsOfItsChannelASecondLater)
{
    // Put there while the program was not running: taken at start.
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    put("before.txt");
    start();
    EXPECT_EQ(placedObjectsOfType("file").size(), 1u);
    ASSERT_NE(adapter()->deskSaveAs(), nullptr);

    put("notes.txt");
    put("movie.mkv.part");
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }))
        << "the folder's change was not heard";
    advance(0.9);
    EXPECT_EQ(placedObjectsOfType("file").size(), 1u) << "scanned before the second was over";
    advance(0.2);
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(0, 1), "before.txt");
    EXPECT_EQ(files.at(1, 1), "notes.txt");
    const KELId channel = space()->zevFolderChannelInt();
    for (std::size_t r = 0; r < files.size(); ++r) {
        EXPECT_EQ(iconLinks(files.at(r, 0), channel).size(), 1u) << files.at(r, 1);
        EXPECT_EQ(options(files.at(r, 0)) & kInDropFolder, kInDropFolder) << files.at(r, 1);
    }

    // The program made active again scans again: the partial download, now complete, is taken;
    // nothing twice.
    ASSERT_TRUE(QFile::rename(dropFolder() + "/movie.mkv.part", dropFolder() + "/movie.mkv"));
    graph->delegate()->applicationWillBecomeActive();
    EXPECT_EQ(placedObjectsOfType("file").size(), 3u);
    advance(0.1);
    EXPECT_EQ(placedObjectsOfType("file").size(), 3u);
}

// A pipe or a socket in the folder is no document: it stays there, becomes no Object, and holds
// up nothing; both are named in one alert, once.
TEST_F(Fetch, PipesAndSocketsInTheDropFolderStayThereAndAreNamedInOneAlert)
{
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    const QString pipe = dropFolder() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray socketPath = QFile::encodeName(dropFolder() + "/socket");
    const tallomer::test::ListeningSocket listener(dropFolder() + "/socket");
    ASSERT_TRUE(listener.ok());
    put("notes.txt");
    start();
    advance(0.5);

    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "notes.txt");
    EXPECT_TRUE(liveObjectsTitled("pipe").empty());
    EXPECT_TRUE(liveObjectsTitled("socket").empty());
    const auto told = std::find_if(alerts.begin(), alerts.end(), [](const auto& a) {
        return a.message == QStringLiteral("2 files in your drop folder cannot be taken.");
    });
    ASSERT_NE(told, alerts.end());
    EXPECT_EQ(told->informative.split(u'\n'),
              (QStringList{QStringLiteral("\u201cpipe\u201d is neither a file nor a folder (a pipe, a socket or a device): "
                                          "it stays where it is and does not become an Object."),
                           QStringLiteral("\u201csocket\u201d is neither a file nor a folder (a pipe, a socket or a "
                                          "device): it stays where it is and does not become an Object.")}));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(socketPath.constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    // Every scan meets them again: they are said once, and a file put beside them is taken.
    alerts.clear();
    put("plan.md");
    graph->delegate()->applicationWillBecomeActive();
    advance(0.5);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(placedObjectsOfType("file").size(), 2u);
}

// Hundreds of pipes in the drop folder: one alert counts them all, names the first few and counts
// the rest, the log naming each; it listed every one, taller than the screen.
TEST_F(Fetch, HundredsOfPipesInTheDropFolderAreCountedInAnAlertOfAFewLines)
{
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(
            ::mkfifo(QFile::encodeName(dropFolder() + QStringLiteral("/pipe%1").arg(i, 3, 10, QChar(u'0'))).constData(),
                     0600),
            0);
    start();
    advance(0.5);
    const auto told = std::find_if(alerts.begin(), alerts.end(), [](const auto& a) {
        return a.message == QStringLiteral("300 files in your drop folder cannot be taken.");
    });
    ASSERT_NE(told, alerts.end());
    const QStringList lines = told->informative.split(u'\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\u201cpipe000\u201d is neither a file nor a folder")));
    EXPECT_EQ(lines[12], QStringLiteral("And 288 more."));
    EXPECT_TRUE(log.contains("\u201cpipe299\u201d is neither a file nor a folder"));
    EXPECT_TRUE(placedObjectsOfType("file").empty());
}

// A link put into the folder whose target is gone (a disk not plugged in, a folder moved) is
// said once; it becomes an Object once what it links to is there again.
TEST_F(Fetch, ALinkInTheDropFolderThatLeadsNowhereIsSaidOnceAndTakenWhenItLeadsSomewhere)
{
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    const QString target = home + "/stick/report.pdf";
    ASSERT_TRUE(QFile::link(target, dropFolder() + "/report.pdf"));
    const QString loop = dropFolder() + "/loop";
    ASSERT_TRUE(QFile::link(loop, loop));
    put("notes.txt");
    start();
    ASSERT_TRUE(advanceUntil(
        [&] {
            return std::any_of(alerts.begin(), alerts.end(),
                               [](const auto& a) { return a.message.contains(QStringLiteral("drop folder")); });
        },
        0.05, 1.0));
    const auto told = std::find_if(alerts.begin(), alerts.end(), [](const auto& a) {
        return a.message == QStringLiteral("2 files in your drop folder cannot be taken.");
    });
    ASSERT_NE(told, alerts.end());
    // In the order the folder lists them.
    QStringList lines = told->informative.split(u'\n');
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("\u201cloop\u201d is a link to %1, which cannot be reached (Too many levels of "
                                          "symbolic links): it becomes an Object once what it links to is there.")
                               .arg(loop),
                           QStringLiteral("\u201creport.pdf\u201d is a link to %1, which cannot be reached (No such file "
                                          "or directory): it becomes an Object once what it links to is there.")
                               .arg(target)}))
        << told->informative.toStdString();
    Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "notes.txt");

    // Scans meet it again without a word; once the file is there, the link is taken.
    alerts.clear();
    graph->delegate()->applicationWillBecomeActive();
    advance(0.5);
    EXPECT_TRUE(alerts.empty());
    writeFile(target, "%PDF-1.4");
    graph->delegate()->applicationWillBecomeActive();
    files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(1, 1), "report.pdf");
    advance(0.5);
    EXPECT_TRUE(alerts.empty());
}

// The folder removed while the program runs and made again (put back from the Trash, say): what
// is put into it afterwards becomes an Object a second later, as before.
TEST_F(Fetch, FilesPutIntoADropFolderMadeAgainBecomeObjects)
{
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    put("before.txt");
    start();
    ASSERT_EQ(placedObjectsOfType("file").size(), 1u);
    ASSERT_TRUE(QDir(dropFolder()).removeRecursively());
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }));
    advance(1.1);

    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    put("after.txt");
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }))
        << "the folder made again is not heard";
    advance(1.1);
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(1, 1), "after.txt");

    // And watched from then on.
    put("later.txt");
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }));
    advance(1.1);
    EXPECT_EQ(placedObjectsOfType("file").size(), 3u);
}

// A picture taken from the folder while it was still being copied there shows what it could read
// of it then; once the copy is done and the user comes back to the program, its own picture.
TEST_F(Fetch, APictureTakenWhileStillBeingWrittenShowsItselfWhenTheProgramIsActiveAgain)
{
    ASSERT_TRUE(QDir().mkpath(dropFolder()));
    start();
    QImage red(240, 120, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
    const qsizetype half = png.size() / 2;
    put("photo.png", png.left(half));
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }));
    advance(1.1);
    const Rows taken = placedObjectsOfType("file");
    ASSERT_EQ(taken.size(), 1u);
    ZEVItemView* view = viewOf(taken.at(0, 0));
    ASSERT_NE(view, nullptr);
    const auto centre = [&] {
        const QImage& i = view->itemImageView()->image();
        return i.isNull() ? QColor() : i.pixelColor(i.width() / 2, i.height() / 2);
    };
    // The beginning of a picture draws nothing: the type's icon stands in.
    advance(1.5);
    pump();
    ASSERT_FALSE(view->itemImageView()->image().isNull());
    ASSERT_NE(centre(), QColor(Qt::red));

    QFile rest(dropFolder() + "/photo.png");
    ASSERT_TRUE(rest.open(QIODevice::Append) && rest.write(png.mid(half)) == png.size() - half);
    rest.close();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(advanceUntil([&] { return centre() == QColor(Qt::red); }, 0.1, 5.0)) << "its own picture";
    EXPECT_EQ(placedObjectsOfType("file").size(), 1u);

    // A file as it was is not drawn again each time the program comes back.
    const std::uint64_t asked = view->imageGeneration();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    advance(0.5);
    EXPECT_EQ(view->imageGeneration(), asked);

    // Removed meanwhile: marked as missing when the program comes back, and looked for only then.
    ASSERT_TRUE(QFile::remove(dropFolder() + "/photo.png"));
    const auto comeBack = [] {
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    };
    comeBack();
    EXPECT_TRUE(advanceUntil([&] { return view->stickerName() == "ZEVItemStickerNotFound"; }, 0.1, 2.0));
    const std::uint64_t missing = view->imageGeneration();
    comeBack();
    advance(0.5);
    EXPECT_EQ(view->imageGeneration(), missing);
}

} // namespace
} // namespace e2e
