// Hundreds of files dropped on the Files or the Images panel: each becomes one Object listed in
// its panel with its record, listed again after a restart, and the disk is asked to keep what was
// written a few times for the drop, not once or twice for each Object. A drop the store refuses is told and leaves nothing of it, neither a row,
// a presence nor a record, and the same drop again takes every one.

#include "tests/e2e/AddingContactsFixture.h"
#include "tests/e2e/DiskFlushes.h"
#include "tests/e2e/FullLinkBase.h"

#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/contacts/ZEVPersonAddPanel.h"
#include "platform/files/RecordFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTreeView>

#include <map>
#include <set>

namespace e2e {
namespace {

// The home Channel's Objects a panel's relation lists, forgotten presences left out, by title:
// their id, with a failure for a title listed twice.
std::map<std::string, std::string> listedBy(const QString& database, KELId relation)
{
    const Rows r = sql(database, "SELECT DISTINCT p.CHILD_ZEVLET, w.WORD FROM ZEVLETS p "
                                 "JOIN ZEVLETS n ON n.PARENT_ZEVLET = p.CHILD_ZEVLET AND n.RELATION = 1000217 "
                                 "JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET WHERE p.RELATION = " +
                                     std::to_string(relation) + " AND p.PARENT_ZEVLET = 2000018 AND p.DATE_IN < " +
                                     "4503599627370497.0");
    std::map<std::string, std::string> byTitle;
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_TRUE(byTitle.emplace(r.at(i, 1), r.at(i, 0)).second) << r.at(i, 1) << " is listed twice";
    return byTitle;
}

// The ids of the records of a kind the home Channel's record folder holds, with a failure for a
// temporary left there.
std::set<std::string> recordIdsIn(const QString& folderPath, const QString& suffix)
{
    const QDir folder(folderPath);
    const QStringList temporaries = folder.entryList({".tallomer-*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(temporaries.isEmpty()) << temporaries.join(' ').toStdString();
    std::set<std::string> ids;
    for (const QString& name : folder.entryList({"*." + suffix}, QDir::Files))
        ids.insert(QFileInfo(name).completeBaseName().toStdString());
    return ids;
}

class LotsOnPanels : public E2EWithSound<RecordingSound> {
protected:
    struct Panel {
        KELId entity;
        const char* viewer;
        KELId relation;
    };
    static constexpr Panel kFilesPanel{KELENTITY_FILE_VIEWER, "ZEVFileViewer", KELRELATION_FILE_VIEWER};
    static constexpr Panel kImagesPanel{KELENTITY_BACK_VIEWER, "ZEVBackViewer", KELRELATION_BACK_VIEWER};

    QString recordFolder() const { return storeFolder() + "/local/zevData/2000018"; }
    static QString fileName(int i, const char* suffix)
    {
        return QStringLiteral("file %1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
    }
    ZEVTableView* table(const Panel& p) const
    {
        auto* viewer = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(p.viewer));
        ZEVInspectView* view = viewer ? viewer->inspectViewIfBuilt() : nullptr;
        return view ? view->inspectTableView() : nullptr;
    }
    void openPanel(const Panel& p)
    {
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        ASSERT_NE(bar, nullptr);
        click(bar->buttonForEntityInt(p.entity));
        ASSERT_TRUE(pumpUntil([&] { return table(p) && table(p)->isVisible(); }));
        advance(1.0);
    }
    // The files dragged from another program and let go at the top of the panel's table.
    void dropOn(const Panel& p, const QList<QUrl>& urls)
    {
        QMimeData dragged;
        dragged.setUrls(urls);
        ZEVTableView* t = table(p);
        ASSERT_NE(t, nullptr);
        DragOver(t->viewport(), &dragged, Qt::CopyAction | Qt::LinkAction)
            .enterDrop(QPoint(t->viewport()->width() / 2, 10));
    }
    // `count` files in the home's "chosen" folder: text ones, or small pictures for `pictures`.
    QList<QUrl> writeChosen(int count, bool pictures)
    {
        QList<QUrl> urls;
        QDir().mkpath(home + "/chosen");
        for (int i = 0; i < count; ++i) {
            const QString path = home + "/chosen/" + fileName(i, pictures ? "png" : "txt");
            if (pictures) {
                QImage image(8, 6, QImage::Format_RGB32);
                image.fill(QColor::fromHsv(i % 360, 200, 200));
                EXPECT_TRUE(image.save(path));
            } else {
                writeFile(path, path.toUtf8());
            }
            urls << QUrl::fromLocalFile(path);
        }
        return urls;
    }
    // The panel's listed Objects, each with a record naming its file in "chosen".
    std::map<std::string, std::string> listedWithRecords(const Panel& p) const
    {
        const std::map<std::string, std::string> listed = listedBy(database(), p.relation);
        for (const auto& [title, id] : listed) {
            const RecordRead read = readRecordFile(recordFolder() + "/" + q(id) + ".file");
            EXPECT_TRUE(read) << title << ": " << read.error.toStdString();
            if (read) {
                EXPECT_EQ(recordString(*read.fields, QStringLiteral("path")), home + "/chosen/" + q(title)) << title;
            }
        }
        return listed;
    }

    // A drop of `count` new files on the panel, through to their rows; its figures told.
    void dropByTheHundred(const Panel& p, bool pictures, const char* what)
    {
        start();
        alerts.clear();
        ASSERT_NO_FATAL_FAILURE(openPanel(p));
        const std::set<std::string> recordsBefore = recordIdsIn(recordFolder(), "file");
        const int rowsBefore = table(p)->numberOfRows();
        const int count = 300;
        const QList<QUrl> urls = writeChosen(count, pictures);

        const long flushesBefore = diskFlushesSoFar();
        QElapsedTimer spent;
        spent.start();
        ASSERT_NO_FATAL_FAILURE(dropOn(p, urls));
        const long flushes = diskFlushesSoFar() - flushesBefore;
        tellFigures(what, count, flushes, spent.elapsed());
        // Each file alone cost its record's flush, its folder's and its commit's.
        EXPECT_LE(flushes, 6);

        const std::map<std::string, std::string> listed = listedWithRecords(p);
        EXPECT_EQ(listed.size(), std::size_t(count));
        std::set<std::string> records = recordsBefore;
        for (const auto& [title, id] : listed)
            records.insert(id);
        EXPECT_EQ(recordIdsIn(recordFolder(), "file"), records) << "a record names no listed Object";
        ASSERT_TRUE(pumpUntil([&] { return table(p)->numberOfRows() == rowsBefore + count; }))
            << table(p)->numberOfRows() - rowsBefore << " rows";
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(sound.beeps, 0);

        quit();
        start();
        ASSERT_NO_FATAL_FAILURE(openPanel(p));
        EXPECT_EQ(listedWithRecords(p), listed) << "after a restart";
        EXPECT_TRUE(pumpUntil([&] { return table(p)->numberOfRows() == rowsBefore + count; }))
            << table(p)->numberOfRows() - rowsBefore << " rows after a restart";
    }

    // A drop whose one file's presence the store has no room for: told, nothing of the drop is
    // left, and the same drop again lists every file.
    void refusedDropThenAgain(const Panel& p, bool pictures)
    {
        start();
        alerts.clear();
        ASSERT_NO_FATAL_FAILURE(openPanel(p));
        const std::set<std::string> recordsBefore = recordIdsIn(recordFolder(), "file");
        const std::size_t objectsBefore = sql(database(), "SELECT 1 FROM ZEVLETS WHERE RELATION = 1000050").size();
        const int rowsBefore = table(p)->numberOfRows();
        const int count = 300;
        const QList<QUrl> urls = writeChosen(count, pictures);
        const QString refused = fileName(count / 2, pictures ? "png" : "txt");
        {
            FullLinkBase full(noRoomForTheLinkOf(p.relation, refused));
            ASSERT_NO_FATAL_FAILURE(dropOn(p, urls));
            advance(1.0);
        }
        expectToldUnsaved();
        EXPECT_TRUE(listedBy(database(), p.relation).empty()) << "a presence of the refused drop is stored";
        EXPECT_EQ(recordIdsIn(recordFolder(), "file"), recordsBefore) << "a record of the refused drop is left";
        EXPECT_EQ(sql(database(), "SELECT 1 FROM ZEVLETS WHERE RELATION = 1000050").size(), objectsBefore)
            << "an Object of the refused drop is stored";
        EXPECT_TRUE(pumpUntil([&] { return table(p)->numberOfRows() == rowsBefore; }))
            << table(p)->numberOfRows() - rowsBefore << " rows of the refused drop";

        ASSERT_NO_FATAL_FAILURE(dropOn(p, urls));
        advance(1.0);
        EXPECT_EQ(listedWithRecords(p).size(), std::size_t(count));
        EXPECT_TRUE(pumpUntil([&] { return table(p)->numberOfRows() == rowsBefore + count; }))
            << table(p)->numberOfRows() - rowsBefore << " rows";
        EXPECT_TRUE(alerts.empty());
    }
};

TEST_F(LotsOnPanels, FilesDroppedOnTheFilesPanelByTheHundredAreListedWithTheirRecordsForAFewFlushes)
{
    dropByTheHundred(kFilesPanel, false, "files dropped on the Files panel");
}

TEST_F(LotsOnPanels, PicturesDroppedOnTheImagesPanelByTheHundredAreListedWithTheirRecordsForAFewFlushes)
{
    dropByTheHundred(kImagesPanel, true, "pictures dropped on the Images panel");
}

TEST_F(LotsOnPanels, AFilesDropTheStoreRefusesLeavesNothingOfItAndTheSameDropAgainTakesThemAll)
{
    refusedDropThenAgain(kFilesPanel, false);
}

TEST_F(LotsOnPanels, AnImagesDropTheStoreRefusesLeavesNothingOfItAndTheSameDropAgainTakesThemAll)
{
    refusedDropThenAgain(kImagesPanel, true);
}

} // namespace
} // namespace e2e
