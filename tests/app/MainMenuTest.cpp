// The main menu: commands reach their receivers with their arguments and delays, items are
// disabled exactly while no receiver carries their command out, the Object menu's options show
// three states, keys by physical key give way on a second use, plain keys stay with text fields,
// and the Spaces, Channels and History previews come back when the pointer leaves or the menu
// closes without a choice.

#include "app/menu/KELMainMenu.h"
#include "runtime/Scheduler.h"
#include "space/ZEVMenuPreview.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tallomer;

// One command as a receiver saw it: the argument's fields copied out, plus the virtual clock time
// at which it ran. Tests can then check what reached the receiver and when.
struct Call {
    std::string command;
    KELMenuArgument::Kind kind;
    qint64 value;
    KELICurseur* curseur;
    std::vector<KELI*> items;
    bool flag;
    // Read from the ManualScheduler inside performCommand. Delays are checked as the difference
    // from a now() read just before the perform, because the clock starts at 1000.0 rather than
    // zero.
    double at;
};

// A receiver that claims only the commands in its handled set. Every Recorder of the fixture
// appends to the same calls vector, so a test sees the order of calls across all receivers in one
// list.
class Recorder : public KELMenuContextReceiver {
public:
    Recorder(std::vector<Call>& calls, const ManualScheduler& sched, std::set<std::string> handled)
        : calls_(calls), sched_(sched), handled_(std::move(handled))
    {
    }
    // The menu's enabling follows this answer. The front's set lacks the cut command, so Cut stays
    // off while Copy and Paste turn on.
    bool handlesCommand(std::string_view c) override { return handled_.count(std::string(c)) != 0; }
    void performCommand(std::string_view c, const KELMenuArgument& a) override
    {
        calls_.push_back({std::string(c), a.kind, a.value, a.curseur, a.items, a.flag, sched_.now()});
    }
    // The inspector tests fill these two sets. An id in shown but not in focused is the case the
    // menu marks as mixed.
    bool isShowedEntityWithInt(KELId id) override { return shown.count(id) != 0; }
    bool isFocusedEntityWithInt(KELId id) override { return focused.count(id) != 0; }
    std::set<KELId> shown, focused;

private:
    std::vector<Call>& calls_;
    const ManualScheduler& sched_;
    std::set<std::string> handled_;
};

// Logs each preview callback as a string so tests can compare exact sequences. Callbacks that only
// report state return the public fields instead of logging.
class RecordingPreview final : public ZEVMenuPreviewTarget {
public:
    bool siSearchActif() override { return search; }
    void entrerLaSaisie() override {}
    void storeSearchDate() override { log.push_back("storeSearchDate"); }
    KELId currentChannelInt() override { return channel; }
    // Each pass re-reads the action at startIndex before inserting. The second Space therefore
    // lands before the first: with startIndex 12, "Space 1" is at 12 and "Space 0" at 13. If
    // startIndex is past the end, value() gives a null action and insertAction appends.
    void fillSpaces(QMenu* menu, int startIndex, long) override
    {
        for (int k = 0; k < 2; ++k) {
            auto* a = new QAction(QStringLiteral("Space %1").arg(k), menu);
            // The data holds the Space's tag, so highlighting Space 1 logs "gotoSpace 1".
            a->setData(qlonglong(k));
            a->setProperty("ZEVSpacesMenuAction", 0);
            menu->insertAction(menu->actions().value(startIndex), a);
        }
    }
    // Logs "replacing" before filling the Spaces the same way, so the CleanSpaces test can see
    // that its opening goes through the replace path.
    void fillReplaceSpaces(QMenu* menu, int startIndex, long maxPrev) override
    {
        log.push_back("replacing");
        fillSpaces(menu, startIndex, maxPrev);
    }
    // Appends two Channels and ignores the index and the flag. The first id equals the default
    // current channel, so a return to it shows up in the log as "gotoChannel 2000018".
    void fillChannels(QMenu* menu, int, bool) override
    {
        for (KELId id : {2000018, 100000123}) {
            auto* a = menu->addAction(QString::number(id));
            a->setData(qlonglong(id));
            a->setProperty("userGotoChannel", true);
        }
    }
    void fillHistory(QMenu*, int, unsigned) override { log.push_back("fillHistory"); }
    void gotoSpace(long tag) override { log.push_back("gotoSpace " + std::to_string(tag)); }
    void gotoChannel(long id) override { log.push_back("gotoChannel " + std::to_string(id)); }
    // A scan away from the list logs "scann out" without a tag; otherwise the tag is logged.
    void scannHistory(long tag, bool out) override
    {
        log.push_back(out ? std::string("scann out") : "scann " + std::to_string(tag));
    }
    void historyDidClose() override { log.push_back("historyDidClose"); }
    void homeHighlighted() override { log.push_back("home"); }
    void setSpaceBrowsing(bool b) override { log.push_back(b ? "spaces on" : "spaces off"); }
    void setChannelBrowsing(bool b) override { log.push_back(b ? "channels on" : "channels off"); }
    void setGotoOff() override { log.push_back("gotoOff"); }
    // Returns the log and leaves it empty, so each check sees only the callbacks made since the
    // previous take().
    std::vector<std::string> take() { return std::exchange(log, {}); }
    bool search = false;
    // The current channel is what Channels previews go back to when the pointer leaves or the menu
    // closes without a choice.
    KELId channel = 2000018;
    std::vector<std::string> log;
};

