// What a new user sees of each kind of Object on the desk, on a system without a desktop session:
// a folder, a text, a web page file, a picture, a web link and a contact without a photo each wear
// a picture of their own, read from the pictures their views draw; so does a named pipe, which is no folder.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/ViewPicture.h"

#include "desk/pasteboard/ZEVItemPB.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "front/ZEVFrontViewer.h"
#include "platform/AppId.h"
#include "space/ZEVSpaceView.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVAlert.h"
#include "space/ZEVSelections.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestHome.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QIcon>
#include <QGraphicsView>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <sys/stat.h>
#include <map>

namespace e2e {
namespace {

class TypeIcons : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        useContactsFolder(home + "/Contacts");
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(home + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    }
    void pasteKindAt(std::unique_ptr<QMimeData> data, QPoint at)
    {
        QGuiApplication::clipboard()->setMimeData(data.release());
        QCursor::setPos(canvas()->mapToGlobal(at));
        key(Qt::Key_V, Qt::ControlModifier);
        advance(1.0);
    }
    void expectEveryKindApart(const char* where);
    void drop(const QMimeData& data, QPoint at)
    {
        dropOnCanvas(data, at);
        advance(1.5);
    }
    ZEVItemView* viewOfType(const std::string& type)
    {
        const Rows r = placedObjectsOfType(type);
        return r.empty() ? nullptr : viewTitled(q(r.at(0, 1)));
    }
    // The Icons panel opened through the Inspectors menu, and its table; null when it did not open.
    ZEVTableView* openIconsPanelTable()
    {
        openInspectorFromMenu(kIcons);
        auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* panel = icons ? icons->inspectViewIfBuilt() : nullptr;
        return panel ? panel->inspectTableView() : nullptr;
    }
    // The icon of the row that lists the Object of that title, in the column of row icons, drawn on
    // white as the row draws it; null when no row lists it. `titles` names the column of titles.
    static QImage rowIcon(ZEVTableView* table, const char* titles, const QString& title)
    {
        const QStringList ids = table->tableModel()->columnIdentifiers();
        for (int r = 0; r < table->numberOfRows(); ++r) {
            if (table->tableModel()->index(r, int(ids.indexOf(titles))).data().toString() != title)
                continue;
            const QIcon icon =
                table->tableModel()->index(r, int(ids.indexOf("itemIcon"))).data(Qt::DecorationRole).value<QIcon>();
            QImage out(32, 32, QImage::Format_RGB32);
            out.fill(Qt::white);
            QPainter p(&out);
            icon.paint(&p, out.rect());
            return out;
        }
        return {};
    }
    static QImage shown(ZEVItemView* v) { return pictureShownOnWhite(v); }
};

TEST_F(TypeIcons, EachKindOfObjectWearsItsOwnPictureOnAFreshHome)
{
    start();
    alerts.clear();
    ASSERT_TRUE(QDir(home).mkdir("Projects"));
    QImage sea(120, 80, QImage::Format_RGB32);
    sea.fill(QColor(20, 60, 200));
    ASSERT_TRUE(sea.save(home + "/sea.png", "PNG"));
    addFiles({home + "/Projects", writeFile("notes.txt", "words\n"),
              writeFile("page.html", "<!DOCTYPE html><html><body>a page</body></html>"), home + "/sea.png"},
             1.5);

    // A web link pasted, its page fetched.
    tallomer::test::LocalHttpServer server;
    server.route("/news.html", {"<html>news</html>", {{"Content-Type", "text/html"}}});
    auto link = std::make_unique<QMimeData>();
    link->setText(server.url("/news.html").toString());
    QGuiApplication::clipboard()->setMimeData(link.release());
    QCursor::setPos(canvas()->mapToGlobal(QPoint(700, 150)));
    key(Qt::Key_V, Qt::ControlModifier);
    // A company's card, without a photo.
    QMimeData card;
    card.setData("text/vcard",
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:acme-icons\r\nKIND:org\r\nORG:Acme Tools\r\nEND:VCARD\r\n");
    drop(card, QPoint(700, 450));
    // The link's page comes down and is kept under the name the server gives it.
    const Rows web = placedObjectsOfType("http");
    ASSERT_EQ(web.size(), 1u);
    const QString pageFile = storeFolder() + "/local/zevDrop/2000018/" + q(web.at(0, 0)) + "/news.html";
    advanceUntil([&] { return QFile::exists(pageFile); }, 0.2, 10.0);
    ASSERT_TRUE(QFile::exists(pageFile)) << "the page was never fetched as news.html";
    advance(2.0);
    pump();

    const std::vector<std::pair<const char*, ZEVItemView*>> views = {
        {"folder", viewTitled("Projects")},         {"text", viewTitled("notes.txt")},
        {"web page file", viewTitled("page.html")}, {"picture", viewTitled("sea.png")},
        {"web link", viewOfType("http")},           {"contact", viewOfType("ABPerson")}};
    std::vector<QImage> images;
    for (const auto& [kind, v] : views) {
        ASSERT_NE(v, nullptr) << kind << " has no view on the desk";
        images.push_back(shown(v));
    }
    for (std::size_t i = 0; i < views.size(); ++i)
        for (std::size_t j = i + 1; j < views.size(); ++j)
            EXPECT_GT(differingShare(images[i], images[j]), 0.03)
                << "the " << views[i].first << " and the " << views[j].first << " look the same";
}

TEST_F(TypeIcons, AFileWithoutAnExtensionALauncherAndAProgramEachWearTheirOwnKind)
{
    start();
    alerts.clear();
    ASSERT_TRUE(QDir(home).mkdir("Projects"));
    // A program's first bytes: a 64-bit ELF executable.
    QByteArray elf("\x7f" "ELF\x02\x01\x01", 7);
    elf += QByteArray(9, '\0');
    elf += QByteArray("\x02\x00\x3e\x00", 4);
    elf += QByteArray(48, '\0');
    const QString fifo = home + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    addFiles({home + "/Projects", writeFile("README", "Read me first.\n"), writeFile("notes.txt", "words\n"),
              writeFile("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"),
              writeFile("tool", elf), fifo},
             1.5);
    pump();
    const std::vector<std::pair<const char*, ZEVItemView*>> views = {
        {"folder", viewTitled("Projects")}, {"file without an extension", viewTitled("README")},
        {"text", viewTitled("notes.txt")},  {"launcher", viewTitled("editor.desktop")},
        {"program", viewTitled("tool")},    {"named pipe", viewTitled("pipe")}};
    std::map<std::string, QImage> images;
    for (const auto& [kind, v] : views) {
        ASSERT_NE(v, nullptr) << kind << " has no view on the desk";
        images[kind] = shown(v);
    }
    const std::pair<const char*, const char*> apart[] = {{"file without an extension", "folder"},
                                                         {"program", "folder"},
                                                         {"program", "file without an extension"},
                                                         {"named pipe", "folder"},
                                                         {"launcher", "text"}};
    for (const auto& [one, other] : apart)
        EXPECT_GT(differingShare(images[one], images[other]), 0.03) << "the " << one << " looks like the " << other;

    // A launcher that names its icon wears it, a picture file or one of the theme's.
    QImage red(48, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(home + "/red.png", "PNG"));
    addFiles({writeFile("painter.desktop", "[Desktop Entry]\nType=Application\nName=Painter\nExec=true\nIcon=" +
                                               (home + "/red.png").toUtf8() + "\n"),
              writeFile("bin.desktop", "[Desktop Entry]\nType=Application\nName=Bin\nExec=true\nIcon=user-trash\n")},
             1.5);
    pump();
    ZEVItemView* painter = viewTitled("painter.desktop");
    ZEVItemView* bin = viewTitled("bin.desktop");
    ASSERT_TRUE(painter && bin);
    EXPECT_EQ(shown(painter).pixelColor(24, 24), QColor(Qt::red));
    EXPECT_GT(differingShare(shown(bin), images["launcher"]), 0.03) << "the theme's icon it names";
}

TEST_F(TypeIcons, RowsOfThePanelsAndTheObjectsListWearWhatTheFileIsAsTheDeskDoes)
{
    start();
    ASSERT_TRUE(QDir(home).mkdir("Projects"));
    QByteArray elf("\x7f" "ELF\x02\x01\x01", 7);
    elf += QByteArray(9, '\0');
    elf += QByteArray("\x02\x00\x3e\x00", 4);
    elf += QByteArray(48, '\0');
    const QStringList titles = {"Projects", "README", "tool", "run"};
    const QString fifo = home + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    addFiles({home + "/Projects", writeFile("README", "Read me first.\n"), writeFile("tool", elf),
              writeFile("run", "#!/bin/sh\necho hi\n")},
             1.5);
    const std::vector<KELI*> items = itemsTitled(titles);
    ASSERT_EQ(items.size(), 4u);
    // Each pair that must not look alike: a file without an extension, a program and a script
    // are no folder, though their stored icon words are all empty as a folder's is.
    const auto apart = [&](const char* where, const std::function<QImage(const QString&)>& icon) {
        std::map<QString, QImage> shown;
        for (const QString& t : titles) {
            shown[t] = icon(t);
            ASSERT_FALSE(shown[t].isNull()) << where << ": no row lists " << t.toStdString();
        }
        for (const char* other : {"README", "tool", "run"})
            EXPECT_GT(differingShare(shown[other], shown["Projects"]), 0.03)
                << where << ": " << other << " wears the folder's icon";
        EXPECT_GT(differingShare(shown["tool"], shown["README"]), 0.03) << where << ": the program looks like a text";
    };

    ZEVTableView* table = openIconsPanelTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->isVisible());
    apart("the Icons panel", [&](const QString& t) { return rowIcon(table, "item", t); });

    // The front's Objects list, filled by the desk's selection.
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    space()->selections().selectIconForItemSet(items, nullptr);
    pump();
    ZEVTableView* list = front->selectionItemTableView();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numberOfRows(), 4);
    apart("the Objects list", [&](const QString& t) { return rowIcon(list, "title", t); });
}

