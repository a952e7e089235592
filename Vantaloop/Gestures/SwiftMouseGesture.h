#pragma once

#include "Gestures/GestureTexts.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vl {

// The mouse gesture bound to a link; its raw text is what swift_mouse_links.gesture holds.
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

} // namespace vl
