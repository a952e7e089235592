#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vl {

// The mouse gesture bound to a link; its raw text is what swift_mouse_links.gesture holds.
enum class SwiftMouseGesture { none, up, down, left, right, upLeft, upRight, downLeft, downRight, leftUp, leftDown, rightUp, rightDown };

inline constexpr std::array<std::pair<SwiftMouseGesture, const char*>, 13> kSwiftMouseGestureTexts{{
    {SwiftMouseGesture::none, "none"},         {SwiftMouseGesture::up, "up"},
    {SwiftMouseGesture::down, "down"},         {SwiftMouseGesture::left, "left"},
    {SwiftMouseGesture::right, "right"},       {SwiftMouseGesture::upLeft, "upLeft"},
    {SwiftMouseGesture::upRight, "upRight"},   {SwiftMouseGesture::downLeft, "downLeft"},
    {SwiftMouseGesture::downRight, "downRight"}, {SwiftMouseGesture::leftUp, "leftUp"},
    {SwiftMouseGesture::leftDown, "leftDown"}, {SwiftMouseGesture::rightUp, "rightUp"},
    {SwiftMouseGesture::rightDown, "rightDown"},
}};

inline QString rawValue(SwiftMouseGesture gesture) {
    for (const auto& [value, text] : kSwiftMouseGestureTexts)
        if (value == gesture) return QString::fromLatin1(text);
    return {};
}

// A text that is no raw value gives none; readers ignore such bindings.
inline std::optional<SwiftMouseGesture> swiftMouseGestureFromRaw(const QString& raw) {
    for (const auto& [value, text] : kSwiftMouseGestureTexts)
        if (raw == QLatin1String(text)) return value;
    return std::nullopt;
}

} // namespace vl
