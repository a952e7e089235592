#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

// What a terminal program's entry (Terminal=true) is run inside: Debian's x-terminal-emulator,
// else the desktop's preferred terminal as freedesktop names it (the xdg-terminal-exec launcher,
// then the user's $TERMINAL), else the first common terminal installed. Each comes with the
// option that makes it run the rest of its arguments as the command, so the command is never
// handed to a shell.
struct TerminalChoice {
    // True when the program can be started: on the PATH, or an executable path.
    std::function<bool(const QString& program)> installed;
    QString terminalVariable; // $TERMINAL
};

// The program and its options to put before the command; empty when no terminal is found.
QStringList terminalPrefix(const TerminalChoice& choice);
// The same from the PATH and $TERMINAL of this process.
QStringList terminalPrefix();

} // namespace vl
