// The link base's write-ahead log on a small disk: a batch of files whose commits would fill the
// disk with copies of the same pages is taken whole, once the program stops writing for a moment
// the log is merged into the base and takes no room, and a merge the full disk refuses loses
// nothing: the log stays beside the base and the next start reads it.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/SecondFileSystemMounted.h"

#include "engine/store/KELChercheurDe.h"
#include "engine/store/Sqlite.h"

#include <QFile>
#include <QFileInfo>

namespace e2e {
namespace {

class StoreLogOnASmallDisk : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        disk = tallomer::test::SecondFileSystem::full();
        if (!tallomer::test::kSecondFileSystem || disk.isEmpty())
            GTEST_SKIP() << "no small file system: " << tallomer::test::SecondFileSystem::why().toStdString();
        filler = disk + "/filler";
    }
    qint64 logSize() const { return QFileInfo(database() + "-wal").size(); }
    static std::uint64_t quietMerges() { return KELChercheurDe::ZevDataBase().quietMerges(); }
    // The log merged and emptied once the writes stopped: what the program wrote, at start or
    // since, no longer takes room twice.
    bool logMergedOnceQuiet()
    {
        const std::uint64_t before = quietMerges();
        return advanceUntil([&] { return quietMerges() > before && logSize() <= Sqlite::kJournalSizeLimit; }, 0.5,
                            4 * Sqlite::kQuietSeconds);
    }
    // The batch added from the home, every Object of it stored, nothing told.
    void addTheBatch()
    {
        addHomeFiles(batchNames());
        ASSERT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == std::size_t(batchNames().size()); },
                                 0.1, 2.0))
            << placedObjectsOfType("file").size() << " Objects stored";
        EXPECT_TRUE(alerts.empty());
    }
    // A batch the disk takes whole, though the copies of the same pages its commits leave in the
    // log would fill it: the log is merged whenever it grows past the room left.
    static QStringList batchNames()
    {
        QStringList names;
        for (int i = 0; i < 25; ++i)
            names << QStringLiteral("note %1.txt").arg(i);
        return names;
    }
    // Every Object of the batch on the Now desk of a new start, and the base sound.
    void expectTheBatchAfterAStart()
    {
        start();
        ASSERT_NE(space(), nullptr);
        EXPECT_EQ(placedObjectsOfType("file").size(), std::size_t(batchNames().size()));
        for (const QString& name : batchNames())
            EXPECT_NE(viewTitled(name), nullptr) << name.toStdString();
        EXPECT_EQ(sql(database(), "PRAGMA integrity_check;").at(0, 0), "ok");
    }

    QString disk;
    QString filler;
};

TEST_F(StoreLogOnASmallDisk, ALogMergedOnceTheWritesStopTakesNoRoomAndTheObjectsStay)
{
    const auto cleanUp = storeOnAnotherDisk(disk + "/store", filler);
    start();
    alerts.clear();
    ASSERT_TRUE(logMergedOnceQuiet()) << "the start's log still takes " << logSize() << " bytes";
    addTheBatch();
    ASSERT_GT(logSize(), Sqlite::kJournalSizeLimit) << "the batch never reached the log";
    EXPECT_TRUE(logMergedOnceQuiet()) << "the batch's log still takes " << logSize() << " bytes";
    EXPECT_TRUE(alerts.empty());
    graph.reset();
    expectTheBatchAfterAStart();
    EXPECT_TRUE(alerts.empty());
}

