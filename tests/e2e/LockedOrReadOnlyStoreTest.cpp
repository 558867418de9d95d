// The link base held locked for writing by another process (a backup tool, a database tool left
// inside a transaction), at start and while the program runs; a home that can only be read.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "engine/store/KELChercheurDe.h"
#include "tests/support/ReadOnlyFolder.h"
#include "objects/view/ZEVItemView.h"
#include <QTest>

namespace e2e {
namespace {

// The one alert a change refused for another program's lock gives: the lock named, not the disk.
template <class Alerts>
void expectOneLockedStoreAlert(const Alerts& alerts)
{
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    EXPECT_TRUE(alerts[0].informative.startsWith(
        QStringLiteral("Another program is writing to the link base and keeps it locked")))
        << alerts[0].informative.toStdString();
    EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("Close that program or let it finish")))
        << alerts[0].informative.toStdString();
}

// Another program's connection that holds the file's write lock until released.
class LockedStoreHolder {
public:
    explicit LockedStoreHolder(const QString& database) : db_(openBeside(database, SQLITE_OPEN_READWRITE))
    {
        locked_ = db_ && sqlite3_exec(db_, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockedStoreHolder() { release(); }
    LockedStoreHolder(const LockedStoreHolder&) = delete;
    LockedStoreHolder& operator=(const LockedStoreHolder&) = delete;
    bool locked() const { return locked_; }
    void release()
    {
        if (locked_)
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        locked_ = false;
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// The start waits a bounded while, then refuses the store with an alert that names the cause and
// what to do, instead of a window whose every change fails; nothing stored is lost, and once the
// other program lets go the next start shows it all.
TEST_F(E2E, AStoreAnotherProgramKeepsLockedStopsTheStartSayingWhoIsInTheWay)
{
    start();
    addHomeFiles({"kept.txt"});
    quit();
    const Rows before = sql(database(), "SELECT * FROM ZEVLETS ORDER BY ZEVLET_ID");
    {
        LockedStoreHolder other(database());
        ASSERT_TRUE(other.locked());
        ASSERT_TRUE(expectTheStartWaitsThenTellsOfTheLock([this] { return launchStoppingWithOne(); }, alerts,
                                                          database(),
                                                          "the program went on with a store it cannot write"));
        EXPECT_FALSE(alerts[0].informative.contains(QStringLiteral("free space"))) << "a lock is no full disk";
        EXPECT_EQ(space(), nullptr);
        graph.reset();
    }
    EXPECT_EQ(sql(database(), "SELECT * FROM ZEVLETS ORDER BY ZEVLET_ID").rows, before.rows);
    alerts.clear();
    stops.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    EXPECT_NE(viewTitled(QStringLiteral("kept.txt")), nullptr);
}

// The lock taken while the program runs: a change then is told as refused because of the other
// program, not of the disk, is neither shown nor stored, and is made once the lock is let go.
TEST_F(E2E, AChangeWhileAnotherProgramKeepsTheStoreLockedIsToldAndNotShownAsMade)
{
    start();
    addHomeFiles({"kept.txt"});
    alerts.clear();
    {
        LockedStoreHolder other(database());
        ASSERT_TRUE(other.locked());
        addHomeFiles({"late.txt"});
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.1, 2.0)) << "the refused change was not told";
        ASSERT_NO_FATAL_FAILURE(expectOneLockedStoreAlert(alerts));
        EXPECT_FALSE(alerts[0].informative.contains(QStringLiteral("free space"))) << "a lock is no full disk";
        EXPECT_EQ(viewTitled(QStringLiteral("late.txt")), nullptr) << "shown as made";
    }
    EXPECT_TRUE(liveObjectsTitled("late.txt").empty());
    EXPECT_EQ(liveObjectsTitled("kept.txt").size(), 1u);
    alerts.clear();
    addFiles({home + "/late.txt"});
    EXPECT_TRUE(alerts.empty());
    EXPECT_NE(viewTitled(QStringLiteral("late.txt")), nullptr);
    EXPECT_EQ(liveObjectsTitled("late.txt").size(), 1u);
}

// One act of several statements meeting the lock (three files added at once, one link each)
// freezes the window for one wait, not one a statement; the next act waits again.
TEST_F(E2E, ManyFilesAddedWhileAnotherProgramKeepsTheStoreLockedWaitForTheLockOnce)
{
    start();
    addHomeFiles({"kept.txt"});
    alerts.clear();
    Sqlite& connection = KELChercheurDe::ZevDataBase();
    // A short wait: what is judged is how many there are, not how long each lasts.
    connection.setBusyRetryTimeout(200);
    const std::string storedOfLocked = "SELECT * FROM ZEVLETS ORDER BY ZEVLET_ID";
    const Rows before = sql(database(), storedOfLocked);
    ZEVItemView* v = viewTitled(QStringLiteral("kept.txt"));
    ASSERT_NE(v, nullptr);
    {
        LockedStoreHolder other(database());
        ASSERT_TRUE(other.locked());
        const std::uint64_t waitsBefore = connection.lockWaitsRunOut();
        addHomeFiles({"first.txt", "second.txt", "third.txt"});
        EXPECT_EQ(connection.lockWaitsRunOut() - waitsBefore, 1u) << "the act waited once a statement";
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.1, 2.0)) << "the refused change was not told";
        ASSERT_NO_FATAL_FAILURE(expectOneLockedStoreAlert(alerts));
        for (const QString& title : {QStringLiteral("first.txt"), QStringLiteral("second.txt"), QStringLiteral("third.txt")})
            EXPECT_EQ(viewTitled(title), nullptr) << title.toStdString() << " shown as made";

        // The next act is not refused unheard: it waits for the lock again, once.
        alerts.clear();
        const std::uint64_t waitsOfFirstAct = connection.lockWaitsRunOut();
        QLineEdit* editor = openTitleEditor(v);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("renamed"));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(connection.lockWaitsRunOut() - waitsOfFirstAct, 1u) << "the next act did not wait for the lock";
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.1, 2.0)) << "the refused title was not told";
        EXPECT_EQ(alerts.size(), 1u);
    }
    EXPECT_EQ(sql(database(), storedOfLocked).rows, before.rows) << "a refused act was stored in part";
    EXPECT_TRUE(sql(database(), "SELECT 1 FROM WORD WHERE WORD IN ('first.txt', 'second.txt', 'third.txt', "
                                "'renamed')").empty());
    EXPECT_EQ(viewTitled(QStringLiteral("kept.txt")), v) << "the icon does not show its kept title";
}

