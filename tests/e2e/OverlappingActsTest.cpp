// A busy person's acts overlapping the program's own work: an Object deleted, or the Channel it lies
// on released, while its page is still coming from the server (a server of the test's own that
// holds the second half of its answer until the test lets it go, so that the overlap is certain);
// another Channel chosen while an Import still makes its Objects. Checked in the store and on the desks as the user finds them.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "app/space/KELSpaceImport.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/viewer/ZEVDeskDownloads.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "space/ZEVConstants.h"
#include "objects/view/ZEVItemView.h"
#include "platform/sound/Sound.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ModalDialogs.h"
#include "widgets/ZEVButton.h"

#include <QAction>

#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace e2e {
namespace {

using tallomer::test::LocalHttpServer;

class OverlappingActs : public E2EWithSound<RecordingSound> {
protected:
    void SetUp() override
    {
        E2EWithSound::SetUp();
        ASSERT_TRUE(server.listening());
    }

    ZEVItemView* viewOf(const std::string& id)
    {
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->item() && std::to_string(v->item()->idInt()) == id)
                return dynamic_cast<ZEVItemView*>(v);
        return nullptr;
    }
    // Until the Object's icon shows that part of its page came.
    bool partArrived(const std::string& id)
    {
        return pumpUntil([&] {
            ZEVItemView* v = viewOf(id);
            return server.heldCount() > 0 && v && v->progressView() && v->progressView()->fraction() > 0;
        });
    }
    // The address of a page whose server holds its second half dropped on the desk, until part of
    // it came: its web Object, empty (with a failure) when none showed it coming.
    std::string dropHeldPage()
    {
        server.route("/papers/annual-report.pdf",
                     LocalHttpServer::Response("%PDF-1.4\n" + QByteArray(300000, 'x'), {{"Content-Type", "application/pdf"}})
                         .held());
        dropLink(server.url("/papers/annual-report.pdf"));
        const std::string id = webObject();
        if (id.empty())
            ADD_FAILURE() << "no web Object on the desk";
        else if (!partArrived(id))
            ADD_FAILURE() << "no part of the page came";
        else
            return id;
        return {};
    }
    // Every file under a folder, hidden ones too, by its path under it.
    static QStringList filesUnder(const QString& folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        return out;
    }
    // The links of the store that still have the Object as their parent: (relation).
    Rows liveLinksFrom(const std::string& id)
    {
        return sql(database(), "SELECT RELATION FROM ZEVLETS WHERE PARENT_ZEVLET = " + id +
                                   " AND DATE_IN < 4503599627370497.0");
    }

    LocalHttpServer server;
};

// The page arrives after its Object was deleted: nothing of it lands in the store or in the
// Object's folder, and the deleted Object gets no new title.
TEST_F(OverlappingActs, AnObjectDeletedWhileItsPageDownloadsGetsNeitherTheFileNorATitle)
{
    start();
    const std::string id = dropHeldPage();
    ASSERT_FALSE(id.empty());

    // Selected and deleted from the Edit menu while the second half is still on its way.
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(space()->selections().selectedIconItems().size(), 1u);
    chooseMenuItem(3, 112);
    advance(1.0);
    ASSERT_TRUE(liveLinksFrom(id).empty()) << "the Object was not deleted";

    server.releaseHeld();
    ASSERT_TRUE(pumpUntil([&] { return nowDesk()->downloads().runningCount() == 0; }));
    advance(1.0);

    EXPECT_TRUE(liveLinksFrom(id).empty()) << "the deleted Object was titled after the downloaded file";
    const QString folder = storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id);
    EXPECT_TRUE(filesUnder(folder).isEmpty()) << filesUnder(folder).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(storeFolder() + "/local/zevData/" + QString::number(kHome) + "/" + q(id) + ".file"))
        << "the deleted Object has a record of the file";
    // Nor does a part of the page lie in the Trash, where the Object's folder went.
    const QString trash = home + "/.local/share/Trash/files";
    for (const QString& f : filesUnder(trash))
        EXPECT_FALSE(f.endsWith(QLatin1String(".part"))) << f.toStdString();
    EXPECT_FALSE(log.contains("Download failed")) << "the stopped download was reported as failed";
}

