// What other programs put on the clipboard or into a drag, in the shapes they really send it,
// pasted and dropped onto the desk of the running program; what lands is read back from the store
// and from the desk as drawn.

#include "tests/e2e/E2EFixture.h"

#include "objects/view/ZEVItemView.h"
#include "platform/pasteboard/BoundedImage.h"
#include "platform/pasteboard/ForeignTypes.h"
#include "platform/sound/Sound.h"
#include "tests/support/LocalHttpServer.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QSysInfo>

namespace e2e {
namespace {

// A browser's links as X11 hands them over: Qt shows its text/x-moz-url only as a text/uri-list of
// the addresses; the browser itself answers for the type with its UTF-16 address and title lines.
class ForeignDropsBrowser final : public tallomer::ForeignTypeReader {
public:
    ForeignDropsBrowser() : before_(tallomer::setForeignTypeReader(this)) {}
    ~ForeignDropsBrowser() override { tallomer::setForeignTypeReader(before_); }

    std::optional<QByteArray> bytes(const QMimeData* data, const QString& type, qsizetype limit) override
    {
        if (data != offering || type != QLatin1String("text/x-moz-url") || links.size() > limit)
            return std::nullopt;
        ++asked;
        return links;
    }

    const QMimeData* offering = nullptr;
    QByteArray links;
    int asked = 0;

private:
    tallomer::ForeignTypeReader* before_;
};

// Lines as browsers write text/x-moz-url: UTF-16LE without a byte-order mark.
QByteArray foreignUtf16(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        out += char(c.unicode() & 0xFF), out += char(c.unicode() >> 8);
    return out;
}

class ForeignDrops : public E2EWithSound<RecordingSound> {
protected:
    // A file of the home, in a folder of its own, holding its name.
    QString foreignFile(const QString& folder, const QString& name)
    {
        QDir().mkpath(home + "/" + folder);
        QFile f(home + "/" + folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        return f.fileName();
    }

    // The clipboard holding these types and bytes, pasted with Ctrl+V over a canvas point.
    void pasteForeign(const std::vector<std::pair<QString, QByteArray>>& types, QPoint at)
    {
        auto data = std::make_unique<QMimeData>();
        for (const auto& [type, bytes] : types)
            data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data.release());
        QCursor::setPos(canvas()->mapToGlobal(at));
        key(Qt::Key_V, Qt::ControlModifier);
        advance(1.0);
    }

    // A drag from another program, dropped on a canvas point; answers whether it was taken.
    bool dropForeign(const QMimeData& data, QPoint at)
    {
        return dragAndDrop(data, at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction).first;
    }

    ZEVItemView* foreignViewTitled(const QString& title) const
    {
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->itemTitle() == title)
                return dynamic_cast<ZEVItemView*>(v);
        return nullptr;
    }

    // Whether the desk as drawn shows a picture where the view's picture lies: more than the few
    // colours of the bare background there.
    bool drawnOnDesk(ZEVItemView* v)
    {
        if (!v)
            return false;
        pump();
        const QRect r =
            window()->spaceView()->deskCanvas()->mapFromScene(v->itemImageView()->sceneBoundingRect()).boundingRect();
        const QImage shot = canvas()->grab().toImage();
        if (!shot.rect().contains(r.center()))
            return false;
        QSet<QRgb> colours;
        const QImage seen = shot.copy(r);
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                colours.insert(seen.pixel(x, y));
        return colours.size() > 8;
    }
};

// File managers of the GNOME family offer what they copy or cut as "copy" or "cut" and a URI a
// line, and beside it only the files' paths as text: the files land, never a text of their paths.
TEST_F(ForeignDrops, FilesCopiedOrCutInAFileManagerLandAsTheFilesThemselves)
{
    start();
    const QString cafe = foreignFile("My Docs", "café menu.txt");
    const QString plan = foreignFile("My Docs", "plan.txt");
    const QByteArray copied = "copy\nfile://" + QUrl::toPercentEncoding(cafe, "/") + "\nfile://"
                              + QUrl::toPercentEncoding(plan, "/");
    ASSERT_TRUE(copied.contains("caf%C3%A9%20menu.txt"));
    pasteForeign({{"x-special/gnome-copied-files", copied}, {"text/plain", (cafe + "\n" + plan).toUtf8()}},
                 QPoint(300, 250));
    Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u) << "the copied files, and no text of their paths";
    EXPECT_EQ(files.at(0, 1), "café menu.txt");
    EXPECT_EQ(files.at(1, 1), "plan.txt");
    EXPECT_TRUE(drawnOnDesk(foreignViewTitled("café menu.txt")));
    EXPECT_EQ(sound.beeps, 0);

