/*
 * Turns the stored theme setting into the palette the application paints with. applyTheme picks
 * light or dark and sets it; themeChanged, reached from the "AppThemeChanged" notification or a
 * change of the desktop's preference, runs applyTheme and then gives the marked widgets the
 * desktop's palette back. That palette is saved at construction, so shared() must first be called
 * once the QApplication exists and while the platform's palette is still in place.
 */
#include "Services/ThemeManager.h"

#include "Platform/ColorSchemePreference.h"
#include "Services/AppSettings.h"
#include "Services/SystemColorScheme.h"
#include "Services/ThemePalettes.h"

#include <QApplication>
#include <QWidget>

namespace vl {

ThemeManager& ThemeManager::shared() {
    static ThemeManager manager;
    return manager;
}

ThemeManager::ThemeManager()
    : desktopPalette_(QApplication::palette()),
      themeObservation_(NotificationCenter::shared().observe(
          QStringLiteral("AppThemeChanged"), [this](const QVariantMap&) { themeChanged(); })) {}

bool ThemeManager::followsDesktop(const QWidget* widget) {
    return widget->property(followsDesktopProperty).toBool();
}

bool ThemeManager::systemPrefersDark() const {
    if (const ColorSchemePreference* source = ColorSchemePreference::shared()) {
        if (source->scheme() == ColorSchemePreference::Scheme::dark) return true;
        if (source->scheme() == ColorSchemePreference::Scheme::light) return false;
    }
    // Reached when there is no source or its scheme is neither dark nor light. The saved palette
    // is passed because the current one may already be ours.
    return SystemColorScheme::prefersDark(desktopPalette_);
}

void ThemeManager::followPreference() {
    ColorSchemePreference* source = ColorSchemePreference::shared();
    // Each applyTheme comes through here; without this return the connections would pile up and
    // one change would run themeChanged several times.
    if (source == followedPreference_) return;
    if (followedPreference_) followedPreference_->disconnect(&followContext_);
    followedPreference_ = source;
    if (!source) return;
    QObject::connect(source, &ColorSchemePreference::changed, &followContext_, [this] {
        if (AppSettings::appTheme() == AppTheme::system) themeChanged();
    });
}

void ThemeManager::applyTheme() {
    followPreference();
    switch (AppSettings::appTheme()) {
    case AppTheme::light:
        darkApplied_ = false;
        break;
    case AppTheme::dark:
        darkApplied_ = true;
        break;
    case AppTheme::system:
        darkApplied_ = systemPrefersDark();
        break;
    }
    QApplication::setPalette(darkApplied_ ? darkPalette() : lightPalette());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (followsDesktop(window)) continue;
        window->update();
    }
}

void ThemeManager::themeChanged() {
    applyTheme();
    resetStatusBarAppearance();
}

void ThemeManager::resetStatusBarAppearance() {
    // Every role marked as set, or the widget would inherit the app's palette again.
    QPalette desktop = desktopPalette_;
    desktop.setResolveMask(~QPalette::ResolveMask(0));
    for (QWidget* window : QApplication::topLevelWidgets())
        if (followsDesktop(window)) window->setPalette(desktop);
}

} // namespace vl
