#pragma once

#include "Space/LiveDesktop.h"
#include "Space/SpaceTypes.h"
#include "Store/SpaceTable.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace vl {

// Where a window shows to the user when that is not where it is now (a window slid to a screen
// edge shows at its revealed frame); nothing for a window that shows where it is. May be called
// off the main thread.
using ShownFrameSource = std::function<std::optional<QRectF>(WindowNumber)>;

// The layout of the windows on all screens, or on the current screen (the front window's, else
// the one under the pointer), as an unsaved snapshot (id 0). Screens are listed in screen order
// with their index in it; each window is recorded on the screen holding most of it, relative to
// that screen. Only the desktop the user is on counts; its minimized windows are captured as minimized.
// `screens` in the system's order: the first is the primary screen. A window `shownFrames` knows
// is captured at the frame it shows at.
SpaceTable captureLayout(const LiveDesktop& desktop, const std::vector<ScreenRect>& screens,
                         const QPointF& pointer, SpaceScreen scope, const QString& name, SpaceFocusMode focus,
                         qint64 orderIndex, const ShownFrameSource& shownFrames = {});

// The order index a new snapshot takes: one past the largest stored one (0 for the first).
qint64 nextOrderIndex(const QList<SpaceTable>& spaces);

} // namespace vl
