// A double click on a panel's row as a person makes it: the first click selects the row, and
// before the second press comes the panel rebuilds its rows, or the selection's tracks open over
// it and push its rows down under the pointer. The Object pressed first opens all the same.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/OpenedUrls.h"

#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "space/ZEVSelections.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

namespace e2e {
namespace {

class PanelRowDoubleClick : public E2ECatchingFileOpens {
protected:
    ZEVTableView* iconsTable()
    {
        openInspectorFromMenu(kIcons);
        auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* panel = icons ? icons->inspectViewIfBuilt() : nullptr;
        ZEVTableView* t = panel ? panel->inspectTableView() : nullptr;
        return t && t->isVisible() ? t : nullptr;
    }
    // The middle of the row's title cell, in the window.
    QPoint rowPoint(ZEVTableView* t, KELI* item)
    {
        const int row = rowOfItem(t, item);
        EXPECT_GE(row, 0) << "the panel does not list the Object";
        const int column = int(t->tableModel()->columnIdentifiers().indexOf(QStringLiteral("item")));
        return t->viewport()->mapTo(window(), t->visualRect(t->tableModel()->index(row, column)).center());
    }
    // A click through the window; the next press, `seconds` later, falls within the double click's
    // interval: the program's delayed work has its turns meanwhile.
    void click(QPoint at, double seconds)
    {
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, at);
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - int(seconds * 1000);
        advance(seconds);
    }
};

TEST_F(PanelRowDoubleClick, ASecondPressAfterTheRowsWereRebuiltOrMovedStillOpensTheObjectPressedFirst)
{
    start();
    alerts.clear();
    const std::vector<KELI*> items = placeHomeFiles({"leaf.txt", "stem.txt"});
    ASSERT_EQ(items.size(), 2u);
    ZEVTableView* t = iconsTable();
    ASSERT_NE(t, nullptr) << "the Icons panel did not open";

    // Another Object selected already: the selection's tracks stand open over the panel, and the
    // click that selects the row moves no row.
    space()->selections().selectIconForItemSet({items[1]}, nullptr);
    advance(1.0);
    const QPoint leaf = rowPoint(t, items[0]);
    click(leaf, 0.15);
    ASSERT_TRUE(space()->selections().isIconSelectedForItem(items[0])) << "the first click selects the row";
    ASSERT_EQ(rowPoint(t, items[0]), leaf);
    click(leaf, 0.5);
    ASSERT_EQ(opened.urls.size(), 1) << "the double click opened nothing";
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(home + "/leaf.txt"));
    EXPECT_TRUE(alerts.empty());

    // Nothing selected: the first click opens the tracks, which push the rows down under the
    // pointer, and the second press falls on another Object than the first. The Object pressed
    // first is the one opened, and stays the one selected.
    opened.urls.clear();
    space()->selections().deselectAllIcons();
    advance(1.0);
    const QPoint stem = rowPoint(t, items[1]);
    click(stem, 0.15);
    ASSERT_NE(rowPoint(t, items[1]), stem) << "the rows stayed where they were";
    ASSERT_EQ(t->rowAt(t->viewport()->mapFrom(window(), stem).y()), rowOfItem(t, items[0]))
        << "the second press falls on the other Object";
    click(stem, 0.5);
    ASSERT_EQ(opened.urls.size(), 1) << "a double click on a row that moved opened nothing";
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(home + "/stem.txt"));
    EXPECT_TRUE(space()->selections().isIconSelectedForItem(items[1]));
    EXPECT_FALSE(space()->selections().isIconSelectedForItem(items[0])) << "the second press selected what moved there";
}

} // namespace
} // namespace e2e

