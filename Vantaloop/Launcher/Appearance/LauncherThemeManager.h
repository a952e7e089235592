#pragma once

#include "Base/NotificationCenter.h"
#include "Launcher/Appearance/LauncherTheme.h"

#include <QObject>

namespace vl {

// Holds the current launcher theme and rebuilds it from the settings store after every
// "LauncherThemeChanged". Rebuilds run on the main thread in a later event-loop turn; several
// notifications within one turn give one rebuild, which reads the store as it then is.
class LauncherThemeManager final : public QObject {
    Q_OBJECT
public:
    // Created on first use; lives until the process ends.
    static LauncherThemeManager& shared();

    const LauncherTheme& currentTheme() const { return currentTheme_; }
    // Schedules a rebuild and returns at once, even on the main thread.
    void reloadTheme();
    // How many rebuilds have run (for measurements).
    int rebuildCount() const { return rebuildCount_; }

signals:
    // After every rebuild, even when nothing changed.
    void themeChanged(const vl::LauncherTheme& theme);

private:
    LauncherThemeManager();
    void rebuild();

    LauncherTheme currentTheme_;
    Observation observation_;
    bool rebuildPending_ = false;
    int rebuildCount_ = 0;
};

} // namespace vl
