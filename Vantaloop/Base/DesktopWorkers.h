#pragma once

class QThreadPool;

namespace vl {

// Worker pools whose jobs hold the desktop's connections while they run. A job that drops the
// last reference to an X connection closes it on its own thread, where the connection's socket
// notifier cannot go, so the app finishes these pools before it lets the connections go.
namespace desktopworkers {

// A pool of one thread that runs its jobs in order, finished with the others and, at the latest,
// while the application object goes.
QThreadPool& newSerialPool();

// Drops the jobs not yet started in those pools, then waits for the running ones and for Qt's
// global pool, whose jobs also read the desktop. On the interface thread, before the desktop goes.
void finishAll();

} // namespace desktopworkers

} // namespace vl
