// The program used with the keyboard alone: every menu of the bar opens with its own Alt letter,
// its items are walked and chosen with the arrows and Return, and Escape gives the keys back to
// the window. Tab walks the KeyTime window's table, buttons and fields (not the desk behind it)
// and Space presses the button it reached; an alert answered with Escape, and a title left with
// Return, Escape or Tab, give the keys back to where they were typed.

#include "tests/e2e/KeyTimeFixture.h"

#include "app/menu/KELMainMenu.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "keytime/ZEVKeyWindowController.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVSelections.h"
#include "tests/support/ModalDialogs.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <set>
#include <vector>

namespace e2e {
namespace {

class KeyboardOnly : public E2EClosingPopups<> {
protected:
    KELMainMenu* mainMenu() const { return adapter()->mainMenu(); }
};

TEST_F(KeyboardOnly, EveryMenuOfTheBarOpensWithItsOwnAltLetterAndEscapeGivesTheKeysBack)
{
    start();
    QMenuBar* bar = mainMenu()->menuBar();
    ASSERT_NE(bar, nullptr);
    window()->activateWindow();
    pump();
    QWidget* keys = window()->focusWidget();
    std::set<int> letters;
    int menus = 0;
    for (QAction* top : bar->actions()) {
        QMenu* m = top->menu();
        if (!m || !top->isVisible())
            continue;
        ++menus;
        const QString name = QString(top->text()).remove('&');
        const QKeySequence letter = QKeySequence::mnemonic(top->text());
        ASSERT_FALSE(letter.isEmpty()) << name.toStdString() << " has no Alt letter";
        const int k = letter[0].key();
        EXPECT_TRUE(letters.insert(k).second) << name.toStdString() << "'s Alt letter is another menu's";

        key(Qt::Key(k), Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([m] { return m->isVisible(); })) << "Alt+" << letter.toString().toStdString()
                                                                << " did not open " << name.toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), m);
        // Escape closes the menu, a second one leaves the bar: the keys are the window's again.
        QTest::keyClick(m, Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([m] { return !m->isVisible(); })) << name.toStdString() << " stayed open";
        if (bar->activeAction() || window()->focusWidget() == bar)
            QTest::keyClick(bar, Qt::Key_Escape);
        pumpUntil([bar] { return !bar->activeAction(); });
        EXPECT_EQ(window()->focusWidget(), keys) << "after " << name.toStdString() << " the keys moved";
    }
    EXPECT_EQ(menus, 12);
}