// Distinct addresses that the tests only compare by identity and never dereference. They show
// which cursor or which items the menu passed in a command's argument.
KELICurseur* const kNow = reinterpret_cast<KELICurseur*>(0x10);
KELICurseur* const kSearch = reinterpret_cast<KELICurseur*>(0x20);
KELICurseur* const kTimeline = reinterpret_cast<KELICurseur*>(0x30);
KELI* const kA = reinterpret_cast<KELI*>(0x100);
KELI* const kB = reinterpret_cast<KELI*>(0x200);

// Answers every hub query from a public field or a fixed value. A test sets fields before make(),
// or before updateEnabling or menuWillOpen, and then observes the menu's items.
class FakeHub final : public KELMenuHub {
public:
    // A kind with no entry yields nullptr. That is the "no receiver" case, which keeps that
    // receiver's items disabled.
    KELMenuReceiver* receiver(KELMenuReceiverKind kind) override
    {
        const auto it = receivers.find(kind);
        return it == receivers.end() ? nullptr : it->second;
    }
    KELMenuContextReceiver* contextViewer() override { return context; }
    ZEVMenuPreviewTarget& previewTarget() override { return preview; }
    KELICurseur* actifCurseur() override { return actif; }
    KELICurseur* nowCurseur() override { return kNow; }
    KELICurseur* searchCurseur() override { return kSearch; }
    KELICurseur* tlCurseur() override { return kTimeline; }
    int frontMode() override { return mode; }
    void menuBarWillTakeKeys() override {}
    QString nameForFrontMode(int) override { return {}; }
    KELId homeChannelInt() override { return 2000018; }
    KELId zevFolderChannelInt() override { return 2000018; }
    std::vector<KELI*> selectedItemsForCurrentChannel() override { return {kA, kB}; }
    // The single item's address encodes the mode as 0x1000 + m, so mode 2 yields 0x1002. The copy
    // test then checks that each call carried its own mode's selection.
    std::vector<KELI*> selectionForFrontMode(int m) override
    {
        return {reinterpret_cast<KELI*>(0x1000 + m)};
    }
    std::vector<ZEVItemOption> visibleItemOptions() override { return options; }
    bool isTitleEditing() override { return editing; }
    bool siNowItemExiste() override { return true; }
    bool siSelectionExiste() override { return false; }
    bool siSelectAllOffered() override { return selectAllOffered; }
    bool siPasteOffered() override { return pasteOffered; }
    bool siSelectNextOffered() override { return selectNextOffered; }
    QString nowBackImageName() override { return QStringLiteral("Grey"); }
    QIcon nowBackThumbnail(QAction*) override { return {}; }
    bool siRulerButton() override { return false; }
    bool siShowCalandar() override { return false; }
    bool siShowGoTo() override { return false; }
    bool siTimebarClosed() override { return true; }
    bool siTlineClosed() override { return false; }
    bool siTracksClosed() override { return true; }
    bool siToolbarClosed() override { return true; }
    bool siFullScreen() override { return false; }
    bool siFullWindow() override { return false; }
    bool siFrontSpace() override { return false; }
    bool siShowDesktop() override { return true; }
    bool siPresetWithStampInt(KELId) override { return false; }
    QString presetNameWithStampInt(KELId) override { return {}; }
    QIcon presetImageWithStampInt(KELId) override { return {}; }
    int presetStateWithStampInt(KELId) override { return 0; }
    void fillOpenWith(QMenu*) override {}
    void majImageForEditionMenu(QMenu*) override {}
    void updateMenuObject(QMenu*) override {}
    bool siRemoveOffered() override { return removeOffered; }
    bool siStackOffered() override { return stackOffered; }
    bool siAnimateOffered() override { return animateOffered; }
    // A same-space step answers from previousOffered or nextOffered depending on direction; any
    // other step answers spaceStepOffered. The Object menu's Previous and Next in the List can
    // therefore be set apart.
    bool siStepOffered(bool previous, bool sameSpace) override
    {
        return sameSpace ? (previous ? previousOffered : nextOffered) : spaceStepOffered;
    }
    bool siNextSpaceOffered() override { return nextSpaceOffered; }
    bool siPreviousSpaceOffered() override { return previousSpaceOffered; }
    bool siChannelStepOffered(bool) override { return true; }
    bool siHistoryStepOffered(bool) override { return true; }
    // With the default set, every swap variant is offered. The Edit test narrows it to {0}, which
    // enables only Swap Icons (tag 110).
    bool siSwapOffered(int m) override { return swapOffered.count(m) != 0; }
    bool updateMenuEdit(QMenu*) override { return false; }
    void updateMenuMacForCurrentMode() override {}

