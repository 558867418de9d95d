// Files that another program renames, moves or deletes while the program shows their Objects:
// Move to… and Copy to… asked for an Object whose file went since the menus were last brought up
// to date, and a previewed picture renamed in a file manager.

#include "tests/e2e/E2EFixture.h"

#include "app/widgets/ZEVFilePanel.h"
#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemOptions.h"
#include "inspectors/ZEVTransferQueue.h"
#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "space/ZEVSpaceWindow.h"
#include "tests/support/LocalHttpServer.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <utility>

namespace e2e {
namespace {

class WorldFilesGone : public E2E {
protected:
    // The Objects selected on the desk, then a command's keys typed, the folder panel (if it
    // shows) answered with `folder`; back once no copy or move runs.
    void typedOnSelection(const std::vector<KELI*>& items, Qt::Key k, const QString& folder)
    {
        space()->selections().selectIconForItemSet({items.begin(), items.end()}, nullptr);
        pump();
        panelFolder_ = folder;
        key(k, Qt::ControlModifier);
        EXPECT_TRUE(pumpUntil([&] {
            advance(0.1);
            return ZEVTransferQueue::shared().running() == 0;
        }));
        advance(0.5);
    }
    bool panelShown() const { return panelFolder_.isEmpty(); }
    // An item of the Object menu's Handle Objects submenu, the menu opened with a right click on
    // the Object's picture and the submenu by resting on it; false when it could not be chosen.
    bool chooseHandleItem(ZEVItemView* v, ZEVItemMenuSlot slot)
    {
        const QPoint p = onScreen(v->itemImageView()->sceneBoundingRect());
        QTest::mouseMove(canvas(), p);
        QTest::mouseClick(canvas(), Qt::RightButton, {}, p);
        QMenu* popup = shownPopupMenu();
        ZEVItemMenu* menu = space()->itemViewerForCurseur(space()->nowCurseur())->itemMenu();
        QAction* holder = menu ? menu->action(ZEVItemMenuSlot::HandleObjects) : nullptr;
        if (!popup || !holder || !holder->menu())
            return false;
        QTest::mouseMove(popup, popup->actionGeometry(holder).center());
        popup->setActiveAction(holder);
        pump();
        QAction* a = menu->action(slot);
        if (!holder->menu()->isVisible() || !a || !a->isEnabled())
            return false;
        chooseInMenu(holder->menu(), a);
        advance(0.5);
        return true;
    }
    QString panelFolder_;
    ScopedFilePanelAnswerer panel_{[this](const ZEVFilePanelRequest&) { return std::exchange(panelFolder_, QString()); }};
};

TEST_F(WorldFilesGone, MoveOrCopyToOfAnObjectWhoseFileWentSaysSoInsteadOfAskingAFolderForNothing)
{
    start();
    const QString out = home + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    const QString gonePath = writeFile(home + "/gone.txt", "gone");
    const QString herePath = writeFile(home + "/here.txt", "here");
    KELI* gone = objectOf(gonePath);
    KELI* here = objectOf(herePath);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(here, nullptr);
    // Deleted in a file manager while the window stays open and its menus offer the commands.
    ASSERT_TRUE(QFile::remove(gonePath));
    alerts.clear();

    for (const auto& [k, said] : {std::pair{Qt::Key_S, "\u201cgone.txt\u201d cannot be moved."},
                                  std::pair{Qt::Key_K, "\u201cgone.txt\u201d cannot be copied."}}) {
        typedOnSelection({gone}, k, out);
        EXPECT_FALSE(panelShown()) << said << ": no folder is asked for a file that is not there";
        ASSERT_EQ(alerts.size(), 1u) << said;
        EXPECT_EQ(alerts[0].message.toStdString(), said);
        EXPECT_TRUE(alerts[0].informative.contains("no longer where it was")) << alerts[0].informative.toStdString();
        alerts.clear();
        panelFolder_.clear();
    }

    // Both chosen: the one whose file is there is copied, the other named.
    typedOnSelection({gone, here}, Qt::Key_K, out);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(QFileInfo::exists(out + "/here.txt"));
    EXPECT_EQ(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"here.txt"});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.toStdString(), "\u201cgone.txt\u201d cannot be copied.");
    EXPECT_TRUE(QFileInfo::exists(herePath)) << "a copy leaves its source";
}

