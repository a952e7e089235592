/*
 * Defines the close modes and converts them to and from text; the two functions must use the same
 * spellings, or a written mode would not read back.
 */
#pragma once

#include <QString>

#include <optional>

namespace vl {

// How the close gesture closes a window.
enum class SwiftCloseMode { standard, direct, force };

inline QString rawValue(SwiftCloseMode mode) {
    switch (mode) {
    case SwiftCloseMode::standard:
        return QStringLiteral("Standard");
    case SwiftCloseMode::direct:
        return QStringLiteral("Direct");
    case SwiftCloseMode::force:
        return QStringLiteral("Force");
    }
    return {};
}

// The match is exact and case-sensitive: "direct" gives nothing, leaving the fallback to the
// caller.
inline std::optional<SwiftCloseMode> swiftCloseModeFromRaw(const QString& raw) {
    if (raw == QLatin1String("Standard")) return SwiftCloseMode::standard;
    if (raw == QLatin1String("Direct")) return SwiftCloseMode::direct;
    if (raw == QLatin1String("Force")) return SwiftCloseMode::force;
    return std::nullopt;
}

} // namespace vl
