#pragma once

#include "Store/SpaceTable.h"

#include <QString>

namespace vl {

// What a snapshot covers, as shown under its name: "2 screens" and "3 apps" (distinct
// applications), or "? screens" and "? apps" for a snapshot of the old format.
struct SnapshotCountTexts {
    QString screens;
    QString apps;
};
SnapshotCountTexts snapshotCountTexts(const SpaceTable& snapshot);

// Saved by a later version in a format this one does not know: the store leaves its contents
// unread and untouched (and lists it as damaged), for that version to use again.
inline bool isNewerFormat(const SpaceTable& space) {
    return space.version > kCurrentSpaceVersion;
}

// What stands instead of the counts under a snapshot that cannot be used: saved by a newer
// version, or damaged.
QString unusableSnapshotText(const SpaceTable& snapshot);

// Whether a count takes the singular form of a word in that interface language.
bool takesSingular(const QString& language, qint64 count);

} // namespace vl
