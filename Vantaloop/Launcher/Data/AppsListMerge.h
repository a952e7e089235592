#pragma once

#include "Launcher/Data/LinkData.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace vl::appslist {

// What a rescan of the apps list changed, against the copy of the model it started from: the
// apps-list records it made afresh, which of them that copy held already, and the paths of the
// copy it left out. Made on the worker, so that applying it touches only these records.
struct RescanOutcome {
    QHash<QString, LinkData> built;
    QSet<QString> builtWereKnown;
    QSet<QString> dropped;
};

// A rescan works on a copy of the model taken when it starts (`before`) and yields the whole new
// model (`scanned`), where `built` holds the paths of the apps-list records it made afresh.
RescanOutcome rescanOutcome(const QHash<QString, LinkData>& scanned, const QHash<QString, LinkData>& before,
                            const QSet<QString>& built);

// Applies a rescan to the model as it is by then (`model`, in place). Changes made meanwhile win:
// a link removed stays removed, one added stays, and a record changed (renamed, an icon loaded)
// keeps its change; a record made afresh keeps an icon the model has loaded for it meanwhile.
// True when a record came or went or changed its name, title, kind or panel.
bool applyRescan(QHash<QString, LinkData>& model, RescanOutcome outcome);

} // namespace vl::appslist