    // A cut dragged over: the file is kept where it lies, as a copied one is.
    const QString moved = foreignFile("Other", "to move.odt");
    QMimeData cut;
    cut.setData("x-special/gnome-copied-files", "cut\nfile://" + QUrl::toPercentEncoding(moved, "/") + "\n");
    EXPECT_TRUE(dropForeign(cut, QPoint(600, 300)));
    files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at(2, 1), "to move.odt");
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_TRUE(drawnOnDesk(foreignViewTitled("to move.odt")));

    // The same files pasted again are the same Objects.
    pasteForeign({{"x-special/gnome-copied-files", copied}}, QPoint(500, 400));
    EXPECT_EQ(placedObjectsOfType("file").size(), 3u);
}

// A link copied in a browser, or two dragged out of it, keep the titles the browser gave them,
// accents and all, though the platform shows only their addresses.
TEST_F(ForeignDrops, LinksFromABrowserKeepTheirTitlesThoughThePlatformShowsOnlyTheirAddresses)
{
    start();
    tallomer::test::LocalHttpServer server;
    for (const char* path : {"/carte/page.html", "/a", "/b/"})
        server.route(path, {"<html>page</html>", {{"Content-Type", "text/html"}}});
    const QString menu = server.url("/carte/page.html").toString();
    ForeignDropsBrowser browser;

    auto copied = std::make_unique<QMimeData>();
    copied->setData("text/uri-list", menu.toUtf8());
    copied->setData("text/plain", menu.toUtf8());
    browser.offering = copied.get();
    browser.links = foreignUtf16(menu + "\nCafé – la carte\n");
    QGuiApplication::clipboard()->setMimeData(copied.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(300, 250)));
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);
    EXPECT_GE(browser.asked, 1);
    Rows web = placedObjectsOfType("http");
    ASSERT_EQ(web.size(), 1u) << "one web Object for the one link";
    EXPECT_EQ(web.at(0, 1), "Café – la carte");
    EXPECT_TRUE(drawnOnDesk(foreignViewTitled("Café – la carte")));

    // Two links dragged out of a page.
    const QString a = server.url("/a").toString();
    const QString b = server.url("/b/").toString();
    QMimeData dragged;
    dragged.setData("text/uri-list", (a + "\r\n" + b + "\r\n").toUtf8());
    browser.offering = &dragged;
    browser.links = foreignUtf16(a + "\nFirst été\n" + b + "\nSecond\n");
    EXPECT_TRUE(dropForeign(dragged, QPoint(600, 300)));
    web = placedObjectsOfType("http");
    ASSERT_EQ(web.size(), 3u);
    EXPECT_EQ(web.at(1, 1), "First été");
    EXPECT_EQ(web.at(2, 1), "Second");
    EXPECT_TRUE(drawnOnDesk(foreignViewTitled("Second")));
    EXPECT_EQ(sound.beeps, 0);

    // Data that shows its links itself is not asked for them.
    const int asked = browser.asked;
    QMimeData own;
    own.setData("text/x-moz-url", foreignUtf16(a + "\nFirst été\n"));
    own.setData("text/uri-list", a.toUtf8());
    browser.offering = &own;
    dropForeign(own, QPoint(700, 400));
    EXPECT_EQ(browser.asked, asked);
    EXPECT_EQ(placedObjectsOfType("http").size(), 3u) << "the link dropped again is the Object it made";
}

