#include "Platform/Linux/LinuxDesktopEntries.h"

#include "Platform/Linux/DesktopEntry.h"

namespace vl {

LinuxDesktopEntries::LinuxDesktopEntries(LinuxInstalledApps::Locations locations)
    : locations_(std::move(locations)) {}

std::optional<DesktopEntryInfo> LinuxDesktopEntries::read(const QString& path) const {
    const auto entry = DesktopEntry::fromFile(path, locations_.locale);
    if (!entry) return std::nullopt;
    DesktopEntryInfo info;
    info.name = entry->name();
    info.iconName = entry->icon();
    info.arguments = entry->execArguments({}, path).value_or(QStringList());
    info.terminal = entry->boolean(QStringLiteral("Terminal"));
    return info;
}

} // namespace vl
