// The machine's clock moving oddly under the running program: a wake from sleep hours later, a
// clock set back and one set ahead. The Now cursor follows the clock either way, what was stored before keeps its
// dates, and the boxes of the ruler bar show the clock's new time at once.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "ruler/ZEVRulerBox.h"
#include "ruler/ZEVRulerPickerDates.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "space/ZEVSpaceParts.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace e2e {
namespace {

class ClockJumps : public E2E {
protected:
    // The machine's clock jumps to `date` at once, as on waking or when it is set; the program
    // then runs what falls due.
    void jumpClockTo(double date)
    {
        clock.set(date);
        graph->scheduler().clockMoved();
        pump(3);
    }
    // The program started and active in the Icons mode; the Links mode's button, nullptr when
    // either is not so.
    ZEVButton* startAtTheLinksModeButton()
    {
        start();
        QApplication::setActiveWindow(window());
        pump();
        if (!front() || front()->frontMode() != ZEVFrontModeIcons)
            return nullptr;
        return front()->modeButton(ZEVFrontModeLinks);
    }
    // Time passes in small steps, each as the program's loop meets it.
    void passInSteps(double seconds, double step = 0.5)
    {
        for (double t = 0; t < seconds; t += step) {
            clock.advance(step);
            graph->scheduler().clockMoved();
            pump(3);
        }
    }
    // The Now cursor's hour as the ruler bar's box shows it, and as the clock reads.
    std::string shownHour() const { return bar()->nowHourPicker()->text().left(5).toStdString(); }
    std::string clockHour() const
    {
        return ZEVChampsPourDate(clock.now())->time().toString(QStringLiteral("HH:mm")).toStdString();
    }
    // The one icon link of the Object of that title on the home desk: its in-date.
    double iconInDate(const char* title)
    {
        const Rows o = liveObjectsTitled(title);
        if (o.size() != 1)
            return ADD_FAILURE() << o.size() << " Objects titled " << title, 0.0;
        const Rows links = iconLinks(o.at(0, 0));
        if (links.size() != 1)
            return ADD_FAILURE() << links.size() << " icon links for " << title, 0.0;
        return std::stod(links.at(0, 0));
    }
    // Shift pressed and let go, once, to the widget holding the keyboard (QTest given the Shift
    // modifier would press Shift once more before the key).
    void pressShift()
    {
        QWidget* w = window()->focusWidget() ? window()->focusWidget() : window();
        QTest::keyPress(w, Qt::Key_Shift, Qt::NoModifier);
        QTest::keyRelease(w, Qt::Key_Shift, Qt::NoModifier);
        pump();
    }
    ZEVFrontViewer* front() const { return space() ? dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()) : nullptr; }
    bool channelsShown() const
    {
        auto* v = dynamic_cast<ZEVChannelViewer*>(space()->viewerForEntityClassName("ZEVChannelViewer"));
        return v && v->siShowInspectView();
    }
    std::vector<std::string> idsTitled(const std::vector<const char*>& titles)
    {
        std::vector<std::string> ids;
        for (const char* t : titles) {
            const Rows o = liveObjectsTitled(t);
            if (!o.empty())
                ids.push_back(o.at(0, 0));
        }
        return ids;
    }
};