// A picture dragged out of a page comes with the link a browser writes for it; the picture is what
// lands, its record naming its address, and the page gets no icon of its own.
TEST_F(ForeignDrops, APictureDraggedOutOfAPageLandsAsThePicture)
{
    start();
    tallomer::test::LocalHttpServer server;
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    server.route("/img/red-square.png", {tallomer::pngData(red), {{"Content-Type", "image/png"}}});
    const QString src = server.url("/img/red-square.png").toString();
    QMimeData dragged;
    dragged.setData("text/x-moz-url", foreignUtf16(src + "\nA red square"));
    dragged.setData("_NETSCAPE_URL", (src + "\nA red square").toUtf8());
    dragged.setData("text/uri-list", src.toUtf8() + "\r\n");
    dragged.setData("text/plain", src.toUtf8());
    dragged.setData("text/html", "<img src=\"" + src.toUtf8() + "\" alt=\"A red square\">");
    dragged.setData("image/png", tallomer::pngData(red));
    EXPECT_TRUE(dropForeign(dragged, QPoint(400, 300)));

    const Rows pictures = placedObjectsOfType("file");
    ASSERT_EQ(pictures.size(), 1u) << "the picture itself";
    EXPECT_EQ(pictures.at(0, 1), "red-square.png");
    EXPECT_TRUE(placedObjectsOfType("http").empty()) << "the page's Object has no icon";
    EXPECT_EQ(liveObjectsTitled("red-square.png").size(), 2u) << "the picture and its page";
    // The desk shows the picture itself where the Object's picture lies.
    ZEVItemView* v = foreignViewTitled("red-square.png");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(advanceUntil([&] {
        pump();
        const QRect r =
            window()->spaceView()->deskCanvas()->mapFromScene(v->itemImageView()->sceneBoundingRect()).boundingRect();
        const QImage seen = canvas()->grab().toImage().copy(r);
        int red = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                if (const QColor c = seen.pixelColor(x, y); c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    ++red;
        return red >= 100;
    }, 0.1, 3.0));
    EXPECT_EQ(sound.beeps, 0);
}

// Browsers write every link as one of theirs, a page of this computer's files or a bookmarklet
// too: a file lands as the file it is, and what is no web page is named, never fetched as one.
TEST_F(ForeignDrops, BrowserLinksThatAreNoWebPageLandAsFilesOrAreNamed)
{
    start();
    alerts.clear();
    const QString page = foreignFile("Saved pages", "notes été.html");
    const QByteArray encoded = "file://" + QUrl::toPercentEncoding(page, "/");
    QMimeData tab;
    tab.setData("text/x-moz-url", foreignUtf16(QString::fromUtf8(encoded) + "\nMy notes"));
    tab.setData("text/uri-list", encoded + "\r\n");
    tab.setData("text/plain", page.toUtf8());
    EXPECT_TRUE(dropForeign(tab, QPoint(300, 300)));
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "notes été.html");
    EXPECT_TRUE(drawnOnDesk(foreignViewTitled("notes été.html")));
    EXPECT_TRUE(placedObjectsOfType("http").empty()) << "a file is no web page";

    // A bookmarklet copied off the browser's toolbar: nothing to keep, and the user is told.
    const int beeps = sound.beeps;
    pasteForeign({{"text/x-moz-url", foreignUtf16("javascript:void(document.body.style.zoom=2)\nZoom")}},
                 QPoint(500, 300));
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("\u201cjavascript:void(document.body.style.zoom=2)\u201d is "
                                                    "neither a file of this computer nor a web page: Tallomer "
                                                    "cannot keep it."));
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_TRUE(placedObjectsOfType("http").empty());
    EXPECT_EQ(placedObjectsOfType("file").size(), 1u);
}

// What another program offers damaged is named, and no Object, record or file is kept for it: a
// picture cut short, bytes called a mail message that hold no header, a text larger than a paste
// takes, a web address without a host. Each beside what is sound leaves that to land.
TEST_F(ForeignDrops, DamagedPicturesMessagesAndAddressesAreNamedAndLeaveNothing)
{
    start();
    alerts.clear();
    const std::string objectsBefore = sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000050").at(0, 0);
    const QString drops = storeFolder() + "/local/zevDrop/2000018";
    const QString records = storeFolder() + "/local/zevData/2000018";
    const std::string dropsBefore =
        QDir(drops).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
    const std::string recordsBefore = QDir(records).entryList(QDir::Files).join(u' ').toStdString();
    const auto toldOnce = [&](const QString& informative) {
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0)) << informative.toStdString();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Not everything was added."));
        EXPECT_EQ(alerts[0].informative, informative);
        alerts.clear();
    };
    const auto keptNothing = [&](const char* what) {
        EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000050").at(0, 0), objectsBefore)
            << what;
        EXPECT_EQ(QDir(drops).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString(), dropsBefore)
            << what;
        EXPECT_EQ(QDir(records).entryList(QDir::Files).join(u' ').toStdString(), recordsBefore) << what;
    };

    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray png = tallomer::pngData(red);
    int beeps = sound.beeps;
    pasteForeign({{"image/png", png.left(png.size() / 2)}}, QPoint(300, 300));
    toldOnce(QStringLiteral("A picture was left out: it is damaged or cut short, or too large to be read."));
    EXPECT_EQ(sound.beeps, beeps + 1);
    keptNothing("a picture cut short");

    beeps = sound.beeps;
    pasteForeign({{"message/rfc822", QByteArray("this is not a mail\0\xff\xfe garbage", 31)}}, QPoint(300, 300));
    toldOnce(QStringLiteral("1 mail message was left out: it has no header, so it is damaged or no mail message."));
    EXPECT_EQ(sound.beeps, beeps + 1);
    keptNothing("a message without a header");

    // A text larger than a paste takes: said, not a bare beep.
    beeps = sound.beeps;
    pasteForeign({{"text/plain", QByteArray(5 * 1024 * 1024, 'w')}}, QPoint(300, 300));
    toldOnce(QStringLiteral("A text was left out: it holds more than the %1 bytes one paste or drop takes.")
                 .arg(QString::number(4 * 1024 * 1024)));
    EXPECT_EQ(sound.beeps, beeps + 1);
    keptNothing("a text too large");

    for (const QByteArray& address : {QByteArray("http:///page"), QByteArray("https:///secure/page")}) {
        pasteForeign({{"text/uri-list", address + "\r\n"}}, QPoint(300, 300));
        toldOnce(QStringLiteral("\u201c%1\u201d is neither a file of this computer nor a web page: Tallomer "
                                "cannot keep it.")
                     .arg(QString::fromLatin1(address)));
        keptNothing(address.constData());
    }

    // Beside a sound picture, the message without a header is named and the picture lands.
    pasteForeign({{"image/png", png}, {"message/rfc822", "no header here"}}, QPoint(300, 300));
    toldOnce(QStringLiteral("1 mail message was left out: it has no header, so it is damaged or no mail message."));
    EXPECT_EQ(placedObjectsOfType("file").size(), 1u);
    EXPECT_TRUE(placedObjectsOfType("message").empty());
}

