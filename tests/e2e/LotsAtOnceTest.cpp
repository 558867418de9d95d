// Web addresses dropped or pasted by the hundred, and a folder of files imported through the menu:
// each address or file becomes one Object with its record, shown again after a restart, and the
// disk is asked to keep what was written once for each lot taken, not once for each thing. A lot
// the store refuses is told, and leaves nothing of it, not a view nor a record, while the Objects
// of the other lots stay whole.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/DiskFlushes.h"
#include "tests/e2e/FullLinkBase.h"

#include "app/menu/KELMainMenu.h"
#include "app/space/KELSpaceImport.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/viewer/ZEVDeskDrop.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "platform/files/RecordFile.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <map>
#include <set>

namespace e2e {
namespace {

class LotsAtOnce : public E2E {
protected:
    QString recordFolder() const { return storeFolder() + "/local/zevData/2000018"; }
    static QString pageName(int i) { return QStringLiteral("page %1").arg(i, 4, 10, QLatin1Char('0')); }
    static QString pageAddress(int i)
    {
        return "http://127.0.0.1:1/pages/" + QString::fromLatin1(pageName(i).toUtf8().toPercentEncoding());
    }
    static QString fileName(int i) { return QStringLiteral("file %1.txt").arg(i, 4, 10, QLatin1Char('0')); }
    // The addresses of pages first..last-1 as a browser hands a list of links.
    static std::unique_ptr<QMimeData> pages(int first, int last)
    {
        QByteArray list;
        for (int i = first; i < last; ++i)
            list += pageAddress(i).toLatin1() + "\r\n";
        auto data = std::make_unique<QMimeData>();
        data->setData("text/uri-list", list);
        return data;
    }
    std::size_t iconsOnTheNowDesk() const { return nowDesk()->itemViewSet().size(); }

