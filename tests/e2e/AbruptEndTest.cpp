// The program cut off at some moment of its work, by a kill or by its display going away, loses
// no more than the act it was in: the next start opens the store, shows what was done before, once,
// and finds nothing left over that refuses it.
//
// The program that is cut off runs in a copy of this binary (the same test, told so by the
// environment), on an X server of the test's own, in the test's home; the test ends it at the
// moment the copy reports, then starts the program again itself.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/ModalDialogs.h"

#include "app/wholestore/KELWholeStore.h"
#include "app/widgets/ZEVFilePanel.h"
#include "objects/view/ZEVItemView.h"
#include "platform/files/FileMoves.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSemaphore>
#include <QThreadPool>
#include <QTest>

#include <csignal>
#include <string>

namespace e2e {
namespace {

// In the copy: the home it shares with the test. Unset in the test itself.
constexpr char kAbruptEndSharedHome[] = "TALLOMER_TEST_ABRUPT_END_HOME";
// What the copy writes in the home once the program stands at the moment to cut.
constexpr char kAbruptEndReady[] = "/abrupt-end-ready";

class AbruptEnd : public E2E {
protected:
    ~AbruptEnd() override
    {
        for (QProcess* p : {&copy_, &display_})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
    }

    static bool isTheCopy() { return !qEnvironmentVariableIsEmpty(kAbruptEndSharedHome); }

    // In the copy: the test's home made this one's, before the program starts.
    void shareTheTestsHome()
    {
        useHome(qEnvironmentVariable(kAbruptEndSharedHome));
    }
    // In the copy: the moment reached; it goes on turning its event loop until it is ended.
    void holdAtTheMoment()
    {
        writeFile(home + kAbruptEndReady, "1");
        pumpUntil([] { return false; }, 4 * test::kWaitMilliseconds);
        ADD_FAILURE() << "the copy was never ended";
    }

    // In the copy: a file made an Object, then its title opened and a new one typed, not entered.
    void typeATitleAndHold()
    {
        shareTheTestsHome();
        start();
        addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
        ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
        ASSERT_NE(v, nullptr);
        QLineEdit* editor = openTitleEditor(v);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("Plans for May"));
        holdAtTheMoment();
    }

