// A person closes a panel, opens it again or quits while the program's workers still read for it:
// every worker of the program's pool held at a gate of the test's own, so that the overlap is
// certain (the window painted on Qt's own pool, which the program's work no longer fills). The
// window keeps answering meanwhile, what was read late lands only where it still belongs (the
// rows of the panel as it shows now, with their own pictures), and the store stays as it was.
// And an archive imported with Import Tallomer… whose entry claims more than the disk has free:
// told as a full disk, nothing unpacked, the store as it was.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/HeldPool.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/SecondFileSystemMounted.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemClass.h"
#include "app/KELApplication.h"
#include "app/menu/KELMainMenu.h"
#include "app/wholestore/KELWholeStore.h"
#include "desk/viewer/ZEVDeskDownloads.h"
#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelColorView.h"
#include "inspectors/channels/ZEVChannelModifyPanel.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/contacts/ZEVPersonViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/images/ZEVBackClass.h"
#include "inspectors/images/ZEVBackTableView.h"
#include "inspectors/images/ZEVBackView.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "space/ZEVBackObject.h"
#include "space/ZEVConstants.h"
#include "objects/view/ZEVItemProgressView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "tests/support/LocalHttpServer.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QProcess>
#include <QStorageInfo>
#include <QImage>
#include <QTest>
#include <QThreadPool>

namespace e2e {
namespace {

const std::string kEveryLink = "SELECT ZEVLET_ID, RELATION, PARENT_ZEVLET, CHILD_ZEVLET, DATE_IN, DATE_OUT FROM "
                               "ZEVLETS ORDER BY ZEVLET_ID";

class PanelsClosedWhileReading : public E2E {
protected:
    // Turns of the event loop as pump() turns it, waiting for no worker.
    static void turn(int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The virtual clock moved forward as advance() moves it, with turns that wait for no worker.
    void advanceHeld(double seconds)
    {
        const double end = clock.now() + seconds;
        double due = 0;
        while (graph && graph->scheduler().nextDue(&due) && due - graph->scheduler().aheadOfClock() <= end) {
            clock.advance(std::max(0.0, due - graph->scheduler().aheadOfClock() - clock.now()));
            graph->scheduler().clockMoved();
            turn();
        }
        clock.advance(end - clock.now());
        if (graph)
            graph->scheduler().clockMoved();
        turn();
    }

    // An item of a menu of the main menu bar chosen with the mouse, waiting for no worker:
    // whether the menu opened with the item enabled.
    bool chooseMenuItemWithoutWaiting(int menuTag, const QString& title) { return chooseWithoutWaiting(menuTag, title, 0); }
    bool chooseMenuItemWithoutWaiting(int menuTag, long itemTag) { return chooseWithoutWaiting(menuTag, {}, itemTag); }
    bool chooseWithoutWaiting(int menuTag, const QString& title, long itemTag)
    {
        KELMainMenu* menu = adapter()->mainMenu();
        QMenu* m = menu ? menu->menuWithTag(menuTag) : nullptr;
        if (!m)
            return false;
        window()->activateWindow();
        QMenuBar* bar = menu->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
        if (!QTest::qWaitFor([m] { return m->isVisible(); }))
            return false;
        for (QAction* a : m->actions())
            if ((itemTag ? a == menuItemTagged(m, itemTag) : a->text().remove('&') == title) && a->isEnabled()) {
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                return true;
            }
        m->close();
        return false;
    }

    ZEVBackViewer* images() const
    {
        return dynamic_cast<ZEVBackViewer*>(space()->viewerForEntityClassName("ZEVBackViewer"));
    }
    ZEVBackTableView* table() const { return images() ? images()->backTableView() : nullptr; }
    static QColor colourOf(int i) { return QColor::fromHsv(i * 110 % 360, 220, 200); }
    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
               std::abs(a.blue() - b.blue()) < 12;
    }
    // Pictures listed in the Images panel of the home Channel for a week, each a PNG of its own
    // colour, before the panel was ever opened: none of them read yet.
    void listPictures(int n)
    {
        const KELId channel = space()->currentChannelInt();
        KELI* identity = space()->channelForIdentityInt(channel);
        KELICurseur* now = space()->nowCurseur();
        ZEVItemClass* items = space()->itemClassForCurseur(now);
        ASSERT_TRUE(identity && items);
        for (int i = 0; i < n; ++i) {
            const QString path = home + QStringLiteral("/pics/picture%1.png").arg(i);
            QDir().mkpath(home + "/pics");
            QImage png(160, 100, QImage::Format_RGB32);
            png.fill(colourOf(i));
            ASSERT_TRUE(png.save(path));
            KELI* o = items->creerItemWithChannelInt(channel, QFileInfo(path).fileName().toStdString(), "file", "png", 0);
            ASSERT_NE(o, nullptr);
            o->setChannelInt(channel);
            ASSERT_TRUE(ZEVItemData::Current().createFileURL(path, QUrl(), o));
            KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, o, space()->defaultColorItem(),
                                               KELDateToujours, KELDateOuverte, now);
            KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, identity, o, now->now() - 7 * kJour,
                                               KELDateOuverte, now);
            pictures.push_back(o);
        }
        advance(1.0);
    }
    // The toggle bar's Images button clicked, without waiting for any worker: whether the panel
    // then shows (or is hidden) as asked.
    bool imagesButtonLeavesThePanel(bool shown)
    {
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        if (!bar)
            return false;
        QTest::mouseClick(bar->buttonForEntityInt(KELENTITY_BACK_VIEWER), Qt::LeftButton);
        advanceHeld(1.0);
        return QTest::qWaitFor([&] {
            return images() && images()->siShowInspectView() == shown && (!shown || (table() && table()->isVisible()));
        });
    }
    KELI* itemOfRow(int row) const { return table()->element(row) ? table()->element(row)->item : nullptr; }
    int numberOf(KELI* o) const
    {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i] == o)
                return int(i);
        return -1;
    }
    // The colour at the middle of the row's picture frame, as the screen shows it.
    QColor pictureColour(int row) const
    {
        const QRect cell = table()->visualRect(table()->tableModel()->index(row, 4));
        const QPoint centre = ZEVBackCellGeometry::imageRectForBounds(cell).center().toPoint();
        return table()->viewport()->grab().toImage().pixelColor(centre);
    }
    // Whether the row's picture is still being read.
    bool reading(int row) const
    {
        const ZEVBackObject* o = images()->backClass().existingBackObjectForItem(itemOfRow(row));
        return o && o->siThumbnailLoading();
    }
    // Whether every row shows its own picture on screen.
    bool everyRowShowsItsPicture() const
    {
        for (int row = 0; row < table()->numberOfRows(); ++row)
            if (!near(pictureColour(row), colourOf(numberOf(itemOfRow(row)))))
                return false;
        return true;
    }
    // Clicked on the row's name, without waiting for any worker: whether it alone is then selected.
    bool selectRowWithoutWaiting(int row)
    {
        const QRect cell = table()->visualRect(table()->tableModel()->index(row, 4));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 20, cell.top() + 20));
        KELI* item = itemOfRow(row);
        return QTest::qWaitFor([&] { return space()->selections().selectedIconItems() == std::vector<KELI*>{item}; });
    }
    // The colour in the middle of the panel's preview, as the screen shows it.
    QColor previewCentre() const
    {
        QWidget* preview = images()->inspectViewIfBuilt();
        auto* view = dynamic_cast<ZEVBackView*>(preview);
        QWidget* box = view ? view->backColorView() : nullptr;
        if (!box)
            return {};
        const QImage shot = box->grab().toImage();
        return shot.pixelColor(shot.rect().center());
    }

    std::vector<KELI*> pictures;
};