// The Search cursor is dragged an hour back while the page is still coming: the page lands in the
// Object's folder, the Object is titled after it, its icon stays dated at the drop (not at the
// Search cursor's moment), and the Search desk of before the drop does not show it.
TEST_F(OverlappingActs, TheSearchCursorMovedBackWhileAPageDownloadsLeavesThePageWithItsObjectAtTheMomentItCame)
{
    start();
    advance(2 * kHeure);
    const std::string id = dropHeldPage();
    ASSERT_FALSE(id.empty());

    const double dropped = clock.now();
    scrubStrip(strip(), dropped - 0.5 * kHeure, dropped - kHeure);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    server.releaseHeld();
    ASSERT_TRUE(pumpUntil([&] { return nowDesk()->downloads().runningCount() == 0; }));
    advance(1.0);

    const QString folder = storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id);
    EXPECT_EQ(filesUnder(folder), QStringList{"annual-report.pdf"});
    EXPECT_TRUE(QFile::exists(storeFolder() + "/local/zevData/" + QString::number(kHome) + "/" + q(id) + ".file"));
    // Its one live title, the file's name.
    const Rows titles = sql(database(), "SELECT w.WORD FROM ZEVLETS n JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                                        "WHERE n.PARENT_ZEVLET = " + id + " AND n.RELATION = 1000217 AND "
                                        "n.DATE_IN < 4503599627370497.0 AND n.DATE_OUT >= 4503599627370496.0");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.at(0, 0), "annual-report.pdf");
    // Its icon came at the drop, not at the Search cursor's moment.
    const Rows icon = sql(database(), "SELECT DATE_IN FROM ZEVLETS WHERE CHILD_ZEVLET = " + id +
                                      " AND RELATION = 1000152 AND DATE_IN < 4503599627370497.0");
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_GE(std::stod(icon.at(0, 0)), dropped - 60) << "the icon is dated before the drop";
    ASSERT_NE(viewOf(id), nullptr);
    EXPECT_EQ(viewOf(id)->itemTitle(), "annual-report.pdf");
    EXPECT_EQ(viewOf(id)->progressView(), nullptr) << "the finished download still shows its progress";
    for (ZEVItemViewForDesks* v : desk(space()->searchCurseur())->itemViewSet()) {
        auto* shown = dynamic_cast<ZEVItemView*>(v);
        EXPECT_FALSE(shown && !shown->isHidden() && v->item() && std::to_string(v->item()->idInt()) == id)
            << "the Object shows on the Search desk of before it was dropped";
    }
    EXPECT_FALSE(log.contains("Download failed")) << "the finished download was reported as failed";
}

// Import is chosen on one Channel and another is chosen while its Objects still come a few at a
// time: every file becomes an Object of the Channel Import was chosen on, none of the other one.
TEST_F(OverlappingActs, AnotherChannelChosenDuringAnImportLeavesEveryFileWithTheChannelItWasChosenOn)
{
    start();
    KELI* work = space()->newIdentityNamed("Work");
    ASSERT_NE(work, nullptr);
    // Listed, as the Channels panel makes it: the window's Channel arrows walk the listed ones.
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(
                  KELRELATION_CHANNEL_VIEWER,
                  KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, space()->nowCurseur()), work,
                  KELDateToujours, KELDateOuverte, space()->nowCurseur()),
              nullptr);
    advance(1.0);
    ASSERT_EQ(space()->currentChannelInt(), kHome);

    const int count = 4 * kImportMostPerTurn + 17;
    const QString folder = home + "/many";
    for (int i = 0; i < count; ++i)
        writeFile(folder + QStringLiteral("/f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
    ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest&) { return folder; });
    QMenu* m = openMenu(KELMainMenu::kMenuFile);
    ASSERT_NE(m, nullptr);
    QAction* item = nullptr;
    for (QAction* a : m->actions())
        if (a->text().remove('&') == QStringLiteral("Import\u2026"))
            item = a;
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item).center());
    ASSERT_TRUE(pumpUntil([&] { return !placedObjectIdsOfType("file").empty(); }));
    ASSERT_TRUE(siImportRunning()) << "every file was made in one turn";

    // The next Channel, with the window's arrow key.
    key(Qt::Key_Down);
    ASSERT_EQ(space()->currentChannelInt(), work->idInt()) << "the arrow keys went to no other Channel";
    EXPECT_TRUE(siImportRunning()) << "the import ended before the Channel changed";
    ASSERT_TRUE(pumpUntil([] { return !siImportRunning(); }));
    advance(1.0);

    const std::vector<std::string> ids = placedObjectIdsOfType("file");
    EXPECT_EQ(ids.size(), std::size_t(count));
    const Rows channels = sql(database(), "SELECT i.PARENT_ZEVLET, COUNT(*) FROM ZEVLETS i JOIN ZEVLETS t ON "
                                          "t.PARENT_ZEVLET = i.CHILD_ZEVLET AND t.RELATION = 1000222 JOIN WORD w ON "
                                          "w.ZEVLET_ID = t.CHILD_ZEVLET AND w.WORD = 'file' WHERE i.RELATION = 1000152 "
                                          "GROUP BY i.PARENT_ZEVLET");
    ASSERT_EQ(channels.size(), 1u) << "the files' icons lie on " << channels.size() << " Channels";
    EXPECT_EQ(channels.at(0, 0), std::to_string(kHome));
    EXPECT_EQ(channels.at(0, 1), std::to_string(count));
    for (const std::string& id : ids)
        EXPECT_TRUE(QFile::exists(storeFolder() + "/local/zevData/" + QString::number(kHome) + "/" + q(id) + ".file"))
            << id << " has no record with its Channel";
}

