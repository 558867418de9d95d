// A folder Object's folder moved to another disk (copied, then its source removed) by the program
// killed at each step of the move: the next start finds the Object on its folder whole, in one
// place only, and the store's journal of the move empty. Before, the source was removed before the
// record named the copy, and a kill between the two lost the link between the Object and its folder.
//
// The program that is killed runs in a copy of this binary (the same test, told so by the
// environment), offscreen in the test's home; the test kills it once the copy reports the step,
// then starts the program again itself.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/DieWithParent.h"

#include "desk/data/ZEVItemData.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVFrontClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace e2e {
namespace {

// In the copy: the home it shares with the test, and the step it is killed at. Unset in the test.
constexpr char kSharedHome[] = "TALLOMER_TEST_MOVE_CUT_OFF_HOME";
constexpr char kCutAt[] = "TALLOMER_TEST_MOVE_CUT_OFF_STEP";
// What the copy writes in the home once it stands at the step.
constexpr char kReady[] = "/move-cut-off-ready";

class MoveCutOff : public E2E {
protected:
    ~MoveCutOff() override
    {
        if (copy_.state() != QProcess::NotRunning) {
            copy_.kill();
            copy_.waitForFinished();
        }
    }
    static bool isTheCopy() { return !qEnvironmentVariableIsEmpty(kSharedHome); }
    QString source() const { return home + "/Album"; }
    QString moved() const { return home + "/Elsewhere/Album"; }
    KELId album() const
    {
        ZEVItemView* v = viewTitled(QStringLiteral("Album"));
        return v ? v->item()->idInt() : 0;
    }
    QString recorded(KELId id) const
    {
        return ZEVItemData::Current().recordedFilePathForItem(KELServeurDeLiens::LienForInt(id, nullptr));
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // In the copy: the move started as across disks, and the process held at the step until it is
    // killed; nothing after the step runs.
    void moveAndHoldAt(TransferStep at)
    {
        useHome(qEnvironmentVariable(kSharedHome));
        start();
        const KELId id = album();
        ASSERT_NE(id, 0u);
        ZEVFrontClass::transfer(
            source(), home + "/Elsewhere", true, [](const QString&, const QString&) { return EXDEV; }, {id, 0},
            [this, at](TransferStep step) {
                if (step != at)
                    return;
                writeFile(home + kReady, "1");
                for (;;)
                    ::pause();
            });
        ADD_FAILURE() << "the move never reached its step";
    }

    // The copy run to the step, then killed as the system kills a program.
    void cutAt(TransferStep at)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QString::fromLatin1(kSharedHome), home);
        env.insert(QString::fromLatin1(kCutAt), QString::number(int(at)));
        copy_.setProcessEnvironment(env);
        copy_.setProcessChannelMode(QProcess::ForwardedChannels);
        test::dieWithParent(copy_);
        const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
        copy_.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(self->test_suite_name()),
                                                                QLatin1String(self->name()))});
        ASSERT_TRUE(copy_.waitForStarted(test::kWaitMilliseconds)) << "the copy did not start";
        ASSERT_TRUE(test::pumpUntil([&] { return QFile::exists(home + kReady) || copy_.state() != QProcess::Running; },
                                    [&] { copy_.waitForFinished(10); }, 4 * test::kWaitMilliseconds) &&
                    copy_.state() == QProcess::Running)
            << "the copy never reached its step";
        ::kill(pid_t(copy_.processId()), SIGKILL);
        ASSERT_TRUE(test::pumpUntil([&] { return copy_.state() == QProcess::NotRunning; },
                                    [&] { copy_.waitForFinished(10); }));
        EXPECT_EQ(copy_.exitStatus(), QProcess::CrashExit);
        QFile::remove(home + kReady);
    }

    QProcess copy_;
};

TEST_F(MoveCutOff, AMoveToAnotherDiskKilledAtAnyStepLeavesTheObjectOnItsWholeFolder)
{
    if (isTheCopy()) {
        moveAndHoldAt(TransferStep(qEnvironmentVariableIntValue(kCutAt)));
        return;
    }
    struct Cut {
        TransferStep at;
        bool movedOn; // whether the Object is on the folder's new place after the next start
    };
    for (const Cut cut : {Cut{TransferStep::Copied, false}, Cut{TransferStep::RemovalNoted, false},
                          Cut{TransferStep::Recorded, true}, Cut{TransferStep::Removed, true}}) {
        SCOPED_TRACE(int(cut.at));
        moveToANewHome();
        writeFile(source() + "/a.txt", "first");
        writeFile(source() + "/deep/b.txt", "second");
        ASSERT_TRUE(QDir().mkpath(home + "/Elsewhere"));
        start();
        addFiles({source()}, 1.5);
        const KELId id = album();
        ASSERT_NE(id, 0u);
        ASSERT_EQ(recorded(id), source());
        quit();

        cutAt(cut.at);
        if (HasFatalFailure())
            return;

        start();
        const QString on = cut.movedOn ? moved() : source();
        const QString other = cut.movedOn ? source() : moved();
        EXPECT_EQ(recorded(id), on);
        EXPECT_EQ(read(on + "/a.txt"), "first");
        EXPECT_EQ(read(on + "/deep/b.txt"), "second");
        EXPECT_TRUE(pumpUntil([&] { return !QFileInfo::exists(other); }))
            << other.toStdString() << " stays beside the folder the Object names";
        EXPECT_TRUE(QDir(home + "/Elsewhere").entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot) ==
                    (cut.movedOn ? QStringList{"Album"} : QStringList()))
            << "something of the move is left where it went";
        quit();
        EXPECT_TRUE(sql(database(), "SELECT * FROM TRANSFER_JOURNAL").empty());
        EXPECT_TRUE(sql(database(), "SELECT * FROM TRANSFER_TARGETS").empty());
    }
}

// With the store refusing to note it, a move whose Object must follow does not start: the folder
// and the record stay as they were.
TEST_F(MoveCutOff, AMoveTheStoreCannotNoteDoesNotStart)
{
    if (isTheCopy())
        return;
    writeFile(source() + "/a.txt", "first");
    ASSERT_TRUE(QDir().mkpath(home + "/Elsewhere"));
    start();
    addFiles({source()}, 1.5);
    const KELId id = album();
    ASSERT_NE(id, 0u);
    ASSERT_EQ(execOnStore(database(), "CREATE TRIGGER refuse BEFORE INSERT ON TRANSFER_JOURNAL "
                                      "BEGIN SELECT RAISE(FAIL, 'refused'); END;"),
              SQLITE_OK);
    const ZEVFrontClass::Result r = ZEVFrontClass::transfer(
        source(), home + "/Elsewhere", true, [](const QString&, const QString&) { return EXDEV; }, {id, 0});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(recorded(id), source());
    EXPECT_EQ(read(source() + "/a.txt"), "first");
    EXPECT_FALSE(QFileInfo::exists(moved()));
    quit();
}

} // namespace
} // namespace e2e