// Every kind of Object a user keeps and each common type of file wears a picture of its own, on
// the desk and in the Icons panel's rows alike, read from the grabbed pixels of each.
void TypeIcons::expectEveryKindApart(const char* where)
{
    alerts.clear();
    ASSERT_TRUE(QDir(home).mkdir("Projects"));
    QImage sea(120, 80, QImage::Format_RGB32);
    sea.fill(QColor(20, 60, 200));
    ASSERT_TRUE(sea.save(home + "/sea.png", "PNG"));
    {
        QPdfWriter pdf(home + "/report.pdf");
        QPainter p(&pdf);
        p.fillRect(QRect(0, 0, 4000, 1500), QColor(200, 120, 20));
    }
    // Each file's first bytes say what it is, as a real one's would.
    QByteArray wav("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00"
                   "\x02\x00\x10\x00" "data\x00\x00\x00\x00", 44);
    const QByteArray mp4("\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00" "mp42isom", 24);
    const QByteArray zip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    // A spreadsheet's first entry names its type, as the office programs write it.
    const QByteArray ods = QByteArray("PK\x03\x04", 4) + QByteArray(22, '\0') + QByteArray("\x08\x00\x00\x00", 4) +
                           "mimetypeapplication/vnd.oasis.opendocument.spreadsheet";
    const QByteArray odp = QByteArray("PK\x03\x04", 4) + QByteArray(22, '\0') + QByteArray("\x0c\x00\x00\x00", 4) +
                           "mimetypeapplication/vnd.oasis.opendocument.presentation";
    // A program as compilers build most now, to be loaded anywhere: its bytes type it as a shared
    // library.
    QByteArray program("\177ELF\002\001\001", 7);
    program += QByteArray(9, '\0') + QByteArray("\x03\x00\x3e\x00", 4) + QByteArray(48, '\0');
    tallomer::test::LocalHttpServer server;
    server.route("/news.html", {"<html>news</html>", {{"Content-Type", "text/html"}}});

    // In rows as wide as the desk: a dense screen's desk holds fewer points.
    int x = 60, y = 300;
    const auto pasteHere = [&](QMimeData* data) {
        pasteKindAt(std::unique_ptr<QMimeData>(data), QPoint(x, y));
        x += 95;
        if (x > canvas()->width() - 60) {
            x = 60;
            y -= 130;
        }
    };
    const auto file = [&](const QString& path) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        pasteHere(data);
        return QFileInfo(path).fileName();
    };
    std::vector<std::pair<const char*, QString>> kinds = {
        {"folder", file(home + "/Projects")},
        {"text", file(writeFile("notes.txt", "words\n"))},
        {"picture", file(home + "/sea.png")},
        {"PDF", file(home + "/report.pdf")},
        {"archive", file(writeFile("bundle.zip", zip))},
        {"spreadsheet", file(writeFile("figures.ods", ods))},
        {"sound", file(writeFile("song.wav", wav))},
        {"video", file(writeFile("clip.mp4", mp4))},
        {"presentation", file(writeFile("slides.odp", odp))},
        {"script", file(writeFile("tidy.sh", "#!/bin/sh\necho tidy\n"))},
        {"program", file(writeFile("tool", program))},
        {"file of no known type", file(writeFile("blob.xyz", QByteArray("\x01\x02\x03\x04\xff\xfe", 6)))}};
    auto* link = new QMimeData;
    link->setText(server.url("/news.html").toString());
    pasteHere(link);
    auto* card = new QMimeData;
    card->setData("text/vcard",
                  "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:acme-apart\r\nKIND:org\r\nORG:Acme Tools\r\nEND:VCARD\r\n");
    pasteHere(card);
    auto* mail = new QMimeData;
    mail->setData("message/rfc822", "From: a@example.org\r\nSubject: Lunch\r\nMessage-ID: <apart@example.org>\r\n\r\nHi.\r\n");
    pasteHere(mail);
    tallomer::ZEVItemPB place;
    place.setItemUid(QStringLiteral("zevp://local/2000018?c=now&m=0&con=0.0&coi=-60.0&roi=-3600.0&roo=600.0"));
    place.setItemTitle(QStringLiteral("Monday"));
    place.setItemType(QStringLiteral("zevp"));
    auto* saved = new QMimeData;
    saved->setData(tallomer::kItemPasteboardType, tallomer::ZEVItemPB::archive({place}));
    pasteHere(saved);
    for (const auto& [kind, type] : {std::pair{"web link", "http"}, std::pair{"contact", "ABPerson"},
                                     std::pair{"mail", "message"}, std::pair{"saved desk view", "zevp"}}) {
        const Rows r = placedObjectsOfType(type);
        ASSERT_EQ(r.size(), 1u) << where << ": no " << kind;
        kinds.emplace_back(kind, q(r.at(0, 1)));
    }
    const QString page = storeFolder() + "/local/zevDrop/2000018/" + q(placedObjectsOfType("http").at(0, 0)) + "/news.html";
    advanceUntil([&] { return QFile::exists(page); }, 0.2, 10.0);
    advance(2.0);
    // A selected Object and its row are marked: the marks are not the kind.
    space()->selections().deselectAllIcons();
    pump();

    const auto expectApart = [&](const char* on, const std::vector<QImage>& seen) {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            for (std::size_t j = i + 1; j < kinds.size(); ++j)
                EXPECT_GT(differingShare(seen[i], seen[j]), 0.03)
                    << where << ", " << on << ": the " << kinds[i].first << " looks like the " << kinds[j].first;
    };
    QGraphicsView* deskView = window()->spaceView()->deskCanvas();
    const QImage shot = canvas()->grab().toImage();
    std::vector<QImage> onDesk;
    for (const auto& [kind, title] : kinds) {
        ZEVItemView* v = viewTitled(title);
        ASSERT_NE(v, nullptr) << where << ": the " << kind << " has no view on the desk";
        // In the grab's pixels, which a dense screen has more of than points.
        const double ratio = shot.devicePixelRatio();
        const QRectF points = deskView->viewportTransform().mapRect(v->itemImageView()->sceneBoundingRect());
        const QRect r(QPointF(points.topLeft() * ratio).toPoint(), QSizeF(points.size() * ratio).toSize());
        ASSERT_TRUE(shot.rect().contains(r)) << where << ": the " << kind << " is off the desk";
        onDesk.push_back(shot.copy(r).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    expectApart("on the desk", onDesk);

    ZEVTableView* table = openIconsPanelTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->isVisible());
    const QStringList ids = table->tableModel()->columnIdentifiers();
    std::vector<QImage> inRows;
    for (const auto& [kind, title] : kinds) {
        QImage seen;
        for (int r = 0; r < table->numberOfRows() && seen.isNull(); ++r) {
            if (table->tableModel()->index(r, int(ids.indexOf("item"))).data().toString() != title)
                continue;
            const QModelIndex icon = table->tableModel()->index(r, int(ids.indexOf("itemIcon")));
            table->scrollTo(icon);
            pump();
            const QImage rows = table->viewport()->grab().toImage();
            const QRect cell = table->visualRect(icon);
            const double ratio = rows.devicePixelRatio();
            seen = rows.copy(QRect(QPointF(cell.topLeft() * ratio).toPoint(), QSizeF(cell.size() * ratio).toSize()));
        }
        ASSERT_FALSE(seen.isNull()) << where << ": no row lists the " << kind;
        inRows.push_back(seen);
    }
    expectApart("in the Icons panel", inRows);
}

