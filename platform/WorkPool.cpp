#include "platform/WorkPool.h"

#include <QThreadPool>

namespace tallomer {

QThreadPool& workPool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace tallomer
