#include "tests/e2e/DiskFlushes.h"

#include <atomic>
#include <cstring>
#include <iostream>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<long> g_diskFlushes{0};

// The C library's own function of that name, found past this program's.
int nextDiskFlush(const char* name, int fd)
{
    using Fn = int (*)(int);
    void* found = ::dlsym(RTLD_NEXT, name);
    Fn next = nullptr;
    static_assert(sizeof next == sizeof found);
    std::memcpy(&next, &found, sizeof next);
    return next ? next(fd) : 0;
}

} // namespace

long e2e::diskFlushesSoFar() { return g_diskFlushes.load(); }

void e2e::tellFigures(const char* what, int count, long flushes, long long milliseconds)
{
    std::cout << "[ figures  ] " << what << ": " << count << " things, " << flushes << " disk flushes, "
              << milliseconds << " ms\n";
}

// The program's calls, and those of the shared libraries it uses (SQLite's), come here first.
extern "C" {
int fsync(int fd)
{
    ++g_diskFlushes;
    return nextDiskFlush("fsync", fd);
}
int fdatasync(int fd)
{
    ++g_diskFlushes;
    return nextDiskFlush("fdatasync", fd);
}
int syncfs(int fd) noexcept
{
    ++g_diskFlushes;
    return nextDiskFlush("syncfs", fd);
}
}
