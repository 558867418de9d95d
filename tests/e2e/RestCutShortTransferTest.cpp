// "Copy to Space" and "Move to Space" killed after the copy got its final name in the Object's
// folder and before the Object's record named it: the next start leaves one file per Object, the
// one its record names, and never removes the only one.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/CanvasPixels.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVTransferQueue.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSpaceView.h"
#include "space/ZEVSpaceWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace e2e {
namespace {

class RestCutShortTransfer : public E2E {
protected:
    struct Placed {
        KELId id = 0;
        QString file;       // where the record names it
        QString dropFolder; // the Object's own folder in the store
    };
    Placed placed(ZEVItemViewForDesks* v)
    {
        Placed p;
        p.id = v->item()->idInt();
        p.file = ZEVItemData::Current().recordedFilePathForItem(v->item());
        p.dropFolder = ZEVItemData::Current().itemDropFolder(p.id);
        return p;
    }
    // What the kill left of one job: its mark on the Object and its rows in the journal.
    void journal(const Placed& p, const QString& target, ZEVItemOption mark)
    {
        const std::string temp =
            (p.dropFolder + "/" + kTransferTempPrefix + "cut").toStdString() + std::to_string(p.id);
        const std::string id = std::to_string(p.id);
        ASSERT_EQ(execOnStore(database(), "UPDATE ZEVLETS SET BASE = BASE | " + std::to_string(mark) +
                                              " WHERE ZEVLET_ID = " + id + "; INSERT INTO TRANSFER_JOURNAL VALUES ('" +
                                              temp + "', " + id + ", " + std::to_string(mark) +
                                              "); INSERT INTO TRANSFER_TARGETS VALUES ('" + temp + "', '" +
                                              p.file.toStdString() + "', '" + target.toStdString() + "', 0);"),
                  SQLITE_OK);
    }
    QString recorded(KELId id)
    {
        return ZEVItemData::Current().recordedFilePathForItem(KELServeurDeLiens::LienForInt(id, nullptr));
    }
    std::int64_t storedOptions(KELId id) const { return storedBase(database(), id); }
};

TEST_F(RestCutShortTransfer, ACopyNamedButNotRecordedIsRemovedAndAMovedOneIsRecorded)
{
    start();
    addHomeFiles({"copied.txt", "moved.txt"});
    const std::vector<ZEVItemViewForDesks*> views = viewsTitled({"copied.txt", "moved.txt"});
    ASSERT_EQ(views.size(), 2u);
    const Placed copied = placed(views[0]);
    const Placed moved = placed(views[1]);
    ASSERT_EQ(copied.file, home + "/copied.txt");
    ASSERT_EQ(moved.file, home + "/moved.txt");
    quit();

    // The copy verified and renamed into the Object's folder; the move made by one rename.
    const QString copy = copied.dropFolder + "/copied.txt";
    const QString there = moved.dropFolder + "/moved.txt";
    ASSERT_TRUE(QDir().mkpath(copied.dropFolder));
    ASSERT_TRUE(QDir().mkpath(moved.dropFolder));
    ASSERT_TRUE(QFile::copy(copied.file, copy));
    ASSERT_TRUE(QFile::rename(moved.file, there));
    journal(copied, copy, ZEVOPTION_COPYING);
    journal(moved, there, ZEVOPTION_MOVING);

    start();
    EXPECT_FALSE(QFileInfo::exists(copy)) << "the extra copy stays in the Object's folder";
    EXPECT_TRUE(QFileInfo::exists(copied.file)) << "the user's own file";
    EXPECT_EQ(recorded(copied.id), copied.file);
    EXPECT_TRUE(QFileInfo::exists(there)) << "the only copy of the moved file was removed";
    EXPECT_EQ(recorded(moved.id), there);
    quit();
    for (const Placed& p : {copied, moved})
        EXPECT_EQ(storedOptions(p.id) & (ZEVOPTION_COPYING | ZEVOPTION_MOVING | ZEVOPTION_ERROR), 0);
    EXPECT_TRUE(sql(database(), "SELECT * FROM TRANSFER_JOURNAL").empty());
    EXPECT_TRUE(sql(database(), "SELECT * FROM TRANSFER_TARGETS").empty());
}

// A file of the copy's name that is not the copy (another size) is no extra copy of ours: it stays.
TEST_F(RestCutShortTransfer, AFileThatIsNotTheCopyIsLeft)
{
    start();
    addHomeFiles({"copied.txt"});
    const std::vector<ZEVItemViewForDesks*> views = viewsTitled({"copied.txt"});
    ASSERT_EQ(views.size(), 1u);
    const Placed copied = placed(views[0]);
    quit();
    const QString other = copied.dropFolder + "/copied.txt";
    ASSERT_TRUE(QDir().mkpath(copied.dropFolder));
    writeFile(other, "another file of the same name, longer than the user's");
    journal(copied, other, ZEVOPTION_COPYING);

    start();
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(recorded(copied.id), copied.file);
    quit();
}

// A move to another disk killed while its source was being removed, after the copy was whole and
// the record named it: the next start removes what is left of the source, so that the user does
// not find half of it where it was. A source holding anything its copy lacks stays whole, and so
// does the original of a copy, whose job left a row of its own.
TEST_F(RestCutShortTransfer, TheRestOfAMovedSourceGoesAtTheNextStartUnlessItHoldsMoreThanItsCopy)
{
    start();
    quit();
    const QString there = home + "/Elsewhere";
    for (const QString& file : QStringList{"Album/a.txt", "Album/b.txt", "Notes/c.txt", "Original.txt"})
        writeFile(there + "/" + file, file.toUtf8());
    // What the removals had not reached yet.
    writeFile(home + "/Album/b.txt", "Album/b.txt");
    writeFile(home + "/Notes/c.txt", "Notes/c.txt");
    writeFile(home + "/Notes/written since.txt", "the user's");
    writeFile(home + "/Original.txt", "Original.txt");
    const auto row = [](const QString& key, const QString& source, const QString& target) {
        return "INSERT INTO TRANSFER_TARGETS VALUES ('" + key.toStdString() + "', '" + source.toStdString() + "', '" +
               target.toStdString() + "', 0);";
    };
    ASSERT_EQ(execOnStore(database(),
                          row("remove:" + home + "/Album", home + "/Album", there + "/Album") +
                              row("remove:" + home + "/Notes", home + "/Notes", there + "/Notes") +
                              row(home + "/.tallomer-transfer-gone", home + "/Original.txt", there + "/Original.txt")),
              SQLITE_OK);

    start();
    EXPECT_FALSE(QFileInfo::exists(home + "/Album")) << "half of the moved folder stays where it was";
    EXPECT_TRUE(QFileInfo::exists(there + "/Album/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(there + "/Album/b.txt"));
    EXPECT_TRUE(QFileInfo::exists(home + "/Notes/c.txt"));
    EXPECT_TRUE(QFileInfo::exists(home + "/Notes/written since.txt"));
    EXPECT_TRUE(QFileInfo::exists(home + "/Original.txt")) << "the original of a copy was taken for a moved source";
    quit();
    EXPECT_TRUE(sql(database(), "SELECT * FROM TRANSFER_TARGETS").empty());
}

// With nothing of a transfer left, the start has nothing to clean: it writes nothing to the store,
// whose first write of a run waits on the way to the window for the disk to sync the store's log.
TEST_F(RestCutShortTransfer, AStartWithNothingLeftWritesNothingToTheStore)
{
    start();
    addHomeFiles({"kept.txt", "placed.txt"});
    ASSERT_EQ(viewsTitled({"kept.txt", "placed.txt"}).size(), 2u);
    quit();
    ASSERT_TRUE(sql(database(), "SELECT * FROM TRANSFER_JOURNAL").empty());
    ASSERT_TRUE(sql(database(), "SELECT * FROM TRANSFER_TARGETS").empty());
    // Another connection's data version moves with every write committed by any other.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> watcher(openBeside(database(), SQLITE_OPEN_READONLY),
                                                              &sqlite3_close);
    ASSERT_NE(watcher, nullptr);
    const auto version = [&watcher] {
        sqlite3_stmt* st = nullptr;
        std::int64_t v = -1;
        if (sqlite3_prepare_v2(watcher.get(), "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    };
    const std::int64_t before = version();
    start();
    EXPECT_EQ(version(), before) << "the start wrote to the store";
    // And the desk it opens on is the one a full paint draws, with both Objects on it.
    ASSERT_EQ(viewsTitled({"kept.txt", "placed.txt"}).size(), 2u);
    advance(2.0);
    // Below the header views that lie over the canvas's top: the front frame (y-up).
    ZEVDeskCanvas* view = window()->spaceView()->deskCanvas();
    ASSERT_NE(view->frontView(), nullptr);
    const QRectF frame = view->frontView()->frontFrame();
    const QRegion open(0, int(std::ceil(view->height() - frame.height())), view->width(), int(frame.height()));
    long compared = 0;
    EXPECT_EQ(shownUnlikeAFullPaint(window(), view, open, &compared), 0);
    EXPECT_GT(compared, long(view->width()) * view->height() / 2);
    quit();
}

} // namespace
} // namespace e2e
