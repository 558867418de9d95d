#pragma once
// The sleeps SQLite's lock wait asks for on this thread, counted while this lives: how long the
// library meant to wait, in its own reckoning rather than the clock's, so that a busy machine
// neither lengthens the wait as the test sees it nor cuts it short. Every connection's layer ends
// in the system's, the program's own included: its sleep is counted, then slept as before.
// One at a time, made and ended while no other thread uses SQLite.

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace tallomer::test {

class SqliteSleeps {
public:
    SqliteSleeps() : system_(sqlite3_vfs_find(nullptr)), thread_(std::this_thread::get_id())
    {
        SqliteSleeps* none = nullptr;
        if (!system_ || !system_->xSleep || !active().compare_exchange_strong(none, this))
            return;
        original() = system_->xSleep;
        system_->xSleep = &SqliteSleeps::counted;
    }
    ~SqliteSleeps()
    {
        if (active().load() != this)
            return;
        system_->xSleep = original();
        active().store(nullptr);
    }
    SqliteSleeps(const SqliteSleeps&) = delete;
    SqliteSleeps& operator=(const SqliteSleeps&) = delete;

    // False when the sleeps could not be watched (another watch, or no system layer).
    bool counting() const { return active().load() == this; }
    // What was asked for so far, in milliseconds.
    long long milliseconds() const { return microseconds_.load() / 1000; }

private:
    static std::atomic<SqliteSleeps*>& active()
    {
        static std::atomic<SqliteSleeps*> watch{nullptr};
        return watch;
    }
    using Sleep = int (*)(sqlite3_vfs*, int);
    static Sleep& original()
    {
        static Sleep sleep = nullptr;
        return sleep;
    }
    static int counted(sqlite3_vfs* vfs, int microseconds)
    {
        SqliteSleeps* self = active().load();
        if (self && std::this_thread::get_id() == self->thread_)
            self->microseconds_ += microseconds;
        return original()(vfs, microseconds);
    }

    sqlite3_vfs* system_ = nullptr;
    const std::thread::id thread_;
    std::atomic<long long> microseconds_{0};
};

} // namespace tallomer::test
