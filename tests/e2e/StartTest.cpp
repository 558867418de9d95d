// A new user's first start, a quit and the next start; the store lock.

#include "tests/e2e/E2EFixture.h"

#include "app/widgets/ZEVProgressPanel.h"
#include "engine/KELElements.h"
#include "engine/KELICurseur.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "objects/view/ZEVItemView.h"
#include "platform/files/RecordFile.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SecondFileSystemMounted.h"
#include "services/ZEVItemViewForDesks.h"

#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QSettings>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

namespace e2e {
namespace {

TEST_F(E2E, FirstRunGreetsOnceAndAQuitKeepsWhatTheNextStartShows)
{
    start();
    EXPECT_TRUE(window()->isVisible());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].windowTitle, QStringLiteral("Welcome to Tallomer"));
    // Dismissing it (or any other alert or panel) leaves the program running: only Quit ends it.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(QFileInfo(database()).isFile());
    EXPECT_TRUE(QFileInfo(storeFolder() + "/default.file").isFile());
    EXPECT_EQ(space()->currentChannelInt(), 2000018u);
    // The first Space of the home Channel has its background from the start.
    EXPECT_FALSE(sql(database(), "SELECT ZEVLET_ID FROM ZEVLETS WHERE RELATION = 1000172 AND PARENT_ZEVLET = 2000018")
                     .empty());

    // The Search cursor is the active one when the user quits: the next start opens on it.
    space()->changeDeskForActifCurseur(space()->searchCurseur());
    const std::string searchElement = std::to_string(space()->searchCurseur()->elemCurseur()->idInt());
    quit();
    EXPECT_EQ(stops, std::vector<int>{0});
    EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000092 AND DATE_OUT > 4e15 AND "
                              "CHILD_ZEVLET = " + searchElement).at(0, 0),
              "1");

    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << "the welcome is for the first run only";
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
}

// A next start shows the desk the last one left, although it wakes the store's relations from
// what it read ahead (and, in a process of its own, the types' pictures from the cache folder).
TEST_F(E2E, ANextStartShowsTheDeskTheLastOneLeftFromWhatItReadAheadAndKept)
{
    start();
    sizeDesk(1000, 640);
    const QStringList names{"notes.txt", "paper.pdf", "photo.png", "page.html", "tune.mp3"};
    addHomeFiles(names, 2.0);
    ASSERT_EQ(nowDesk()->itemViewSet().size(), std::size_t(names.size()));
    // Moved after being placed: the store holds a past place too.
    ZEVItemViewForDesks* moved = viewsTitled({"paper.pdf"}).at(0);
    ZEVIconPosition to = moved->iconPosition();
    to.x += 200;
    nowDesk()->deskClass()->updatePosition(to, moved->iconPosition(), moved->item());
    // Nothing selected: a selection lasts the run only.
    click(canvas(), QPoint(canvas()->width() / 2, 20));
    advance(2.0);
    const QImage before = canvas()->grab().toImage();
    quit();

    start();
    sizeDesk(1000, 640);
    ASSERT_TRUE(advanceUntil([&] { return nowDesk()->itemViewSet().size() == std::size_t(names.size()); }, 0.05, 2.0));
    advance(2.0);
    EXPECT_EQ(canvas()->grab().toImage(), before);
    EXPECT_EQ(viewsTitled({"paper.pdf"}).at(0)->iconPosition().x, to.x);
}

TEST_F(E2E, AWindowMovedBeforeQuittingOpensThereAgain)
{
    start();
    window()->move(window()->frameGeometry().topLeft() + QPoint(40, 30));
    advance(1.0); // the frame is kept once the move has settled
    const QRect before = window()->geometry();
    quit();
    start();
    EXPECT_EQ(window()->geometry(), before);
}

