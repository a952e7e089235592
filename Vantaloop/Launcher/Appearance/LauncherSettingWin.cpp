#include "Launcher/Appearance/LauncherSettingWin.h"

#include "Components/WindowLevel.h"
#include "Launcher/Appearance/LauncherSettingView.h"
#include "Launcher/Appearance/LauncherWindowHooks.h"
#include "Launcher/Appearance/SettingPlacement.h"
#include "Launcher/Window/LauncherWin.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

namespace vl {

LauncherSettingWin::LauncherSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.launcher.title",
                           [this](QWidget* parent) { return new LauncherSettingView(hooks_, parent); }),
      hooks_(launcherWindowHooks()) {}

LauncherSettingWin& LauncherSettingWin::shared() {
    static LauncherSettingWin instance;
    return instance;
}

void LauncherSettingWin::prepareWindow(QWidget* w) {
    w->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    w->layout()->setContentsMargins(0, 0, 0, 0);
}

void LauncherSettingWin::show() {
    SettingsWindowHolder::show();
    QWidget* w = window();
    if (!w) return;
    // A minimised or hidden window is the same window: the holder brought it back rather than
    // build a second page that would write the same keys.
    WindowLevel::set(w, WindowLevel::popUpMenu);
    w->raise();
    w->activateWindow();
    if (!followsLauncher_) {
        followsLauncher_ = true;
        // The preview launcher appears after the window (and again when switched back on).
        QObject::connect(&LauncherWin::shared(), &LauncherWin::firstPainted, &LauncherWin::shared(),
                         [this] { placeBesideLauncher(); });
    }
    placeBesideLauncher();
}

void LauncherSettingWin::placeBesideLauncher() {
    QWidget* settings = window();
    QWidget* launcher = LauncherWin::shared().window();
    if (!settings || !settings->isVisible() || !launcher || !launcher->isVisible()) return;
    // The launcher has no frame: what shows is its geometry. The settings window's frame may not
    // be known yet; its size then counts the assumed one.
    const QRect shown = launcher->geometry();
    const QScreen* screen = QGuiApplication::screenAt(shown.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize framed = settings->geometry().marginsAdded(frameOf(settings)).size();
    moveFrameTo(settings, settingplacement::besideLauncher(shown, framed, screen->availableGeometry()));
    // The preview launcher, kept above other windows as this one is, maps after it: on a screen too
    // small for the two side by side it would cover the tabs and sliders.
    settings->raise();
}

LauncherSettingView* LauncherSettingWin::page() const {
    QWidget* w = window();
    return w ? w->findChild<LauncherSettingView*>() : nullptr;
}

void LauncherSettingWin::windowWillClose() {
    if (hooks_.hideLauncher) hooks_.hideLauncher();
}

} // namespace vl
