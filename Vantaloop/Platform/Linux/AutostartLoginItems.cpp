/*
 * Turns launch at login on and off by writing, reading and deleting one .desktop file in the
 * autostart folder. That file is the only record of the setting: each query reads it again, so a
 * change made by the desktop or the user is seen. The queries combine readEntry, which extracts
 * the state, with startsThisApp, which decides whether the program named there is ours.
 */
#include "Platform/Linux/AutostartLoginItems.h"

#include "Base/AppIdentity.h"
#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/ExecQuoting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vl::linuxdesktop {

AutostartLoginItems::AutostartLoginItems(QString autostartFolder, QString executable)
    : folder_(autostartFolder.isEmpty() ? defaultAutostartFolder() : std::move(autostartFolder)),
      executable_(executable.isEmpty() ? AppIdentity::stableExecutablePath() : std::move(executable)) {}

QString AutostartLoginItems::defaultAutostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString AutostartLoginItems::entryPath() const {
    return folder_ + "/" + AppIdentity::bundleId() + ".desktop";
}

QString AutostartLoginItems::legacyItemPath() const {
    return folder_ + "/" + AppIdentity::appName() + ".desktop";
}

QString AutostartLoginItems::entryText() const {
    using desktopentry::escapeStringValue;
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + escapeStringValue(AppIdentity::appName()),
        desktopentry::execLine({executable_}),
        QStringLiteral("Terminal=false"),
        QStringLiteral("NoDisplay=true"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    return lines.join('\n') + '\n';
}

// A file that is missing or cannot be opened gives the default state, with exists false. One
// without a usable Exec keeps exists true and program empty, which isStale treats as repairable.
AutostartLoginItems::EntryState AutostartLoginItems::readEntry() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    EntryState state;
    state.exists = true;
    const QByteArray text = file.readAll();
    // The desktop may switch an entry off without deleting it.
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") state.switchedOff = true;
    }
    if (const auto entry = DesktopEntry::parse(text, {}))
        if (const auto arguments = entry->execArguments(); arguments && !arguments->isEmpty())
            state.program = arguments->first();
    return state;
}

// Besides the exact path, another path to the same file counts only if stableExecutableFor returns
// it unchanged. canonicalFilePath is empty for a missing file, hence the check that keeps two
// missing programs from comparing equal.
bool AutostartLoginItems::startsThisApp(const QString& program) const {
    if (program.isEmpty()) return false;
    if (program == executable_) return true;
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(executable_).canonicalFilePath() &&
           AppIdentity::stableExecutableFor(program) == program;
}

bool AutostartLoginItems::isEnabled() const {
    const EntryState state = readEntry();
    return state.exists && !state.switchedOff && startsThisApp(state.program);
}

bool AutostartLoginItems::isStale() const {
    const EntryState state = readEntry();
    // An entry that was switched off is never stale, so a repair does not turn it on again.
    if (!state.exists || state.switchedOff || startsThisApp(state.program)) return false;
    // A program that is gone, or one version folder of our own install tree (which a later
    // update removes), is ours to repair; an entry naming anything else is left alone.
    const QFileInfo program(state.program);
    return state.program.isEmpty() || !program.exists() || !program.isExecutable() ||
           AppIdentity::stableExecutableFor(state.program) == executable_;
}

std::optional<QString> AutostartLoginItems::enable() {
    if (!QDir().mkpath(folder_)) return QStringLiteral("cannot create ") + folder_;
    // QSaveFile replaces the entry only in commit(), so a failed write leaves the earlier file as
    // it was; commit() also reports errors from the write above.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(entryText().toUtf8());
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

std::optional<QString> AutostartLoginItems::follow(const QString& executable) {
    if (executable.isEmpty() || executable == executable_) return std::nullopt;
    // Must be read before executable_ changes: startsThisApp compares with the old path, and
    // afterwards our own entry could look like a foreign one. When the entry is off, only the path
    // is remembered.
    const EntryState state = readEntry();
    const bool on = state.exists && !state.switchedOff && startsThisApp(state.program);
    executable_ = executable;
    return on ? enable() : std::nullopt;
}

std::optional<QString> AutostartLoginItems::disable() {
    QFile file(entryPath());
    // An entry that is already absent counts as success.
    if (!file.exists() || file.remove()) return std::nullopt;
    return file.errorString();
}

bool AutostartLoginItems::removeLegacyItem() {
    QFile file(legacyItemPath());
    return !file.exists() || file.remove();
}

} // namespace vl::linuxdesktop