// The start's writes lie in the log, the base still to grow for them, when the disk fills.
TEST_F(StoreLogOnASmallDisk, AMergeTheFullDiskRefusesKeepsTheLogForTheNextStart)
{
    const auto cleanUp = storeOnAnotherDisk(disk + "/store", filler);
    start();
    const qint64 logged = logSize();
    ASSERT_GT(logged, Sqlite::kJournalSizeLimit);
    const std::string links = sql(database(), "SELECT group_concat(ZEVLET_ID) FROM ZEVLETS").at(0, 0);
    const std::string count = sql(database(), "SELECT COUNT(*) FROM ZEVLETS").at(0, 0);
    ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));
    const std::uint64_t mergesBefore = quietMerges();
    ASSERT_TRUE(advanceUntil([&] { return quietMerges() > mergesBefore; }, 0.5, 4 * Sqlite::kQuietSeconds));
    EXPECT_GE(logSize(), logged) << "the refused merge cut the log";
    // The close merges again, refused as well, and says so in the log.
    graph.reset();
    EXPECT_EQ(log.count("the log could not be merged into the file at close"), 1u);
    EXPECT_GE(logSize(), logged);

    QFile::remove(filler);
    alerts.clear();
    start();
    ASSERT_NE(space(), nullptr);
    EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE ZEVLET_ID IN (" + links + ")").at(0, 0), count);
    EXPECT_EQ(sql(database(), "PRAGMA integrity_check;").at(0, 0), "ok");
    EXPECT_TRUE(alerts.empty());
}

// One act writes the new end of every icon in one transaction, which needs its whole log at once:
// no merge can make room in the middle of it. The disk full, the act is refused whole and told
// once, the desk shows what the store holds, and with room again the same act is kept, as the next
// start shows.
TEST_F(StoreLogOnASmallDisk, AnActWhoseLogFindsNoRoomIsRefusedWholeAndTheNextStartIsClean)
{
    const auto cleanUp = storeOnAnotherDisk(disk + "/store", filler);
    start();
    alerts.clear();
    addTheBatch();
    const std::vector<std::string> ids = placedObjectIdsOfType("file");
    ASSERT_EQ(ids.size(), std::size_t(batchNames().size()));
    ASSERT_TRUE(logMergedOnceQuiet()) << "the batch's log still takes " << logSize() << " bytes";
    const auto iconEnds = [this] {
        return sql(database(), "SELECT group_concat(ZEVLET_ID || ':' || DATE_OUT) FROM ZEVLETS WHERE RELATION = "
                               "1000152 ORDER BY ZEVLET_ID")
            .at(0, 0);
    };
    const auto said = [this] {
        std::string all;
        for (const ZEVAlertRequest& a : alerts)
            all += a.message.toStdString() + " / " + a.informative.toStdString() + "\n";
        return all;
    };
    const std::string before = iconEnds();
    key(Qt::Key_A, Qt::ControlModifier);
    advance(1.0);
    alerts.clear();

    ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));
    chooseMenuItem(/*Edit*/ 3, /*Release*/ 62);
    advance(1.0);
    ASSERT_EQ(alerts.size(), 1u) << said();
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    EXPECT_TRUE(alerts[0].informative.startsWith(QStringLiteral("The disk is full.")))
        << alerts[0].informative.toStdString();
    alerts.clear();
    EXPECT_EQ(iconEnds(), before) << "half the act was kept";
    EXPECT_EQ(sql(database(), "PRAGMA integrity_check;").at(0, 0), "ok");
    EXPECT_EQ(onNowDesk(ids), int(ids.size())) << "the desk shows icons the store still holds as released";
    // The program goes on writing nothing of it on its own: no alert follows.
    advance(4 * Sqlite::kQuietSeconds);
    EXPECT_TRUE(alerts.empty()) << said();

    // Room again: the same act is kept, and the next start shows it.
    ASSERT_TRUE(QFile::remove(filler));
    key(Qt::Key_A, Qt::ControlModifier);
    advance(1.0);
    chooseMenuItem(/*Edit*/ 3, /*Release*/ 62);
    advance(1.0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(onNowDesk(ids), 0);
    const std::string released = iconEnds();
    EXPECT_NE(released, before);
    graph.reset();
    start();
    ASSERT_NE(space(), nullptr);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(iconEnds(), released);
    EXPECT_EQ(onNowDesk(ids), 0);
    EXPECT_EQ(sql(database(), "PRAGMA integrity_check;").at(0, 0), "ok");
}

} // namespace
} // namespace e2e
