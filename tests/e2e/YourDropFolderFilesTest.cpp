// The drop folder's files and their Objects across what can go wrong in the store: a record file
// damaged while the program did not run, a file the Trash cannot take when its Object is removed.
// Each file keeps one Object or, let go of, none; nothing is made twice and the user is told.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "platform/files/RecordFile.h"
#include "space/ZEVSelections.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SecondFileSystemMounted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace e2e {
namespace {

class DropFolderObjects : public E2E {
protected:
    QString dropFolder() const { return home + "/Tallomer"; }
    QString recordOf(const std::string& id) const
    {
        return storeFolder() + "/local/zevData/" + QString::number(kHome) + "/" + q(id) + ".file";
    }
    // A file put into the drop folder, once the scan it wakes has run.
    QString putIntoTheDropFolder(const QString& name)
    {
        const QString path = writeFile(dropFolder() + "/" + name, name.toUtf8());
        EXPECT_TRUE(pumpUntil([&] { return adapter()->deskSaveAs()->watch().siScanPending(); }))
            << "the folder's change was not heard";
        advance(1.1);
        return path;
    }
    std::size_t liveObjects(const std::string& title) const { return liveObjectsTitled(title).size(); }
    // The Object's file record cut short, as a crash of the disk may leave it.
    void damageRecordOf(const std::string& id)
    {
        QFile f(recordOf(id));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << recordOf(id).toStdString();
        ASSERT_TRUE(f.resize(f.size() - 7));
        f.close();
        ASSERT_FALSE(readRecordFile(recordOf(id)));
    }
    ZEVTableView* iconsTable() const
    {
        auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* p = icons ? icons->inspectViewIfBuilt() : nullptr;
        return p ? p->inspectTableView() : nullptr;
    }
    // The Object removed for good as the user does it: its row clicked in the Icons panel, then
    // the Object menu's Remove.
    void removeWithTheIconsPanel(KELI* item)
    {
        chooseMenuItem(KELMainMenu::kMenuObject, kIcons);
        advance(1.0);
        ZEVTableView* table = iconsTable();
        ASSERT_NE(table, nullptr);
        const int row = rowOfItem(table, item);
        ASSERT_GE(row, 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->tableModel()->index(row, 5)).center());
        pump();
        ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{item});
        chooseObjectMenuItem(13, "Remove 1 Object");
    }
};

// A record cut short while the program did not run: the next start logs it, and the scan finds
// the file its Object's: the one Object keeps its icon and gets a whole record again, where a
// second Object was made for the same file before.
TEST_F(DropFolderObjects, ADamagedRecordLeavesTheFileItsOneObject)
{
    start();
    const QString dropped = putIntoTheDropFolder("report.txt");
    const Rows before = placedObjectsOfType("file");
    ASSERT_EQ(before.size(), 1u);
    const std::string id = before.at(0, 0);
    quit();

    const QString record = recordOf(id);
    damageRecordOf(id);
    ASSERT_FALSE(HasFatalFailure());

    log.clear();
    start();
    advance(1.1);
    EXPECT_TRUE(log.contains("InitializeDicosFromURL ERROR 1:"));
    EXPECT_TRUE(log.contains("the file record of Object " + id + " is damaged"));
    EXPECT_TRUE(log.contains("the damaged file record of Object " + id + " was written anew"));
    EXPECT_EQ(placedObjectsOfType("file").rows, before.rows) << "a second Object was made for the file";
    EXPECT_EQ(liveObjects("report.txt"), 1u);
    const std::vector<KELI*> shown = itemsTitled({"report.txt"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return !siItemOption(shown[0], ZEVOPTION_NOT_FOUND); }))
        << "its icon still shows its file missing";
    const RecordRead read = readRecordFile(record);
    ASSERT_TRUE(read) << read.error.toStdString();
    EXPECT_EQ(QFileInfo(recordString(*read.fields, QStringLiteral("path"))).canonicalFilePath(),
              QFileInfo(dropped).canonicalFilePath());

    // Whole again: the start after finds the file through it, and no scan makes anything new.
    quit();
    log.clear();
    start();
    putIntoTheDropFolder("other.txt");
    EXPECT_FALSE(log.contains("InitializeDicosFromURL ERROR"));
    EXPECT_EQ(liveObjects("report.txt"), 1u);
    EXPECT_EQ(liveObjects("other.txt"), 1u) << "the scan did not run";
}

