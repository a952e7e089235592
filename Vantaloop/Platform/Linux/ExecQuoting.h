#pragma once

#include <QString>
#include <QStringList>

namespace vl::desktopentry {

// One argument as the Desktop Entry rules want it inside Exec: quoted with double quotes
// when it holds a reserved character, with ", `, $ and \ escaped inside the quotes, and
// every % doubled so that no argument reads as a field code.
QString quoteExecArgument(const QString& argument);

// The arguments quoted and joined by blanks, before the string escaping of the file.
QString execCommandLine(const QStringList& arguments);

// A value as written after "Key=" in a desktop file: \, line feed, tab and carriage return
// escaped, so the reader's first unescaping gives the text back.
QString escapeStringValue(const QString& value);

// "Exec=" + the escaped command line: what a desktop file holds for these arguments.
QString execLine(const QStringList& arguments);

} // namespace vl::desktopentry