    std::map<KELMenuReceiverKind, KELMenuReceiver*> receivers;
    KELMenuContextReceiver* context = nullptr;
    RecordingPreview preview;
    // The zoom test sets this to the Search cursor before make(), to see zooms below tag 301 act
    // on it.
    KELICurseur* actif = kNow;
    int mode = 0;
    std::vector<ZEVItemOption> options;
    bool editing = false;
    bool selectAllOffered = true;
    bool pasteOffered = true;
    bool selectNextOffered = true;
    bool removeOffered = true;
    bool stackOffered = true;
    bool previousOffered = true;
    bool nextOffered = true;
    bool animateOffered = true;
    bool spaceStepOffered = true;
    bool nextSpaceOffered = true;
    bool previousSpaceOffered = true;
    // Covers modes -1 to 3, so no Swap item is withheld unless a test narrows the set.
    std::set<int> swapOffered{-1, 0, 1, 2, 3};
};

// Installs the ManualScheduler as the shared scheduler, so the menu's delayed performs and preview
// resets run only when a test advances the clock or runs it until idle.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scheduler::setShared(&sched);
        window.setLayout(new QVBoxLayout);
        // The window gets a layout holding one child widget, so a test can add a text field and
        // move focus away from it again.
        window.layout()->addWidget(new QWidget(&window));
    }
    void TearDown() override
    {
        // The menu is destroyed while the scheduler it may have queued work on is still shared.
        // Only then is the shared pointer cleared.
        menu.reset();
        Scheduler::setShared(nullptr);
    }
    // Builds the menu from the hub's state at that moment. Receivers, the active cursor and the
    // mode must be set before this call, or pushed later through updateEnabling or menuWillOpen.
    void make()
    {
        menu = std::make_unique<KELMainMenu>(&window, hub);
    }
    QAction* at(int m, long tag) { return menu->item(m, tag); }

    // The virtual clock starts at 1000.0 seconds and moves only by advance() or runUntilIdle().
    ManualScheduler sched{1000.0};
    std::vector<Call> calls;
    // Each Recorder claims its own commands. All of them record into the same calls vector, which
    // keeps one global order.
    Recorder front{calls, sched, {"userCopy", "userPaste", "userSelectAll"}};
    Recorder ruler{calls, sched, {"userZoomThisDayWithCurseur", "userZoomPrev6MonthsWithCurseur"}};
    Recorder space{calls, sched, {"copyZevpUrlForItems", "setHomeChannelInt"}};
    Recorder channel{calls, sched, {"menuInspectAdd", "userSpaceAdd", "menuPreviousSpace", "userSpaceRename"}};
    Recorder context{calls, sched, {"ouvrirEntityWithInt", "fermerEntityWithInt", "userCloseAllEntities"}};
    Recorder application{calls, sched, {"menuHelpShowUserGuide"}};
    FakeHub hub;
    QWidget window;
    std::unique_ptr<KELMainMenu> menu;
};

TEST_F(MainMenu, ItemsAreDisabledExactlyWhileNoReceiverCarriesTheirCommandOut)
{
    // Built with no receivers and no context viewer, so the first check sees every receiver-bound
    // item off.
    make();
    // No front layer at all: its edit items are off; the application's own Hide Others and Add
    // Person never come on.
    EXPECT_FALSE(at(KELMainMenu::kMenuEdit, 101)->isEnabled());
    hub.receivers[KELMenuReceiverKind::Front] = &front;
    hub.receivers[KELMenuReceiverKind::Application] = &application;
    // The enabling computed in make() does not follow later hub changes by itself, so it is
    // recomputed here after the receivers are added.
    menu->updateEnabling();
    EXPECT_TRUE(at(KELMainMenu::kMenuEdit, 101)->isEnabled());
    EXPECT_TRUE(at(KELMainMenu::kMenuEdit, 102)->isEnabled());
    EXPECT_FALSE(at(KELMainMenu::kMenuEdit, 100)->isEnabled()) << "the front does not cut";
    EXPECT_FALSE(at(KELMainMenu::kMenuObject, 35)->isEnabled()) << "Add Person";
    EXPECT_FALSE(at(KELMainMenu::kMenuView, 5733)->isEnabled()) << "Show Desktop hides the others";
    EXPECT_TRUE(at(KELMainMenu::kMenuHelp, 0)->isEnabled());
    // The Channels inspector's commands need the toggle bar as well.
    hub.receivers[KELMenuReceiverKind::Channel] = &channel;
    // The Channels inspector's command needs both the Channel receiver and the context viewer. It
    // becomes routable only once hub.context is set.
    EXPECT_FALSE(menu->routable("menuChannelAdd:"));
    hub.context = &context;
    EXPECT_TRUE(menu->routable("menuChannelAdd:"));
    // Stays unroutable even with both in place, although the channel Recorder claims
    // userSpaceRename.
    EXPECT_FALSE(menu->routable("menuChannelRename:"));
    // A disabled item's command never runs.
    menu->perform("cut:", at(KELMainMenu::kMenuEdit, 100));
    menu->perform("menuAddPerson:", nullptr);
    EXPECT_TRUE(calls.empty());
    at(KELMainMenu::kMenuEdit, 101)->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "userCopy");
}

