// Files of the drop folder that stand for a place or carry an icon of their own: a web location
// file of each kind (.webloc, an Internet shortcut, a link entry of the desktop's) opens the
// address it holds, never asks whether to run a program, previews as that address and is listed
// as a web link; a folder given an icon in its .directory wears it on the desk, a theme's or a
// picture beside it; a script other than a shell's wears the script's icon, not a text's.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/DropFolderTaking.h"
#include "tests/e2e/OpenedUrls.h"
#include "tests/e2e/ViewPicture.h"

#include "desk/viewer/ZEVDeskSaveAs.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QDesktopServices>
#include <QGraphicsView>
#include <QIcon>
#include <QPainter>
#include <QTest>
#include <QUrl>

#include <map>

namespace e2e {
namespace {

using Opened = OpenedUrls;

class LocationsAndOwnIcons : public DropFolderTaking<> {
protected:
    // A script's address is caught too: one handed to the desktop would reach the user's browser.
    static constexpr const char* kCaught[] = {"file", "http", "https", "javascript", "data"};
    void SetUp() override
    {
        E2E::SetUp();
        for (const char* scheme : kCaught)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : kCaught)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        E2E::TearDown();
    }

    QString dropFolder() const { return home + "/Tallomer"; }
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }

    void doubleClick(ZEVItemView* v)
    {
        const QPoint p = canvas()->mapTo(window(), at(v->imageFrame().center()));
        QTest::mouseDClick(window()->windowHandle(), Qt::LeftButton, {}, p);
        pump();
    }
    // The Object clicked alone and previewed with the space bar; the window once it has read it,
    // nullptr (and a failure) when none shows.
    ZEVPreviewWindow* previewOf(ZEVItemView* v)
    {
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        QTest::mouseClick(canvas(), Qt::LeftButton, {},
                          view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
        advance(1);
        key(Qt::Key_Space);
        pump();
        ZEVPreviewWindow* w = window()->siPreviewPanelVisible() ? window()->preview().window() : nullptr;
        if (!w) {
            ADD_FAILURE() << "no preview of " << v->itemTitle().toStdString();
            return nullptr;
        }
        pumpUntil([&] { return !w->siLoading(); });
        return w;
    }
    void closePreview()
    {
        key(Qt::Key_Escape);
        pump();
        ASSERT_FALSE(window()->siPreviewPanelVisible());
    }
    static QImage themeIcon(const char* name) { return themeIconOnWhite(name); }
    static QImage rowIcon(ZEVTableView* table, const QString& title) { return rowIconPixels(table, title); }

    Opened opened;
};

TEST_F(LocationsAndOwnIcons, AWebLocationFileOfEachKindOpensAndPreviewsItsAddressAndIsListedAsAWebLink)
{
    start();
    alerts.clear();
    writeFile(dropFolder() + "/news.url", "[InternetShortcut]\r\nURL=https://news.example.org/today\r\n");
    writeFile(dropFolder() + "/shop.desktop",
              "[Desktop Entry]\nType=Link\nName=Shop\nURL[$e]=https://shop.example.org/\n");
    writeFile(dropFolder() + "/docs.webloc", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>URL</key>"
                                             "<string>https://docs.example.org/</string></dict></plist>");
    // A launcher is still a program: it is asked about, and never taken for a place.
    writeFile(dropFolder() + "/tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\nURL=https://not.example.org/\n");
    takeDropFolder({"news.url", "shop.desktop", "docs.webloc", "tool.desktop"});
    ASSERT_TRUE(alerts.empty()) << alerts.front().message.toStdString();

    const std::map<QString, QUrl> places = {{"news.url", QUrl("https://news.example.org/today")},
                                            {"shop.desktop", QUrl("https://shop.example.org/")},
                                            {"docs.webloc", QUrl("https://docs.example.org/")}};
    for (const auto& [title, address] : places) {
        opened.urls.clear();
        doubleClick(viewTitled(title));
        EXPECT_TRUE(alerts.empty()) << title.toStdString() << " asked: " << alerts.front().message.toStdString();
        alerts.clear();
        ASSERT_EQ(opened.urls.size(), 1) << title.toStdString() << " opened nothing";
        EXPECT_EQ(opened.urls[0], address) << title.toStdString() << " opened itself, not its address";
    }
    opened.urls.clear();
    doubleClick(viewTitled("tool.desktop"));
    ASSERT_EQ(alerts.size(), 1u) << "a launcher opens only once the user says it may run";
    EXPECT_EQ(alerts[0].buttons, (QStringList{"Yes", "Cancel"}));
    EXPECT_TRUE(opened.urls.isEmpty()) << "Cancel opens nothing";
    alerts.clear();

    // The preview shows where each leads, not the keys of the file.
    for (const auto& [title, address] : places) {
        ZEVPreviewWindow* w = previewOf(viewTitled(title));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->shown(), ZEVPreviewWindow::Shown::Link) << title.toStdString() << " previewed as its text";
        EXPECT_TRUE(w->factsText().contains(address.toString().toHtmlEscaped())) << w->factsText().toStdString();
        closePreview();
    }

