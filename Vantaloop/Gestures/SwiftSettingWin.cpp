/*
 * Remembers the tab and sub-tab last asked for and builds the page from them when the base class
 * calls the factory lambda. A request stores both values first, then rebuilds a page that already
 * exists, and leaves the showing to the base class.
 */
#include "Gestures/SwiftSettingWin.h"

#include "Base/AppIdentity.h"
#include "Gestures/SwiftSettingView.h"

#include <QLayout>

namespace vl {

SwiftSettingWin::SwiftSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.swift.title", [this](QWidget* window) {
          // The page brings its own margins and fixes the window's width.
          if (window->layout()) window->layout()->setContentsMargins(0, 0, 0, 0);
          return new SwiftSettingView(tab_, subTab_, window);
      }) {}

SwiftSettingWin& SwiftSettingWin::shared() {
    static SwiftSettingWin instance;
    return instance;
}

SwiftSettingView* SwiftSettingWin::page() const {
    return window() ? window()->findChild<SwiftSettingView*>() : nullptr;
}

void SwiftSettingWin::show(const QString& tab, const QString& subTab) {
    tab_ = tab;
    // An empty sub-tab becomes no value, so the page never gets an empty name.
    subTab_ = subTab.isEmpty() ? std::nullopt : std::optional<QString>(subTab);
    if (SwiftSettingView* open = page()) open->showTab(tab_, subTab_);
    SettingsWindowHolder::show();
}

void SwiftSettingWin::showKeyboardFeatures() {
    show(QStringLiteral("keyboard"), AppIdentity::appName());
}

} // namespace vl
