// Files that other programs change while the program shows them: an Object's file deleted and
// another's renamed into its name, a file replaced by a folder of its name, a file renamed in
// place, a previewed file that goes away.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/NoFileWatches.h"

#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "engine/KELICurseur.h"
#include "objects/view/ZEVItemView.h"
#include "ruler/ZEVRulerViewer.h"
#include "space/ZEVSpacePreview.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QFileSystemWatcher>
#include <QGraphicsView>
#include <QProcess>
#include <QImage>
#include <QTest>

#include <cstdio>

namespace e2e {
namespace {

class FilesChangedElsewhere : public E2E {
protected:
    QString pngAt(const QString& path, QColor colour, QSize size = QSize(300, 200))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }
    std::vector<ZEVItemView*> placeFiles(const QStringList& paths)
    {
        addFiles(paths, 1.5);
        pump();
        std::vector<ZEVItemView*> views;
        for (const QString& p : paths)
            views.push_back(viewTitled(QFileInfo(p).fileName()));
        return views;
    }
    static QColor centreOf(const ZEVItemView* v)
    {
        const QImage& i = v->itemImageView()->image();
        return i.isNull() ? QColor() : i.pixelColor(i.width() / 2, i.height() / 2);
    }
    // The user worked in another program and comes back.
    static void backFromAnotherProgram()
    {
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    }
    // A picture previewed, then saved anew, written over and deleted by another program.
    void previewFollowsItsPicture()
    {
        start();
        const QString sea = pngAt(home + "/sea.png", Qt::blue, QSize(400, 200));
        const auto views = placeFiles({sea});
        ASSERT_NE(views[0], nullptr);
        ZEVPreviewWindow* shown = previewPicture(views[0], Qt::blue);
        ASSERT_NE(shown, nullptr);
        const auto previewCentre = [&] { return previewMiddle(shown); };

        // Saved anew by a painting program, the preview still open beside it: a new file renamed over.
        pngAt(home + "/.sea.png.new", Qt::red, QSize(400, 200));
        ASSERT_EQ(::rename(QFile::encodeName(home + "/.sea.png.new").constData(), QFile::encodeName(sea).constData()), 0);
        EXPECT_TRUE(advanceUntil([&] { return previewCentre() == QColor(Qt::red); }, 0.1, 5.0)) << "the new picture";

        // Written over in place.
        QImage green(400, 200, QImage::Format_RGB32);
        green.fill(Qt::green);
        QFile same(sea);
        ASSERT_TRUE(same.open(QIODevice::WriteOnly | QIODevice::Truncate) && green.save(&same, "PNG"));
        same.close();
        EXPECT_TRUE(advanceUntil([&] { return previewCentre() == QColor(Qt::green); }, 0.1, 5.0)) << "the picture written over";

        // Deleted: the picture goes and the window says so.
        ASSERT_TRUE(QFile::remove(sea));
        EXPECT_TRUE(advanceUntil([&] { return shown->shown() == ZEVPreviewWindow::Shown::Facts; }, 0.1, 5.0));
        EXPECT_TRUE(shown->factsText().contains("cannot be found")) << shown->factsText().toStdString();
        EXPECT_NE(previewCentre(), QColor(Qt::green));
        EXPECT_TRUE(window()->siPreviewPanelVisible());
    }
    long long optionsInStore(const KELI* item) const
    {
        const Rows r = sql(database(), "SELECT BASE FROM ZEVLETS WHERE ZEVLET_ID = " + std::to_string(item->idInt()));
        return r.empty() ? -1 : std::stoll(r.at(0, 0));
    }
    static QString recordedPath(KELI* item)
    {
        return ZEVItemDataChannels::ItemDataOrCurrentForChannelInt(item->channelInt()).recordedFilePathForItem(item);
    }
};

TEST_F(FilesChangedElsewhere, AFileDeletedAndAnothersRenamedIntoItsNameLeavesEachObjectItsOwnFile)
{
    start();
    const QString first = pngAt(home + "/first.png", Qt::red);
    const QString second = pngAt(home + "/second.png", Qt::blue);
    const auto views = placeFiles({first, second});
    ASSERT_NE(views[0], nullptr);
    ASSERT_NE(views[1], nullptr);
    ASSERT_TRUE(advanceUntil([&] { return centreOf(views[0]) == QColor(Qt::red) && centreOf(views[1]) == QColor(Qt::blue); },
                             0.1, 5.0));

    // In a file manager: the first file deleted, the second given its name.
    ASSERT_TRUE(QFile::remove(first));
    ASSERT_TRUE(QFile::rename(second, first));
    backFromAnotherProgram();

    EXPECT_TRUE(advanceUntil([&] { return views[0]->stickerName() == "ZEVItemStickerNotFound"; }, 0.1, 5.0))
        << "the first Object's file is gone";
    EXPECT_NE(centreOf(views[0]), QColor(Qt::blue)) << "it does not show the second's picture";
    EXPECT_TRUE(advanceUntil([&] { return (optionsInStore(views[0]->item()) & 0x4) == 0x4; }, 0.1, 5.0))
        << "not found, in the store";
    EXPECT_EQ(views[1]->stickerName(), "");
    EXPECT_EQ(centreOf(views[1]), QColor(Qt::blue));
    EXPECT_EQ(optionsInStore(views[1]->item()) & 0x4, 0);
    EXPECT_EQ(recordedPath(views[1]->item()), first) << "the second Object follows its file to its new name";
    // Looked at again, each keeps to its own.
    backFromAnotherProgram();
    advance(1.0);
    EXPECT_EQ(views[0]->stickerName(), "ZEVItemStickerNotFound");
    EXPECT_EQ(recordedPath(views[1]->item()), first);
}

TEST_F(FilesChangedElsewhere, TheSameDoneWhileTheProgramDidNotRunIsSortedOutAtTheNextStart)
{
    start();
    const QString first = pngAt(home + "/first.png", Qt::red);
    const QString second = pngAt(home + "/second.png", Qt::blue);
    const auto before = placeFiles({first, second});
    ASSERT_NE(before[0], nullptr);
    ASSERT_NE(before[1], nullptr);
    const KELId firstItem = before[0]->item()->idInt();
    quit();

    ASSERT_TRUE(QFile::remove(first));
    ASSERT_TRUE(QFile::rename(second, first));
    start();
    ZEVItemView* firstView = viewTitled("first.png");
    ZEVItemView* secondView = viewTitled("second.png");
    ASSERT_NE(firstView, nullptr);
    ASSERT_NE(secondView, nullptr);
    ASSERT_EQ(firstView->item()->idInt(), firstItem);
    EXPECT_TRUE(advanceUntil([&] { return centreOf(secondView) == QColor(Qt::blue); }, 0.1, 5.0));
    EXPECT_TRUE(advanceUntil([&] { return firstView->stickerName() == "ZEVItemStickerNotFound"; }, 0.1, 5.0))
        << "the first Object took the second's file";
    EXPECT_NE(centreOf(firstView), QColor(Qt::blue));
    EXPECT_TRUE(advanceUntil([&] { return (optionsInStore(firstView->item()) & 0x4) == 0x4; }, 0.1, 5.0));
    EXPECT_EQ(recordedPath(secondView->item()), first);
    EXPECT_EQ(recordedPath(firstView->item()), first) << "the first's record is left as it was, to be found again";
}

TEST_F(FilesChangedElsewhere, AFileReplacedByAFolderOfItsNameIsMissingAndOneSavedAnewIsShownAnew)
{
    start();
    const QString photo = pngAt(home + "/photo.png", Qt::green);
    const QString sketch = pngAt(home + "/sketch.png", Qt::yellow);
    const auto views = placeFiles({photo, sketch});
    ASSERT_NE(views[0], nullptr);
    ASSERT_NE(views[1], nullptr);
    ASSERT_TRUE(advanceUntil(
        [&] { return centreOf(views[0]) == QColor(Qt::green) && centreOf(views[1]) == QColor(Qt::yellow); }, 0.1, 5.0));

    // A folder takes the photo's name; the sketch is saved as painters save: a new file renamed
    // over the old one.
    ASSERT_TRUE(QFile::remove(photo));
    ASSERT_TRUE(QDir().mkdir(photo));
    pngAt(home + "/.sketch.png.new", Qt::magenta);
    ASSERT_EQ(::rename(QFile::encodeName(home + "/.sketch.png.new").constData(), QFile::encodeName(sketch).constData()), 0);
    backFromAnotherProgram();

    EXPECT_TRUE(advanceUntil([&] { return views[0]->stickerName() == "ZEVItemStickerNotFound"; }, 0.1, 5.0))
        << "a folder is no new version of the photo";
    EXPECT_TRUE(advanceUntil([&] { return (optionsInStore(views[0]->item()) & 0x4) == 0x4; }, 0.1, 5.0));
    EXPECT_EQ(centreOf(views[0]), QColor(Qt::green)) << "the folder's icon does not stand for the photo";
    EXPECT_TRUE(advanceUntil([&] { return centreOf(views[1]) == QColor(Qt::magenta); }, 0.1, 5.0))
        << "the sketch saved anew shows its new picture";
    EXPECT_EQ(views[1]->stickerName(), "");
    EXPECT_EQ(recordedPath(views[1]->item()), sketch);
}

TEST_F(FilesChangedElsewhere, ThePreviewFollowsItsPictureSavedAnewAndSaysWhenItIsGone)
{
    previewFollowsItsPicture();
}

// With the system's watches all taken, the preview looks at its picture every few seconds instead.
TEST_F(FilesChangedElsewhere, WithTheSystemsFileWatchesAllTakenThePreviewStillFollowsItsPicture)
{
    if (whereNoFileWatchCanBeHad())
        previewFollowsItsPicture();
}

// Set in the test program started again where no file watch can be had.
constexpr char kFilesChangedNoWatches[] = "TALLOMER_E2E_NO_FILE_WATCHES";

// A machine whose inotify watches are all taken is made for the test alone: the test program runs
// this test again in a user namespace of its own, whose limit of watches is 0.
TEST_F(FilesChangedElsewhere, WithTheSystemsFileWatchesAllTakenAFileSavedIntoTheDropFolderStillBecomesAnObject)
{
    if (!qEnvironmentVariableIsSet(kFilesChangedNoWatches)) {
        QProcess inside;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFilesChangedNoWatches), QStringLiteral("1"));
        inside.setProcessEnvironment(env);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                                 "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        inside.start(QStringLiteral("unshare"),
                     {QStringLiteral("-Ur"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("echo 0 > /proc/sys/user/max_inotify_watches || exit 77; exec \"$0\" \"$@\""),
                      QCoreApplication::applicationFilePath(), q("--gtest_filter=" + name)});
        if (!inside.waitForStarted(test::kWaitMilliseconds))
            GTEST_SKIP() << "unshare cannot be run";
        ASSERT_TRUE(inside.waitForFinished(4 * test::kWaitMilliseconds)) << "the test never ended where no watch is had";
        const QByteArray said = inside.readAll();
        if (inside.exitCode() == 77 || said.contains("unshare failed"))
            GTEST_SKIP() << "no user namespace of the test's own: " << said.toStdString();
        EXPECT_EQ(inside.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
        return;
    }
    QFileSystemWatcher probe;
    ASSERT_FALSE(probe.addPath(home)) << "watches can still be had here";
    start();
    const QString dropFolder = home + "/Tallomer";
    ASSERT_TRUE(QFileInfo(dropFolder).isDir());
    EXPECT_EQ(log.count("cannot be watched"), 1u) << "said once, not silently";

