/*
 * Converts the focus mode between its number, enum value and display title, and hashes a whole
 * snapshot row from the same fields that its defaulted equality compares.
 */
#include "Store/SpaceTable.h"

#include "Base/Localization.h"

#include <QHash>

namespace vl {

// The strict counterpart of spaceFocusModeFromStored: 3 gives none here but keep there. The cast
// relies on the modes being numbered 0 to 2 without gaps.
std::optional<SpaceFocusMode> spaceFocusModeFromRaw(long long raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<SpaceFocusMode>(raw);
}

SpaceFocusMode spaceFocusModeFromStored(long long raw) {
    if (raw == 1) return SpaceFocusMode::enable;
    if (raw == 2) return SpaceFocusMode::disable;
    return SpaceFocusMode::keep;
}

QString title(SpaceFocusMode mode) {
    switch (mode) {
    case SpaceFocusMode::enable:
        return localized(QStringLiteral("space.focus.mode.enable"));
    case SpaceFocusMode::disable:
        return localized(QStringLiteral("space.focus.mode.disable"));
    case SpaceFocusMode::keep:
        break;
    }
    return localized(QStringLiteral("space.focus.mode.keep"));
}

size_t qHash(const SpaceTable& space, size_t seed) {
    // The leading :: is needed for plain numbers, since the qHash overloads in vl hide the global
    // ones.
    seed = ::qHash(space.id, seed);
    seed = ::qHash(space.name, seed);
    seed = ::qHash(space.orderIndex, seed);
    seed = ::qHash(rawValue(space.focus), seed);
    seed = ::qHash(space.version, seed);
    // A damaged row has empty lists, so this flag tells it from an intact row without screens or
    // windows.
    seed = ::qHash(space.damaged, seed);
    seed = ::qHash(space.screens.size(), seed);
    for (const ScreenInfo& screen : space.screens)
        seed = qHash(screen, seed);
    seed = ::qHash(space.windows.size(), seed);
    for (const WindowSnapshot& window : space.windows)
        seed = qHash(window, seed);
    return seed;
}

} // namespace vl
