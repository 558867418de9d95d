#pragma once
// A helper process started by a test (a bus daemon, a server) that must not outlive the test
// process. A test killed before its destructors run (a timeout, a crash, an abrupt-end test, a run
// stopped by hand) would otherwise leave it behind for good, and each such daemon holds an inotify
// instance of the user's: after a few hundred of them every watch in later runs fails.

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tallomer::test {

// Call before `process.start()`. The signal follows the thread that starts the process, so start
// it from the test's main thread.
inline void dieWithParent(QProcess& process)
{
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl: then nobody would send the signal.
        if (getppid() != parent)
            _exit(1);
    });
}

} // namespace tallomer::test
