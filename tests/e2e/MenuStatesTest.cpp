// The menus' items as a person meets them in the running program: what each reads and whether it
// is offered, checked as the menus open from the menu bar, an inspector panel, an Object, a link
// line and the toolbar; an item offered does something or says it cannot, and its key, typed
// while its menu is closed, does what the item would do then. The Edit menu's text commands take
// the text being typed, as their keys do.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/images/ZEVBackView.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemConnexion.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerPresetButton.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVStampClass.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceParts.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <map>

namespace e2e {
namespace {

// The inspector panels and their own menus, as a person pops them.
class WithPanelMenus : public E2EClosingPopups<E2EWithSound<RecordingSound>> {
protected:
    ZEVInspectViewer* panel(const char* kind) const
    {
        return dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(kind));
    }
    ZEVTableView* tableOf(const char* kind) const
    {
        ZEVInspectView* v = panel(kind) ? panel(kind)->inspectViewIfBuilt() : nullptr;
        return v ? v->inspectTableView() : nullptr;
    }
    // The panel's own menu, popped by a right click on its bar through the window; nullptr (and a
    // failure) when another or none popped.
    QMenu* panelMenu(const char* kind)
    {
        ZEVInspectView* p = panel(kind) ? panel(kind)->inspectViewIfBuilt() : nullptr;
        if (!p) {
            ADD_FAILURE() << "no panel " << kind;
            return nullptr;
        }
        const QPoint onBar(p->width() / 2, p->height() - 20 - 4);
        QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, p->mapTo(window(), onBar));
        QMenu* m = shownPopupMenu();
        if (!m || m != p->inspectViewMenu()) {
            ADD_FAILURE() << "the panel's menu did not pop in " << kind;
            if (m)
                m->close();
            return nullptr;
        }
        return m;
    }
};

class MenuStates : public WithPanelMenus {
protected:
    // Whether the item of that tag is offered as the menu bar's menu opens; the menu is closed again.
    bool offered(int menuTag, long itemTag)
    {
        QMenu* m = openMenu(menuTag);
        QAction* a = m ? menuItemTagged(m, itemTag) : nullptr;
        const bool on = a && a->isEnabled();
        if (m)
            m->close();
        pump();
        return on;
    }
    // The panel's own menu, popped as a person pops it: (title, offered) of its items by tag; the
    // menu is closed again.
    std::map<long, std::pair<QString, bool>> panelMenuItems(const char* kind)
    {
        std::map<long, std::pair<QString, bool>> out;
        QMenu* m = panelMenu(kind);
        if (!m)
            return out;
        offeredByTitle.clear();
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->isVisible()) {
                out[a->property("tag").toLongLong()] = {a->text(), a->isEnabled()};
                offeredByTitle[a->text()] = a->isEnabled();
            }
        m->close();
        pump();
        return out;
    }
    // A click on an Object's picture, with the keys held.
    void clickObject(const QString& title, Qt::KeyboardModifiers keys = {})
    {
        ZEVItemView* v = viewTitled(title);
        ASSERT_NE(v, nullptr) << title.toStdString();
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        QTest::mouseClick(canvas(), Qt::LeftButton, keys, view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
        advance(0.5);
    }
    // What the last panel menu offered, by title.
    std::map<QString, bool> offeredByTitle;
    // A preset button held until it saves the Now cursor's present.
    void savePreset(int n)
    {
        ZEVRulerPresetButton* b = bar()->presetButtons()[std::size_t(n - 1)];
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        advance(1.4);
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        pump();
    }
    // The Now cursor's past widened by an hour, away from every preset.
    void widenNowsPast()
    {
        ASSERT_TRUE(ruler()->userInitieDeplacementCurseur());
        ruler()->setCurseurEnDeplacement(space()->nowCurseur());
        ruler()->userPlaceContexteIn(-3600);
        ruler()->userTermineDeplacementCurseur();
        pump();
    }
};

TEST_F(MenuStates, APresetsKeyCallsThePresetSavedSinceTheTimeMenuShowedItEmpty)
{
    startWithTheBar();
    EXPECT_FALSE(offered(KELMainMenu::kMenuTime, 2000011)) << "an empty preset is not offered";

    savePreset(3);
    auto* presets = dynamic_cast<ZEVStampClass*>(ruler()->stampClass());
    ASSERT_TRUE(presets && presets->stateOfNowPresetWithStampInt(2000011) == 1);
    KELIContexte* now = space()->nowCurseur()->contexte();
    const double saved = now->offsetIn();
    widenNowsPast();
    ASSERT_NEAR(now->offsetIn(), saved - 3600, 1);

    // Its key, with the menu closed, calls it as the item would.
    window()->activateWindow();
    key(Qt::Key_3, Qt::ControlModifier);
    advance(2.0);
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_NEAR(now->offsetIn(), saved, 0.01) << "the preset was not called";
    EXPECT_TRUE(offered(KELMainMenu::kMenuTime, 2000011));

    // The key of a preset still empty beeps and moves nothing.
    widenNowsPast();
    const double wide = now->offsetIn();
    key(Qt::Key_4, Qt::ControlModifier);
    advance(2.0);
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_NEAR(now->offsetIn(), wide, 0.01);
}

