#include "Gestures/GestureActions.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Gestures/GestureHooks.h"

namespace vl::gesture {

void postFunctionExecuted(const QString& functionKey) {
    QVariantMap info{
        {QStringLiteral("source"), localized(QStringLiteral("vantaloop.struct.feature.swift.title"))}};
    if (!functionKey.isEmpty()) info.insert(QStringLiteral("function"), localized(functionKey));
    NotificationCenter::shared().post(QStringLiteral("FunctionExecuted"), info);
}

void toggleLauncherWindow(const std::function<void()>& toggle) {
    const auto& hooks = gestureHooks();
    if (call(hooks.isLauncherShowingSearch)) {
        if (hooks.hideLauncher) hooks.hideLauncher();
    } else if (toggle) {
        toggle();
    }
}

void toggleFocusSetting() {
    auto& settings = SettingsStore::shared();
    settings.setValue(QStringLiteral("focus"), !settings.boolOr(QStringLiteral("focus"), false));
    NotificationCenter::shared().post(QStringLiteral("FocusConfigChanged"));
}

void slideOrUnslide(const WindowData& window) {
    const auto& hooks = gestureHooks();
    if (hooks.slidWindows) {
        for (const auto& slid : hooks.slidWindows()) {
            if (slid && slid->windowData.pid == window.pid && slid->windowData.wid == window.wid) {
                if (hooks.unslideWindow) hooks.unslideWindow(slid);
                return;
            }
        }
    }
    if (hooks.slideWindow) hooks.slideWindow(window);
}

} // namespace vl::gesture
