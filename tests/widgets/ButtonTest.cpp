/*
 * Tests ZEVButton by driving time through a ManualScheduler and SchedulerClock that each test
 * installs as the shared scheduler and clock, so press, spring and restore delays are crossed by
 * explicit advances rather than by waiting. A RecordingSpace stands in as the Space delegate that
 * the button reaches through a finder that maps only the test's window to it, and it records each
 * drag start, move and stop so tests compare it with plain vectors. The fixture clears the finder,
 * the window and the shared clock and scheduler in TearDown, the reverse of SetUp's order. Other
 * tests paint button cells into images and read single pixels.
 */
#include "widgets/ZEVButton.h"

#include "runtime/SchedulerClock.h"
#include "tests/support/DragOver.h"
#include "tests/support/PumpUntil.h"

#include <QImage>
#include <QCoreApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tallomer;

namespace {

// Keeps every call in arrival order, so a test can check both how many came and which sequence
// number or location each carried.
struct RecordingSpace : ZEVButtonSpaceDelegate {
    std::vector<qint64> started;
    std::vector<QPointF> moves;
    int stopped = 0;
    void draggingSessionStartedWithInteger(qint64 n) override { started.push_back(n); }
    void mouseMovedInLocation(QPointF p) override { moves.push_back(p); }
    void draggingSessionDidStop() override { ++stopped; }
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the button exists; TearDown clears them only after the window, and the
        // button with it, is gone.
        Scheduler::setShared(&scheduler);
        Clock::setShared(&clock);
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        button = new ZEVButton(window.get());
        // Its corner at (10, 20) in the 300 by 200 window: the drag test's point (5, 5) in the
        // button becomes (15, 25) in the window and 200 - 25 = 175 counted from the bottom.
        button->setGeometry(10, 20, 40, 30);
        button->setCheckable(true);
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
        // Any other widget gets no Space, so only buttons inside this window report drags to
        // `space`.
        ZEVButton::setSpaceControllerFinder([this](QWidget* w) { return w == window.get() ? &space : nullptr; });
    }
    void TearDown() override
    {
        // An empty finder, so no later test reaches this fixture's `space` after it is destroyed.
        ZEVButton::setSpaceControllerFinder({});
        window.reset();
        Clock::setShared(nullptr);
        Scheduler::setShared(nullptr);
    }
    ManualScheduler scheduler{1000.0};
    SchedulerClock clock{scheduler}; // time passes on both together
    RecordingSpace space;
    std::unique_ptr<QWidget> window;
    ZEVButton* button = nullptr; // owned by window
    int clicks = 0;
};

} // namespace

TEST_F(ButtonTest, ShortPressIsAnOrdinaryClickLongPressRestoresTheStateLater)
{
    // Held 0.14 s: not yet a long click, and no click either, as the press is never released.
    button->mouseDown();
    scheduler.advance(0.14);
    EXPECT_FALSE(button->siClickLong());
    EXPECT_EQ(clicks, 0);

    button->setState(kZEVStateOff);
    // Held 0.15 s, a long click: the click toggles Off to On, and the press's state returns
    // between 0.29 s and 0.31 s later.
    button->mouseDown();
    scheduler.advance(0.15);
    EXPECT_TRUE(button->siClickLong());
    EXPECT_EQ(clicks, 1); // the click went through
    EXPECT_EQ(button->state(), kZEVStateOn);
    scheduler.advance(0.29);
    EXPECT_EQ(button->state(), kZEVStateOn);
    scheduler.advance(0.02);
    EXPECT_EQ(button->state(), kZEVStateOff); // the state of the press is back
}

TEST_F(ButtonTest, CliqueTargetReceivesTheClickOnALaterTurn)
{
    QObject target;
    int received = 0;
    // The callback must get this very button and is counted to show when it runs.
    button->setCliqueTarget(&target, [&](ZEVButton* b) {
        EXPECT_EQ(b, button);
        ++received;
    });
    button->performClique();
    EXPECT_EQ(received, 0);
    // Nothing arrives during performClique itself; only the next scheduler turn delivers it.
    scheduler.runTurn();
    EXPECT_EQ(received, 1);
    EXPECT_EQ(clicks, 0); // not also an ordinary click
}

