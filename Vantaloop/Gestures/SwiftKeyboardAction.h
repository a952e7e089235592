#pragma once

#include <QString>

#include <array>

namespace vl {

// The nine actions a modifier double tap can run, numbered in the order in which the
// settings clear a modifier taken from them.
enum class SwiftKeyboardAction {
    minimize,
    restore,
    maximize,
    close,
    launcher,
    space,
    focus,
    slide,
    switcher
};

struct SwiftKeyboardActionInfo {
    SwiftKeyboardAction action;
    const char* settingsKey; // holds the modifier's text or "Disabled"
    const char* titleKey;    // the row label in the settings
};

// In action-number order.
inline constexpr std::array<SwiftKeyboardActionInfo, 9> kSwiftKeyboardActionInfo{{
    {SwiftKeyboardAction::minimize, "swiftKeyboardMinimize", "swift.settings.minimize"},
    {SwiftKeyboardAction::restore, "swiftKeyboardRestore", "swift.settings.restore"},
    {SwiftKeyboardAction::maximize, "swiftKeyboardMaximize", "swift.settings.maximize"},
    {SwiftKeyboardAction::close, "swiftKeyboardClose", "swift.settings.close"},
    {SwiftKeyboardAction::launcher, "swiftKeyboardLauncher", "vantaloop.struct.feature.launcher.title"},
    {SwiftKeyboardAction::space, "swiftKeyboardSpace", "vantaloop.struct.feature.space.title"},
    {SwiftKeyboardAction::focus, "swiftKeyboardFocus", "vantaloop.struct.feature.focus.title"},
    {SwiftKeyboardAction::slide, "swiftKeyboardSlide", "vantaloop.struct.feature.slide.title"},
    {SwiftKeyboardAction::switcher, "swiftKeyboardSwitcher", "vantaloop.struct.feature.switcher.title"},
}};

inline constexpr std::array<SwiftKeyboardAction, 9> kSwiftKeyboardActions = [] {
    std::array<SwiftKeyboardAction, 9> actions{};
    for (std::size_t i = 0; i < actions.size(); ++i)
        actions[i] = kSwiftKeyboardActionInfo[i].action;
    return actions;
}();

// The settings key holding the action's modifier ("swiftKeyboardMinimize", ...).
inline QString settingsKey(SwiftKeyboardAction action) {
    return QString::fromLatin1(kSwiftKeyboardActionInfo[std::size_t(action)].settingsKey);
}

} // namespace vl
