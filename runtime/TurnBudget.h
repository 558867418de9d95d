#pragma once
// The time a turn of the event loop may spend on a long piece of work before it lets the window
// answer. It is read on the performs' steady time: the program's own clock when it runs, the
// virtual clock in a test, so that how a piece of work is cut into turns (and so how many commits
// and disk flushes it costs) never depends there on how busy the machine is.

#include "runtime/Scheduler.h"

namespace tallomer {

class TurnBudget {
public:
    explicit TurnBudget(double seconds) : until_(Scheduler::steadyNow() + seconds) {}
    bool left() const { return Scheduler::steadyNow() < until_; }

private:
    double until_;
};

} // namespace tallomer
