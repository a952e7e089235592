#pragma once

#include "Platform/WindowSystem.h"
#include "Store/SpaceTable.h"

#include <QRectF>

#include <map>
#include <optional>
#include <set>
#include <vector>

// Every frame here is in global top-left coordinates (y downwards), screens included; a
// relative frame is a window's frame minus its screen's top-left corner.
namespace vl::SpaceGeometry {

// Screen order: by the frame's x, then by its y, both ascending.
std::vector<ScreenRect> sortedScreens(std::vector<ScreenRect> screens);

// The index of the screen holding the largest part of the window; the lower index on a tie,
// 0 when it overlaps none.
int screenIndexOfWindow(const QRectF& bounds, const std::vector<ScreenRect>& sorted);
// The screen holding most of `bounds`; nothing when no screen holds any of it (a window left
// where a removed screen was).
std::optional<int> screenHolding(const QRectF& bounds, const std::vector<ScreenRect>& sorted);

// The window's frame relative to the screen at that index; unchanged for an index outside.
QRectF relativeFrame(int screenIndex, const QRectF& bounds, const std::vector<ScreenRect>& sorted);

// Saved screen index -> current screen index. Pass 1 keeps an index whose current screen has
// exactly the saved size; pass 2 gives each saved screen still unmapped the first free
// current screen of exactly its size.
std::map<qint64, int> mapScreens(const QList<ScreenInfo>& saved, const std::vector<ScreenRect>& sorted);

// Where a saved window goes on the current screens; none when its screen was not mapped.
std::optional<QRectF> targetFrame(const WindowSnapshot& window, const std::map<qint64, int>& mapping,
                                  const std::vector<ScreenRect>& sorted);

// Whether a frame is already within the tolerance (a difference of exactly 5 counts as equal).
bool withinTolerance(const QRectF& current, const QRectF& target, double tolerance = 5.0);

// Why a snapshot's values cannot be restored (frames not finite, sizes not positive or
// absurd, screen indexes out of range); none when every value is sane.
std::optional<QString> invalidValues(const SpaceTable& space);

} // namespace vl::SpaceGeometry