TEST_F(ButtonTest, DragRestingOverAnEnabledButtonClicksOnceAfterTheSpringDelay)
{
    button->setState(kZEVStateOff);
    // Entering reports sequence 42 to the Space and shows the mixed state while the drag rests.
    button->draggingEntered(42);
    ASSERT_EQ(space.started, std::vector<qint64>{42});
    EXPECT_EQ(button->state(), kZEVStateMixed);
    // 0.79 s gives no click and 0.81 s gives one, so the spring delay ends between the two.
    scheduler.advance(0.79);
    EXPECT_EQ(clicks, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(clicks, 1);
    // Five seconds more bring no second click: one entry springs at most once.
    scheduler.advance(5.0);
    EXPECT_EQ(clicks, 1);
    // The click stands when the drag leaves: the state is not put back.
    button->draggingExited();
    EXPECT_EQ(button->state(), kZEVStateOn);

    // A disabled button never clicks, but the Space still hears of the drag.
    button->setEnabled(false);
    // A disabled button still starts a session for sequence 9, yet three seconds give no click and
    // leave the state alone.
    button->draggingEntered(9);
    scheduler.advance(3.0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->state(), kZEVStateOn);
    EXPECT_EQ(space.started, (std::vector<qint64>{42, 9}));
}

TEST_F(ButtonTest, FirstMovementRestartsTheSpringDelayAndReportsLocations)
{
    // The first move at 0.5 s restarts the delay: at 1.0 s after entering there is no click, yet
    // 0.81 s after that move there is one, the second move not counting.
    button->draggingEntered(1);
    scheduler.advance(0.5);
    button->draggingUpdated(QPointF(5, 6));
    scheduler.advance(0.5); // 1.0 s after entering, 0.5 s after the first move
    EXPECT_EQ(clicks, 0);
    button->draggingUpdated(QPointF(7, 8)); // later moves do not push the click back
    scheduler.advance(0.31);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(space.moves.size(), 2u);
    EXPECT_EQ(space.moves[1], QPointF(7, 8));

    // With moves turned off, the Space hears of no further location.
    button->setSiDisableMouseMoved(true);
    button->draggingUpdated(QPointF(9, 9));
    EXPECT_EQ(space.moves.size(), 2u);
}

TEST_F(ButtonTest, LeavingEarlyStopsTheSessionLaterADropStopsItAtOnceAndNeitherClicks)
{
    button->setState(kZEVStateOn);
    // Leaving after 0.4 s keeps On, and the Space hears of the stop only 0.8 s after leaving: 0.79
    // s gives none, 0.81 s gives one.
    button->draggingEntered(3);
    scheduler.advance(0.4);
    button->draggingExited();
    EXPECT_EQ(button->state(), kZEVStateOn);
    scheduler.advance(0.79);
    EXPECT_EQ(space.stopped, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(space.stopped, 1);

    button->draggingEntered(4);
    // A drop reports no operation and stops the session at once, with no later click.
    EXPECT_FALSE(button->performDragOperation());
    EXPECT_EQ(space.stopped, 2);
    scheduler.advance(2.0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, QtDragEventsReachTheSpringLoadingWithWindowCoordinatesYUp)
{
    // Every drag's data maps to sequence 77; the provider is cleared again before the test ends.
    ZEVButton::setDragSequenceProvider([](const QMimeData*) { return qint64(77); });
    QMimeData data;
    const test::DragOver drag(button, &data, Qt::CopyAction);
    drag.enter(QPoint(5, 5));
    EXPECT_EQ(space.started, std::vector<qint64>{77});

    drag.move(QPoint(5, 5));
    ASSERT_EQ(space.moves.size(), 1u);
    // (5,5) in the button is (15,25) in the 200-high window, i.e. y-up 175.
    EXPECT_EQ(space.moves[0], QPointF(15, 175));

    drag.leave();
    EXPECT_EQ(button->state(), kZEVStateOff);
    ZEVButton::setDragSequenceProvider({});
}

TEST_F(ButtonTest, WheelWithoutMovementIsSwallowed)
{
    // No angle or pixel delta. The event is marked ignored first, so its acceptance afterwards can
    // only come from the button.
    QWheelEvent still(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    still.ignore();
    QCoreApplication::sendEvent(button, &still);
    EXPECT_TRUE(still.isAccepted());
    // A vertical step of 120 is left unaccepted, so Qt passes it on.
    QWheelEvent moving(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(button, &moving);
    EXPECT_FALSE(moving.isAccepted()); // passed on to the parent
}

TEST(ButtonCells, OffCell4DrawsNothingUnderneath)
{
    // Unlike the plain cell, an "off" ZEVButtonCell4 leaves the background untouched.
    EXPECT_GT(ZEVButtonCell2().fillColorForState(kZEVStateOff).alphaF(), 0.0);
    const ZEVButtonCell4 c4;
    QImage img(20, 10, QImage::Format_ARGB32);
    img.fill(Qt::red);
    {
        QPainter p(&img);
        // Off state, no icon and no title: anything drawn here would have to come from the cell's
        // own fill.
        c4.drawWithFrame(p, QRectF(0, 0, 20, 10), kZEVStateOff, QIcon(), QString(), true);
    }
    EXPECT_EQ(img.pixelColor(10, 5), QColor(Qt::red));
}

TEST_F(ButtonTest, AClickThatKeepsTheStateLeavesItToTheTargetAndStillClicks)
{
    // Each of the three states survives its click, and each click is still emitted.
    button->setSiClickKeepsState(true);
    for (int state : {kZEVStateOff, kZEVStateOn, kZEVStateMixed}) {
        button->setState(state);
        button->click();
        EXPECT_EQ(button->state(), state);
    }
    EXPECT_EQ(clicks, 3);
}

TEST(ButtonCells, TheImageStandsAloneOrLeftOfTheTitle)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon icon(red);
    ZEVButtonCell2 cell;
    // Where red lands: the image alone is centred, left of the title it hugs the left edge.
    auto redAt = [&](ZEVImagePosition position, int x) {
        cell.setImagePosition(position);
        QImage img(70, 23, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        cell.drawWithFrame(p, QRectF(0, 0, 70, 23), kZEVStateOff, icon, QStringLiteral("Search"), true);
        p.end();
        // Row 11 is the middle of the 23-high cell; x 35 is its centre and x 8 lies near its left
        // edge.
        return img.pixelColor(x, 11) == QColor(Qt::red);
    };
    EXPECT_TRUE(redAt(ZEVImagePosition::ImageOnly, 35));
    EXPECT_FALSE(redAt(ZEVImagePosition::ImageOnly, 8));
    EXPECT_TRUE(redAt(ZEVImagePosition::ImageLeft, 8));
    EXPECT_FALSE(redAt(ZEVImagePosition::ImageLeft, 35));
}

TEST_F(ButtonTest, ItsOwnEnabledFlagRefusesClicksAndSpringsYetStillHearsRightPressesAndDrags)
{
    // Counts right presses before handing every press on, to show they reach the button while it
    // refuses clicks.
    struct Ecoute : ZEVButton {
        using ZEVButton::ZEVButton;
        int droits = 0;
        void mousePressEvent(QMouseEvent* e) override
        {
            if (e->button() == Qt::RightButton)
                ++droits;
            ZEVButton::mousePressEvent(e);
        }
    };
    auto* b = new Ecoute(window.get());
    int cliques = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++cliques; });
    // Only the button's own flag is cleared; Qt's enabled flag stays set, so events still arrive.
    b->setSiEnabled(false);
    EXPECT_TRUE(b->isEnabled()) << "Qt still sends it every event";
    EXPECT_FALSE(b->siEnabled());
    const QPointF c(5, 5);
    // A left press and release at (5, 5), sent twice: refused while the flag is off, clicked once
    // it is back on.
    QMouseEvent press(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, c, b->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(b, &press);
    QCoreApplication::sendEvent(b, &release);
    EXPECT_EQ(cliques, 0);
    QMouseEvent droit(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::RightButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(b, &droit);
    EXPECT_EQ(b->droits, 1);
    // The drag still reaches the Space with sequence 7, though two seconds of waiting give no
    // spring click.
    b->draggingEntered(7);
    scheduler.advance(2.0);
    EXPECT_EQ(cliques, 0);
    EXPECT_EQ(space.started, std::vector<qint64>{7});
    b->setSiEnabled(true);
    QCoreApplication::sendEvent(b, &press);
    QCoreApplication::sendEvent(b, &release);
    EXPECT_EQ(cliques, 1);
}

namespace {

// Counts the paints of one widget.
struct PaintCount : QObject {
    int paints = 0;
    // Returns false, so each paint still reaches the button after being counted.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST_F(ButtonTest, AStateSetAgainPaintsNothingAndAChangedOnePaintsTheButton)
{
    PaintCount count;
    button->installEventFilter(&count);
    button->setState(kZEVStateOff);
    window->show();
    // Waits for the show's first paint, so the counts that follow do not include it.
    ASSERT_TRUE(test::pumpUntil([&] { return count.paints > 0; }));
    // Every paint asked so far is delivered: what follows counts only the next ones.
    auto painted = [&] {
        count.paints = 0;
        // Update requests are posted events: sending them now paints at once, so the count is only
        // what the last setState asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(window.get(), QEvent::UpdateRequest);
        return count.paints;
    };
    painted();

    button->setState(kZEVStateOff);
    EXPECT_EQ(painted(), 0) << "the same state again";
    button->setState(kZEVStateOn);
    EXPECT_EQ(painted(), 1) << "on";
    button->setState(kZEVStateOn);
    EXPECT_EQ(painted(), 0);
    button->setState(kZEVStateMixed);
    EXPECT_EQ(button->state(), kZEVStateMixed);
    EXPECT_EQ(painted(), 1) << "mixed";
    button->setState(kZEVStateMixed);
    EXPECT_EQ(painted(), 0);
    button->setState(kZEVStateOff);
    EXPECT_EQ(painted(), 1) << "off from mixed";

    // A button that cannot be checked changes only between mixed and not.
    button->setCheckable(false);
    // Discards any paint the change of checkability asked for, so the next counts see only
    // setState.
    painted();
    button->setState(kZEVStateOn);
    EXPECT_EQ(painted(), 0);
    button->setState(kZEVStateMixed);
    EXPECT_EQ(painted(), 1);
    // Taken off before `count` goes out of scope, while the button lives on until TearDown.
    button->removeEventFilter(&count);
}