TEST_F(MenuStates, APanelsOwnMenuOffersTheFileCommandsOnlyForObjectsTheyTake)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // Nothing selected on the desk, nor so in the Icons panel.
    const QPoint empty(canvas()->width() / 2, canvas()->height() - 40);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, empty);
    pump();
    openInspectorFromMenu(2000003);
    ZEVTableView* icons = tableOf("ZEVIconViewer");
    ASSERT_TRUE(icons && icons->numberOfRows() == 2);

    // Move To… would ask where to move no Object; the moves into the store ask nothing.
    auto shown = panelMenuItems("ZEVIconViewer");
    for (long tag : {21L, 20L, 23L, 22L, 25L, 24L, 60L}) {
        ASSERT_EQ(shown.count(tag), 1u) << tag;
        EXPECT_FALSE(shown[tag].second) << shown[tag].first.toStdString() << " offered with nothing to take";
    }
    for (long tag : {20L, 22L, 24L})
        EXPECT_FALSE(shown[tag].first.endsWith(QStringLiteral("\u2026"))) << shown[tag].first.toStdString();
    // The edit commands press the panel's buttons, all off with nothing selected.
    for (const char* title : {"Recall", "Retain", "Release", "Forget"})
        EXPECT_FALSE(offeredByTitle[QString::fromLatin1(title)]) << title << " offered with nothing to take";

    // One row chosen: the commands that take it are offered and say so, as the menu bar's do.
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, icons->visualRect(icons->tableModel()->index(0, 5)).center());
    pump();
    shown = panelMenuItems("ZEVIconViewer");
    EXPECT_EQ(shown[21], std::make_pair(QStringLiteral("Move 1 Object to\u2026"), true));
    EXPECT_EQ(shown[20], std::make_pair(QStringLiteral("Move 1 Object in Tallomer"), true));
    EXPECT_EQ(shown[23], std::make_pair(QStringLiteral("Copy 1 Object to\u2026"), true));
    EXPECT_TRUE(shown[60].second) << "Show Original of the one file";
    // Its icon lies on the Now desk: it can be released or forgotten, not recalled or retained.
    advance(0.5);
    shown = panelMenuItems("ZEVIconViewer");
    EXPECT_TRUE(offeredByTitle[QStringLiteral("Release")]);
    EXPECT_TRUE(offeredByTitle[QStringLiteral("Forget")]);
    EXPECT_FALSE(offeredByTitle[QStringLiteral("Recall")]);
    EXPECT_FALSE(offeredByTitle[QStringLiteral("Retain")]);

    // A Channel is never moved, copied or shown in the file manager: the Channels panel's menu
    // offers none of these.
    openInspectorFromMenu(2000194);
    shown = panelMenuItems("ZEVChannelViewer");
    for (long tag : {21L, 20L, 23L, 22L, 60L}) {
        ASSERT_EQ(shown.count(tag), 1u) << tag;
        EXPECT_FALSE(shown[tag].second) << shown[tag].first.toStdString() << " offered for a Channel";
    }
}

TEST_F(MenuStates, OnlyWhatAsksForMoreEndsWithAnEllipsis)
{
    startWithTheBar();
    // The moves, copies and duplicates into the store ask nothing; those to a folder ask where.
    openInspectorFromMenu(2000194);
    QMenu* object = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    QAction* handle = menuItemTagged(object, 4333);
    ASSERT_TRUE(handle && handle->menu());
    for (QAction* a : handle->menu()->actions()) {
        const long tag = a->property("tag").toLongLong();
        if (a->isSeparator() || !a->isVisible() || tag == 60)
            continue;
        const bool asks = tag == 21 || tag == 23 || tag == 25;
        EXPECT_EQ(a->text().endsWith(QStringLiteral("\u2026")), asks) << a->text().toStdString();
    }
    object->close();
    pump();

    // The Images panel's buttons open the New Channel and New Space panels, which ask for names.
    openInspectorFromMenu(2000007);
    auto* images = panel("ZEVBackViewer");
    auto* view = images ? dynamic_cast<ZEVBackView*>(images->inspectViewIfBuilt()) : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->btnSetAsNewChannel()->text().toStdString(), "New Channel\u2026");
    EXPECT_EQ(view->btnSetAsDesktopWallpaper()->text().toStdString(), "New Space\u2026");
}