// A preferences file that cannot be parsed (bytes of a crash in the middle of a line): the start
// says so in a sentence and keeps the file as it was under a name of its own; the preferences
// start anew in a file that reads, and the next start has nothing more to say.
TEST_F(E2E, APreferencesFileThatCannotBeReadIsKeptAsideAndSaidSo)
{
    const QString preferences = home + "/.config/Tallomer/Tallomer.conf";
    const QByteArray damaged = QByteArray("[General]\nZEVShowRuler=false\n") + QByteArray("\0\0\0garb\xff\xfe age\n", 16)
                               + "ZEVShowToolbar=false\n";
    writeFile(preferences, damaged);
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    start();
    const auto told = std::find_if(alerts.begin(), alerts.end(), [](const ZEVAlertRequest& r) {
        return r.message == QStringLiteral("Your preferences could not be read.");
    });
    ASSERT_NE(told, alerts.end());
    EXPECT_EQ(told->informative,
              QStringLiteral("The file %1 is damaged. Tallomer kept it as %1.damaged and starts with its preferences as "
                             "they are at first; what you change from now on is saved in a new file.")
                  .arg(preferences));
    quit();
    EXPECT_EQ(bytesOf(preferences + ".damaged"), damaged);
    {
        QSettings fresh(preferences, QSettings::IniFormat);
        EXPECT_FALSE(fresh.allKeys().isEmpty()) << "no new preferences file was written";
        EXPECT_EQ(fresh.status(), QSettings::NoError);
    }

    alerts.clear();
    start();
    EXPECT_TRUE(std::none_of(alerts.begin(), alerts.end(), [](const ZEVAlertRequest& r) {
        return r.message == QStringLiteral("Your preferences could not be read.");
    }));
    quit();
    EXPECT_EQ(bytesOf(preferences + ".damaged"), damaged) << "the kept file was written over";
}

