#pragma once

#include <functional>

class QThreadPool;

namespace vl {

// Worker pools whose jobs hold the desktop's connections while they run. A job that drops the
// last reference to an X connection closes it on its own thread, where the connection's socket
// notifier cannot go, so the app finishes these pools before it lets the connections go.
namespace desktopworkers {

// A pool of one thread that runs its jobs in order, finished with the others and, at the latest,
// while the application object goes.
QThreadPool& newSerialPool();

// Runs a job that writes files (or removes them) on a pool of its own, which the app's end waits
// for to the last job, queued ones included: nothing a user saved is left half written. Jobs that
// only read go on Qt's global pool.
void startWriting(std::function<void()> job);

// Drops the jobs not yet started in the serial pools and in Qt's global pool (they only read: the
// desktop, icons, files), waits for the running ones, and finishes every writing job. On the
// interface thread, before the desktop goes.
void finishAll();

// Waits for every writing job, queued ones included, and leaves the reads alone: for an end that
// lets the process's exit stop them.
void finishWrites();

} // namespace desktopworkers

} // namespace vl
