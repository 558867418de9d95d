// Files that are not ordinary ones, met by the program's own acts: a sparse disk image, a log
// still being written and a file of /proc copied with Object ▸ Handle ▸ Copy to…; links that
// lead nowhere dropped on the desk; a file of /proc previewed; disk images named .pdf given icons;
// a pipe and a device chosen in the Add Documents panel.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemOptions.h"
#include "app/space/KELSpaceAdd.h"
#include "desk/viewer/ZEVCollectViewer.h"
#include "front/ZEVFrontPanels.h"
#include "inspectors/ZEVTransferQueue.h"
#include "objects/view/ZEVItemView.h"
#include "objects/view/ZEVItemImageView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QGraphicsView>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <QThread>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

constexpr int kSpecialHandleMenu = 4333;
constexpr long kSpecialCopyTo = 23;

class SpecialFiles : public E2E {
protected:
    // The Object selected, then Object ▸ Handle ▸ Copy to… chosen with the mouse, the folder panel
    // answered with `folder`; back once the copy is no longer running, or after the longest wait.
    void copyTo(KELI* item, const QString& folder)
    {
        space()->selections().selectIconForItemSet({item}, nullptr);
        pump();
        panelFolder_ = folder;
        QMenu* object = openMenu(KELMainMenu::kMenuObject);
        ASSERT_NE(object, nullptr);
        QMenu* handle = adapter()->mainMenu()->menuWithTag(kSpecialHandleMenu);
        ASSERT_NE(handle, nullptr);
        QTest::mouseClick(object, Qt::LeftButton, {}, object->actionGeometry(handle->menuAction()).center());
        ASSERT_TRUE(pumpUntil([handle] { return handle->isVisible(); })) << "the Handle submenu opens";
        QAction* copy = adapter()->mainMenu()->item(kSpecialHandleMenu, kSpecialCopyTo);
        ASSERT_TRUE(copy && copy->isEnabled());
        QTest::mouseClick(handle, Qt::LeftButton, {}, handle->actionGeometry(copy).center());
        EXPECT_TRUE(panelFolder_.isEmpty()) << "the folder panel was never shown";
        EXPECT_TRUE(pumpUntil([&] {
            advance(0.1);
            return ZEVTransferQueue::shared().running() == 0 && !(itemOptions(item) & ZEVOPTION_COPYING);
        })) << "the copy never ended";
        advance(0.5);
    }
    QString panelFolder_;
    ScopedFilePanelAnswerer panel_{[this](const ZEVFilePanelRequest&) { return std::exchange(panelFolder_, QString()); }};
};

QByteArray specialBytesAt(const QString& path, qint64 at, int length)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(at))
        return {};
    return f.read(length);
}

// A disk image of gigabytes that holds a few bytes: its copy holds the same bytes at the same
// places and takes no more room on the disk than the original does, rather than gigabytes of zeros.
TEST_F(SpecialFiles, ACopyOfASparseFileKeepsItsBytesAndTakesNoMoreRoomThanTheOriginal)
{
    start();
    const QString image = home + "/disk.img";
    const qint64 size = qint64(4) << 30;
    writeFile(image, "head");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.resize(size) && f.seek(size - 4) && f.write("tail") == 4);
    }
    KELI* item = objectOf(image);
    ASSERT_NE(item, nullptr);
    QDir().mkpath(home + "/copies");
    alerts.clear();
    copyTo(item, home + "/copies");
    const QString copy = home + "/copies/disk.img";
    ASSERT_TRUE(QFileInfo::exists(copy)) << "nothing was copied";
    EXPECT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    EXPECT_EQ(QFileInfo(copy).size(), size);
    EXPECT_EQ(specialBytesAt(copy, 0, 4), "head");
    EXPECT_EQ(specialBytesAt(copy, size - 4, 4), "tail");
    EXPECT_EQ(specialBytesAt(copy, size / 2, 4), QByteArray(4, '\0'));
    struct stat original {}, copied {};
    ASSERT_EQ(::stat(QFile::encodeName(image).constData(), &original), 0);
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &copied), 0);
    EXPECT_LE(copied.st_blocks, original.st_blocks + 64) << "the copy took " << copied.st_blocks * 512 << " bytes";
    EXPECT_EQ(ZEVItemData::Current().recordedFilePathForItem(item), copy) << "the Object follows its copy";
}

