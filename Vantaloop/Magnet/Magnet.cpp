/*
 * Connects the magnet feature to the settings store: it writes defaults, reads each setting with a
 * fallback, and hands its base class the callbacks that start and stop MagnetMonitor. The readers
 * fall back to the same values that writeDefaults stores, so a missing key reads alike before and
 * after the defaults are written; change both together.
 */
#include "Magnet/Magnet.h"

#include "Base/SettingsStore.h"
#include "Magnet/MagnetConfig.h"
#include "Magnet/MagnetMonitor.h"

namespace vl {

namespace {

const QString kEnableKey = QStringLiteral("magnet");
const QString kDragKey = QStringLiteral("magnetDragShortcut");
const QString kResizeKey = QStringLiteral("magnetResizeShortcut");
const QString kTipKey = QStringLiteral("magnetTip");

// Grids on when nothing is stored.
bool gridDefault(GridType type) {
    return type == GridType::x8 || type == GridType::x10 || type == GridType::x12;
}

// The fallback serves two cases: no text under the key, and a text that matches no shortcut.
MagnetShortcut readShortcut(const QString& key, MagnetShortcut fallback) {
    const auto text = SettingsStore::shared().stringValue(key);
    return text ? magnetShortcutFromRaw(*text).value_or(fallback) : fallback;
}

} // namespace

Magnet::Magnet()
    : FeatureSwitch({kEnableKey, true, QStringLiteral("MagnetConfigChanged"), &Magnet::writeDefaults,
                     [] { MagnetMonitor::shared().start(); }, [] { MagnetMonitor::shared().stop(); }}) {}

Magnet& Magnet::shared() {
    static Magnet instance;
    return instance;
}

void Magnet::writeDefaults() {
    auto& store = SettingsStore::shared();
    store.setIfMissing(kEnableKey, true);
    store.setIfMissing(kDragKey, rawValue(MagnetShortcut::controlOption));
    store.setIfMissing(kResizeKey, rawValue(MagnetShortcut::optionShift));
    // Covers all nine grids, including those the settings page does not offer. In an empty store
    // 8x8, 10x10 and 12x12 become true and the other six false.
    for (const GridType type : kAllGridTypes)
        store.setIfMissing(gridKey(type), gridDefault(type));
    store.setIfMissing(kTipKey, true);
}

bool Magnet::isEnabled() {
    return readFlag(kEnableKey, true);
}

bool Magnet::readFlag(const QString& key, bool fallback) {
    return SettingsStore::shared().boolOr(key, fallback);
}

bool Magnet::isGridOn(GridType type) {
    return readFlag(gridKey(type), gridDefault(type));
}

GridSet Magnet::enabledGrids() {
    GridSet grids;
    for (const GridType type : kAllGridTypes)
        grids.set(type, isGridOn(type));
    return grids;
}

bool Magnet::magnetTip() {
    return readFlag(kTipKey, true);
}

MagnetShortcut Magnet::magnetDragShortcut() {
    return readShortcut(kDragKey, MagnetShortcut::controlOption);
}

MagnetShortcut Magnet::magnetResizeShortcut() {
    return readShortcut(kResizeKey, MagnetShortcut::optionShift);
}

void Magnet::setMagnetDragShortcut(MagnetShortcut shortcut) {
    SettingsStore::shared().setValue(kDragKey, rawValue(shortcut));
}

void Magnet::setMagnetResizeShortcut(MagnetShortcut shortcut) {
    SettingsStore::shared().setValue(kResizeKey, rawValue(shortcut));
}

MagnetConfig MagnetConfig::load() {
    // The values follow the field order of MagnetConfig. Both shortcuts have the same type, so
    // swapping them would still compile.
    return {Magnet::magnetDragShortcut(), Magnet::magnetResizeShortcut(), Magnet::enabledGrids()};
}

} // namespace vl