TEST_F(MenuStates, CloseAllsKeyBeepsWithNoInspectorOpenAndClosesThemOtherwise)
{
    startWithTheBar();
    EXPECT_FALSE(offered(KELMainMenu::kMenuInspectors, 50)) << "no inspector to close";
    window()->activateWindow();
    key(Qt::Key_0);
    pump();
    EXPECT_EQ(sound.beeps, 1) << "the key of Close All did nothing without a word";

    openInspectorFromMenu(2000005);
    ASSERT_TRUE(panel("ZEVFileViewer") && panel("ZEVFileViewer")->siShowInspectView());
    EXPECT_TRUE(offered(KELMainMenu::kMenuInspectors, 50));
    window()->activateWindow();
    key(Qt::Key_0);
    advance(1.0);
    EXPECT_FALSE(panel("ZEVFileViewer")->siShowInspectView());
    EXPECT_EQ(sound.beeps, 1);
}

TEST_F(MenuStates, TheObjectMenusFilterMarksTheSelectedNodesInLinkModeAndItsKeyBeepsWithNothingToMark)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    chooseMenuItem(KELMainMenu::kMenuModes, 4);
    advance(1.0);
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_TRUE(front && front->frontMode() == ZEVFrontModeLinks);
    clickObject(QStringLiteral("a.txt"));
    clickObject(QStringLiteral("b.txt"), Qt::ControlModifier);
    ZEVSelections& s = space()->selections();
    ASSERT_EQ(s.selectedNodeItemSet().size(), 2u);
    ASSERT_TRUE(s.selectedFilterItems().empty());

    // Offered for the two nodes, it marks them both as filters; offered again, it clears them.
    QMenu* object = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    QAction* filter = menuItemTagged(object, 7);
    ASSERT_TRUE(filter && filter->isEnabled());
    EXPECT_EQ(filter->text().toStdString(), "Filter 2 Nodes");
    object->close();
    pump();
    chooseMenuItem(KELMainMenu::kMenuObject, 7);
    advance(0.5);
    EXPECT_EQ(s.selectedFilterItems().size(), 2u) << "the item did nothing";
    chooseMenuItem(KELMainMenu::kMenuObject, 7);
    advance(0.5);
    EXPECT_TRUE(s.selectedFilterItems().empty());
    EXPECT_EQ(sound.beeps, 0);

    // No node and no filter: the menu shows it off, and its key says there is nothing to mark.
    chooseMenuItem(KELMainMenu::kMenuModes, 1);
    advance(1.0);
    const QPoint empty(canvas()->width() / 2, canvas()->height() - 40);
    QTest::mouseMove(canvas(), empty);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, empty);
    advance(0.5);
    ASSERT_TRUE(s.selectedIconItems().empty());
    EXPECT_FALSE(offered(KELMainMenu::kMenuObject, 7));
    window()->activateWindow();
    key(Qt::Key_F);
    pump();
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_TRUE(s.selectedFilterItems().empty());
}

// In Link mode a panel's Open, Filter and Remove take the selected nodes it lists. Two Objects
// linked on the desk and not listed in the Files panel: its menus offered "Open 2 Nodes",
// "Filter 2 Nodes" and "Remove 2 File Objects", counted from the desk's link, which then did
// nothing.
TEST_F(MenuStates, InLinkModeAPanelsMenusCountOnlyTheNodesItLists)
{
    startWithTheBar();
    const LinkedPair pair = addLinkedPairShowingLines();
    ASSERT_TRUE(pair.anchor && pair.mover);
    chooseMenuItem(KELMainMenu::kMenuModes, 4);
    advance(1.0);
    window()->activateWindow();
    key(Qt::Key_A, Qt::ControlModifier);
    advance(0.5);
    ASSERT_EQ(space()->selections().selectedLinks().size(), 1u);
    openInspectorFromMenu(KELENTITY_FILE_VIEWER);
    ZEVTableView* files = tableOf("ZEVFileViewer");
    ASSERT_TRUE(files && files->numberOfRows() == 0);

    // Its Entity button's menu, popped by a click, and the menu bar's Object menu, the panel in
    // front: (text, offered) of Open, Filter and Remove.
    using Item = std::pair<std::string, bool>;
    const auto items = [](QMenu* m) {
        std::map<long, Item> out;
        for (long tag : {1L, 7L, 13L})
            if (QAction* a = menuItemTagged(m, tag))
                out[tag] = {a->text().toStdString(), a->isEnabled()};
        m->close();
        return out;
    };
    const std::map<long, Item> none = {
        {1, {"Open (no Node)", false}}, {7, {"Filter (no Node)", false}}, {13, {"Remove File Objects", false}}};
    ZEVButton* entity = panel("ZEVFileViewer")->inspectViewIfBuilt()->btnEntity();
    QTest::mousePress(entity, Qt::LeftButton, {}, entity->rect().center());
    advance(0.05);
    QTest::mouseRelease(entity, Qt::LeftButton, {}, entity->rect().center());
    QMenu* own = shownPopupMenu();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(items(own), none);
    pump();
    QMenu* object = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(items(object), none);
    pump();
}