// A web Object whose page never came (the server had none) has no file to move or copy: its menu's
// Move to… and Copy to… say so instead of asking for a folder that would receive nothing.
TEST_F(WorldFilesGone, MoveOrCopyToOfAWebObjectWhosePageNeverCameSaysSoInsteadOfAskingAFolder)
{
    start();
    tallomer::test::LocalHttpServer server; // every path missing
    const QString out = home + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    pasteWebAddress(server.url("/gone/page.html"));
    ZEVItemView* web = nullptr;
    ASSERT_TRUE(advanceUntil(
        [&] {
            web = viewTitled(QStringLiteral("page.html"));
            return web && siItemOption(web->item(), ZEVOPTION_ERROR);
        },
        0.1, 10.0))
        << "the download did not fail";
    alerts.clear();

    for (const auto& [slot, said] : {std::pair{ZEVItemMenuSlot::MoveTo, "\u201cpage.html\u201d cannot be moved."},
                                     std::pair{ZEVItemMenuSlot::CopyTo, "\u201cpage.html\u201d cannot be copied."}}) {
        panelFolder_ = out;
        ASSERT_TRUE(chooseHandleItem(web, slot)) << said;
        EXPECT_FALSE(panelShown()) << said << ": no folder is asked for a page that never came";
        ASSERT_EQ(alerts.size(), 1u) << said;
        EXPECT_EQ(alerts[0].message.toStdString(), said);
        EXPECT_EQ(alerts[0].informative,
                  QStringLiteral("Its web page was never downloaded, so there is no copy of it to take."));
        alerts.clear();
    }
    EXPECT_TRUE(QDir(out).isEmpty());
}

TEST_F(WorldFilesGone, APreviewedPictureRenamedElsewhereStaysShownUnderItsNewName)
{
    start();
    const QString sea = home + "/sea.png";
    const QString ocean = home + "/ocean.png";
    const auto picture = [](const QString& path, QColor colour) {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(colour);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && image.save(&file, "PNG");
    };
    ASSERT_TRUE(picture(sea, Qt::blue));
    addFiles({sea}, 1.5);
    pump();
    ZEVItemView* view = viewTitled("sea.png");
    ASSERT_NE(view, nullptr);
    ZEVPreviewWindow* shown = previewPicture(view, Qt::blue);
    ASSERT_NE(shown, nullptr);
    const auto previewCentre = [&] { return previewMiddle(shown); };

    // Renamed in a file manager beside the open preview, then painted over under its new name.
    ASSERT_TRUE(QFile::rename(sea, ocean));
    EXPECT_TRUE(advanceUntil([&] { return !shown->siLoading() && shown->shown() == ZEVPreviewWindow::Shown::Image &&
                                          previewCentre() == QColor(Qt::blue); },
                             0.1, 5.0));
    advance(1.0);
    EXPECT_FALSE(shown->factsText().contains("cannot be found")) << shown->factsText().toStdString();
    ASSERT_TRUE(picture(ocean, Qt::red));
    EXPECT_TRUE(advanceUntil([&] { return previewCentre() == QColor(Qt::red); }, 0.1, 5.0))
        << "the preview follows the file under its new name: " << shown->factsText().toStdString();
    EXPECT_EQ(shown->shown(), ZEVPreviewWindow::Shown::Image);
    EXPECT_EQ(ZEVItemDataChannels::ItemDataOrCurrentForChannelInt(view->item()->channelInt()).recordedFilePathForItem(view->item()),
              ocean);
}

} // namespace
} // namespace e2e
