#pragma once

#include <QString>

namespace vl::Debug {

// Writes "[yyyy-MM-dd HH:mm:ss.SSS] message" to standard output and to the log file.
void log(const QString& message);

} // namespace vl::Debug