TEST_F(MenuStates, OneCommandGoesByOneNameInEveryMenu)
{
    startWithTheBar();
    // The Channels menu's Copy Moment and the Object's own copy of its moment are one command.
    QString copyMoment;
    QMenu* channels = openMenu(KELMainMenu::kMenuChannels);
    ASSERT_NE(channels, nullptr);
    for (QAction* a : channels->actions())
        if (a->property("action").toString() == QStringLiteral("menuCopyZevTime:"))
            copyMoment = a->text();
    channels->close();
    pump();
    ASSERT_FALSE(copyMoment.isEmpty());
    addHomeFiles({QStringLiteral("a.txt")});
    ZEVItemView* v = viewTitled(QStringLiteral("a.txt"));
    ASSERT_NE(v, nullptr);
    auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
    QTest::mouseClick(canvas(), Qt::RightButton, {}, view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
    QMenu* object = shownPopupMenu();
    ASSERT_NE(object, nullptr);
    QStringList titles;
    for (QAction* a : object->actions())
        titles << a->text();
    object->close();
    pump();
    EXPECT_TRUE(titles.contains(copyMoment)) << titles.join(" | ").toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Copy Place"))) << "that is the Spaces menu's other command";

    // The toolbar's go-to menu names the go-to panel as the Time menu does.
    QMenu* time = openMenu(KELMainMenu::kMenuTime);
    ASSERT_NE(time, nullptr);
    const QString goTo = menuItemTagged(time, 26)->text();
    time->close();
    pump();
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ZEVButton* b = front ? front->toolbar()->button(QStringLiteral("btnGoToPanel")) : nullptr;
    ASSERT_TRUE(b && b->isVisible());
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    advance(0.05);
    QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
    QMenu* m = shownPopupMenu();
    ASSERT_NE(m, nullptr);
    const QString shown = menuItemTagged(m, 0) ? menuItemTagged(m, 0)->text() : QString();
    m->close();
    pump();
    EXPECT_EQ(shown.toStdString(), goTo.toStdString());
}

TEST_F(MenuStates, ALinkLinesMenuOffersRetainAndForgetAsTheLinksPanelDoesForTheLink)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt")});
    const std::vector<ZEVItemViewForDesks*> views =
        viewsTitled({QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt")});
    ASSERT_EQ(views.size(), 3u);
    ZEVItemViewer* iv = space()->itemViewerForCurseur(space()->nowCurseur());
    iv->userRecallLinkWithItem(views[0]->item(), views[2]->item());
    advance(1.0);
    ASSERT_EQ(iv->connexionCount(), 1u);
    space()->setSiShowLinksForAllObjects(true);
    ZEVItemConnexion* line = *iv->connexionsExistantes().begin();
    canvas()->repaint();
    ASSERT_TRUE(line->siDisplayed());
    // A point of the line near one end, away from the Object between the two.
    const QPointF a = line->dragSrcPointWithRadiusCorrection(), b = line->dragDstPointWithRadiusCorrection();
    const QPointF onLine = a + (b - a) * 0.1;
    ASSERT_FALSE(views[1]->imageFrame().contains(onLine));
    // The line's menu, right-clicked as a person does: (offered) of its edit items by tag.
    const auto lineMenu = [this, onLine] {
        std::map<long, bool> out;
        QTest::mouseClick(canvas(), Qt::RightButton, {}, QPoint(int(onLine.x()), int(canvas()->height() - onLine.y())));
        QMenu* m = shownPopupMenu();
        if (!m) {
            ADD_FAILURE() << "the line's menu did not pop";
            return out;
        }
        for (QAction* act : m->actions())
            if (act->isVisible() && !act->isSeparator())
                out[act->property("tag").toLongLong()] = act->isEnabled();
        m->close();
        pump();
        return out;
    };

    // Present at the Now cursor: it can be released or forgotten; Retain and Recall have nothing
    // to keep or bring back.
    std::map<long, bool> offered = lineMenu();
    EXPECT_TRUE(offered[2]) << "Release";
    EXPECT_TRUE(offered[3]) << "Forget";
    EXPECT_FALSE(offered[4]) << "Recall";
    EXPECT_FALSE(offered[5]) << "Retain of a link that is present";

    // Released a while ago, it still shows: Forget would take back nothing, Retain keeps it.
    iv->userReleaseLinkWithItem(views[0]->item(), views[2]->item());
    advance(2.0);
    canvas()->repaint();
    ASSERT_TRUE(line->siDisplayed());
    ASSERT_FALSE(line->siActif());
    offered = lineMenu();
    EXPECT_FALSE(offered[2]) << "Release";
    EXPECT_FALSE(offered[3]) << "Forget of a link that is not present";
    EXPECT_TRUE(offered[4]) << "Recall";
    EXPECT_TRUE(offered[5]) << "Retain";
}

TEST_F(MenuStates, GetInfoInLinkModeWithNoLinkSelectedSaysThereIsNothingToShow)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    chooseMenuItem(KELMainMenu::kMenuModes, 4);
    advance(1.0);
    clickObject(QStringLiteral("a.txt"));
    clickObject(QStringLiteral("b.txt"), Qt::ControlModifier);
    ASSERT_EQ(space()->selections().selectedNodeItemSet().size(), 2u);
    ASSERT_TRUE(space()->selections().selectedLinks().empty());
    // Offered while the nodes show; it shows the Objects of the selected links, of which there
    // are none.
    ASSERT_TRUE(offered(KELMainMenu::kMenuObject, 522));
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    advance(0.5);
    EXPECT_EQ(sound.beeps, 1) << "Get Info did nothing without a word";
}

TEST_F(MenuStates, DeselectAllIsOfferedOnlyWithSomethingToDeselect)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() / 2, canvas()->height() - 40));
    advance(0.5);
    ASSERT_TRUE(space()->selections().selectedIconItems().empty());

    // Nothing selected: it would do nothing, as the toolbar's Deselect All says.
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 104)) << "Deselect All with nothing selected";
    EXPECT_FALSE(offered(KELMainMenu::kMenuView, 51)) << "Deselect All Icons with no icon selected";

    ZEVItemView* a = viewTitled(QStringLiteral("a.txt"));
    ASSERT_NE(a, nullptr);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onScreen(a->itemImageView()->sceneBoundingRect()));
    advance(0.5);
    ASSERT_EQ(space()->selections().selectedIconItems().size(), 1u);
    EXPECT_TRUE(offered(KELMainMenu::kMenuEdit, 104));
    EXPECT_TRUE(offered(KELMainMenu::kMenuView, 51));

    // Offered, it acts.
    chooseMenuItem(KELMainMenu::kMenuEdit, 104);
    EXPECT_TRUE(space()->selections().selectedIconItems().empty());
    EXPECT_EQ(sound.beeps, 0);
}

