// A duplicate whose copy is cut short, by Quit or by a crash: its new Object, made before any byte
// was copied, never got its file. The next start shows it as a failed duplicate, in error, not as
// an Object that looks whole.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/support/RestSharedSteps.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/ZEVTransferQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace e2e {
namespace {

class AbruptDuplicate : public E2E {
protected:
    // Every job done and its result taken on the main thread, with the delayed writes after it.
    void settleTransfers()
    {
        settleTransferJobs([this] {
            pump();
            advance(0.5);
        });
    }
    std::int64_t storedOptions(KELId id) const { return storedBase(database(), id); }
    ZEVFrontClass* front() const { return frontClassOf(space()); }
    // A file handed to the program as a second start does, grown to `size` bytes; its Object.
    KELI* largeFileObject(const QString& name, qint64 size)
    {
        const QString path = home + "/" + name;
        writeFile(path, "start");
        EXPECT_EQ(secondStart({path}), 0);
        EXPECT_TRUE(QFile::resize(path, size));
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->item() && v->itemTitle() == name)
                return v->item();
        ADD_FAILURE() << name.toStdString() << " has no icon";
        return nullptr;
    }
};

TEST_F(AbruptDuplicate, ADuplicateCutShortByQuitOrACrashStaysInErrorAtTheNextStart)
{
    start();
    settleTransfers();
    KELI* item = largeFileObject(QStringLiteral("huge.bin"), qint64(400) * 1024 * 1024);
    ASSERT_NE(item, nullptr);
    settleTransfers();
    const KELId source = item->idInt();
    ASSERT_NE(front(), nullptr);
    // Both workers held until Quit begins: the copy cannot end first, however fast the disk.
    ZEVTransferQueue& queue = ZEVTransferQueue::shared();
    for (int worker = 0; worker < 2; ++worker)
        queue.run(
            [&queue] {
                while (!queue.quitting())
                    QThread::yieldCurrentThread();
                return true;
            },
            nullptr, {});
    front()->duplicateToSpaceForItems({item});
    ASSERT_EQ(front()->duplicatedItems().size(), 1u);
    const KELId copy = front()->duplicatedItems().front()->idInt();
    EXPECT_NE(itemOptions(front()->duplicatedItems().front()) & ZEVOPTION_DUPLICATING, 0u);
    const QString dropFolder = ZEVItemData::Current().itemDropFolder(copy);

    // The Quit command's entry point, the copy still running.
    app()->terminate(nullptr);
    graph.reset();
    EXPECT_EQ(storedOptions(copy) & ZEVOPTION_DUPLICATING, 0);
    EXPECT_NE(storedOptions(copy) & ZEVOPTION_ERROR, 0) << "the duplicate without its file looks whole";
    EXPECT_EQ(storedOptions(source) & (ZEVOPTION_DUPLICATING | ZEVOPTION_ERROR), 0) << "the source is untouched";

    start();
    settleTransfers();
    KELI* made = KELServeurDeLiens::LienForInt(copy, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(itemOptions(made) & ZEVOPTION_ERROR, 0u);
    EXPECT_TRUE(ZEVItemData::Current().recordedFilePathForItem(made).isEmpty());
    quit();

    // What a kill in the middle of the copy leaves: the mark, the journal's row, the temporary.
    ASSERT_TRUE(QDir().mkpath(dropFolder));
    const QString temp = dropFolder + "/" + kTransferTempPrefix + "cut";
    writeFile(temp, "partial");
    const std::string id = std::to_string(copy);
    ASSERT_EQ(execOnStore(database(), "UPDATE ZEVLETS SET BASE = (BASE & ~" + std::to_string(ZEVOPTION_ERROR) +
                                          ") | " + std::to_string(ZEVOPTION_DUPLICATING) + " WHERE ZEVLET_ID = " + id +
                                          "; INSERT INTO TRANSFER_JOURNAL VALUES ('" + temp.toStdString() + "', " +
                                          id + ", " + std::to_string(ZEVOPTION_DUPLICATING) + ");"),
              SQLITE_OK);

    start();
    settleTransfers();
    EXPECT_TRUE(pumpUntil([&] { return !QFileInfo::exists(temp); }));
    made = KELServeurDeLiens::LienForInt(copy, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(itemOptions(made) & ZEVOPTION_DUPLICATING, 0u);
    EXPECT_NE(itemOptions(made) & ZEVOPTION_ERROR, 0u) << "the duplicate a crash cut short looks whole";
    quit();
    EXPECT_EQ(storedOptions(copy) & (ZEVOPTION_DUPLICATING | ZEVOPTION_ERROR), std::int64_t(ZEVOPTION_ERROR));
    EXPECT_TRUE(sql(database(), "SELECT * FROM TRANSFER_JOURNAL").empty());
}

} // namespace
} // namespace e2e
