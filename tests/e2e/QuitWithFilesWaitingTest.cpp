// Files opened from the desktop by the hundred and still waiting when the user quits: the quit
// stores them all, each with its record, and the next start shows them. A store or a records
// folder that refuses writes while such a lot is taken is told, and keeps every Object stored
// before it whole: no view, and no record, is left for an Object the store does not hold.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"
#include "tests/support/RefusedFolder.h"

#include "app/space/ZEVSpaceAdapter.h"
#include "app/KELApplicationDelegate.h"
#include "desk/viewer/ZEVDeskDrop.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "platform/files/RecordFile.h"
#include "space/ZEVSelections.h"

#include <QDir>
#include <QFile>

#include <map>
#include <set>

namespace e2e {
namespace {

class QuitWithFilesWaiting : public E2E {
protected:
    // What the store held before the files came: the record files of its own Objects, and the
    // icons of the Now desk.
    std::set<std::string> recordsBefore;
    std::size_t iconsBefore = 0;
    void noteWhatWasThere()
    {
        recordsBefore = recordIds();
        iconsBefore = iconsOnTheNowDesk();
    }
    QString recordFolder() const { return storeFolder() + "/local/zevData/2000018"; }
    static QString givenName(int i) { return QStringLiteral("given %1.txt").arg(i, 4, 10, QLatin1Char('0')); }
    // `count` files written and opened at once; the first turn takes a few of them.
    QStringList openMany(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << home + "/given/" + givenName(i);
            writeFile(paths.back(), givenName(i).toUtf8());
        }
        adapter()->addFilenames(paths);
        return paths;
    }
    std::size_t iconsOnTheNowDesk() const { return nowDesk()->itemViewSet().size(); }
    // A fresh start with `count` files opened, of which the first turn stored only some: those
    // (by title, as storedWithRecords), the refusal tests' starting point.
    std::map<std::string, std::string> startWithOnlyAFirstTurnStored(int count)
    {
        start();
        alerts.clear(); // the first run's welcome
        noteWhatWasThere();
        openMany(count);
        std::map<std::string, std::string> first = storedWithRecords();
        EXPECT_FALSE(first.empty());
        EXPECT_LT(first.size(), std::size_t(count)) << "every file was taken in one turn";
        return first;
    }
    // Every placed file Object of the store, by title: its id, with a failure for a title stored
    // twice or an Object whose record is missing or names another file.
    std::map<std::string, std::string> storedWithRecords() const { return storedIn(home + "/given"); }
    // The same for files of that folder.
    std::map<std::string, std::string> storedIn(const QString& folder) const
    {
        std::map<std::string, std::string> byTitle;
        const Rows placed = placedObjectsOfType("file");
        for (std::size_t r = 0; r < placed.size(); ++r) {
            const std::string id = placed.at(r, 0), title = placed.at(r, 1);
            EXPECT_TRUE(byTitle.emplace(title, id).second) << title << " is stored twice";
            const RecordRead read = readRecordFile(recordFolder() + "/" + q(id) + ".file");
            EXPECT_TRUE(read) << title << ": " << read.error.toStdString();
            if (read) {
                EXPECT_EQ(recordString(*read.fields, "path"), folder + "/" + q(title)) << title;
            }
        }
        return byTitle;
    }
    // The ids of the record files the store's folder holds, with a failure for a temporary left.
    std::set<std::string> recordIds() const
    {
        const QDir folder(recordFolder());
        EXPECT_TRUE(folder.entryList({".tallomer-*"}, QDir::Files | QDir::Hidden).isEmpty())
            << folder.entryList({".tallomer-*"}, QDir::Files | QDir::Hidden).join(' ').toStdString();
        std::set<std::string> ids;
        for (const QString& name : folder.entryList({"*.file"}, QDir::Files))
            ids.insert(QFileInfo(name).completeBaseName().toStdString());
        return ids;
    }
    // The record files the store's folder should hold: those it held before, and one for each.
    std::set<std::string> idsOf(const std::map<std::string, std::string>& byTitle) const
    {
        std::set<std::string> ids = recordsBefore;
        for (const auto& [title, id] : byTitle)
            ids.insert(id);
        return ids;
    }
    // The first turn's Objects, stored before the refusal: the store holds these, each with its
    // record, no record names anything else, and the Now desk shows them alone.
    void expectOnlyTheFirstTurnKept(const std::map<std::string, std::string>& first, const char* when)
    {
        const std::map<std::string, std::string> stored = storedWithRecords();
        EXPECT_EQ(stored, first) << when;
        EXPECT_EQ(recordIds(), idsOf(first)) << when;
        EXPECT_EQ(iconsOnTheNowDesk(), iconsBefore + first.size()) << when;
    }
};

// Ctrl+Q with hundreds still waiting: all of them are stored, each with its record and nothing
// else, and the next start shows each once.
TEST_F(QuitWithFilesWaiting, EveryFileIsStoredWithItsRecordAndShownAfterARestart)
{
    start();
    noteWhatWasThere();
    const int count = 6 * ZEVDeskDrop::kMostNamesPerTurn + 11;
    openMany(count);
    ASSERT_LT(iconsOnTheNowDesk(), iconsBefore + count) << "every file was taken in one turn";
    quit();

    const std::map<std::string, std::string> stored = storedWithRecords();
    EXPECT_EQ(stored.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(stored.count(givenName(i).toStdString()), 1u) << givenName(i).toStdString();
    EXPECT_EQ(recordIds(), idsOf(stored)) << "a record names no stored Object";

    start();
    advance(1.1);
    EXPECT_EQ(iconsOnTheNowDesk(), iconsBefore + count);
    EXPECT_EQ(storedWithRecords(), stored);
}

// The link base fills up at the last file while the quit takes the rest in one lot: none of the
// lot is stored, nor left as a view or a record, the user is told, and the Objects of the first
// turn keep their icons and records.
TEST_F(QuitWithFilesWaiting, AFullStoreAtTheQuitKeepsTheFirstOnesAndLeavesNothingOfTheRest)
{
    const int count = 3 * ZEVDeskDrop::kMostNamesPerTurn + 7;
    const std::map<std::string, std::string> first = startWithOnlyAFirstTurnStored(count);
    ASSERT_FALSE(HasFailure());
    // FullLinkBase's trigger, left to go with the connection the quit closes.
    ASSERT_TRUE(KELChercheurDe::ZevDataBase().executeNonQuery(
        "CREATE TEMP TRIGGER plein BEFORE INSERT ON ZEVLETS WHEN " + noRoomForTheIconOf(givenName(count - 1)) +
        " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    key(Qt::Key_Q, Qt::ControlModifier);
    pump();
    expectToldUnsaved();
    expectOnlyTheFirstTurnKept(first, "after the refusal");
    graph.reset();
    start();
    advance(1.1);
    expectOnlyTheFirstTurnKept(first, "after a restart");
}

// The records folder refuses new files while the quit takes the rest: none of those is stored
// without its record, the user is told, and the first turn's Objects stay whole.
TEST_F(QuitWithFilesWaiting, RecordsRefusedAtTheQuitLeaveTheEarlierObjectsWhole)
{
    const int count = 3 * ZEVDeskDrop::kMostNamesPerTurn + 7;
    const std::map<std::string, std::string> first = startWithOnlyAFirstTurnStored(count);
    ASSERT_FALSE(HasFailure());
    {
        tallomer::test::RefusedFolder refused(recordFolder());
        ASSERT_TRUE(refused.ok());
        quit();
    }
    expectToldUnsaved();
    EXPECT_EQ(storedWithRecords(), first);
    EXPECT_EQ(recordIds(), idsOf(first));

    start();
    advance(1.1);
    expectOnlyTheFirstTurnKept(first, "after a restart");
}

// Files put into the drop folder by the hundred while the link base has no room for the last
// one's icon: nothing of that file's lot is left, not a record nor a view, the lots before it stay
// whole, the user is told, and with room again the next scan makes each file one Object.
TEST_F(QuitWithFilesWaiting, ADropFolderLotTheStoreRefusesIsTakenWholeByTheNextScan)
{
    start();
    alerts.clear(); // the first run's welcome
    const QString drop = home + "/Tallomer";
    noteWhatWasThere();
    const int count = 2 * ZEVDeskSaveAs::kMostPerTurn + 3;
    {
        // The last file's lot is refused: the lots before it, stored, stay whole.
        FullLinkBase full(noRoomForTheIconOf(givenName(count - 1)));
        for (int i = 0; i < count; ++i)
            writeFile(drop + "/" + givenName(i), givenName(i).toUtf8());
        ASSERT_TRUE(advanceUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }, 0.05, 1.0))
            << "the folder's change was not heard";
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty() && !adapter()->deskSaveAs()->siImporting(); }, 0.1, 5.0));
        advance(1.0);
    }
    expectToldUnsaved();
    const std::map<std::string, std::string> kept = storedIn(drop);
    EXPECT_LT(kept.size(), std::size_t(count));
    EXPECT_EQ(kept.count(givenName(count - 1).toStdString()), 0u);
    EXPECT_EQ(recordIds(), idsOf(kept)) << "a record names an Object the store does not hold";
    EXPECT_EQ(iconsOnTheNowDesk(), iconsBefore + kept.size());

    graph->delegate()->applicationWillBecomeActive();
    EXPECT_TRUE(advanceUntil([&] { return !adapter()->deskSaveAs()->siImporting() &&
                                          placedObjectsOfType("file").size() == std::size_t(count); },
                             0.1, 10.0));
    advance(1.0);
    const std::map<std::string, std::string> stored = storedIn(drop);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(stored.size(), std::size_t(count));
    EXPECT_EQ(iconsOnTheNowDesk(), iconsBefore + count);
    EXPECT_EQ(recordIds(), idsOf(stored));
    EXPECT_TRUE(alerts.empty());
}

} // namespace
} // namespace e2e