TEST_F(E2E, AStoreThatCannotBeOpenedIsSaidInAnAlertNothingOfOursCovers)
{
    // A store of garbage bytes, one of a newer version than this program reads, and one cut short
    // inside its last page (which SQLite would read as zeros).
    const QByteArray newer = [&] {
        start();
        quit();
        QFile f(database());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(newer.isEmpty());
    const std::vector<std::pair<QByteArray, bool>> stores{
        {QByteArray(8192, '\x5a'), false}, {newer, true}, {newer.left(newer.size() - 1500), false}};
    const QString message = QStringLiteral("zevDatabase Error!");
    for (const auto& [bytes, versionFour] : stores) {
        QFile::remove(database() + "-wal");
        QFile::remove(database() + "-shm");
        {
            QFile f(database());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        if (versionFour) {
            EXPECT_EQ(execOnStore(database(), "UPDATE SETTINGS SET VALUE = 4 WHERE NAME = 'dbVersion'"), SQLITE_OK);
        }
        const QByteArray before = [&] {
            QFile f(database());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // What is on screen while the alert shows: the loading panel of the start, and every
        // other window of ours that stays on top, must be out of the alert's way.
        struct Seen {
            ZEVAlertRequest request;
            bool panelBuilt = false;
            QStringList onTop;
        };
        std::vector<Seen> seen;
        ScopedAlertAnswerer answerer([&](const ZEVAlertRequest& r) {
            Seen s{r, false, {}};
            ZEVProgressPanel* panel = app() ? app()->progressPanel() : nullptr;
            s.panelBuilt = panel && panel->isWindowLoaded();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
                    s.onTop << w->windowTitle() + " " + w->metaObject()->className();
            seen.push_back(s);
            return 0;
        });
        launch();
        // The store is opened on the start's later turns: the program stops there.
        stops.clear();
        if (!status) {
            app()->setStopHandler([this](int code) { stops.push_back(code); });
            for (int i = 0; i < 40 && seen.empty(); ++i)
                advance(0.05);
        }
        EXPECT_TRUE(status ? *status == 1 : stops == std::vector<int>{1}) << versionFour << ": the program went on";
        ASSERT_EQ(seen.size(), 1u) << versionFour;
        EXPECT_EQ(seen[0].request.message, message);
        EXPECT_TRUE(seen[0].panelBuilt) << "the alert came while the store was loading";
        EXPECT_TRUE(seen[0].onTop.isEmpty()) << seen[0].onTop.join(", ").toStdString();
        graph.reset();
        QFile f(database());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the store is left as it was";
    }
}

// A folder the start must make where a file stands: the store's own, or the drop folder in the
// home. Each start is told why it ends, names the place, and leaves what stands there.
// Bytes damaged in the middle of the link base (a page flipped), which no check at start reads:
// whatever reads that page, at start or later, stops the program with the store's alert, as a
// store cut short does, instead of acting on what it answers; the page is not written over.
TEST_F(E2E, AStoreDamagedInsideItsPagesStopsWithTheStoreAlertOnceItIsRead)
{
    start();
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("note %1 with a title long enough to fill pages of the link base.txt").arg(i);
    addHomeFiles(names);
    quit();
    QByteArray bytes = [&] {
        QFile f(database());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_GT(bytes.size(), 100);
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    ASSERT_GE(pageSize, 512);
    const int pages = int(bytes.size() / pageSize);
    ASSERT_GE(pages, 8) << "too few pages to damage one in the middle";
    const int page = pages / 2;
    for (int i = page * pageSize; i < (page + 1) * pageSize; ++i)
        bytes[i] = char(~uchar(bytes[i]));
    QFile::remove(database() + "-wal");
    QFile::remove(database() + "-shm");
    {
        QFile f(database());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }

    alerts.clear();
    stops.clear();
    launch();
    if (!status) {
        app()->setStopHandler([this](int code) { stops.push_back(code); });
        // The page is read by the start's loading or by the desk it shows.
        for (int i = 0; i < 200 && stops.empty(); ++i)
            advance(0.05);
    }
    EXPECT_TRUE(status ? *status == 1 : stops == std::vector<int>{1}) << "the program went on with a damaged store";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("zevDatabase Error!"));
    EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("is damaged"))) << alerts[0].informative.toStdString();
    graph.reset();
    QFile f(database());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_EQ(after.mid(page * pageSize, pageSize), bytes.mid(page * pageSize, pageSize)) << "the damaged page was written over";
}

TEST_F(E2E, AFolderTheStartCannotMakeIsSaidInAnAlertAndNothingIsOverwritten)
{
    start();
    quit();
    const struct {
        QString where;
        const char* message;
    } cases[] = {
        {storeFolder() + "/local/zevData/2000018", "Tallomer cannot make its store."},
        {home + "/Tallomer", "Tallomer cannot make its drop folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where.toStdString());
        const QString aside = c.where + ".aside";
        ASSERT_TRUE(QDir().rename(c.where, aside));
        writeFile(c.where, "the user's own");
        EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
        ASSERT_EQ(alerts.size(), 1u) << "the program ended without a word";
        EXPECT_EQ(alerts[0].message, c.message);
        EXPECT_TRUE(alerts[0].informative.contains(c.where)) << alerts[0].informative.toStdString();
        // Why, in a sentence, not the system's bare words.
        EXPECT_TRUE(alerts[0].informative.contains(
            QStringLiteral("%1 cannot be made. A file stands where a folder goes. Move or rename what stands there")
                .arg(c.where)))
            << alerts[0].informative.toStdString();
        EXPECT_FALSE(alerts[0].informative.contains(QStringLiteral("File exists")));
        EXPECT_FALSE(alerts[0].informative.contains(QStringLiteral("Not a directory")));
        graph.reset();
        QFile f(c.where);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the user's own");
        f.close();
        ASSERT_TRUE(QFile::remove(c.where));
        ASSERT_TRUE(QDir().rename(aside, c.where));
    }
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty());
}

// A base that opens but lacks what a start reads at once: said in an alert naming the damage,
// not an empty window without a word; the file is left as it was.
TEST_F(E2E, AStoreLackingWhatAStartReadsIsSaidInAnAlertInsteadOfAnEmptyWindow)
{
    start();
    quit();
    const QString kept = database() + ".kept";
    ASSERT_TRUE(QFile::copy(database(), kept));
    const struct {
        const char* change;
        const char* reason;
    } cases[] = {
        {"DELETE FROM ZEVLETS WHERE ZEVLET_ID = 270", "it lacks the link 270 that a start reads"},
        {"DELETE FROM ZEVLETS WHERE ZEVLET_ID = 2000001", "it lacks the link 2000001 that a start reads"},
        {"UPDATE ZEVLETS SET CLASS = 'KELI' WHERE ZEVLET_ID = 270", "its link 270 is of the class 'KELI'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        QFile::remove(database());
        QFile::remove(database() + "-wal");
        QFile::remove(database() + "-shm");
        ASSERT_TRUE(QFile::copy(kept, database()));
        EXPECT_EQ(execOnStore(database(), c.change), SQLITE_OK);
        const Rows before = sql(database(), "SELECT * FROM ZEVLETS ORDER BY ZEVLET_ID");
        EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "Tallomer cannot open its store.");
        EXPECT_TRUE(alerts[0].informative.contains(c.reason)) << alerts[0].informative.toStdString();
        EXPECT_TRUE(alerts[0].informative.contains(database())) << alerts[0].informative.toStdString();
        EXPECT_EQ(space(), nullptr);
        graph.reset();
        EXPECT_EQ(sql(database(), "SELECT * FROM ZEVLETS ORDER BY ZEVLET_ID").rows, before.rows);
    }
}

// A folder where the link base goes is named as such in the alert, and left as it was.
TEST_F(E2E, ALinkBaseThatIsAFolderIsSaidSo)
{
    start();
    quit();
    for (const QString& f : {database(), database() + "-wal", database() + "-shm"})
        QFile::remove(f);
    ASSERT_TRUE(QDir().mkpath(database() + "/inside"));
    EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "zevDatabase Error!");
    EXPECT_TRUE(alerts[0].informative.contains(database() + " cannot be opened (Is a directory)"))
        << alerts[0].informative.toStdString();
    graph.reset();
    EXPECT_TRUE(QFileInfo(database() + "/inside").isDir());
}

