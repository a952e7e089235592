#pragma once

#include <chrono>
#include <functional>

namespace vl {

// Turns SIGTERM, SIGINT and SIGHUP into a callback on the main thread's event loop
// (a signal handler may not touch Qt, so it only writes to a pipe). The first signal also
// starts the exit deadline (see ExitDeadline) from a thread of its own: the process ends within
// `deadline`, its store written, even while the main thread is too busy to take the callback.
void onTerminationSignal(std::function<void(int signal)> callback, std::chrono::milliseconds deadline);

} // namespace vl
