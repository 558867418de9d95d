// The main menu and the desk's context menu in the running program: the bar lies over an 8 : 5
// desk, its Edit menu opened and chosen with the mouse selects and copies on the desk, its keys
// run each command once and sit where the layout puts their key, and a right-click on the empty
// desk pops the desk's menu.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/viewer/ZEVDeskMenus.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace e2e {
namespace {

class MainMenuE2E : public E2E {
protected:
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        E2E::TearDown();
        QGuiApplication::clipboard()->clear();
    }
    KELMainMenu* mainMenu() const { return adapter()->mainMenu(); }
    // A start where the keyboard has that layout, the environment as it was afterwards.
    void startOnTheLayout(const char* layout, bool withTheBar)
    {
        const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT");
        qputenv("XKB_DEFAULT_LAYOUT", layout);
        if (withTheBar)
            startWithTheBar();
        else
            start();
        if (before.isEmpty())
            qunsetenv("XKB_DEFAULT_LAYOUT");
        else
            qputenv("XKB_DEFAULT_LAYOUT", before);
    }

    void placeTwoFiles()
    {
        addHomeFiles({"one.txt", "two.txt"});
    }

};

TEST_F(MainMenuE2E, TheBarLiesOverAnEightByFiveDeskAndItsEditMenuSelectsAndCopiesOnTheDesk)
{
    start();
    ASSERT_NE(mainMenu(), nullptr);
    QMenuBar* bar = mainMenu()->menuBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(window()->spaceView()->y(), bar->height());
    const QSize desk = window()->spaceView()->size();
    EXPECT_NEAR(double(desk.width()) / desk.height(), 1.6, 0.01);
    // Items whose receivers are not built yet are disabled, not idle.
    EXPECT_FALSE(mainMenu()->item(4333, 21)->isEnabled()) << "Move To waits for the front layer";
    // Paste's receiver is the front layer's as Copy's is; Copy waits for something to copy.
    EXPECT_TRUE(mainMenu()->item(KELMainMenu::kMenuEdit, 102)->isEnabled());

    placeTwoFiles();
    space()->selections().deselectAllIcons();
    pump();
    ASSERT_TRUE(space()->selections().selectedIconItems().empty());
    chooseMenuItem(KELMainMenu::kMenuEdit, 103);
    EXPECT_EQ(space()->selections().selectedIconItems().size(), 2u);
    chooseMenuItem(KELMainMenu::kMenuEdit, 101);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls().size(), 2);

    // The key runs the command once, through the Edit menu alone.
    int copies = 0;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, window(), [&copies] { ++copies; });
    key(Qt::Key_C, Qt::ControlModifier);
    pump();
    EXPECT_EQ(copies, 1);

    // The bar follows the preference, the desk keeping its size under it.
    values->setValue(QStringLiteral("ZEVShowMacMenu"), false);
    pump();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(window()->spaceView()->size(), desk);
}

TEST_F(MainMenuE2E, KeysAreSetByThePlaceOfTheKeyOnTheKeyboardLayout)
{
    // Without a display the layout comes from the XKB variables: German swaps Y and Z.
    startOnTheLayout("de", false);
    EXPECT_EQ(mainMenu()->item(KELMainMenu::kMenuModes, 1)->shortcut(), QKeySequence(Qt::Key_Y))
        << "the key at the place of the US Z";
    EXPECT_EQ(mainMenu()->outlet("_menuViewShowAnimation")->shortcut(), QKeySequence(Qt::Key_Z));
    EXPECT_EQ(mainMenu()->item(KELMainMenu::kMenuTime, 2000010)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
}

TEST_F(MainMenuE2E, OnAFrenchKeyboardTheNumberRowsAmpersandShowsInTheMenuAndOpensItsInspector)
{
    startOnTheLayout("fr", true);
    QAction* icons = mainMenu()->item(KELMainMenu::kMenuInspectors, 2000003);
    QAction* links = mainMenu()->item(KELMainMenu::kMenuInspectors, 2000004);
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(icons->shortcut(), QKeySequence(Qt::Key_Ampersand)) << "the French 1 key types &";
    ASSERT_EQ(links->shortcut(), QKeySequence(Qt::Key_Eacute));

    // The key the layout's 1 types, unshifted, opens the first inspector.
    canvas()->setFocus();
    key(Qt::Key_Ampersand);
    advance(0.8);
    QMenu* menu = openMenu(KELMainMenu::kMenuInspectors);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(icons->isChecked());

    // Each item's key is written at the right of its row, "&" as well as "é".
    const QImage shown = menu->grab().toImage();
    auto inkAtTheRight = [&](QAction* a) {
        const QRect r = menu->actionGeometry(a);
        const int paper = qGray(shown.pixel(r.right() - 2, r.center().y()));
        int ink = 0;
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.right() - 40; x < r.right() - 2; ++x)
                ink += std::abs(qGray(shown.pixel(x, y)) - paper) > 80;
        return ink;
    };
    EXPECT_GT(inkAtTheRight(links), 0);
    EXPECT_GT(inkAtTheRight(icons), 0) << "the & of the key is drawn, not taken for a shortcut mark";
    menu->close();
    pump();
}

TEST_F(MainMenuE2E, OnAGermanKeyboardTheDeadKeyLeftOfTheOneShowsAsItsAccent)
{
    const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT");
    qputenv("XKB_DEFAULT_LAYOUT", "de");
    start();
    if (before.isEmpty())
        qunsetenv("XKB_DEFAULT_LAYOUT");
    else
        qputenv("XKB_DEFAULT_LAYOUT", before);
    QAction* previous = mainMenu()->item(KELMainMenu::kMenuEdit, 107);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(previous->shortcut(), QKeySequence(Qt::Key_Dead_Circumflex));
    // An Object to walk to: the item is offered, its key written in full ink.
    addHomeFiles({QStringLiteral("a.txt")});

    QMenu* menu = openMenu(KELMainMenu::kMenuEdit);
    ASSERT_NE(menu, nullptr);
    const QImage shown = menu->grab().toImage();
    // The ink at the right of the row: one narrow caret, not a row of boxes for a code no font has.
    const QRect r = menu->actionGeometry(previous);
    const int paper = qGray(shown.pixel(r.right() - 2, r.center().y()));
    int left = r.right(), right = -1;
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x = r.center().x(); x < r.right() - 2; ++x)
            if (std::abs(qGray(shown.pixel(x, y)) - paper) > 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    menu->close();
    pump();
    ASSERT_GE(right, left) << "the key is written";
    EXPECT_LE(right - left + 1, QFontMetrics(menu->font()).horizontalAdvance(QStringLiteral("^^")));
}

TEST_F(MainMenuE2E, ARightClickOnTheEmptyDeskPopsTheDesksMenu)
{
    start();
    const QPoint empty(canvas()->width() / 2, canvas()->height() - 40);
    QTest::mouseClick(canvas(), Qt::RightButton, {}, empty);
    auto* popup = shownPopupMenu();
    ASSERT_NE(popup, nullptr) << "no menu popped";
    EXPECT_EQ(popup->objectName(), "menuFrontView");
    // The active cursor's item is checked and titled as active; the AND and OR items wait for
    // filters.
    ZEVDeskMenus* menus = nowDesk()->deskMenus();
    ASSERT_NE(menus, nullptr);
    bool nowChecked = false;
    for (QAction* a : popup->actions())
        if (a->text() == "Now TimeCursor")
            nowChecked = a->isChecked();
    EXPECT_TRUE(nowChecked);
    EXPECT_FALSE(menus->filtreAND()->isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
    pump();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
} // namespace e2e
