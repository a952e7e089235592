/*
 * Pairs each stroke direction with its text in one table that both conversions read, so writing
 * and parsing cannot drift apart.
 */
#pragma once

#include "Gestures/GestureTexts.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vl {

// One straight stroke of a right-button gesture; the recogniser never yields unknown.
enum class SwiftMouseDirection { up, down, left, right, unknown };

// The size is explicit, so a new direction needs a row and a larger count. A count above the rows
// would add an up entry with a null text.
inline constexpr std::array<std::pair<SwiftMouseDirection, const char*>, 5> kSwiftMouseDirectionTexts{{
    {SwiftMouseDirection::up, "Up"},
    {SwiftMouseDirection::down, "Down"},
    {SwiftMouseDirection::left, "Left"},
    {SwiftMouseDirection::right, "Right"},
    {SwiftMouseDirection::unknown, "Unknown"},
}};

inline QString rawValue(SwiftMouseDirection direction) {
    return rawTextOf(kSwiftMouseDirectionTexts, direction);
}

inline std::optional<SwiftMouseDirection> swiftMouseDirectionFromRaw(const QString& raw) {
    return caseOfRawText<SwiftMouseDirection>(kSwiftMouseDirectionTexts, raw);
}

} // namespace vl
