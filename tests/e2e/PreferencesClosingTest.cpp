// The Preferences window closes as settings windows do: Escape or Ctrl+W typed in it hides it,
// and every box the user turned before stays as turned, in the window and in the settings file.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "app/widgets/ZEVPreferencesController.h"

#include <QCheckBox>
#include <QSettings>
#include <QTest>

namespace e2e {
namespace {

class PreferencesClosing : public E2E {
protected:
    // The Preferences opened from the application menu with the mouse, active, with their keys.
    QWidget* openPreferences()
    {
        chooseMenuItemTitled(KELMainMenu::kMenuApplication, QStringLiteral("Preferences\u2026"));
        ZEVPreferencesController* prefs = app()->delegate()->preferencesController();
        EXPECT_NE(prefs, nullptr);
        if (!prefs)
            return nullptr;
        QWidget* w = prefs->window();
        EXPECT_TRUE(pumpUntil([&] { return w->isVisible(); }));
        w->activateWindow();
        pump();
        return w;
    }
    // A key typed where the user's go in that window.
    void typeIn(QWidget* w, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, k, modifiers);
        pump();
    }
};

TEST_F(PreferencesClosing, EscapeAndCtrlWCloseThePreferencesAndKeepWhatWasTurned)
{
    start();
    QWidget* prefsWindow = openPreferences();
    ASSERT_NE(prefsWindow, nullptr);
    ZEVPreferencesController* prefs = app()->delegate()->preferencesController();
    QCheckBox* hideTitles = prefs->hideTitle();
    ASSERT_NE(hideTitles, nullptr);
    ASSERT_FALSE(hideTitles->isChecked());
    // On its mark: the box's row is wider than its mark and label. The click leaves the focus on
    // the box, where Escape then comes.
    click(hideTitles, QPoint(6, hideTitles->height() / 2));
    ASSERT_TRUE(hideTitles->isChecked());
    ASSERT_TRUE(values->values(QStringLiteral("ZEVHideObjectTitle")).toBool());

    typeIn(prefsWindow, Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !prefsWindow->isVisible(); })) << "Escape left the Preferences open";
    EXPECT_TRUE(values->values(QStringLiteral("ZEVHideObjectTitle")).toBool()) << "Escape undid the choice";
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());

    // Opened again, the box says what was chosen; Ctrl+W closes the window too.
    prefsWindow = openPreferences();
    ASSERT_NE(prefsWindow, nullptr);
    EXPECT_TRUE(prefs->hideTitle()->isChecked());
    typeIn(prefsWindow, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return !prefsWindow->isVisible(); })) << "Ctrl+W left the Preferences open";
    EXPECT_TRUE(window()->isVisible()) << "Ctrl+W in the Preferences closed the Space window";

    quit();
    QSettings settings(home + "/.config/Tallomer/Tallomer.conf", QSettings::IniFormat);
    EXPECT_TRUE(settings.value("ZEVHideObjectTitle").toBool());
}

} // namespace
} // namespace e2e
