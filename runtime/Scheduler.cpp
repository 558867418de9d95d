#include "runtime/Scheduler.h"

#include "runtime/Clock.h"

#include <cassert>
#include <cmath>
#include <vector>

namespace tallomer {

namespace {
Scheduler* g_scheduler = nullptr; // non-owning
}

Scheduler& Scheduler::shared()
{
    assert(g_scheduler && "no scheduler installed");
    return *g_scheduler;
}
void Scheduler::setShared(Scheduler* scheduler) { g_scheduler = scheduler; }
bool Scheduler::hasShared() { return g_scheduler != nullptr; }
double Scheduler::steadyNow() { return g_scheduler ? g_scheduler->steadyTime() : Clock::shared().steady(); }

namespace {
// Beyond these, nodes are freed as before: a burst of performs leaves no lasting heap behind.
constexpr std::size_t kSpareEntries = 1024;
constexpr std::size_t kSpareTargets = 1024;
} // namespace

void Scheduler::perform(Target target, std::string_view name, double delay, std::function<void()> fn, bool commonModes)
{
    if (!(delay > 0.0) || !std::isfinite(delay))
        delay = 0.0;
    const double due = currentTime() + delay;
    const Key key{due, nextOrder_++};
    // Every pending key is earlier than this one at its due date, so it goes right after the last
    // placed at that date when that is still pending: the map then takes it without a search.
    const Queue::const_iterator hint = hintFor(due);
    Queue::iterator at;
    if (spareEntries_.empty()) {
        at = queue_.emplace_hint(hint, key, Entry{target, std::string(name), std::move(fn), commonModes});
    } else {
        Queue::node_type node = std::move(spareEntries_.back());
        spareEntries_.pop_back();
        node.key() = key;
        Entry& entry = node.mapped();
        entry.target = target;
        entry.name.assign(name);
        entry.fn = std::move(fn);
        entry.commonModes = commonModes;
        at = queue_.insert(hint, std::move(node));
    }
    rememberPlaced(at);
    auto keys = byTarget_.find(target);
    if (keys == byTarget_.end()) {
        if (spareTargets_.empty()) {
            keys = byTarget_.try_emplace(target).first;
        } else {
            ByTarget::node_type node = std::move(spareTargets_.back());
            spareTargets_.pop_back();
            node.key() = target;
            keys = byTarget_.insert(std::move(node)).position;
        }
    }
    keys->second.push_back(at);
    // Hundreds of animated views schedule their next frame at each frame: only the one that
    // comes first moves the earliest due date, and rearming a timer for each would cost more
    // than the frames' work.
    if (at == queue_.begin())
        queueChanged();
}

Scheduler::Queue::const_iterator Scheduler::hintFor(double due) const
{
    // The map takes a hint at the key just before the new one as well as at the one just after.
    for (const Queue::iterator& tail : tails_)
        if (tail != queue_.end() && std::get<0>(tail->first) == due)
            return tail;
    return queue_.end();
}

void Scheduler::rememberPlaced(Queue::iterator at)
{
    const double due = std::get<0>(at->first);
    for (Queue::iterator& tail : tails_)
        if (tail != queue_.end() && std::get<0>(tail->first) == due) {
            tail = at;
            return;
        }
    tails_[nextTail_] = at;
    nextTail_ = (nextTail_ + 1) % kTails;
}

Scheduler::Queue::node_type Scheduler::take(Queue::iterator it)
{
    auto t = byTarget_.find(it->second.target);
    if (t != byTarget_.end()) {
        auto& list = t->second;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == it) {
                list[i] = list.back();
                list.pop_back();
                break;
            }
        if (list.empty())
            recycle(byTarget_.extract(t));
    }
    return extract(it);
}

Scheduler::Queue::node_type Scheduler::extract(Queue::iterator it)
{
    for (Queue::iterator& tail : tails_)
        if (tail == it)
            tail = queue_.end();
    return queue_.extract(it);
}

void Scheduler::recycle(Queue::node_type node)
{
    // What the work holds goes now, as it would with the node.
    node.mapped().fn = nullptr;
    if (spareEntries_.size() < kSpareEntries)
        spareEntries_.push_back(std::move(node));
}