TEST_F(MainMenu, ZoomsActOnTheActiveCursorBelowTag301AndOnTheTimelineFrom301)
{
    hub.receivers[KELMenuReceiverKind::RulerViewer] = &ruler;
    // The active cursor is set before make(), so zooms below tag 301 should carry the Search
    // cursor rather than the Now cursor.
    hub.actif = kSearch;
    make();
    QAction* around = nullptr;
    QAction* ofRuler = nullptr;
    // Items are found by their text in the two zoom submenus; the submenu with tag 300 also tags
    // its items 300.
    for (QAction* a : menu->menuWithTag(300)->actions())
        if (a->text() == "This Day")
            around = a;
    for (QAction* a : menu->menuWithTag(301)->actions())
        if (a->text() == "Previous Six Months")
            ofRuler = a;
    ASSERT_TRUE(around && ofRuler);
    EXPECT_EQ(around->property("tag").toInt(), 300);
    around->trigger();
    ofRuler->trigger();
    // Tag 11 of the Time menu, below 301, zooms around the active cursor too.
    at(KELMainMenu::kMenuTime, 11)->setEnabled(true);
    menu->perform("menuZoomThisDay:", at(KELMainMenu::kMenuTime, 11));
    // Three calls in order. The tag-300 zoom and the tag-11 zoom get kSearch; the tag-301 zoom
    // gets the timeline cursor.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].command, "userZoomThisDayWithCurseur");
    EXPECT_EQ(calls[0].curseur, kSearch);
    EXPECT_EQ(calls[1].command, "userZoomPrev6MonthsWithCurseur");
    EXPECT_EQ(calls[1].curseur, kTimeline);
    EXPECT_EQ(calls[2].curseur, kSearch);
    // Zooms the ruler viewer does not carry out stay disabled.
    EXPECT_FALSE(menu->routable("menuZoomThisYear:"));
}

TEST_F(MainMenu, ChannelCommandsOpenTheInspectorFirstAndWaitOnTheVirtualClock)
{
    hub.receivers[KELMenuReceiverKind::Channel] = &channel;
    hub.context = &context;
    make();
    // Delays are measured from here, because the clock did not start at zero.
    const double t0 = sched.now();
    // Not shown: opened, then the command 0.7 s later.
    menu->perform("menuChannelAdd:", nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "ouvrirEntityWithInt");
    EXPECT_EQ(calls[0].value, 2000194);
    // 0.69 s is not enough. 0.71 s in total is, and the call is stamped exactly t0 + 0.7, so the
    // scheduler runs a task at its due time rather than at the end of the advance.
    sched.advance(0.69);
    EXPECT_EQ(calls.size(), 1u);
    sched.advance(0.02);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].command, "menuInspectAdd");
    // The delayed command reaches the Channel receiver with an argument of the Application kind.
    EXPECT_EQ(calls[1].kind, KELMenuArgument::Kind::Application);
    EXPECT_NEAR(calls[1].at - t0, 0.7, 1e-9);
    calls.clear();
    // Shown: no opening, still a delayed perform, on the next turn.
    context.shown = {2000194};
    menu->perform("menuChannelAdd:", nullptr);
    EXPECT_TRUE(calls.empty());
    sched.runUntilIdle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "menuInspectAdd");
    calls.clear();
    // New Space always opens the inspector; 0.1 s when it was shown.
    const double t1 = sched.now();
    // Unlike Add, New Space opens the inspector even while it is shown. Its command follows 0.1 s
    // later, inside the 0.2 s advance.
    menu->perform("menuSpaceNew:", nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "ouvrirEntityWithInt");
    sched.advance(0.2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(calls[1].at - t1, 0.1, 1e-9);
    calls.clear();
    // Clean Previous never opens it: at once when shown, 0.7 s later when not.
    menu->perform("menuSpaceCleanPrevious:", nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "menuPreviousSpace");
    calls.clear();
    context.shown.clear();
    menu->perform("menuSpaceCleanPrevious:", nullptr);
    EXPECT_TRUE(calls.empty());
    sched.advance(0.7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "menuPreviousSpace");
    calls.clear();
    // Rename Space: opened and 0.7 s later; at once when shown.
    menu->perform("menuSpaceRename:", nullptr);
    EXPECT_EQ(calls.size(), 1u);
    sched.advance(0.7);
    EXPECT_EQ(calls.size(), 2u);
    context.shown = {2000194};
    menu->perform("menuSpaceRename:", nullptr);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MainMenu, ThePlaceIsCopiedWithTheSelectionOfTheFrontModeAndTheMomentWithTheChannelsOwn)
{
    hub.receivers[KELMenuReceiverKind::Space] = &space;
    make();
    // Modes 0 through 4 are tried. Mode 4 yields no copy, so only four calls arrive, in mode
    // order, indexed by mode.
    for (int mode = 0; mode <= 4; ++mode) {
        hub.mode = mode;
        menu->perform("menuCopyZevSpace:", nullptr);
    }
    ASSERT_EQ(calls.size(), 4u) << "no copy in mode 4";
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(calls[mode].command, "copyZevpUrlForItems");
        EXPECT_TRUE(calls[mode].flag);
        EXPECT_EQ(calls[mode].items, std::vector<KELI*>{reinterpret_cast<KELI*>(0x1000 + mode)});
    }
    calls.clear();
    // Copying the time sends flag false and the current channel's selection {kA, kB} instead of
    // the front mode's selection.
    menu->perform("menuCopyZevTime:", nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].flag);
    EXPECT_EQ(calls[0].items, (std::vector<KELI*>{kA, kB}));
    calls.clear();
    // The hub answers 2000018 for both the home channel and the folder channel, so this checks the
    // value sent, not which query supplied it.
    menu->perform("menuChannelSetAsHome:", nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, 2000018);
}