// The record of a drop-folder file damaged, its file gone and another put in the folder while the
// program did not run: the newcomer becomes an Object of its own rather than take over the
// damaged one's, whose record stays as it was.
TEST_F(DropFolderObjects, ADamagedRecordsObjectIsNeverGivenAnotherFile)
{
    start();
    putIntoTheDropFolder("first.txt");
    const Rows before = placedObjectsOfType("file");
    ASSERT_EQ(before.size(), 1u);
    quit();
    const QString record = recordOf(before.at(0, 0));
    writeFile(record, "TLMR damaged");
    ASSERT_TRUE(QFile::remove(dropFolder() + "/first.txt"));
    writeFile(dropFolder() + "/stranger.txt", "another file");

    start();
    advance(1.1);
    const Rows after = placedObjectsOfType("file");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.rows.at(0), before.rows.at(0));
    EXPECT_EQ(after.at(1, 1), "stranger.txt");
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "TLMR damaged");
}

// A file of the drop folder replaced by a folder of its name while the program did not run: the
// start finds no file where the record says, and the scan made the folder a second Object, the
// first left showing its file lost for good. The folder is the Object's, as it is when replaced
// while the program runs.
TEST_F(DropFolderObjects, AFileReplacedByAFolderOfItsNameIsStillItsOneObject)
{
    start();
    putIntoTheDropFolder("plans");
    const Rows before = placedObjectsOfType("file");
    ASSERT_EQ(before.size(), 1u);
    const std::string id = before.at(0, 0);
    quit();
    ASSERT_TRUE(QFile::remove(dropFolder() + "/plans"));
    ASSERT_TRUE(QDir().mkpath(dropFolder() + "/plans"));
    writeFile(dropFolder() + "/plans/inside.txt", "kept");

    start();
    advance(1.1);
    EXPECT_EQ(placedObjectsOfType("file").rows, before.rows) << "a second Object was made for the folder";
    const std::vector<KELI*> shown = itemsTitled({"plans"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return !siItemOption(shown[0], ZEVOPTION_NOT_FOUND); }))
        << "its icon still shows its file missing";
    const RecordRead read = readRecordFile(recordOf(id));
    ASSERT_TRUE(read) << read.error.toStdString();
    EXPECT_EQ(QFileInfo(recordString(*read.fields, QStringLiteral("path"))).canonicalFilePath(),
              QFileInfo(dropFolder() + "/plans").canonicalFilePath());

    // Learnt for good: the next start finds the folder through the record, and makes nothing.
    quit();
    start();
    advance(1.1);
    EXPECT_EQ(placedObjectsOfType("file").rows, before.rows);
    ASSERT_EQ(itemsTitled({"plans"}).size(), 1u);
    EXPECT_FALSE(siItemOption(itemsTitled({"plans"})[0], ZEVOPTION_NOT_FOUND));
}

// The drop folder's file cannot be moved (its disk can only be read) as its Object is removed: the user is told in a sentence why its file stays, and neither a later scan
// nor the next start makes the file an Object again.
TEST_F(DropFolderObjects, AFileTheTrashCannotTakeIsToldAndNeverBecomesAnObjectAgain)
{
    start();
    const QString kept = putIntoTheDropFolder("letgo.txt");
    const std::vector<KELI*> items = itemsTitled({"letgo.txt"});
    ASSERT_EQ(items.size(), 1u);
    alerts.clear();
    {
        // The file cannot leave its folder, for the Trash or anywhere else.
        tallomer::test::ReadOnlyFolder readOnly(dropFolder());
        if (!readOnly.ok())
            GTEST_SKIP() << "no read-only folder: " << tallomer::test::SecondFileSystem::why().toStdString();
        removeWithTheIconsPanel(items[0]);
        ASSERT_FALSE(HasFatalFailure());
        advance(0.5);
    }
    EXPECT_EQ(liveObjects("letgo.txt"), 0u) << "the Object was not removed";
    EXPECT_TRUE(QFileInfo::exists(kept)) << "the file was lost";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("A file could not be moved to the Trash."));
    EXPECT_TRUE(alerts[0].informative.startsWith(QStringLiteral("\u201cletgo.txt\u201d could not be moved to the Trash. ")))
        << alerts[0].informative.toStdString();
    EXPECT_TRUE(alerts[0].informative.endsWith(
        QStringLiteral(" It stays in your drop folder, and Tallomer does not make it an Object again.")))
        << alerts[0].informative.toStdString();

    putIntoTheDropFolder("next.txt");
    EXPECT_EQ(liveObjects("next.txt"), 1u) << "the scan did not run";
    EXPECT_EQ(liveObjects("letgo.txt"), 0u) << "the file left became a new Object";

    quit();
    alerts.clear();
    start();
    advance(1.1);
    EXPECT_EQ(liveObjects("letgo.txt"), 0u) << "the next start made the file left an Object";
    EXPECT_EQ(liveObjects("next.txt"), 1u);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// With a second Channel the removal asks each Channel whether it still shows the file, after the