void Scheduler::recycle(ByTarget::node_type node)
{
    node.mapped().clear();
    if (spareTargets_.size() < kSpareTargets)
        spareTargets_.push_back(std::move(node));
}

void Scheduler::changedIfFirstWas(const std::optional<Key>& first)
{
    if (queue_.empty() ? first.has_value() : !first || queue_.begin()->first != *first)
        queueChanged();
}

void Scheduler::cancel(Target target, std::string_view name)
{
    auto it = byTarget_.find(target);
    if (it == byTarget_.end())
        return;
    const std::optional<Key> first = earliest();
    auto& pending = it->second;
    for (std::size_t i = 0; i < pending.size();) {
        const Queue::iterator q = pending[i];
        if (q->second.name == name) {
            recycle(extract(q));
            pending[i] = pending.back();
            pending.pop_back();
        } else {
            ++i;
        }
    }
    if (pending.empty())
        recycle(byTarget_.extract(it));
    changedIfFirstWas(first);
}

void Scheduler::cancelAll(Target target)
{
    auto it = byTarget_.find(target);
    if (it == byTarget_.end())
        return;
    const std::optional<Key> first = earliest();
    for (const Queue::iterator& q : it->second) {
        recycle(extract(q));
    }
    recycle(byTarget_.extract(it));
    changedIfFirstWas(first);
}

bool Scheduler::isPending(Target target, std::string_view name) const
{
    auto it = byTarget_.find(target);
    if (it == byTarget_.end())
        return false;
    for (const Queue::iterator& q : it->second)
        if (q->second.name == name)
            return true;
    return false;
}

std::size_t Scheduler::runNow(std::string_view name)
{
    std::vector<Key> keys;
    for (const auto& [key, entry] : queue_)
        if (entry.name == name)
            keys.push_back(key);
    std::size_t ran = 0;
    for (const Key& key : keys) {
        // An earlier one may have cancelled this one.
        auto it = queue_.find(key);
        if (it == queue_.end())
            continue;
        Queue::node_type node = take(it);
        ++ran;
        node.mapped().fn();
        recycle(std::move(node));
    }
    if (ran)
        queueChanged();
    return ran;
}

bool Scheduler::nextDue(double* due) const
{
    if (queue_.empty())
        return false;
    *due = std::get<0>(queue_.begin()->first);
    return true;
}

std::size_t Scheduler::runDueAt(double time)
{
    // One turn: only what was scheduled before the turn began may run in it.
    const std::uint64_t limit = nextOrder_;
    std::size_t ran = 0;
    for (;;) {
        auto it = queue_.begin();
        while (it != queue_.end() && std::get<0>(it->first) <= time && std::get<1>(it->first) >= limit)
            ++it;
        if (it == queue_.end() || std::get<0>(it->first) > time)
            break;
        Queue::node_type node = take(it);
        ++ran;
        // The perform may wait in a modal loop for as long as the user likes (an alert): the
        // driver is told what is due next first, or what was already pending waits with it.
        queueChanged();
        node.mapped().fn();
        recycle(std::move(node));
    }
    queueChanged();
    return ran;
}

std::size_t ManualScheduler::runTurn() { return runDueAt(now_); }

std::size_t ManualScheduler::runUntilIdle(std::size_t maxTurns)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < maxTurns; ++i) {
        const std::size_t n = runTurn();
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

std::size_t ManualScheduler::advance(double seconds)
{
    const double end = now_ + (seconds > 0.0 ? seconds : 0.0);
    std::size_t total = 0;
    double due = 0.0;
    while (nextDue(&due) && due <= end) {
        if (due > now_)
            now_ = due;
        const std::size_t n = runUntilIdle();
        total += n;
        if (n == 0)
            break;
    }
    now_ = end;
    total += runUntilIdle();
    return total;
}

ScheduledTarget::~ScheduledTarget()
{
    if (Scheduler::hasShared())
        Scheduler::shared().cancelAll(owner_);
}

} // namespace tallomer
