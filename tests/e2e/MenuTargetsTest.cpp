// Menu items chosen as a person chooses them, checked for what they act on: two items of one
// command act alike, a per-mode item touches its own mode only, an item with nothing to act on
// is not offered (or says so), and the Edit items reach the date and time boxes holding the keys.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/model/ZEVItemOptions.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/channels/ZEVChannelView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerViewbar.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

namespace e2e {
namespace {

class MenuTargets : public E2EClosingPopups<E2EWithSound<RecordingSound>> {
protected:
    // The item of that tag as the menu bar's menu opens: (offered, text); the menu is closed again.
    std::pair<bool, QString> seen(int menuTag, long itemTag)
    {
        QMenu* m = openMenu(menuTag);
        QAction* a = m ? menuItemTagged(m, itemTag) : nullptr;
        const std::pair<bool, QString> out{a && a->isEnabled(), a ? a->text() : QString()};
        if (m)
            m->close();
        pump();
        return out;
    }
    bool offered(int menuTag, long itemTag) { return seen(menuTag, itemTag).first; }
    // A click on an Object's picture, as a person picks it.
    void clickPicture(ZEVItemView* v)
    {
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        QTest::mouseClick(canvas(), Qt::LeftButton, {},
                          view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
        advance(0.5);
    }
    static double z(ZEVItemView* v) { return v->zValue(); }
    // The toolbar's Go menu, popped by a right click on its Previous Change button: whether its
    // Previous Change and Next Change are offered; the menu is closed again.
    std::pair<bool, bool> toolbarStepsOffered()
    {
        auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
        ZEVButton* b = front ? front->toolbar()->button(QStringLiteral("btnGotoPrevious")) : nullptr;
        if (!b || !b->isVisible()) {
            ADD_FAILURE() << "no Previous Change button shown";
            return {};
        }
        QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, b->mapTo(window(), b->rect().center()));
        QMenu* m = shownPopupMenu();
        if (!m) {
            ADD_FAILURE() << "the Go menu did not pop";
            return {};
        }
        QAction* previous = menuItemTagged(m, 1);
        QAction* next = menuItemTagged(m, 2);
        const std::pair<bool, bool> out{previous && previous->isEnabled(), next && next->isEnabled()};
        m->close();
        pump();
        return out;
    }
    bool onNowDesk(KELI* o) const
    {
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            if (v->item() == o)
                return true;
        return false;
    }
    ZEVIconViewer* icons() const
    {
        return dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    }
    ZEVTableView* iconTable() const
    {
        ZEVInspectView* p = icons() ? icons()->inspectViewIfBuilt() : nullptr;
        return p ? p->inspectTableView() : nullptr;
    }
    // Started with the time bar, "kept.txt" and "picked.txt" placed, nothing selected, an hour
    // later; answers picked.txt's Object.
    KELI* placeTwoAndWaitAnHour()
    {
        startWithTheBar();
        addHomeFiles({QStringLiteral("kept.txt"), QStringLiteral("picked.txt")}, 1.5);
        ZEVItemView* v = viewTitled(QStringLiteral("picked.txt"));
        if (HasFatalFailure() || !v)
            return nullptr;
        space()->selections().deselectAllIcons();
        advance(3600.0);
        return v->item();
    }
    // The Icons panel opened from its menu and the Object's row clicked, as a person picks it.
    bool pickInIconsPanel(KELI* item)
    {
        openInspectorFromMenu(2000003);
        ZEVTableView* table = iconTable();
        const int row = table ? rowOfItem(table, item) : -1;
        if (row < 0)
            return false;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->tableModel()->index(row, 5)).center());
        pump();
        return true;
    }
};

