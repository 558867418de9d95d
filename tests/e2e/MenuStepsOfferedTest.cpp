// The menu bar's steps through the Objects' changes and the Channel's Spaces, chosen as a person
// chooses them: each is offered exactly when choosing it would take the desk somewhere.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "platform/sound/Sound.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVSelections.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace e2e {
namespace {

using MenuStepsOffered = E2EClosingPopups<E2EWithSound<RecordingSound>>;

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

// With nothing selected, after a first step back from Now the Object menu still offered Previous
// in the List while the Search cursor stood on the earliest change, and choosing it put the
// cursor back on that same change. Each step reaches an earlier change, and none is offered
// past the first.
TEST_F(MenuStepsOffered, PreviousInTheListWalksBackThroughEachChangeOnceAndStopsOfferingAtTheFirst)
{
    startWithTheBar();
    const QString previous = QStringLiteral("Previous in the List");
    addHomeFiles({QStringLiteral("first.txt")}, 1.5);
    advance(60.0);
    addHomeFiles({QStringLiteral("second.txt")}, 1.5);
    advance(60.0);
    ASSERT_TRUE(viewTitled(QStringLiteral("first.txt")) && viewTitled(QStringLiteral("second.txt")));
    // A click on the bare desk: nothing selected.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() - 8, canvas()->height() - 8));
    advance(0.5);
    ASSERT_TRUE(space()->selections().selectedIconItems().empty());
    auto shows = [&](const char* title) {
        ZEVDeskViewer* desk = space()->deskViewerForCurseur(space()->actifCurseur());
        for (ZEVItemViewForDesks* v : desk ? desk->itemViewSet() : std::vector<ZEVItemViewForDesks*>())
            if (v->itemTitle() == QString::fromLatin1(title))
                return true;
        return false;
    };

    ASSERT_TRUE(offeredTitled(KELMainMenu::kMenuObject, previous)) << "at Now";
    chooseMenuItemTitled(KELMainMenu::kMenuObject, previous);
    ASSERT_TRUE(advanceUntil(
        [&] { return space()->actifCurseur() == space()->searchCurseur() && !shows("second.txt"); }, 0.1, 3.0))
        << "the first step did not go back before the later placing";
    EXPECT_TRUE(shows("first.txt"));
    // The Search cursor runs on with the clock while the person reaches for the menu again.
    advance(2.0);

    ASSERT_TRUE(offeredTitled(KELMainMenu::kMenuObject, previous)) << "with an earlier placing still behind";
    chooseMenuItemTitled(KELMainMenu::kMenuObject, previous);
    EXPECT_TRUE(advanceUntil([&] { return !shows("first.txt"); }, 0.1, 3.0))
        << "the second step did not go back before the first placing";
    advance(2.0);
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuObject, previous)) << "before every change";
    EXPECT_EQ(sound.beeps, 0);
}

} // namespace
} // namespace e2e