// The Channel whose desk a page was dropped on, made with Channels ▸ New Channel…, is released
// from the Channels panel while the page still comes: a release only takes the Channel off the list
// from now on, so the page lands with its Object in that Channel's folder, the Object is titled
// after it, nothing of it goes to the Channel the window shows next, the download is not told as
// failed, and every link of the store still has both its ends.
TEST_F(OverlappingActs, AChannelReleasedWhileAPageOfItsDeskDownloadsKeepsThePageWithItsObject)
{
    start();
    const std::string dangling = "SELECT COUNT(*) FROM ZEVLETS l WHERE l.RELATION >= 1000000 AND "
                                 "l.DATE_IN < 4503599627370497.0 AND ((l.PARENT_ZEVLET > 0 AND NOT EXISTS (SELECT 1 FROM "
                                 "ZEVLETS p WHERE p.ZEVLET_ID = l.PARENT_ZEVLET)) OR (l.CHILD_ZEVLET > 0 AND NOT EXISTS "
                                 "(SELECT 1 FROM ZEVLETS c WHERE c.ZEVLET_ID = l.CHILD_ZEVLET)))";
    const std::string danglingBefore = sql(database(), dangling).at(0, 0);

    QImage grove(320, 180, QImage::Format_RGB32);
    grove.fill(QColor(240, 130, 20));
    ASSERT_TRUE(QDir().mkpath(home + "/Pictures") && grove.save(home + "/Pictures/Grove.png"));
    bool panel = false;
    tallomer::test::whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        tallomer::test::whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            QTest::keyClick(p->nameField(), Qt::Key_Return);
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Grove.png")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"));
    advance(2.0);
    ASSERT_TRUE(panel) << "New Channel\u2026 showed no panel";
    const KELId work = space()->currentChannelInt();
    ASSERT_NE(work, kHome) << "the window does not show the new Channel";

    const std::string id = dropHeldPage();
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(iconLinks(id, work).size(), 1u) << "the page's Object lies on no desk of the new Channel";

    // The Channels panel New Channel… left open, its Channel button's Release Channel.
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ASSERT_NE(channels, nullptr);
    if (!channels->siShowInspectView())
        openInspectorFromMenu(KELENTITY_CHANNEL_VIEWER);
    ASSERT_TRUE(channels->siShowInspectView());
    QTest::mouseClick(channels->channelView()->btnEntity(), Qt::LeftButton);
    QMenu* menu = shownPopupMenu();
    ASSERT_NE(menu, nullptr) << "the Channel button opened no menu";
    QAction* release = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Release Channel"))
            release = a;
    ASSERT_NE(release, nullptr);
    chooseInMenu(menu, release);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000067 AND CHILD_ZEVLET = " +
                                   std::to_string(work) + " AND DATE_IN < 4503599627370497.0 AND DATE_OUT >= "
                                   "4503599627370496.0").at(0, 0) == "0";
    })) << "the Channel was not released";
    ASSERT_GT(server.heldCount(), 0) << "the page came whole before the release";

    server.releaseHeld();
    ASSERT_TRUE(pumpUntil([&] { return nowDesk()->downloads().runningCount() == 0; }));
    advance(1.0);

    const QString workDrop = storeFolder() + "/local/zevDrop/" + QString::number(work) + "/" + q(id);
    EXPECT_EQ(filesUnder(workDrop), QStringList{"annual-report.pdf"});
    EXPECT_TRUE(QFile::exists(storeFolder() + "/local/zevData/" + QString::number(work) + "/" + q(id) + ".file"));
    for (const char* kind : {"zevDrop", "zevData"}) {
        const QString other = storeFolder() + "/local/" + kind + "/" + QString::number(kHome);
        for (const QString& f : filesUnder(other))
            EXPECT_FALSE(f.startsWith(q(id))) << "the page went to the home Channel: " << f.toStdString();
    }
    const Rows titles = sql(database(), "SELECT w.WORD FROM ZEVLETS n JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                                        "WHERE n.PARENT_ZEVLET = " + id + " AND n.RELATION = 1000217 AND "
                                        "n.DATE_IN < 4503599627370497.0 AND n.DATE_OUT >= 4503599627370496.0");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.at(0, 0), "annual-report.pdf");
    const Rows desks = sql(database(), "SELECT DISTINCT PARENT_ZEVLET FROM ZEVLETS WHERE RELATION = 1000152 AND "
                                       "CHILD_ZEVLET = " + id + " AND DATE_IN < 4503599627370497.0");
    ASSERT_EQ(desks.size(), 1u) << "the Object lies on " << desks.size() << " Channels";
    EXPECT_EQ(desks.at(0, 0), std::to_string(work));
    EXPECT_EQ(sql(database(), dangling).at(0, 0), danglingBefore) << "a link lost one of its ends";
    EXPECT_FALSE(log.contains("Download failed")) << "the finished download was reported as failed";
}

} // namespace
} // namespace e2e
