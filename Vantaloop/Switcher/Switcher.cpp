/*
 * Ties the window switcher to its settings and its lifecycle. The constructor hands the base class
 * the setting's key and three steps: filling in missing defaults, starting the monitor and panel,
 * and stopping them again. The static getters read the settings store afresh at each call and
 * replace unusable values with defaults or limits, so callers need no checks of their own. Sizes
 * and modes are stored as short texts, which the conversion functions map to enum values and
 * titles.
 */
#include "Switcher/Switcher.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Input/Keyboard.h"
#include "Platform/InputEvent.h"
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherMonitor.h"
#include "Switcher/SwitcherWin.h"

#include <cmath>

namespace vl {

namespace {
// These names address values already stored; after a change here the old value is no longer found
// and the default applies.
const QString enableKey = QStringLiteral("switcher");
const QString keyKey = QStringLiteral("switcherShortcutKey");
const QString flagsKey = QStringLiteral("switcherShortcutFlags");
const QString modeKey = QStringLiteral("switcherMode");
const QString sizeKey = QStringLiteral("switcherSize");
const QString widthKey = QStringLiteral("switcherWidth");
const QString itemsKey = QStringLiteral("switcherMaxItemsPerColumn");

// With limits 1 to 10, a stored 50 gives 10 and a stored 0 gives 1. NaN has to be caught first,
// since std::clamp would pass it through.
double finiteIn(std::optional<double> stored, double fallback, double low, double high) {
    if (!stored || !std::isfinite(*stored)) return fallback;
    return std::clamp(*stored, low, high);
}
} // namespace

QString rawValue(SwitcherMode mode) {
    return mode == SwitcherMode::selectMode ? QStringLiteral("select") : QStringLiteral("switch");
}

QString rawValue(SwitcherSize size) {
    switch (size) {
    case SwitcherSize::small:
        return QStringLiteral("small");
    case SwitcherSize::large:
        return QStringLiteral("large");
    case SwitcherSize::medium:
        break;
    }
    return QStringLiteral("medium");
}

// Unknown text reads as medium instead of failing, so size() has a usable result whatever is
// stored.
SwitcherSize switcherSizeFromRaw(const QString& raw) {
    if (raw == QLatin1String("small")) return SwitcherSize::small;
    if (raw == QLatin1String("large")) return SwitcherSize::large;
    return SwitcherSize::medium;
}

QString title(SwitcherMode mode) {
    return mode == SwitcherMode::selectMode ? localized("switcher.mode.select")
                                            : localized("switcher.mode.switch");
}

QString title(SwitcherSize size) {
    switch (size) {
    case SwitcherSize::small:
        return localized("switcher.size.small");
    case SwitcherSize::large:
        return localized("switcher.size.large");
    case SwitcherSize::medium:
        break;
    }
    return localized("switcher.size.medium");
}

Switcher::Switcher()
    : FeatureSwitch({enableKey, true, "SwitcherConfigChanged",
                     [] {
                         auto& store = SettingsStore::shared();
                         store.setIfMissing(enableKey, true);
                         // Key and flags are written as unsigned 64-bit values, and shortcutKey
                         // and shortcutFlags read them back through the unsigned getters.
                         store.setIfMissing(keyKey, QVariant::fromValue<quint64>(defaultShortcutKey()));
                         store.setIfMissing(flagsKey, QVariant::fromValue<quint64>(defaultShortcutFlags));
                         store.setIfMissing(modeKey, QStringLiteral("switch"));
                         store.setIfMissing(sizeKey, QStringLiteral("medium"));
                         store.setIfMissing(widthKey, defaultWidth);
                         store.setIfMissing(itemsKey, defaultItemsPerColumn);
                     },
                     [] {
                         SwitcherWin::shared(); // the panel the model shows
                         SwitcherMonitor::shared().start();
                         // The panel window is built in idle time, so the first opening only shows it.
                         MainQueue::async([] {
                             // This runs later from the main queue. The switcher may have been
                             // turned off in between, and then no window should be built.
                             if (Switcher::shared().isRunning()) SwitcherWin::shared().prepare();
                         });
                     },
                     [] {
                         SwitcherMonitor::shared().stop();
                         // The release is handed to hide as its callback and not called beside it,
                         // so the window is not let go ahead of the hiding.
                         SwitcherManager::shared().hide([] { SwitcherWin::shared().release(); });
                     }}) {}

Switcher& Switcher::shared() {
    static Switcher instance;
    return instance;
}

bool Switcher::isEnabled() {
    return SettingsStore::shared().boolOr(enableKey, true);
}

// The key is looked up once and kept for the life of the process; 48 serves when the lookup finds
// nothing.
std::uint16_t Switcher::defaultShortcutKey() {
    static const std::uint16_t tab = Keyboard::keyCode("Tab").value_or(48);
    return tab;
}

std::uint16_t Switcher::shortcutKey() {
    const auto stored = SettingsStore::shared().uintValue(keyKey);
    // A value above 65535 is rejected before the cast, which would wrap it: 70000 would become
    // 4464. 65535 itself passes and is what hasShortcut takes as no key.
    return stored && *stored <= 0xFFFF ? std::uint16_t(*stored) : defaultShortcutKey();
}

std::uint64_t Switcher::shortcutFlags() {
    return SettingsStore::shared().uintOr(flagsKey, defaultShortcutFlags);
}

bool Switcher::hasShortcut() {
    const std::uint64_t flags = shortcutFlags();
    // Flags with all bits set are tested on their own, because they would pass the modifier mask.
    // A key without any shortcut modifier also counts as no shortcut.
    return shortcutKey() != 0xFFFF && flags != ~std::uint64_t(0) &&
           (flags & EventFlags::ShortcutModifiers) != 0;
}

bool Switcher::isSelectMode() {
    // Only the exact text turns this on; any other stored text means switch mode.
    return SettingsStore::shared().stringOr(modeKey, {}) == QLatin1String("select");
}

SwitcherSize Switcher::size() {
    return switcherSizeFromRaw(SettingsStore::shared().stringOr(sizeKey, {}));
}

void Switcher::setSize(SwitcherSize size) {
    // Stores the text form, which size() maps back through switcherSizeFromRaw.
    SettingsStore::shared().setValue(sizeKey, rawValue(size));
}

double Switcher::width() {
    // The limits apply on reading, so an out-of-range value stays in the store and is brought into
    // range at each call.
    return finiteIn(SettingsStore::shared().doubleValue(widthKey), defaultWidth, minWidth, maxWidth);
}

double Switcher::maxItemsPerColumn() {
    return finiteIn(SettingsStore::shared().doubleValue(itemsKey), defaultItemsPerColumn, minItemsPerColumn,
                    maxItemsPerColumnLimit);
}

} // namespace vl
