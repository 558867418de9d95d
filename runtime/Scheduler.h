#pragma once
// Delayed performs, keyed by target and name.
//
// A perform runs `delay` seconds after it is scheduled, never inside the call that schedules it:
// a delay of 0 runs on a later turn of the event loop. Performs due at the same moment run in the
// order they were scheduled. `cancel` drops every pending perform of a target with that name
// ("cancel previous requests"), which is how work is superseded. A target that can die before
// its performs fire owns a ScheduledTarget (or calls cancelAll in its destructor).
//
// Performs flagged `commonModes` must also run while menus are tracked or a drag is under way;
// with Qt's timers every perform already does, so the flag is only kept for callers to state it.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tallomer {

class Clock;
using Target = const void*;

class Scheduler {
public:
    Scheduler() { tails_.fill(queue_.end()); }
    virtual ~Scheduler() = default;
    // Its bookkeeping points into its own queue.
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void perform(Target target, std::string_view name, double delay, std::function<void()> fn,
                 bool commonModes = false);
    // Drops every pending perform of target under name.
    void cancel(Target target, std::string_view name);
    // Drops every pending perform of target.
    void cancelAll(Target target);
    bool isPending(Target target, std::string_view name) const;
    // Runs at once, in their due order, the pending performs of every target under name (work
    // that must not wait for a turn that never comes: the program is ending). Returns how many ran.
    std::size_t runNow(std::string_view name);
    std::size_t pendingCount() const { return queue_.size(); }
    // The due date of the earliest pending perform; false when none is pending.
    bool nextDue(double* due) const;
    // The performs' own time, in seconds. It never runs backwards, whatever the clock is set to.
    double time() const { return currentTime(); }

    // The process-wide scheduler (non-owning; nullptr restores "none").
    static Scheduler& shared();
    static void setShared(Scheduler* scheduler);
    static bool hasShared();
    // Time that follows the clock set neither back nor ahead: how long a press lasted, or how far
    // apart two presses were, is read on it. The shared scheduler's, or the clock's steady reading
    // where no scheduler runs (a tool, a unit test).
    static double steadyNow();

protected:
    struct Entry {
        Target target;
        std::string name;
        std::function<void()> fn;
        bool commonModes;
    };
    using Key = std::tuple<double, std::uint64_t>; // (due date, order of scheduling)

    virtual double currentTime() const = 0;
    // Seconds on a clock nobody sets, which durations are read on.
    virtual double steadyTime() const = 0;
    // Called whenever the earliest due date may have changed; drivers arm their timer.
    virtual void queueChanged() {}

    // Runs every entry due at or before `time`, including those scheduled while running that
    // fall due by then. Returns how many ran.
    std::size_t runDueAt(double time);

private:
    using Queue = std::map<Key, Entry>;
    // Map positions stay put while their perform waits: a cancel reaches it without a search.
    using ByTarget = std::unordered_map<Target, std::vector<Queue::iterator>>;

    // Takes a pending perform out of the queue and of its target's list.
    Queue::node_type take(Queue::iterator it);
    // Takes it out of the queue alone, its target's list left to the caller.
    Queue::node_type extract(Queue::iterator it);
    // The hint for a perform due at `due`: the last one placed at that due date when it is still
    // pending (the new one goes right after it), else the queue's end.
    Queue::const_iterator hintFor(double due) const;
    void rememberPlaced(Queue::iterator at);
    // Keeps the node of a perform that ran or was cancelled for the next perform, its work
    // dropped now as erasing it would.
    void recycle(Queue::node_type node);
    void recycle(ByTarget::node_type node);
    std::optional<Key> earliest() const
    {
        return queue_.empty() ? std::nullopt : std::optional<Key>(queue_.begin()->first);
    }
    // Tells the driver when a cancel took away the earliest perform.
    void changedIfFirstWas(const std::optional<Key>& first);

    Queue queue_;
    // The pending performs of each target, so that cancelling does not scan the queue.
    ByTarget byTarget_;
    // Hundreds of views each schedule a frame, and cancel or run the one before: their nodes are
    // used again rather than each perform allocating a queue node, a target's entry and its list
    // of keys, and its name when that is too long to be held inline.
    std::vector<Queue::node_type> spareEntries_;
    std::vector<ByTarget::node_type> spareTargets_;
    // The last perform placed at each of a few due dates (queue_.end() when none): a pass gives
    // hundreds of views their frames at one date, amid others' later performs, and each frame
    // goes right after the one before it instead of being searched for down the tree.
    static constexpr std::size_t kTails = 4;
    std::array<Queue::iterator, kTails> tails_{};
    std::size_t nextTail_ = 0;
    std::uint64_t nextOrder_ = 0;
};

// Drives performs on a virtual clock: nothing runs until the test says so.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(double start = 0.0) : now_(start) {}
    double now() const { return now_; }

    // Runs one turn: every perform already due now, in order; performs these schedule wait.
    std::size_t runTurn();
    // Turns until nothing due now remains (bounded, so a perform rescheduling itself with delay 0
    // cannot hang a test). Returns how many ran.
    std::size_t runUntilIdle(std::size_t maxTurns = 10000);
    // Moves time forward, running each perform at its own due moment, in due order.
    std::size_t advance(double seconds);

protected:
    double currentTime() const override { return now_; }
    // Its time only ever moves forward, by advance: it serves as its own steady time.
    double steadyTime() const override { return now_; }

private:
    double now_;
};

// A member that cancels its owner's pending performs when the owner dies:
// `ScheduledTarget guard_{this};` as the owner's last member.
class ScheduledTarget {
public:
    explicit ScheduledTarget(Target owner) : owner_(owner) {}
    ScheduledTarget(const ScheduledTarget&) = delete;
    ScheduledTarget& operator=(const ScheduledTarget&) = delete;
    ~ScheduledTarget();

private:
    Target owner_;
};

} // namespace tallomer
