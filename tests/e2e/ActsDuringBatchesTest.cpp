// A busy person's acts while the program still takes a batch of files or a page: another Channel
// chosen, the Search cursor dragged, the Space ended (by Clean All, or by an earlier Space put back
// in its place) or the same file dropped on the desk while hundreds of files put into the drop
// folder become Objects a few at a time; the disk filling up in the middle of such a batch; the
// whole store exported while a page is still coming from a server of the test's own that holds its
// second half. Checked in the store with SQL and on the desks as the user finds them.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"
#include "tests/e2e/PastSpacesFixture.h"

#include "app/KELApplication.h"
#include "app/menu/KELMainMenu.h"
#include "app/space/ZEVSpaceAdapter.h"
#include "app/wholestore/KELWholeStore.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/viewer/ZEVDeskDownloads.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "space/ZEVSelections.h"
#include "objects/view/ZEVItemView.h"
#include "platform/files/ZipArchive.h"
#include "ruler/ZEVTlineView.h"
#include "space/ZEVConstants.h"
#include "tests/support/LocalHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include <map>
#include <set>

namespace e2e {
namespace {

using tallomer::test::LocalHttpServer;

// Several turns' worth of entries, however fast the disk.
constexpr int kBatch = 4 * ZEVDeskSaveAs::kMostPerTurn + 17;

class ActsDuringBatches : public PastSpacesE2E {
protected:
    QString dropFolder() const { return home + "/Tallomer"; }
    static QString batchName(int i) { return QStringLiteral("batch %1.txt").arg(i, 4, 10, QLatin1Char('0')); }
    ZEVDeskSaveAs* watcher() const { return adapter()->deskSaveAs(); }