    // Saved from a browser while the program shows its window, never left: a few seconds later
    // it is on the desk.
    writeFile(dropFolder + "/ticket.pdf", "%PDF-1.4 a ticket");
    EXPECT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 1; }, 0.25,
                             6.0))
        << "the new file becomes an Object without the program coming back";
    EXPECT_NE(viewTitled("ticket.pdf"), nullptr);
    EXPECT_EQ(log.count("cannot be watched"), 1u);
}

// The drop folder replaced by a file of its name: the log says so, not that the system's watches
// ran out, and nothing is looked at every few seconds; the folder made again is watched again,
// and a file saved into it becomes an Object.
TEST_F(FilesChangedElsewhere, ADropFolderReplacedByAFileIsSaidToBeNoFolderAndWatchedAgainWhenItComesBack)
{
    start();
    const QString dropFolder = home + "/Tallomer";
    ASSERT_TRUE(QFileInfo(dropFolder).isDir());
    ASSERT_TRUE(QDir(dropFolder).removeRecursively());
    writeFile(dropFolder, "a file saved over the folder");
    EXPECT_TRUE(advanceUntil([&] { return log.count("is not a folder") == 1; }, 0.25, 6.0))
        << "the log does not say the drop folder is no folder";
    advance(10.0);
    EXPECT_EQ(log.count("cannot be watched"), 0u) << "taken for a want of watches";
    EXPECT_EQ(log.count("is not a folder"), 1u) << "said once";

    ASSERT_TRUE(QFile::remove(dropFolder));
    ASSERT_TRUE(QDir().mkpath(dropFolder));
    advance(2.0);
    writeFile(dropFolder + "/ticket.pdf", "%PDF-1.4 a ticket");
    EXPECT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 1; }, 0.25, 6.0))
        << "a file saved into the folder made again does not become an Object";
    EXPECT_NE(viewTitled("ticket.pdf"), nullptr);
    EXPECT_EQ(log.count("cannot be watched"), 0u);
}

