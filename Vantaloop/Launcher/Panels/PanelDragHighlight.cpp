/*
 * Draws the outline with the painter's state saved and restored, and returns before touching the
 * painter when nothing would show.
 */
#include "Launcher/Panels/PanelDragHighlight.h"

#include "Components/KitStyle.h"
#include "Launcher/Appearance/LauncherTheme.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace vl {

void paintPanelDragHighlight(QPainter& painter, const QRectF& rect, const LauncherTheme& theme,
                             double strength) {
    // A background opacity of 0.3 at strength 0.5 gives min(1, 0.6) * 0.5 = 0.3.
    const double opacity = std::min(1.0, theme.panelBackgroundOpacity * 2) * std::clamp(strength, 0.0, 1.0);
    if (opacity <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(kit::withOpacity(theme.panelBackgroundColor, opacity), 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({16.0 / 2, 8.0 / 2}); // Qt measures dashes in line widths
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 2-wide pen, so the stroke stays within rect.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 5, 5);
    painter.restore();
}

} // namespace vl
