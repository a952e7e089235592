/*
 * Prints a message to standard output, stamped with the shared clock's local time, and flushes it
 * at once.
 */
#include "App/Debug.h"

#include "Platform/Clock.h"

#include <cstdio>

namespace vl::Debug {

void log(const QString& message) {
    const QString line = "[" + Clock::shared().wallTime().toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz") + "] " + message;
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace vl::Debug
