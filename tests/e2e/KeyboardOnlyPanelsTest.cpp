// The inspector panels and the menus used with the keyboard alone: a panel's Type to Select finds
// what is typed once the typing pauses, the field still open, and a menu of the bar opened over it
// gives the keys back to it; a menu item reached with the arrows over a title being typed acts, and
// the title typed so far is kept as Return keeps it. The New Space panel, answered by keys, enters
// each group of choices at the one chosen; the Channels list's commands, reached by keys, give the
// keys back to the list, but for New Folder's, which leave them to the folder floating until placed.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/ModalDialogs.h"

#include "app/menu/KELMainMenu.h"
#include "front/ZEVFrontPanels.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "desk/model/ZEVItemOptions.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace {

using tallomer::test::whenModalRuns;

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

// The Type to Select field open over a panel's list, a menu of the bar opened by its Alt letter and
// left with Escape: the keys come back to the field, open with what was typed, and typing goes on
// there rather than in the list.
TEST_F(KeyboardOnlyPanels, AMenuLeftWithEscapeGivesTheKeysBackToTheTypeToSelectField)
{
    start();
    addHomeFiles({QStringLiteral("cid notes.txt"), QStringLiteral("plan.txt")});
    key(Qt::Key_1);
    advance(1.0);
    ZEVInspectView* panel = iconsPanel();
    ASSERT_NE(panel, nullptr);
    ZEVTableView* table = panel->inspectTableView();
    ASSERT_EQ(QApplication::focusWidget(), table);
    typed(Qt::Key_F, Qt::ControlModifier);
    pump();
    QLineEdit* field = table->typeSelect()->field();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("cid"));

    for (const int tag : {KELMainMenu::kMenuObject, KELMainMenu::kMenuEdit}) {
        QMenu* menu = mainMenu()->menuWithTag(tag);
        ASSERT_NE(menu, nullptr);
        SCOPED_TRACE(menu->title().toStdString());
        const QKeySequence letter = QKeySequence::mnemonic(menu->menuAction()->text());
        ASSERT_FALSE(letter.isEmpty());
        typed(Qt::Key(letter[0].key()), Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([menu] { return menu->isVisible(); }));
        advance(ZEVTypeSelect::kTypingPause + 0.2);
        typed(Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([menu] { return !menu->isVisible(); }));
        // The bar keeps the keys after the menu: a second Escape leaves it.
        if (QApplication::focusWidget() == mainMenu()->menuBar())
            typed(Qt::Key_Escape);
        advance(0.5);
        EXPECT_TRUE(field->isVisible()) << "the menu ended the typing";
        EXPECT_EQ(QApplication::focusWidget(), field)
            << "the keys went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                   : "no widget");
    }
    typed(Qt::Key_Space);
    typed(Qt::Key_N);
    EXPECT_EQ(field->text(), QStringLiteral("cid n")) << "what was typed before the menu was lost";
    typed(Qt::Key_Return);
    advance(ZEVTypeSelect::kTypingPause + 0.2);
    EXPECT_EQ(table->typeSelect()->recents(), QStringList{QStringLiteral("cid n")});
    EXPECT_EQ(selectedRowTitles(table), std::vector<std::string>{"cid notes.txt"});
}

class KeyboardOnlyChannels : public E2EClosingPopups<> {
protected:
    KELMainMenu* mainMenu() const { return adapter()->mainMenu(); }
    // The class and name of the widget with the Space window's keys, for a message.
    std::string keysAt() const
    {
        QWidget* w = window()->focusWidget();
        return w ? std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() : "no widget";
    }
    ZEVChannelViewer* channels() const { return dynamic_cast<ZEVChannelViewer*>(space()->channelViewer()); }
    void picture(const QString& name)
    {
        QDir().mkpath(home + "/Pictures");
        QImage image(QSize(640, 360), QImage::Format_RGB32);
        image.fill(QColor(200, 170, 90));
        ASSERT_TRUE(image.save(home + "/Pictures/" + name));
    }
    // Once the modal panel is the active window: keys typed into the widget of it with the focus.
    static void inPanel(QWidget* panel, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(panel->focusWidget() ? panel->focusWidget() : panel, k, modifiers);
    }
    // The radio buttons a whole walk of Tab (or Shift+Tab) meets in the panel, from the widget with
    // the focus round to it again.
    static std::vector<QWidget*> radiosMet(QWidget* panel, bool back)
    {
        QWidget* from = panel->focusWidget();
        std::vector<QWidget*> met;
        for (int i = 0; i < 30; ++i) {
            inPanel(panel, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* now = panel->focusWidget();
            if (now == from)
                break;
            if (qobject_cast<QRadioButton*>(now))
                met.push_back(now);
        }
        return met;
    }
    // How many Spaces a Channel has had.
    std::size_t backgroundsOf(KELId channel) const
    {
        return sql(database(), "SELECT 1 FROM ZEVLETS WHERE RELATION = 1000172 AND PARENT_ZEVLET = " +
                                   std::to_string(channel) + " AND DATE_IN < 4503599627370497.0")
            .size();
    }
    // The scales of a Channel's Spaces, oldest first.
    std::vector<std::string> scalesOf(KELId channel = kHome) const
    {
        const Rows r = sql(database(), "SELECT CHILD_ZEVLET FROM ZEVLETS WHERE RELATION = 1000232 AND PARENT_ZEVLET = " +
                                           std::to_string(channel) + " AND DATE_IN < 4503599627370497.0 ORDER BY DATE_IN, ZEVLET_ID");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r.size(); ++i)
            out.push_back(r.at(i, 0));
        return out;
    }
};

