#pragma once

#include "Store/SnapshotRecords.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace vl {

// What restoring a snapshot does to Focus.
enum class SpaceFocusMode : int { keep = 0, enable = 1, disable = 2 };

inline constexpr std::array<SpaceFocusMode, 3> kAllSpaceFocusModes{
    SpaceFocusMode::keep, SpaceFocusMode::enable, SpaceFocusMode::disable};

std::optional<SpaceFocusMode> spaceFocusModeFromRaw(long long raw);
// The stored column is read leniently: 1 enable, 2 disable, anything else keep.
SpaceFocusMode spaceFocusModeFromStored(long long raw);
inline int rawValue(SpaceFocusMode mode) {
    return static_cast<int>(mode);
}
// The localized title of the mode ("space.focus.mode.keep" …).
QString title(SpaceFocusMode mode);

// Snapshot format written by this system; 1 or less marks a legacy row.
inline constexpr qint64 kCurrentSpaceVersion = 2;

// One window-layout snapshot; id 0 means not stored yet.
struct SpaceTable {
    qint64 id = 0;
    QString name;
    qint64 orderIndex = 0;
    SpaceFocusMode focus = SpaceFocusMode::keep;
    qint64 version = kCurrentSpaceVersion;
    QList<ScreenInfo> screens;
    QList<WindowSnapshot> windows;
    // The stored screens or windows could not be read: listed (with empty lists) so that the
    // user sees the row and can delete it; it is never restored or written back.
    bool damaged = false;

    friend bool operator==(const SpaceTable&, const SpaceTable&) = default;
};

size_t qHash(const SpaceTable& space, size_t seed = 0);

} // namespace vl