// Object's words are gone: the file must still go to the Trash, not stay to come back at the next
// scan as a new Object of the one just removed.
TEST_F(DropFolderObjects, ARemovedObjectsFileGoesToTheTrashWithASecondChannelAndNeverComesBack)
{
    start();
    // A Channel with its own store, as the New Channel panel makes it.
    KELI* work = space()->newIdentityNamed("Work");
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(ZEVItemDataChannels::CreateItemDataForChannelInt(work->idInt()));
    advance(0.5);
    const QString file = putIntoTheDropFolder("gone.txt");
    const std::vector<KELI*> items = itemsTitled({"gone.txt"});
    ASSERT_EQ(items.size(), 1u);
    alerts.clear();
    removeWithTheIconsPanel(items[0]);
    ASSERT_FALSE(HasFatalFailure());
    advance(0.5);
    EXPECT_EQ(liveObjects("gone.txt"), 0u) << "the Object was not removed";
    EXPECT_FALSE(QFileInfo::exists(file)) << "the file stayed in the drop folder";
    const QString trash = home + "/.local/share/Trash/files";
    EXPECT_FALSE(QDir(trash).entryList({QStringLiteral("gone*")}, QDir::Files).isEmpty()) << "not in the Trash";
    EXPECT_TRUE(alerts.empty());

    putIntoTheDropFolder("other.txt");
    EXPECT_EQ(liveObjects("other.txt"), 1u) << "the scan did not run";
    EXPECT_EQ(liveObjects("gone.txt"), 0u) << "the removed Object came back";
}

// A record the start would bring up to date (its file was renamed while the program did not run)
// on a disk that can only be read: the start says so once it is done, as a failure of its own and
// not of changes the user made, and the Object still finds its file.
TEST_F(DropFolderObjects, ARecordTheStartCannotRewriteIsNotToldAsChangesLost)
{
    start();
    putIntoTheDropFolder("before.txt");
    quit();
    ASSERT_TRUE(QFile::rename(dropFolder() + "/before.txt", dropFolder() + "/after.txt"));
    tallomer::test::ReadOnlyFolder readOnly(storeFolder() + "/local/zevData/" + QString::number(kHome));
    if (!readOnly.ok())
        GTEST_SKIP() << "no read-only folder: " << tallomer::test::SecondFileSystem::why().toStdString();

    alerts.clear();
    start();
    advance(1.1);
    QStringList messages;
    for (const ZEVAlertRequest& a : alerts)
        messages << a.message + " / " + a.informative;
    ASSERT_EQ(alerts.size(), 1u) << messages.join("\n").toStdString();
    EXPECT_EQ(alerts[0].message, QStringLiteral("Tallomer could not write to its store as it started."));
    EXPECT_TRUE(alerts[0].informative.startsWith(QStringLiteral("Its disk can only be read. Nothing you changed was lost.")))
        << alerts[0].informative.toStdString();
    EXPECT_EQ(liveObjects("before.txt"), 1u);
    EXPECT_EQ(liveObjects("after.txt"), 0u) << "the renamed file became a second Object";
}

} // namespace
} // namespace e2e