    // The batch written into the drop folder at once, and its scan run until some of its files
    // are Objects and the rest still wait.
    void beginBatch()
    {
        for (int i = 0; i < kBatch; ++i)
            writeFile(dropFolder() + "/" + batchName(i), batchName(i).toUtf8());
        ASSERT_TRUE(pumpUntil([&] { return watcher()->watch().siScanPending(); })) << "the folder's change was not heard";
        ASSERT_TRUE(pumpUntil([&] {
            double due = 0;
            if (graph->scheduler().nextDue(&due)) {
                clock.set(std::max(clock.now(), due - graph->scheduler().aheadOfClock()));
                graph->scheduler().clockMoved();
            }
            pump(1);
            return !placedObjectIdsOfType("file").empty();
        }));
        ASSERT_TRUE(watcher()->siImporting()) << "every file was taken in one turn";
    }
    // The scan run to its end.
    void finishBatch()
    {
        ASSERT_TRUE(advanceUntil([&] { return !watcher()->siImporting(); }, 0.1, 10.0)) << "the batch never ended";
        advance(2.0);
    }
    // How many Objects the store holds for each title of the batch, whatever their state.
    std::map<std::string, int> objectsPerBatchTitle() const
    {
        std::map<std::string, int> count;
        const Rows r = sql(database(), "SELECT w.WORD FROM ZEVLETS o JOIN ZEVLETS n ON n.PARENT_ZEVLET = o.ZEVLET_ID "
                                       "AND n.RELATION = 1000217 JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                                       "WHERE o.RELATION = 1000050 AND w.WORD LIKE 'batch %' AND "
                                       "o.DATE_IN < 4503599627370497.0");
        for (std::size_t i = 0; i < r.size(); ++i)
            ++count[r.at(i, 0)];
        return count;
    }
    void expectEachFileOnce(const char* when)
    {
        const std::map<std::string, int> count = objectsPerBatchTitle();
        EXPECT_EQ(count.size(), std::size_t(kBatch)) << when;
        for (const auto& [title, n] : count)
            EXPECT_EQ(n, 1) << title << " has " << n << " Objects " << when;
    }
    // The open icon links of the batch's Objects, by the Channel they lie on: (Channel, count).
    std::map<std::string, int> openIconsPerChannel() const
    {
        std::map<std::string, int> out;
        const Rows r = sql(database(),
                           "SELECT i.PARENT_ZEVLET, COUNT(*) FROM ZEVLETS i JOIN ZEVLETS n ON n.PARENT_ZEVLET = "
                           "i.CHILD_ZEVLET AND n.RELATION = 1000217 JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                           "WHERE i.RELATION = 1000152 AND w.WORD LIKE 'batch %' AND i.DATE_IN < 4503599627370497.0 "
                           "AND i.DATE_OUT >= 4503599627370496.0 GROUP BY i.PARENT_ZEVLET");
        for (std::size_t i = 0; i < r.size(); ++i)
            out[r.at(i, 0)] = std::stoi(r.at(i, 1));
        return out;
    }
    // The titles of the batch shown on a desk.
    static std::set<QString> batchTitlesOn(ZEVDeskViewer* d)
    {
        std::set<QString> titles;
        for (ZEVItemViewForDesks* v : d->itemViewSet()) {
            auto* view = dynamic_cast<ZEVItemView*>(v);
            if (view && !view->isHidden() && v->itemTitle().startsWith(QLatin1String("batch ")))
                titles.insert(v->itemTitle());
        }
        return titles;
    }
    // The Space ended while the batch was taken, the batch and the change run out: each file is one
    // Object with its icon on the home Channel; no icon lies across the moment T the new Space
    // begins (those taken before end there, those taken after begin in the new Space); none of the
    // `taken` files made before the change lies on the new Space's desk; and the Now desk shows as
    // present exactly the icons the store holds open.
    void expectTheNewSpaceSplitsTheBatch(std::size_t taken)
    {
        expectEachFileOnce("once the batch and the change of Space ended");
        const Rows backs = sql(database(), "SELECT MAX(DATE_IN) FROM ZEVLETS WHERE RELATION = 1000172 AND "
                                           "PARENT_ZEVLET = 2000018 AND DATE_IN < 4503599627370497.0");
        ASSERT_EQ(backs.size(), 1u);
        const double T = std::stod(backs.at(0, 0));
        const Rows across = sql(database(), "SELECT w.WORD FROM ZEVLETS i JOIN ZEVLETS n ON n.PARENT_ZEVLET = "
                                            "i.CHILD_ZEVLET AND n.RELATION = 1000217 JOIN WORD w ON w.ZEVLET_ID = "
                                            "n.CHILD_ZEVLET WHERE i.RELATION = 1000152 AND w.WORD LIKE 'batch %' AND "
                                            "i.DATE_IN < " + std::to_string(T - 1e-3) + " AND i.DATE_OUT > " +
                                                std::to_string(T + 1e-3));
        EXPECT_TRUE(across.empty()) << across.size() << " icons lie across the new Space's start, as "
                                    << (across.empty() ? "" : across.at(0, 0));
        const Rows icons = sql(database(),
                               "SELECT w.WORD, MAX(i.DATE_OUT >= 4503599627370496.0) FROM ZEVLETS i JOIN ZEVLETS n ON "
                               "n.PARENT_ZEVLET = i.CHILD_ZEVLET AND n.RELATION = 1000217 JOIN WORD w ON w.ZEVLET_ID "
                               "= n.CHILD_ZEVLET WHERE i.RELATION = 1000152 AND i.PARENT_ZEVLET = 2000018 AND w.WORD "
                               "LIKE 'batch %' AND i.DATE_IN < 4503599627370497.0 GROUP BY w.WORD");
        EXPECT_EQ(icons.size(), std::size_t(kBatch)) << "files lie on no desk of the home Channel";
        std::set<QString> open;
        for (std::size_t i = 0; i < icons.size(); ++i)
            if (icons.at(i, 1) == "1")
                open.insert(QString::fromStdString(icons.at(i, 0)));
        EXPECT_LE(open.size(), std::size_t(kBatch) - taken) << "files taken before the change lie on the new desk";
        std::set<QString> present;
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet()) {
            auto* view = dynamic_cast<ZEVItemView*>(v);
            if (view && !view->isHidden() && view->timeState() == ZEVItemTimeState::Present &&
                v->itemTitle().startsWith(QLatin1String("batch ")))
                present.insert(v->itemTitle());
        }
        EXPECT_EQ(present, open) << "the Now desk shows other icons as present than the store holds open";
    }
    // A second Channel, listed as the Channels panel lists it, so that the window's arrow keys
    // walk to it.
    KELI* listedChannel(const char* name)
    {
        KELI* channel = space()->newIdentityNamed(name);
        EXPECT_NE(channel, nullptr);
        if (!channel)
            return nullptr;
        EXPECT_NE(KELServeurDeLiens::CreerLienRelInt(
                      KELRELATION_CHANNEL_VIEWER,
                      KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, space()->nowCurseur()), channel,
                      KELDateToujours, KELDateOuverte, space()->nowCurseur()),
                  nullptr);
        advance(1.0);
        return channel;
    }
};