TEST_F(MainMenu, AnInspectorItemBringsAShownButUnfocusedInspectorToFocusAndClosesAFocusedOne)
{
    hub.context = &context;
    make();
    QAction* files = at(KELMainMenu::kMenuInspectors, 2000005);
    // The Files inspector is not shown, so the item opens it.
    menu->perform("menuEntityOpen:", files);
    context.shown = {2000005};
    // Shown but unfocused: the item opens it again to bring it to focus, and its state becomes 1.
    // Once the inspector is focused, the item closes it and the state becomes 0.
    menu->perform("menuEntityOpen:", files);
    EXPECT_EQ(files->property("state").toInt(), 1);
    context.focused = {2000005};
    menu->perform("menuEntityOpen:", files);
    EXPECT_EQ(files->property("state").toInt(), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].command, "ouvrirEntityWithInt");
    EXPECT_EQ(calls[1].command, "ouvrirEntityWithInt");
    EXPECT_EQ(calls[2].command, "fermerEntityWithInt");
    EXPECT_EQ(calls[2].value, 2000005);
    // The menu marks the shown but unfocused ones mixed, with a visible mark.
    context.focused.clear();
    // Reopening the menu recomputes the states. Shown but unfocused now reads -1 and carries an
    // icon as the visible mark.
    menu->menuWillOpen(KELMainMenu::kMenuInspectors);
    EXPECT_EQ(files->property("state").toInt(), -1);
    EXPECT_FALSE(files->icon().isNull());
    EXPECT_TRUE(at(KELMainMenu::kMenuInspectors, 50)->isEnabled());
}

TEST(ObjectMenu, OptionItemsShowThreeStatesAndAnimationCountsOnlyTheGifs)
{
    // An empty list sets no option at all.
    EXPECT_FALSE(objectMenuStates({}).any);
    const ZEVItemOption gif = ZEVOPTION_GIF, animated = ZEVOPTION_GIF | ZEVOPTION_ANIMATE;
    // An option on some but not all Objects reads -1, on all reads 1, on none reads 0. QL icon is
    // on two of three, show-title on one of three, open-on-click on none.
    KELObjectMenuStates s = objectMenuStates({ZEVOPTION_QL_ICON, ZEVOPTION_QL_ICON | ZEVOPTION_SHOW_TITLE, animated});
    EXPECT_EQ(s.qlIcon, -1);
    EXPECT_EQ(s.alwaysTitle, -1);
    EXPECT_EQ(s.openOnClick, 0);
    // Three Objects, one an animated GIF: on, and enabled.
    EXPECT_EQ(s.animated, 1);
    EXPECT_TRUE(s.animatedEnabled);
    s = objectMenuStates({ZEVOPTION_OPEN_ON_CLICK, ZEVOPTION_OPEN_ON_CLICK});
    EXPECT_EQ(s.openOnClick, 1);
    EXPECT_FALSE(s.animatedEnabled) << "no GIF among them";
    // One of two GIFs is animated, so -1. In the next list the animated Object is not a GIF, so
    // zero of two GIFs count and the state is 0.
    EXPECT_EQ(objectMenuStates({gif, animated}).animated, -1);
    EXPECT_EQ(objectMenuStates({gif, gif, ZEVOPTION_ANIMATE}).animated, 0) << "an animated non-GIF does not count";
}

TEST_F(MainMenu, TheObjectMenuDisablesItsOptionsWithoutObjectsAndMarksMixedOnes)
{
    hub.receivers[KELMenuReceiverKind::Front] = &front;
    make();
    QAction* ql = menu->outlet("_menuObjectOptionQLIcon");
    QAction* edit = menu->outlet("_menuObjectOptionEditTitle");
    ASSERT_TRUE(ql && edit);
    // With no options listed, the option items are disabled and both read 0.
    menu->menuWillOpen(KELMainMenu::kMenuObject);
    EXPECT_FALSE(ql->isEnabled());
    EXPECT_EQ(ql->property("state").toInt(), 0);
    EXPECT_EQ(edit->property("state").toInt(), 0);
    // Title editing alone turns Edit Title on. QL icon is on one of the two Objects, so it reads
    // -1 with a mark.
    hub.editing = true;
    hub.options = {ZEVOPTION_QL_ICON, 0};
    menu->menuWillOpen(KELMainMenu::kMenuObject);
    EXPECT_EQ(ql->property("state").toInt(), -1);
    EXPECT_FALSE(ql->icon().isNull()) << "the mixed state is marked";
    EXPECT_EQ(edit->property("state").toInt(), 1);
}

// Object > Remove and Edit > Delete send one command: each opening gives both the hub's one
// answer, and neither is offered while no receiver carries the command out.
TEST_F(MainMenu, RemoveAndDeleteTakeTheHubsOneAnswer)
{
    Recorder deleting{calls, sched, {"userDelete"}};
    hub.receivers[KELMenuReceiverKind::Front] = &deleting;
    make();
    QAction* remove = at(KELMainMenu::kMenuObject, 13);
    QAction* del = at(KELMainMenu::kMenuEdit, 112);
    ASSERT_TRUE(remove && del);
    // The pattern false, true, false shows that both items follow each opening and do not keep an
    // earlier answer.
    for (bool offered : {false, true, false}) {
        hub.removeOffered = offered;
        menu->menuWillOpen(KELMainMenu::kMenuObject);
        menu->menuWillOpen(KELMainMenu::kMenuEdit);
        EXPECT_EQ(remove->isEnabled(), offered);
        EXPECT_EQ(del->isEnabled(), offered);
    }
    // With the front receiver gone, the hub's yes no longer enables either item.
    hub.receivers.erase(KELMenuReceiverKind::Front);
    hub.removeOffered = true;
    menu->menuWillOpen(KELMainMenu::kMenuObject);
    menu->menuWillOpen(KELMainMenu::kMenuEdit);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(del->isEnabled());
}