// The Alt that opened a menu is let go while the menu has the keyboard: the Filter mode it lent
// ends with it, and the desk is not left filtering.
TEST_F(KeyboardOnly, TheAltLetGoInAMenuEndsTheFilterModeItLent)
{
    start();
    window()->activateWindow();
    pump();
    ZEVFrontViewer* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    const int before = front->currentFrontMode();
    ASSERT_NE(before, ZEVFrontModeFilters);
    QWidget* keys = window()->focusWidget() ? window()->focusWidget() : window();
    QTest::keyPress(keys, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(front->currentFrontMode(), ZEVFrontModeFilters) << "Alt held lends the Filter mode";
    QMenu* file = mainMenu()->menuWithTag(KELMainMenu::kMenuFile);
    QTest::keyClick(keys, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([file] { return file->isVisible(); }));
    // The menu has the keyboard: the release reaches it, not the window.
    QTest::keyRelease(file, Qt::Key_Alt, Qt::NoModifier);
    QTest::keyClick(file, Qt::Key_Escape);
    pumpUntil([file] { return !file->isVisible(); });
    if (window()->focusWidget() == mainMenu()->menuBar())
        QTest::keyClick(mainMenu()->menuBar(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(front->currentFrontMode(), before) << "the Filter mode outlived its Alt";
    EXPECT_FALSE(window()->windowTitle().contains(QStringLiteral("Filter Tool"))) << window()->windowTitle().toStdString();
}

// The Alt of Alt+letter is held while the menu fills: the menu is that of the mode the person
// works in, not of the Filter mode the held Alt lends. An icon chosen by Tab is opened, got
// info on and removed from the Object menu reached by keys alone; the Files panel's mode
// buttons show the mode given back.
TEST_F(KeyboardOnly, AMenuOpenedWithAltFillsForTheModeThePersonWorksIn)
{
    start();
    addHomeFiles({QStringLiteral("plan.txt")}, 1.5);
    window()->activateWindow();
    pump();
    ZEVFrontViewer* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->currentFrontMode(), ZEVFrontModeIcons);
    openInspectorFromMenu(kFiles);
    auto* files = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName("ZEVFileViewer"));
    ZEVInspectView* panel = files ? files->inspectViewIfBuilt() : nullptr;
    ASSERT_TRUE(panel && panel->isVisible());
    window()->activateWindow();
    // The keys back on the desk, as after a click on it.
    canvas()->parentWidget()->setFocus(Qt::MouseFocusReason);
    pump();
    key(Qt::Key_Tab);
    ASSERT_EQ(space()->selections().selectedIconItems().size(), 1u);
    ASSERT_EQ(panel->btnFrontMode(ZEVFrontModeIcons)->state(), kZEVStateOn);

    QWidget* keys = window()->focusWidget() ? window()->focusWidget() : window();
    QTest::keyPress(keys, Qt::Key_Alt, Qt::AltModifier);
    QMenu* object = mainMenu()->menuWithTag(KELMainMenu::kMenuObject);
    QTest::keyClick(keys, Qt::Key(QKeySequence::mnemonic(object->menuAction()->text())[0].key()), Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([object] { return object->isVisible(); }));
    QAction* open = menuItemTagged(object, 1);
    QAction* remove = menuItemTagged(object, 13);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open 1 Object"));
    EXPECT_TRUE(open->isEnabled());
    EXPECT_EQ(remove->text(), QStringLiteral("Remove 1 Object"));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(mainMenu()->outlet("_menuObjectGetInfo")->isEnabled()) << "Get Info off for the icon chosen";
    EXPECT_EQ(front->currentFrontMode(), ZEVFrontModeIcons) << "the menu left the desk in the Filter mode";
    EXPECT_EQ(panel->btnFrontMode(ZEVFrontModeIcons)->state(), kZEVStateOn) << "the panel shows the lent mode";
    EXPECT_EQ(panel->btnFrontMode(ZEVFrontModeFilters)->state(), kZEVStateOff);
    QTest::keyRelease(object, Qt::Key_Alt, Qt::NoModifier);

    // The Tools menu, by its letter with Alt held, checks the mode the desk is in.
    QTest::keyClick(object, Qt::Key_Escape);
    pumpUntil([object] { return !object->isVisible(); });
    QMenuBar* bar = mainMenu()->menuBar();
    if (bar->activeAction() || window()->focusWidget() == bar)
        QTest::keyClick(bar, Qt::Key_Escape);
    pumpUntil([bar] { return !bar->activeAction(); });
    keys = window()->focusWidget() ? window()->focusWidget() : window();
    QTest::keyPress(keys, Qt::Key_Alt, Qt::AltModifier);
    QMenu* tools = mainMenu()->menuWithTag(KELMainMenu::kMenuModes);
    QTest::keyClick(keys, Qt::Key(QKeySequence::mnemonic(tools->menuAction()->text())[0].key()), Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([tools] { return tools->isVisible(); }));
    EXPECT_TRUE(menuItemTagged(tools, 1)->isChecked()) << menuItemTagged(tools, 1)->text().toStdString();
    EXPECT_FALSE(menuItemTagged(tools, 3)->isChecked()) << "the Filter mode checked while the desk is in Icons";
    QTest::keyRelease(tools, Qt::Key_Alt, Qt::NoModifier);
}

// An item with no key of its own is reached from the bar: Alt+letter, the arrows, Return.
TEST_F(KeyboardOnly, AnItemWithoutAKeyIsChosenWithTheArrowsAndReturn)
{
    start();
    window()->activateWindow();
    pump();
    QMenu* view = mainMenu()->menuWithTag(KELMainMenu::kMenuView);
    ASSERT_NE(view, nullptr);
    const bool closedBefore = adapter()->mainMenu()->item(KELMainMenu::kMenuView, 2)->isChecked();
    key(Qt::Key(QKeySequence::mnemonic(view->menuAction()->text())[0].key()), Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([view] { return view->isVisible(); }));
    // Down to the second item, Time Bar, which the key "," also toggles.
    QAction* timeBar = mainMenu()->item(KELMainMenu::kMenuView, 2);
    for (int i = 0; i < 8 && view->activeAction() != timeBar; ++i)
        typed(Qt::Key_Down);
    ASSERT_EQ(view->activeAction(), timeBar);
    typed(Qt::Key_Return);
    pump();
    EXPECT_FALSE(view->isVisible());
    EXPECT_NE(timeBar->isChecked(), closedBefore) << "Return on the item did nothing";
}

class KeyboardOnlyWindows : public KeyTimeE2E {
protected:
    // A new KeyTime document from the File menu with `steps` steps, each added and its title
    // entered as the user does; its window active with the table holding the keys.
    ZEVKeyWindowController* documentWithSteps(int steps)
    {
        chooseMenuItem(KELMainMenu::kMenuFile, 1);
        ZEVKeyWindowController* w = keyWindow();
        if (!w)
            return nullptr;
        for (int i = 0; i < steps; ++i) {
            click(w->addButton());
            keyInWindow(Qt::Key_Return);
        }
        w->activateWindow();
        pump();
        return w;
    }
    std::vector<KELI*> deskSelection() const
    {
        return space()->selections().selectedItemsForChannelInt(space()->currentChannelInt());
    }
    // Tab (or Shift+Tab) typed until `target` holds the keys; false when it never did.
    bool tabTo(QWidget* target, bool back = false)
    {
        for (int i = 0; i < 16 && QApplication::focusWidget() != target; ++i)
            keyInWindow(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget() == target;
    }
};

TEST_F(KeyboardOnlyWindows, TabWalksTheKeyTimeWindowsControlsAndSpacePressesTheButtonItReached)
{
    startWithTheBar();
    addHomeFiles({"one.txt", "two.txt"});
    const std::vector<KELI*> selectedOnTheDesk = deskSelection();
    ASSERT_EQ(selectedOnTheDesk.size(), 2u) << "what the drop selected";
    ZEVKeyWindowController* w = documentWithSteps(3);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->document().countOfSteps(), 3);
    ASSERT_EQ(QApplication::focusWidget(), w->tableView());

    // Out of the table, the buttons in a row, then the fields.
    keyInWindow(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->startButton()) << "Tab left the table for the first button";
    EXPECT_EQ(deskSelection(), selectedOnTheDesk) << "Tab walked the desk behind the window";
    keyInWindow(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->addButton());
    keyInWindow(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->removeButton()) << "− is out of the keyboard's reach";
    // Space presses it: the selected step goes.
    keyInWindow(Qt::Key_Space);
    EXPECT_EQ(w->document().countOfSteps(), 2) << "Space on − removed nothing";

    // A step chosen again with the arrows in the table; Update and the fields follow.
    ASSERT_TRUE(tabTo(w->tableView(), true)) << "Shift+Tab never came back to the table";
    keyInWindow(Qt::Key_Up);
    keyInWindow(Qt::Key_Down);
    ASSERT_EQ(w->arrayController().selectedRows(), std::vector<int>{1});
    EXPECT_TRUE(tabTo(w->updateButton())) << "Update is out of the keyboard's reach";
    EXPECT_TRUE(tabTo(w->animationButton()));
    EXPECT_TRUE(tabTo(w->cursorPosTextField()));
    EXPECT_TRUE(tabTo(w->rulerOutTextField()));
    EXPECT_EQ(deskSelection(), selectedOnTheDesk) << "Tab walked the desk behind the window";
}

// An alert asked from the KeyTime window (its unsaved changes, on Ctrl+W) and cancelled with
// Escape: the window stays open and is the active one again, rather than the Space window the
// window manager would pick, where the next Ctrl+W would land.
TEST_F(KeyboardOnlyWindows, AnAlertCancelledWithEscapeGivesTheKeysBackToTheWindowTheyWereTypedInto)
{
    startWithTheBar();
    ZEVKeyWindowController* w = documentWithSteps(1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(QApplication::activeWindow(), w);
    // The real alert, answered by keys.
    ScopedAlertAnswerer shown{{}};
    QString asked;
    test::whenModalRuns<QMessageBox>(window(), [&](QMessageBox* box) {
        asked = box->text();
        // Typed into the alert itself: on a loaded machine it may not be the active window yet.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
    });
    keyInWindow(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !asked.isEmpty() && !QApplication::activeModalWidget(); }))
        << "no alert asked about the unsaved changes";
    EXPECT_TRUE(w->isVisible()) << "Escape let the window go";
    EXPECT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == w; }))
        << "the keys went to " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                               : std::string("no window"));
}

