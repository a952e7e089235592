#pragma once

#include "Platform/DesktopEntries.h"
#include "Platform/Linux/InstalledApps.h"

namespace vl {

// Desktop entries read by the freedesktop rules, localized for the session's language.
class LinuxDesktopEntries final : public DesktopEntries {
public:
    explicit LinuxDesktopEntries(
        LinuxInstalledApps::Locations locations = LinuxInstalledApps::sessionLocations());

    std::optional<DesktopEntryInfo> read(const QString& path) const override;
    QStringList dataDirs() const override { return locations_.dataDirs; }

    // The desktop-file id of an entry file.
    QString desktopIdOf(const QString& path) const;

private:
    LinuxInstalledApps::Locations locations_;
};

} // namespace vl
