#pragma once

#include "Components/FeatureSwitch.h"

#include <QString>

#include <cstdint>

namespace vl {

// How the mouse gesture drives the switcher (stored as its text).
enum class SwitcherMode { switchMode, selectMode };
// The item size of the panel (stored as its text).
enum class SwitcherSize { small, medium, large };

QString rawValue(SwitcherMode mode);
QString rawValue(SwitcherSize size);
SwitcherSize switcherSizeFromRaw(const QString& raw); // medium for anything else
QString title(SwitcherMode mode);
QString title(SwitcherSize size);

// The feature object: its defaults, its configuration notification and its monitor. The
// getters are the one place the switcher's settings are read with their fallbacks.
class Switcher final : public FeatureSwitch {
public:
    static Switcher& shared();

    static bool isEnabled();
    // 0xFFFF: no shortcut. A shortcut without a modifier counts as none: the panel finishes
    // when the modifiers are released, so it could never finish.
    static std::uint16_t shortcutKey();
    static std::uint64_t shortcutFlags();
    static bool hasShortcut();
    static bool isSelectMode();
    static SwitcherSize size();
    static void setSize(SwitcherSize size);
    // Clamped to the page's ranges; a stored value that is not a finite number reads as the default.
    static double width();
    static double maxItemsPerColumn();

    static constexpr double minWidth = 150, maxWidth = 600, defaultWidth = 300;
    static constexpr double minItemsPerColumn = 4, maxItemsPerColumnLimit = 20, defaultItemsPerColumn = 8;
    static std::uint16_t defaultShortcutKey();
    static constexpr std::uint64_t defaultShortcutFlags = 0x80000; // Alt

private:
    Switcher();
};

} // namespace vl
