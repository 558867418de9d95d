#pragma once
// The threads the program's own background work runs on (pictures read, archives written and
// unpacked, files synced, leftovers looked for). Not Qt's global pool: the raster paint engine of
// Qt 6.4 splits large fills over that pool and waits for them on the GUI thread, so work queued
// there stopped the window from painting until all of it was done.

class QThreadPool;

namespace tallomer {

// Lives for the process; the application object waits for its work before it goes.
QThreadPool& workPool();

} // namespace tallomer
