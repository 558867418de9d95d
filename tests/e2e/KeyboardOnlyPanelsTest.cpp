// The inspector panels and the menus used with the keyboard alone: a panel's Type to Select finds
// what is typed once the typing pauses, the field still open; a menu item reached with the arrows
// over a title being typed acts, and the title typed so far is kept as Return keeps it.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/model/ZEVItemOptions.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace {

class KeyboardOnlyPanels : public E2EClosingPopups<> {
protected:
    KELMainMenu* mainMenu() const { return adapter()->mainMenu(); }
    ZEVInspectView* iconsPanel() const
    {
        auto* v = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        return v ? v->inspectViewIfBuilt() : nullptr;
    }
    std::vector<KELI*> selectedIcons() const
    {
        std::vector<KELI*> v = space()->selections().selectedIconItems();
        std::sort(v.begin(), v.end());
        return v;
    }
    // The titles the table's selected rows show.
    std::vector<std::string> selectedRowTitles(ZEVTableView* table) const
    {
        std::vector<std::string> out;
        for (const QModelIndex& row : table->selectionModel()->selectedRows(5))
            out.push_back(row.data().toString().toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The Icons panel opened by its key, Ctrl+F, "cid": once the typing pauses, the Object so titled
// is selected on the desk and in the list while the field stays open for more; typed on, "cid z"
// finds nothing and selects nothing. Return keeps the search among the recent ones.
TEST_F(KeyboardOnlyPanels, TypeToSelectFindsWhatIsTypedOnceTheTypingPauses)
{
    start();
    addHomeFiles({QStringLiteral("cid notes.txt"), QStringLiteral("plan.txt"), QStringLiteral("Budget.txt")});
    const std::vector<KELI*> items = itemsTitled({QStringLiteral("cid notes.txt"), QStringLiteral("plan.txt")});
    ASSERT_EQ(items.size(), 2u);
    space()->selections().deselectAllIcons();
    key(Qt::Key_1);
    advance(1.0);
    ZEVInspectView* panel = iconsPanel();
    ASSERT_NE(panel, nullptr);
    ZEVTableView* table = panel->inspectTableView();
    ASSERT_EQ(QApplication::focusWidget(), table) << "the panel opened did not take the keys";
    typed(Qt::Key_F, Qt::ControlModifier);
    pump();
    QLineEdit* field = table->typeSelect()->field();
    ASSERT_TRUE(field->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), field);

    QTest::keyClicks(field, QStringLiteral("cid"));
    advance(ZEVTypeSelect::kTypingPause + 0.2);
    EXPECT_TRUE(field->isVisible()) << "the pause ended the typing";
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(selectedIcons(), std::vector<KELI*>{items[0]}) << "\"cid\" typed selected nothing on the desk";
    EXPECT_EQ(selectedRowTitles(table), std::vector<std::string>{"cid notes.txt"});

    // Typed on: the search follows the text; letters typed faster than the pause search once.
    QTest::keyClicks(field, QStringLiteral(" z"));
    advance(ZEVTypeSelect::kTypingPause + 0.2);
    EXPECT_TRUE(selectedIcons().empty()) << "\"cid z\" names no Object";
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("P"));
    advance(ZEVTypeSelect::kTypingPause + 0.2);
    // "cP" is in no title; nothing found, nothing left selected.
    EXPECT_TRUE(selectedIcons().empty());
    EXPECT_TRUE(table->typeSelect()->recents().isEmpty()) << "a pause is not a search to remember";

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("PLA"));
    QTest::keyClick(field, Qt::Key_Return);
    advance(ZEVTypeSelect::kTypingPause + 0.2);
    EXPECT_EQ(selectedIcons(), std::vector<KELI*>{items[1]});
    EXPECT_EQ(table->typeSelect()->recents(), QStringList{QStringLiteral("PLA")});
    EXPECT_FALSE(field->isVisible()) << "Return ended the search";
}

// A title being typed (E, "Plan"), the Object menu opened by its Alt letter, Always Show Title
// reached with the arrows and chosen with Return: the item acts on the Object and the title typed
// is kept, as a title ended by Return.
TEST_F(KeyboardOnlyPanels, AMenuItemChosenWithTheArrowsOverATitleActsAndKeepsTheTitle)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt"), QStringLiteral("other.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(v, nullptr);
    ASSERT_FALSE(siItemOption(v->item(), ZEVOPTION_SHOW_TITLE));
    QLineEdit* editor = openTitleEditor(v);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Plan"));

    QMenu* object = mainMenu()->menuWithTag(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    const QKeySequence letter = QKeySequence::mnemonic(object->menuAction()->text());
    ASSERT_FALSE(letter.isEmpty());
    QTest::keyClick(editor, Qt::Key(letter[0].key()), Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([object] { return object->isVisible(); }));
    const QList<QAction*> all = object->actions();
    const auto it = std::find_if(all.begin(), all.end(), [](QAction* a) {
        return QString(a->text()).remove('&') == QStringLiteral("Always Show Title");
    });
    ASSERT_NE(it, all.end());
    QAction* showTitle = *it;
    for (int i = 0; i < all.size() && object->activeAction() != showTitle; ++i)
        typed(Qt::Key_Down);
    ASSERT_EQ(object->activeAction(), showTitle) << "the arrows never reached Always Show Title";
    typed(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([object] { return !object->isVisible(); }));
    pump();

    EXPECT_FALSE(space()->selections().isTitleEditing()) << "the title edit outlived the menu";
    EXPECT_EQ(titlesNowOf(v->item()), std::vector<std::string>{"Plan"}) << "the title typed was lost";
    EXPECT_TRUE(siItemOption(v->item(), ZEVOPTION_SHOW_TITLE)) << "the item chosen did not act";
    // A window made inactive by the menu keeps its keys where they will be.
    QWidget* keys = window()->focusWidget();
    EXPECT_EQ(keys, canvas()->parentWidget()) << "the keys went to " << (keys ? keys->metaObject()->className() : "no widget");
}

} // namespace
} // namespace e2e