// The files were put into the folder while it was bound to the home Channel: they all become its
// Objects, with their icons on its desk, however soon the user goes to another Channel; that one's
// desk shows none of them.
TEST_F(ActsDuringBatches, AnotherChannelChosenWhileTheDropFolderIsTakenLeavesEveryFileOnTheChannelItWasBoundTo)
{
    start();
    KELI* work = listedChannel("Work");
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(space()->currentChannelInt(), kHome);
    ASSERT_EQ(space()->zevFolderChannelInt(), kHome);

    beginBatch();
    key(Qt::Key_Down);
    ASSERT_EQ(space()->currentChannelInt(), work->idInt()) << "the arrow keys went to no other Channel";
    EXPECT_TRUE(watcher()->siImporting()) << "the batch ended before the Channel changed";
    finishBatch();

    expectEachFileOnce("once the batch ended");
    const std::map<std::string, int> icons = openIconsPerChannel();
    EXPECT_EQ(icons.size(), 1u) << "the batch's icons lie on " << icons.size() << " Channels";
    EXPECT_EQ(icons.count(std::to_string(kHome)) ? icons.at(std::to_string(kHome)) : 0, kBatch);
    EXPECT_TRUE(batchTitlesOn(nowDesk()).empty())
        << batchTitlesOn(nowDesk()).size() << " files of the home Channel show on Work's desk";

    key(Qt::Key_Up);
    ASSERT_EQ(space()->currentChannelInt(), kHome);
    advance(1.0);
    EXPECT_EQ(batchTitlesOn(nowDesk()).size(), std::size_t(kBatch));
}

// The Search cursor dragged an hour back while the files still come: each becomes one Object,
// shown on the Now desk and not on the Search desk of before they came.
TEST_F(ActsDuringBatches, TheSearchCursorDraggedWhileTheDropFolderIsTakenLeavesEachFileOnceOnTheNowDesk)
{
    start();
    advance(2 * kHeure);
    beginBatch();
    const double now = clock.now();
    scrubStrip(strip(), now - 0.5 * kHeure, now - kHeure);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    finishBatch();

    expectEachFileOnce("once the batch ended");
    const std::map<std::string, int> icons = openIconsPerChannel();
    EXPECT_EQ(icons.count(std::to_string(kHome)) ? icons.at(std::to_string(kHome)) : 0, kBatch);
    EXPECT_EQ(batchTitlesOn(nowDesk()).size(), std::size_t(kBatch));
    EXPECT_TRUE(batchTitlesOn(desk(space()->searchCurseur())).empty())
        << "files that came after the Search cursor's moment show on its desk";
}

// A file of the batch still waiting is dragged from the folder onto the desk: it is one Object.
TEST_F(ActsDuringBatches, AWaitingFileOfTheDropFolderDraggedOntoTheDeskBecomesOneObject)
{
    start();
    beginBatch();
    const QString last = dropFolder() + "/" + batchName(kBatch - 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(last)});
    dropOnCanvas(data, QPoint(300, 300));
    // And dropped again at once, as a hurried second drag.
    dropOnCanvas(data, QPoint(500, 300));
    finishBatch();

    expectEachFileOnce("once the batch ended");
    std::map<QString, int> shown;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        ++shown[v->itemTitle()];
    EXPECT_EQ(shown[batchName(kBatch - 1)], 1);
}

