// Hundreds of files put into the drop folder at once: the window keeps answering while they become
// Objects, each file becomes one Object, whatever happens to the folder meanwhile, and a restart
// makes none twice.

#include "tests/e2e/E2EFixture.h"

#include "app/space/ZEVSpaceAdapter.h"
#include "desk/viewer/ZEVDeskDrop.h"
#include "desk/viewer/ZEVDeskSaveAs.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <map>
#include <numeric>

namespace e2e {
namespace {

// Several turns' worth of entries, however fast the disk.
constexpr int kManyAtOnceCount = 4 * ZEVDeskSaveAs::kMostPerTurn + 17;

class ManyFilesAtOnce : public E2E {
protected:
    QString dropFolder() const { return home + "/Tallomer"; }
    static QString manyName(int i) { return QStringLiteral("many %1.txt").arg(i, 4, 10, QLatin1Char('0')); }
    ZEVDeskSaveAs* watcher() const { return adapter()->deskSaveAs(); }
    // Files first..last-1 written straight into the drop folder, as a file manager's copy does.
    void writeMany(int first, int last)
    {
        for (int i = first; i < last; ++i)
            writeFile(dropFolder() + "/" + manyName(i), manyName(i).toUtf8());
    }
    // How many Objects the store holds for each title ever placed on a desk.
    std::map<std::string, int> objectsPerTitle() const
    {
        std::map<std::string, int> count;
        const Rows placed = placedObjectsOfType("file");
        for (std::size_t r = 0; r < placed.size(); ++r)
            ++count[placed.at(r, 1)];
        return count;
    }
    // Every one of `numbers` has one Object, and nothing else has any.
    void expectEachOnce(const std::vector<int>& numbers, const char* when)
    {
        const std::map<std::string, int> count = objectsPerTitle();
        EXPECT_EQ(count.size(), numbers.size()) << when;
        for (int i : numbers) {
            const auto it = count.find(manyName(i).toStdString());
            EXPECT_TRUE(it != count.end() && it->second == 1)
                << manyName(i).toStdString() << " has " << (it == count.end() ? 0 : it->second) << " Objects " << when;
        }
    }
    std::size_t iconsOnTheNowDesk() const { return nowDesk()->itemViewSet().size(); }
};

TEST_F(ManyFilesAtOnce, TheWindowAnswersWhileTheyArriveAndEachBecomesOneObjectAcrossARestart)
{
    start();
    writeMany(0, kManyAtOnceCount);
    ASSERT_TRUE(pumpUntil([&] { return watcher()->watch().siScanPending(); })) << "the folder's change was not heard";
    // The scan's moment, then one turn at a time: it takes some of them and lets the window answer.
    ASSERT_TRUE(pumpUntil([&] {
        double due = 0;
        if (graph->scheduler().nextDue(&due)) {
            clock.set(std::max(clock.now(), due - graph->scheduler().aheadOfClock()));
            graph->scheduler().clockMoved();
        }
        pump(1);
        return iconsOnTheNowDesk() > 0;
    }));
    EXPECT_LT(iconsOnTheNowDesk(), std::size_t(kManyAtOnceCount)) << "every file was taken in one turn";
    ASSERT_TRUE(watcher()->siImporting());

    // The user clicks the icon that came last while the rest come: it is selected at once.
    ZEVItemView* last = lastNowObjectView();
    ASSERT_NE(last, nullptr);
    const QPoint at = onScreen(last->itemImageView()->sceneBoundingRect());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at);
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{last->item()});

    // Files added, and one of those still waiting removed, while the scan is under way: the scan
    // their change wakes lists the folder again, and takes each that is there once.
    pump(2);
    ASSERT_TRUE(watcher()->siImporting());
    const int removed = kManyAtOnceCount - 1;
    ASSERT_TRUE(QFile::remove(dropFolder() + "/" + manyName(removed)));
    writeMany(kManyAtOnceCount, kManyAtOnceCount + 20);
    std::vector<int> expected;
    for (int i = 0; i < kManyAtOnceCount + 20; ++i)
        if (i != removed)
            expected.push_back(i);
    EXPECT_TRUE(advanceUntil([&] { return !watcher()->siImporting() && iconsOnTheNowDesk() == expected.size(); },
                             0.1, 10.0))
        << iconsOnTheNowDesk() << " icons";
    advance(2.0);
    expectEachOnce(expected, "once they all came");
    EXPECT_EQ(iconsOnTheNowDesk(), expected.size());

