// The program ended from outside (the session's end, a SIGTERM) while the whole store is being
// exported, or an archive unpacked for an import: the window goes at once, and so does the
// program. The archive is given up, rather than finished by a program no one sees any more,
// which kept the store meanwhile, so that a new start said Tallomer was already running and a
// session's last kill cut the archive anyway; nothing of it is left where it was being written.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/HeldPool.h"

#include "app/wholestore/KELWholeStore.h"
#include "app/widgets/ZEVFilePanel.h"
#include "platform/WorkPool.h"

#include <QDir>
#include <QFileInfo>

namespace e2e {
namespace {

class EndedWhileArchiving : public E2E {
protected:
    QString exportsFolder() const { return home + "/Exports"; }
    QString importFolder() const { return home + "/.local/share/TallomerImport"; }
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
    // The program ended as the signal's handler ends it while the archive's job waits behind the
    // held workers; they go on once the quit has run, and the run ends as main() ends it.
    void endFromOutside(HeldPool& held)
    {
        ASSERT_TRUE(app()->wholeStore().busy());
        stops.clear();
        app()->terminate(nullptr);
        EXPECT_EQ(stops.size(), 1u) << "the program did not end";
        held.release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        graph.reset();
    }
    // The next start says nothing and shows the store as it was.
    void startAgainAndFind(const QStringList& titles)
    {
        alerts.clear();
        start();
        EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
        for (const QString& title : titles)
            EXPECT_NE(viewTitled(title), nullptr) << title.toStdString();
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

    startAgainAndFind({QStringLiteral("notes.txt")});
    EXPECT_EQ(entriesOf(exportsFolder()), QStringList());
    // A later export is not given up.
    exportTo(target);
    ASSERT_TRUE(pumpUntil([this] { return !app()->wholeStore().busy(); }));
    EXPECT_TRUE(QFileInfo(target).isFile());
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

    startAgainAndFind({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    quit();
}

} // namespace
} // namespace e2e
