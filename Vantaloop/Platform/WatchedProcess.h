#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

namespace vl {

// Starts a program (looked up in PATH) as a child with default signal handling, standard input
// from /dev/null and a process group of its own, so a signal meant for us (Ctrl+C in our
// terminal) does not reach it. No shell: each argument is one argv entry. Nothing runs in the
// child but the exec, so a failed exec (a missing interpreter, a file that is no program) is
// reported here. Its pid, or 0 with errno set when it could not be started.
pid_t spawnChild(const QString& program, const QStringList& arguments);

// The same, for a program nobody waits for: it is reaped once it has ended, so it leaves no
// zombie behind. Any thread; the watch lives on the main thread and holds one file descriptor
// until the child ends.
pid_t startReapedChild(const QString& program, const QStringList& arguments);

// Starts a program as a child that nobody waits for and nothing ever kills: it keeps our
// standard output and error (no pipe to cut), and runs on after we exit. When it ends first,
// `exited` runs on the main thread with its exit code (-1 when it crashed). Watching it holds
// one file descriptor, no thread. Main thread. False when the program could not be started.
bool startWatchedProcess(const QString& program, const QStringList& arguments,
                         std::function<void(int exitCode)> exited);

} // namespace vl