// Ctrl+Q in the middle of the batch: the program ends at once, each file taken so far is one
// Object, and the next start takes the rest, none a second time.
TEST_F(ActsDuringBatches, QuittingDuringTheBatchEndsAndTheNextStartTakesTheRestEachOnce)
{
    start();
    beginBatch();
    quit();
    const std::size_t taken = objectsPerBatchTitle().size();
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, std::size_t(kBatch)) << "the quit waited for the whole batch";
    for (const auto& [title, n] : objectsPerBatchTitle())
        EXPECT_EQ(n, 1) << title << " has " << n << " Objects after the quit";

    start();
    ASSERT_TRUE(advanceUntil([&] { return objectsPerBatchTitle().size() == std::size_t(kBatch); }, 0.2, 30.0))
        << objectsPerBatchTitle().size() << " of " << kBatch << " files are Objects after the next start";
    finishBatch();
    expectEachFileOnce("after the next start");
    EXPECT_EQ(batchTitlesOn(nowDesk()).size(), std::size_t(kBatch));
}

// The disk fills up in the middle of the batch: what was taken stays, the rest is neither half
// made nor lost, the user is told without an alert per file, and the batch ends. With room again
// the next scan takes the rest, each file once.
TEST_F(ActsDuringBatches, TheDiskFillingUpDuringTheBatchLosesNoFileAndMakesNoneTwice)
{
    start();
    beginBatch();
    const std::size_t before = objectsPerBatchTitle().size();
    alerts.clear();
    {
        FullLinkBase full(KELRELATION_ICON_VIEWER);
        ASSERT_TRUE(advanceUntil([&] { return !watcher()->siImporting(); }, 0.1, 10.0)) << "the batch never ended";
        advance(1.0);
    }
    EXPECT_EQ(objectsPerBatchTitle().size(), before) << "Objects were kept without their icons";
    EXPECT_GE(alerts.size(), 1u) << "the user was not told";
    EXPECT_LE(alerts.size(), 2u) << "an alert for each file";
    const Rows bare = sql(database(), "SELECT o.ZEVLET_ID FROM ZEVLETS o JOIN ZEVLETS n ON n.PARENT_ZEVLET = "
                                      "o.ZEVLET_ID AND n.RELATION = 1000217 JOIN WORD w ON w.ZEVLET_ID = "
                                      "n.CHILD_ZEVLET AND w.WORD LIKE 'batch %' WHERE o.RELATION = 1000050 AND NOT "
                                      "EXISTS (SELECT 1 FROM ZEVLETS i WHERE i.RELATION = 1000152 AND "
                                      "i.CHILD_ZEVLET = o.ZEVLET_ID)");
    EXPECT_TRUE(bare.empty()) << bare.size() << " Objects lie on no desk";
    for (int i = 0; i < kBatch; ++i)
        ASSERT_TRUE(QFile::exists(dropFolder() + "/" + batchName(i))) << "the user's file went";

    graph->delegate()->applicationWillBecomeActive();
    finishBatch();
    expectEachFileOnce("with room again");
    EXPECT_EQ(batchTitlesOn(nowDesk()).size(), std::size_t(kBatch));
}

// A title being typed while the files come: the new icons take neither the keyboard nor the
// letters, and Return keeps the whole title.
TEST_F(ActsDuringBatches, ATitleTypedWhileTheDropFolderIsTakenKeepsTheKeyboardAndEveryLetter)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(v, nullptr);
    QLineEdit* editor = openTitleEditor(v);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    key(Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Minu"));

    beginBatch();
    EXPECT_EQ(QApplication::focusWidget(), editor) << "a new icon took the keyboard from the title";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tes"));
    finishBatch();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" 3"));
    key(Qt::Key_Return);
    advance(0.5);
    EXPECT_FALSE(space()->selections().isTitleEditing());
    EXPECT_EQ(liveObjectsTitled("Minutes 3").size(), 1u) << "the title typed was not kept whole";
    EXPECT_EQ(v->itemTitle(), QStringLiteral("Minutes 3"));
    expectEachFileOnce("once the batch ended");
}