// Closed while every worker of the pool is held on its pictures, then opened again before any came:
// the window answers throughout (the panel waits on no worker), the reopened panel shows its rows
// still coming, then each row its own picture and the preview the picture of the row selected
// meanwhile; the store is as it was.
TEST_F(PanelsClosedWhileReading, TheImagesPanelClosedAndReopenedWhileItsPicturesAreReadShowsEachRowsOwnPicture)
{
    start();
    listPictures(3);
    const Rows before = sql(database(), kEveryLink);
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        ASSERT_TRUE(imagesButtonLeavesThePanel(true));
        ASSERT_EQ(table()->numberOfRows(), 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading(0) && reading(1) && reading(2); }))
            << "the pictures were not asked for, or came before the test held the pool";

        ASSERT_TRUE(imagesButtonLeavesThePanel(false)) << "the panel did not close while its pictures were read";
        ASSERT_TRUE(imagesButtonLeavesThePanel(true)) << "the panel did not open again while its pictures were read";
        ASSERT_TRUE(selectRowWithoutWaiting(1)) << "the panel's rows took no click while its pictures were read";
        EXPECT_TRUE(reading(0) && reading(1) && reading(2));
        for (int row = 0; row < 3; ++row)
            EXPECT_FALSE(near(pictureColour(row), colourOf(numberOf(itemOfRow(row)))))
                << "row " << row << " shows a picture that was never read";
        held.release();
    }
    ASSERT_TRUE(pumpUntil([&] { return !reading(0) && !reading(1) && !reading(2); }));
    advance(0.5);

    ASSERT_TRUE(images()->siShowInspectView());
    ASSERT_EQ(table()->numberOfRows(), 3);
    EXPECT_TRUE(pumpUntil([&] { return everyRowShowsItsPicture(); }))
        << "row 0 shows " << pictureColour(0).name().toStdString() << ", row 1 " << pictureColour(1).name().toStdString()
        << ", row 2 " << pictureColour(2).name().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return near(previewCentre(), colourOf(numberOf(itemOfRow(1)))); }))
        << "the preview shows " << previewCentre().name().toStdString();
    EXPECT_EQ(sql(database(), kEveryLink).rows, before.rows) << "reading the pictures wrote to the store";
}