    // Starts an X server of its own and, on it, the copy of this test; answers once the copy
    // stands at its moment.
    bool runTheCopyOnADisplay()
    {
        display_.setProgram(QStringLiteral("Xvfb"));
        display_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1600x1000x24")});
        display_.start();
        if (!display_.waitForStarted(test::kWaitMilliseconds)) {
            ADD_FAILURE() << "no X server (is Xvfb installed?)";
            return false;
        }
        if (!test::pumpUntil([&] { return display_.canReadLine() || display_.state() != QProcess::Running; },
                             [&] { display_.waitForReadyRead(10); })) {
            ADD_FAILURE() << "the X server never said its display";
            return false;
        }
        const QString number = QString::fromLatin1(display_.readLine()).trimmed();
        if (number.isEmpty()) {
            ADD_FAILURE() << "the X server ended at start";
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QString::fromLatin1(kAbruptEndSharedHome), home);
        copy_.setProcessEnvironment(env);
        copy_.setProcessChannelMode(QProcess::ForwardedChannels);
        const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
        copy_.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(self->test_suite_name()),
                                                                QLatin1String(self->name()))});
        if (!copy_.waitForStarted(test::kWaitMilliseconds)) {
            ADD_FAILURE() << "the copy did not start";
            return false;
        }
        if (!test::pumpUntil([&] { return QFile::exists(home + kAbruptEndReady) || copy_.state() != QProcess::Running; },
                             [&] { copy_.waitForFinished(10); }, 4 * test::kWaitMilliseconds) ||
            copy_.state() != QProcess::Running) {
            ADD_FAILURE() << "the copy never reached its moment";
            return false;
        }
        return true;
    }
    // The copy's end, however it came; its exit status, or -1 for a crash or a kill.
    int endOfTheCopy()
    {
        if (!test::pumpUntil([&] { return copy_.state() == QProcess::NotRunning; },
                             [&] { copy_.waitForFinished(10); }, 2 * test::kWaitMilliseconds)) {
            ADD_FAILURE() << "the copy did not end";
            return -2;
        }
        return copy_.exitStatus() == QProcess::NormalExit ? copy_.exitCode() : -1;
    }

    // The copy killed outright, as the system kills a program: it ends as a crash does.
    void killTheCopy()
    {
        ::kill(pid_t(copy_.processId()), SIGKILL);
        EXPECT_EQ(endOfTheCopy(), -1);
    }
    // After an import cut off between its renames: the next start, which says nothing, shows the
    // imported store's Object and not the replaced store's.
    void startAfterTheImportWasCutOff()
    {
        alerts.clear();
        start();
        EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString() << " "
                                    << alerts.front().informative.toStdString();
        EXPECT_NE(viewTitled(QStringLiteral("one.txt")), nullptr);
        EXPECT_EQ(viewTitled(QStringLiteral("two.txt")), nullptr) << "the store the import replaced is shown";
    }

    // The store as it stands, copied whole through SQLite while the program keeps it open.
    bool copyTheStoreInto(const QString& path)
    {
        sqlite3* from = openBeside(database(), SQLITE_OPEN_READONLY);
        sqlite3* to = nullptr;
        bool copied = false;
        if (from && sqlite3_open(QFile::encodeName(path).constData(), &to) == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
            copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
        }
        sqlite3_close(to);
        sqlite3_close(from);
        return copied;
    }
    QString exportsFolder() const { return home + "/Exports"; }
    QString importFolder() const { return home + "/.local/share/TallomerImport"; }
    QString previousFolder() const { return home + "/.local/share/TallomerPrevious"; }
    // Everything in a folder, hidden entries too.
    static QStringList entriesOf(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The store exported through the application menu's command, as a user does; answers the archive.
    QString exportTheStore()
    {
        QDir().mkpath(exportsFolder());
        const QString target = exportsFolder() + "/all.zip";
        ScopedFilePanelAnswerer panel([target](const ZEVFilePanelRequest&) { return target; });
        app()->wholeStore().menuTallomerExportAll();
        return target;
    }
    // In the copy: the moment reached inside a step that must not return; the event loop turns
    // (without waiting for the workers, one of which may be held) until the copy is ended.
    [[noreturn]] void holdHere()
    {
        writeFile(home + kAbruptEndReady, "1");
        for (;;)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QString unfinishedNote() const { return storeFolder() + "/zevUnfinished.record"; }
    // A start whose one alert is drawn on screen, the real one, answered with Return; answers
    // its two texts.
    QStringList startAndSeeTheAlert()
    {
        alerts.clear();
        QStringList shown;
        ScopedAlertAnswerer real{{}};
        QObject watch;
        test::answerAlertOnScreen(&watch, shown);
        start();
        EXPECT_TRUE(pumpUntil([&shown] { return !shown.isEmpty() && !QApplication::activeModalWidget(); }))
            << "no alert was shown on screen";
        EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
        return shown;
    }

    // In the copy: an export whose archive is whole, its result not yet come back to the window
    // (the event loop is never turned again), nor ever to come.
    void exportWholeAndHold()
    {
        shareTheTestsHome();
        start();
        addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
        exportTheStore();
        workPool().waitForDone();
        writeFile(home + kAbruptEndReady, "1");
        QSemaphore never(0);
        never.acquire();
    }

    // In the copy: an export whose archive is being written, its worker held before it ends.
    void exportAndHold()
    {
        shareTheTestsHome();
        start();
        addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
        // The only worker is kept busy: the archive's job waits behind it for ever.
        workPool().setMaxThreadCount(1);
        auto* never = new QSemaphore(0);
        workPool().start([never] { never->acquire(); });
        exportTheStore();
        holdHere();
    }

    // In the copy: an archive of one.txt imported over a store of one.txt and two.txt, held at
    // the quit between the import's two renames of the store's folders.
    void importAndHoldBetweenTheRenames()
    {
        shareTheTestsHome();
        start();
        addHomeFiles({QStringLiteral("one.txt")}, 1.5);
        const QString archive = exportTheStore();
        ASSERT_TRUE(pumpUntil([this] { return !app()->wholeStore().busy(); }));
        ASSERT_TRUE(QFileInfo(archive).isFile());
        addHomeFiles({QStringLiteral("two.txt")}, 1.5);
        auto renames = std::make_shared<int>(0);
        app()->wholeStore().setRename([this, renames](const QByteArray& from, const QByteArray& to, unsigned flags) {
            if (++*renames == 2)
                holdHere();
            return systemRename()(from, to, flags);
        });
        ScopedFilePanelAnswerer panel([archive](const ZEVFilePanelRequest&) { return archive; });
        alertAnswer = 0;
        app()->wholeStore().menuTallomerImportAll();
        ASSERT_TRUE(pumpUntil([this] { return !app()->wholeStore().busy(); }));
        advance(1.0);
        ADD_FAILURE() << "the import's quit never reached its second rename";
    }

    QString recordOfObject(const std::string& id) const
    {
        return storeFolder() + "/local/zevData/" + QString::number(kHome) + "/" + q(id) + ".file";
    }

    QProcess copy_;
    QProcess display_;
};

// A title half typed when the display goes (the X server killed, the session's display taken
// away) is entered as a quit enters it, and kept; the next start opens the store at once, the
// Object there once under that title.
TEST_F(AbruptEnd, ATitleBeingTypedWhenTheDisplayGoesIsKept)
{
    if (isTheCopy())
        return typeATitleAndHold();
    ASSERT_TRUE(runTheCopyOnADisplay());
    display_.kill();
    display_.waitForFinished();
    // The toolkit ends a program whose display is gone with status 1; a crash would be -1.
    EXPECT_EQ(endOfTheCopy(), 1);

    EXPECT_EQ(liveObjectsTitled("Plans for May").size(), 1u) << "the title typed was lost with the display";
    start();
    EXPECT_NE(viewTitled(QStringLiteral("Plans for May")), nullptr);
    EXPECT_EQ(viewTitled(QStringLiteral("notes.txt")), nullptr);
}

// Killed outright while a title is typed, the program loses that title alone: the Object made
// before stands once, under its name, and the next start is neither refused nor told of a
// damaged store.
TEST_F(AbruptEnd, KilledWhileATitleIsTypedTheNextStartShowsWhatWasDoneBefore)
{
    if (isTheCopy())
        return typeATitleAndHold();
    ASSERT_TRUE(runTheCopyOnADisplay());
    killTheCopy();

    EXPECT_EQ(liveObjectsTitled("notes.txt").size(), 1u);
    EXPECT_EQ(sql(database(), "PRAGMA integrity_check;").at(0, 0), "ok");
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    EXPECT_NE(viewTitled(QStringLiteral("notes.txt")), nullptr);
    EXPECT_EQ(placedObjectIdsOfType("file").size(), 1u);
}

// A file of the drop folder whose act was cut off after its record reached the disk and before
// the store's commit did (a kill at that moment; a power cut, the commit being the later to reach
// the disk): the store is as it was before the act, the record is there. The next start makes the
// file an Object, once, rather than pass it over for the record of an Object that never was; the
// id that record bore goes to the new Object with a record of its own.
TEST_F(AbruptEnd, ADropFolderFileWhoseObjectWasCutOffBecomesAnObjectAtTheNextStart)
{
    start();
    const QString before = home + "/store-before-the-act.sqlite";
    ASSERT_TRUE(copyTheStoreInto(before));
    const QString file = writeFile(home + "/Tallomer/Recipe.txt", "flour, eggs");
    ASSERT_TRUE(advanceUntil([&] { return liveObjectsTitled("Recipe.txt").size() == 1; }, 0.2, 5.0));
    const std::string cut = liveObjectsTitled("Recipe.txt").at(0, 0);
    ASSERT_TRUE(QFile::exists(recordOfObject(cut)));
    quit();
    for (const char* beside : {"", "-wal", "-shm", "-journal"})
        QFile::remove(database() + QLatin1String(beside));
    ASSERT_TRUE(QFile::copy(before, database()));
    ASSERT_TRUE(liveObjectsTitled("Recipe.txt").empty());

    start();
    ASSERT_TRUE(advanceUntil([&] { return !liveObjectsTitled("Recipe.txt").empty(); }, 0.2, 5.0))
        << "the drop folder's file was passed over";
    advance(2.0);
    EXPECT_EQ(liveObjectsTitled("Recipe.txt").size(), 1u);
    EXPECT_EQ(placedObjectIdsOfType("file").size(), 1u);
    EXPECT_NE(viewTitled(QStringLiteral("Recipe.txt")), nullptr);
    EXPECT_TRUE(QFile::exists(file)) << "the file left the drop folder";
    EXPECT_TRUE(QFile::exists(recordOfObject(liveObjectsTitled("Recipe.txt").at(0, 0))));
}

// An export killed while its archive is written leaves its copy of the link base and the half
// archive in a hidden folder beside where the archive was to go, a folder the user never chose to
// fill: the next start removes it, and nothing else there.
TEST_F(AbruptEnd, AnExportKilledMidwayLeavesNothingBesideTheArchiveOnceStartedAgain)
{
    if (isTheCopy())
        return exportAndHold();
    ASSERT_TRUE(runTheCopyOnADisplay());
    writeFile(exportsFolder() + "/older.zip", "the user's own");
    ASSERT_FALSE(entriesOf(exportsFolder()).filter(".tallomer-export-").isEmpty()) << "the export never began";
    killTheCopy();
    ASSERT_FALSE(entriesOf(exportsFolder()).filter(".tallomer-export-").isEmpty());

    ASSERT_TRUE(QFileInfo(unfinishedNote()).isFile()) << "nothing carries the killed export to the next start";

    // The user, who may never have seen the export cut off, is told which one was not finished.
    const QStringList shown = startAndSeeTheAlert();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("The export was not finished."));
    EXPECT_TRUE(shown[1].contains(exportsFolder() + "/all.zip")) << shown[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(unfinishedNote())) << "the note stays after it was told";
    EXPECT_TRUE(pumpUntil([&] { return entriesOf(exportsFolder()) == QStringList{"older.zip"}; }))
        << entriesOf(exportsFolder()).join(", ").toStdString();
    EXPECT_TRUE(entriesOf(storeFolder()).filter(".tallomer-export-").isEmpty());
    EXPECT_NE(viewTitled(QStringLiteral("notes.txt")), nullptr);
    // Told once.
    quit();
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
}

