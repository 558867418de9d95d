// The program ended from outside (the session's end, a SIGTERM) while the whole store is being
// exported, or an archive unpacked for an import: the window goes at once, and so does the
// program. The archive is given up, rather than finished by a program no one sees any more,
// which kept the store meanwhile, so that a new start said Tallomer was already running and a
// session's last kill cut the archive anyway; nothing of it is left where it was being written.
// The next start tells the user, once, which export or import was not finished: they would
// otherwise take the archive for made, or the store for imported.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/HeldPool.h"
#include "tests/support/ModalDialogs.h"

#include "app/wholestore/KELWholeStore.h"
#include "app/widgets/ZEVFilePanel.h"
#include "platform/WorkPool.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>

namespace e2e {
namespace {

class EndedWhileArchiving : public E2E {
protected:
    QString exportsFolder() const { return home + "/Exports"; }
    QString importFolder() const { return home + "/.local/share/TallomerImport"; }
    QString note() const { return storeFolder() + "/zevUnfinished.record"; }
    static QStringList entriesOf(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    void exportTo(const QString& target)
    {
        ScopedFilePanelAnswerer panel([target](const ZEVFilePanelRequest&) { return target; });
        app()->wholeStore().menuTallomerExportAll();
    }
    void importFrom(const QString& archive)
    {
        ScopedFilePanelAnswerer panel([archive](const ZEVFilePanelRequest&) { return archive; });
        alertAnswer = 0;
        app()->wholeStore().menuTallomerImportAll();
    }
    // The program ended as the signal's handler ends it, with the archive's job where `held`
    // keeps it; the workers go on once the quit has run, and the run ends as main() ends it.
    void endFromOutside(HeldPool& held)
    {
        ASSERT_TRUE(app()->wholeStore().busy());
        endAsTheSessionEnds([&] { held.release(); });
    }
    // The next start shows its alert on screen, over the store as it was; answered with Return,
    // the note that carried it is gone. Answers the alert's two texts as drawn.
    QStringList startAgainAndSee(const QStringList& titles)
    {
        alerts.clear();
        QStringList shown;
        {
            // The real alert, not the fixture's answer.
            ScopedAlertAnswerer real{{}};
            QObject watch;
            test::answerAlertOnScreen(&watch, shown);
            start();
            EXPECT_TRUE(pumpUntil([&shown] { return !shown.isEmpty() && !QApplication::activeModalWidget(); }))
                << "no alert was shown on screen";
        }
        EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(note())) << "the note stays after it was told";
        for (const QString& title : titles)
            EXPECT_NE(viewTitled(title), nullptr) << title.toStdString();
        return shown;
    }
    // A third start says nothing more.
    void startAgainSilent()
    {
        quit();
        alerts.clear();
        start();
        EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    }
};

TEST_F(EndedWhileArchiving, AnExportIsGivenUpAndLeavesNothingBesideWhereTheArchiveWasToGo)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    ASSERT_TRUE(QDir().mkpath(exportsFolder()));
    const QString target = exportsFolder() + "/all.zip";
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        exportTo(target);
        endFromOutside(held);
    }
    EXPECT_FALSE(QFileInfo::exists(target)) << "the export went on after the program was told to end";
    EXPECT_EQ(entriesOf(exportsFolder()), QStringList());
    EXPECT_TRUE(QFileInfo(note()).isFile()) << "nothing carries the given-up export to the next start";

    const QStringList shown = startAgainAndSee({QStringLiteral("notes.txt")});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("The export was not finished."));
    EXPECT_TRUE(shown[1].contains(target)) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("closed"))) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("unchanged"))) << shown[1].toStdString();
    EXPECT_EQ(entriesOf(exportsFolder()), QStringList());
    // A later export is not given up, and says nothing at the next start.
    exportTo(target);
    ASSERT_TRUE(pumpUntil([this] { return !app()->wholeStore().busy(); }));
    EXPECT_TRUE(QFileInfo(target).isFile());
    startAgainSilent();
    quit();
}

// An export whose archive was whole when the program ended, before its result reached the window:
// no export was given up, and nothing is told.
TEST_F(EndedWhileArchiving, AnArchiveFinishedAsTheProgramEndsIsNotToldAsGivenUp)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    ASSERT_TRUE(QDir().mkpath(exportsFolder()));
    const QString target = exportsFolder() + "/all.zip";
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        exportTo(target);
        // The job runs to its end; its result waits for a turn of the event loop that never comes.
        held.release();
        ASSERT_TRUE(QFileInfo(target).isFile());
        ASSERT_TRUE(app()->wholeStore().busy());
        endAsTheSessionEnds();
    }
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_FALSE(QFileInfo::exists(note()));
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    quit();
}

// An import refused, and told so, is no import left unfinished: the next start says nothing more.
TEST_F(EndedWhileArchiving, AnImportRefusedAndToldLeavesNothingForTheNextStart)
{
    start();
    ASSERT_TRUE(QDir().mkpath(exportsFolder()));
    const QString archive = exportsFolder() + "/not-a-zip.zip";
    writeFile(archive, "these bytes are no archive");
    alerts.clear();
    importFrom(archive);
    ASSERT_TRUE(pumpUntil([this] { return !app()->wholeStore().busy(); }));
    ASSERT_FALSE(alerts.empty());
    EXPECT_TRUE(alerts.back().message.contains(QStringLiteral("cannot be imported")))
        << alerts.back().message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(note())) << "a refused import is noted as cut off";
    startAgainSilent();
    quit();
}

// A note that cannot be read (cut short, or not one of ours) is dropped with a line in the log:
// the start goes on and says nothing of it, and the next one finds no note.
TEST_F(EndedWhileArchiving, AnUnreadableNoteIsDroppedWithALogLine)
{
    start();
    quit();
    writeFile(note(), QByteArray("TLMR\x00\x01 not a whole record", 26));
    alerts.clear();
    start();
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    EXPECT_EQ(log.count("cannot be read, and is dropped"), 1u);
    EXPECT_FALSE(QFileInfo::exists(note()));
    quit();
}

TEST_F(EndedWhileArchiving, AnImportIsGivenUpItsFolderRemovedAndTheStoreKept)
{
    start();
    addHomeFiles({QStringLiteral("one.txt")}, 1.5);
    ASSERT_TRUE(QDir().mkpath(exportsFolder()));
    const QString archive = exportsFolder() + "/all.zip";
    exportTo(archive);
    ASSERT_TRUE(pumpUntil([this] { return !app()->wholeStore().busy(); }));
    ASSERT_TRUE(QFileInfo(archive).isFile());
    addHomeFiles({QStringLiteral("two.txt")}, 1.5);
    {
        HeldPool held(workPool());
        ASSERT_TRUE(held.held());
        importFrom(archive);
        endFromOutside(held);
    }
    EXPECT_FALSE(QFileInfo::exists(importFolder())) << "the unpacked archive is left beside the store";

    const QStringList shown = startAgainAndSee({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("The import was not finished."));
    EXPECT_TRUE(shown[1].contains(archive)) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("unchanged"))) << shown[1].toStdString();
    startAgainSilent();
    quit();
}

} // namespace
} // namespace e2e
