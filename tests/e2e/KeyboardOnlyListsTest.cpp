// The inspector panels' lists walked with the arrows alone: the first step into a list with
// nothing selected lands on its top row, whether the panel was just opened by its key or the
// selection was stepped back from with Escape.

#include "tests/e2e/E2EFixture.h"

#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "space/ZEVSelections.h"

#include <QApplication>

#include <vector>

namespace e2e {
namespace {

class KeyboardOnlyLists : public E2EClosingPopups<> {
protected:
    ZEVTableView* iconsTable() const
    {
        auto* v = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* panel = v ? v->inspectViewIfBuilt() : nullptr;
        return panel ? panel->inspectTableView() : nullptr;
    }
    // The Object of the list's top row, found by the title the row shows.
    KELI* topRowItem(ZEVTableView* table) const
    {
        const std::vector<KELI*> items = itemsTitled({table->model()->index(0, 5).data().toString()});
        return items.size() == 1 ? items.front() : nullptr;
    }
};

// Three Objects, none selected, the Icons panel opened by its key 1: Down selects the top row's
// Object, not the second. The selection stepped back from with Escape, Escape (the list first gives
// its keys to the desk) and the panel focused again by 1: Up lands on the top row rather than
// stepping on from the row left.
TEST_F(KeyboardOnlyLists, TheFirstArrowIntoAListWithNothingSelectedLandsOnTheTopRow)
{
    start();
    addHomeFiles({QStringLiteral("ann.txt"), QStringLiteral("bob.txt"), QStringLiteral("cid.txt")});
    space()->selections().deselectAllIcons();
    key(Qt::Key_1);
    ZEVTableView* table = nullptr;
    ASSERT_TRUE(advanceUntil(
        [&] {
            table = iconsTable();
            return table && QApplication::focusWidget() == table && table->model()->rowCount() == 3;
        },
        0.1, 5.0))
        << "the panel opened by its key did not take the keys";
    KELI* top = topRowItem(table);
    ASSERT_NE(top, nullptr);

    typed(Qt::Key_Down);
    ASSERT_TRUE(pumpUntil([&] { return !space()->selections().selectedIconItems().empty(); }));
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{top})
        << "the first Down stepped past the top row";

    // Down again goes on to the second row; two Escapes give the keys to the desk and deselect.
    typed(Qt::Key_Down);
    pump();
    ASSERT_NE(space()->selections().selectedIconItems(), std::vector<KELI*>{top});
    typed(Qt::Key_Escape);
    pump();
    ASSERT_NE(QApplication::focusWidget(), table);
    key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return space()->selections().selectedIconItems().empty(); }));

    key(Qt::Key_1);
    ASSERT_TRUE(advanceUntil([&] { return QApplication::focusWidget() == table; }, 0.1, 5.0))
        << "the panel shown without the keys did not take them at its key";
    typed(Qt::Key_Up);
    ASSERT_TRUE(pumpUntil([&] { return !space()->selections().selectedIconItems().empty(); }));
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{top})
        << "the arrow stepped from the row the deselection left";
}

} // namespace
} // namespace e2e
