#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

namespace vl::Debug {

// Writes "[yyyy-MM-dd HH:mm:ss.SSS] message\n" to standard output and the same line,
// without line feeds, to the log file.
void log(const QString& message);
// The items' texts joined by the separator, followed by the terminator.
void log(std::initializer_list<QVariant> items, const QString& separator = QStringLiteral(" "),
         const QString& terminator = QStringLiteral("\n"));

// Writes the text and a line feed to standard output only: no timestamp, no log file.
void print(const QString& text);

// appName + ".log" in the app's data folder (created on demand); empty when there is none.
QString logFilePath();

// Appends one entry to the log file, keeping only its last 500 lines. The file is replaced
// atomically; a file that cannot be read as UTF-8 is started afresh with the entry.
void appendToLogFile(const QString& line);

inline constexpr int maxLogLines = 500;

} // namespace vl::Debug
