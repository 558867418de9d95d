// What a person arranged comes back after Ctrl+Q and a new start that knows only the files: the
// window's frame, full screen, the Preferences and an inspector panel's place. The other restart
// tests keep the fixture's settings object, typed as the program wrote it; a new program reads
// text, so here the settings are read again from the file.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "app/widgets/ZEVPreferencesController.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace e2e {
namespace {

class RestartKeeps : public E2E {
protected:
    // Ctrl+Q, then a start that reads the settings from the file alone.
    void quitAndStartFromTheFiles()
    {
        quit();
        ASSERT_NE(defaults, nullptr);
        const QString file = defaults->fileName();
        values.reset();
        defaults.reset();
        // Qt keeps, for the life of the process, its own parsed copy of a settings file holding the
        // values as they were written, typed; only a file changed on disk is read again.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10), QFileDevice::FileModificationTime));
        f.close();
        start();
    }
    ZEVPreferencesController* preferences()
    {
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Preferences\u2026"));
        ZEVPreferencesController* prefs = app()->delegate()->preferencesController();
        EXPECT_NE(prefs, nullptr);
        if (!prefs)
            return nullptr;
        EXPECT_TRUE(pumpUntil([&] { return prefs->window()->isVisible(); }));
        prefs->window()->activateWindow();
        pump();
        return prefs;
    }
    ZEVInspectView* filesPanel()
    {
        auto* v = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName("ZEVFileViewer"));
        return v ? v->inspectViewIfBuilt() : nullptr;
    }
};

TEST_F(RestartKeeps, TheWindowThePreferencesAndAPanelsPlaceComeBackFromTheFiles)
{
    start();
    window()->move(window()->frameGeometry().topLeft() + QPoint(40, 30));
    advance(1.0);
    const QRect frame = window()->geometry();

    // Every box of the Preferences turned the other way with the mouse.
    ZEVPreferencesController* prefs = preferences();
    ASSERT_NE(prefs, nullptr);
    std::vector<bool> turned;
    for (const ZEVPreferencesController::Option& o : ZEVPreferencesController::options()) {
        QCheckBox* box = prefs->checkBox(QString::fromLatin1(o.outlet));
        ASSERT_NE(box, nullptr) << o.outlet;
        const bool was = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        pump();
        ASSERT_EQ(box->isChecked(), !was) << o.outlet;
        turned.push_back(!was);
    }
    window()->activateWindow();
    pump();

    // The Files panel's bar dragged 60 points left; Ctrl+Q comes while the panel has the keyboard.
    openInspectorFromMenu(kFiles);
    ZEVInspectView* panel = filesPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    const QRectF opened = panel->frame();
    QWidget* desk = panel->parentWidget();
    const QPoint grip = panel->mapTo(desk, QPoint(panel->width() / 2, panel->height() - 20 - 10));
    auto at = [&](QPoint onDesk) { return panel->mapFrom(desk, onDesk); };
    QTest::mousePress(panel, Qt::LeftButton, {}, at(grip));
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(panel, at(grip + QPoint(-12 * i, 0)));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, at(grip + QPoint(-60, 0)));
    pump();
    const QRectF moved = panel->frame();
    ASSERT_EQ(moved.x(), opened.x() - 60);
    ASSERT_EQ(QApplication::focusWidget(), panel->inspectTableView());

    ASSERT_NO_FATAL_FAILURE(quitAndStartFromTheFiles());
    advance(1.0);
    EXPECT_EQ(window()->geometry(), frame);

    prefs = preferences();
    ASSERT_NE(prefs, nullptr);
    std::size_t i = 0;
    for (const ZEVPreferencesController::Option& o : ZEVPreferencesController::options()) {
        QCheckBox* box = prefs->checkBox(QString::fromLatin1(o.outlet));
        ASSERT_NE(box, nullptr) << o.outlet;
        EXPECT_EQ(box->isChecked(), bool(turned[i++])) << o.outlet;
        EXPECT_EQ(values->values(QString::fromLatin1(o.key)).toBool(), box->isChecked() != o.inverted) << o.key;
    }
    window()->activateWindow();
    pump();

    openInspectorFromMenu(kFiles);
    panel = filesPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->frame().x(), moved.x());
    EXPECT_EQ(panel->frame().width(), moved.width());
}

TEST_F(RestartKeeps, AWindowFullScreenAtQuitStartsFullScreenAndLeavingItGivesBackItsFrame)
{
    start();
    window()->move(window()->frameGeometry().topLeft() + QPoint(-30, 20));
    advance(1.0);
    const QRect frame = window()->geometry();
    chooseMenuItem(KELMainMenu::kMenuView, 5732);
    advance(1.0);
    ASSERT_TRUE(window()->siFullScreen());

    ASSERT_NO_FATAL_FAILURE(quitAndStartFromTheFiles());
    advance(1.0);
    EXPECT_TRUE(window()->siFullScreen());
    EXPECT_EQ(window()->geometry().size(), window()->screen()->geometry().size());

    chooseMenuItem(KELMainMenu::kMenuView, 5732);
    advance(1.0);
    EXPECT_FALSE(window()->siFullScreen());
    EXPECT_EQ(window()->geometry(), frame);
}

} // namespace
} // namespace e2e
