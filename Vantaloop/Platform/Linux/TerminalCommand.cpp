#include "Platform/Linux/TerminalCommand.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vl {

namespace {

struct KnownTerminal {
    const char* program;
    QStringList options; // before the command
};

// In the order they are tried after the desktop's own choice.
const KnownTerminal knownTerminals[] = {
    {"gnome-terminal", {"--"}},   {"konsole", {"-e"}}, {"xfce4-terminal", {"-x"}}, {"mate-terminal", {"-x"}},
    {"terminator", {"-x"}},       {"kitty", {}},       {"alacritty", {"-e"}},      {"foot", {}},
    {"wezterm", {"start", "--"}}, {"xterm", {"-e"}},   {"urxvt", {"-e"}},          {"st", {"-e"}},
};

} // namespace

QStringList terminalPrefix(const TerminalChoice& choice) {
    if (choice.installed(QStringLiteral("x-terminal-emulator")))
        return {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")};
    if (choice.installed(QStringLiteral("xdg-terminal-exec"))) return {QStringLiteral("xdg-terminal-exec")};
    // $TERMINAL names one program (no options): run as i3-sensible-terminal and others do, with
    // "-e" unless it is a terminal known to want another option.
    const QString variable = choice.terminalVariable.trimmed();
    if (!variable.isEmpty() && choice.installed(variable)) {
        const QString name = QFileInfo(variable).fileName();
        for (const KnownTerminal& known : knownTerminals)
            if (name == QLatin1String(known.program)) return QStringList{variable} + known.options;
        return {variable, QStringLiteral("-e")};
    }
    for (const KnownTerminal& known : knownTerminals)
        if (choice.installed(QLatin1String(known.program)))
            return QStringList{QLatin1String(known.program)} + known.options;
    return {};
}

QStringList terminalPrefix() {
    return terminalPrefix(
        {[](const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); },
         qEnvironmentVariable("TERMINAL")});
}

} // namespace vl