// An Object picked in the Icons panel, then left behind by the Search cursor: Edit > Delete and
// Object > Remove are one command, offered alike, and the one chosen removes its icon.
TEST_F(MenuTargets, DeleteAndRemoveAgreeOnAnObjectTheSearchCursorLeftBehind)
{
    KELI* picked = placeTwoAndWaitAnHour();
    ASSERT_NE(picked, nullptr);
    const KELId id = picked->idInt();

    ASSERT_TRUE(pickInIconsPanel(picked));
    ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{picked});

    // Two hours back, before the Object was added: the Search desk does not show it.
    searchAt(space()->nowCurseur()->now() - 7200.0);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ASSERT_FALSE(space()->selections().selectedIconItems().empty()) << "the pick was dropped";

    const auto [removeOffered, removeText] = seen(KELMainMenu::kMenuObject, 13);
    const bool deleteOffered = offered(KELMainMenu::kMenuEdit, 112);
    EXPECT_EQ(removeOffered, deleteOffered) << "Remove reads \"" << removeText.toStdString() << "\"";
    ASSERT_TRUE(deleteOffered) << "the Object picked is the selection the command takes";
    EXPECT_EQ(removeText, QStringLiteral("Remove 1 Object"));

    chooseMenuItem(KELMainMenu::kMenuEdit, 112);
    advance(1.0);
    EXPECT_EQ(liveLinksAround(id, KELRELATION_ICON_VIEWER, true), 0) << "its icon is still in the store";
    EXPECT_EQ(sound.beeps, 0);
}

// The same with the Search cursor gone back first and the row picked afterwards.
TEST_F(MenuTargets, DeleteAndRemoveAgreeOnARowPickedOffTheDesk)
{
    KELI* picked = placeTwoAndWaitAnHour();
    ASSERT_NE(picked, nullptr);
    const KELId id = picked->idInt();
    searchAt(space()->nowCurseur()->now() - 7200.0);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());

    ASSERT_TRUE(pickInIconsPanel(picked));
    const auto [removeOffered, removeText] = seen(KELMainMenu::kMenuObject, 13);
    const bool deleteOffered = offered(KELMainMenu::kMenuEdit, 112);
    EXPECT_EQ(removeOffered, deleteOffered) << "Remove reads \"" << removeText.toStdString() << "\" with "
                                            << space()->selections().selectedIconItems().size() << " selected";
    chooseMenuItem(KELMainMenu::kMenuEdit, 112);
    advance(1.0);
    EXPECT_EQ(liveLinksAround(id, KELRELATION_ICON_VIEWER, true), 0) << "its icon is still in the store";
    EXPECT_EQ(sound.beeps, 0);
}

// Select All on a desk with nothing on it is not offered and its key says so; with Objects it
// takes them all.
TEST_F(MenuTargets, SelectAllIsOfferedOnlyWithSomethingToSelect)
{
    startWithTheBar();
    ASSERT_TRUE(nowDesk()->itemViewSet().empty());
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 103)) << "Select All on an empty desk";
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(sound.beeps, 1) << "Ctrl+A on an empty desk gave no sign";

    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    space()->selections().deselectAllIcons();
    pump();
    EXPECT_TRUE(offered(KELMainMenu::kMenuEdit, 103));
    chooseMenuItem(KELMainMenu::kMenuEdit, 103);
    advance(0.5);
    EXPECT_EQ(space()->selections().selectedIconItems().size(), 2u);
    EXPECT_EQ(sound.beeps, 1);
}

// A list holding the keys takes Select All from the desk: offered while it has rows to select,
// not while it is empty.
TEST_F(MenuTargets, SelectAllWithAListHoldingTheKeysFollowsItsRows)
{
    startWithTheBar();
    openInspectorFromMenu(2000003);
    ZEVTableView* table = iconTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->viewport()->rect().center());
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == table; })) << "the click left the keys elsewhere";
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 103)) << "Select All offered for an empty list";

    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ASSERT_TRUE(pumpUntil([&] { return table->model()->rowCount() == 2; }));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->viewport()->rect().bottomRight() - QPoint(4, 4));
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == table; }));
    EXPECT_TRUE(offered(KELMainMenu::kMenuEdit, 103)) << "Select All refused for a list with rows";
}

// The Object menu's items each read their own text: Add (the panel with the keys, else the
// desk) is not mistaken for Add Documents to the desk, which always opens the desk's panel.
TEST_F(MenuTargets, TheObjectMenusItemsEachReadTheirOwnText)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt")});
    QMenu* object = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    std::set<QString> texts;
    for (QAction* a : object->actions()) {
        if (!a->isSeparator() && a->isVisible()) {
            EXPECT_TRUE(texts.insert(a->text()).second) << "twice: " << a->text().toStdString();
        }
    }
    object->close();
    pump();
}

