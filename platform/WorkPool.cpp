#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace tallomer {

namespace {

QThreadPool& pool()
{
    static QThreadPool threads;
    return threads;
}

// Work that ends after the application object is gone would hand its result to nothing; the
// application waits for it while it still stands, as it does for Qt's own pool.
void waitForTheWork() { pool().waitForDone(); }

} // namespace

QThreadPool& workPool()
{
    static QPointer<QCoreApplication> waitedBy;
    if (QCoreApplication* app = QCoreApplication::instance(); app && waitedBy != app) {
        qAddPostRoutine(waitForTheWork);
        waitedBy = app;
    }
    return pool();
}

} // namespace tallomer
