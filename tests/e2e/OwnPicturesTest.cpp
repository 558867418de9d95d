// Objects whose desk picture is their own rather than their type's look like themselves
// elsewhere too: a contact with a photo wears it in the tracks, and its preview tells its card's
// facts under that photo; a folder given an icon of its own wears it in the panels' rows and in
// the tracks, as it does on the desk.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/ViewPicture.h"

#include "desk/viewer/ZEVDeskSaveAs.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QBuffer>
#include <QGraphicsView>
#include <QMimeData>
#include <QTest>

namespace e2e {
namespace {

const QColor kPhoto(200, 40, 160);
const QColor kMark(150, 20, 160);

// How many pixels of `shot` lie within a small distance of `colour`, and where.
int inked(const QImage& shot, QColor colour, QRect* bounds = nullptr)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                30) {
                ++n;
                if (bounds)
                    *bounds = bounds->united(QRect(x, y, 1, 1));
            }
        }
    return n;
}

class OwnPictures : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        useContactsFolder(home + "/Contacts");
    }

    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }

    // The Object clicked alone on the desk, as a person selects it.
    void clickOn(ZEVItemView* v)
    {
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        QTest::mouseClick(canvas(), Qt::LeftButton, {},
                          view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
        advance(1);
    }
    // The grabbed pixels of the picture cell of the row whose `titles` column reads `title`.
    static QImage iconCell(ZEVTableView* table, const char* titles, const QString& title)
    {
        const QStringList ids = table->tableModel()->columnIdentifiers();
        for (int r = 0; r < table->numberOfRows(); ++r) {
            if (table->tableModel()->index(r, int(ids.indexOf(titles))).data().toString() != title)
                continue;
            const QModelIndex icon = table->tableModel()->index(r, int(ids.indexOf("itemIcon")));
            table->scrollTo(icon);
            QCoreApplication::processEvents();
            const QImage rows = table->viewport()->grab().toImage();
            const QRect cell = table->visualRect(icon);
            const double ratio = rows.devicePixelRatio();
            return rows.copy(QRect(QPointF(cell.topLeft() * ratio).toPoint(), QSizeF(cell.size() * ratio).toSize()));
        }
        return {};
    }
    // The tracks opened on the desk's selection, once they show.
    ZEVTableView* openedTracks()
    {
        EXPECT_TRUE(advanceUntil([&] { return front()->siTracksOpened(); }, 0.1, 3.0)) << "the tracks did not open";
        advance(1);
        return front()->selectionItemTableView();
    }
    // What was written into the drop folder taken by the program, each Object's picture come.
    void takeDropFolder(const QStringList& titles)
    {
        ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }))
            << "the folder's change was not heard";
        advance(1.1);
        advanceUntil(
            [&] {
                for (const QString& t : titles)
                    if (!viewTitled(t))
                        return false;
                return true;
            },
            0.2, 5.0);
        for (const QString& t : titles)
            ASSERT_NE(viewTitled(t), nullptr) << t.toStdString() << " has no icon on the desk";
        advance(2.0);
        space()->selections().deselectAllIcons();
        pump();
    }
};

