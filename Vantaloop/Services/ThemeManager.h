#pragma once

#include "Base/NotificationCenter.h"
#include "Platform/ColorSchemePreference.h"

#include <QPalette>
#include <QPointer>

class QWidget;

namespace vl {

// Applies the stored theme to the application, at start and on every "AppThemeChanged".
class ThemeManager {
public:
    // A top-level widget with this property set to true (the tray menu) keeps the desktop's
    // own look whatever the app's theme.
    static constexpr const char* followsDesktopProperty = "vlFollowsDesktopAppearance";

    static ThemeManager& shared();
    ThemeManager();

    // light and dark take our palettes; system takes the one the desktop prefers: its settings
    // service's colour scheme, followed while the app runs, else what GTK's settings say.
    void applyTheme();
    // The observer: applyTheme, then resetStatusBarAppearance.
    void themeChanged();
    // Gives the widgets marked as following the desktop the desktop's palette again.
    void resetStatusBarAppearance();

    bool isDarkApplied() const { return darkApplied_; }
    const QPalette& desktopPalette() const { return desktopPalette_; }

private:
    static bool followsDesktop(const QWidget* widget);
    bool systemPrefersDark() const;
    void followPreference();

    QPalette desktopPalette_; // what the platform gave before ours replaced it
    bool darkApplied_ = false;
    Observation themeObservation_;
    QPointer<ColorSchemePreference> followedPreference_; // the source whose changes we follow
    QObject followContext_;                              // ends those connections with us
};

} // namespace vl
