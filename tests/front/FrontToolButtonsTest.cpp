// The front toolbar's buttons on a Space of the template link base with a virtual clock: the long
// press's action by button, the go buttons' lighting and its 0.2 s end, which leaves the Home
// button alone while a menu browses, the menus' filling and closing, the show-links button, the
// Add Documents panel's follow-up (never once the panel is gone), and the panels' pure rules: new
// folder names, file dates for the go-to kinds, the prompt.

#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontGoToPanel.h"
#include "front/ZEVFrontPanels.h"
#include "front/ZEVFrontToolButtons.h"
#include "front/ZEVFrontViewer.h"
#include "platform/sound/Sound.h"
#include "runtime/Clock.h"
#include "tests/space/SpaceFixture.h"
#include "tests/support/DragOver.h"
#include "widgets/ZEVButton.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace tallomer;
using spacetest::Trace;
using B = ZEVFrontToolButtons;

// Header views that write the home, now, timed-home and calendar calls into the shared trace as
// short strings, so tests can compare what the tool buttons asked for; every other hook returns
// null or false, does nothing, or ignores its key event.
class RecordingHeaders final : public ZEVFrontHeaderViews {
public:
    explicit RecordingHeaders(Trace& t) : trace(t) {}
    QWidget* timebarWidget() override { return nullptr; }
    QWidget* tlineWidget() override { return nullptr; }
    UserDefaultsController* defaults() override { return nullptr; }
    void menuHomeTime() override { trace.push_back("home"); }
    void userGoHome() override {}
    bool siCurseurAtHome() override { return false; }
    void clearGoingToHome() override {}
    void menuNowCurseur() override { trace.push_back("now"); }
    void tlineKeyDown(QKeyEvent* e) override { e->ignore(); }
    void tlineKeyUp(QKeyEvent* e) override { e->ignore(); }
    void tlineWheel(QWheelEvent*) override {}
    // The duration is multiplied by ten and cut to an int, so a duration of 1.5 records "home 15"
    // and a duration of 0 records "home 0".
    void menuHomeTimeWithDuration(float d) override { trace.push_back("home " + std::to_string(int(d * 10))); }
    void userShowRulerPickerPanel(bool shown) override
    {
        // The flag is kept so that siShowRulerPickerPanel reports the last state the buttons asked
        // for, and tests can read it through headers->calendar.
        calendar = shown;
        trace.push_back(shown ? "calendar on" : "calendar off");
    }
    bool siShowRulerPickerPanel() override { return calendar; }
    bool stateOfRulerButton() override { return false; }
    void menuSearchCurseur() override {}
    bool siPresetJustEdited() override { return false; }
    bool siGoingToHome() override { return false; }
    Trace& trace;
    bool calendar = false;
};

// Fixture that builds the Space with a front viewer wired to RecordingHeaders and a
// RecordingSound, and keeps raw pointers to both for the tests.
class ToolButtons : public spacetest::Space {
protected:
    void SetUp() override
    {
        Space::SetUp();
        // The member sound is registered as the shared Sound, so beeps raised anywhere in the
        // front are counted in sound.beeps.
        Sound::setShared(&sound);
        // Both raw pointers are taken with get() before the std::move calls, because after a move
        // the unique_ptrs h and f are empty.
        host.makeFront = [this](ZEVSpaceController& s) {
            auto h = std::make_unique<RecordingHeaders>(notices);
            headers = h.get();
            auto f = std::make_unique<ZEVFrontViewer>(s, std::move(h));
            front = f.get();
            return std::unique_ptr<ZEVFrontViewerServices>(std::move(f));
        };
        build();
        // A fixed window size gives the toolbar a known layout before settle() runs pending work.
        space->spaceWindow()->resize(1100, 700);
        settle();
        // Calls made while the space starts up are dropped, so every test's trace starts empty.
        notices.clear();
        // Every later helper dereferences front->tools(), so a missing tool buttons object stops
        // the test here.
        ASSERT_NE(front->tools(), nullptr);
    }
    void TearDown() override
    {
        // The shared sound is unregistered before the space is torn down, so the shared pointer
        // never outlives the fixture's sound member.
        Sound::setShared(nullptr);
        Space::TearDown();
    }
    B& tools() { return *front->tools(); }
    // Buttons are looked up on the toolbar by name; state() dereferences the result without a
    // check, so callers pass only names the toolbar holds.
    ZEVButton* button(const char* name) { return front->toolbar()->button(QString::fromLatin1(name)); }
    int state(const char* name) { return button(name)->state(); }