TEST_F(OwnPictures, AContactWearsItsPhotoInTheTracksAndItsPreviewTellsItsCardUnderIt)
{
    start();
    alerts.clear();
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(kPhoto);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    photo.save(&png, "PNG");
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nN:Lee;Ann;;;\r\nORG:Acme Tools;Research\r\n"
                            "EMAIL;TYPE=INTERNET,WORK:ann@acme.example\r\nTEL;TYPE=CELL:+1 555 0100\r\n"
                            "ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\n"
                            "PHOTO;ENCODING=b;TYPE=PNG:" +
                            png.data().toBase64() + "\r\nEND:VCARD\r\n";
    QMimeData data;
    data.setData("text/vcard", card);
    dropOnCanvas(data, QPoint(400, 300));
    advance(1.0);
    ASSERT_TRUE(advanceUntil([&] { return viewTitled("Ann Lee") != nullptr; }, 0.2, 5.0));
    ZEVItemView* ann = viewTitled("Ann Lee");
    ASSERT_TRUE(advanceUntil([&] { return inked(pictureShownOnWhite(ann), kPhoto) > 500; }, 0.2, 5.0))
        << "the desk shows the contact's photo";
    space()->selections().deselectAllIcons();
    advance(1.0);

    // Selected on the desk: the tracks open on it and show its photo, not the cards' icon.
    clickOn(ann);
    ZEVTableView* tracks = openedTracks();
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->numberOfRows(), 1);
    const QImage cell = iconCell(tracks, "title", "Ann Lee");
    ASSERT_FALSE(cell.isNull()) << "the tracks do not list the contact";
    // The photo fills the row's picture, which is smaller than its cell.
    EXPECT_GT(inked(cell, kPhoto), tracks->iconSize().width() * tracks->iconSize().height() / 2)
        << "the tracks show a contact's icon";

    // Previewed: the photo, and under it the name and what the card holds.
    key(Qt::Key_Space);
    pump();
    ASSERT_TRUE(window()->siPreviewPanelVisible());
    ZEVPreviewWindow* w = window()->preview().window();
    ASSERT_TRUE(pumpUntil([&] { return !w->siLoading(); }));
    const QString facts = w->factsText();
    for (const char* said : {"Ann Lee", "Acme Tools, Research", "ann@acme.example", "work", "+1 555 0100", "cell",
                             "1 Main St", "62701 Springfield IL", "USA"})
        EXPECT_TRUE(facts.contains(QString::fromUtf8(said))) << said << " is not told: " << facts.toStdString();
    EXPECT_FALSE(facts.contains("no file")) << "a contact's card is what its preview shows";
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect picture;
    ASSERT_GT(inked(shot, kPhoto, &picture), 5000) << "the preview does not show the photo";
    // Text is dark ink on the window's light ground: some of it lies under the photo.
    const QImage below = shot.copy(QRect(0, picture.bottom() + 1, shot.width(), shot.height() - picture.bottom() - 1));
    EXPECT_GT(inked(below, QColor(0, 0, 0)), 50) << "the card's facts are not under its photo";
    key(Qt::Key_Escape);
    pump();
    EXPECT_FALSE(window()->siPreviewPanelVisible());
}

TEST_F(OwnPictures, AFolderWithAnIconOfItsOwnWearsItInThePanelsRowsAndInTheTracks)
{
    start();
    alerts.clear();
    const QString drop = home + "/Tallomer";
    QDir(drop).mkpath("Plain");
    QDir(drop).mkpath("Badge");
    {
        QImage mark(40, 40, QImage::Format_RGB32);
        mark.fill(kMark);
        ASSERT_TRUE(mark.save(drop + "/Badge/mark.png"));
    }
    writeFile(drop + "/Badge/.directory", "[Desktop Entry]\nIcon=./mark.png\n");
    QDir(drop).mkpath("Songs");
    writeFile(drop + "/Songs/.directory", "[Desktop Entry]\nIcon=folder-music\n");
    takeDropFolder({"Plain", "Badge", "Songs"});
    ASSERT_GT(inked(pictureShownOnWhite(viewTitled("Badge")), kMark), 500) << "the desk shows its own icon";

    openInspectorFromMenu(kIcons);
    auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    ZEVInspectView* panel = icons ? icons->inspectViewIfBuilt() : nullptr;
    ZEVTableView* rows = panel ? panel->inspectTableView() : nullptr;
    ASSERT_NE(rows, nullptr);
    const QImage badge = iconCell(rows, "item", "Badge");
    const QImage plain = iconCell(rows, "item", "Plain");
    const QImage songs = iconCell(rows, "item", "Songs");
    ASSERT_FALSE(badge.isNull() || plain.isNull() || songs.isNull());
    EXPECT_GT(inked(badge, kMark), rows->iconSize().width() * rows->iconSize().height() / 2)
        << "the row shows a plain folder";
    EXPECT_EQ(inked(plain, kMark), 0);
    EXPECT_GT(differingShare(songs, plain), 0.03) << "a theme's icon named by the folder is not worn";

    // The .directory changed by another program: the row follows.
    writeFile(drop + "/Badge/.directory", "[Desktop Entry]\nName=no icon any more\n");
    rows->viewport()->update();
    pump();
    EXPECT_LT(differingShare(iconCell(rows, "item", "Badge"), plain), 0.01) << "an icon no longer named is still worn";
    writeFile(drop + "/Badge/.directory", "[Desktop Entry]\nIcon=./mark.png\n");

    // Selected on the desk: the tracks wear it too.
    clickOn(viewTitled("Badge"));
    ZEVTableView* tracks = openedTracks();
    ASSERT_NE(tracks, nullptr);
    const QImage listed = iconCell(tracks, "title", "Badge");
    ASSERT_FALSE(listed.isNull()) << "the tracks do not list the folder";
    EXPECT_GT(inked(listed, kMark), tracks->iconSize().width() * tracks->iconSize().height() / 2)
        << "the tracks show a plain folder";
}

} // namespace
} // namespace e2e