// Clean All waits for an Object on the Now desk, also once the open Spaces menu's preview of an
// earlier Space has come back to Now: it then offered to release the Objects of an empty desk.
TEST_F(MenuStates, CleanAllStaysWithheldOverAnEmptyDeskWhenTheSpacesPreviewComesBackToNow)
{
    start();
    ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());
    QMenu* m = openMenu(KELMainMenu::kMenuSpaces);
    ASSERT_NE(m, nullptr);
    QAction* cleanAll = itemTitled(m, QStringLiteral("Clean All"));
    ASSERT_NE(cleanAll, nullptr);
    EXPECT_FALSE(cleanAll->isEnabled()) << "at the opening, over the empty desk";
    QAction* earlier = nullptr;
    for (QAction* a : m->actions())
        if (a->property("ZEVSpacesMenuAction").isValid() && !a->text().startsWith(QStringLiteral("Now")))
            earlier = a;
    ASSERT_NE(earlier, nullptr) << "the Channel's first Space is listed";
    QTest::mouseMove(m, m->actionGeometry(earlier).center());
    advance(1.0);
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur()) << "the earlier Space previewed";
    // The pointer leaves the items: the desk goes back to Now.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m, &leave);
    advance(1.0);
    ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());
    EXPECT_FALSE(cleanAll->isEnabled()) << "back at Now, over the same empty desk";
    m->close();
    pump();

    // With an Object on the desk the return to Now offers it again.
    addHomeFiles({QStringLiteral("a.txt")});
    advance(0.5);
    m = openMenu(KELMainMenu::kMenuSpaces);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(cleanAll->isEnabled());
    QTest::mouseMove(m, m->actionGeometry(earlier).center());
    advance(1.0);
    QApplication::sendEvent(m, &leave);
    advance(1.0);
    ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());
    EXPECT_TRUE(cleanAll->isEnabled());
    m->close();
    pump();
}

// Open With is offered for the Objects the Object menu acts on; with none its submenu held the
// disabled "<None>" alone.
TEST_F(MenuStates, OpenWithIsOfferedOnlyWithAnObjectToOpen)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt")});
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() / 2, canvas()->height() - 40));
    advance(0.5);
    ASSERT_TRUE(space()->selections().selectedIconItems().empty());
    const auto openWithOffered = [this] {
        QMenu* m = openMenu(KELMainMenu::kMenuObject);
        QAction* a = m ? itemTitled(m, QStringLiteral("Open With")) : nullptr;
        const bool offered = a && a->isEnabled();
        if (m)
            m->close();
        pump();
        return offered;
    };
    EXPECT_FALSE(openWithOffered()) << "nothing selected";

    ZEVItemView* a = viewTitled(QStringLiteral("a.txt"));
    ASSERT_NE(a, nullptr);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onScreen(a->itemImageView()->sceneBoundingRect()));
    advance(0.5);
    ASSERT_EQ(space()->selections().selectedIconItems().size(), 1u);
    EXPECT_TRUE(openWithOffered()) << "a.txt selected";
}