// Files that are no link base this program reads are refused as they are: an empty file, another
// program's database, a link base of a newer version. None is switched to the write-ahead log on
// the way (its header rewritten, a log beside it).
TEST_F(E2E, AStoreRefusedAtStartIsNotWrittenTo)
{
    start();
    quit();
    const QString kept = database() + ".kept";
    ASSERT_TRUE(QFile::copy(database(), kept));
    const struct {
        const char* make; // SQL on a new rollback-journal database; null: an empty file
        const char* message;
        const char* reason;
    } cases[] = {
        {nullptr, "Tallomer cannot open its store.", "The version of the link base cannot be read"},
        {"CREATE TABLE NOTES (TEXT)", "Tallomer cannot open its store.", "The version of the link base cannot be read"},
        {"CREATE TABLE SETTINGS (NAME, VALUE); INSERT INTO SETTINGS VALUES ('dbVersion', 5)", "zevDatabase Error!",
         "zevDatabase version (5) newer than expected (3)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        for (const QString& f : {database(), database() + "-wal", database() + "-shm"})
            QFile::remove(f);
        writeFile(database(), "");
        if (c.make) {
            EXPECT_EQ(execOnStore(database(), c.make), SQLITE_OK);
        }
        const QByteArray before = [&] {
            QFile f(database());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }();
        EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, c.message);
        EXPECT_TRUE(alerts[0].informative.contains(c.reason)) << alerts[0].informative.toStdString();
        graph.reset();
        QFile f(database());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the file was written to";
        EXPECT_FALSE(QFileInfo::exists(database() + "-wal"));
    }
    // The store kept aside opens as before.
    for (const QString& f : {database(), database() + "-wal", database() + "-shm"})
        QFile::remove(f);
    ASSERT_TRUE(QFile::copy(kept, database()));
    alerts.clear();
    stops.clear();
    start();
    EXPECT_TRUE(alerts.empty());
}

// A default.file whose roles name Channels the link base does not hold (one from another store,
// or a link base put back from an older copy): the window opens on the home Channel with its
// Objects, files put into the drop folder become its Objects, and the file is written anew.
TEST_F(E2E, RolesGivenToChannelsTheStoreDoesNotHoldGoBackToTheHomeChannel)
{
    start();
    addHomeFiles({"kept.txt"});
    quit();
    const QString settings = storeFolder() + "/default.file";
    QCborMap roles;
    roles.insert(QStringLiteral("ZEVDefaultChannel"), qint64(123456789));
    roles.insert(QStringLiteral("ZEVDefaultChannelZevFolder"), qint64(123456789));
    writeFile(settings, encodeRecord(roles));

    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(space()->currentChannelInt(), KELOBJECT_HOME_CHANNEL);
    EXPECT_EQ(space()->homeChannelInt(), KELOBJECT_HOME_CHANNEL);
    EXPECT_EQ(space()->zevFolderChannelInt(), KELOBJECT_HOME_CHANNEL);
    EXPECT_TRUE(window()->windowTitle().startsWith(QStringLiteral("Channel 1")))
        << window()->windowTitle().toStdString();
    EXPECT_NE(viewTitled(QStringLiteral("kept.txt")), nullptr) << "the home Channel's desk is not shown";
    const RecordRead written = readRecordFile(settings);
    ASSERT_TRUE(written) << written.error.toStdString();
    EXPECT_EQ(recordInteger(*written.fields, QStringLiteral("ZEVDefaultChannel")), qint64(KELOBJECT_HOME_CHANNEL));
    EXPECT_EQ(recordInteger(*written.fields, QStringLiteral("ZEVDefaultChannelZevFolder")),
              qint64(KELOBJECT_HOME_CHANNEL));

    writeFile(home + "/Tallomer/dropped.txt", "put into the drop folder");
    ASSERT_NE(adapter()->deskSaveAs(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }))
        << "the folder's change was not heard";
    advance(1.1);
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u) << "the drop folder's file became no Object";
    EXPECT_EQ(files.at(1, 1), "dropped.txt");
    EXPECT_EQ(iconLinks(files.at(1, 0), KELOBJECT_HOME_CHANNEL).size(), 1u);
}