// On an empty desk the Object menu offered Send to Back and Front and Previous and Next in the
// List, which then only beeped. Each is offered once it has something to act on and then acts;
// the keys of the items an opening took away still act on what the desk shows later.
TEST_F(MenuTargets, TheObjectMenuOffersStackingAndStepsOnlyWithSomethingToActOn)
{
    startWithTheBar();
    ASSERT_TRUE(nowDesk()->itemViewSet().empty());
    const QString back = QStringLiteral("Send to Back"), ahead = QStringLiteral("Send to Front");
    const QString previous = QStringLiteral("Previous in the List"), next = QStringLiteral("Next in the List");
    for (const QString& title : {back, ahead, previous, next})
        EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuObject, title)) << title.toStdString() << " on an empty desk";
    EXPECT_EQ(toolbarStepsOffered(), std::make_pair(false, false)) << "the toolbar's steps on an empty desk";

    addHomeFiles({QStringLiteral("low.txt"), QStringLiteral("high.txt")}, 1.5);
    ZEVItemView* low = viewTitled(QStringLiteral("low.txt"));
    ZEVItemView* high = viewTitled(QStringLiteral("high.txt"));
    ASSERT_TRUE(low && high);
    clickPicture(low);
    ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{low->item()});
    // B, typed over the picked Object after the menu judged the desk empty.
    key(Qt::Key_B);
    advance(0.5);
    EXPECT_LT(z(low), z(high)) << "Send to Back's key did nothing";
    EXPECT_TRUE(offeredTitled(KELMainMenu::kMenuObject, back));
    chooseMenuItemTitled(KELMainMenu::kMenuObject, ahead);
    advance(0.5);
    EXPECT_GT(z(low), z(high)) << "Send to Front did nothing";

    // At Now the two placings lie behind: nothing later to step to.
    advance(60.0);
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuObject, next)) << "Next in the List offered at Now";
    EXPECT_EQ(toolbarStepsOffered(), std::make_pair(true, false));
    const KELDate now = space()->nowCurseur()->now();
    chooseMenuItemTitled(KELMainMenu::kMenuObject, previous);
    advance(1.5);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur()) << "Previous in the List did not step";
    const KELDate stepped = space()->searchCurseur()->now();
    EXPECT_LT(stepped, now - 30.0);
    chooseMenuItemTitled(KELMainMenu::kMenuObject, next);
    advance(1.5);
    EXPECT_GT(space()->actifCurseur()->now(), stepped) << "Next in the List did not step";
    EXPECT_EQ(sound.beeps, 0);
}

// Several Objects sent to the front together all come above the others, each group keeping the
// order it had among itself, as when they were sent one after the other from the lowest.
TEST_F(MenuTargets, SendToFrontLiftsTheSelectedAboveTheRestInTheirOrder)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt"),
                  QStringLiteral("e.txt")},
                 1.5);
    std::vector<ZEVItemView*> views;
    for (const char* title : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        views.push_back(viewTitled(QString::fromLatin1(title)));
    ASSERT_EQ(std::count(views.begin(), views.end(), nullptr), 0);
    auto byZ = [&] {
        std::vector<ZEVItemView*> order = views;
        std::stable_sort(order.begin(), order.end(), [](ZEVItemView* a, ZEVItemView* b) { return z(a) < z(b); });
        return order;
    };
    // The lowest and the middle one picked (a click would lift them): neither is on top.
    const std::vector<ZEVItemView*> before = byZ();
    space()->selections().selectIconForItem(before[0]->item());
    space()->selections().multiSelectIconForItem(before[2]->item());
    advance(0.5);
    const std::vector<KELI*> picked = space()->selections().selectedIconItems();
    ASSERT_EQ(picked.size(), 2u);
    ASSERT_EQ(byZ(), before);
    std::vector<ZEVItemView*> expected;
    for (bool selected : {false, true})
        for (ZEVItemView* v : before)
            if ((std::find(picked.begin(), picked.end(), v->item()) != picked.end()) == selected)
                expected.push_back(v);
    ASSERT_NE(before, expected) << "the picked ones already lie on top";

    chooseMenuItemTitled(KELMainMenu::kMenuObject, QStringLiteral("Send to Front"));
    advance(0.5);
    EXPECT_EQ(byZ(), expected);
}