TEST_F(MenuStates, TheEditMenusCutCopyAndPasteTakeTheTitleBeingEditedAsTheirKeysDo)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("a.txt")});
    ZEVItemView* v = viewTitled(QStringLiteral("a.txt"));
    ASSERT_NE(v, nullptr);
    QLineEdit* editor = openTitleEditor(v);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->selectedText(), QStringLiteral("a.txt"));

    // Opening a menu leaves the title open, and the Object menu says so.
    QMenu* object = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    QAction* editTitle = adapter()->mainMenu()->outlet("_menuObjectOptionEditTitle");
    ASSERT_NE(editTitle, nullptr);
    EXPECT_TRUE(editTitle->isChecked()) << "Edit Title is not ticked while the title is edited";
    object->close();
    pump();
    ASSERT_EQ(v->titleEditor(), editor) << "opening a menu ended the title's edit";

    // Edit > Cut takes the text, not the Object.
    chooseMenuItem(KELMainMenu::kMenuEdit, 100);
    advance(0.5);
    ASSERT_EQ(v->titleEditor(), editor);
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a.txt"));
    EXPECT_NE(viewTitled(QStringLiteral("a.txt")), nullptr);

    // Paste and Copy go to the text too; Return keeps it.
    editor->setText(QStringLiteral("b"));
    editor->end(false);
    chooseMenuItem(KELMainMenu::kMenuEdit, 102);
    advance(0.5);
    ASSERT_EQ(v->titleEditor(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("ba.txt"));
    chooseMenuItem(KELMainMenu::kMenuEdit, 103);
    chooseMenuItem(KELMainMenu::kMenuEdit, 101);
    advance(0.5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ba.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    advance(0.5);
    EXPECT_EQ(v->titleEditor(), nullptr);
    EXPECT_EQ(v->itemTitle(), QStringLiteral("ba.txt"));
    EXPECT_EQ(sound.beeps, 0);
}

} // namespace
} // namespace e2e

// Menu items a person is offered only where they would act: a panel's own menu offers Recall Now
// as the Edit menu and the rows' menus do (away from Now, for Objects absent there), and Edit >
// Delete is offered exactly when Object > Remove is, the two being one command.
namespace e2e {
namespace {

class ItemsOffered : public WithPanelMenus {
protected:
    // Whether the panel's menu shows Recall Now, and offers it; the menu is closed again.
    std::pair<bool, bool> recallNowInPanelMenu(const char* kind)
    {
        QMenu* m = panelMenu(kind);
        QAction* a = m ? menuItemTagged(m, 6) : nullptr;
        EXPECT_TRUE(!m || a) << "no Recall Now in the menu of " << kind;
        const std::pair<bool, bool> out{a && a->isVisible(), a && a->isVisible() && a->isEnabled()};
        if (m)
            m->close();
        pump();
        return out;
    }
    // The row menu of the row listing the Object, popped by a right click on its title.
    QMenu* rowMenu(ZEVTableView* t, KELI* o)
    {
        const int row = rowOfItem(t, o);
        EXPECT_GE(row, 0) << "the Object is not listed";
        if (row < 0)
            return nullptr;
        return rightClickIn(t, t->visualRect(t->tableModel()->index(row, 5)).center());
    }
    // The Files presence of an Object on the current Channel over [in, out), through the engine.
    void presence(KELI* item, KELDate in, KELDate out)
    {
        KELI* canal = space()->channelForIdentityInt(space()->currentChannelInt());
        ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_FILE_VIEWER, canal, item, in, out, space()->nowCurseur()),
                  nullptr);
    }
    void clickRow(ZEVTableView* t, KELI* o)
    {
        const int row = rowOfItem(t, o);
        ASSERT_GE(row, 0);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->tableModel()->index(row, 5)).center());
        pump();
    }
    // Whether the menu bar's item is offered as its menu opens; the menu is closed again.
    bool offered(int menuTag, long itemTag)
    {
        QMenu* m = openMenu(menuTag);
        QAction* a = m ? menuItemTagged(m, itemTag) : nullptr;
        const bool on = a && a->isVisible() && a->isEnabled();
        if (m)
            m->close();
        pump();
        return on;
    }
};

