// What the running program hands to other programs: the clipboard after a desk Copy or the
// Object menu's Cut, read back as another program reads it (the bytes under each type), and the
// place Copy Moment writes, read back by the program's own reader.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "engine/KELICurseur.h"
#include "objects/view/ZEVItemView.h"
#include "platform/AppId.h"
#include "platform/sound/Sound.h"
#include "space/ZEVZevpURL.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace e2e {
namespace {

class YourCopiesInOtherPrograms : public E2EWithSound<RecordingSound> {
protected:
    // The lines of a text/uri-list as another program splits them; a failure for a line ended
    // otherwise than by CR LF (RFC 2483) or holding anything but printable ASCII.
    static QList<QByteArray> uriLines(const QByteArray& list)
    {
        QList<QByteArray> lines;
        EXPECT_TRUE(list.endsWith("\r\n")) << list.toStdString();
        for (QByteArray line : list.split('\n')) {
            if (line.isEmpty())
                continue;
            EXPECT_TRUE(line.endsWith('\r')) << "a line ended by LF alone: " << line.toStdString();
            line.chop(line.endsWith('\r') ? 1 : 0);
            for (char c : line)
                EXPECT_TRUE(c > 0x20 && c < 0x7f) << "not escaped: " << line.toStdString();
            lines << line;
        }
        return lines;
    }
    // The Object menu of that view, popped with the right button, and the item of that title
    // chosen with the left one.
    void chooseFromObjectMenu(ZEVItemView* v, const QString& title)
    {
        QTest::mouseClick(canvas(), Qt::RightButton, {}, onScreen(v->itemImageView()->sceneBoundingRect()));
        QMenu* popup = shownPopupMenu();
        ASSERT_NE(popup, nullptr) << "no menu popped";
        QAction* chosen = nullptr;
        for (QAction* a : popup->actions())
            if (a->text() == title && a->isVisible())
                chosen = a;
        ASSERT_NE(chosen, nullptr) << title.toStdString();
        chooseInMenu(popup, chosen);
        advance(0.5);
    }
};

TEST_F(YourCopiesInOtherPrograms, ADeskCopyListsEachFileThereAsAnEscapedUriAndLeavesALostOneOut)
{
    start();
    const QStringList names = {QStringLiteral("a b.txt"), QStringLiteral("caf\u00e9 \u00fc\u20ac.txt"),
                               QStringLiteral("new\nline.txt"), QStringLiteral("hash#q?%20.txt"),
                               QString(200, QLatin1Char('L')) + QStringLiteral(".txt")};
    const QStringList paths = addHomeFiles(names, 1.5);
    ASSERT_EQ(placedObjectsOfType("file").size(), std::size_t(names.size()));
    const QString lost = home + "/hash#q?%20.txt";
    ASSERT_TRUE(QFile::remove(lost));

    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(sound.beeps, 0);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    QStringList offered;
    for (const QByteArray& line : uriLines(copied->data(QStringLiteral("text/uri-list")))) {
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        ASSERT_TRUE(url.isLocalFile()) << line.toStdString();
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile())) << "a dead file offered: " << line.toStdString();
        offered << url.toLocalFile();
    }
    QStringList there = paths;
    there.removeAll(lost);
    offered.sort();
    there.sort();
    EXPECT_EQ(offered, there) << "each file there, by its exact path, and the lost one not at all";
    EXPECT_FALSE(copied->hasFormat(kItemPasteboardType)) << "files travel as files";

    // Every file lost: nothing is offered, the beep says so and the clipboard keeps what it had.
    for (const QString& p : there)
        ASSERT_TRUE(QFile::remove(p));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(sound.beeps, 1);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls().size(), there.size());
}

TEST_F(YourCopiesInOtherPrograms, TheObjectMenusCutOfAFileLostBeepsAndLeavesTheIconOnTheDesk)
{
    start();
    ZEVItemViewForDesks* placed = placeHomeFile(QStringLiteral("gone.txt"));
    ASSERT_NE(placed, nullptr);
    ZEVItemView* v = viewTitled(QStringLiteral("gone.txt"));
    ASSERT_NE(v, nullptr);
    const std::string id = std::to_string(v->item()->idInt());
    ASSERT_EQ(iconLinks(id).size(), 1u);
    const std::string open = iconLinks(id).at(0, 1);
    auto before = std::make_unique<QMimeData>();
    before->setText(QStringLiteral("kept"));
    QGuiApplication::clipboard()->setMimeData(before.release());
    ASSERT_TRUE(QFile::remove(home + "/gone.txt"));

    advance(2.0);
    chooseFromObjectMenu(v, QStringLiteral("Cut"));
    EXPECT_EQ(sound.beeps, 1) << "nothing could be put on the clipboard";
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), QStringLiteral("kept"));
    ASSERT_EQ(iconLinks(id).size(), 1u);
    EXPECT_EQ(iconLinks(id).at(0, 1), open) << "the icon stays: there is nothing to paste it back from";
    EXPECT_NE(nowDesk()->itemViewForItem(v->item()), nullptr);
}

TEST_F(YourCopiesInOtherPrograms, CopyMomentFromTheChannelsMenuIsAPlaceTheProgramReadsBackToTheSameMoment)
{
    start();
    const std::vector<KELI*> items = placeHomeFiles({QStringLiteral("here.txt")});
    ASSERT_EQ(items.size(), 1u);
    moveSearchTo(space()->nowCurseur()->now() - 3 * 3600.0);
    const double then = space()->searchCurseur()->now();

    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QStringLiteral("Copy Moment"));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const QString place = copied->text();
    ASSERT_TRUE(place.startsWith(QStringLiteral("zevp://local/2000018?c=search&m=0"))) << place.toStdString();
    // Nothing in it another program's URL parser could split otherwise.
    for (QChar c : place)
        EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7f) << place.toStdString();
    EXPECT_TRUE(QUrl(place, QUrl::StrictMode).isValid()) << place.toStdString();
    const std::vector<ZEVItemPB> records = ZEVItemPB::unarchive(copied->data(kItemPasteboardType));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].itemUid(), place);
    EXPECT_EQ(records[0].itemType(), QStringLiteral("zevp"));

    const ZEVZevpReading read = ZEVZevpRead(place);
    ASSERT_FALSE(read.refused) << read.error.toStdString();
    EXPECT_EQ(read.channelInt, KELId(2000018));
    EXPECT_EQ(read.c, QStringLiteral("search"));
    ASSERT_TRUE(read.cursor.has_value());
    EXPECT_NEAR(read.cursor->con, then, 0.01);

    // Moved away, then the place opened again: the Search cursor is back at the same moment.
    ZEVRulerViewerServices* ruler = space()->rulerViewer();
    ASSERT_TRUE(ruler->userInitieDeplacementCurseur());
    ruler->userPlaceCurseurEtRulerOffset(2 * 3600.0);
    ruler->userTermineDeplacementCurseur();
    ASSERT_GT(space()->searchCurseur()->now() - then, 3600.0);
    const ZEVZevpOpening opened = space()->openZevpURL(place);
    EXPECT_FALSE(opened.refused);
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
    EXPECT_NEAR(space()->searchCurseur()->now(), then, 0.01);
}

} // namespace
} // namespace e2e
