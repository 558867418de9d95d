#pragma once
// Every thread of a pool taken by a task that waits at a gate until released, so that the work
// started meanwhile waits behind them. While held, nothing may wait for the pool (the fixture's
// pump() does): the test turns the event loop with QTest::qWaitFor, or with the fixture's turns
// that wait on no worker.

#include "tests/support/PumpUntil.h"

#include <QSemaphore>
#include <QThreadPool>

namespace e2e {

class HeldPool {
public:
    explicit HeldPool(QThreadPool& pool) : pool_(pool), threads_(pool.maxThreadCount())
    {
        for (int i = 0; i < threads_; ++i)
            pool_.start([this] {
                taken_.release();
                gate_.acquire();
            });
        held_ = taken_.tryAcquire(threads_, tallomer::test::kWaitMilliseconds);
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    bool held() const { return held_; }
    void release()
    {
        if (released_)
            return;
        released_ = true;
        gate_.release(threads_);
        pool_.waitForDone();
    }

private:
    QThreadPool& pool_;
    const int threads_;
    QSemaphore taken_;
    QSemaphore gate_;
    bool held_ = false;
    bool released_ = false;
};

} // namespace e2e
