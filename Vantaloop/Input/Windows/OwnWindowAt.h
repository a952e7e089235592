#pragma once

#include <QPointF>

namespace vl {

// Whether the frontmost window at the point (global top-left coordinates) is one of ours: a
// window of this process, whatever its role, with nothing of another program above it there.
bool isOwnWindowAt(const QPointF& point);

} // namespace vl