// Send to Back and Front, Previous and Next in the List: offered as the hub answers while the
// Object menu is open, each on its own, and enabled again once it closes so that their keys still
// act on what the desk shows later.
TEST_F(MainMenu, TheObjectMenusStackAndStepItemsFollowTheHubWhileOpenAndComeBackOnClosing)
{
    Recorder moving{calls, sched, {"userSendToBack", "userSendToFront", "menuInspectPrevious", "menuInspectNext"}};
    hub.receivers[KELMenuReceiverKind::Front] = &moving;
    make();
    QAction* back = menu->outlet("_menuObjectSendToBack");
    QAction* front = menu->outlet("_menuObjectSendToFront");
    QAction* previous = at(KELMainMenu::kMenuObject, 5741);
    QAction* next = at(KELMainMenu::kMenuObject, 5742);
    ASSERT_TRUE(back && front && previous && next);
    // Stacking is refused, and only Next is offered. This checks that the step items do not share
    // one answer.
    hub.stackOffered = false;
    hub.previousOffered = false;
    hub.nextOffered = true;
    menu->menuWillOpen(KELMainMenu::kMenuObject);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(front->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // Closing the menu enables all four again, so their keys still work on what the desk shows
    // later.
    menu->menuDidClose(KELMainMenu::kMenuObject);
    for (QAction* a : {back, front, previous, next})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    hub.stackOffered = true;
    hub.previousOffered = true;
    hub.nextOffered = false;
    menu->menuWillOpen(KELMainMenu::kMenuObject);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    // Without a receiver that carries them out, no answer of the hub offers them.
    hub.receivers.erase(KELMenuReceiverKind::Front);
    menu->menuWillOpen(KELMainMenu::kMenuObject);
    menu->menuDidClose(KELMainMenu::kMenuObject);
    for (QAction* a : {back, front, previous, next})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

// The Edit menu's Paste and Swaps follow the hub's answers while it is open, and come back as it
// closes: Ctrl+V after something was copied elsewhere still pastes.
TEST_F(MainMenu, TheEditMenusPasteAndSwapsFollowTheHubWhileOpenAndComeBackOnClosing)
{
    Recorder editing{calls, sched, {"userPaste", "userSwap", "userSwapIcons", "userSwapTitles"}};
    hub.receivers[KELMenuReceiverKind::Front] = &editing;
    make();
    hub.pasteOffered = false;
    // Only variant 0 is offered. While the menu is open this enables Swap Icons alone, and Paste
    // is refused.
    hub.swapOffered = {0};
    menu->menuWillOpen(KELMainMenu::kMenuEdit);
    EXPECT_FALSE(at(KELMainMenu::kMenuEdit, 102)->isEnabled());
    EXPECT_FALSE(at(KELMainMenu::kMenuEdit, 105)->isEnabled()) << "the plain Swap";
    EXPECT_TRUE(at(KELMainMenu::kMenuEdit, 110)->isEnabled()) << "Swap Icons";
    EXPECT_FALSE(at(KELMainMenu::kMenuEdit, 111)->isEnabled()) << "Swap Titles";
    // Closing enables Paste and every Swap again. Triggering Paste then reaches the receiver even
    // though the hub refused it while the menu was open.
    menu->menuDidClose(KELMainMenu::kMenuEdit);
    for (long tag : {102L, 105L, 110L, 111L})
        EXPECT_TRUE(at(KELMainMenu::kMenuEdit, tag)->isEnabled()) << tag;
    at(KELMainMenu::kMenuEdit, 102)->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "userPaste");
    hub.receivers.erase(KELMenuReceiverKind::Front);
}

TEST_F(MainMenu, KeysFollowThePhysicalKeyAndASequenceMetTwiceGivesWayOnTheLaterItem)
{
    make();
    // A layout putting Y on the US Z position (code 6) and the same key on T and Y (codes 17, 16).
    menu->setKeyEquivalents([](int code) -> std::optional<int> {
        switch (code) {
        case 6:
            return Qt::Key_Y;
        case 16:
        case 17:
            return Qt::Key_T;
        case 48:
            return Qt::Key_Tab;
        case 37:
            return Qt::Key_L;
        default:
            return std::nullopt;
        }
    });
    EXPECT_EQ(at(KELMainMenu::kMenuModes, 1)->shortcut(), QKeySequence(Qt::Key_Y));
    EXPECT_EQ(menu->outlet("_menuViewShowTitle")->shortcut(), QKeySequence(Qt::Key_T));
    EXPECT_TRUE(menu->outlet("_menuViewShowAnimation")->shortcut().isEmpty());
    EXPECT_EQ(at(KELMainMenu::kMenuEdit, 106)->shortcut(), QKeySequence(Qt::Key_Tab));
    // In mode 0, the icons item (tag 52) carries L and the titles item (tag 54) has none.
    EXPECT_EQ(at(KELMainMenu::kMenuView, 52)->shortcut(), QKeySequence(Qt::Key_L)) << "icons mode";
    EXPECT_TRUE(at(KELMainMenu::kMenuView, 54)->shortcut().isEmpty());
    // A layout without data keeps the keys.
    menu->setKeyEquivalents([](int) { return std::nullopt; });
    EXPECT_EQ(at(KELMainMenu::kMenuModes, 1)->shortcut(), QKeySequence(Qt::Key_Y));
    // In titles mode the key moves to the titles' item.
    hub.mode = 1;
    menu->updateMenuViewWithFrontMode(1);
    EXPECT_EQ(at(KELMainMenu::kMenuView, 54)->shortcut(), QKeySequence(Qt::Key_L));
    EXPECT_TRUE(at(KELMainMenu::kMenuView, 52)->shortcut().isEmpty());
    EXPECT_FALSE(at(KELMainMenu::kMenuView, 51)->isVisible());
}

TEST_F(MainMenu, APlainKeyItemNeverFiresWhileATextFieldHasTheFocus)
{
    hub.receivers[KELMenuReceiverKind::Front] = &front;
    make();
    QAction* selectAll = at(KELMainMenu::kMenuEdit, 103);
    // A plain key with no modifier, the case that must give way to text fields.
    selectAll->setShortcut(QKeySequence(Qt::Key_A));
    auto* field = new QLineEdit(&window);
    window.layout()->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window is activated and events are processed so that focus really sits in the field
    // before the key is sent.
    window.activateWindow();
    field->setFocus();
    QApplication::processEvents();
    // The key types into the field, and Select All is not performed.
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), "a");
    EXPECT_TRUE(calls.empty());
    // Away from the field the key is the item's.
    window.setFocus();
    field->clearFocus();
    QTest::keyClick(&window, Qt::Key_A);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, "userSelectAll");
}

