// The keys of the running program's windows: every key of the Space window reaches one command in
// every mode (two on one key and Qt runs neither), whatever the layout gave the menu; and the
// KeyTime window, floating over the Space window, keeps Select All for its own steps.

#include "tests/e2e/KeyTimeFixture.h"

#include "app/menu/KELMainMenu.h"
#include "front/ZEVFrontViewer.h"
#include "keytime/ZEVKeyDocument.h"
#include "keytime/ZEVKeyWindowController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTest>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

// Counts the triggers of the actions it watches.
class Triggers : public QObject {
    Q_OBJECT
public:
    std::map<QAction*, int> count;
    void watch(QAction* a) { connect(a, &QAction::triggered, this, &Triggers::triggered); }
public slots:
    void triggered() { ++count[qobject_cast<QAction*>(sender())]; }
};

class KeysShortcuts : public E2EClosingPopups<> {
protected:
    KELMainMenu* mainMenu() const { return adapter()->mainMenu(); }

    // Every action whose keys act in the Space window while it is active: its own, those of the
    // menus of its bar (submenus included), and the application-wide ones of any window.
    std::vector<QAction*> liveActions() const
    {
        std::set<QAction*> seen;
        std::vector<QAction*> out;
        auto add = [&](QAction* a) {
            if (a && !a->isSeparator() && a->isVisible() && seen.insert(a).second)
                out.push_back(a);
        };
        for (QAction* a : window()->actions())
            add(a);
        std::vector<QMenu*> menus;
        for (QAction* top : mainMenu()->menuBar()->actions())
            if (top->menu())
                menus.push_back(top->menu());
        while (!menus.empty()) {
            QMenu* m = menus.back();
            menus.pop_back();
            for (QAction* a : m->actions()) {
                if (a->menu())
                    menus.push_back(a->menu());
                else
                    add(a);
            }
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QAction* a : w->findChildren<QAction*>())
                if (a->shortcutContext() == Qt::ApplicationShortcut)
                    add(a);
        return out;
    }

    // The key sequences taken twice, with the texts of the actions that share them.
    std::string sharedKeys() const
    {
        std::map<QKeySequence, std::vector<QAction*>> byKey;
        for (QAction* a : liveActions())
            for (const QKeySequence& k : a->shortcuts())
                if (!k.isEmpty())
                    byKey[k].push_back(a);
        std::string out;
        for (const auto& [k, actions] : byKey) {
            if (actions.size() < 2)
                continue;
            out += k.toString().toStdString() + ":";
            for (QAction* a : actions)
                out += " \"" + a->text().toStdString() + "\"";
            out += "\n";
        }
        for (QShortcut* s : window()->findChildren<QShortcut*>())
            if (byKey.count(s->key()))
                out += s->key().toString().toStdString() + ": a QShortcut and a menu item\n";
        return out;
    }
    // A start where the keyboard has that layout, the environment as it was afterwards.
    void startOnTheLayout(const char* layout, const char* variant = "")
    {
        const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT"), beforeVariant = qgetenv("XKB_DEFAULT_VARIANT");
        qputenv("XKB_DEFAULT_LAYOUT", layout);
        qputenv("XKB_DEFAULT_VARIANT", variant);
        start();
        for (const auto& [name, value] : {std::pair{"XKB_DEFAULT_LAYOUT", before}, {"XKB_DEFAULT_VARIANT", beforeVariant}})
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        window()->activateWindow();
        pump();
    }

    // Walks the four modes, each chosen from the Tools menu, and in each lists the keys shared.
    void expectNoSharedKeyInAnyMode()
    {
        ZEVFrontViewer* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
        ASSERT_NE(front, nullptr);
        // Each mode shows its own items of the View menu and moves the per-mode key among them.
        const std::vector<std::pair<long, int>> modes = {
            {1, ZEVFrontModeIcons}, {2, ZEVFrontModeTitles}, {3, ZEVFrontModeFilters}, {4, ZEVFrontModeLinks}};
        for (const auto& [tag, mode] : modes) {
            chooseMenuItem(KELMainMenu::kMenuModes, tag);
            ASSERT_TRUE(pumpUntil([&, mode = mode] { return front->currentFrontMode() == mode; })) << "mode " << mode;
            EXPECT_EQ(sharedKeys(), "") << "in mode " << mode;
        }
    }