    Trace notices;
    ZEVFrontViewer* front = nullptr;
    RecordingHeaders* headers = nullptr;
    RecordingSound sound;
};

// ---- the long press's action -------------------------------------------------------------------

TEST(ToolButtonTables, EachButtonHasItsDirectActionAndOnlyTheCalendarAndGoToKeepTheirState)
{
    // cliqueFor maps a button's name to the action run by a long press on it.
    EXPECT_EQ(B::cliqueFor("btnDeskHome"), B::Clique::HomeTime);
    EXPECT_EQ(B::cliqueFor("btnCalandarPanel"), B::Clique::ShowCalandar);
    EXPECT_EQ(B::cliqueFor("btnGoToPanel"), B::Clique::GoToPanel);
    EXPECT_EQ(B::cliqueFor("btnGotoPrevious"), B::Clique::InspectPrevious);
    EXPECT_EQ(B::cliqueFor("btnGotoNextSpace"), B::Clique::NextSpace);
    EXPECT_EQ(B::cliqueFor("btnChannelUp"), B::Clique::ChannelUp);
    EXPECT_EQ(B::cliqueFor("btnDeskClean"), B::Clique::SpaceClean);
    EXPECT_EQ(B::cliqueFor("btnAddItems"), B::Clique::AddDocuments);
    EXPECT_EQ(B::cliqueFor("btnActionOpen"), B::Clique::ActionOpen);
    // A known button without a long action and an unknown name both map to None.
    EXPECT_EQ(B::cliqueFor("btnActionGetInfo"), B::Clique::None);
    EXPECT_EQ(B::cliqueFor("something"), B::Clique::None);
    for (B::Clique c : {B::Clique::HomeTime, B::Clique::ChannelUp, B::Clique::AddDocuments})
        EXPECT_FALSE(B::cliqueCancelsGotoPrevious(c));
    EXPECT_TRUE(B::cliqueCancelsGotoPrevious(B::Clique::ShowCalandar));
    EXPECT_TRUE(B::cliqueCancelsGotoPrevious(B::Clique::GoToPanel));
    // Both Channel buttons share one menu.
    EXPECT_EQ(B::menuFor("btnChannelUp"), B::Menu::UpDown);
    EXPECT_EQ(B::menuFor("btnChannelDown"), B::Menu::UpDown);
    // Count serves as the answer for a button that has no menu.
    EXPECT_EQ(B::menuFor("btnActionGetInfo"), B::Menu::Count);
}

TEST_F(ToolButtons, AHeldHomeGlidesHomeAQuickOnePopsTheMenuAndAHeldCalendarKeepsItsNewState)
{
    ZEVButton* home = button("btnDeskHome");
    home->mouseDown();
    // The button is held for 0.15 s of virtual time before the release asks siClickLong.
    sched.advance(0.15);
    // The press's release asks the button; the action comes on the next turn.
    EXPECT_TRUE(home->siClickLong());
    sched.advance(0.01);
    EXPECT_EQ(notices, Trace{"home 15"});
    // A long press runs its action instead of popping the Home menu.
    EXPECT_EQ(tools().menu(B::Menu::Home)->isVisible(), false);
    notices.clear();
    // From code, without a sender: at once.
    tools().menuHomeTime(false);
    EXPECT_EQ(notices, Trace{"home 0"});

    ZEVButton* calendar = button("btnCalandarPanel");
    calendar->mouseDown();
    // The calendar button is held 0.2 s; once the action runs on the next step, the recording
    // headers show the calendar as shown.
    sched.advance(0.2);
    EXPECT_TRUE(calendar->siClickLong());
    sched.advance(0.01);
    EXPECT_TRUE(headers->calendar);
    // The calendar's own state stays past the button's 0.3 s restore.
    front->setSiShowCalandar(true);
    // Half a second lets the button's 0.3 s restore pass; the state still reads 1, matching the
    // calendar state set just before.
    sched.advance(0.5);
    EXPECT_EQ(calendar->state(), 1);
}

// ---- lighting ----------------------------------------------------------------------------------