// A clock set back an hour (by hand, or by time sync after a wrong time) must not stop the program
// for that hour: the ruler bar's boxes and the Now cursor's steps run on, Objects added then are
// dated by the clock and shown, and nothing stored before changes or goes.
TEST_F(ClockJumps, AClockSetBackAnHourHoldsNothingAndLosesNothing)
{
    startWithTheBar();
    ASSERT_EQ(space()->actifCurseur(), space()->nowCurseur());
    // The first run's Space began two hours before, so that the hour set back lies within it (an
    // Object added is kept to the Space it was added in).
    jumpClockTo(clock.now() + 2 * 3600.0);
    passInSteps(1.0);
    addHomeFiles({"before.txt"});
    const double before = iconInDate("before.txt");

    jumpClockTo(clock.now() - 3600.0);
    passInSteps(2.0);
    EXPECT_EQ(shownHour(), clockHour()) << "the Now box still shows the time before the clock was set back";
    passInSteps(25.0); // past the Now cursor's longest wait between steps
    EXPECT_NEAR(space()->nowCurseur()->inDate(), clock.now(), 20.5) << "the Now cursor waits for the lost hour";

    const double setBack = clock.now();
    addHomeFiles({"after.txt"});
    const double after = iconInDate("after.txt");
    EXPECT_GE(after, setBack);
    EXPECT_LT(after, before) << "dated by the clock as it reads";
    EXPECT_EQ(onNowDesk(idsTitled({"after.txt"})), 1);
    EXPECT_EQ(iconInDate("before.txt"), before) << "a stored date moved";

    // Once the clock has made up the hour, both lie on the Now desk.
    advance(3600.0);
    EXPECT_EQ(shownHour(), clockHour());
    EXPECT_EQ(onNowDesk(idsTitled({"before.txt", "after.txt"})), 2);
}

// Eight hours of sleep: on waking the Now box and cursor show the present at once, in one step
// rather than one per twenty seconds slept, and an Object added then comes after those of before.
TEST_F(ClockJumps, AWakeEightHoursLaterShowsThePresentAtOnceAndKeepsTheOrderOfObjects)
{
    startWithTheBar();
    addHomeFiles({"evening.txt"});
    const double evening = iconInDate("evening.txt");
    const std::size_t waiting = graph->scheduler().pendingCount();
    const ZEVTlineType* strip = ruler()->tlineType();
    const double placeInStrip = strip->relativeCoordinateForDate(clock.now());

    jumpClockTo(clock.now() + 8 * 3600.0);
    EXPECT_EQ(shownHour(), clockHour());
    EXPECT_NEAR(space()->nowCurseur()->inDate(), clock.now(), 0.5);
    EXPECT_LE(graph->scheduler().pendingCount(), waiting + 5) << "the steps slept through pile up";
    // The strip moved with the present: the Now cursor stands where it stood in it.
    passInSteps(1.0);
    EXPECT_NEAR(strip->relativeCoordinateForDate(space()->nowCurseur()->now()), placeInStrip, 0.02);

    addHomeFiles({"morning.txt"});
    EXPECT_GT(iconInDate("morning.txt"), evening + 8 * 3600.0 - 1.0);
    EXPECT_EQ(iconInDate("evening.txt"), evening);
    EXPECT_EQ(onNowDesk(idsTitled({"evening.txt", "morning.txt"})), 2);
}

// A Shift pressed before the clock was set back and one pressed a while after are no double Shift,
// however small (below zero) the time between them reads.
TEST_F(ClockJumps, ShiftPressesAcrossAClockSetBackAreNoDoubleShift)
{
    start();
    ASSERT_FALSE(channelsShown());
    pressShift();
    jumpClockTo(clock.now() - 3600.0);
    passInSteps(2.0);
    pressShift();
    passInSteps(1.0);
    EXPECT_FALSE(channelsShown()) << "two presses an hour apart opened the Channels inspector";

    // Two presses a tenth of a second apart still are one.
    passInSteps(1.0);
    pressShift();
    passInSteps(0.1, 0.1);
    pressShift();
    EXPECT_TRUE(advanceUntil([&] { return channelsShown(); }, 0.1, 2.0));
}

// Two Shift presses a tenth of a second apart, the clock set an hour ahead between them (time sync):
// they are a double Shift, however far apart the clock reads them.
TEST_F(ClockJumps, ShiftPressesAMomentApartAreADoubleShiftThoughTheClockWasSetAheadBetweenThem)
{
    start();
    ASSERT_FALSE(channelsShown());
    pressShift();
    passInSteps(0.05, 0.05);
    jumpClockTo(clock.now() + 3600.0);
    passInSteps(0.05, 0.05);
    pressShift();
    EXPECT_TRUE(advanceUntil([&] { return channelsShown(); }, 0.1, 2.0)) << "the hour set ahead counted between them";
}

