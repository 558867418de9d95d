#include "runtime/Clock.h"
#include "runtime/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tallomer;

TEST(Scheduler, ZeroDelayRunsOnALaterTurnInOrderAndNeverHangs)
{
    ManualScheduler s;
    std::vector<int> ran;
    int a = 0, b = 0;
    s.perform(&a, "x", 0, [&] { ran.push_back(1); });
    s.perform(&b, "y", 0, [&] { ran.push_back(2); });
    s.perform(&a, "z", 0, [&] {
        ran.push_back(3);
        // scheduled during a turn: waits for the next one
        s.perform(&a, "w", 0, [&] { ran.push_back(4); });
    });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(s.runTurn(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s.runTurn(), 1u);
    EXPECT_EQ(ran.back(), 4);

    // Work that schedules itself again at once runs once a turn, so running until idle ends.
    int runs = 0;
    std::function<void()> again = [&] { ++runs; s.perform(&a, "again", 0, again); };
    s.perform(&a, "again", 0, again);
    EXPECT_EQ(s.runUntilIdle(50), 50u);
    EXPECT_EQ(runs, 50);
}

TEST(Scheduler, CancelByTargetAndNameLeavesOthers)
{
    ManualScheduler s;
    int a = 0, b = 0;
    std::string ran;
    s.perform(&a, "refresh", 0.2, [&] { ran += "a1"; });
    s.perform(&a, "refresh", 0.3, [&] { ran += "a2"; });
    s.perform(&a, "other", 0.2, [&] { ran += "ao"; });
    s.perform(&b, "refresh", 0.2, [&] { ran += "b"; });
    s.cancel(&a, "refresh");
    EXPECT_FALSE(s.isPending(&a, "refresh"));
    EXPECT_TRUE(s.isPending(&a, "other"));
    s.advance(1.0);
    EXPECT_EQ(ran, "aob");
    // "0.2 s later, cancelled when superseded": only the last request of a burst runs.
    for (int i = 0; i < 5; ++i) {
        s.cancel(&a, "refresh");
        s.perform(&a, "refresh", 0.2, [&ran, i] { ran += std::to_string(i); });
        s.advance(0.1);
    }
    s.advance(0.5);
    EXPECT_EQ(ran, "aob4");
}

// What waits under one name is run at once, every target's, in due order; an earlier one that
// cancels a later one, and performs under other names, keep their way.
TEST(Scheduler, RunNowRunsOneNamesPerformsOfEveryTargetInDueOrderAndNoOthers)
{
    ManualScheduler s;
    int a = 0, b = 0, c = 0;
    std::string ran;
    s.perform(&a, "store", 0.6, [&] { ran += "a"; });
    s.perform(&b, "store", 0.2, [&] {
        ran += "b";
        s.cancel(&c, "store");
    });
    s.perform(&c, "store", 0.4, [&] { ran += "c"; });
    s.perform(&a, "paint", 0.1, [&] { ran += "p"; });
    EXPECT_EQ(s.runNow("store"), 2u);
    EXPECT_EQ(ran, "ba");
    EXPECT_FALSE(s.isPending(&a, "store"));
    EXPECT_TRUE(s.isPending(&a, "paint"));
    EXPECT_EQ(s.pendingCount(), 1u);
    EXPECT_EQ(s.runNow("store"), 0u);
    s.advance(1.0);
    EXPECT_EQ(ran, "bap") << "what ran at once does not run again";
}

namespace {
// Counts the driver's calls; a driver arms its timer for the earliest due date at each.
class CountingScheduler final : public Scheduler {
public:
    int changes = 0;
    double now = 0;

protected:
    double currentTime() const override { return now; }
    double steadyTime() const override { return now; }
    void queueChanged() override { ++changes; }
};
} // namespace

TEST(Scheduler, TheDriverHearsOfEveryChangeOfTheEarliestDueDateAndOnlyOfThose)
{
    CountingScheduler s;
    int views[100] = {};
    s.perform(&views[0], "frame", 0.5, [] {});
    EXPECT_EQ(s.changes, 1) << "the first perform";
    // A frame for each of many views, all due after the first.
    for (int& v : views)
        s.perform(&v, "frame", 1.0, [] {});
    EXPECT_EQ(s.changes, 1);
    s.perform(&views[1], "frame", 0.2, [] {});
    EXPECT_EQ(s.changes, 2) << "a perform due before all others";
    s.cancel(&views[5], "frame");
    s.cancel(&views[5], "other");
    s.cancelAll(&views[6]);
    EXPECT_EQ(s.changes, 2) << "cancels behind the earliest";
    s.cancel(&views[1], "frame");
    EXPECT_EQ(s.changes, 3) << "the earliest cancelled";
    s.cancelAll(&views[0]);
    EXPECT_EQ(s.changes, 4) << "the earliest of a target cancelled";
    double due = 0;
    ASSERT_TRUE(s.nextDue(&due));
    EXPECT_DOUBLE_EQ(due, 1.0);
    for (int i = 99; i >= 0; --i)
        s.cancelAll(&views[i]);
    EXPECT_EQ(s.changes, 5) << "the queue emptied";
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(Scheduler, AdvanceRunsEachPerformAtItsOwnMoment)
{
    ManualScheduler s(100.0);
    int t = 0;
    std::vector<double> at;
    s.perform(&t, "late", 0.5, [&] { at.push_back(s.now()); });
    s.perform(&t, "early", 0.1, [&] {
        at.push_back(s.now());
        s.perform(&t, "chained", 0.1, [&] { at.push_back(s.now()); });
    });
    s.advance(0.35);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_DOUBLE_EQ(at[0], 100.1);
    EXPECT_DOUBLE_EQ(at[1], 100.2);
    EXPECT_DOUBLE_EQ(s.now(), 100.35);
    s.advance(1);
    EXPECT_EQ(at.size(), 3u);
}

TEST(Scheduler, TargetDestroyedBeforeItsPerformFires)
{
    ManualScheduler s;
    Scheduler::setShared(&s);
    struct Owner {
        ScheduledTarget guard{this};
    };
    int fired = 0;
    auto owner = std::make_unique<Owner>();
    s.perform(owner.get(), "tick", 0.1, [&fired] { ++fired; });
    owner.reset();
    s.advance(1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(s.pendingCount(), 0u);
    Scheduler::setShared(nullptr);
}

// Performs that take the place of ones that ran or were cancelled keep their own target, name,
// due date and work: a cancel reaches only its own key, whatever perform stood there before, and
// what a perform's work holds goes when it runs or is cancelled.
TEST(Scheduler, PerformsReusingThoseThatWentKeepTheirOwnKeysAndReleaseTheirWork)
{
    ManualScheduler s;
    int a = 0, b = 0, c = 0;
    std::string ran;
    auto held = std::make_shared<int>(0);
    // A long name and a short one, run and cancelled, so that what follows takes their places.
    s.perform(&a, "a name longer than any held inline", 0, [&ran, held] { ran += "L"; });
    s.perform(&b, "frame", 0.1, [&ran, held] { ran += "x"; });
    EXPECT_EQ(held.use_count(), 3);
    s.runTurn();
    EXPECT_EQ(ran, "L");
    s.cancel(&b, "frame");
    EXPECT_EQ(held.use_count(), 1) << "a perform that ran or was cancelled keeps nothing of its work";
    EXPECT_EQ(s.pendingCount(), 0u);

    // The same name on two targets, one due while the other is moved to another date.
    s.perform(&b, "frame", 0.2, [&] { ran += "b"; });
    s.perform(&a, "frame", 0.1, [&] { ran += "a1"; });
    s.cancel(&a, "frame");
    s.perform(&a, "frame", 0.3, [&] { ran += "a2"; });
    s.perform(&c, "frame with a long name, too", 0.15, [&] { ran += "c"; });
    EXPECT_TRUE(s.isPending(&b, "frame"));
    EXPECT_FALSE(s.isPending(&a, "a name longer than any held inline"));
    EXPECT_FALSE(s.isPending(&c, "frame"));
    EXPECT_EQ(s.pendingCount(), 3u);
    s.advance(0.25);
    EXPECT_EQ(ran, "Lcb");
    EXPECT_TRUE(s.isPending(&a, "frame"));
    EXPECT_FALSE(s.isPending(&b, "frame"));
    s.cancelAll(&a);
    s.advance(1);
    EXPECT_EQ(ran, "Lcb");
    EXPECT_EQ(s.pendingCount(), 0u);

    // Many at once, then again: each still runs once, in its order.
    for (int round = 0; round < 2; ++round) {
        std::vector<int> order;
        std::vector<int> targets(2000);
        for (int i = 0; i < 2000; ++i)
            s.perform(&targets[std::size_t(i)], "frame", 0.01 * (i % 7), [&order, i] { order.push_back(i); });
        for (int i = 0; i < 2000; i += 2)
            s.cancel(&targets[std::size_t(i)], "frame");
        s.advance(1);
        ASSERT_EQ(order.size(), 1000u);
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end(),
                                   [](int x, int y) { return x % 7 < y % 7 || (x % 7 == y % 7 && x < y); }));
        EXPECT_TRUE(std::all_of(order.begin(), order.end(), [](int i) { return i % 2 == 1; }));
    }
}

// Frames of many views fall due at a few dates, amid later performs and cancels: each perform
// keeps its place by due date and then by when it was scheduled, whichever performs at its date
// ran, were cancelled or were scheduled last, and a cancel reaches its own key alone.
TEST(Scheduler, PerformsAtAFewRecurringDueDatesRunInDueOrderWhateverWentAmongThem)
{
    ManualScheduler s;
    struct Done {
        double due;
        int order;
    };
    std::vector<Done> ran;
    std::vector<int> expected;
    std::vector<int> targets(600);
    int order = 0;
    auto schedule = [&](std::size_t target, const char* name, double delay) {
        const int mine = order++;
        const double due = s.now() + delay;
        s.perform(&targets[target], name, delay, [&ran, due, mine] { ran.push_back({due, mine}); });
        return mine;
    };
    // Six due dates, more than are remembered at once, taken in turn so that each comes back
    // after the others pushed it out; some targets hold two performs under two names.
    const double delays[] = {0.375, 0.125, 0.625, 0.25, 0.5, 0.75};
    std::vector<std::pair<std::size_t, int>> frames;
    for (std::size_t i = 0; i < 600; ++i) {
        frames.emplace_back(i, schedule(i, "frame", delays[i % 6]));
        if (i % 5 == 0)
            schedule(i, "image", delays[(i + 3) % 6]);
    }
    // Cancels of the last frame scheduled at a date, then more at that date: they go after every
    // frame still pending there.
    s.cancel(&targets[599], "frame");
    s.cancel(&targets[594], "frame");
    const int after599 = schedule(599, "frame", delays[599 % 6]);
    // Half the images go; their frames stay.
    for (std::size_t i = 5; i < 600; i += 10)
        s.cancel(&targets[i], "image");
    EXPECT_FALSE(s.isPending(&targets[594], "frame"));
    EXPECT_TRUE(s.isPending(&targets[595], "frame"));
    EXPECT_FALSE(s.isPending(&targets[595], "image"));
    EXPECT_TRUE(s.isPending(&targets[590], "image"));
    EXPECT_TRUE(s.isPending(&targets[599], "frame"));

    // The first date's frames run; each schedules its next at a date already pending, where they
    // go after those already there.
    s.advance(0.125);
    EXPECT_EQ(ran.size(), 100u + 20u) << "the frames and images due first";
    for (std::size_t i = 0; i < 600; i += 6)
        schedule(i, "frame", 0.25);
    // And at the date whose performs all ran.
    for (std::size_t i = 1; i < 4; ++i)
        schedule(i, "now", 0);
    s.advance(1);

    ASSERT_EQ(ran.size(), 600u + 120u - 60u - 1u + 100u + 3u);
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end(), [](const Done& a, const Done& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    })) << "out of due order";
    std::vector<int> orders;
    for (const Done& d : ran)
        orders.push_back(d.order);
    std::sort(orders.begin(), orders.end());
    EXPECT_TRUE(std::adjacent_find(orders.begin(), orders.end()) == orders.end()) << "a perform ran twice";
    EXPECT_TRUE(std::find(orders.begin(), orders.end(), frames[599].second) == orders.end());
    EXPECT_TRUE(std::find(orders.begin(), orders.end(), frames[594].second) == orders.end());
    EXPECT_TRUE(std::find(orders.begin(), orders.end(), after599) != orders.end());
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(Clock, ReferenceDateIs2001InUtc)
{
    EXPECT_DOUBLE_EQ(dateFromUnix(978307200.0), 0.0);
    EXPECT_DOUBLE_EQ(unixFromDate(-1.0), 978307199.0);
    // 2026-01-01 00:00 UTC
    EXPECT_DOUBLE_EQ(dateFromUnix(1767225600.0), 788918400.0);
    EXPECT_GT(Clock::shared().now(), 788918400.0);
}
