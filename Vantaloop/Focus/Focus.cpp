#include "Focus/Focus.h"

#include "Base/SettingsStore.h"
#include "Focus/FocusMonitor.h"

namespace vl {

Focus::Focus()
    : FeatureSwitch({"focus", false, "FocusConfigChanged",
                     [] {
                         auto& store = SettingsStore::shared();
                         store.setIfMissing("focus", false);
                         store.setIfMissing("focusShortcutKey", QVariant::fromValue<quint64>(0xFFFF));
                         store.setIfMissing("focusShortcutFlags", QVariant::fromValue<quint64>(~quint64(0)));
                     },
                     [] { FocusMonitor::shared().start(); }, [] { FocusMonitor::shared().stop(); }}) {}

Focus& Focus::shared() {
    static Focus instance;
    return instance;
}

bool Focus::isEnabled() {
    return SettingsStore::shared().boolOr("focus", false);
}

quint16 Focus::shortcutKey() {
    const auto key = SettingsStore::shared().uintValue("focusShortcutKey");
    return key && *key <= 0xFFFF ? quint16(*key) : quint16(0xFFFF);
}

quint64 Focus::shortcutFlags() {
    return SettingsStore::shared().uintOr("focusShortcutFlags", ~quint64(0));
}

void Focus::toggleEnabled() {
    SettingsStore::shared().setValue("focus", !isEnabled());
    NotificationCenter::shared().post("FocusConfigChanged");
}

} // namespace vl