// A file opened or pasted once any icon had been brought forward entered the desk at the bottom of
// the pile, under every icon restacked before it: opened and selected, it lay hidden under the icon
// already at its place. It comes on top of the desk.
TEST_F(MenuTargets, AFileOpenedOrPastedAfterIconsWereBroughtForwardComesOnTop)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("low.txt"), QStringLiteral("high.txt")}, 1.5);
    ZEVItemView* low = viewTitled(QStringLiteral("low.txt"));
    ZEVItemView* high = viewTitled(QStringLiteral("high.txt"));
    ASSERT_TRUE(low && high);
    clickPicture(low);
    chooseMenuItemTitled(KELMainMenu::kMenuObject, QStringLiteral("Send to Front"));
    advance(0.5);
    ASSERT_TRUE(high->stacksBelow(*low));

    // Opened as a second start gives files, then pasted.
    for (const QString& name :
         {QStringLiteral("opened.txt"), QStringLiteral("again.txt"), QStringLiteral("pasted.txt")}) {
        if (name == QStringLiteral("pasted.txt")) {
            QFile file(home + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("pasted") > 0);
            file.close();
            auto files = std::make_unique<QMimeData>();
            files->setUrls({QUrl::fromLocalFile(file.fileName())});
            QGuiApplication::clipboard()->setMimeData(files.release());
            QCursor::setPos(canvas()->mapToGlobal(QPoint(400, 300)));
            key(Qt::Key_V, Qt::ControlModifier);
            advance(1.5);
        } else {
            addHomeFiles({name}, 1.5);
        }
        ZEVItemView* opened = viewTitled(name);
        ASSERT_TRUE(opened);
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet()) {
            auto* other = dynamic_cast<ZEVItemView*>(v);
            if (other && other != opened) {
                EXPECT_TRUE(other->stacksBelow(*opened))
                    << name.toStdString() << " lies under " << other->itemTitle().toStdString();
            }
        }
    }
}

// With nothing selected, the Swap items of the Edit and View menus, the View menu's Show Titles
// and Show Animation, and the Spaces menu's steps through the Channel only beeped: each is
// offered when it would change something, and then changes it.
TEST_F(MenuTargets, SwapsTheViewOptionsAndTheSpaceStepsAreOfferedOnlyWhenTheyWouldAct)
{
    startWithTheBar();
    ASSERT_TRUE(nowDesk()->itemViewSet().empty());
    const std::vector<std::pair<int, long>> swaps = {
        {KELMainMenu::kMenuEdit, 105}, {KELMainMenu::kMenuEdit, 110},    {KELMainMenu::kMenuView, 52},
        {KELMainMenu::kMenuView, 56},  {KELMainMenu::kMenuSpaces, 5740}, {KELMainMenu::kMenuSpaces, 5743}};
    for (const auto& [menuTag, tag] : swaps)
        EXPECT_FALSE(offered(menuTag, tag)) << "item " << tag << " of menu " << menuTag << " on an empty desk";
    for (const char* title : {"Show Titles", "Show Animation"})
        EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuView, QString::fromLatin1(title))) << title;

    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")}, 1.5);
    ZEVItemView* a = viewTitled(QStringLiteral("a.txt"));
    ZEVItemView* b = viewTitled(QStringLiteral("b.txt"));
    ASSERT_TRUE(a && b);
    clickPicture(a);
    advance(60.0);
    // Icons are selected, titles are not; no GIF for Show Animation; the Channel's placings lie
    // behind Now.
    EXPECT_TRUE(offered(KELMainMenu::kMenuEdit, 110));
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 111)) << "Swap Titles with no title selected";
    EXPECT_TRUE(offeredTitled(KELMainMenu::kMenuView, QStringLiteral("Show Titles")));
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuView, QStringLiteral("Show Animation"))) << "no GIF to animate";
    EXPECT_TRUE(offered(KELMainMenu::kMenuSpaces, 5740));
    EXPECT_FALSE(offered(KELMainMenu::kMenuSpaces, 5743)) << "Next Space at Now";

    chooseMenuItem(KELMainMenu::kMenuEdit, 105);
    advance(0.5);
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{b->item()}) << "Swap did not turn over";
    // The pointer off the pictures: Show Titles takes the selection rather than the Object under it.
    QTest::mouseMove(canvas(), QPoint(canvas()->width() - 8, canvas()->height() - 8));
    pump();
    chooseMenuItemTitled(KELMainMenu::kMenuView, QStringLiteral("Show Titles"));
    advance(0.5);
    EXPECT_TRUE(siItemOption(b->item(), ZEVOPTION_SHOW_TITLE));
    EXPECT_FALSE(siItemOption(a->item(), ZEVOPTION_SHOW_TITLE));
    const KELDate now = space()->nowCurseur()->now();
    chooseMenuItem(KELMainMenu::kMenuSpaces, 5740);
    advance(1.5);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur()) << "Previous Space did not step";
    EXPECT_LT(space()->searchCurseur()->now(), now - 30.0);
    EXPECT_EQ(sound.beeps, 0);
}

