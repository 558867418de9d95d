#pragma once
// The scheduler of the running application: delayed performs fire from Qt's event loop.
//
// One single-shot QTimer is armed for the earliest due perform; when it fires, everything due by
// the shared clock's current time runs, in due order (a clock set back counts as standing still).
// A perform with delay 0 therefore runs on a later turn of the event loop, never inside the call
// that scheduled it; a perform that waits in a modal loop (an alert) does not hold back those that
// fall due meanwhile, whether they were scheduled before it or while it waits. Create it after
// the QCoreApplication (the timer needs the thread's event dispatcher), and install it with
// Scheduler::setShared.

#include "runtime/Scheduler.h"

#include <QTimer>

namespace tallomer {

class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    // Uninstalls itself when it is the shared scheduler; pending performs are dropped unrun.
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    // Whether the timer is armed (something is pending), and for how long; for tests.
    bool isArmed() const { return timer_.isActive(); }
    int armedIntervalMs() const { return timer_.interval(); }
    // The shared clock jumped (a virtual clock in tests): the timer is armed again for it.
    void clockMoved() { queueChanged(); }
    // How far the performs' time runs ahead of the shared clock, the sum of every step the clock
    // was set back by; a due date less this is when the clock reaches it.
    double aheadOfClock() const { return ahead_; }

protected:
    double currentTime() const override;
    // The performs' time follows a clock set ahead, so that what fell due meanwhile runs at once;
    // durations must not: a click held while time sync sets the clock an hour ahead is no long press.
    double steadyTime() const override;
    void queueChanged() override;

private:
    void fire();

    QTimer timer_;
    double armedDue_ = 0.0; // when what the timer is armed for falls due
    int depth_ = 0;         // turns running: more than one when a perform waits in a modal loop
    // The performs' time never runs backwards: a clock set back (by hand, by time sync) would
    // otherwise hold every delayed perform, the Now cursor's steps and every animation with them,
    // for as long as it was set back.
    mutable double lastTime_ = 0.0;
    mutable bool timeRead_ = false;
    mutable double ahead_ = 0.0;
};

} // namespace tallomer