// Spaces ▸ New Space… by keys: Tab and Shift+Tab enter Fill (chosen) and Now (chosen), never To fit
// or Search; Up on Fill chooses To fit, which Tab then enters at; Return creates a Space that fits.
TEST_F(KeyboardOnlyChannels, TabEntersTheNewSpacePanelsChoicesAtTheOneChosen)
{
    start();
    picture(QStringLiteral("Dunes.png"));
    window()->activateWindow();
    pump();
    const std::size_t backgrounds = backgroundsOf(kHome);
    bool panelShown = false;
    std::vector<QWidget*> forth, back, afterUp;
    QWidget *fit = nullptr, *fill = nullptr, *now = nullptr;
    bool upChoseFit = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panelShown = true;
            // Whatever fails below, the panel does not stay open over the rest of the test.
            const auto closing = qScopeGuard([p] {
                if (p->isVisible())
                    p->reject();
            });
            ASSERT_TRUE(pumpUntil([p] { return QApplication::activeWindow() == p; })) << "the panel never took the keys";
            ASSERT_EQ(p->focusWidget(), p->nameField());
            ZEVChannelPanelControls* c = p->controls();
            fit = c->fitButton();
            fill = c->fillButton();
            now = c->nowButton();
            ASSERT_TRUE(c->fillButton()->isChecked() && c->nowButton()->isChecked());
            forth = radiosMet(p, false);
            back = radiosMet(p, true);
            // Up from the one chosen chooses the other; the next walk enters there.
            for (int i = 0; i < 30 && p->focusWidget() != fill; ++i)
                inPanel(p, Qt::Key_Tab);
            ASSERT_EQ(p->focusWidget(), fill);
            inPanel(p, Qt::Key_Up);
            upChoseFit = c->fitButton()->isChecked() && p->focusWidget() == fit;
            for (int i = 0; i < 30 && p->focusWidget() != p->nameField(); ++i)
                inPanel(p, Qt::Key_Tab);
            afterUp = radiosMet(p, false);
            inPanel(p, Qt::Key_Return);
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Dunes.png")));
    });
    QMenu* spacesMenu = openByLetter(KELMainMenu::kMenuSpaces);
    ASSERT_NE(spacesMenu, nullptr);
    ASSERT_TRUE(chooseWithTheArrows(spacesMenu, QString::fromUtf8("New Space\u2026")));
    advanceUntil([&] { return backgroundsOf(kHome) > backgrounds; }, 0.5, 10.0);
    ASSERT_TRUE(panelShown);
    EXPECT_EQ(forth, (std::vector<QWidget*>{fill, now})) << "Tab entered a group away from its choice";
    EXPECT_EQ(back, (std::vector<QWidget*>{now, fill})) << "Shift+Tab entered a group away from its choice";
    EXPECT_TRUE(upChoseFit) << "Up on Fill did not choose To fit";
    EXPECT_EQ(afterUp, (std::vector<QWidget*>{fit, now}));

    ASSERT_EQ(backgroundsOf(kHome), backgrounds + 1) << "Return made no Space";
    // Fill, the panel's first choice, would have begun a scale of its own.
    EXPECT_EQ(scalesOf().back(), std::to_string(ZEVChannelPanelControls::kScaleFit));
}