    quit();
    start();
    advance(1.1);
    expectEachOnce(expected, "after a restart");
    EXPECT_EQ(iconsOnTheNowDesk(), expected.size());
}

// Files opened from the desktop by the hundred (the program's arguments, an Open With of a
// whole folder): the first few are placed at once, the rest on later turns while the window
// answers, each becomes one Object, and once the last is placed they are all selected.
TEST_F(ManyFilesAtOnce, FilesOpenedByTheHundredComeAFewPerTurnAndEndSelectedTogether)
{
    start();
    const int count = 4 * ZEVDeskDrop::kMostNamesPerTurn + 17;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << home + "/given/" + manyName(i);
        writeFile(paths.back(), manyName(i).toUtf8());
    }
    adapter()->addFilenames(paths);
    const std::size_t first = iconsOnTheNowDesk();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, std::size_t(count)) << "every file was taken in one turn";

    // The user clicks the icon that came last while the rest come: it is selected at once.
    ZEVItemView* last = lastNowObjectView();
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onScreen(last->itemImageView()->sceneBoundingRect()));
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{last->item()});

    // Opened again meanwhile, the first and the last file go after the others, and are still
    // one Object each.
    adapter()->addFilenames({paths.front(), paths.back()});
    EXPECT_TRUE(advanceUntil([&] { return space()->selections().selectedIconItems().size() == std::size_t(count); },
                             0.1, 10.0))
        << iconsOnTheNowDesk() << " icons, " << space()->selections().selectedIconItems().size() << " selected";
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    expectEachOnce(all, "once they all came");
    EXPECT_EQ(iconsOnTheNowDesk(), std::size_t(count));
}

// Ctrl+Q while files opened from the desktop are still coming: the quit places the rest first,
// and the next start shows each of them once.
TEST_F(ManyFilesAtOnce, FilesOpenedFromTheDesktopStillWaitingAtQuitAreAddedBeforeItEnds)
{
    start();
    const int count = 3 * ZEVDeskDrop::kMostNamesPerTurn + 7;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << home + "/given/" + manyName(i);
        writeFile(paths.back(), manyName(i).toUtf8());
    }
    adapter()->addFilenames(paths);
    ASSERT_LT(iconsOnTheNowDesk(), std::size_t(count)) << "every file was taken in one turn";
    quit();

    start();
    advance(1.1);
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    expectEachOnce(all, "after the quit");
    EXPECT_EQ(iconsOnTheNowDesk(), std::size_t(count));
}

// Web addresses by the hundred dropped at once (a browser's whole session, a list of links): the
// first few are placed when the drop returns, the rest on later turns while the window answers,
// and each address becomes one Object, an address given twice one only.
TEST_F(ManyFilesAtOnce, AddressesDroppedByTheHundredComeAFewPerTurnEachOneObject)
{
    start();
    const int count = 4 * ZEVDeskDrop::kMostNamesPerTurn + 17;
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += "http://127.0.0.1:1/pages/" + manyName(i).toUtf8().toPercentEncoding() + "\r\n";
    list += "http://127.0.0.1:1/pages/" + manyName(3).toUtf8().toPercentEncoding() + "\r\n";
    QMimeData data;
    data.setData("text/uri-list", list);
    DragOver(canvas(), &data, Qt::CopyAction).enterDrop(QPoint(400, 300));
    const std::size_t first = iconsOnTheNowDesk();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, std::size_t(count)) << "every address was placed in one turn";

    // The user clicks the icon that came last while the rest come: it is selected at once.
    ZEVItemView* last = lastNowObjectView();
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onScreen(last->itemImageView()->sceneBoundingRect()));
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{last->item()});

    EXPECT_TRUE(advanceUntil([&] { return iconsOnTheNowDesk() == std::size_t(count); }, 0.1, 10.0))
        << iconsOnTheNowDesk() << " icons";
    advance(1.0);
    EXPECT_EQ(iconsOnTheNowDesk(), std::size_t(count));
    std::map<std::string, int> perTitle;
    const Rows web = placedObjectsOfType("http");
    for (std::size_t r = 0; r < web.size(); ++r)
        ++perTitle[web.at(r, 1)];
    EXPECT_EQ(perTitle.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(perTitle[manyName(i).toStdString()], 1) << manyName(i).toStdString();
}

} // namespace
} // namespace e2e