// ---- previews ----

TEST_F(MainMenu, TheSpacesPreviewComesBackWhenThePointerLeavesAndWhenTheMenuClosesWithoutAChoice)
{
    make();
    RecordingPreview& p = hub.preview;
    ZEVMenuPreview* spaces = menu->preview(KELMainMenu::kMenuSpaces);
    ASSERT_NE(spaces, nullptr);
    QMenu* m = menu->menuWithTag(KELMainMenu::kMenuSpaces);
    // With the Search cursor active, opening stores the search date before browsing starts. The
    // first reset then follows at once.
    p.search = true;
    spaces->willOpen(m);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"storeSearchDate", "spaces on", "gotoOff"}));
    // The listed Spaces are at index 12 and after.
    ASSERT_EQ(m->actions().at(12)->text(), "Space 1");
    // Each Space highlight previews it at once. The reset follows only after a delay that the 0.2
    // s advance covers.
    spaces->highlight(ZEVMenuPreview::Item::Space, 1);
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoSpace 1"});
    sched.advance(0.2);
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoOff"});
    // Leaving the items goes back to the Search cursor's kept date.
    spaces->highlight(ZEVMenuPreview::Item::None, 0);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"gotoSpace -1", "gotoOff"}));
    spaces->highlight(ZEVMenuPreview::Item::Space, 0);
    p.take();
    // Esc: no item is reported; the close without a choice goes back, then browsing ends.
    spaces->didClose(false);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"gotoSpace -1", "gotoOff", "spaces off", "gotoOff"}));
    // With the Now cursor active the way back is Now.
    p.search = false;
    spaces->willOpen(m);
    p.take();
    spaces->highlight(ZEVMenuPreview::Item::Home, ZEVMenuPreview::kHomeTag);
    EXPECT_EQ(p.take(), std::vector<std::string>{"home"});
    spaces->didClose(false);
    EXPECT_EQ(p.take().front(), "gotoSpace -2");
    // A choice keeps the place it chose.
    spaces->willOpen(m);
    spaces->highlight(ZEVMenuPreview::Item::Space, 1);
    p.take();
    spaces->didClose(true);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"spaces off", "gotoOff"}));
}

TEST_F(MainMenu, TheChannelsAndHistoryPreviewsGoBackToWhereTheyOpened)
{
    make();
    RecordingPreview& p = hub.preview;
    ZEVMenuPreview* channels = menu->preview(KELMainMenu::kMenuChannels);
    ZEVMenuPreview* history = menu->preview(KELMainMenu::kMenuHistory);
    // The Search cursor is not active here, so opening logs no storeSearchDate.
    channels->willOpen(menu->menuWithTag(KELMainMenu::kMenuChannels));
    EXPECT_EQ(p.take(), (std::vector<std::string>{"channels on", "gotoOff"}));
    // Highlighting Other goes back to the current channel and resets at once. The reset still
    // pending from the Channel highlight never shows, since the clock is not advanced.
    channels->highlight(ZEVMenuPreview::Item::Channel, 100000123);
    channels->highlight(ZEVMenuPreview::Item::Other, 0);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"gotoChannel 100000123", "gotoChannel 2000018", "gotoOff"}));
    channels->didClose(false);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"gotoChannel 2000018", "gotoOff", "channels off", "gotoOff"}));
    // History reports through its own callbacks and never resets: it fills on opening, scans the
    // highlighted tag, scans out and reports the close.
    history->willOpen(menu->menuWithTag(KELMainMenu::kMenuHistory));
    history->highlight(ZEVMenuPreview::Item::History, 3);
    history->didClose(false);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"fillHistory", "scann 3", "scann out", "historyDidClose"}));
}

