#pragma once
// Time as the whole system counts it: seconds since 2001-01-01 00:00 UTC, as double.
// The clock is injectable so that tests and benchmarks run on a virtual time.

namespace tallomer {

// 2001-01-01 00:00:00 UTC in Unix seconds.
inline constexpr double kReferenceDateUnix = 978307200.0;

inline constexpr double dateFromUnix(double unixSeconds) { return unixSeconds - kReferenceDateUnix; }
inline constexpr double unixFromDate(double date) { return date + kReferenceDateUnix; }

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // Seconds on a clock nobody sets, from an origin of its own: it follows neither a clock set
    // back nor one set ahead (by hand, or by time sync), so that how long something lasted is read
    // on it.
    virtual double steady() const = 0;

    // The process-wide clock. setShared takes a non-owning pointer; nullptr restores the system clock.
    static Clock& shared();
    static void setShared(Clock* clock);
};

class SystemClock final : public Clock {
public:
    double now() const override;
    // The time since boot, sleep included: two presses a night apart are far apart.
    double steady() const override;
};

// A clock that only moves when told to. Setting it is a jump, which its steady reading ignores;
// advancing it is time passing, which both readings follow.
class FixedClock final : public Clock {
public:
    explicit FixedClock(double start = 0.0) : now_(start), steady_(start) {}
    double now() const override { return now_; }
    double steady() const override { return steady_; }
    void set(double date) { now_ = date; }
    void advance(double seconds)
    {
        now_ += seconds;
        steady_ += seconds;
    }

private:
    double now_;
    double steady_;
};

} // namespace tallomer