// One file listed in the Files panel now, another listed last week only. The panel's own menu
// and the rows' menus offer Recall Now only with the Search cursor active and for a file absent
// at Now, as the Edit menu does; chosen there, it lists the file again at Now.
TEST_F(ItemsOffered, APanelsMenuOffersRecallNowOnlyAwayFromNowForFilesAbsentThere)
{
    startWithTheBar();
    const std::vector<KELI*> items = placeHomeFiles({"here.txt", "gone.txt"});
    ASSERT_EQ(items.size(), 2u);
    KELI* here = items[0];
    KELI* gone = items[1];
    const KELDate now = space()->nowCurseur()->now();
    presence(here, now - 7 * kJour, KELDateOuverte);
    presence(gone, now - 7 * kJour, now - kJour);
    advance(1.0);
    openInspectorFromMenu(kFiles);
    ZEVTableView* files = tableOf("ZEVFileViewer");
    ASSERT_NE(files, nullptr);
    ASSERT_GE(rowOfItem(files, here), 0);
    ASSERT_EQ(rowOfItem(files, gone), -1) << "gone is not listed at Now";

    // At Now, nothing selected: there is no Now apart from where the panel stands.
    EXPECT_FALSE(recallNowInPanelMenu("ZEVFileViewer").first) << "shown at Now with nothing selected";
    QMenu* m = rowMenu(files, here);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(menuItemTagged(m, ZEVRowTagRecallNow)->isVisible()) << "the row's, at Now";
    m->close();
    pump();
    // Nor with the listed file selected.
    clickRow(files, here);
    EXPECT_FALSE(recallNowInPanelMenu("ZEVFileViewer").first) << "shown at Now for a file listed there";

    // Three days back both are listed; nothing selected, still nothing to recall at Now.
    space()->selections().deselectAllIcons();
    advance(0.5);
    moveSearchTo(now - 3 * kJour);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    files = tableOf("ZEVFileViewer");
    ASSERT_GE(rowOfItem(files, gone), 0);
    EXPECT_FALSE(recallNowInPanelMenu("ZEVFileViewer").first) << "shown at the Search cursor with nothing selected";
    // The rows' menus: gone may come back at Now, here is there already.
    m = rowMenu(files, gone);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(menuItemTagged(m, ZEVRowTagRecallNow)->isVisible());
    m->close();
    pump();
    m = rowMenu(files, here);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(menuItemTagged(m, ZEVRowTagRecallNow)->isVisible());
    m->close();
    pump();

    // here selected: listed at Now, nothing for Recall Now to do.
    clickRow(files, here);
    EXPECT_FALSE(recallNowInPanelMenu("ZEVFileViewer").first) << "shown for a file listed at Now";
    // gone selected: offered, and chosen it lists gone at Now again.
    clickRow(files, gone);
    EXPECT_EQ(recallNowInPanelMenu("ZEVFileViewer"), std::make_pair(true, true));
    m = panelMenu("ZEVFileViewer");
    ASSERT_NE(m, nullptr);
    const int before = liveLinksAround(gone->idInt(), KELRELATION_FILE_VIEWER, true);
    chooseInMenu(m, menuItemTagged(m, 6));
    advance(1.0);
    EXPECT_EQ(liveLinksAround(gone->idInt(), KELRELATION_FILE_VIEWER, true), before + 1);
    const KELDate t = space()->nowCurseur()->now();
    const Rows legos = linksAround(gone->idInt(), KELRELATION_FILE_VIEWER, true);
    int atNow = 0;
    for (std::size_t r = 0; r < legos.size(); ++r)
        atNow += std::stod(legos.at(r, 1)) <= t && std::stod(legos.at(r, 2)) > t ? 1 : 0;
    EXPECT_EQ(atNow, 1) << "gone is not listed at Now";
    EXPECT_EQ(sound.beeps, 0);
}

// The Images, Contacts and Icons panels' own menus, at Now with nothing selected, keep Recall Now
// out of sight as the Edit menu does.
TEST_F(ItemsOffered, EveryPanelsMenuHidesRecallNowAtNow)
{
    startWithTheBar();
    placeHomeFiles({"a.txt"});
    space()->selections().deselectAllIcons();
    advance(0.5);
    ASSERT_FALSE(offered(KELMainMenu::kMenuEdit, 6)) << "the Edit menu's, the menu compared";
    const std::pair<KELId, const char*> kinds[] = {{kImages, "ZEVBackViewer"},
                                                   {kContacts, "ZEVPersonViewer"},
                                                   {kIcons, "ZEVIconViewer"}};
    for (const auto& [kind, viewer] : kinds) {
        openInspectorFromMenu(kind);
        const auto [shown, enabled] = recallNowInPanelMenu(viewer);
        EXPECT_FALSE(shown) << viewer;
        EXPECT_FALSE(enabled) << viewer;
    }
}