TEST_F(MainMenu, ARealMenuClosedByEscLeavesNoPreviewStanding)
{
    make();
    RecordingPreview& p = hub.preview;
    QMenu* m = menu->menuWithTag(KELMainMenu::kMenuChannels);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Popping the menu up fires the preview's opening through the menu's own signals, with no
    // direct willOpen call.
    m->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    EXPECT_EQ(p.take(), (std::vector<std::string>{"channels on", "gotoOff"}));
    // The listed Channels follow the static items; the pointer over one previews it.
    QAction* other = nullptr;
    // The Channels are found by their data, because fillChannels appends them after the static
    // items.
    for (QAction* a : m->actions())
        if (a->data().toLongLong() == 100000123)
            other = a;
    ASSERT_NE(other, nullptr);
    m->setActiveAction(other);
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoChannel 100000123"});
    // Esc closes the menu without a choice. Running the clock until idle flushes any deferred
    // step, so only the first and last entries and the end of browsing are pinned.
    QTest::keyClick(m, Qt::Key_Escape);
    EXPECT_FALSE(m->isVisible());
    sched.runUntilIdle();
    const std::vector<std::string> log = p.take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "gotoChannel 2000018");
    EXPECT_EQ(log.back(), "gotoOff");
    EXPECT_NE(std::find(log.begin(), log.end(), "channels off"), log.end());
}


TEST_F(MainMenu, TheToolbarsCleanMenuPreviewsItsSpacesAndAnyOtherEntryOrEscBringsTheDeskBack)
{
    make();
    RecordingPreview& p = hub.preview;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu clean;
    for (const char* t : {"Clean", "Clean and Recall", "Clean and Recall Back", "Clean and Replace"})
        clean.addAction(QString::fromLatin1(t));
    clean.addSeparator();
    // A standalone preview for a menu of four clean entries and a separator. The Spaces go in from
    // index 5, and attach wires the popup, hover, leave and close events to it.
    ZEVMenuPreview preview(p, ZEVMenuPreview::Kind::CleanSpaces, 5, 25);
    preview.attach(&clean);
    p.search = true;
    clean.popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clean));
    // Opening with the Search cursor active stores the date, then fills through the replace path
    // before browsing starts.
    EXPECT_EQ(p.take(), (std::vector<std::string>{"storeSearchDate", "replacing", "spaces on", "gotoOff"}));
    // Index 5 holds "Space 1" because of fillSpaces' reversed insertion; "Space 0" is at 6.
    ASSERT_EQ(clean.actions().at(5)->text(), "Space 1") << "the Spaces follow the clean entries";
    clean.setActiveAction(clean.actions().at(5));
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoSpace 1"});
    // A clean entry is no Space: back to the date kept at the opening.
    clean.setActiveAction(clean.actions().at(0));
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoSpace -1"});
    clean.setActiveAction(clean.actions().at(6));
    p.take();
    // The pointer leaves the menu: back again.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&clean, &leave);
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoSpace -1"});
    clean.setActiveAction(clean.actions().at(6));
    p.take();
    // Esc after hovering Space 0 goes back, then ends browsing. The clock is run until idle first,
    // so any deferred step is in the log.
    QTest::keyClick(&clean, Qt::Key_Escape);
    EXPECT_FALSE(clean.isVisible());
    sched.runUntilIdle();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"gotoSpace -1", "spaces off", "gotoOff"}));
}

TEST_F(MainMenu, TheToolbarsOwnMenuPreviewsChannelsWithoutBrowsingAndClosingGoesBack)
{
    make();
    RecordingPreview& p = hub.preview;
    QMenu bar;
    for (const char* t : {"Time Bar", "Time Line", "Toolbar"})
        bar.addAction(QString::fromLatin1(t));
    bar.addSeparator();
    // The preview is never attached, so the test drives it by hand. The trailing false makes
    // opening end browsing rather than start it.
    ZEVMenuPreview preview(p, ZEVMenuPreview::Kind::ToolbarChannels, 4, 0, false);
    preview.willOpen(&bar);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"channels off", "gotoOff"}));
    preview.highlight(ZEVMenuPreview::Item::Channel, 100000123);
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoChannel 100000123"});
    // The reset after a Channel highlight is delayed; 0.25 s is long enough for it to run.
    sched.advance(0.25);
    EXPECT_EQ(p.take(), std::vector<std::string>{"gotoOff"}) << "the delayed reset";
    preview.highlight(ZEVMenuPreview::Item::Other, 0);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"gotoChannel 2000018", "gotoOff"}));
    preview.highlight(ZEVMenuPreview::Item::Channel, 100000123);
    p.take();
    // Chosen: the Channel stays.
    preview.didClose(true);
    EXPECT_EQ(p.take(), (std::vector<std::string>{"channels off", "gotoOff"}));
}

} // namespace