// At Now, at the Home time, on the Channel's last Space, a step to a later Space only beeped:
// offered from a past moment, it goes on to the later Space.
TEST_F(MenuTargets, TheSpacesMenusStepsToALaterSpaceAreOfferedOnlyWithSomewhereToGo)
{
    startWithTheBar();
    const QString distinct = QStringLiteral("Next Distinct Space"), listed = QStringLiteral("Next Space in the List");
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuSpaces, distinct)) << "at Now";
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuSpaces, listed)) << "at Now";
    // Before the first start: the Channel's first Space, the one of the start ahead.
    const KELDate past = space()->nowCurseur()->now() - 3600.0;
    searchAt(past);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    EXPECT_TRUE(offeredTitled(KELMainMenu::kMenuSpaces, distinct));
    ASSERT_TRUE(offeredTitled(KELMainMenu::kMenuSpaces, listed));
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, listed);
    EXPECT_TRUE(advanceUntil([&] { return space()->actifCurseur()->now() > past + 1800.0; }, 0.1, 3.0))
        << "Next Space in the List did not step";
    EXPECT_EQ(sound.beeps, 0);
}

// The Channels panel's own menus: Next Space at the last Space and the change steps on an empty
// Channel only beeped; from a past moment Next Space goes on to the later Space.
TEST_F(MenuTargets, TheChannelsPanelsStepsAreOfferedOnlyWithSomewhereToGo)
{
    startWithTheBar();
    openInspectorFromMenu(2000194);
    auto* v = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ASSERT_TRUE(v && v->channelView());
    // Its Spaces menu pops under the Previous Space button; (Previous Space, Next Space) offered.
    auto spaceSteps = [&] {
        ZEVButton* b = v->channelView()->btnGotoPreviousSpace();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        pump();
        QMenu* m = v->toolbarMenu(ZEVChannelViewer::ToolbarMenu::Spaces);
        EXPECT_TRUE(m && m->isVisible());
        QAction* next = m ? menuItemTagged(m, 2) : nullptr;
        EXPECT_NE(next, nullptr);
        const bool on = next && next->isEnabled();
        if (m && on) {
            chooseInMenu(m, next);
            advance(2.0);
        } else if (m) {
            m->close();
            pump();
        }
        return on;
    };
    // Its Go menu comes with the right button on a step button.
    ZEVButton* goButton = v->channelView()->btnGotoPrevious();
    QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {},
                      goButton->mapTo(window(), goButton->rect().center()));
    QMenu* go = shownPopupMenu();
    ASSERT_NE(go, nullptr) << "the panel's Go menu did not pop";
    for (long tag : {1L, 2L}) {
        QAction* a = menuItemTagged(go, tag);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString() << " offered on an empty Channel";
    }
    go->close();
    pump();

    EXPECT_FALSE(spaceSteps()) << "Next Space offered at Now";
    const KELDate past = space()->nowCurseur()->now() - 3600.0;
    searchAt(past);
    EXPECT_TRUE(spaceSteps());
    EXPECT_GT(space()->actifCurseur()->now(), past + 1800.0) << "Next Space did not step";
    EXPECT_EQ(sound.beeps, 0);
}

// The Channels panel's Previous Space at the Channel's first Space only beeped: offered while
// there is an earlier Space to land in, it steps there, and once there it is no longer offered.
TEST_F(MenuTargets, TheChannelsPanelsPreviousSpaceIsOfferedOnlyWithAnEarlierSpace)
{
    startWithTheBar();
    openInspectorFromMenu(2000194);
    auto* v = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ASSERT_TRUE(v && v->channelView());
    // The Spaces menu popped under the Previous Space button; Previous Space chosen when offered.
    auto previous = [&] {
        ZEVButton* b = v->channelView()->btnGotoPreviousSpace();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        pump();
        QMenu* m = v->toolbarMenu(ZEVChannelViewer::ToolbarMenu::Spaces);
        EXPECT_TRUE(m && m->isVisible());
        QAction* step = m ? menuItemTagged(m, 1) : nullptr;
        EXPECT_NE(step, nullptr);
        const bool on = step && step->isEnabled();
        if (m && on) {
            chooseInMenu(m, step);
            advance(2.0);
        } else if (m) {
            m->close();
            pump();
        }
        return on;
    };
    const KELDate now = space()->nowCurseur()->now();
    EXPECT_TRUE(previous()) << "the home Channel's Space began before Now";
    EXPECT_LT(space()->actifCurseur()->now(), now - 1800.0) << "Previous Space did not step";
    EXPECT_FALSE(previous()) << "Previous Space offered at the Channel's first Space";
    EXPECT_EQ(sound.beeps, 0);
}

