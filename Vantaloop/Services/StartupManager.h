#pragma once

#include <QString>

namespace vl {

// Launch at login through the desktop's login-item service (an XDG autostart entry).
class StartupManager {
public:
    static StartupManager& shared();

    bool isLaunchAtLoginEnabled() const;
    // Each removes the entry of an earlier version first; failures are printed.
    void enableLaunchAtLogin();
    void disableLaunchAtLogin();
    // When an earlier version's entry exists: removes it and registers the current one.
    // Without it nothing happens, so a user who switched launch at login off stays off.
    void migrateLegacyLaunchAgent();

    // An entry left by an earlier run that names a removed or older version of the app is
    // written again to start this one; an entry switched off or naming another program stays.
    void repairStaleEntry();

    // After an update: an entry that is on names the path that starts the install root's
    // "current" version (the one that last ran well), so later logins follow each update.
    void followInstalledCopy(const QString& stableExecutable);

    // Failures are ignored without a message.
    void removeLegacyLaunchAgent();
};

} // namespace vl
