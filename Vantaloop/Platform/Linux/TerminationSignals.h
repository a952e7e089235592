#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace vl {

// Turns SIGTERM, SIGINT and SIGHUP into a callback on the main thread's event loop
// (a signal handler may not touch Qt, so it only writes to a pipe). The first signal also
// starts the exit deadline (see ExitDeadline) from a thread of its own: the process ends within
// `deadline`, its store written, even while the main thread is too busy to take the callback.
// `report`, when given, is told from that thread, as each signal comes, one line naming it and
// the process that sent it (its pid and command line where it can be read).
void onTerminationSignal(std::function<void(int signal)> callback, std::chrono::milliseconds deadline,
                         std::function<void(const QString& line)> report = {});

// The line for a signal sent by `sender` (0: not sent by a process, as the kernel's SIGHUP when
// a terminal goes away), with the sender's command line read from /proc.
QString describeTerminationSignal(int signal, qint64 sender);

} // namespace vl
