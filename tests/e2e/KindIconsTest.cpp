// Files of each kind a person keeps, put into the drop folder: on the desk and in the Icons panel's
// rows a PDF, a written document, a text and a script each wear an icon of their own, while two
// documents of one kind from two office programs wear the same, the theme's; and a file replaced
// there by another of its name, of its kind or another, shows the new one at once.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/DropFolderTaking.h"
#include "tests/e2e/ViewPicture.h"

#include "desk/model/ZEVItemOptions.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "widgets/FileTypeIcon.h"

#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace e2e {
namespace {

class KindIcons : public DropFolderTaking<> {
protected:
    QString dropFolder() const { return home + "/Tallomer"; }

    // An office program's document: a zip whose first entry names its type, as they write it.
    static QByteArray officeDocument(const QByteArray& type)
    {
        return QByteArray("PK\x03\x04", 4) + QByteArray(22, '\0') + char(8) + QByteArray(3, '\0') + "mimetype" + type;
    }
    static QImage shown(ZEVItemView* v) { return pictureShownOnWhite(v); }
    // How the views titled `titles` look on the desk.
    std::map<QString, QImage> shownOnTheDesk(const QStringList& titles) const
    {
        std::map<QString, QImage> desk;
        for (const QString& t : titles)
            desk[t] = shown(viewTitled(t));
        return desk;
    }
    // The Icons panel opened from the menu, and its table.
    ZEVTableView* iconsTable()
    {
        openInspectorFromMenu(kIcons);
        auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* panel = icons ? icons->inspectViewIfBuilt() : nullptr;
        return panel ? panel->inspectTableView() : nullptr;
    }
    static QImage themeIcon(const char* name) { return themeIconOnWhite(name); }
    static QImage rowIcon(ZEVTableView* table, const QString& title) { return rowIconPixels(table, title); }
};

TEST_F(KindIcons, APdfAWrittenDocumentATextAndAScriptEachWearTheirOwnIconAndOneKindOneIcon)
{
    start();
    alerts.clear();
    {
        QPdfWriter pdf(dropFolder() + "/report.pdf");
        QPainter p(&pdf);
        p.fillRect(QRect(0, 0, 4000, 1500), QColor(200, 120, 20));
    }
    // A PDF cut short in its download: no page to draw, so its type's icon stands for it.
    writeFile(dropFolder() + "/torn.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Cat");
    writeFile(dropFolder() + "/letter.odt", officeDocument("application/vnd.oasis.opendocument.text"));
    writeFile(dropFolder() + "/memo.docx", QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0') +
                                               "[Content_Types].xml<Types/>word/document.xml");
    writeFile(dropFolder() + "/notes.txt", "words\n");
    const QString script = writeFile(dropFolder() + "/tidy.sh", "#!/bin/sh\necho tidy\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));
    const QStringList titles = {"report.pdf", "torn.pdf", "letter.odt", "memo.docx", "notes.txt", "tidy.sh"};
    ASSERT_NO_FATAL_FAILURE(takeDropFolder(titles));
    std::map<QString, QImage> desk = shownOnTheDesk(titles);
    // The written documents wear the theme's icon of their kind, both of them.
    EXPECT_LT(differingShare(desk["letter.odt"], themeIcon("x-office-document")), 0.02)
        << "a letter wears the theme's written document";
    EXPECT_LT(differingShare(desk["memo.docx"], desk["letter.odt"]), 0.02) << "one kind, one icon";
    EXPECT_GT(differingShare(desk["torn.pdf"], desk["letter.odt"]), 0.03)
        << "a PDF that cannot be drawn looks like a letter";
    EXPECT_GT(differingShare(desk["report.pdf"], desk["torn.pdf"]), 0.03) << "a PDF shows its page";
    EXPECT_GT(differingShare(desk["tidy.sh"], desk["notes.txt"]), 0.03) << "a script looks like a text";

    ZEVTableView* table = iconsTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->isVisible());
    std::map<QString, QImage> rows;
    for (const QString& t : titles) {
        rows[t] = rowIcon(table, t);
        ASSERT_FALSE(rows[t].isNull()) << "no row lists " << t.toStdString();
    }
    EXPECT_GT(differingShare(rows["report.pdf"], rows["letter.odt"]), 0.03)
        << "in the rows a PDF looks like a letter";
    EXPECT_LT(differingShare(rows["report.pdf"], rows["torn.pdf"]), 0.01) << "one kind, one icon";
    EXPECT_LT(differingShare(rows["memo.docx"], rows["letter.odt"]), 0.01) << "one kind, one icon";
    EXPECT_GT(differingShare(rows["tidy.sh"], rows["notes.txt"]), 0.03) << "in the rows a script looks like a text";
    EXPECT_GT(differingShare(rows["notes.txt"], rows["letter.odt"]), 0.03) << "in the rows a text looks like a letter";
}

TEST_F(KindIcons, AFileReplacedByAnotherOfItsNameShowsTheNewOneAtOnceWhateverItsKind)
{
    start();
    alerts.clear();
    // The colour at the middle of the view's picture is this one, give or take a rounding.
    const auto showsColour = [](ZEVItemView* v, QColor c) {
        const QColor m = shown(v).pixelColor(24, 24);
        return std::abs(m.red() - c.red()) + std::abs(m.green() - c.green()) + std::abs(m.blue() - c.blue()) < 12;
    };
    const auto picture = [](QColor colour) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    ASSERT_TRUE(picture(QColor(20, 60, 200)).save(dropFolder() + "/sea.png", "PNG"));
    writeFile(dropFolder() + "/draft", "a few words, no picture yet\n");
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }));
    advance(1.1);
    advanceUntil([&] { return viewTitled("sea.png") && viewTitled("draft"); }, 0.2, 5.0);
    advance(2.0);
    ZEVItemView* sea = viewTitled("sea.png");
    ZEVItemView* draft = viewTitled("draft");
    ASSERT_NE(sea, nullptr);
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(showsColour(sea, QColor(20, 60, 200))) << "the blue sea shows";
    const QImage draftBefore = shown(draft);

    // Each replaced as a program saves: written aside, then renamed over the old one.
    ASSERT_TRUE(picture(QColor(220, 30, 30)).save(home + "/sunset.png", "PNG"));
    ASSERT_EQ(std::rename(QFile::encodeName(home + "/sunset.png").constData(),
                          QFile::encodeName(dropFolder() + "/sea.png").constData()),
              0);
    ASSERT_TRUE(picture(QColor(30, 200, 60)).save(home + "/sketch", "PNG"));
    ASSERT_EQ(std::rename(QFile::encodeName(home + "/sketch").constData(),
                          QFile::encodeName(dropFolder() + "/draft").constData()),
              0);
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }))
        << "the folder's change was not heard";
    advance(1.1);
    advance(2.0);

    EXPECT_EQ(viewTitled("sea.png"), sea) << "the Object stays";
    EXPECT_EQ(viewTitled("draft"), draft) << "the Object stays";
    EXPECT_TRUE(showsColour(sea, QColor(220, 30, 30))) << "the old sea still shows";
    EXPECT_TRUE(showsColour(draft, QColor(30, 200, 60))) << "the text's icon still shows";
    EXPECT_GT(differingShare(shown(draft), draftBefore), 0.5);
}

