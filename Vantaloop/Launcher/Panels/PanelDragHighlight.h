#pragma once

class QPainter;
class QRectF;

namespace vl {

struct LauncherTheme;

// The dashed outline a panel shows while a drag hovers over its header: radius 5, line 2,
// dashes 16 on and 8 off, drawn inside the edge in the panel background colour at twice its
// opacity. Nothing when not hovered.
void paintPanelDragHighlight(QPainter& painter, const QRectF& rect, const LauncherTheme& theme, bool hovered);

} // namespace vl
