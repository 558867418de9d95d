#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "platform/QtScheduler.h"
#include "tests/platform/PlatformFixture.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

using namespace tallomer;

// The order of a turn is the engine scheduler's; here it must survive real timers and turns.
TEST(QtScheduler, PerformsRunOnLaterTurnsInDueThenSchedulingOrder)
{
    QtScheduler s;
    int a = 0, b = 0;
    std::string ran;
    s.perform(&a, "c", 0.030, [&] { ran += "c"; });
    s.perform(&a, "a", 0.010, [&] { ran += "a"; });
    s.perform(&b, "b", 0.020, [&] { ran += "b"; });
    s.perform(&a, "x", 0, [&] { ran += "1"; });
    s.perform(&b, "y", 0, [&] { ran += "2"; s.perform(&a, "z", 0, [&] { ran += "3"; }); });
    EXPECT_TRUE(ran.empty()) << "a perform ran inside the call that scheduled it";
    ASSERT_TRUE(test::turnUntil([&] { return ran.size() == 6; }));
    EXPECT_EQ(ran, "123abc");
    EXPECT_FALSE(s.isArmed());
}

// The timer stays armed for performs that are gone; when it fires it must find nothing to run.
TEST(QtScheduler, GonePerformsNeverFireAndOnlyTheSharedSchedulerUninstallsItself)
{
    auto s = std::make_unique<QtScheduler>();
    Scheduler::setShared(s.get());
    struct Owner { ScheduledTarget guard{this}; };
    int a = 0;
    std::string ran;
    s->perform(&a, "refresh", 0, [&] { ran += "cancelled"; });
    {
        auto owner = std::make_unique<Owner>();
        s->perform(owner.get(), "tick", 0, [&] { ran += "dead"; });
    }
    s->cancel(&a, "refresh");
    s->perform(&a, "other", 0.005, [&] { ran += "kept"; });
    ASSERT_TRUE(test::turnUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, "kept");

    { QtScheduler other; }
    EXPECT_EQ(&Scheduler::shared(), s.get());
    s.reset();
    EXPECT_FALSE(Scheduler::hasShared());
}

// A perform that keeps asking for "after 0 s" must leave room for other events each turn; one due
// far beyond a millisecond int must neither overflow the timer nor run early.
TEST(QtScheduler, SelfReschedulingPerformDoesNotStarveTheLoopNorAFarOneOverflowTheTimer)
{
    QtScheduler s;
    int t = 0, runs = 0;
    bool far = false, posted = false;
    s.perform(&t, "far", 1.0e9, [&] { far = true; });
    std::function<void()> again = [&] {
        if (++runs < 3 || !posted)
            s.perform(&t, "again", 0, again);
    };
    s.perform(&t, "again", 0, again);
    QTimer::singleShot(0, [&] { posted = true; });
    ASSERT_TRUE(test::turnUntil([&] { return posted && !s.isPending(&t, "again"); }));
    EXPECT_FALSE(far);
    EXPECT_TRUE(s.isArmed() && s.armedIntervalMs() > 60 * 60 * 1000) << "not re-armed for the far one";
    s.cancelAll(&t);
    EXPECT_FALSE(s.isArmed());
}

// A perform that waits in a modal loop (an alert, a panel) must not hold back what falls due
// meanwhile: a job's answer handed back by a queued call schedules the next step at once, and a
// perform already armed far ahead must not keep the timer from it.
TEST(QtScheduler, PerformsDueWhileAPerformWaitsInAModalLoopRunInThatLoop)
{
    QtScheduler s;
    int t = 0;
    bool far = false, answered = false, loopEnded = false;
    s.perform(&t, "far", 3600, [&] { far = true; });
    s.perform(&t, "alert", 0, [&] {
        QEventLoop loop;
        s.perform(&t, "later", 3000, [] {});
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                s.perform(&t, "answer", 0, [&] {
                    answered = true;
                    loop.quit();
                });
            },
            Qt::QueuedConnection);
        // Only a guard against hanging the test: the answer ends the loop long before.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        loopEnded = true;
    });
    ASSERT_TRUE(test::turnUntil([&] { return loopEnded; }));
    EXPECT_TRUE(answered) << "the answer waited for the modal loop to end";
    EXPECT_FALSE(far);
    EXPECT_TRUE(s.isArmed());
    EXPECT_GT(s.armedIntervalMs(), 1000) << "re-armed for what is left once the turn ended";
    s.cancelAll(&t);
}

