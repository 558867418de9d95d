#pragma once
// Paths the system gives no watch for (the user's inotify watches all taken) are looked at every
// few seconds instead, as the drop folder is: a change of what a path names (made, removed, put
// in its place) or of its time of change or its size calls onChange, on the shared scheduler. The
// owner keeps asking for a watch when it renews its watches; the looking stops when it has them.

#include "platform/files/FileIdentity.h"
#include "runtime/Scheduler.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace tallomer {

class PathLooks {
public:
    // As often as the drop folder is looked at for want of a watch.
    static constexpr double kLookInterval = 2.0;

    // `what`: the watcher's name for the log.
    PathLooks(QString what, std::function<void()> onChange);
    PathLooks(const PathLooks&) = delete;
    PathLooks& operator=(const PathLooks&) = delete;

    // The paths a watcher was refused (QFileSystemWatcher::addPaths' answer) looked at from now
    // on; none stops the looking. Said once in the log.
    void lookAt(const QStringList& refused);
    bool looking() const { return !looked_.empty(); }

private:
    struct Looked {
        QString path;
        PathStamp seen;
    };
    void lookAgain();

    QString what_;
    std::function<void()> onChange_;
    std::vector<Looked> looked_;
    bool told_ = false;
    ScheduledTarget guard_{this};
};

} // namespace tallomer