TEST_F(ToolButtons, AStepLightsItsButtonFor0_2sAfterTheLastCallAndABrowseLeavesHomeAlone)
{
    const KELId home = space->homeChannelInt();
    tools().selectionUp(home);
    // A stepped Channel button reads 1 while the front has focus and -1 (mixed) without it, so the
    // expectation follows the same rule.
    const int lit = front->siFocus() ? 1 : -1;
    EXPECT_EQ(state("btnChannelUp"), lit);
    EXPECT_EQ(state("btnChannelDown"), 0);
    // Stepping up to the home Channel itself lights Home mixed.
    EXPECT_EQ(state("btnDeskHome"), -1) << "the home Channel reached";
    sched.advance(0.15);
    // A second step re-arms the one pending reset.
    tools().selectionDown(home + 1000);
    EXPECT_EQ(state("btnChannelDown"), lit);
    EXPECT_EQ(state("btnChannelUp"), 0);
    EXPECT_EQ(state("btnDeskHome"), 0);
    sched.advance(0.15);
    // At 0.30 s the re-armed reset has not fired yet, so Down stays lit.
    EXPECT_EQ(state("btnChannelDown"), lit);
    sched.advance(0.06);
    // At 0.36 s the reset has passed and Down goes back to 0.
    EXPECT_EQ(state("btnChannelDown"), 0);

    // While Channels are browsed the pair shows mixed, the stepped one on, and Home stays as the
    // browse set it.
    tools().setChannelBrowsing(true);
    tools().selectionNextSpace(true);
    tools().selectionUp(home);
    EXPECT_EQ(state("btnChannelUp"), 1);
    EXPECT_EQ(state("btnChannelDown"), -1);
    // After 0.3 s the reset has run; while browsing it leaves both Channel buttons mixed (-1)
    // instead of off.
    sched.advance(0.3);
    EXPECT_EQ(state("btnChannelUp"), -1);
    EXPECT_EQ(state("btnChannelDown"), -1);
    EXPECT_EQ(state("btnDeskHome"), -1) << "untouched while a browse runs";
    EXPECT_EQ(state("btnGotoNextSpace"), 0);
    tools().setChannelBrowsing(false);
    // Ending both the browse and the go mode is what brings Home and Channel Up back to 0.
    tools().setGotoOff();
    EXPECT_EQ(state("btnDeskHome"), 0);
    EXPECT_EQ(state("btnChannelUp"), 0);
}

// ---- menus -------------------------------------------------------------------------------------

TEST_F(ToolButtons, MenusLightTheirButtonWhileOpenAndClosingPutsItBackAndTheHistoryBrowseEnds)
{
    QMenu* add = tools().menu(B::Menu::Add);
    tools().popUpMenu(B::Menu::Add);
    // Processing events lets the popup's show and close take effect before the button's state is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(state("btnAddItems"), 1);
    add->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(state("btnAddItems"), 0);

    tools().popUpMenu(B::Menu::Home);
    // Popping the Home menu starts the history browse and lights Home at 1.
    EXPECT_TRUE(tools().siZevstoryBrowsing());
    EXPECT_EQ(state("btnDeskHome"), 1);
    tools().menu(B::Menu::Home)->close();
    // The browse end and Home's reset are checked only after a 0.01 s step of the virtual clock,
    // not at the close itself.
    sched.advance(0.01);
    EXPECT_FALSE(tools().siZevstoryBrowsing());
    EXPECT_EQ(state("btnDeskHome"), 0);

    // The Edit menu: Deselect All waits for a selection, the tracks item says what it will do.
    tools().popUpMenu(B::Menu::Edit);
    QMenu* edit = tools().menu(B::Menu::Edit);
    QAction* deselect = nullptr;
    QAction* tracks = nullptr;
    // Items are found by their tag property instead of their text, since the tracks item's text
    // changes with the tracks state.
    for (QAction* a : edit->actions()) {
        if (a->property("tag").toLongLong() == 104)
            deselect = a;
        if (a->property("tag").toLongLong() == 103)
            tracks = a;
    }
    ASSERT_TRUE(deselect && tracks);
    // No selection exists after SetUp, so Deselect All is disabled.
    EXPECT_FALSE(deselect->isEnabled());
    // The tracks item's text gives the opposite of the current state: Show when the tracks are
    // closed, Hide when they are open.
    EXPECT_EQ(tracks->text(), front->siTracksClosed() ? "Show Tracks" : "Hide Tracks");
    edit->close();
    // The closed-menu count is read after the Edit menu closes, so only the Go menu's close is
    // counted below.
    const int closed = tools().menusClosed();
    tools().popUpMenu(B::Menu::Go);
    // The Go menu lights its button mixed (-1), unlike the Add and Home menus, which light theirs
    // at 1.
    EXPECT_EQ(state("btnGotoPrevious"), -1);
    tools().menu(B::Menu::Go)->close();
    EXPECT_EQ(tools().menusClosed(), closed + 1);
    EXPECT_EQ(state("btnGotoPrevious"), 0);
}

// ---- show links --------------------------------------------------------------------------------