    // Listed, and shown where the entry names no icon, as the web links they are, not as programs.
    space()->selections().deselectAllIcons();
    pump();
    openInspectorFromMenu(kIcons);
    auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    ZEVInspectView* panel = icons ? icons->inspectViewIfBuilt() : nullptr;
    ZEVTableView* table = panel ? panel->inspectTableView() : nullptr;
    ASSERT_NE(table, nullptr);
    const QImage link = rowIcon(table, "shop.desktop");
    const QImage shortcut = rowIcon(table, "news.url");
    const QImage launcher = rowIcon(table, "tool.desktop");
    ASSERT_FALSE(link.isNull() || shortcut.isNull() || launcher.isNull());
    EXPECT_LT(differingShare(link, shortcut), 0.01) << "a link entry is listed as a web link";
    EXPECT_GT(differingShare(link, launcher), 0.03) << "a link entry is listed as a program";
    EXPECT_LT(
        differingShare(pictureShownOnWhite(viewTitled("shop.desktop")), pictureShownOnWhite(viewTitled("news.url"))),
        0.02)
        << "on the desk a link entry without an icon of its own looks like a program";
}

// A location file whose address is a script or a page written into the address is opened by no
// program: the user is told why, and nothing reaches the browser.
TEST_F(LocationsAndOwnIcons, ALocationFileHoldingAScriptIsNotOpenedAndSaysWhy)
{
    start();
    alerts.clear();
    writeFile(dropFolder() + "/bookmarklet.url", "[InternetShortcut]\r\nURL=javascript:alert(document.cookie)\r\n");
    writeFile(dropFolder() + "/page.webloc",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>URL</key>"
              "<string>data:text/html,&lt;h1&gt;Bank&lt;/h1&gt;</string></dict></plist>");
    takeDropFolder({"bookmarklet.url", "page.webloc"});
    ASSERT_TRUE(alerts.empty()) << alerts.front().message.toStdString();

    const std::map<QString, QString> held = {{"bookmarklet.url", "javascript:alert(document.cookie)"},
                                             {"page.webloc", "data:text/html,<h1>Bank</h1>"}};
    for (const auto& [title, address] : held) {
        doubleClick(viewTitled(title));
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0)) << title.toStdString();
        EXPECT_EQ(alerts[0].message, QStringLiteral("\u201c%1\u201d could not be opened.").arg(title));
        EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("is a script or a page written into the address")))
            << alerts[0].informative.toStdString();
        EXPECT_TRUE(alerts[0].informative.contains(address)) << alerts[0].informative.toStdString();
        alerts.clear();
    }
    EXPECT_TRUE(opened.urls.isEmpty()) << opened.urls[0].toString().toStdString();
}

TEST_F(LocationsAndOwnIcons, AFolderWearsTheIconItsDirectoryFileNamesAndAScriptTheScriptsIcon)
{
    start();
    alerts.clear();
    QDir(dropFolder()).mkpath("Plain");
    QDir(dropFolder()).mkpath("Songs");
    writeFile(dropFolder() + "/Songs/.directory", "[Desktop Entry]\nIcon=folder-music\n");
    QDir(dropFolder()).mkpath("Badge");
    {
        QImage mark(40, 40, QImage::Format_RGB32);
        mark.fill(QColor(150, 20, 160));
        ASSERT_TRUE(mark.save(dropFolder() + "/Badge/mark.png"));
    }
    writeFile(dropFolder() + "/Badge/.directory", "[Desktop Entry]\nIcon=./mark.png\n");
    // A folder whose .directory names a pipe for its icon: never read, the folder's icon stays.
    QDir(dropFolder()).mkpath("Odd");
    writeFile(dropFolder() + "/Odd/.directory", "[Desktop Entry]\nIcon=/dev/stdin\n");
    writeFile(dropFolder() + "/notes.txt", "words\n");
    writeFile(dropFolder() + "/tidy.sh", "#!/bin/sh\necho tidy\n");
    writeFile(dropFolder() + "/sum.py", "#!/usr/bin/env python3\nprint(1 + 1)\n");
    takeDropFolder({"Plain", "Songs", "Badge", "Odd", "notes.txt", "tidy.sh", "sum.py"});

    std::map<QString, QImage> desk;
    for (const char* t : {"Plain", "Songs", "Badge", "Odd", "notes.txt", "tidy.sh", "sum.py"})
        desk[t] = pictureShownOnWhite(viewTitled(t));
    EXPECT_LT(differingShare(desk["Songs"], themeIcon("folder-music")), 0.02) << "the theme's icon it names";
    EXPECT_GT(differingShare(desk["Songs"], desk["Plain"]), 0.03) << "a folder with its own icon looks like any";
    const QImage badge = viewTitled("Badge")->itemImageView()->image();
    ASSERT_FALSE(badge.isNull());
    EXPECT_EQ(badge.pixelColor(badge.width() / 2, badge.height() / 2), QColor(150, 20, 160))
        << "the picture beside it, which its .directory names";
    EXPECT_LT(differingShare(desk["Odd"], desk["Plain"]), 0.01);
    // Its preview shows it beside the folder's facts.
    const auto purple = [](const QImage& shot) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y) == QColor(150, 20, 160);
        return n;
    };
    ZEVPreviewWindow* w = previewOf(viewTitled("Badge"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shown(), ZEVPreviewWindow::Shown::Facts);
    EXPECT_GT(purple(w->grab().toImage()), 1000) << "the preview shows a plain folder";
    closePreview();
    space()->selections().deselectAllIcons();
    pump();
    EXPECT_LT(differingShare(desk["sum.py"], desk["tidy.sh"]), 0.02) << "one kind, one icon";
    EXPECT_GT(differingShare(desk["sum.py"], desk["notes.txt"]), 0.03) << "a Python script looks like a text";
}

} // namespace
} // namespace e2e