// Closed while every worker is held, and left closed: the pictures read late open nothing and take
// nothing from the window; opened afterwards, the panel shows them at once.
TEST_F(PanelsClosedWhileReading, TheImagesPanelClosedWhileItsPicturesAreReadStaysClosedWhenTheyCome)
{
    start();
    listPictures(3);
    const Rows before = sql(database(), kEveryLink);
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        ASSERT_TRUE(imagesButtonLeavesThePanel(true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading(0) && reading(1) && reading(2); }));
        ASSERT_TRUE(imagesButtonLeavesThePanel(false));
        held.release();
    }
    pump();
    advance(1.0);
    EXPECT_FALSE(images()->siShowInspectView()) << "the pictures read late opened the closed panel";
    EXPECT_FALSE(table() && table()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), window()) << "the pictures read late took the keys from the Space window";
    EXPECT_EQ(sql(database(), kEveryLink).rows, before.rows);

    ASSERT_TRUE(imagesButtonLeavesThePanel(true));
    pump();
    advance(0.5);
    EXPECT_TRUE(pumpUntil([&] { return everyRowShowsItsPicture(); }));
}

// The program quit while every worker is held on the Images panel's pictures: the quit ends
// without waiting on them, and the pictures read after it are dropped without harm.
TEST_F(PanelsClosedWhileReading, AQuitWhileTheImagesPanelsPicturesAreReadEndsAndDropsThemLater)
{
    start();
    listPictures(3);
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        ASSERT_TRUE(imagesButtonLeavesThePanel(true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading(0) && reading(1) && reading(2); }));
        key(Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stops.empty(); })) << "the quit did not end while the pool was held";
        graph.reset();
        held.release();
    }
    // The late hand-backs run on the event loop the program left.
    turn(10);
    const Rows check = sql(database(), "PRAGMA quick_check");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check.at(0, 0), "ok");
    EXPECT_EQ(liveObjectsTitled("picture1.png").size(), 1u) << "the quit lost a listed picture";
}

// The Contacts panel closed and opened again while every
// worker of both pools (the desk's pictures and the program's other work) is held: it waits on no
// worker, lists its contacts again, and the store is as it was.
TEST_F(PanelsClosedWhileReading, TheContactsPanelClosesAndOpensAgainWhileEveryWorkerIsHeld)
{
    start();
    const QByteArray cards[] = {"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-held\r\nN:Ames;Ann;;;\r\nEND:VCARD\r\n",
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob-held\r\nN:Bell;Bob;;;\r\nEND:VCARD\r\n"};
    for (int i = 0; i < 2; ++i) {
        QMimeData data;
        data.setData("text/vcard", cards[i]);
        dropOnCanvas(data, QPoint(200 + 200 * i, 300));
        advance(1.0);
    }
    const Rows people = placedObjectsOfType("ABPerson");
    ASSERT_EQ(people.size(), 2u);
    KELICurseur* now = space()->nowCurseur();
    KELI* channel = space()->channelForIdentityInt(kHome);
    for (std::size_t i = 0; i < 2; ++i) {
        KELI* o = KELServeurDeLiens::LienForInt(KELId(std::stoull(people.at(i, 0))), now);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_PERSON_VIEWER, channel, o, now->now() - 7 * kJour,
                                                     KELDateOuverte, now),
                  nullptr);
    }
    advance(1.0);
    const Rows before = sql(database(), kEveryLink);
    auto* contacts = dynamic_cast<ZEVPersonViewer*>(space()->viewerForEntityClassName("ZEVPersonViewer"));
    auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ASSERT_TRUE(contacts && bar);
    auto rows = [&] {
        ZEVInspectView* v = contacts->inspectViewIfBuilt();
        auto* t = v ? v->inspectTableView() : nullptr;
        return t && t->isVisible() ? t->numberOfRows() : -1;
    };
    {
        HeldPool held(workPool());
        HeldPool pictures(*graph->thumbnails().pool());
        ASSERT_TRUE(held.held() && pictures.held());
        for (const bool shown : {true, false, true}) {
            QTest::mouseClick(bar->buttonForEntityInt(kContacts), Qt::LeftButton);
            advanceHeld(1.0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return contacts->siShowInspectView() == shown && (!shown || rows() >= 0); }))
                << "the Contacts panel did not " << (shown ? "open" : "close") << " while the workers were held";
        }
        EXPECT_EQ(rows(), 2);

        pictures.release();
        held.release();
    }
    pump();
    advance(1.0);
    EXPECT_TRUE(contacts->siShowInspectView());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(sql(database(), kEveryLink).rows, before.rows);
}