    void expectEachSafeKeyRunsItsItemOnce()
    {
        addHomeFiles({"one.txt", "two.txt"});
        canvas()->parentWidget()->setFocus(Qt::MouseFocusReason);
        pump();
        std::vector<QAction*> items;
        for (const KELMainMenu::KeyEntry& e : KELMainMenu::keyTable()) {
            // Views, tools, the selection walk, the cursors and the inspectors (views and
            // inspectors twice: shown, then hidden again). Full Screen, Show Desktop and Keep in
            // Front belong to the window manager, the Menu Bar item to the full screen.
            const bool view = e.menu == KELMainMenu::kMenuView && e.tag != 5732 && e.tag != 5733 && e.tag != 5734 &&
                              e.tag != 1;
            const bool inspector = e.menu == KELMainMenu::kMenuInspectors && e.tag != 50;
            const bool safe = view || inspector || e.menu == KELMainMenu::kMenuModes ||
                              e.menu == KELMainMenu::kMenuEdit ||
                              (e.menu == KELMainMenu::kMenuTime && (e.tag == 1 || e.tag == 2 || e.tag == 3));
            QAction* a = itemOf(e);
            if (!safe || !a || !a->isVisible())
                continue;
            items.push_back(a);
            if (view || inspector)
                items.push_back(a);
        }
        ASSERT_GT(items.size(), 20u);
        EXPECT_EQ(keysThatDoNotRun(items), "");
    }

    // The item of a row of the key table.
    QAction* itemOf(const KELMainMenu::KeyEntry& e) const
    {
        return e.outlet ? mainMenu()->outlet(e.outlet) : mainMenu()->item(e.menu, e.tag);
    }

    // Presses, where the keys go, the key each item shows, and answers the items whose key did not
    // run them exactly once.
    std::string keysThatDoNotRun(const std::vector<QAction*>& items)
    {
        Triggers triggers;
        for (QAction* a : std::set<QAction*>(items.begin(), items.end()))
            triggers.watch(a);
        std::string out;
        for (QAction* a : items) {
            const QKeySequence k = a->shortcut();
            if (k.isEmpty()) {
                out += "\"" + a->text().toStdString() + "\" has no key\n";
                continue;
            }
            const int before = triggers.count[a];
            QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : window();
            QTest::keyClick(keys, k[0].key(), k[0].keyboardModifiers());
            pump();
            if (triggers.count[a] != before + 1)
                out += "\"" + a->text().toStdString() + "\" (" + k.toString().toStdString() + ") ran " +
                       std::to_string(triggers.count[a] - before) + " times\n";
        }
        return out;
    }
};

TEST_F(KeysShortcuts, NoTwoCommandsOfTheSpaceWindowShareAKeyInAnyMode)
{
    startOnTheLayout("us");
    expectNoSharedKeyInAnyMode();
}

// Layouts that swap letters (Q and A, Z and W; Y and Z) or type symbols on the number row, and
// one that moves nearly every key.
TEST_F(KeysShortcuts, NoTwoCommandsShareAKeyOnAFrenchKeyboard)
{
    startOnTheLayout("fr");
    expectNoSharedKeyInAnyMode();
}

TEST_F(KeysShortcuts, NoTwoCommandsShareAKeyOnAGermanKeyboard)
{
    startOnTheLayout("de");
    expectNoSharedKeyInAnyMode();
}

TEST_F(KeysShortcuts, NoTwoCommandsShareAKeyOnADvorakKeyboard)
{
    startOnTheLayout("us", "dvorak");
    expectNoSharedKeyInAnyMode();
}

// The keys that change no Object, pressed on the desk as the menu shows them: each runs its item
// once, on the US layout and on the French one, whose number row types symbols.
TEST_F(KeysShortcuts, TheKeysTheMenuShowsRunTheirItemsOnce)
{
    startOnTheLayout("us");
    expectEachSafeKeyRunsItsItemOnce();
}

TEST_F(KeysShortcuts, TheKeysTheMenuShowsRunTheirItemsOnceOnAFrenchKeyboard)
{
    startOnTheLayout("fr");
    expectEachSafeKeyRunsItsItemOnce();
}

class KeysKeyTime : public KeyTimeE2E {};