// Files put into the drop folder with a link that leads nowhere: the alert that tells of the link
// stays open while the user reads it, and the new Objects beside it wear their own pictures
// meanwhile, not the stand-ins their names give (a folder's for a file without an extension).
TEST_F(TypeIcons, ObjectsDroppedWithAnAlertOpenWearTheirOwnPicturesWhileTheUserReadsIt)
{
    start();
    alerts.clear();
    const QString drop = home + "/Tallomer";
    ASSERT_TRUE(QDir(drop).mkdir("Projects"));
    QImage magenta(100, 100, QImage::Format_RGB32);
    magenta.fill(QColor(255, 0, 255));
    ASSERT_TRUE(magenta.save(drop + "/magenta.png", "PNG"));
    QFile notice(drop + "/NOTICE");
    ASSERT_TRUE(notice.open(QIODevice::WriteOnly) && notice.write("Read me first.\n") > 0);
    notice.close();
    ASSERT_TRUE(QFile::link(drop + "/gone.txt", drop + "/nowhere"));

    QGraphicsView* deskView = window()->spaceView()->deskCanvas();
    const auto onDesk = [&](const QString& title) {
        ZEVItemView* v = viewTitled(title);
        if (!v)
            return QImage();
        const QRect r = deskView->mapFromScene(v->itemImageView()->sceneBoundingRect()).boundingRect();
        return canvas()->grab().toImage().copy(r).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const auto isMagenta = [](const QImage& seen) {
        const QColor c = seen.isNull() ? QColor() : seen.pixelColor(24, 24);
        return c.red() > 200 && c.green() < 60 && c.blue() > 200;
    };
    std::map<std::string, QImage> whileOpen;
    bool told = false;
    tallomer::ScopedAlertAnswerer reader([&](const tallomer::ZEVAlertRequest& r) {
        alerts.push_back(r);
        told = true;
        // The user reads for a while; time passes without anyone telling the program, as the
        // pictures it put off (a sharper one once an icon's size has settled) fall due.
        const double read = clock.now() + 5.0;
        test::pumpUntil(
            [&] {
                return isMagenta(onDesk("magenta.png")) &&
                       differingShare(onDesk("NOTICE"), onDesk("Projects")) > 0.03;
            },
            [&] {
                clock.set(std::min(read, clock.now() + 0.05));
                pump(1);
            },
            10000);
        for (const char* title : {"Projects", "NOTICE", "magenta.png"})
            whileOpen[title] = onDesk(title);
        return 0;
    });
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }))
        << "the folder's change was not heard";
    advanceUntil([&] { return told; }, 0.2, 5.0);
    ASSERT_TRUE(told) << "the link that leads nowhere was not told";
    for (const auto& [title, seen] : whileOpen)
        ASSERT_FALSE(seen.isNull()) << title << " had no view while the alert was open";
    EXPECT_TRUE(isMagenta(whileOpen["magenta.png"])) << "the picture wore a stand-in while the alert was open";
    EXPECT_GT(differingShare(whileOpen["NOTICE"], whileOpen["Projects"]), 0.03)
        << "the file without an extension wore the folder's picture while the alert was open";
}