// Rename Space… on a Space whose picture is large enough to be read away, opened while every worker
// is held: another picture chosen with its swatch, the panel cancelled and opened again, all
// before either picture was read. Once they are, the panel shows the Space's own picture, not the
// one chosen before the cancel, OK is offered, and OK keeps the Space's picture.
TEST_F(PanelsClosedWhileReading, TheRenameSpacePanelReopenedWhileItsPicturesAreReadShowsTheSpacesOwnPicture)
{
    start();
    const QColor lake(20, 40, 200), dune(230, 120, 20);
    // In the folder the picture chooser opens on, so that the names alone are typed.
    QDir().mkpath(home + "/Pictures");
    for (const auto& [name, colour] : {std::pair{"Lake.png", lake}, std::pair{"Dune.png", dune}}) {
        QImage big(2100, 2100, QImage::Format_RGB32);
        big.fill(colour);
        ASSERT_TRUE(big.save(home + "/Pictures/" + name));
        ASSERT_TRUE(ZEVChannelPanelControls::siWorthReadingAway(home + "/Pictures/" + name)) << name;
    }
    // A Space of the lake made with New Space…, its picture read before anything is held.
    const std::string spaces = "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000172 AND DATE_IN < 4503599627370497.0";
    const std::string spacesBefore = sql(database(), spaces).at(0, 0);
    tallomer::test::whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        tallomer::test::whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* add) {
            ZEVChannelPanelControls* c = add->controls();
            EXPECT_TRUE(QTest::qWaitFor([c] { return !c->previewImage().isNull(); }));
            QTest::keyClick(add->nameField(), Qt::Key_Return);
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Lake.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QStringLiteral("New Space\u2026"));
    ASSERT_TRUE(advanceUntil([&] { return sql(database(), spaces).at(0, 0) != spacesBefore; }, 0.1, 5.0));
    advance(2.0);
    auto* viewer = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ASSERT_NE(viewer, nullptr);
    alerts.clear();

    ZEVChannelModifyPanel* p = nullptr;
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        ASSERT_TRUE(chooseMenuItemWithoutWaiting(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026")));
        advanceHeld(1.0);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            p = viewer->modifyPanel();
            return p && p->isVisible() && p->controls()->reading();
        })) << "the panel did not open reading the Space's picture";

        // The dune chosen with the swatch, read behind the lake.
        tallomer::test::whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
            ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Dune.png")));
        });
        QTest::mouseClick(p->controls()->colorView(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p->okButton()->isEnabled(); })) << "OK did not wait for the dune";

        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p->isVisible(); })) << "Cancel did not close the panel";
        ASSERT_TRUE(chooseMenuItemWithoutWaiting(KELMainMenu::kMenuSpaces, QStringLiteral("Rename Space\u2026")));
        advanceHeld(1.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->isVisible() && p->controls()->reading(); }))
            << "the panel did not open again while its pictures were read";
        EXPECT_TRUE(p->controls()->previewImage().isNull()) << "the reopened panel shows a picture never read";
        held.release();
    }
    ASSERT_TRUE(pumpUntil([&] { return !p->controls()->reading(); }));
    advance(1.0);

    ASSERT_TRUE(p->isVisible());
    EXPECT_TRUE(p->imagePath().endsWith(QLatin1String("/Lake.png"))) << p->imagePath().toStdString();
    EXPECT_TRUE(p->okButton()->isEnabled()) << "OK still waits for the picture chosen before the cancel";
    const QImage preview = p->controls()->previewImage();
    ASSERT_FALSE(preview.isNull()) << "the Space's picture read again shows nowhere";
    EXPECT_TRUE(near(preview.pixelColor(preview.rect().center()), lake))
        << "the preview shows " << preview.pixelColor(preview.rect().center()).name().toStdString();
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();

    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    advance(1.0);
    EXPECT_FALSE(p->isVisible());
    const Rows pictures = sql(database(), "SELECT w.WORD FROM ZEVLETS b JOIN ZEVLETS n ON n.PARENT_ZEVLET = "
                                          "b.CHILD_ZEVLET AND n.RELATION = 1000217 JOIN WORD w ON w.ZEVLET_ID = "
                                          "n.CHILD_ZEVLET WHERE b.RELATION = 1000172 AND b.DATE_IN < "
                                          "4503599627370497.0 AND b.DATE_OUT >= 4503599627370496.0");
    ASSERT_FALSE(pictures.empty());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_NE(pictures.at(i, 0), "Dune.png") << "OK gave the Space the picture chosen before the cancel";
}

