// The tests' wait on a condition: it sees what a later turn or another thread brings, however
// late, and a condition that never comes ends the wait at its deadline rather than hanging.

#include "tests/support/PumpUntil.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using tallomer::test::pumpUntil;

TEST(PumpUntil, WaitsForWhatALaterTurnOrAnotherThreadBringsAndGivesUpAtTheDeadline)
{
    // Posted now, delivered on a later turn.
    bool posted = false;
    QTimer::singleShot(0, [&posted] { posted = true; });
    EXPECT_TRUE(pumpUntil([&] { return posted; }));

    // Later than any fixed number of turns would wait on a fast machine.
    bool late = false;
    QTimer::singleShot(300, [&late] { late = true; });
    EXPECT_TRUE(pumpUntil([&] { return late; }));

    // Another thread's result.
    std::atomic<bool> done = false;
    QThread* worker = QThread::create([&done] {
        QThread::msleep(200);
        done = true;
    });
    worker->start();
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker->wait();
    delete worker;

    // Never: false, not before the deadline, and no turn made once it has passed. The first turn
    // outlasts the deadline (one made before the wait began, so the wait's own has passed too).
    int turns = 0;
    const QDeadlineTimer before(100);
    EXPECT_FALSE(pumpUntil([] { return false; },
                           [&turns] {
                               if (++turns > 1)
                                   return;
                               const QDeadlineTimer outlasted(100);
                               while (!outlasted.hasExpired())
                                   QThread::msleep(std::max<qint64>(outlasted.remainingTime(), 1));
                           },
                           100));
    EXPECT_TRUE(before.hasExpired()) << "the wait gave up before its deadline";
    EXPECT_EQ(turns, 1) << "the wait went on past its deadline";

    // Already true: no turn at all.
    turns = 0;
    EXPECT_TRUE(pumpUntil([] { return true; }, [&turns] { ++turns; }));
    EXPECT_EQ(turns, 0);
}
