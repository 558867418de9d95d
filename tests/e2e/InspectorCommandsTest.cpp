// The inspectors' own answers to the front layer's commands in the running program: Delete in Link
// mode forgets the selected pairs for good and no other, and the Edit menu's items follow the
// selection whether or not the Icons panel was ever opened.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/links/ZEVLinkViewer.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <algorithm>

namespace e2e {
namespace {

class InspectorCommands : public E2EWithSound<RecordingSound> {
protected:
    // Adds three home files and returns their items in title order. Only EXPECT_EQ checks the
    // count here, so each caller asserts the size itself before indexing.
    std::vector<KELI*> threeFiles()
    {
        addHomeFiles({"a.txt", "b.txt", "c.txt"});
        std::vector<KELI*> items = itemsTitled({"a.txt", "b.txt", "c.txt"});
        EXPECT_EQ(items.size(), 3u);
        return items;
    }
    // dynamic_cast yields nullptr if the front viewer is another class, and callers use the result
    // without checking it.
    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }
    ZEVLinkClass& links() const
    {
        // A reference dynamic_cast throws std::bad_cast instead of returning null when the viewer
        // found is not a ZEVLinkViewer.
        return dynamic_cast<ZEVLinkViewer&>(*space()->viewerForEntityClassName("ZEVLinkViewer")).model();
    }
    // The row of the two Objects' pair in the Links model, either way; nullptr when none.
    ZEVLinkObject* row(KELI* parent, KELI* enfant) const
    {
        // A linear scan over the existing rows that returns the first one matching either
        // orientation, so the order of the arguments does not matter.
        for (ZEVLinkObject* r : links().linksExistants())
            if ((r->parentInt() == parent->idInt() && r->enfantInt() == enfant->idInt()) ||
                (r->parentInt() == enfant->idInt() && r->enfantInt() == parent->idInt()))
                return r;
        return nullptr;
    }
};

TEST_F(InspectorCommands, DeleteInLinkModeForgetsEveryLinkOfTheSelectedPairAndNoOther)
{
    start();
    const auto items = threeFiles();
    ASSERT_EQ(items.size(), 3u);
    KELI* a = items[0];
    KELI* b = items[1];
    KELI* c = items[2];
    ZEVItemViewer* viewer = space()->itemViewerForCurseur(space()->nowCurseur());
    viewer->userRecallLinkWithItem(a, b);
    viewer->userRecallLinkWithItem(b, c);
    // Time is advanced so both recalled links are recorded before their rows are looked up.
    advance(3);
    ASSERT_NE(row(a, b), nullptr);
    ASSERT_NE(row(b, c), nullptr);
    // The link lists are copied before Delete, since afterwards the a–b row no longer exists and
    // could not be asked for them.
    const std::vector<KELI*> ab = row(a, b)->lienConnexions();
    const std::vector<KELI*> bc = row(b, c)->lienConnexions();
    ASSERT_FALSE(ab.empty());
    ASSERT_FALSE(bc.empty());

    front()->menuModeLink();
    // Selecting only a in Link mode selects a single link, the a–b pair, which the next assertion
    // checks.
    space()->selections().selectNodeForItemSet({a}, nullptr);
    advance(1);
    ASSERT_EQ(space()->selections().selectedLinks().size(), 1u);
    // Edit item 112 is the Delete command in Link mode.
    chooseMenuItem(KELMainMenu::kMenuEdit, 112);
    advance(5);

    // Every link recorded for the a–b pair must now be forgotten, while no link of the b–c pair
    // may be, even though b sat in both pairs.
    for (KELI* l : ab)
        EXPECT_TRUE(deskmodel::siOublie(l));
    for (KELI* l : bc)
        EXPECT_FALSE(deskmodel::siOublie(l));
    EXPECT_TRUE(space()->selections().selectedLinks().empty());
    EXPECT_EQ(row(a, b), nullptr);
    EXPECT_NE(row(b, c), nullptr);
    EXPECT_EQ(viewer->connexionsTouchingItem(a).size(), 0u) << "no line is left drawn to a";

    // Nothing selected: Delete is not offered, as Remove is not, and the other pair stays.
    space()->selections().selectNodeForItemSet({}, nullptr);
    advance(1);
    QMenu* edit = openMenu(KELMainMenu::kMenuEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(menuItemTagged(edit, 112)->isEnabled());
    edit->close();
    advance(1);
    for (KELI* l : bc)
        EXPECT_FALSE(deskmodel::siOublie(l));
}

TEST_F(InspectorCommands, TheEditMenusItemsFollowTheSelectionThroughTheIconsInspector)
{
    start();
    ASSERT_EQ(threeFiles().size(), 3u);
    KELMainMenu* menu = adapter()->mainMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is opened first so that its items' enabled states are refreshed before being read.
    // It is then closed and pumped so the next call starts with no menu open. An item missing at
    // that tag counts as disabled.
    auto enabled = [&](int menuTag, long tag) {
        QMenu* m = openMenu(menuTag);
        const bool on = menu->item(menuTag, tag) && menu->item(menuTag, tag)->isEnabled();
        if (m)
            m->close();
        pump();
        return on;
    };
    // Ctrl+A selects all three files, so Release Now and Open should both be enabled.
    key(Qt::Key_A, Qt::ControlModifier);
    advance(1);
    EXPECT_TRUE(enabled(KELMainMenu::kMenuEdit, 62)) << "Release Now";
    EXPECT_TRUE(enabled(KELMainMenu::kMenuObject, 1)) << "Open";
    front()->userDeselectAll();
    advance(1);
    EXPECT_FALSE(enabled(KELMainMenu::kMenuEdit, 62));
    EXPECT_FALSE(enabled(KELMainMenu::kMenuObject, 1));
    // Add stays enabled after the deselection, showing it does not depend on the selection.
    EXPECT_TRUE(enabled(KELMainMenu::kMenuObject, 31)) << "Add asks for no selection";
}

} // namespace
} // namespace e2e