// The store on a small disk, and an archive of a good link base with one more entry that unpacks to
// eight times the whole disk (its zeros compressed to a few kilobytes): Import Tallomer… chosen
// from the menu, the archive typed into the file dialog and the question answered Yes.
TEST_F(PanelsClosedWhileReading, AnArchiveWhoseEntryClaimsMoreThanTheFreeSpaceIsToldAsAFullDiskAndUnpacksNothing)
{
    const QString full = tallomer::test::SecondFileSystem::full();
    if (!tallomer::test::kSecondFileSystem || full.isEmpty())
        GTEST_SKIP() << "no small file system: " << tallomer::test::SecondFileSystem::why().toStdString();
    const QString archive = home + "/big.zip";
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import zipfile, sys\n"
                                 "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                 "z.write(sys.argv[2], 'zev.sqlite')\n"
                                 "z.writestr('local/zevData/2000018/zeros', b'\\0' * (8 << 20))\n"
                                 "z.close()\n"),
                  archive, q(test::buildDir() + "/share/tallomer/zev.sqlite")});
    ASSERT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << python.readAll().toStdString();
    ASSERT_LT(QFileInfo(archive).size(), 200 * 1024);

    const QString data = full + "/import-data";
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        graph.reset();
        qputenv("XDG_DATA_HOME", dataHome);
        QDir(data).removeRecursively();
    });
    qputenv("XDG_DATA_HOME", data.toUtf8());
    start();
    addFiles({writeFile(home + "/kept.txt", "kept")});
    ASSERT_NE(viewTitled(QStringLiteral("kept.txt")), nullptr);
    const QString base = data + "/Tallomer/zev.sqlite";
    const Rows before = sql(base, kEveryLink);
    const qint64 freeBefore = QStorageInfo(full).bytesAvailable();
    ASSERT_LT(freeBefore, 8 << 20);

    bool dialog = false;
    tallomer::test::whenModalRuns<QFileDialog>(window(), [&](QFileDialog* d) {
        dialog = true;
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(d, QStringLiteral("big.zip")));
    });
    alertAnswer = 0;
    alerts.clear();
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Import Tallomer\u2026"));
    ASSERT_TRUE(pumpUntil([&] { return !app()->wholeStore().busy(); }));
    advance(0.5);

    ASSERT_TRUE(dialog) << "Import Tallomer\u2026 showed no file dialog";
    EXPECT_TRUE(stops.empty()) << "the program quit to swap in an archive it could not unpack";
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message.toStdString(), "big.zip cannot be imported.");
    EXPECT_EQ(alerts.back().informative.toStdString(),
              QStringLiteral("The disk is full. The archive could not be unpacked in \u201c%1\u201d. Your current "
                             "Tallomer is unchanged.")
                  .arg(data + "/TallomerImport")
                  .toStdString());
    EXPECT_FALSE(QFileInfo::exists(data + "/TallomerImport")) << "the part unpacked was left on the disk";
    EXPECT_GE(QStorageInfo(full).bytesAvailable(), freeBefore - 64 * 1024) << "the import kept room on the disk";
    EXPECT_EQ(sql(base, kEveryLink).rows, before.rows) << "the store changed";
    EXPECT_NE(viewTitled(QStringLiteral("kept.txt")), nullptr);

    // The store still takes what the person does next.
    addFiles({writeFile(home + "/after.txt", "after")});
    EXPECT_NE(viewTitled(QStringLiteral("after.txt")), nullptr);
    EXPECT_GT(sql(base, kEveryLink).size(), before.size()) << "what came after the refusal was not written";
}

} // namespace
} // namespace e2e
