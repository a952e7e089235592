/*
 * Reads a single desktop file into a DesktopEntryInfo and works out its id from where the file
 * lies. The data dirs in locations_ serve to find that id, and the locale there picks the
 * localized name and icon.
 */
#include "Platform/Linux/LinuxDesktopEntries.h"

#include "Platform/Linux/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>

namespace vl {

QString LinuxDesktopEntries::desktopIdOf(const QString& path) const {
    // Below an applications folder the id is the relative path with '/' as '-'; elsewhere
    // the file name.
    const QString file = QFileInfo(path).absoluteFilePath();
    QString id = QFileInfo(path).fileName();
    for (const QString& dir : locations_.dataDirs) {
        // The trailing slash keeps a sibling such as applications-old from matching as a prefix.
        const QString applications =
            QDir(dir).absoluteFilePath(QStringLiteral("applications")) + QLatin1Char('/');
        if (file.startsWith(applications)) {
            id = file.mid(applications.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
            break;
        }
    }
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    return id;
}

LinuxDesktopEntries::LinuxDesktopEntries(LinuxInstalledApps::Locations locations)
    : locations_(std::move(locations)) {}

std::optional<DesktopEntryInfo> LinuxDesktopEntries::read(const QString& path) const {
    const auto entry = DesktopEntry::fromFile(path, locations_.locale);
    if (!entry) return std::nullopt;
    DesktopEntryInfo info;
    info.name = entry->name();
    info.iconName = entry->icon();
    // A missing or badly quoted Exec leaves the arguments empty, and the entry is still returned;
    // only an unparsable file gives none.
    info.arguments = entry->execArguments({}, path).value_or(QStringList());
    info.terminal = entry->boolean(QStringLiteral("Terminal"));
    info.desktopId = desktopIdOf(path);
    info.dbusActivatable = entry->boolean(QStringLiteral("DBusActivatable"));
    return info;
}

} // namespace vl
