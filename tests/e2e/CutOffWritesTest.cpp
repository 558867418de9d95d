// What writes cut off by a kill or a power cut leave behind, made by hand in the test's home as
// such a cut leaves it, then the real program started: it removes its own leftovers from the
// store's folders and the folders it shares with the user, and nothing of the user's, and gives
// up an import whose archive never took the store's place.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/HeldPool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace e2e {
namespace {

class CutOffWrites : public E2E {
protected:
    // A file of ours cut off an hour ago, as a write that never reached its rename leaves it.
    QString leftover(const QString& path)
    {
        writeFile(path, "half written");
        QFile f(path);
        const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(anHourAgo, QFileDevice::FileModificationTime))
            << path.toStdString();
        return path;
    }
    QString importFolder() const { return home + "/.local/share/TallomerImport"; }
};

TEST_F(CutOffWrites, TheNextStartRemovesTheTemporaryFilesOfWritesCutOffAndNothingOfTheUsers)
{
    start();
    quit();
    const QString channelDrop = storeFolder() + "/local/zevDrop/" + QString::number(kHome);
    const QString object = channelDrop + "/100000123";
    const QString bundle = object + "/pasted text.rtfd";
    const QString contacts = home + "/.local/share/contacts";
    const QString config = home + "/.config/Tallomer";
    const QString exports = home + "/Exports";
    for (const QString& folder : {bundle, contacts, config, exports, home + "/.config/gtk-3.0"})
        ASSERT_TRUE(QDir().mkpath(folder));

    const QStringList ours = {
        leftover(storeFolder() + "/.tallomer-Ab3dE9.part"),
        leftover(storeFolder() + "/local/zevData/" + QString::number(kHome) + "/.tallomer-x0Y1z2.part"),
        leftover(channelDrop + "/.tallomer-move-Qw3rTy"),
        leftover(object + "/.tallomer-PqRs12.part"),
        leftover(bundle + "/.tallomer-TuVw34.part"),
        leftover(contacts + "/.tallomer-Card01.part"),
        leftover(home + "/Tallomer/.tallomer-Icon01.part"),
        leftover(config + "/.Tallomer.conf-Prb0Ab"),
        leftover(home + "/.config/gtk-3.0/.tallomer-Bkmk01.part"),
    };
    // An export cut off: its folder beside the archive, noted in the store.
    const QString exportFolder = exports + "/.tallomer-export-Zx9Yw8";
    leftover(exportFolder + "/zev.sqlite");
    leftover(exportFolder + "/.all.zip.Ab12Cd");
    ASSERT_TRUE(QFile::link(exportFolder, storeFolder() + "/.tallomer-export-Zx9Yw8"));

    const QStringList theUsers = {
        leftover(home + "/Tallomer/tallomer-Ab3dE9.part"),   // not hidden
        leftover(home + "/Tallomer/.tallomer-Ab3dE.part"),   // not a name of ours
        leftover(home + "/Tallomer/.tallomer-Ab3dE9.partx"),
        leftover(contacts + "/friend.vcf"),
        leftover(exports + "/.tallomer-export-NoNote/zev.sqlite"), // never noted by the store
        leftover(home + "/Documents/.tallomer-Ab3dE9.part"),        // a folder the program never writes in
        writeFile(contacts + "/.tallomer-Fresh1.part", "being written by another program right now"),
    };
    // A link of the user's under one of our names, and what it leads to.
    const QString target = leftover(home + "/Documents/kept.txt");
    ASSERT_TRUE(QFile::link(target, home + "/Tallomer/.tallomer-Link01.part"));
    ASSERT_TRUE(QDir().mkpath(home + "/Tallomer/.tallomer-Dir001.part"));

    alerts.clear();
    start();
    for (const QString& path : ours)
        EXPECT_TRUE(pumpUntil([&] { return !QFileInfo::exists(path); })) << path.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return !QFileInfo::exists(exportFolder); }));
    EXPECT_FALSE(QFileInfo(storeFolder() + "/.tallomer-export-Zx9Yw8").isSymLink());
    for (const QString& path : theUsers)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_TRUE(QFileInfo(home + "/Tallomer/.tallomer-Link01.part").isSymLink());
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(QFileInfo(home + "/Tallomer/.tallomer-Dir001.part").isDir());
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
}

