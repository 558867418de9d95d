// The program on a machine set up unlike the one it was written on: a German session, and a data
// folder variable that names a relative path. The store stays where the next start finds it, and
// the strip and the alerts speak one language.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineView.h"
#include "tests/support/ForeignLocale.h"

#include <QMenu>
#include <QTest>

namespace e2e {
namespace {

class ForeignMachine : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        startedIn_ = QDir::currentPath();
    }
    void TearDown() override
    {
        E2E::TearDown();
        QDir::setCurrent(startedIn_);
    }

    // Time > Zoom the Ruler > `item`, the submenu opened by resting on it, then the zoom waited out.
    void zoomTheRulerTo(const QString& item)
    {
        chooseSubmenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom the Ruler"), item);
        advanceUntil([&] { return ruler()->siAccepteDeplacement(); }, 0.1, 3.0);
        advance(0.5);
    }

private:
    QString startedIn_;
};

// XDG_DATA_HOME=data, as a session script may leave it: the store goes where the rule puts it (the
// variable ignored), not below the folder the program happened to be started from, so that a start
// from another folder finds the Objects again.
TEST_F(ForeignMachine, ARelativeDataFolderIsIgnoredSoAStartFromAnotherFolderFindsTheStore)
{
    const QString first = home + "/projects";
    const QString second = home + "/Downloads";
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
    qputenv("XDG_DATA_HOME", "data");
    qputenv("XDG_CACHE_HOME", "");
    ASSERT_TRUE(QDir::setCurrent(first));
    const QString notes = writeFile(home + "/notes.txt", "kept");
    start({notes});
    ASSERT_TRUE(QFileInfo::exists(database())) << "the store is not below the home";
    ASSERT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 1; }, 0.05, 2.0));
    quit();

    ASSERT_TRUE(QDir::setCurrent(second));
    alerts.clear();
    start();
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u) << "the second start made a store of its own";
    EXPECT_EQ(files.at(0, 1), "notes.txt");
    EXPECT_TRUE(alerts.empty()) << "a start from another folder greeted a new user";
    EXPECT_FALSE(QFileInfo::exists(first + "/data")) << "a store was made below the folder of the first start";
    EXPECT_FALSE(QFileInfo::exists(second + "/data"));
}

// The strip's months in a German session: English as the week labels and every other word of the
// window, so the strip a year wide looks as it does in an English session.
TEST_F(ForeignMachine, TheStripNamesTheMonthsInEnglishInAGermanSession)
{
    if (!tallomer::test::ForeignLocale::available())
        GTEST_SKIP() << tallomer::test::ForeignLocale::why();
    std::optional<tallomer::test::ForeignLocale> german(std::in_place);
    ASSERT_TRUE(german->active());
    start();
    alerts.clear();
    zoomTheRulerTo(QStringLiteral("This Year"));
    const QImage inGerman = strip()->grab().toImage();

    german.reset();
    // Another range, then the year again: its labels made anew.
    zoomTheRulerTo(QStringLiteral("This Month"));
    zoomTheRulerTo(QStringLiteral("This Year"));
    const QImage inEnglish = strip()->grab().toImage();
    ASSERT_EQ(inGerman.size(), inEnglish.size());
    EXPECT_LT(differingShare(inGerman, inEnglish), 0.0005)
        << "the strip differs in " << differingShare(inGerman, inEnglish) * 100 << "% of its points";
}

// The system's reason inside an alert's sentence, in a German session: in English as the sentence
// is, not "Ist ein Verzeichnis".
TEST_F(ForeignMachine, TheSystemsReasonInAnAlertIsInEnglishInAGermanSession)
{
    if (!tallomer::test::ForeignLocale::available())
        GTEST_SKIP() << tallomer::test::ForeignLocale::why();
    start();
    quit();
    for (const QString& f : {database(), database() + "-wal", database() + "-shm"})
        QFile::remove(f);
    ASSERT_TRUE(QDir().mkpath(database() + "/inside"));
    tallomer::test::ForeignLocale german;
    ASSERT_TRUE(german.active());
    EXPECT_TRUE(launchStoppingWithOne()) << "the program went on";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].informative.contains(database() + " cannot be opened (Is a directory)"))
        << alerts[0].informative.toStdString();
    graph.reset();
}

} // namespace
} // namespace e2e