// Clean All answered Yes while the files still come: the Space ends at one moment and a new one
// begins there, and the batch is split between the two without losing or doubling a file.
TEST_F(ActsDuringBatches, CleanAllWhileTheDropFolderIsTakenEndsTheSpaceAndLosesNoFile)
{
    start();
    beginBatch();
    const std::size_t taken = objectsPerBatchTitle().size();
    alertAnswer = 0; // Yes
    // Clean All as the Spaces menu sends it, without a turn of the loop for the batch to end
    // meanwhile.
    front()->userSpaceCleanAll();
    ASSERT_TRUE(front()->siTransitionRunning()) << "Clean All did not run";
    EXPECT_TRUE(watcher()->siImporting()) << "the batch ended before the clean";
    finishBatch();
    runTransitionOut();
    ASSERT_FALSE(front()->siTransitionRunning());
    advance(2.0);
    expectTheNewSpaceSplitsTheBatch(taken);
}

// The Space the files come into is ended by Clean and Replace with an earlier Space, chosen from
// the Spaces menu while they still come: the batch is split between the two Spaces without losing
// or doubling a file.
TEST_F(ActsDuringBatches, AnEarlierSpaceReplacingTheOneTheDropFolderFillsLosesNoFile)
{
    start();
    const auto [sea, field] = seaThenField();
    ASSERT_TRUE(sea && field);
    advance(5.0);
    ASSERT_EQ(nowDesk()->background().currentBackImageItem(), field);
    beginBatch();
    const std::size_t taken = objectsPerBatchTitle().size();
    alertAnswer = 0; // Yes
    ASSERT_TRUE(chooseReplaceWith(sea));
    ASSERT_TRUE(front()->siTransitionRunning()) << "Clean and Replace did not run";
    EXPECT_TRUE(watcher()->siImporting()) << "the batch ended before the Space was replaced";
    finishBatch();
    runTransitionOut();
    ASSERT_FALSE(front()->siTransitionRunning());
    advance(2.0);
    expectTheNewSpaceSplitsTheBatch(taken);
}

class ExportDuringADownload : public ActsDuringBatches {
protected:
    void SetUp() override
    {
        ActsDuringBatches::SetUp();
        ASSERT_TRUE(server.listening());
    }
    LocalHttpServer server;
};

// File ▸ Export chosen while a page is still coming: the export ends without a word and holds no
// half of the page; the page then ends as it would have.
TEST_F(ExportDuringADownload, TheArchiveIsWholeAndTheDownloadEndsAfterIt)
{
    start();
    server.route("/papers/annual-report.pdf",
                 LocalHttpServer::Response("%PDF-1.4\n" + QByteArray(300000, 'x'), {{"Content-Type", "application/pdf"}})
                     .held());
    QMimeData data;
    data.setData("text/uri-list", server.url("/papers/annual-report.pdf").toEncoded() + "\r\n");
    dropOnCanvas(data, QPoint(400, 300));
    const Rows web = placedObjectsOfType("http");
    ASSERT_EQ(web.size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return server.heldCount() > 0 && nowDesk()->downloads().runningCount() == 1; }));
    const QString objectFolder = storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(web.at(0, 0));

    const QString archive = home + "/Exports/all.zip";
    QDir().mkpath(home + "/Exports");
    alerts.clear();
    {
        ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest&) { return archive; });
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Export Tallomer\u2026"));
        ASSERT_TRUE(pumpUntil([&] { return !app()->wholeStore().busy(); }));
    }
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString() << " " << alerts.front().informative.toStdString();
    ASSERT_TRUE(QFile::exists(archive));
    // Unpacked as Import Tallomer… unpacks it: the link base, and the page's Object without a file.
    const QString unpacked = home + "/unpacked";
    ASSERT_TRUE(QDir().mkpath(unpacked));
    ASSERT_TRUE(unpackZipArchive(archive, unpacked, ZipLimits{qint64(1) << 32}));
    EXPECT_TRUE(QFile::exists(unpacked + "/zev.sqlite"));
    EXPECT_TRUE(QDir(unpacked + "/local/zevDrop/" + QString::number(kHome) + "/" + q(web.at(0, 0)))
                    .entryList(QDir::Files | QDir::Hidden)
                    .isEmpty());

    server.releaseHeld();
    ASSERT_TRUE(pumpUntil([&] { return nowDesk()->downloads().runningCount() == 0; }));
    advance(1.0);
    EXPECT_FALSE(log.contains("Download failed"));
    EXPECT_TRUE(QDir(objectFolder).exists(QStringLiteral("annual-report.pdf")))
        << QDir(objectFolder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

class InspectorAndOtherActs : public E2E {
protected:
    ZEVTableView* iconsTable() const
    {
        auto* v = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* panel = v ? v->inspectViewIfBuilt() : nullptr;
        return panel ? panel->inspectTableView() : nullptr;
    }
    void clickRow(ZEVTableView* table, int row)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->tableModel()->index(row, 0)).center());
        advance(0.5);
    }
};