// The KeyTime document's Save As… and Open KeyTime Document… chosen from the File menu over its
// window, their file dialogs left with Escape: the keys come back to the KeyTime window the user
// works in, not to the Space window whose menu asked for the dialog.
TEST_F(KeyboardOnlyWindows, AFileDialogLeftWithEscapeGivesTheKeysBackToTheKeyTimeWindow)
{
    startWithTheBar();
    ZEVKeyWindowController* w = documentWithSteps(1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(QApplication::activeWindow(), w);
    for (const QString& item : {QStringLiteral("Save As\u2026"), QStringLiteral("Open KeyTime Document\u2026")}) {
        SCOPED_TRACE(item.toStdString());
        bool asked = false;
        test::whenModalRuns<QFileDialog>(window(), [&asked](QFileDialog* dialog) {
            asked = true;
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        });
        // The File menu opened by its Alt letter typed in the KeyTime window, the item reached with
        // the arrows and chosen with Return.
        QMenu* file = mainMenuWithTag(KELMainMenu::kMenuFile);
        ASSERT_NE(file, nullptr);
        const QKeySequence letter = QKeySequence::mnemonic(file->menuAction()->text());
        ASSERT_FALSE(letter.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(letter[0].key()), Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([file] { return file->isVisible(); })) << "Alt and the File menu's letter opened nothing";
        for (int i = 0; i < file->actions().size() && file->activeAction() != itemTitled(file, item); ++i)
            QTest::keyClick(file, Qt::Key_Down);
        ASSERT_EQ(file->activeAction(), itemTitled(file, item)) << "the arrows never reached the item";
        QTest::keyClick(file, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return asked && !QApplication::activeModalWidget(); })) << "no dialog came";
        EXPECT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == w; }))
            << "the keys went to "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "no window");
        EXPECT_EQ(w->document().countOfSteps(), 1) << "the dialog left changed the document";
    }
}

