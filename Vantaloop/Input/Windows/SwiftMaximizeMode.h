#pragma once

#include <QString>

#include <optional>

namespace vl {

// What the maximize gesture does: maximize (or put the saved frame back), or toggle full screen.
enum class SwiftMaximizeMode { max, full };

inline QString rawValue(SwiftMaximizeMode mode) {
    return mode == SwiftMaximizeMode::max ? QStringLiteral("Maximize") : QStringLiteral("Fullscreen");
}

inline std::optional<SwiftMaximizeMode> swiftMaximizeModeFromRaw(const QString& raw) {
    if (raw == QLatin1String("Maximize")) return SwiftMaximizeMode::max;
    if (raw == QLatin1String("Fullscreen")) return SwiftMaximizeMode::full;
    return std::nullopt;
}

} // namespace vl
