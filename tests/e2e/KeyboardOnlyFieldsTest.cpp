// Fields of the Space window and of its panels used with the keyboard alone: a menu opened by its
// Alt letter over a title being typed keeps what was typed and, once left, gives the keys to the
// desk; Escape in the time bar's date boxes drops the
// typing, then gives the keys back to the desk; Down in the Add Contacts search goes on into the
// list, and Return adds the row reached.

#include "tests/e2e/AddingContactsFixture.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/contacts/ZEVPersonAddPanel.h"
#include "objects/view/ZEVItemView.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "space/ZEVSelections.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

namespace e2e {
namespace {

class KeyboardOnlyFields : public E2EClosingPopups<> {
protected:
    KELMainMenu* mainMenu() const { return adapter()->mainMenu(); }
    // Where the Space window's keys are: a window made inactive by a menu keeps them there.
    QWidget* keys() const { return window()->focusWidget(); }
    // The menu of that tag opened with its Alt letter, typed where the keys are.
    QMenu* openWithItsLetter(int menuTag)
    {
        QMenu* m = mainMenu()->menuWithTag(menuTag);
        if (!m)
            return nullptr;
        const QKeySequence letter = QKeySequence::mnemonic(m->menuAction()->text());
        QWidget* typedInto = keys();
        if (letter.isEmpty() || !typedInto)
            return nullptr;
        QTest::keyClick(typedInto, Qt::Key(letter[0].key()), Qt::AltModifier);
        return pumpUntil([m] { return m->isVisible(); }) ? m : nullptr;
    }
    // Escape typed into the open menu, and into the bar while it keeps the keys.
    void escapeTheMenu(QMenu* m)
    {
        QTest::keyClick(m, Qt::Key_Escape);
        pumpUntil([m] { return !m->isVisible(); });
        QMenuBar* bar = mainMenu()->menuBar();
        if (bar->activeAction() || window()->focusWidget() == bar)
            QTest::keyClick(bar, Qt::Key_Escape);
        pumpUntil([bar] { return !bar->activeAction(); });
    }

    static std::string heldBy(QWidget* w) { return w ? w->metaObject()->className() : "no widget"; }
};

// A menu opened by its Alt letter over a title being typed ends the edit as Return would, the
// text kept; when the menu is left, the keys are the desk's, not the bar's.
TEST_F(KeyboardOnlyFields, AMenuOpenedOverATitleKeepsItsTextAndLeftGivesTheKeysToTheDesk)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt"), QStringLiteral("other.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(v, nullptr);
    QWidget* deskKeys = canvas()->parentWidget();

    QLineEdit* editor = openTitleEditor(v);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(editor, QStringLiteral("Plan"));
    QMenu* file = openWithItsLetter(KELMainMenu::kMenuFile);
    ASSERT_NE(file, nullptr) << "Alt and the File menu's letter opened nothing over the title";
    escapeTheMenu(file);
    EXPECT_FALSE(space()->selections().isTitleEditing());
    EXPECT_EQ(titlesNowOf(v->item()), std::vector<std::string>{"Plan"});
    ASSERT_EQ(keys(), deskKeys) << "the keys went to " << heldBy(keys());
}

// The Search cursor's time box: Escape drops what was typed and keeps the keys for another try;
// a second Escape gives them back to the desk, whose Tab walks its icons again. A time typed and
// left for a menu's Alt letter is entered, and the keys come back to the box.
TEST_F(KeyboardOnlyFields, EscapeInATimeBoxDropsTheTypingThenGivesTheKeysToTheDesk)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("notes.txt")}, 1.5);
    click(bar()->searchButton());
    KELICurseur* search = space()->searchCurseur();
    ASSERT_EQ(space()->actifCurseur(), search);
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    QWidget* deskKeys = canvas()->parentWidget();
    const double before = search->now();

    typeIntoBox(hour, 2, QStringLiteral("0930"), false);
    ASSERT_TRUE(hour->siEdition());
    key(Qt::Key_Escape);
    EXPECT_FALSE(hour->siEdition()) << "Escape kept the typing";
    EXPECT_EQ(QApplication::focusWidget(), hour) << "the first Escape only drops the typing";
    key(Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), deskKeys) << "the keys went to " << heldBy(QApplication::focusWidget());
    EXPECT_NEAR(search->now(), before, 1.0) << "Escape moved the cursor";
    key(Qt::Key_Tab);
    EXPECT_EQ(space()->selections().selectedIconItems().size(), 1u) << "Tab on the desk walked nothing";

    // Left for the menu bar, what was typed is entered; the keys come back to the box.
    typeIntoBox(hour, 2, QStringLiteral("0930"), false);
    QMenu* file = openWithItsLetter(KELMainMenu::kMenuFile);
    ASSERT_NE(file, nullptr);
    escapeTheMenu(file);
    advance(0.5);
    EXPECT_EQ(keys(), hour) << "the keys went to " << heldBy(keys());
    const QTime now = ZEVChampsPourDate(search->now())->time();
    EXPECT_EQ(now.hour(), 9);
    EXPECT_EQ(now.minute(), 30);
}

class KeyboardOnlyContacts : public AddingContacts {
protected:
    ZEVPersonAddPanel* openAddPanel()
    {
        click(contactsViewer()->inspectViewIfBuilt()->btnAdd());
        pump();
        return qobject_cast<ZEVPersonAddPanel*>(QApplication::activeModalWidget());
    }
    static void typed(Qt::Key k)
    {
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr) << "the keys go nowhere";
        QTest::keyClick(keys, k);
    }
};

// A name typed in the search, Down into the list and Return: the row reached is added at once,
// without waiting for the panel's next look at the selection. Up enters the list from its end.
TEST_F(KeyboardOnlyContacts, DownFromTheSearchEntersTheListAndReturnAddsTheRowReached)
{
    ZEVPersonAddPanel* panel = openAddPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), panel->picker()->searchField());
    QTest::keyClicks(panel->picker()->searchField(), QStringLiteral("c"));
    ASSERT_EQ(panel->picker()->listModel()->rowCount(), 1) << "Cid Cole alone is named with a c";
    typed(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), panel->picker()->listView()) << "Down stayed in the search";
    EXPECT_EQ(panel->picker()->selectedUids(), QStringList{QStringLiteral("cid-add")});
    typed(Qt::Key_Return);
    pump();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Return left the panel open";
    Rows made = contactObjects();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.at(0, 1), "Cid Cole");

    // Opened again, the list keeps the row chosen last: the arrows start from it.
    panel = openAddPanel();
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(panel->picker()->searchField(), Qt::Key_Backspace);
    ASSERT_EQ(panel->picker()->listModel()->rowCount(), 4);
    typed(Qt::Key_Up);
    EXPECT_EQ(panel->picker()->selectedUids(), QStringList{QStringLiteral("cid-add")});
    typed(Qt::Key_Up);
    EXPECT_EQ(panel->picker()->selectedUids(), QStringList{QStringLiteral("bob-add")});
    typed(Qt::Key_Return);
    pump();
    made = contactObjects();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made.at(1, 1), "Bob Bell");
}

} // namespace
} // namespace e2e