// An export whose archive was whole when the program was killed, before its result reached the
// window: the archive stands, and no export is told as not finished.
TEST_F(AbruptEnd, AnExportWholeWhenKilledIsNotToldAsNotFinished)
{
    if (isTheCopy())
        return exportWholeAndHold();
    ASSERT_TRUE(runTheCopyOnADisplay());
    killTheCopy();
    EXPECT_TRUE(QFileInfo(exportsFolder() + "/all.zip").isFile());
    EXPECT_FALSE(QFileInfo::exists(unfinishedNote()));

    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    EXPECT_NE(viewTitled(QStringLiteral("notes.txt")), nullptr);
}

// An import killed at its quit, between putting the store aside and putting the imported one in
// its place: the next start finishes what the user chose. The imported store opens with its
// Objects, and then nothing of the replaced one, nor of the archive, is left beside it.
TEST_F(AbruptEnd, AnImportKilledBetweenItsRenamesIsFinishedByTheNextStart)
{
    if (isTheCopy())
        return importAndHoldBetweenTheRenames();
    ASSERT_TRUE(runTheCopyOnADisplay());
    killTheCopy();

    startAfterTheImportWasCutOff();
    EXPECT_EQ(placedObjectIdsOfType("file").size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(importFolder())) << "a store is left in the import's folder";
    EXPECT_FALSE(QFileInfo::exists(previousFolder())) << "the replaced store outlived the imported one's start";
    EXPECT_EQ(entriesOf(home + "/.local/share").filter("Tallomer"), QStringList{"Tallomer"});
}

