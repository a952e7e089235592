#pragma once

#include "Platform/InstalledApps.h"

namespace vl {

class DesktopEntry;

// Installed applications from the .desktop files of the XDG data dirs, and the default
// application of a MIME type from the mimeapps.list files. Reads the files on each call.
class LinuxInstalledApps : public InstalledApps {
public:
    struct Locations {
        QStringList dataDirs;        // $XDG_DATA_HOME first, then $XDG_DATA_DIRS
        QStringList configDirs;      // $XDG_CONFIG_HOME first, then $XDG_CONFIG_DIRS
        QStringList currentDesktops; // $XDG_CURRENT_DESKTOP, lower-cased
        QString locale;              // for localized names
    };

    // The locations of this session, with the locale of the interface language.
    static Locations sessionLocations();

    explicit LinuxInstalledApps(Locations locations = sessionLocations());

    QList<InstalledApp> applications() const override;
    std::optional<InstalledApp> defaultApplication(const QString& mimeType) const override;

private:
    struct Entry {
        InstalledApp app;
        QStringList mimeTypes;
        bool visible = true; // false for NoDisplay, and outside the desktops OnlyShowIn/NotShowIn allow
    };
    // Every usable application entry (Type=Application, not Hidden, TryExec found), in
    // precedence order, one per desktop-file id.
    QList<Entry> entries() const;

    Locations locations_;
};

} // namespace vl