// Two Channels, their list opened by its key: Up moves the window to the Channel above;
// Add Channel… and New Space… (their pictures' chooser left with Escape, the panel with Escape)
// are reached by their menus' Alt letters and arrows and give the keys back to the list; New
// Folder… (named and made with Return) leaves them to the folder floating on the desk, which Return
// places.
TEST_F(KeyboardOnlyChannels, TheChannelsListsCommandsAreReachedByKeysAndGiveTheKeysBackToTheList)
{
    start();
    picture(QStringLiteral("Dunes.png"));
    KELI* work = showNewChannel("Work");
    ASSERT_NE(work, nullptr);
    window()->activateWindow();
    pump();
    key(Qt::Key_6);
    advance(1.0);
    ZEVChannelViewer* viewer = channels();
    ASSERT_TRUE(viewer && viewer->siShowInspectView());
    ZEVChannelTableView* list = viewer->channelTableView();
    ASSERT_EQ(QApplication::focusWidget(), list) << "the list opened did not take the keys: " << keysAt();
    typed(Qt::Key_Up);
    EXPECT_TRUE(advanceUntil([&] { return space()->currentChannelInt() == kHome; }, 0.1, 2.0))
        << "Up did not move to the Channel above";
    ASSERT_EQ(QApplication::focusWidget(), list) << "Up moved the keys to " << keysAt();
    const std::size_t channelsBefore = space()->allIdentities().size();

    // Add Channel… then Escape in the chooser.
    bool chooser = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        chooser = true;
        pumpUntil([dialog] { return QApplication::activeWindow() == dialog; });
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    });
    QMenu* object = openByLetter(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(chooseWithTheArrows(object, QString::fromUtf8("Add Channel\u2026")));
    advance(1.0);
    EXPECT_TRUE(chooser);
    EXPECT_EQ(space()->allIdentities().size(), channelsBefore);
    EXPECT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget() && window()->focusWidget() == list; }))
        << "after Add Channel the keys went to " << keysAt();
    // The offscreen platform gives the activation back to no window, as a window manager would.
    window()->activateWindow();
    pump();

    // New Space…, its picture chosen, then Escape in the panel: nothing made.
    bool panel = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            pumpUntil([p] { return QApplication::activeWindow() == p; });
            inPanel(p, Qt::Key_Escape);
            if (p->isVisible())
                p->reject();
        });
        ASSERT_TRUE(tallomer::test::typeIntoFileDialog(dialog, QStringLiteral("Dunes.png")));
    });
    const std::size_t spaces = backgroundsOf(kHome);
    QMenu* spacesMenu = openByLetter(KELMainMenu::kMenuSpaces);
    ASSERT_NE(spacesMenu, nullptr);
    ASSERT_TRUE(chooseWithTheArrows(spacesMenu, QString::fromUtf8("New Space\u2026")));
    advance(1.0);
    EXPECT_TRUE(panel);
    EXPECT_EQ(backgroundsOf(kHome), spaces) << "Escape made a Space";
    EXPECT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget() && window()->focusWidget() == list; }))
        << "after New Space the keys went to " << keysAt();
    // The offscreen platform gives the activation back to no window, as a window manager would.
    window()->activateWindow();
    pump();

    // New Folder…, named and made with Return; the folder floats on the desk, which has the keys,
    // until Return places it.
    QDir().mkpath(home + "/Documents");
    object = openByLetter(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(chooseWithTheArrows(object, QString::fromUtf8("New Folder\u2026")));
    ZEVFrontNewDirPanel* dirPanel = nullptr;
    ASSERT_TRUE(advanceUntil([&] {
        dirPanel = dynamic_cast<ZEVFrontNewDirPanel*>(QApplication::activeWindow());
        return dirPanel && dirPanel->focusWidget() == dirPanel->nameField();
    }, 0.1, 2.0)) << "the New Folder panel never took the keys";
    QTest::keyClicks(dirPanel->nameField(), QStringLiteral("Plans"));
    QTest::keyClick(dirPanel->nameField(), Qt::Key_Return);
    EXPECT_TRUE(QFileInfo(home + "/Documents/Plans").isDir());
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget() && window()->focusWidget() != list; }));
    window()->activateWindow();
    pump();
    typed(Qt::Key_Return);
    EXPECT_TRUE(advanceUntil([&] { return !liveObjectsTitled("Plans").empty(); }, 0.1, 3.0))
        << "Return did not place the new folder; the keys are at " << keysAt();
}

} // namespace
} // namespace e2e