// A store on a disk that can only be read, or on one that is full: the start stops with an alert
// that says why in a sentence, with what to do, instead of ending with the system's bare words;
// the link base is left as it was and opens once the disk has room again.
TEST_F(E2E, AStoreOnADiskThatIsFullOrCanOnlyBeReadStopsTheStartSayingWhyInASentence)
{
    const QString full = tallomer::test::SecondFileSystem::full();
    if (!tallomer::test::kSecondFileSystem || full.isEmpty())
        GTEST_SKIP() << "no small disk: " << tallomer::test::SecondFileSystem::why().toStdString();
    start();
    addHomeFiles({"kept.txt"});
    quit();
    const auto said = [&](const QString& message) {
        for (const ZEVAlertRequest& a : alerts)
            if (a.message == message)
                return a.informative;
        return QString();
    };

    {
        tallomer::test::ReadOnlyFolder readOnly(storeFolder());
        ASSERT_TRUE(readOnly.ok());
        EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
        const QString why = said(QStringLiteral("Tallomer cannot lock its store."));
        EXPECT_TRUE(why.contains(QStringLiteral("/.lock cannot be used. Its disk can only be read. Check that ")))
            << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("Read-only file system"))) << why.toStdString();
        graph.reset();
    }

    // The store moved onto the small disk, which is then filled up.
    const QString data = full + "/data";
    const QString moved = data + "/Tallomer";
    QDirIterator it(storeFolder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = moved + from.mid(storeFolder().size());
        const bool copied =
            it.fileInfo().isDir() ? QDir().mkpath(to) : QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to);
        ASSERT_TRUE(copied) << to.toStdString();
    }
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.toUtf8());
    const QString filler = full + "/filler";
    ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(moved + "/zev.sqlite");
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
    // The one alert that says why: the user changed nothing, and nothing claims changes were lost.
    QStringList messages;
    for (const ZEVAlertRequest& a : alerts)
        messages << a.message;
    EXPECT_EQ(messages, QStringList{QStringLiteral("zevDatabase Error!")});
    const QString why = said(QStringLiteral("zevDatabase Error!"));
    EXPECT_EQ(why.toStdString(),
              QStringLiteral("The link base file %1/zev.sqlite cannot be opened. The disk is full. Check that the disk "
                             "has free space and that %1 can be written to, then start Tallomer again.")
                  .arg(moved)
                  .toStdString());
    graph.reset();
    EXPECT_EQ(bytes(moved + "/zev.sqlite"), before) << "the link base was written to";

    ASSERT_TRUE(QFile::remove(filler));
    alerts.clear();
    start();
    EXPECT_EQ(said(QStringLiteral("zevDatabase Error!")), QString());
    EXPECT_NE(viewTitled(QStringLiteral("kept.txt")), nullptr);
    quit();
    qputenv("XDG_DATA_HOME", dataHome);
    EXPECT_TRUE(QDir(data).removeRecursively());
}

// A first start on a full disk cannot copy in the first link base: the alert says why in a
// sentence, with what to do, nothing cut short is left under its name or beside it, and the start
// after room is made is an ordinary first start.
TEST_F(E2E, AFirstStartOnAFullDiskSaysInASentenceThatItsFirstLinkBaseCannotBeMade)
{
    const QString full = tallomer::test::SecondFileSystem::full();
    if (!tallomer::test::kSecondFileSystem || full.isEmpty())
        GTEST_SKIP() << "no small disk: " << tallomer::test::SecondFileSystem::why().toStdString();
    const QString store = full + "/first";
    const QString filler = full + "/filler";
    const auto cleanUp = storeOnAnotherDisk(store, filler);
    ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));

    EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
    QString why;
    for (const ZEVAlertRequest& a : alerts)
        if (a.message == QStringLiteral("Tallomer cannot make its store."))
            why = a.informative;
    EXPECT_EQ(why.toStdString(),
              QStringLiteral("The first link base %1 cannot be made. The disk is full. Check that the disk has free "
                             "space and that %2 can be written to, then start Tallomer again.")
                  .arg(database(), storeFolder())
                  .toStdString());
    graph.reset();
    EXPECT_EQ(QDir(store).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("zev.sqlite")), QStringList());

    ASSERT_TRUE(QFile::remove(filler));
    alerts.clear();
    start();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].windowTitle, QStringLiteral("Welcome to Tallomer"));
    EXPECT_EQ(space()->currentChannelInt(), 2000018u);
    EXPECT_FALSE(sql(database(), "SELECT ZEVLET_ID FROM ZEVLETS LIMIT 1").empty());
}

} // namespace
} // namespace e2e