// Ctrl+A with the step table holding the keys selects every step, and in a field its text; the
// Space window's Select All, whose keys reach the floating window too, leaves the desk alone.
TEST_F(KeysKeyTime, SelectAllInTheStepTableSelectsTheStepsNotTheDesksObjects)
{
    startWithTheBar();
    addHomeFiles({"one.txt", "two.txt"});
    chooseMenuItem(KELMainMenu::kMenuEdit, 104);
    const auto deskSelection = [this] {
        return space()->selections().selectedItemsForChannelInt(space()->currentChannelInt()).size();
    };
    ASSERT_EQ(deskSelection(), 0u);
    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* w = keyWindow();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 3; ++i) {
        click(w->addButton());
        keyInWindow(Qt::Key_Return);
    }
    ASSERT_EQ(w->document().countOfSteps(), 3);
    ASSERT_EQ(QApplication::focusWidget(), w->tableView());
    ASSERT_EQ(w->tableView()->selectionModel()->selectedRows().size(), 1);

    keyInWindow(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->tableView()->selectionModel()->selectedRows().size(), 3) << "Ctrl+A left the steps unselected";
    EXPECT_EQ(deskSelection(), 0u) << "Ctrl+A in the KeyTime window selected the desk's Objects";
    EXPECT_EQ(QApplication::focusWidget(), w->tableView());
    EXPECT_EQ(w->document().countOfSteps(), 3);

    // In a field it is the text's: the steps stay selected as they were.
    QLineEdit* field = w->cursorPosTextField();
    field->setFocus(Qt::TabFocusReason);
    pump();
    ASSERT_EQ(QApplication::focusWidget(), field);
    ASSERT_FALSE(field->text().isEmpty());
    field->deselect();
    keyInWindow(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_EQ(deskSelection(), 0u);
}

// Cut, by any of its keys, in the step table: the steps have no Cut, so the window beeps; the
// desk's selected Objects stay on the desk and off the clipboard. In a field it cuts the text.
TEST_F(KeysKeyTime, CutInTheKeyTimeWindowNeverCutsTheDesksObjects)
{
    startWithTheBar();
    addHomeFiles({"one.txt", "two.txt"});
    const auto deskSelection = [this] {
        return space()->selections().selectedItemsForChannelInt(space()->currentChannelInt()).size();
    };
    ASSERT_EQ(deskSelection(), 2u) << "the files added are selected";
    const auto onTheDesk = [this] { return viewTitled("one.txt") && viewTitled("two.txt"); };
    ASSERT_TRUE(onTheDesk());
    chooseMenuItem(KELMainMenu::kMenuFile, 1);
    ZEVKeyWindowController* w = keyWindow();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 2; ++i) {
        click(w->addButton());
        keyInWindow(Qt::Key_Return);
    }
    ASSERT_EQ(w->document().countOfSteps(), 2);
    ASSERT_EQ(QApplication::focusWidget(), w->tableView());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    const int beeps = sound.beeps;

    struct Cut {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    for (const Cut& c : {Cut{Qt::Key_X, Qt::ControlModifier, "Ctrl+X"}, Cut{Qt::Key_Delete, Qt::ShiftModifier, "Shift+Delete"}}) {
        if (!QKeySequence::keyBindings(QKeySequence::Cut).contains(QKeySequence(QKeyCombination(c.modifiers, c.key))))
            continue;
        keyInWindow(c.key, c.modifiers);
        advance(1.0);
        EXPECT_EQ(deskSelection(), 2u) << c.name;
        EXPECT_TRUE(onTheDesk()) << c.name << " cut the desk's Objects from the KeyTime window";
        EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasUrls()) << c.name << " put the desk's files on the clipboard";
        EXPECT_EQ(w->document().countOfSteps(), 2) << c.name;
        EXPECT_EQ(sound.beeps, beeps + 1) << c.name << ": nothing to cut is told";
        sound.beeps = beeps;
    }

    // In a field, the text's.
    QLineEdit* field = w->cursorPosTextField();
    field->setFocus(Qt::TabFocusReason);
    pump();
    ASSERT_EQ(QApplication::focusWidget(), field);
    const QString text = field->text();
    ASSERT_FALSE(text.isEmpty());
    field->selectAll();
    keyInWindow(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(deskSelection(), 2u);
    EXPECT_TRUE(onTheDesk());
}

} // namespace
} // namespace e2e

#include "KeysShortcutsTest.moc"