// The same over a store folder that is a link to a folder elsewhere (another disk): the store was
// put aside beside the folder the link leads to, which the link no longer found. The next start
// finishes the import there, and the link, kept, leads to the imported store.
TEST_F(AbruptEnd, AnImportKilledBetweenItsRenamesOverALinkedStoreIsFinishedWhereTheLinkLeads)
{
    if (isTheCopy())
        return importAndHoldBetweenTheRenames();
    const QString elsewhere = q(test::makeTempDir("elsewhere"));
    const QString target = elsewhere + "/Store";
    const auto cleanUp = storeOnAnotherDisk(target, QString());
    ASSERT_TRUE(runTheCopyOnADisplay());
    killTheCopy();
    ASSERT_FALSE(QFileInfo::exists(target)) << "the copy was not held between the renames";
    ASSERT_TRUE(QFileInfo(elsewhere + "/TallomerImport").isDir()) << "the archive was not unpacked beside the store";

    startAfterTheImportWasCutOff();
    EXPECT_TRUE(QFileInfo(storeFolder()).isSymLink()) << "the store folder's link was replaced";
    EXPECT_EQ(QDir::cleanPath(QFileInfo(storeFolder()).symLinkTarget()), target);
    EXPECT_EQ(entriesOf(elsewhere), QStringList{"Store"}) << "the import's folders outlived the imported store's start";
    EXPECT_EQ(entriesOf(home + "/.local/share").filter("Tallomer"), QStringList{"Tallomer"});
}

} // namespace
} // namespace e2e
