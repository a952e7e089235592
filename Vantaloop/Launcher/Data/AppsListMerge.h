#pragma once

#include "Launcher/Data/LinkData.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace vl::appslist {

// A rescan of the apps list works on a copy of the model taken when it starts (`before`) and
// yields the whole new model (`scanned`), where `built` holds the paths of the apps-list records
// it made afresh (they keep an icon the model has loaded for them meanwhile). Applied to the model as it is
// by then (`now`), changes made meanwhile win: a link removed stays removed, one added stays, and a record
// changed (renamed, an icon loaded) keeps its change.
QHash<QString, LinkData> withChangesMadeMeanwhile(QHash<QString, LinkData> scanned,
                                                  const QHash<QString, LinkData>& before,
                                                  const QHash<QString, LinkData>& now,
                                                  const QSet<QString>& built);

} // namespace vl::appslist