// A file without an extension whose file went looked like a folder at the next start, its icon
// word being a folder's empty one: its record tells it was a file, and it looks like any lost
// file of no known type, on the desk and in the Icons panel's rows, while a folder stays a folder.
TEST_F(KindIcons, ALostFileWithoutAnExtensionLooksALostDocumentNotAFolder)
{
    start();
    alerts.clear();
    ASSERT_TRUE(QDir().mkpath(home + "/Letters"));
    addFiles({home + "/Letters"}, 0.5);
    addHomeFiles({"README", "data.zzqq"}, 1.5);
    const QStringList titles = {"Letters", "README", "data.zzqq"};
    const auto allShown = [&] {
        for (const QString& t : titles)
            if (!viewTitled(t))
                return false;
        return true;
    };
    advanceUntil(allShown, 0.2, 5.0);
    ASSERT_TRUE(allShown());
    ASSERT_TRUE(QFile::remove(home + "/README"));
    ASSERT_TRUE(QFile::remove(home + "/data.zzqq"));

    quit();
    start();
    alerts.clear();
    ASSERT_NO_FATAL_FAILURE(picturesCome(titles));
    std::map<QString, QImage> desk = shownOnTheDesk(titles);
    EXPECT_TRUE(siItemOption(viewTitled("README")->item(), ZEVOPTION_NOT_FOUND)) << "its file is known lost";
    EXPECT_LT(differingShare(desk["README"], desk["data.zzqq"]), 0.02) << "two lost files of no known type";
    EXPECT_GT(differingShare(desk["README"], desk["Letters"]), 0.03) << "the lost file looks like a folder";

    ZEVTableView* table = iconsTable();
    ASSERT_NE(table, nullptr);
    std::map<QString, QImage> rows;
    for (const QString& t : titles) {
        // A lost file's row says so before its title.
        const QString row = t == "Letters" ? t : QStringLiteral("Not found ! \u2013 %1").arg(t);
        rows[t] = rowIcon(table, row);
        ASSERT_FALSE(rows[t].isNull()) << "no row lists " << row.toStdString();
    }
    EXPECT_LT(differingShare(rows["README"], rows["data.zzqq"]), 0.01) << "in the rows, two lost files alike";
    EXPECT_GT(differingShare(rows["README"], rows["Letters"]), 0.03) << "in the rows the lost file is a folder";

    // The picture atop a row's menu, drawn at one size.
    const auto headerPicture = [&](const QString& title) {
        const int row = rowOfItem(table, viewTitled(title)->item());
        QImage picture;
        if (row < 0)
            return picture;
        const QModelIndex cell = table->tableModel()->index(row, 0);
        table->scrollTo(cell);
        pump();
        QMenu* m = rightClickIn(table, table->visualRect(cell).center());
        if (!m)
            return picture;
        if (QAction* header = ZEVMenuItemWithTag(m, ZEVRowTagHeader))
            picture = header->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        m->close();
        pump();
        return picture;
    };
    const QImage readme = headerPicture("README");
    ASSERT_FALSE(readme.isNull()) << "no picture atop the lost file's row menu";
    EXPECT_LT(differingShare(readme, headerPicture("data.zzqq")), 0.01)
        << "the menus of two lost files of no known type differ";
    EXPECT_GT(differingShare(
                  readme, iconForFileType(QString()).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32)),
              0.03)
        << "the lost file's row menu shows a folder";
}

} // namespace
} // namespace e2e
