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

inline constexpr std::array<SwiftKeyboardAction, 9> kSwiftKeyboardActions{
    SwiftKeyboardAction::minimize, SwiftKeyboardAction::restore,  SwiftKeyboardAction::maximize,
    SwiftKeyboardAction::close,    SwiftKeyboardAction::launcher, SwiftKeyboardAction::space,
    SwiftKeyboardAction::focus,    SwiftKeyboardAction::slide,    SwiftKeyboardAction::switcher};

// The settings key holding the action's modifier ("swiftKeyboardMinimize", ...).
QString settingsKey(SwiftKeyboardAction action);

} // namespace vl