// A first start in a home that can only be read (a restored backup, a home mounted read-only):
// the alert says why and what to do about it, no file in the way being named that is not there;
// once the home can be written the start is an ordinary first start.
TEST_F(E2E, AFirstStartInAHomeThatCanOnlyBeReadSaysWhatToMakeWritable)
{
    {
        tallomer::test::ReadOnlyFolder readOnly(home);
        if (!readOnly.ok())
            GTEST_SKIP() << "the home cannot be made read-only here (root without a read-only mount)";
        EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
        ASSERT_EQ(alerts.size(), 1u) << "the program ended without a word";
        EXPECT_EQ(alerts[0].message, QStringLiteral("Tallomer cannot make its store."));
        const QString parent = QFileInfo(storeFolder()).absolutePath();
        EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("The folder %1 cannot be made.").arg(storeFolder())))
            << alerts[0].informative.toStdString();
        EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("Make %1 writable, then start Tallomer again.").arg(parent)))
            << alerts[0].informative.toStdString();
        EXPECT_FALSE(alerts[0].informative.contains(QStringLiteral("what stands there")))
            << "nothing stands in the way: " << alerts[0].informative.toStdString();
        graph.reset();
    }
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
    EXPECT_FALSE(QFileInfo::exists(home + "/Tallomer"));
    alerts.clear();
    stops.clear();
    start();
    ASSERT_EQ(alerts.size(), 1u) << "no first-start greeting";
    EXPECT_EQ(alerts[0].windowTitle, QStringLiteral("Welcome to Tallomer"));
    EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE ZEVLET_ID = 270").at(0, 0), "1");
}

// The store folder moved away while the program runs (a clean-up, a user tidying the home): a
// title changed then is told as not kept, and the store moved away is not written behind the
// user's back; put back, it opens with what it held.
TEST_F(E2E, ATitleChangedAfterTheStoreFolderWasMovedAwayIsToldAndTheStoreMovedAwayIsNotWritten)
{
    start();
    addHomeFiles({"kept.txt"});
    const std::string before = "SELECT ZEVLET_ID, DATE_IN, DATE_OUT FROM ZEVLETS ORDER BY ZEVLET_ID";
    const QString aside = storeFolder() + ".moved";
    ASSERT_TRUE(QDir().rename(storeFolder(), aside));
    const Rows stored = sql(aside + "/zev.sqlite", before);
    alerts.clear();
    ZEVItemView* v = viewTitled(QStringLiteral("kept.txt"));
    ASSERT_NE(v, nullptr);
    QLineEdit* editor = openTitleEditor(v);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.1, 2.0)) << "the lost change was not told";
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    EXPECT_TRUE(alerts[0].informative.startsWith(
        QStringLiteral("The link base file was moved or deleted while Tallomer ran. What you just changed was not "
                       "kept. Put the store folder %1 back")
            .arg(storeFolder())))
        << alerts[0].informative.toStdString();
    EXPECT_EQ(sql(aside + "/zev.sqlite", before).rows, stored.rows) << "the store moved away was written";
    EXPECT_TRUE(sql(aside + "/zev.sqlite", "SELECT 1 FROM WORD WHERE WORD = 'renamed'").empty());
    advance(1.0);
    EXPECT_EQ(viewTitled(QStringLiteral("renamed")), nullptr) << "the title not kept is shown as made";
    EXPECT_EQ(viewTitled(QStringLiteral("kept.txt")), v) << "the icon does not show its kept title";
    quit();
    QDir(storeFolder()).removeRecursively();
    ASSERT_TRUE(QDir().rename(aside, storeFolder()));
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    EXPECT_NE(viewTitled(QStringLiteral("kept.txt")), nullptr);
    EXPECT_EQ(liveObjectsTitled("kept.txt").size(), 1u);
}

} // namespace
} // namespace e2e