// With a panel holding the keys the Object menu offered Find in Channels and Find Text in
// Channels though nothing was selected for them to look for; they take the desk's selection.
TEST_F(MenuTargets, TheFindsInTheChannelsAreOfferedOnlyWithASelectionWhoeverHoldsTheKeys)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt")}, 1.5);
    space()->selections().deselectAllIcons();
    openInspectorFromMenu(2000005);
    auto* files = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName("ZEVFileViewer"));
    ZEVInspectView* panel = files ? files->inspectViewIfBuilt() : nullptr;
    ASSERT_NE(panel, nullptr);
    ZEVTableView* table = panel->inspectTableView();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->viewport()->rect().center());
    ASSERT_TRUE(pumpUntil([&] { return files->siFirstResponder(); })) << "the panel did not take the keys";
    for (long tag : {36L, 37L})
        EXPECT_FALSE(offered(KELMainMenu::kMenuObject, tag)) << tag << " offered with nothing to find";

    ZEVItemView* a = viewTitled(QStringLiteral("a.txt"));
    ASSERT_NE(a, nullptr);
    clickPicture(a);
    ASSERT_FALSE(space()->selections().selectedIconItems().empty());
    for (long tag : {36L, 37L})
        EXPECT_TRUE(offered(KELMainMenu::kMenuObject, tag)) << tag;
    chooseMenuItem(KELMainMenu::kMenuObject, 36);
    advance(1.0);
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{a->item()});
    EXPECT_EQ(sound.beeps, 0);
}

// With one Channel, Channel Up and Down went nowhere: offered once there is another Channel the
// step reaches, and then it reaches it.
TEST_F(MenuTargets, ChannelUpAndDownAreOfferedOnlyTowardAnotherChannel)
{
    startWithTheBar();
    const QString up = QStringLiteral("Channel Up"), down = QStringLiteral("Channel Down");
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuChannels, up)) << "one Channel";
    EXPECT_FALSE(offeredTitled(KELMainMenu::kMenuChannels, down)) << "one Channel";
    const KELId first = space()->currentChannelInt();
    ASSERT_NE(showNewChannel("Second"), nullptr);
    const KELId second = space()->currentChannelInt();
    ASSERT_NE(first, second);
    // One way leads back to the first Channel, the other past the list's end.
    const bool upOffered = offeredTitled(KELMainMenu::kMenuChannels, up);
    ASSERT_NE(upOffered, offeredTitled(KELMainMenu::kMenuChannels, down));
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, upOffered ? up : down);
    EXPECT_TRUE(advanceUntil([&] { return space()->currentChannelInt() == first; }, 0.1, 3.0))
        << "the step did not reach the other Channel";
    EXPECT_EQ(sound.beeps, 0);
}

// Paste with nothing on the clipboard only beeped, and Select Next on an empty desk did nothing:
// each is offered once it has something to take, and then takes it.
TEST_F(MenuTargets, PasteAndSelectNextAreOfferedOnlyWithSomethingToTake)
{
    startWithTheBar();
    QGuiApplication::clipboard()->clear();
    pump();
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 102)) << "Paste offered with an empty clipboard";
    // Nor has Select Next anything to walk to on the empty desk.
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 106));
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 107));
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com/page"));
    pump();
    ASSERT_TRUE(offered(KELMainMenu::kMenuEdit, 102));
    QCursor::setPos(canvas()->mapToGlobal(QPoint(400, 300)));
    chooseMenuItem(KELMainMenu::kMenuEdit, 102);
    advance(1.5);
    EXPECT_FALSE(webObject().empty()) << "nothing was pasted";
    space()->selections().deselectAllIcons();
    ASSERT_TRUE(offered(KELMainMenu::kMenuEdit, 106));
    chooseMenuItem(KELMainMenu::kMenuEdit, 106);
    advance(0.5);
    EXPECT_EQ(space()->selections().selectedIconItems().size(), 1u) << "Select Next took nothing";
    EXPECT_EQ(sound.beeps, 0);
}

