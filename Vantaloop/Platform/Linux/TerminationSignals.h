#pragma once

#include <functional>

namespace vl {

// Turns SIGTERM, SIGINT and SIGHUP into a callback on the main thread's event loop
// (a signal handler may not touch Qt, so it only writes to a pipe).
void onTerminationSignal(std::function<void(int signal)> callback);

} // namespace vl
