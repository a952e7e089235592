#pragma once

class QPainter;
class QRectF;

namespace vl {

struct LauncherTheme;

// The dashed outline a panel shows while a drag hovers over its header: radius 5, line 2,
// dashes 16 on and 8 off, drawn inside the edge in the panel background colour at twice its
// opacity. `strength` is where its fade is: 1 while hovered, 0 (nothing drawn) when not.
void paintPanelDragHighlight(QPainter& painter, const QRectF& rect, const LauncherTheme& theme,
                             double strength);

// The highlight's fade in and out as a drag enters and leaves.
inline constexpr double kPanelDragHighlightSeconds = 0.2;

} // namespace vl
