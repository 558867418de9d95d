/*
 * Provides the system clock and the process-wide clock switch: Clock::shared returns the clock
 * installed by setShared, else one SystemClock created on first use. now converts wall time to
 * reference-date seconds, and steady reads time since boot.
 */
#include "runtime/Clock.h"

#include <chrono>
#include <ctime>

namespace tallomer {

namespace {
SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}
// An installed clock must outlive its use as shared, or be replaced with nullptr first.
Clock* g_clock = nullptr; // non-owning
} // namespace

double SystemClock::now() const
{
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    return dateFromUnix(duration_cast<duration<double>>(since).count());
}

double SystemClock::steady() const
{
    timespec t{};
    // When boot time cannot be read, steady_clock stands in, with its own origin.
    if (clock_gettime(CLOCK_BOOTTIME, &t) == 0)
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

Clock& Clock::shared() { return g_clock ? *g_clock : systemClock(); }
void Clock::setShared(Clock* clock) { g_clock = clock; }

} // namespace tallomer