// Each View menu Deselect All empties its own mode's selection and leaves the others.
TEST_F(MenuTargets, EachViewMenuDeselectEmptiesOnlyItsOwnModesSelection)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ZEVItemView* a = viewTitled(QStringLiteral("a.txt"));
    ZEVItemView* b = viewTitled(QStringLiteral("b.txt"));
    ASSERT_TRUE(a && b);
    ZEVSelections& sel = space()->selections();
    sel.selectIconForItemSet({a->item()}, nullptr);
    sel.selectTitleForItemSet({b->item()}, nullptr);
    pump();
    ASSERT_EQ(sel.selectedTitleItems().size(), 1u);

    // Icons mode: its item takes the icons only.
    EXPECT_TRUE(offered(KELMainMenu::kMenuView, 51));
    chooseMenuItem(KELMainMenu::kMenuView, 51);
    advance(0.5);
    EXPECT_TRUE(sel.selectedIconItems().empty());
    EXPECT_EQ(sel.selectedTitleItems(), std::vector<KELI*>{b->item()}) << "Deselect All Icons took the titles";
    EXPECT_FALSE(offered(KELMainMenu::kMenuView, 51)) << "offered with no icon selected";

    // Titles mode: its item takes the titles only.
    sel.selectIconForItemSet({a->item()}, nullptr);
    chooseMenuItem(KELMainMenu::kMenuModes, 2);
    advance(0.5);
    EXPECT_TRUE(offered(KELMainMenu::kMenuView, 53));
    chooseMenuItem(KELMainMenu::kMenuView, 53);
    advance(0.5);
    EXPECT_TRUE(sel.selectedTitleItems().empty());
    EXPECT_EQ(sel.selectedIconItems(), std::vector<KELI*>{a->item()}) << "Deselect All Titles took the icons";
    EXPECT_EQ(sound.beeps, 0);
}

// The time box holding the keys takes Edit > Select All, Copy, Cut and Paste as it takes their
// keys: the desk's selected Object stays where it is.
TEST_F(MenuTargets, TheEditItemsReachTheTimeBoxHoldingTheKeys)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ZEVItemView* a = viewTitled(QStringLiteral("a.txt"));
    ASSERT_NE(a, nullptr);
    KELI* o = a->item();
    ZEVSelections& sel = space()->selections();
    sel.selectIconForItemSet({o}, nullptr);
    pump();

    // The Search cursor's box, which takes the keys.
    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ZEVRulerDatePicker* hour = bar()->nowHourPicker();
    ASSERT_NE(hour, nullptr);
    click(hour, QPoint(4, hour->height() / 2));
    ASSERT_EQ(window()->focusWidget(), hour);
    const QString shown = hour->text();
    ASSERT_FALSE(shown.isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("nothing yet"));

    chooseMenuItem(KELMainMenu::kMenuEdit, 103);
    advance(0.2);
    EXPECT_EQ(sel.selectedIconItems(), std::vector<KELI*>{o}) << "Select All took the desk";
    chooseMenuItem(KELMainMenu::kMenuEdit, 101);
    advance(0.2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown) << "Copy missed the box";

    QGuiApplication::clipboard()->setText(QStringLiteral("nothing yet"));
    chooseMenuItem(KELMainMenu::kMenuEdit, 100);
    advance(0.2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown) << "Cut missed the box";
    EXPECT_TRUE(onNowDesk(o)) << "Cut took the selected Object off the desk";
    EXPECT_EQ(liveLinksAround(o->idInt(), KELRELATION_ICON_VIEWER, true), 1);

    // What was cut pasted back: the box shows it again.
    ASSERT_EQ(window()->focusWidget(), hour);
    chooseMenuItem(KELMainMenu::kMenuEdit, 102);
    advance(0.2);
    EXPECT_EQ(hour->text(), shown);
    EXPECT_EQ(nowDesk()->itemViewSet().size(), 2u) << "Paste put Objects on the desk";
}

} // namespace
} // namespace e2e
