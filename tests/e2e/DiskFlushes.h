#pragma once
// How many times the program has asked the disk to keep what it wrote (fsync, fdatasync, syncfs,
// from any thread, the link base's own included): the calls are counted on their way to the C
// library, for a test to read the difference an act made.

namespace e2e {

long diskFlushesSoFar();
// One person's act's cost, for the log of the run: how many things it took, flushes and time.
void tellFigures(const char* what, int count, long flushes, long long milliseconds);

} // namespace e2e