TEST_F(ToolButtons, TheShowLinksButtonShowsTheSelectionsLinksAndPressedWhileLinksShowHidesThem)
{
    space->setSiShowLinksForAllObjects(false);
    space->setSiShowLinksForSelections(false);
    // With both link options off, a press turns on the selections' links, and links then show.
    front->buttonShowLink();
    EXPECT_TRUE(space->displayOptions().siShowLinksForSelections);
    EXPECT_TRUE(space->displayOptions().siShowLinks());
    // A second press while links show turns them off again.
    front->buttonShowLink();
    EXPECT_FALSE(space->displayOptions().siShowLinks());
    // All Objects' links showing: pressed, none show any more, and the mode's items say so.
    space->setSiShowLinksForAllObjects(true);
    front->buttonShowLink();
    EXPECT_FALSE(space->displayOptions().siShowLinks());
    // The current mode's tool menu is filled again to match, so no "Show Links" item may stay
    // checked.
    for (QAction* a : front->toolMenu(front->currentFrontMode())->actions()) {
        if (a->text().startsWith("Show Links")) {
            EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
        }
    }
}

// ---- the go-to panel ----------------------------------------------------------------------------

TEST_F(ToolButtons, TheGoToPanelTakesNoFocusLightsTheKindAndRefusesDrops)
{
    // menuGoToPanel toggles the panel: this call opens it, and the later call closes it.
    tools().menuGoToPanel();
    ZEVFrontGoToPanel* panel = tools().goToPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The panel's window is flagged not to take focus, so the main window keeps keyboard input.
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(space->siGoToMode());
    EXPECT_EQ(state("btnGoToPanel"), 1);
    space->setGoToTag(4);
    // Setting the go-to tag lights the matching kind button at 1 and leaves the others at 0.
    EXPECT_EQ(panel->buttonWithTag(4)->state(), 1);
    EXPECT_EQ(panel->buttonWithTag(1)->state(), 0);
    // The Search kind clicked while already lit, with the Search cursor in view: a beep.
    space->setGoToTag(2);
    const int beeps = sound.beeps;
    KELIContexte* c = space->tlContexte();
    // The beep is checked only when the Search cursor lies inside the context's nowIn to nowOut
    // span; otherwise this part is skipped.
    if (space->searchCurseur()->now() >= c->nowIn() && space->searchCurseur()->now() <= c->nowOut()) {
        panel->goToChange(panel->buttonWithTag(2));
        EXPECT_EQ(sound.beeps, beeps + 1);
        EXPECT_EQ(panel->buttonWithTag(2)->state(), 1) << "a lit kind stays lit";
    }
    // A drop is never taken.
    QMimeData data;
    data.setText("x");
    // Even a plain text drop is refused; accepted stays false.
    EXPECT_FALSE(test::DragOver(panel, &data, Qt::CopyAction).drop(QPoint(5, 5)).accepted);
    // Closed: the button goes off, the go-to mode ends, the kind comes back to Search.
    space->setGoToTag(4);
    tools().menuGoToPanel();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(space->siGoToMode());
    EXPECT_EQ(state("btnGoToPanel"), 0);
    // Closing resets the kind to 2 (Search), even though 4 was set just before.
    EXPECT_EQ(space->goToTag(), 2);
}

TEST_F(ToolButtons, ADragRestingOnTheGoToPanelJumpsAfter0_8sAndWithoutADateBeepsAndStaysPlain)
{
    tools().menuGoToPanel();
    ZEVFrontGoToPanel* panel = tools().goToPanel();
    ASSERT_NE(panel, nullptr);
    QMimeData text;
    text.setText("no dates here");
    const test::DragOver drag(panel, &text, Qt::CopyAction);
    // The enter is answered with IgnoreAction, so the drag source is never offered a copy or a
    // move.
    auto enter = [&] { EXPECT_EQ(drag.enter(QPoint(10, 10)).action, Qt::IgnoreAction) << "nothing is offered to the drag"; };
    auto leave = [&] { drag.leave(); };
    // Kind Now: the rest hands over to the ruler bar's Now button and lights the area.
    space->setGoToTag(1);
    notices.clear();
    enter();
    // Entering the panel starts the space's drag session even though the drag is ignored.
    EXPECT_TRUE(space->siDraggingSession());
    // At 0.7 s the 0.8 s rest has not ended, so the area stays plain.
    sched.advance(0.7);
    EXPECT_EQ(panel->goToView()->state(), 0);
    sched.advance(0.15);
    // At 0.85 s the rest has ended; under kind 1 the jump goes through the headers'
    // menuNowCurseur, which records "now".
    EXPECT_EQ(notices, Trace{"now"});
    EXPECT_EQ(panel->goToView()->state(), -1);
    leave();
    // Leaving the panel returns the area to 0.
    EXPECT_EQ(panel->goToView()->state(), 0);
    // Kind Created with text that carries no date: a beep, the area stays plain.
    space->setGoToTag(3);
    const int beeps = sound.beeps;
    enter();
    // At 0.85 s the rest has ended, but the text has no date to read under kind 3, so a beep
    // sounds and no jump is made.
    sched.advance(0.85);
    EXPECT_EQ(sound.beeps, beeps + 1);
    EXPECT_EQ(panel->goToView()->state(), 0);
    leave();
}