// File managers write a folder's URL with or without a closing slash, and this computer's files
// with its name or "localhost" as host at times: each names the same one folder, by its name.
// Another computer's file is named as one that cannot be kept.
TEST_F(ForeignDrops, AFolderNamedWithASlashOrAHostIsTheOneFolderAndAnotherComputersFileIsNamed)
{
    start();
    alerts.clear();
    const QString photos = QFileInfo(foreignFile("Été photos", "one.jpg")).path();
    const QByteArray encoded = QUrl::toPercentEncoding(photos, "/");
    QMimeData slash;
    slash.setData("text/uri-list", "file://" + encoded + "/\r\n");
    EXPECT_TRUE(dropForeign(slash, QPoint(300, 300)));
    Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "Été photos");
    EXPECT_TRUE(drawnOnDesk(foreignViewTitled("Été photos")));

    for (const QByteArray& same : {"file://" + encoded, "file://localhost" + encoded + "/",
                                   "file://" + QSysInfo::machineHostName().toUtf8() + encoded}) {
        QMimeData again;
        again.setData("text/uri-list", same + "\r\n");
        dropForeign(again, QPoint(500, 400));
        EXPECT_EQ(placedObjectsOfType("file").size(), 1u) << same.toStdString();
    }
    EXPECT_TRUE(alerts.empty());

    pasteForeign({{"text/uri-list", "file://fileserver.example/srv/plan.odt\r\n"}}, QPoint(600, 300));
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("\u201cfile://fileserver.example/srv/plan.odt\u201d is neither a "
                                                    "file of this computer nor a web page: Tallomer cannot keep it."));
    EXPECT_EQ(placedObjectsOfType("file").size(), 1u);
}

// Programs that give a link without a title (Qt's own programs answer for text/x-moz-url with
// the address alone): the Object is named as a pasted address is, by the page's name.
TEST_F(ForeignDrops, ALinkWithoutATitleIsNamedByItsPageNotByItsWholeAddress)
{
    start();
    tallomer::test::LocalHttpServer server;
    server.route("/docs/r%C3%A9sum%C3%A9", {"<html>cv</html>", {{"Content-Type", "text/html"}}});
    const QString address = server.url("/docs/r%C3%A9sum%C3%A9").toString(QUrl::FullyEncoded);
    QMimeData link;
    link.setData("text/uri-list", address.toUtf8() + "\r\n");
    link.setData("text/x-moz-url", foreignUtf16(address + "\n"));
    EXPECT_TRUE(dropForeign(link, QPoint(300, 300)));
    const Rows web = placedObjectsOfType("http");
    ASSERT_EQ(web.size(), 1u);
    EXPECT_EQ(web.at(0, 1), "résumé");
    EXPECT_TRUE(drawnOnDesk(foreignViewTitled("résumé")));
}

} // namespace
} // namespace e2e