// An Object's title edited from the keyboard (E) and left with Return, Escape or Tab: the keys go
// back to the desk that shows it, where its Tab walk and its keys work, not to no widget at all.
TEST_F(KeyboardOnly, ReturnEscapeOrTabLeavingATitleGiveTheKeysBackToTheDesk)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt"), QStringLiteral("other.txt")}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("notes.txt"));
    ASSERT_NE(v, nullptr);
    QWidget* deskKeys = canvas()->parentWidget();
    for (const Qt::Key left : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab}) {
        SCOPED_TRACE(QKeySequence(left).toString().toStdString());
        QLineEdit* editor = openTitleEditor(v);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, QStringLiteral("Plan"));
        QTest::keyClick(editor, left);
        pump();
        ASSERT_EQ(v->titleEditor(), nullptr) << "the edit did not end";
        EXPECT_EQ(QApplication::focusWidget(), deskKeys)
            << "the keys went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                   : "no widget");
    }
}

// Shift+F10, the desktop's key for a context menu, opens the menu of the Object the keys reached,
// clicked or walked to with Tab, over its picture; its items are walked with the arrows and chosen
// with Return. With nothing selected the desk's own menu opens.
TEST_F(KeyboardOnly, ShiftF10OpensTheMenuOfTheObjectTheKeysReachedOrElseTheDesks)
{
    start();
    addHomeFiles({QStringLiteral("notes.txt"), QStringLiteral("other.txt")}, 1.5);
    ZEVItemView* notes = viewTitled(QStringLiteral("notes.txt"));
    ZEVItemView* other = viewTitled(QStringLiteral("other.txt"));
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(other, nullptr);
    ZEVItemMenu* objectMenu = space()->itemViewerForCurseur(space()->nowCurseur())->itemMenu();
    const auto menuOver = [&](ZEVItemView* v) -> QMenu* {
        key(Qt::Key_F10, Qt::ShiftModifier);
        QMenu* shown = shownPopupMenu();
        objectMenu = space()->itemViewerForCurseur(space()->nowCurseur())->itemMenu();
        if (!shown || !objectMenu || shown != objectMenu->menu())
            return nullptr;
        // Moved, where it would not fit, only as far as the screen needs: still over the picture.
        const QPoint picture = canvas()->mapToGlobal(onScreen(v->itemImageView()->sceneBoundingRect()));
        EXPECT_TRUE(shown->geometry().adjusted(-2, -2, 2, 2).contains(picture)) << "the menu is not over the picture";
        return shown;
    };

    // Clicked: the view has the keys.
    const QPoint p = onScreen(other->itemImageView()->sceneBoundingRect());
    QTest::mouseMove(canvas(), p);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, p);
    advance(0.5);
    QMenu* menu = menuOver(other);
    ASSERT_NE(menu, nullptr) << "Shift+F10 on the clicked Object opened no menu of it";
    EXPECT_EQ(objectMenu->action(ZEVItemMenuSlot::Open)->text(), QStringLiteral("\"other.txt\""));
    QTest::keyClick(menu, Qt::Key_Escape);
    pump();

    // Walked to with Tab, which selects without handing the view the keys.
    space()->selections().selectIconForItemSet({}, nullptr);
    pump();
    for (int i = 0; i < 4 && space()->selections().selectedIconItems() != std::vector<KELI*>{notes->item()}; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{notes->item()});
    menu = menuOver(notes);
    ASSERT_NE(menu, nullptr) << "Shift+F10 on the Object walked to opened no menu of it";
    EXPECT_EQ(objectMenu->action(ZEVItemMenuSlot::Open)->text(), QStringLiteral("\"notes.txt\""));
    QAction* release = objectMenu->action(ZEVItemMenuSlot::Release);
    for (int i = 0; i < 40 && menu->activeAction() != release; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), release);
    QTest::keyClick(menu, Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(onNowDesk({std::to_string(notes->item()->idInt())}), 0) << "Release chosen with Return did nothing";

    // Nothing selected: the desk's menu.
    space()->selections().selectIconForItemSet({}, nullptr);
    pump();
    key(Qt::Key_F10, Qt::ShiftModifier);
    QMenu* deskMenu = shownPopupMenu();
    ASSERT_NE(deskMenu, nullptr) << "Shift+F10 on the bare desk opened no menu";
    EXPECT_EQ(deskMenu, nowDesk()->menuForFrontView());
    QTest::keyClick(deskMenu, Qt::Key_Escape);
}

} // namespace
} // namespace e2e