// Edit > Delete and Object > Remove send one command: with nothing selected neither is offered
// (Delete used to be, and only beeped); with an Object selected both are, and Delete removes it.
TEST_F(ItemsOffered, DeleteIsOfferedExactlyWhenRemoveIs)
{
    startWithTheBar();
    const std::vector<KELI*> items = placeHomeFiles({"a.txt", "b.txt"});
    ASSERT_EQ(items.size(), 2u);
    space()->selections().deselectAllIcons();
    advance(0.5);
    ASSERT_TRUE(space()->selections().selectedIconItems().empty());
    EXPECT_FALSE(offered(KELMainMenu::kMenuObject, 13));
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 112)) << "Delete offered with nothing to delete";

    space()->selections().selectIconForItemSet({items[0]}, nullptr);
    advance(0.5);
    EXPECT_TRUE(offered(KELMainMenu::kMenuObject, 13));
    ASSERT_TRUE(offered(KELMainMenu::kMenuEdit, 112));
    chooseMenuItem(KELMainMenu::kMenuEdit, 112);
    advance(1.0);
    EXPECT_EQ(liveLinksAround(items[0]->idInt(), KELRELATION_ICON_VIEWER, true), 0);
    EXPECT_EQ(liveLinksAround(items[1]->idInt(), KELRELATION_ICON_VIEWER, true), 1);
    EXPECT_EQ(sound.beeps, 0);

    // In Link mode they take the selected links: none selected, neither offered.
    space()->frontViewer()->menuModeLink();
    advance(0.5);
    EXPECT_EQ(offered(KELMainMenu::kMenuObject, 13), offered(KELMainMenu::kMenuEdit, 112));
    EXPECT_FALSE(offered(KELMainMenu::kMenuEdit, 112));
}

// The two agree in the other states a person meets: many selected; the Search cursor far back on
// an empty desk; the Search cursor where an Object removed at Now still lies, selected there; and
// an inspector panel in front, before and after a row of it is selected.
TEST_F(ItemsOffered, DeleteAndRemoveAgreeAtSearchWithManySelectedAndWithAPanelInFront)
{
    startWithTheBar();
    const std::vector<KELI*> items = placeHomeFiles({"a.txt", "b.txt", "gone.txt"});
    ASSERT_EQ(items.size(), 3u);
    const auto both = [this] {
        const bool remove = offered(KELMainMenu::kMenuObject, 13);
        const bool del = offered(KELMainMenu::kMenuEdit, 112);
        EXPECT_EQ(remove, del) << "Object > Remove and Edit > Delete disagree";
        return remove && del;
    };
    space()->selections().selectIconForItemSet({items[0], items[1]}, nullptr);
    advance(0.5);
    EXPECT_TRUE(both()) << "two selected at Now";

    // gone.txt removed at Now, a while after it was placed.
    advance(60.0);
    const KELDate placed = space()->nowCurseur()->now() - 30;
    space()->selections().selectIconForItemSet({items[2]}, nullptr);
    advance(0.5);
    chooseMenuItem(KELMainMenu::kMenuEdit, 112);
    advance(1.0);
    ASSERT_EQ(liveLinksAround(items[2]->idInt(), KELRELATION_ICON_VIEWER, true), 0);
    EXPECT_FALSE(both()) << "the removed Object was the only one selected";

    // A year back the desk is empty.
    moveSearchTo(placed - 365 * kJour);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    EXPECT_FALSE(both()) << "the Search cursor on an empty desk";
    chooseMenuItem(KELMainMenu::kMenuEdit, 6);
    advance(1.0);
    // Where gone.txt still lies, selected there: absent at Now, but the Search desk's to remove.
    moveSearchTo(placed);
    space()->selections().selectIconForItemSet({items[2]}, nullptr);
    advance(0.5);
    ASSERT_FALSE(space()->selections().selectedIconItems().empty());
    EXPECT_TRUE(both()) << "an Object selected at the Search cursor";
    space()->selections().deselectAllIcons();
    advance(0.5);
    EXPECT_FALSE(both()) << "nothing selected at the Search cursor";
    chooseMenuItem(KELMainMenu::kMenuEdit, 6);
    advance(1.0);

    // The Files panel in front: its own selection decides.
    const KELDate now = space()->nowCurseur()->now();
    presence(items[0], now - 7 * kJour, KELDateOuverte);
    advance(1.0);
    openInspectorFromMenu(kFiles);
    ZEVTableView* files = tableOf("ZEVFileViewer");
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(panel("ZEVFileViewer")->siFirstResponder());
    EXPECT_FALSE(both()) << "no row selected in the panel in front";
    clickRow(files, items[0]);
    EXPECT_TRUE(both()) << "a row selected in the panel in front";
    EXPECT_EQ(sound.beeps, 0);
}

} // namespace
} // namespace e2e