    // The start every test makes: the first run's welcome gone, and what the store held noted.
    std::set<std::string> recordsBefore;
    std::size_t iconsBefore = 0;
    void startNoting()
    {
        start();
        alerts.clear();
        recordsBefore = recordIds();
        iconsBefore = iconsOnTheNowDesk();
    }
    // The ids of the records the store's folder holds, with a failure for a temporary left.
    std::set<std::string> recordIds() const
    {
        const QDir folder(recordFolder());
        const QStringList temporaries = folder.entryList({".tallomer-*"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(temporaries.isEmpty()) << temporaries.join(' ').toStdString();
        std::set<std::string> ids;
        for (const QString& name : folder.entryList({"*.http", "*.file"}, QDir::Files))
            ids.insert(QFileInfo(name).completeBaseName().toStdString());
        return ids;
    }
    // The records the folder should hold: those of before, and one for each Object of `byTitle`.
    std::set<std::string> idsWith(const std::map<std::string, std::string>& byTitle) const
    {
        std::set<std::string> ids = recordsBefore;
        for (const auto& [title, id] : byTitle)
            ids.insert(id);
        return ids;
    }
    // Every placed Object of the type, by title: its id, with a failure for a title stored twice or
    // an Object whose record is missing or names something else than `named` answers for its title.
    std::map<std::string, std::string> stored(const std::string& type, const char* field,
                                              const std::function<QString(const QString&)>& named) const
    {
        std::map<std::string, std::string> byTitle;
        const Rows placed = placedObjectsOfType(type);
        for (std::size_t r = 0; r < placed.size(); ++r) {
            const std::string id = placed.at(r, 0), title = placed.at(r, 1);
            EXPECT_TRUE(byTitle.emplace(title, id).second) << title << " is stored twice";
            const RecordRead read = readRecordFile(recordFolder() + "/" + q(id) + "." + QString::fromLatin1(type.c_str()));
            EXPECT_TRUE(read) << title << ": " << read.error.toStdString();
            if (read) {
                EXPECT_EQ(recordString(*read.fields, QString::fromLatin1(field)), named(q(title))) << title;
            }
        }
        return byTitle;
    }
    std::map<std::string, std::string> storedPages() const
    {
        return stored("http", "uid", [](const QString& title) { return pageAddress(title.mid(5).toInt()); });
    }
    std::map<std::string, std::string> storedFiles() const
    {
        return stored("file", "path", [this](const QString& title) { return home + "/chosen/" + title; });
    }
    // The Objects of `kept` are the store's and the Now desk's only new ones, each with its record.
    void expectOnly(const std::map<std::string, std::string>& now, const std::map<std::string, std::string>& kept,
                    const char* when)
    {
        EXPECT_EQ(now, kept) << when;
        EXPECT_EQ(recordIds(), idsWith(kept)) << when << ": a record names no stored Object, or one lacks its own";
        EXPECT_EQ(iconsOnTheNowDesk(), iconsBefore + kept.size()) << when;
    }
    // The Import of the main menu, the folder chosen in its panel; answers when the last file is in.
    bool importThroughTheMenu(const QString& folder)
    {
        ScopedFilePanelAnswerer panel([&](const ZEVFilePanelRequest&) { return folder; });
        chooseMenuItemTitled(KELMainMenu::kMenuFile, QStringLiteral("Import\u2026"));
        return advanceUntil([] { return !siImportRunning(); }, 0.05, 10.0);
    }
    void writeChosen(int count)
    {
        for (int i = 0; i < count; ++i)
            writeFile(home + "/chosen/" + fileName(i), fileName(i).toUtf8());
    }
};

// Hundreds of addresses pasted with Ctrl+V: each becomes one web Object with its record, once the
// later turns have taken them all, and the next start shows each once. The disk is asked for a
// few flushes a lot, where each address cost two.
TEST_F(LotsAtOnce, AddressesPastedByTheHundredAreEachStoredWithTheirRecordAndShownAfterARestart)
{
    startNoting();
    const int count = 500;
    QGuiApplication::clipboard()->setMimeData(pages(0, count).release());
    const long flushesBefore = diskFlushesSoFar();
    QElapsedTimer spent;
    spent.start();
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_GT(iconsOnTheNowDesk(), iconsBefore) << "the paste placed nothing at once";
    ASSERT_TRUE(advanceUntil([&] { return iconsOnTheNowDesk() == iconsBefore + count; }, 0.05, 20.0))
        << iconsOnTheNowDesk() - iconsBefore << " icons";
    const long flushes = diskFlushesSoFar() - flushesBefore;
    tellFigures("addresses pasted", count, flushes, spent.elapsed());
    // A turn takes up to kMostNamesPerTurn of them, however slow the machine (its time is the
    // test's clock): ten lots of a few flushes each, where each address cost two.
    EXPECT_LT(flushes, count / 10);

    const std::map<std::string, std::string> kept = storedPages();
    EXPECT_EQ(kept.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(kept.count(pageName(i).toStdString()), 1u) << pageName(i).toStdString();
    expectOnly(kept, kept, "once they all came");
    EXPECT_TRUE(alerts.empty());

    quit();
    start();
    advance(1.1);
    expectOnly(storedPages(), kept, "after a restart");
}

// Addresses dropped in one lot (fewer than a turn takes): the flushes do not grow with their
// number, where each address cost two.
TEST_F(LotsAtOnce, AddressesDroppedInOneLotCostTheDiskAFewFlushesWhateverTheirNumber)
{
    startNoting();
    const auto dropped = [&](int first, int last) {
        const long before = diskFlushesSoFar();
        QElapsedTimer spent;
        spent.start();
        DragOver(canvas(), pages(first, last).get(), Qt::CopyAction).enterDrop(QPoint(400, 300));
        const long flushes = diskFlushesSoFar() - before;
        tellFigures("addresses dropped in one lot", last - first, flushes, spent.elapsed());
        EXPECT_EQ(iconsOnTheNowDesk(), iconsBefore + std::size_t(last)) << "not one lot";
        return flushes;
    };
    const long few = dropped(0, 2);
    const long many = dropped(2, ZEVDeskDrop::kMostNamesPerTurn);
    EXPECT_GT(few, 0) << "the records were never brought to the disk";
    EXPECT_LE(many, few + 1);
    EXPECT_LE(many, 4);
    const std::map<std::string, std::string> kept = storedPages();
    EXPECT_EQ(kept.size(), std::size_t(ZEVDeskDrop::kMostNamesPerTurn));
    expectOnly(kept, kept, "after the drops");
}

// The link base has no room for one address's icon while hundreds come: nothing of that lot is
// left, not a view, a record nor a download folder, the user is told, and every other lot, before
// and after it, is stored whole and shown after a restart.
TEST_F(LotsAtOnce, ALotOfAddressesTheStoreRefusesLeavesNothingOfItAndTheOtherLotsWhole)
{
    startNoting();
    const int count = 3 * ZEVDeskDrop::kMostNamesPerTurn + 7;
    // The first turn takes a whole turn's count: the refused address is in the second lot, which
    // takes no more than that count, so that later lots come after it.
    const QString refused = pageName(ZEVDeskDrop::kMostNamesPerTurn + 5);
    {
        FullLinkBase full(noRoomForTheIconOf(refused));
        QGuiApplication::clipboard()->setMimeData(pages(0, count).release());
        key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(advanceUntil([&] { return !alerts.empty() && nowDesk()->itemViewSet().size() > iconsBefore; },
                                 0.05, 10.0));
        advance(2.0);
    }
    expectToldUnsaved();
    const std::map<std::string, std::string> kept = storedPages();
    EXPECT_EQ(kept.count(refused.toStdString()), 0u);
    EXPECT_GE(kept.size(), std::size_t(ZEVDeskDrop::kMostNamesPerTurn)) << "the first lot went too";
    EXPECT_LT(kept.size(), std::size_t(count - 1)) << "the refused lot was not taken back whole";
    EXPECT_TRUE(kept.count(pageName(count - 1).toStdString())) << "the lots after the refused one were not taken";
    expectOnly(kept, kept, "after the refusal");
    // No folder was made to fetch a page of an Object the store does not hold.
    std::set<std::string> keptIds = recordsBefore;
    for (const auto& [title, id] : kept)
        keptIds.insert(id);
    for (const QString& folder :
         QDir(storeFolder() + "/local/zevDrop/2000018").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(keptIds.count(folder.toStdString())) << "a download folder of an unstored Object: " << folder.toStdString();

    quit();
    start();
    advance(1.1);
    expectOnly(storedPages(), kept, "after a restart");
    EXPECT_TRUE(alerts.empty());
}

// A folder of hundreds of files imported through the menu: each becomes one Object with its
// record, shown after a restart, for a few flushes a turn where each file cost two.
TEST_F(LotsAtOnce, AFolderImportedThroughTheMenuIsStoredWholeForAFewFlushesATurn)
{
    startNoting();
    const int count = 4 * kImportMostPerTurn + 17;
    writeChosen(count);
    const long flushesBefore = diskFlushesSoFar();
    QElapsedTimer spent;
    spent.start();
    ASSERT_TRUE(importThroughTheMenu(home + "/chosen"));
    const long flushes = diskFlushesSoFar() - flushesBefore;
    tellFigures("files imported", count, flushes, spent.elapsed());
    // Five turns of a few flushes each, however slow the machine (a turn's time is the test's
    // clock), where a file alone cost its record's flush, its folder's and its commit's.
    EXPECT_LT(flushes, count / 8);

    const std::map<std::string, std::string> kept = storedFiles();
    EXPECT_EQ(kept.size(), std::size_t(count));
    expectOnly(kept, kept, "once imported");
    EXPECT_TRUE(alerts.empty());
    quit();
    start();
    advance(1.1);
    expectOnly(storedFiles(), kept, "after a restart");
}

// The link base has no room for one imported file's icon: that turn's files are not kept, not
// as a view nor a record, the user is told, the other turns' are, and an Import of the folder
// again takes the rest.
TEST_F(LotsAtOnce, AnImportedTurnTheStoreRefusesLeavesNothingOfItAndAnotherImportTakesIt)
{
    startNoting();
    const int count = 3 * kImportMostPerTurn + 7;
    writeChosen(count);
    const QString refused = fileName(count - 20);
    {
        FullLinkBase full(noRoomForTheIconOf(refused));
        ASSERT_TRUE(importThroughTheMenu(home + "/chosen"));
        advance(1.0);
    }
    expectToldUnsaved();
    const std::map<std::string, std::string> kept = storedFiles();
    EXPECT_EQ(kept.count(refused.toStdString()), 0u);
    EXPECT_LT(kept.size(), std::size_t(count - 1)) << "the refused turn was not taken back whole";
    EXPECT_FALSE(kept.empty());
    expectOnly(kept, kept, "after the refusal");

    ASSERT_TRUE(importThroughTheMenu(home + "/chosen"));
    advance(1.0);
    const std::map<std::string, std::string> all = storedFiles();
    EXPECT_EQ(all.size(), std::size_t(count));
    for (const auto& [title, id] : kept)
        EXPECT_EQ(all.at(title), id) << title << " was made again";
    expectOnly(all, all, "after the second import");
    EXPECT_TRUE(alerts.empty());
}

} // namespace
} // namespace e2e
