/*
 * Ties the snapshot feature to the settings store: the constructor hands FeatureSwitch the key,
 * the change notice, the default writer and the calls that start and stop SpaceMonitor. The static
 * getters fall back to the same values that writeDefaults stores, so the two have to change
 * together. The view opens through a callback, which keeps this code free of the launcher's types.
 */
#include "Space/Space.h"

#include "Base/SettingsStore.h"
#include "Space/SpaceMonitor.h"

namespace vl {

namespace {
std::function<void()>& openViewHook() {
    static std::function<void()> hook;
    return hook;
}

void writeDefaults() {
    auto& store = SettingsStore::shared();
    store.setIfMissing("space", true);
    store.setIfMissing("spaceShortcutKey", QVariant::fromValue<quint64>(0xFFFF));
    store.setIfMissing("spaceShortcutFlags", QVariant::fromValue<quint64>(~quint64(0)));
    store.setIfMissing("spaceRestoreMode", rawValue(SpaceRestoreMode::minimize));
    store.setIfMissing("spaceSkipMinimized", true);
}
} // namespace

Space::Space()
    : FeatureSwitch({"space", true, "SpaceConfigChanged", writeDefaults,
                     [] { SpaceMonitor::shared().start(); }, [] { SpaceMonitor::shared().stop(); }}) {}

Space& Space::shared() {
    static Space instance;
    return instance;
}

bool Space::isEnabled() {
    return SettingsStore::shared().boolOr("space", true);
}

quint16 Space::shortcutKey() {
    const auto key = SettingsStore::shared().uintValue("spaceShortcutKey");
    // The range is checked before narrowing: a stored 0x10001 would otherwise turn into key 1.
    return key && *key <= 0xFFFF ? quint16(*key) : quint16(0xFFFF);
}

quint64 Space::shortcutFlags() {
    return SettingsStore::shared().uintOr("spaceShortcutFlags", ~quint64(0));
}

SpaceRestoreMode Space::restoreMode() {
    const auto raw = SettingsStore::shared().stringValue("spaceRestoreMode");
    return raw ? spaceRestoreModeFromRaw(*raw).value_or(SpaceRestoreMode::minimize)
               : SpaceRestoreMode::minimize;
}

bool Space::skipMinimized() {
    return SettingsStore::shared().boolOr("spaceSkipMinimized", true);
}

void Space::setRestoreMode(SpaceRestoreMode mode) {
    SettingsStore::shared().setValue("spaceRestoreMode", rawValue(mode));
}

void Space::setOpenSpaceView(std::function<void()> open) {
    openViewHook() = std::move(open);
}

void Space::openSpaceView() {
    // Until a callback is set the request does nothing, since calling an empty std::function
    // throws.
    if (openViewHook()) openViewHook()();
}

} // namespace vl
