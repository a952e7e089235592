/*
 * Keeps one shared theme value current: a notification only queues a rebuild, which replaces the
 * value before listeners are told.
 */
#include "Launcher/Appearance/LauncherThemeManager.h"

#include "Base/MainQueue.h"

#include <QPointer>

namespace vl {

LauncherThemeManager& LauncherThemeManager::shared() {
    // Deliberately never destroyed: views may read the theme during shutdown.
    static auto* instance = new LauncherThemeManager;
    return *instance;
}

LauncherThemeManager::LauncherThemeManager() : currentTheme_(LauncherTheme::fromDefaults()) {
    QPointer<LauncherThemeManager> self(this);
    observation_ = NotificationCenter::shared().observe("LauncherThemeChanged", [self](const QVariantMap&) {
        if (self) self->reloadTheme();
    });
}

void LauncherThemeManager::reloadTheme() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    MainQueue::async(this, [this] { rebuild(); });
}

void LauncherThemeManager::rebuild() {
    // Cleared before the signal goes out, so a slot that asks for another reload gets a new turn
    // instead of being ignored.
    rebuildPending_ = false;
    currentTheme_ = LauncherTheme::fromDefaults();
    ++rebuildCount_;
    emit themeChanged(currentTheme_);
}

} // namespace vl
