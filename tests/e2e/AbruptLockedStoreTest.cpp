// Another program holding the link base in a way the program's first statement meets: a database
// tool left open in exclusive locking mode, which keeps readers out as well as writers.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "engine/store/KELChercheurDe.h"

namespace e2e {
namespace {

// A connection of another program that took the file in exclusive locking mode and, after its
// first transaction, keeps it until closed.
class ExclusiveStoreHolder {
public:
    explicit ExclusiveStoreHolder(const QString& database) : db_(openBeside(database, SQLITE_OPEN_READWRITE))
    {
        held_ = db_ && sqlite3_exec(db_,
                                    "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                    " SELECT count(*) FROM sqlite_master; COMMIT;",
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ExclusiveStoreHolder() { sqlite3_close(db_); }
    ExclusiveStoreHolder(const ExclusiveStoreHolder&) = delete;
    ExclusiveStoreHolder& operator=(const ExclusiveStoreHolder&) = delete;
    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The start waits a bounded while, then says who is in the way and what to do, as for a tool
// that only writes, rather than the library's bare words; the file is not touched, and once the
// tool lets go the next start shows what was there.
TEST_F(E2E, AStoreAnotherProgramKeepsInExclusiveModeStopsTheStartSayingWhoIsInTheWay)
{
    start();
    addHomeFiles({"kept.txt"});
    quit();
    const QByteArray before = bytesOf(database());
    ASSERT_FALSE(before.isEmpty());
    {
        ExclusiveStoreHolder tool(database());
        ASSERT_TRUE(tool.held());
        ASSERT_TRUE(expectTheStartWaitsThenTellsOfTheLock([this] { return launchStoppingWithOne(); }, alerts,
                                                          database(),
                                                          "the program went on with a store it cannot read"));
        EXPECT_EQ(space(), nullptr);
        graph.reset();
        EXPECT_EQ(bytesOf(database()), before) << "the store held by another program was written to";
    }
    alerts.clear();
    stops.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    EXPECT_NE(viewTitled(QStringLiteral("kept.txt")), nullptr);
}

} // namespace
} // namespace e2e