// A log another program writes to all the while: the copy is the log as it was when the copy
// began, made in a bounded time, instead of being read for as long as it grows or refused as
// damaged.
TEST_F(SpecialFiles, ACopyOfALogBeingWrittenIsTheLogAsItWasWhenTheCopyBegan)
{
    start();
    const QString log = home + "/app.log";
    writeFile(log, QByteArray(1 << 20, 'a'));
    KELI* item = objectOf(log);
    ASSERT_NE(item, nullptr);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        QFile f(log);
        if (!f.open(QIODevice::Append))
            return;
        // Bounded, so that a copy that reads as long as the log grows still ends.
        const QByteArray line(64 * 1024, 'b');
        for (int i = 0; i < 4096 && !stop.load(); ++i)
            f.write(line), f.flush();
    });
    QDir().mkpath(home + "/copies");
    alerts.clear();
    copyTo(item, home + "/copies");
    stop = true;
    writer.join();
    const QString copy = home + "/copies/app.log";
    ASSERT_TRUE(QFileInfo::exists(copy)) << (alerts.empty() ? std::string("no word")
                                                             : alerts.front().informative.toStdString());
    EXPECT_TRUE(alerts.empty());
    const qint64 copied = QFileInfo(copy).size();
    EXPECT_GE(copied, 1 << 20);
    EXPECT_LT(copied, QFileInfo(log).size() + 1);
    EXPECT_EQ(specialBytesAt(copy, 0, int(copied)), specialBytesAt(log, 0, int(copied)));
}