// The window manager shows each window's icon in its title bar and task switcher: the program's
// own picture, the one its desktop entry names, not the blank sign of a window that names none.
TEST_F(TypeIcons, TheWindowsWearTheProgramsOwnPicture)
{
    start();
    const QIcon shipped(QString::fromStdString(tallomer::test::sourceDir()) +
                        "/resources/desktop/org.tallomer.Tallomer.svg");
    const QImage expected = shipped.pixmap(QSize(48, 48), 1.0).toImage();
    ASSERT_FALSE(expected.isNull()) << "the shipped picture cannot be drawn";
    QImage blank(48, 48, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    for (const auto& [which, icon] : {std::pair{"the application", QGuiApplication::windowIcon()},
                                      std::pair{"the Space window", window()->windowIcon()}}) {
        const QImage drawn = icon.pixmap(QSize(48, 48), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(differingShare(drawn, blank), 0.3) << which << " wears no picture";
        EXPECT_LT(differingShare(drawn, expected.convertToFormat(QImage::Format_ARGB32)), 0.01)
            << which << " wears another picture than the program's";
    }
}

TEST_F(TypeIcons, EveryKindAndCommonFileTypeLooksItsOwnOnTheDeskAndInThePanelsRows)
{
    start();
    expectEveryKindApart("with the bare system's theme");
}

// The same on a screen of two pixels a point, where the pictures are made for its pixels.
TEST_F(TypeIcons, OnADenseScreenEveryKindAndCommonFileTypeLooksItsOwnOnTheDeskAndInThePanelsRows)
{
    if (!runsOnADenseScreen())
        return;
    start();
    expectEveryKindApart("on a dense screen");
}

TEST_F(TypeIcons, WithoutAnyIconThemeEveryKindAndCommonFileTypeStillLooksItsOwn)
{
    // The theme the program would choose, then none: where no theme has a type's icon, a
    // picture of the program's own for each kind, not one page for all.
    tallomer::installIconThemeFallback();
    struct Restore {
        QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
        ~Restore()
        {
            QIcon::setThemeName(theme);
            QIcon::setFallbackThemeName(fallback);
        }
    } restore;
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
    ASSERT_TRUE(QIcon::fromTheme(QStringLiteral("folder")).isNull());
    start();
    expectEveryKindApart("with no icon theme");
}

} // namespace
} // namespace e2e
