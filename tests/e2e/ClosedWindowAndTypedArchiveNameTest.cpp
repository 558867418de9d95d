// Two things a person meets in the application shell: the program's panels leave with the Space
// window they belong to when it is closed, and come back with it, still in use; and an export
// whose name is typed with points of its own (a date) is saved as a zip archive, which the
// import's panel then shows.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "app/wholestore/KELWholeStore.h"
#include "tests/support/ModalDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <functional>

namespace e2e {
namespace {

class ClosedWindowAndArchiveName : public E2E {
protected:
    static constexpr int kLoopEndedByTheTest = 9;

    // Closes the window in the program's own event loop, where the last window closed would end
    // the loop a few turns later; the test ends it itself after those turns (no quit runs).
    static int closeInTheEventLoop(QWidget* w)
    {
        std::function<void(int)> turns = [&turns](int n) {
            QTimer::singleShot(0, qApp, [&turns, n] {
                if (n == 0)
                    QCoreApplication::exit(kLoopEndedByTheTest);
                else
                    turns(n - 1);
            });
        };
        QTimer::singleShot(0, qApp, [w, &turns] {
            w->close();
            turns(5);
        });
        const QSignalBlocker noQuit(qApp);
        return QApplication::exec();
    }

    static QWidget* topLevelNamed(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name || w->windowTitle() == name)
                return w;
        return nullptr;
    }
};

TEST_F(ClosedWindowAndArchiveName, PanelsLeaveWithTheClosedWindowAndComeBackWithItStillInUse)
{
    start();
    chooseMenuItem(KELMainMenu::kMenuTime, 26); // Go to…
    pump();
    QWidget* goTo = topLevelNamed(QStringLiteral("goToPanel"));
    ASSERT_TRUE(goTo && goTo->isVisible());
    ASSERT_TRUE(space()->siGoToMode());
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Preferences\u2026"));
    pump();
    QWidget* preferences = topLevelNamed(QStringLiteral("Preferences"));
    ASSERT_TRUE(preferences && preferences->isVisible());

    ASSERT_EQ(closeInTheEventLoop(window()), kLoopEndedByTheTest) << "closing the window ended the program";
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(goTo->isVisible()) << "the Go to panel stood alone over the desktop";
    EXPECT_FALSE(preferences->isVisible()) << "the Preferences stood alone over the desktop";
    EXPECT_TRUE(space()->siGoToMode()) << "hidden with the window, the Go to panel is still the one in use";
    EXPECT_TRUE(stops.empty());

    EXPECT_EQ(secondStart({}), 0);
    ASSERT_TRUE(pumpUntil([&] { return window()->isVisible(); }));
    pumpUntil([&] { return goTo->isVisible() && preferences->isVisible(); });
    EXPECT_TRUE(goTo->isVisible()) << "the Go to panel did not come back with the window";
    EXPECT_TRUE(preferences->isVisible()) << "the Preferences did not come back with the window";
    EXPECT_TRUE(space()->siGoToMode());

    // Closed by the user, the panel ends the go-to mode as ever, and the next close of the
    // window brings back only what was still open.
    goTo->close();
    pump();
    EXPECT_FALSE(space()->siGoToMode());
    ASSERT_EQ(closeInTheEventLoop(window()), kLoopEndedByTheTest);
    EXPECT_FALSE(preferences->isVisible());
    EXPECT_EQ(secondStart({}), 0);
    ASSERT_TRUE(pumpUntil([&] { return window()->isVisible(); }));
    pumpUntil([&] { return preferences->isVisible(); });
    EXPECT_TRUE(preferences->isVisible());
    EXPECT_FALSE(goTo->isVisible());
    EXPECT_FALSE(space()->siGoToMode());
}

TEST_F(ClosedWindowAndArchiveName, AnExportNamedWithADateIsAZipArchiveTheImportPanelShows)
{
    start();
    alerts.clear(); // the welcome of a first start
    QDir().mkpath(home + "/Exports");
    // Typed into the export's own save panel, as a person names a copy by its day.
    tallomer::test::whenModalRuns<QFileDialog>(window(), [this](QFileDialog* d) {
        d->setDirectory(home + "/Exports");
        EXPECT_TRUE(tallomer::test::typeIntoFileDialog(d, QStringLiteral("Tallomer 15.12.2026")));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Export Tallomer\u2026"));
    ASSERT_TRUE(pumpUntil([this] { return !app()->wholeStore().busy(); }));
    EXPECT_FALSE(QFileInfo::exists(home + "/Exports/Tallomer 15.12.2026")) << "saved as a file of no type";
    const QString archive = home + "/Exports/Tallomer 15.12.2026.zip";
    ASSERT_TRUE(QFileInfo(archive).isFile());
    EXPECT_GT(QFileInfo(archive).size(), 0);
    EXPECT_TRUE(alerts.empty());

    // The import's panel lists it: the archive can be brought back.
    bool listed = false;
    tallomer::test::whenModalRuns<QFileDialog>(window(), [this, &listed](QFileDialog* d) {
        d->setDirectory(home + "/Exports");
        auto* list = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        pumpUntil([&] { return list && list->model() && list->model()->rowCount(list->rootIndex()) > 0; });
        if (list && list->model())
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                listed = listed || list->model()->index(row, 0, list->rootIndex()).data().toString() ==
                                       QStringLiteral("Tallomer 15.12.2026.zip");
        d->reject();
    });
    chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Import Tallomer\u2026"));
    pump();
    EXPECT_TRUE(listed) << "the import's panel does not show the exported archive";
    EXPECT_TRUE(stops.empty());
}

} // namespace
} // namespace e2e