// Two Shift presses seconds apart, the clock set back by as much between them: the time between
// them reads nothing on the clock, yet they are no double Shift.
TEST_F(ClockJumps, ShiftPressesSecondsApartAreNoDoubleShiftWhenTheClockWasSetBackByAsMuch)
{
    start();
    ASSERT_FALSE(channelsShown());
    pressShift();
    passInSteps(5.0);
    jumpClockTo(clock.now() - 5.0);
    pressShift();
    passInSteps(1.0);
    EXPECT_FALSE(channelsShown()) << "two presses five seconds apart opened the Channels inspector";
}

// A long press on a mode button, the clock set back while it is held: still a long press, which
// switches the mode, and no short one, which would pop the tool menu up.
TEST_F(ClockJumps, ALongPressHeldWhileTheClockIsSetBackIsStillLong)
{
    ZEVButton* links = startAtTheLinksModeButton();
    ASSERT_NE(links, nullptr);
    const QPoint c = links->rect().center();
    QTest::mousePress(links, Qt::LeftButton, {}, c);
    passInSteps(0.1, 0.05);
    jumpClockTo(clock.now() - 3600.0);
    passInSteps(0.3, 0.05);
    QTest::mouseRelease(links, Qt::LeftButton, {}, c);
    passInSteps(0.2, 0.05);
    EXPECT_EQ(front()->frontMode(), ZEVFrontModeLinks) << "the long press read as a short one";
    QMenu* menu = front()->toolMenu(ZEVFrontModeLinks);
    EXPECT_TRUE(!menu || !menu->isVisible()) << "the tool menu popped up";
    if (menu)
        menu->close();
}

// A short click on a mode button, the clock set an hour ahead while it is held: still a short click,
// which pops the tool menu up, and no long press, which would switch the mode.
TEST_F(ClockJumps, AShortClickHeldWhileTheClockIsSetAheadIsStillShort)
{
    ZEVButton* links = startAtTheLinksModeButton();
    ASSERT_NE(links, nullptr);
    const QPoint c = links->rect().center();
    QTest::mousePress(links, Qt::LeftButton, {}, c);
    passInSteps(0.05, 0.05);
    jumpClockTo(clock.now() + 3600.0);
    passInSteps(0.05, 0.05);
    QTest::mouseRelease(links, Qt::LeftButton, {}, c);
    passInSteps(0.5, 0.05);
    EXPECT_EQ(front()->frontMode(), ZEVFrontModeIcons) << "the short click read as a long press";
    QMenu* menu = front()->toolMenu(ZEVFrontModeLinks);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible()) << "the tool menu did not pop up";
    menu->close();
}

// A clock set back while the ruler is animated to a new range: the move still ends in its own time,
// instead of crawling on for the hour and refusing every other move meanwhile.
TEST_F(ClockJumps, ARulerMoveUnderwayWhenTheClockIsSetBackEndsInItsOwnTime)
{
    startWithTheBar();
    chooseMenuItemTitled(KELMainMenu::kMenuTime, QStringLiteral("Zoom Now to This Week"));
    passInSteps(0.2, 0.05);
    ASSERT_FALSE(ruler()->siAccepteDeplacement()) << "no animated move under way";
    jumpClockTo(clock.now() - 3600.0);
    passInSteps(3.0, 0.05);
    EXPECT_TRUE(ruler()->siAccepteDeplacement()) << "the move crawls on";
    const ZEVTlineType* strip = ruler()->tlineType();
    EXPECT_GT(strip->outDate() - strip->inDate(), 3 * 86400.0) << "the week is not shown";
}

} // namespace
} // namespace e2e