// ---- the Add Documents panel ------------------------------------------------------------------

TEST_F(ToolButtons, TheFollowUpSetsThePromptAndDoesNothingOnceThePanelIsGone)
{
    // Two files get fixed UTC modification times, 1.6e9 and 1.65e9 Unix seconds, so the go-to
    // dates can be compared exactly.
    const QString dir = QString::fromStdString(test::makeTempDir("add"));
    const std::pair<const char*, qint64> files[] = {{"a.txt", 1'600'000'000}, {"b.txt", 1'650'000'000}};
    for (const auto& [name, modified] : files) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(modified, Qt::UTC), QFileDevice::FileModificationTime));
    }
    ZEVFrontPanels& panels = tools().panels();
    // Opening at the folder creates the panel; openPanel() returns it while it exists and null
    // once it is gone.
    panels.buttonAddWithUrl(dir);
    ZEVFrontAddPanel* panel = panels.openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Add Documents\u2026"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Add");
    auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    // Two quoted names, the form a file dialog uses for a multiple choice, count as two chosen
    // files.
    typed->setText("\"a.txt\" \"b.txt\"");
    sched.advance(0.05);
    // Only 0.05 s after typing, the 0.1 s follow-up has not yet run, so the prompt is still plain.
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Add") << "not before 0.1 s";
    sched.advance(0.06);
    // At 0.11 s the follow-up has run; addPromptForCount(2) gives the new prompt, and both files
    // are kept as the selection.
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Add 2 Objects");
    EXPECT_EQ(panels.openPanelSelections().size(), 2);

    // Under the modification kind a file moves the Search cursor; the same file again does not.
    space->setGoToTag(4);
    // The panel's kind popup is set to the item whose data is 4, the same kind as the space's
    // go-to tag.
    panel->goToPopUp()->setCurrentIndex(panel->goToPopUp()->findData(4));
    panel->selectFile(dir + "/a.txt");
    // At 0.11 s the follow-up has recorded a.txt and made the Search cursor active; the move
    // itself is checked after another 0.5 s.
    sched.advance(0.11);
    EXPECT_TRUE(panels.previousURL().endsWith("/a.txt")) << panels.previousURL().toStdString();
    EXPECT_EQ(space->actifCurseur(), space->searchCurseur());
    sched.advance(0.5);
    const KELDate moved = space->searchCurseur()->now();
    // The cursor lands within one date unit of a.txt's 1.6e9 modification time.
    EXPECT_NEAR(moved, dateFromUnix(1'600'000'000), 1.0) << "to the file's modification date";
    panel->selectFile(dir + "/b.txt");
    // b.txt then a.txt leaves a.txt as the last file, the same file as the last follow-up, so the
    // cursor stays where it is.
    panel->selectFile(dir + "/a.txt");
    sched.advance(0.5);
    EXPECT_NEAR(space->searchCurseur()->now(), moved, 1.0) << "the same last file moves nothing";

    // A follow-up pending as the panel closes never runs.
    space->rulerViewer()->userChangeActifCurseur(space->nowCurseur());
    ASSERT_EQ(space->actifCurseur(), space->nowCurseur());
    panel->selectFile(dir + "/b.txt");
    // Kind 5 is chosen, which goToDateFromFileDates maps to the last-use date.
    panel->goToPopUp()->setCurrentIndex(panel->goToPopUp()->findData(5));
    panel->reject();
    QCoreApplication::processEvents();
    // Posted deferred deletes are delivered here, so the rejected panel is destroyed before the
    // clock passes the follow-up's delay.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sched.advance(0.2);
    EXPECT_EQ(space->actifCurseur(), space->nowCurseur()) << "no follow-up made the Search cursor active";
    // The panel is gone, and openPanel reports null.
    EXPECT_EQ(panels.openPanel(), nullptr);
}

// ---- the panels' rules -----------------------------------------------------------------------

TEST(FrontPanelRules, HostileFolderNamesAreRefusedAndNamesAreTrimmed)
{
    // Empty or blank names, the dot names with or without spaces, and names holding a slash are
    // all refused.
    for (const char* bad : {"", "   ", ".", "..", " .. ", "../x", "a/b", "/abs"})
        EXPECT_FALSE(newFolderNameFrom(QString::fromUtf8(bad))) << bad;
    // A name with an embedded NUL character is refused too.
    EXPECT_FALSE(newFolderNameFrom(QString("a") + QChar(u'\0') + "b"));
    // Spaces around a name are trimmed from the result.
    EXPECT_EQ(newFolderNameFrom("  Fresh  ").value_or(""), "Fresh");
    // Three dots are accepted; only "." and ".." are refused among the dot names.
    EXPECT_EQ(newFolderNameFrom("...").value_or(""), "...");
}

TEST(FrontPanelRules, TheGoToKindsTakeTheirDatesAndTheStartOf1970CountsAsNone)
{
    const QDateTime born = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'650'000'000, Qt::UTC);
    const QDateTime opened = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Kinds 3, 4 and 5 take the born, modified and accessed dates; the leading flag is false in
    // the no-file case below.
    ZEVFileDates f{true, born, modified, opened};
    EXPECT_DOUBLE_EQ(*goToDateFromFileDates(f, 3), dateFromUnix(1'600'000'000));
    EXPECT_DOUBLE_EQ(*goToDateFromFileDates(f, 4), dateFromUnix(1'650'000'000));
    EXPECT_DOUBLE_EQ(*goToDateFromFileDates(f, 5), dateFromUnix(1'700'000'000));
    // Kind 2 takes no file date at all.
    EXPECT_FALSE(goToDateFromFileDates(f, 2));
    // Born at the start of 1970, or unknown: the modification date stands in.
    f.born = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    EXPECT_DOUBLE_EQ(*goToDateFromFileDates(f, 3), dateFromUnix(1'650'000'000));
    f.born = QDateTime();
    EXPECT_DOUBLE_EQ(*goToDateFromFileDates(f, 3), dateFromUnix(1'650'000'000));
    // No modification date: the creation date.
    f.born = born;
    f.modified = QDateTime();
    // With no modification date, kind 4 falls back to the born date, 1.6e9.
    EXPECT_DOUBLE_EQ(*goToDateFromFileDates(f, 4), dateFromUnix(1'600'000'000));
    // No last use, or no file: no date.
    f.accessed = QDateTime();
    // Kind 5 has no fallback: without a last-use date there is no date.
    EXPECT_FALSE(goToDateFromFileDates(f, 5));
    f = ZEVFileDates{false, born, modified, opened};
    EXPECT_FALSE(goToDateFromFileDates(f, 5));
    // A path that does not exist gives no date for any kind checked here.
    EXPECT_FALSE(fileDateForGoToTag("/no/such/file", 4));
}

TEST(FrontPanelRules, ThePromptCountsTheChosenFiles)
{
    // A count of zero gives the bare "Add"; one gives the singular form, and more give the plural.
    EXPECT_EQ(addPromptForCount(0), "Add");
    EXPECT_EQ(addPromptForCount(1), "Add 1 Object");
    EXPECT_EQ(addPromptForCount(3), "Add 3 Objects");
}

} // namespace

// ---- the tool menus, Find and Calendar ----------------------------------------------------------

namespace tooltest {

// Returns the first action whose toolEntry property equals the name, or nullptr when there is
// none.
QAction* toolEntry(QMenu* menu, const char* name)
{
    for (QAction* a : menu->actions())
        if (a->property("toolEntry").toString() == QLatin1String(name))
            return a;
    return nullptr;
}

// "title+" for an enabled entry, "title-" for a disabled one.
std::string shown(QAction* a) { return a->text().toStdString() + (a->isEnabled() ? "+" : "-"); }

} // namespace tooltest

TEST_F(ToolButtons, TheToolMenusTitleAndEnableTheirEntriesByModeAndPutTheirButtonBackOnClosing)
{
    using tooltest::shown;
    using tooltest::toolEntry;
    // Icon mode is set and settled first, so the menus are filled from a known mode.
    front->menuModeIcon();
    settle();
    ASSERT_EQ(front->frontMode(), 0);
    // The tool menus are indexed 0 icons, 1 titles, 2 filters and 3 links.
    QMenu* icons = front->toolMenu(0);
    QMenu* titles = front->toolMenu(1);
    QMenu* links = front->toolMenu(3);
    QMenu* filters = front->toolMenu(2);
    // Icon mode: the Icon tool is the one in force, nothing to carry over.
    icons->popup(QPoint(10, 10));
    QAction* tool = toolEntry(icons, "tool");
    EXPECT_TRUE(tool->isChecked());
    // The tool in force is checked and disabled, since choosing it again would change nothing.
    EXPECT_FALSE(tool->isEnabled());
    // In its own mode, copy, and, and or have nothing to carry over, so all three are disabled.
    EXPECT_EQ(shown(toolEntry(icons, "copy")), "Copy Selections-");
    EXPECT_EQ(shown(toolEntry(icons, "and")), "And Selections-");
    EXPECT_EQ(shown(toolEntry(icons, "or")), "Or Selections-");
    EXPECT_EQ(front->modeButton(0)->state(), 1);
    icons->close();
    EXPECT_EQ(front->modeButton(0)->state(), 1) << "the mode's own button stays on";
    // The Title tool's menu, from Icon mode, with no Icon selection.
    titles->popup(QPoint(10, 10));
    EXPECT_FALSE(toolEntry(titles, "tool")->isChecked());
    // From Icon mode, the Title tool offers to copy the Icon selections even when none exist,
    // while "and" stays disabled.
    EXPECT_EQ(shown(toolEntry(titles, "copy")), "Copy Icon Selections+");
    EXPECT_EQ(shown(toolEntry(titles, "and")), "And Icon Selections-");
    EXPECT_FALSE(toolEntry(titles, "deselect")->isEnabled());
    EXPECT_EQ(front->modeButton(1)->state(), -1) << "lit mixed while its menu is open";
    titles->close();
    // Closing a menu that is not the mode's own puts its button back to 0.
    EXPECT_EQ(front->modeButton(1)->state(), 0);

    // Title mode with an empty Title selection.
    front->menuModeTitle();
    settle();
    ASSERT_EQ(front->frontMode(), 1);
    icons->popup(QPoint(10, 10));
    EXPECT_TRUE(toolEntry(icons, "tool")->isEnabled());
    EXPECT_FALSE(toolEntry(icons, "tool")->isChecked());
    EXPECT_EQ(shown(toolEntry(icons, "copy")), "Copy Title Selections+");
    EXPECT_EQ(shown(toolEntry(icons, "and")), "And Title Selections-");
    EXPECT_EQ(shown(toolEntry(icons, "or")), "Or Title Selections-");
    EXPECT_EQ(front->modeButton(0)->state(), -1);
    icons->close();
    EXPECT_EQ(front->modeButton(0)->state(), 0);
    links->popup(QPoint(10, 10));
    EXPECT_EQ(shown(toolEntry(links, "copy")), "Copy Title Selections+");
    EXPECT_FALSE(toolEntry(links, "deselect")->isEnabled()) << "neither nodes nor links selected";
    links->close();
    filters->popup(QPoint(10, 10));
    // With nothing filtered or selected, the filter menu's four entries are all disabled.
    for (const char* name : {"icons", "titles", "nodes", "deselect"})
        EXPECT_FALSE(toolEntry(filters, name)->isEnabled()) << name;
    EXPECT_FALSE(toolEntry(filters, "tool")->isChecked());
    filters->close();
    EXPECT_EQ(front->modeButton(2)->state(), 0);
}

TEST(ToolMenuLook, WithNoModeTheTitlesStayAndCopyAndOrAreOffered)
{
    // Mode 4 is the case the test name calls no mode; none has all four selection flags clear, and
    // icons sets only the first.
    const std::array<bool, 4> none{}, icons{true, false, false, false};
    for (int tool : {0, 1, 3}) {
        const auto l = ZEVFrontViewer::toolMenuLook(tool, 4, none, false);
        // Null titles mean the menu keeps the titles from its last opening.
        EXPECT_TRUE(l.copy.isNull() && l.et.isNull() && l.ou.isNull()) << "the last opening's titles stay, tool " << tool;
        EXPECT_TRUE(l.copyOn && l.andOn && l.orOn) << tool;
        EXPECT_FALSE(l.toolChecked) << tool;
        EXPECT_TRUE(l.toolEnabled) << tool;
        EXPECT_FALSE(l.deselectOn) << tool;
    }
    // Tool 0 with the first flag set enables Deselect; tool 1 with the same flags does not.
    EXPECT_TRUE(ZEVFrontViewer::toolMenuLook(0, 4, icons, false).deselectOn) << "Deselect still follows its own selection";
    EXPECT_FALSE(ZEVFrontViewer::toolMenuLook(1, 4, icons, false).deselectOn);
    // The Link tool deselects links alone too, in any mode.
    EXPECT_TRUE(ZEVFrontViewer::toolMenuLook(3, 4, none, true).deselectOn);
    // The last flag enables Deselect for tool 3 in both mode 4 and mode 3, but not for tool 0.
    EXPECT_TRUE(ZEVFrontViewer::toolMenuLook(3, 3, none, true).deselectOn);
    EXPECT_FALSE(ZEVFrontViewer::toolMenuLook(0, 4, none, true).deselectOn);
    // A mode does set them: Filter mode with filtered Objects, into the Link tool.
    const auto filtered = ZEVFrontViewer::toolMenuLook(3, 2, {false, false, true, false}, false);
    EXPECT_EQ(filtered.copy, "Copy Filtered Objects");
    EXPECT_EQ(filtered.ou, "Or Filtered Objects");
    EXPECT_TRUE(filtered.andOn && filtered.orOn);
}

TEST_F(ToolButtons, TheFindMenuFollowsTheModeAndTheSelectionAndTheCalendarListsThePresets)
{
    QMenu* find = tools().menu(B::Menu::Find);
    // Returns the first action in the menu with the given tag, or nullptr.
    auto tagged = [](QMenu* m, long tag) -> QAction* {
        for (QAction* a : m->actions())
            if (a->property("tag").toLongLong() == tag)
                return a;
        return nullptr;
    };
    // Link mode is set and settled before the menu is popped, because the Find title follows the
    // mode.
    front->menuModeLink();
    settle();
    tools().popUpMenu(B::Menu::Find);
    EXPECT_EQ(state("searchButton"), 1);
    EXPECT_EQ(tagged(find, 22000)->text(), "Find linked Objects");
    // With nothing selected, both of these entries are disabled.
    EXPECT_FALSE(tagged(find, 22030)->isEnabled());
    EXPECT_FALSE(tagged(find, 22031)->isEnabled());
    find->close();
    EXPECT_EQ(state("searchButton"), 0);
    front->menuModeIcon();
    settle();
    tools().popUpMenu(B::Menu::Find);
    EXPECT_EQ(tagged(find, 22000)->text(), "Find Objects");
    find->close();
    // A held Find button toggles the list's search field.
    ASSERT_FALSE(front->siSearchingField());
    // performClique runs the button's long-press action, which turns the list's search field on.
    tools().performClique(button("searchButton"));
    EXPECT_TRUE(front->siSearchingField());
    // A quick press first puts the field away, then pops the menu.
    tools().btnInspectFind(button("searchButton"));
    EXPECT_FALSE(front->siSearchingField());
    EXPECT_TRUE(find->isVisible());
    find->close();

    // The Calendar menu holds the Home Time and the eight presets, each calling its own.
    QMenu* calendar = tools().menu(B::Menu::Calendar);
    // Nine consecutive tags are checked, each of which must be present.
    for (long stamp = 2000009; stamp <= 2000017; ++stamp)
        EXPECT_NE(tagged(calendar, stamp), nullptr) << stamp;
    // Each entry names the handler it calls in its action property.
    EXPECT_EQ(tagged(calendar, 2000011)->property("action").toString(), "menuPreset:");
    EXPECT_EQ(tagged(calendar, 2000009)->property("action").toString(), "menuPresetHome:");
}

TEST_F(ToolButtons, ADragFromAnotherProgramRestingOnTheGoToPanelBringsTheWindowForwardAndALeaveCancelsIt)
{
    tools().menuGoToPanel();
    ZEVFrontGoToPanel* panel = tools().goToPanel();
    ASSERT_NE(panel, nullptr);
    QMimeData text;
    text.setText("from elsewhere");
    // Events made here have no drag source: the drag comes from another program.
    const test::DragOver drag(panel, &text, Qt::CopyAction);
    auto enterAndMove = [&] {
        drag.enter(QPoint(10, 10));
        drag.move(QPoint(12, 12));
    };
    space->setGoToTag(2);
    // The previous program is brought forward, so the rest's effect on the window can be seen.
    space->activatePreviousApp();
    enterAndMove();
    sched.advance(0.5);
    // Leaving at 0.5 s, before the 0.8 s rest ends, cancels it; a further second brings nothing
    // forward.
    drag.leave();
    sched.advance(1.0);
    EXPECT_FALSE(space->siActivateTallomer()) << "left before the rest ended";
    enterAndMove();
    // A new enter and move followed by 0.85 s completes the rest and asks for the window to come
    // forward.
    sched.advance(0.85);
    EXPECT_TRUE(space->siActivateTallomer());
    drag.leave();
    // The drag is left and the clock is run on, so the test ends with no drag over the panel.
    sched.advance(1.0);
}