// A quit right after a start on a large store, while the look for what cut-off writes left is
// still to come or under way: the look ends at its next step rather than hold the program's end
// for as long as it takes, and the next start looks again and removes what it left.
TEST_F(CutOffWrites, AQuitDuringTheLookForLeftoversEndsItAndTheNextStartFinishesIt)
{
    start();
    quit();
    const QString channelDrop = storeFolder() + "/local/zevDrop/" + QString::number(kHome);
    QStringList ours;
    for (int i = 0; i < 300; ++i)
        ours << leftover(QStringLiteral("%1/%2/.tallomer-Wk%3.part")
                             .arg(channelDrop)
                             .arg(100000000 + i)
                             .arg(i, 4, 10, QLatin1Char('0')));
    const auto left = [&ours] {
        return std::count_if(ours.begin(), ours.end(), [](const QString& path) { return QFileInfo::exists(path); });
    };
    {
        // The look waits behind the held workers, as behind a slow disk.
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        launch();
        ASSERT_FALSE(status) << "the program ended at start";
        app()->setStopHandler([this](int code) { stops.push_back(code); });
        // Turns that wait on no worker, the virtual clock moving, until the window stands.
        ASSERT_TRUE(QTest::qWaitFor([this] {
            clock.advance(0.05);
            graph->scheduler().clockMoved();
            QCoreApplication::processEvents();
            return space() != nullptr;
        }, test::kWaitMilliseconds));
        endAsTheSessionEnds([&] { held.release(); });
    }
    EXPECT_EQ(log.count("the look for leftovers was stopped by the quit before its end"), 1u);
    EXPECT_EQ(left(), ours.size()) << "the look went on after the quit";

    start();
    EXPECT_TRUE(pumpUntil([&left] { return left() == 0; })) << left() << " leftovers stay";
    quit();
}

// The clock set back since a write was cut off: its temporary, dated ahead of the clock, is as
// stale as an old one and goes at the next start, in the store and in a shared folder; one a
// running process still holds open stays, as does one written a moment ago.
TEST_F(CutOffWrites, TemporariesDatedAheadOfTheClockGoUnlessAProcessHoldsThem)
{
    start();
    quit();
    const auto ahead = [](const QString& path) {
        writeFile(path, "half written before the clock was set back");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime))
            << path.toStdString();
        return path;
    };
    const QStringList stale = {
        ahead(storeFolder() + "/.tallomer-Ahead1.part"),
        ahead(storeFolder() + "/local/zevData/" + QString::number(kHome) + "/.tallomer-Ahead2.part"),
        ahead(home + "/Tallomer/.tallomer-Ahead3.part"),
    };
    const QString held = ahead(home + "/Tallomer/.tallomer-Held01.part");
    QFile writer(held);
    ASSERT_TRUE(writer.open(QIODevice::ReadOnly)) << "a writer's hold on it";
    const QString fresh = writeFile(home + "/Tallomer/.tallomer-Fresh1.part", "being written right now");

    start();
    for (const QString& path : stale)
        EXPECT_TRUE(pumpUntil([&] { return !QFileInfo::exists(path); })) << path.toStdString() << " was kept";
    pump();
    EXPECT_TRUE(QFileInfo(held).isFile()) << "a file a process holds open was removed";
    EXPECT_TRUE(QFileInfo(fresh).isFile());
}

// An import cut off while its archive was unpacked (or before the quit that swaps it in): the next
// start opens the store as it was, without a word, and the unpacked archive goes; the archive
// itself is where the user keeps it, to be imported again.
TEST_F(CutOffWrites, AnArchiveLeftUnpackedByAnImportCutOffIsGivenUpAtTheNextStart)
{
    start();
    addHomeFiles({QStringLiteral("two.txt")}, 1.5);
    quit();
    writeFile(importFolder() + "/zev.sqlite", "the first bytes of an archive's link base");
    writeFile(importFolder() + "/local/zevDrop/2000018/100000001/one.txt", "one");

    alerts.clear();
    start();
    EXPECT_FALSE(QFileInfo::exists(importFolder()));
    EXPECT_NE(viewTitled(QStringLiteral("two.txt")), nullptr);
    EXPECT_EQ(placedObjectIdsOfType("file").size(), 1u);
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
}

} // namespace
} // namespace e2e
