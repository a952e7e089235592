#pragma once

#include "Gestures/GestureTexts.h"
#include "Gestures/SwiftMouseDirection.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace vl {

// A right-button gesture: one or two stroke directions, or none. Its raw text is what the
// gesture settings keys and swift_mouse_links.gesture hold; declaration order is the order
// of the settings menus and of the link lookup.
enum class SwiftMouseGesture {
    none,
    up,
    down,
    left,
    right,
    upLeft,
    upRight,
    downLeft,
    downRight,
    leftUp,
    leftDown,
    rightUp,
    rightDown
};

inline constexpr std::array<std::pair<SwiftMouseGesture, const char*>, 13> kSwiftMouseGestureTexts{{
    {SwiftMouseGesture::none, "none"},
    {SwiftMouseGesture::up, "up"},
    {SwiftMouseGesture::down, "down"},
    {SwiftMouseGesture::left, "left"},
    {SwiftMouseGesture::right, "right"},
    {SwiftMouseGesture::upLeft, "upLeft"},
    {SwiftMouseGesture::upRight, "upRight"},
    {SwiftMouseGesture::downLeft, "downLeft"},
    {SwiftMouseGesture::downRight, "downRight"},
    {SwiftMouseGesture::leftUp, "leftUp"},
    {SwiftMouseGesture::leftDown, "leftDown"},
    {SwiftMouseGesture::rightUp, "rightUp"},
    {SwiftMouseGesture::rightDown, "rightDown"},
}};

inline QString rawValue(SwiftMouseGesture gesture) {
    return rawTextOf(kSwiftMouseGestureTexts, gesture);
}

// A text that is no raw value gives none; readers ignore such bindings.
inline std::optional<SwiftMouseGesture> swiftMouseGestureFromRaw(const QString& raw) {
    return caseOfRawText<SwiftMouseGesture>(kSwiftMouseGestureTexts, raw);
}

inline constexpr std::array<SwiftMouseGesture, 13> kSwiftMouseGestures = [] {
    std::array<SwiftMouseGesture, 13> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = kSwiftMouseGestureTexts[i].first;
    return all;
}();

// The directions a stroke must have, in order; empty for none.
std::vector<SwiftMouseDirection> strokeTemplate(SwiftMouseGesture gesture);
// True exactly when the recognised directions equal the gesture's template (never for none).
bool matches(SwiftMouseGesture gesture, const std::vector<SwiftMouseDirection>& directions);
// The name of the gesture's symbol in ":/Symbols" ("arrow.turn.up.left", ...).
QString gestureSymbolName(SwiftMouseGesture gesture);

} // namespace vl
