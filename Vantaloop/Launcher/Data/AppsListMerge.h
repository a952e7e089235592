#pragma once

#include "Launcher/Data/LinkData.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace vl::appslist {

// What a rescan of the apps list changed, against the copy of the model it started from: the
// apps-list records it made afresh, which of them that copy held already, and the paths of the
// copy it left out. Made on the worker, so that applying it touches only these records.
struct RescanOutcome {
    QHash<QString, LinkData> built;
    QSet<QString> builtWereKnown;
    QSet<QString> dropped;
};

// A rescan works on a copy of the model taken when it starts (`before`): it keeps the records of
// that copy that `kept` accepts and makes the apps-list records `built` afresh. The new model is
// never put together: only what differs from the copy is gathered.
RescanOutcome rescanOutcome(const QHash<QString, LinkData>& before,
                            const std::function<bool(const QString& path, const LinkData& record)>& kept,
                            QHash<QString, LinkData> built);

// Applies a rescan to the model as it is by then (`model`, in place). Changes made meanwhile win:
// a link removed stays removed, one added stays, and a record changed (renamed, an icon loaded)
// keeps its change; a record made afresh keeps an icon the model has loaded for it meanwhile.
// True when a record came or went or changed its name, title, kind or panel.
bool applyRescan(QHash<QString, LinkData>& model, RescanOutcome outcome);

} // namespace vl::appslist