// The Icons panel is open on an Object that the desk's Delete takes away, then on one the Search
// cursor leaves behind: the panel lets go of the deleted one, and no Delete chosen afterwards takes
// another Object than the one chosen.
TEST_F(InspectorAndOtherActs, TheIconsPanelLetsGoOfAnObjectDeletedOrLeftBehindByTheSearchCursor)
{
    start();
    addHomeFiles({"alpha.txt", "beta.txt", "gamma.txt"});
    advance(kHeure);
    const std::vector<KELI*> items = itemsTitled({"alpha.txt", "beta.txt", "gamma.txt"});
    ASSERT_EQ(items.size(), 3u);
    const KELDate added = clock.now() - kHeure;
    chooseMenuItem(KELMainMenu::kMenuObject, long(kIcons));
    advance(1.0);
    ZEVTableView* table = iconsTable();
    ASSERT_NE(table, nullptr);
    ASSERT_GE(rowOfItem(table, items[0]), 0);
    clickRow(table, rowOfItem(table, items[0]));

    // alpha deleted from the desk, as another act: clicked there and deleted from the Edit menu.
    ZEVItemView* alpha = viewTitled("alpha.txt");
    ASSERT_NE(alpha, nullptr);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onScreen(alpha->itemImageView()->sceneBoundingRect()));
    advance(0.5);
    ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{items[0]});
    chooseMenuItem(KELMainMenu::kMenuEdit, 112);
    advance(1.0);
    ASSERT_TRUE(liveObjectsTitled("alpha.txt").empty()) << "alpha was not deleted";
    table = iconsTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(rowOfItem(table, items[0]), -1) << "the panel still lists the deleted Object";
    // With the panel as it is now Delete is not offered, and neither of the others goes.
    QMenu* edit = openMenu(KELMainMenu::kMenuEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(menuItemTagged(edit, 112)->isEnabled()) << "Delete offered with nothing selected";
    edit->close();
    advance(1.0);
    EXPECT_EQ(liveObjectsTitled("beta.txt").size(), 1u);
    EXPECT_EQ(liveObjectsTitled("gamma.txt").size(), 1u);

    // beta chosen in the panel, then the Search cursor dragged to before any of them came: the
    // panel's Delete still takes beta alone, the Object the user chose.
    ASSERT_GE(rowOfItem(table, items[1]), 0);
    clickRow(table, rowOfItem(table, items[1]));
    scrubStrip(strip(), clock.now(), added - 0.5 * kHeure);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    advance(1.0);
    chooseMenuItem(KELMainMenu::kMenuEdit, 112);
    advance(1.0);
    EXPECT_TRUE(liveObjectsTitled("beta.txt").empty());
    EXPECT_EQ(liveObjectsTitled("gamma.txt").size(), 1u) << "another Object than the one chosen was deleted";
}

} // namespace
} // namespace e2e
