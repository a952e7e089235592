#pragma once

#include "Space/LiveDesktop.h"
#include "Space/SpaceTypes.h"
#include "Store/SpaceTable.h"

#include <QPointF>

#include <vector>

namespace vl {

// The layout of the windows on all screens, or on the current screen (the front window's, else
// the one under the pointer), as an unsaved snapshot (id 0). Screens are listed in screen order
// with their index in it; each window is recorded on the screen holding most of it, relative to
// that screen. Only the desktop the user is on counts; its minimized windows are captured as minimized.
// `screens` in the system's order: the first is the primary screen.
SpaceTable captureLayout(const LiveDesktop& desktop, const std::vector<ScreenRect>& screens,
                         const QPointF& pointer, SpaceScreen scope, const QString& name, SpaceFocusMode focus,
                         qint64 orderIndex);

// The order index a new snapshot takes: one past the largest stored one (0 for the first).
qint64 nextOrderIndex(const QList<SpaceTable>& spaces);

} // namespace vl