// The machine's clock set back an hour (by hand, by time sync) while performs wait: what was due
// in a twentieth of a second must not wait the hour, and what is asked for afterwards waits its
// own delay. A clock that jumps ahead, as after a sleep, runs what fell due meanwhile in one turn.
TEST(QtScheduler, AClockSetBackHoldsNoPerformAndOneJumpingAheadRunsWhatFellDueOnce)
{
    FixedClock clock(800000000.0);
    Clock::setShared(&clock);
    struct Restore {
        ~Restore() { Clock::setShared(nullptr); }
    } restore;
    QtScheduler s;
    int t = 0;
    std::string ran;
    s.perform(&t, "step", 0.05, [&] { ran += "a"; });
    clock.set(clock.now() - 3600.0);
    s.clockMoved();
    EXPECT_TRUE(s.isArmed() && s.armedIntervalMs() <= 50) << "armed for an hour ahead";
    clock.advance(0.06);
    s.clockMoved();
    ASSERT_TRUE(test::turnUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(s.aheadOfClock(), 3600.0);

    s.perform(&t, "later", 1.0, [&] { ran += "b"; });
    clock.advance(0.5);
    s.clockMoved();
    ASSERT_TRUE(test::turnUntil([&] { return !s.isArmed() || s.armedIntervalMs() > 400; }));
    EXPECT_EQ(ran, "a") << "a perform ran before its delay";

    // Eight hours of sleep: a perform that steps every 20 s runs once on waking, not 1,440 times.
    int steps = 0;
    std::function<void()> every20s = [&] {
        ++steps;
        s.perform(&t, "every20s", 20.0, every20s);
    };
    s.perform(&t, "every20s", 20.0, every20s);
    clock.advance(8 * 3600.0);
    s.clockMoved();
    ASSERT_TRUE(test::turnUntil([&] { return ran == "ab" && steps > 0; }));
    EXPECT_EQ(steps, 1);
    s.cancelAll(&t);
}

// What was already pending when a perform began to wait in a modal loop falls due in that loop
// too, whether due in the same turn or later; only the timer left armed for it can wake the loop.
TEST(QtScheduler, PerformsPendingBeforeAPerformWaitsInAModalLoopRunInThatLoop)
{
    QtScheduler s;
    int t = 0;
    bool sameTurn = false, soon = false, loopEnded = false;
    s.perform(&t, "alert", 0, [&] {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (sameTurn && soon)
                loop.quit();
        });
        poll.start(5);
        // Only a guard against hanging the test: both run long before.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        loopEnded = true;
    });
    s.perform(&t, "sameTurn", 0, [&] { sameTurn = true; });
    s.perform(&t, "soon", 0.05, [&] { soon = true; });
    ASSERT_TRUE(test::turnUntil([&] { return loopEnded; }));
    EXPECT_TRUE(sameTurn) << "the perform due in the same turn waited for the modal loop to end";
    EXPECT_TRUE(soon) << "the perform due while the modal loop ran waited for it to end";
    s.cancelAll(&t);
}

// How long a press lasted is read on a time that follows the clock set neither back nor ahead, and
// still moves with the time that passes; where no scheduler runs, the clock's own steady reading.
TEST(QtScheduler, SteadyTimeFollowsTimePassingAndNeitherClockJump)
{
    FixedClock clock(800000000.0);
    Clock::setShared(&clock);
    struct Restore {
        ~Restore()
        {
            Scheduler::setShared(nullptr);
            Clock::setShared(nullptr);
        }
    } restore;
    const double debut = Scheduler::steadyNow();
    clock.set(clock.now() + 3600.0);
    EXPECT_EQ(Scheduler::steadyNow(), debut) << "no scheduler: a clock set ahead counted";

    QtScheduler s;
    Scheduler::setShared(&s);
    const double avant = Scheduler::steadyNow();
    clock.advance(0.05);
    clock.set(clock.now() + 3600.0);
    clock.advance(0.05);
    EXPECT_NEAR(Scheduler::steadyNow() - avant, 0.1, 1e-6) << "a clock set ahead counted";
    clock.set(clock.now() - 7200.0);
    clock.advance(0.2);
    EXPECT_NEAR(Scheduler::steadyNow() - avant, 0.3, 1e-6) << "a clock set back counted";
}
