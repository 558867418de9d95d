#include "platform/files/PathLooks.h"

#include "runtime/Log.h"

#include <QFile>

#include <sys/stat.h>

namespace tallomer {

namespace {
constexpr char kLook[] = "look";
} // namespace

PathLooks::PathLooks(QString what, std::function<void()> onChange)
    : what_(std::move(what)), onChange_(std::move(onChange))
{
}

void PathLooks::lookAt(const QStringList& refused)
{
    // Nothing is ever due without a scheduler (a tool, a unit test).
    if (!Scheduler::hasShared())
        return;
    const bool was = looking();
    looked_.clear();
    for (const QString& path : refused)
        looked_.push_back({path, pathStamp(path)});
    if (!looking()) {
        Scheduler::shared().cancel(this, kLook);
        if (was)
            logFormat("%s: watched again", qUtf8Printable(what_));
        return;
    }
    if (!told_) {
        told_ = true;
        // A path refused for want of anything there is not a sign the watches ran out.
        const QString& first = refused.constFirst();
        const char* why = pathStamp(first).there ? "the user's inotify watches may all be taken: "
                                                   "fs.inotify.max_user_watches"
                                                 : "nothing is there";
        logFormat("%s: %s cannot be watched (%s); it is looked at every %g s instead", qUtf8Printable(what_),
                  qUtf8Printable(first), why, kLookInterval);
    }
    if (!Scheduler::shared().isPending(this, kLook))
        Scheduler::shared().perform(this, kLook, kLookInterval, [this] { lookAgain(); });
}

void PathLooks::lookAgain()
{
    bool changed = false;
    for (Looked& l : looked_) {
        const PathStamp now = pathStamp(l.path);
        if (!(now == l.seen)) {
            l.seen = now;
            changed = true;
        }
    }
    // Scheduled before the owner hears: it may look at other paths, or stop, from onChange.
    Scheduler::shared().perform(this, kLook, kLookInterval, [this] { lookAgain(); });
    if (changed && onChange_)
        onChange_();
}

} // namespace tallomer
