/*
 * Turns the screen and restore choices into stored text and back, and into localized titles.
 * Reading tries the writing function on each value of the matching kAll array, so both directions
 * share one spelling. A value left out of its array would still be written but never read back.
 */
#include "Space/SpaceTypes.h"

#include "Base/Localization.h"

namespace vl {

QString rawValue(SpaceScreen screen) {
    return screen == SpaceScreen::all ? QStringLiteral("All") : QStringLiteral("Current");
}

QString rawValue(SpaceRestoreMode mode) {
    switch (mode) {
    case SpaceRestoreMode::keep:
        return QStringLiteral("Keep");
    case SpaceRestoreMode::minimize:
        return QStringLiteral("Minimize");
    // Leaves the switch for the final return, so a value outside the enum also comes out as
    // "Close".
    case SpaceRestoreMode::close:
        break;
    }
    return QStringLiteral("Close");
}

std::optional<SpaceScreen> spaceScreenFromRaw(const QString& raw) {
    // The match is exact, case included: "all" equals neither "All" nor "Current" and gives
    // nullopt.
    for (const SpaceScreen screen : kAllSpaceScreens)
        if (rawValue(screen) == raw) return screen;
    return std::nullopt;
}

std::optional<SpaceRestoreMode> spaceRestoreModeFromRaw(const QString& raw) {
    for (const SpaceRestoreMode mode : kAllSpaceRestoreModes)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

QString title(SpaceScreen screen) {
    return screen == SpaceScreen::all ? localized("space.screen.all") : localized("space.screen.current");
}

QString title(SpaceRestoreMode mode) {
    switch (mode) {
    case SpaceRestoreMode::keep:
        return localized("space.restore.mode.keep");
    case SpaceRestoreMode::minimize:
        return localized("space.restore.mode.minimize");
    case SpaceRestoreMode::close:
        break;
    }
    return localized("space.restore.mode.close");
}

} // namespace vl
