#pragma once

#include "Base/NotificationCenter.h"

#include <QPalette>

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

    // light and dark take our palettes; system takes the one the desktop prefers.
    void applyTheme();
    // The observer: applyTheme, then resetStatusBarAppearance.
    void themeChanged();
    // Gives the widgets marked as following the desktop the desktop's palette again.
    void resetStatusBarAppearance();

    bool isDarkApplied() const { return darkApplied_; }
    const QPalette& desktopPalette() const { return desktopPalette_; }

private:
    static bool followsDesktop(const QWidget* widget);

    QPalette desktopPalette_; // what the platform gave before ours replaced it
    bool darkApplied_ = false;
    Observation themeObservation_;
};

} // namespace vl
