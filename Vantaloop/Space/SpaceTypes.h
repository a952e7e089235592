#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vl {

// Which screens a capture covers.
enum class SpaceScreen { all, current };
inline constexpr std::array<SpaceScreen, 2> kAllSpaceScreens{SpaceScreen::all, SpaceScreen::current};

// What a restore does with the windows that are not part of the snapshot.
enum class SpaceRestoreMode { keep, minimize, close };
inline constexpr std::array<SpaceRestoreMode, 3> kAllSpaceRestoreModes{
    SpaceRestoreMode::keep, SpaceRestoreMode::minimize, SpaceRestoreMode::close};

// Stored raw values: "All"/"Current" and "Keep"/"Minimize"/"Close"; any other text gives none.
QString rawValue(SpaceScreen screen);
QString rawValue(SpaceRestoreMode mode);
std::optional<SpaceScreen> spaceScreenFromRaw(const QString& raw);
std::optional<SpaceRestoreMode> spaceRestoreModeFromRaw(const QString& raw);

// Localized titles.
QString title(SpaceScreen screen);
QString title(SpaceRestoreMode mode);

} // namespace vl
