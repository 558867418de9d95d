// The menu bar's steps through the Objects' changes and the Channel's Spaces, chosen as a person
// chooses them: each is offered exactly when choosing it would take the desk somewhere.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "platform/sound/Sound.h"

#include <QAction>
#include <QMenu>

namespace e2e {
namespace {

class MenuStepsOffered : public E2EClosingPopups<E2EWithSound<RecordingSound>> {
protected:
    // Whether the item of that title is offered as its menu opens; the menu is closed again.
    bool offeredTitled(int menuTag, const QString& title)
    {
        QMenu* m = openMenu(menuTag);
        QAction* a = m ? itemTitled(m, title) : nullptr;
        EXPECT_NE(a, nullptr) << title.toStdString();
        const bool on = a && a->isEnabled();
        if (m)
            m->close();
        pump();
        return on;
    }
};

// At the Channel's first Space, Previous Space in the List stayed offered and only beeped there.
TEST_F(MenuStepsOffered, AnEarlierSpaceIsOfferedOnlyWhileThereIsOne)
{
    startWithTheBar();
    const QString listed = QStringLiteral("Previous Space in the List");
    const QString distinct = QStringLiteral("Previous Distinct Space");
    // At Now the start's own Space lies behind: the step lands before it.
    const KELDate now = space()->nowCurseur()->now();
    ASSERT_TRUE(offeredTitled(KELMainMenu::kMenuSpaces, listed)) << "at Now";
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, listed);
    ASSERT_TRUE(advanceUntil([&] { return space()->actifCurseur()->now() < now - 1800.0; }, 0.1, 3.0))
        << "Previous Space in the List did not step";
    EXPECT_EQ(sound.beeps, 0);
    // There, the first Space: nothing earlier for either step.
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuSpaces, listed)) << "at the first Space";
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuSpaces, distinct)) << "at the first Space";
    // The later steps still lead back.
    EXPECT_TRUE(offeredTitled(KELMainMenu::kMenuSpaces, QStringLiteral("Next Space in the List")));
}

} // namespace
} // namespace e2e