// A file of /proc says it is empty and is made up as it is read: Copy to… refuses it in a sentence
// that says so, and leaves nothing in the folder.
TEST_F(SpecialFiles, ACopyOfAFileOfProcIsRefusedInASentenceAndLeavesNothing)
{
    start();
    KELI* item = objectOf(QStringLiteral("/proc/self/status"));
    ASSERT_NE(item, nullptr);
    QDir().mkpath(home + "/copies");
    alerts.clear();
    copyTo(item, home + "/copies");
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0)) << "the refused copy was not told";
    EXPECT_EQ(alerts[0].informative.split(u'\n').value(0).toStdString(),
              QStringLiteral("\u201cstatus\u201d could not be copied to %1. It is a file the system makes up as it is "
                             "read (as those of /proc), with nothing stored to copy.")
                  .arg(home + "/copies")
                  .toStdString());
    EXPECT_TRUE(QDir(home + "/copies").entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// Links dropped on the desk that lead nowhere, one to a file since deleted and two that lead to
// each other, with a plain file: the file lands, and the alert says of each link what it is and
// why it cannot be taken, rather than that it was moved away; the links stay where they are.
TEST_F(SpecialFiles, LinksDroppedThatLeadNowhereAreToldForWhatTheyAre)
{
    start();
    const QString plain = writeFile(home + "/kept.txt", "kept");
    const QString broken = home + "/photo.jpg", first = home + "/first.lnk", second = home + "/second.lnk";
    ASSERT_TRUE(QFile::link(home + "/deleted.jpg", broken));
    ASSERT_TRUE(QFile::link(second, first));
    ASSERT_TRUE(QFile::link(first, second));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(broken), QUrl::fromLocalFile(first), QUrl::fromLocalFile(plain)});
    alerts.clear();
    dragAndDrop(data, QPoint(300, 300), Qt::CopyAction);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0)) << "the links were not told";
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "kept.txt");
    EXPECT_EQ(alerts[0].message.toStdString(), "Not everything was added.");
    EXPECT_EQ(alerts[0].informative.split(u'\n'),
              (QStringList{QStringLiteral("\u201cphoto.jpg\u201d is a link to %1, which cannot be reached (No such file "
                                          "or directory): it stays where it is.")
                               .arg(home + "/deleted.jpg"),
                           QStringLiteral("\u201cfirst.lnk\u201d is a link to %1, which cannot be reached (Too many "
                                          "levels of symbolic links): it stays where it is.")
                               .arg(second)}))
        << alerts[0].informative.toStdString();
    for (const QString& link : {broken, first, second})
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
}
// A file of /proc says it has 0 bytes whatever it holds: its preview (a click on its icon, then
// the space bar) says it cannot be shown, not that it is empty, and gives no size.
TEST_F(SpecialFiles, APreviewOfAFileOfProcDoesNotCallItEmpty)
{
    start();
    KELI* item = objectOf(QStringLiteral("/proc/self/status"));
    ASSERT_NE(item, nullptr);
    ZEVItemView* v = viewTitled(QStringLiteral("status"));
    ASSERT_NE(v, nullptr);
    auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
    advance(1);
    key(Qt::Key_Space);
    ZEVPreviewWindow* w = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        w = window()->preview().window();
        return w && window()->siPreviewPanelVisible() && !w->siLoading();
    })) << "the preview never showed";
    EXPECT_EQ(w->shown(), ZEVPreviewWindow::Shown::Facts);
    const std::string facts = w->factsText().toStdString();
    EXPECT_NE(facts.find("The file cannot be shown."), std::string::npos) << facts;
    EXPECT_EQ(facts.find("empty"), std::string::npos) << facts;
    EXPECT_EQ(facts.find("Size"), std::string::npos) << facts;
}
// Disk images of 20 GB named .pdf, each holding only a PDF's first line, dropped with a picture:
// one for every picture worker and one more. Each is too large to be a document worth drawing and
// is never opened for its picture; opened, each held a worker for minutes reading every byte in
// search of its pages, and the picture's icon waited behind them. Should the program still hold
// one open after a while, the images are cut to their first line so that the test ends, and fails.
TEST_F(SpecialFiles, HugeDamagedPdfsAreNotReadForTheirPictures)
{
    start();
    QStringList images;
    QList<QUrl> dropped;
    for (int i = 0; i <= QThread::idealThreadCount(); ++i) {
        images << home + QStringLiteral("/image-%1.pdf").arg(i);
        writeFile(images.last(), "%PDF-1.4\n");
        ASSERT_TRUE(QFile::resize(images.last(), qint64(20) << 30));
        dropped << QUrl::fromLocalFile(images.last());
    }
    QImage blue(40, 40, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(home + "/blue.png"));
    dropped << QUrl::fromLocalFile(home + "/blue.png");

    std::mutex m;
    std::condition_variable cv;
    bool done = false, held = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(15), [&] { return done; }))
            return;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            held = held || images.contains(fd.symLinkTarget());
        for (const QString& image : images)
            QFile::resize(image, 9);
    });
    QMimeData data;
    data.setUrls(dropped);
    dragAndDrop(data, QPoint(300, 300), Qt::CopyAction);
    advance(0.5);
    ZEVItemView* picture = viewTitled(QStringLiteral("blue.png"));
    const bool shown = picture && pumpUntil([&] {
        const QImage icon = picture->itemImageView()->image();
        const QColor c = icon.isNull() ? QColor() : icon.pixelColor(icon.width() / 2, icon.height() / 2);
        return c.blue() > 200 && c.red() < 60 && c.green() < 60;
    });
    {
        const std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    EXPECT_FALSE(held) << "a picture worker was still reading a disk image named .pdf";
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(shown) << "the picture's icon never showed it";
    for (const QString& image : images)
        EXPECT_EQ(QFileInfo(image).size(), qint64(20) << 30) << "the image is left as it was";
}
// Object ▸ Add Documents… with a named pipe and a link to /dev/zero typed into its panel beside a
// plain file: the grid shows the file alone and places it, and an alert names the two left where
// they are, as a drop or an import of them does; before, each became an Object of a pipe or a device.
TEST_F(SpecialFiles, APipeOrADeviceChosenToAddIsNamedAndLeftWhereItIs)
{
    start();
    const QString folder = home + "/chosen";
    const QString plain = writeFile(folder + "/plain.txt", "plain");
    const QString pipe = folder + "/pipe.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + "/zero.bin"));
    alerts.clear();
    chooseMenuItemTitled(KELMainMenu::kMenuObject, QStringLiteral("Add Documents\u2026"));
    pump();
    ZEVFrontAddPanel* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<ZEVFrontAddPanel*>(w); p && p->isVisible())
            panel = p;
    ASSERT_NE(panel, nullptr) << "the Add Documents panel never showed";
    panel->setDirectory(folder);
    auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    typed->setText(QStringLiteral("\"pipe.txt\" \"plain.txt\" \"zero.bin\""));
    QTest::keyClick(typed, Qt::Key_Return);
    advance(0.2);
    ZEVCollectViewer& grid = collectViewerOf(*space());
    ASSERT_TRUE(grid.siShown()) << "the plain file was not offered";
    EXPECT_EQ(grid.grid()->columns() * grid.grid()->rows(), 1u) << "the grid holds the plain file alone";
    QTest::keyClick(grid.scrollView(), Qt::Key_Return);
    advance(0.2);
    const Rows placed = placedObjectsOfType("file");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.at(0, 1), "plain.txt");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.toStdString(), "Not everything was added.");
    EXPECT_EQ(alerts[0].informative.split(u'\n'),
              (QStringList{QStringLiteral("\u201cpipe.txt\u201d is neither a file nor a folder (a pipe, a socket or a "
                                          "device): it stays where it is."),
                           QStringLiteral("\u201czero.bin\u201d is neither a file nor a folder (a pipe, a socket or a "
                                          "device): it stays where it is.")}))
        << alerts[0].informative.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}
}