TEST_F(FilesChangedElsewhere, APictureSavedAnewWhileTheSearchDeskShowsIsShownAnewOnTheNowDeskToo)
{
    start();
    const QString sea = pngAt(home + "/sea.png", Qt::blue, QSize(400, 200));
    const auto views = placeFiles({sea});
    ASSERT_NE(views[0], nullptr);
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(space()->rulerViewer());
    ASSERT_NE(ruler, nullptr);
    ruler->userChangeActifCurseur(space()->searchCurseur());
    advance(2);
    auto* onSearch = dynamic_cast<ZEVItemView*>(desk(space()->searchCurseur())->itemViewForItem(views[0]->item()));
    ASSERT_NE(onSearch, nullptr);
    ASSERT_TRUE(advanceUntil([&] { return centreOf(onSearch) == QColor(Qt::blue); }, 0.1, 5.0));

    pngAt(home + "/.sea.png.new", Qt::red, QSize(400, 200));
    ASSERT_EQ(::rename(QFile::encodeName(home + "/.sea.png.new").constData(), QFile::encodeName(sea).constData()), 0);
    backFromAnotherProgram();
    EXPECT_TRUE(advanceUntil([&] { return centreOf(onSearch) == QColor(Qt::red); }, 0.1, 5.0));

    // Back on the Now desk, without leaving the program.
    ruler->userChangeActifCurseur(space()->nowCurseur());
    EXPECT_TRUE(advanceUntil([&] { return centreOf(views[0]) == QColor(Qt::red); }, 0.1, 5.0))
        << "the Now desk still shows the picture of before";
}

} // namespace
} // namespace e2e
