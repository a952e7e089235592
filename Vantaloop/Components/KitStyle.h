#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>
#include <QRegion>

class QPainter;
class QScrollArea;
class QWidget;

namespace vl::kit {

// Colours of the kit, taken from the widget's palette so light and dark themes follow.
QColor accent(const QWidget* widget);                         // the palette's highlight
QColor primary(const QWidget* widget, qreal opacity = 1.0);   // primary foreground
QColor secondary(const QWidget* widget, qreal opacity = 1.0); // secondary foreground
QColor accent(const QPalette& palette);
QColor primary(const QPalette& palette, qreal opacity = 1.0);
QColor secondary(const QPalette& palette, qreal opacity = 1.0);
// Orange for a warning, deep enough on a light window and bright enough on a dark one to read
// as body text does (4.5:1).
QColor warning(const QPalette& palette);
QColor withOpacity(QColor color, qreal opacity);

// Rounded rectangle; radii larger than half the short side give pill ends.
QPainterPath roundedRect(const QRectF& rect, qreal radius);
// Fills and/or strokes a rounded rectangle with a line of the given width drawn inside it.
void paintRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                      const QColor& stroke = Qt::transparent, qreal strokeWidth = 1.0);
// The same for a shape painted often at a whole-pixel place (tiles, boxes): drawn once per size
// and colours into a shared picture, then copied. An antialiased fill of more than a few dozen
// lines goes through the painter's worker threads, which costs more than the copy.
void paintRoundedRectPicture(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill,
                             const QColor& stroke = Qt::transparent, qreal strokeWidth = 1.0);

// The system font at a size in points of the kit's drawings (one point = one logical pixel).
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// Without a compositor a window cannot be see-through: the outline of a rounded window of that
// size, to cut its corners with.
QRegion roundedWindowMask(QSize size, qreal radius);

// Lets what is behind a scroll area show through it, its viewport and the widget it scrolls
// (call it once the widget is set). Done without a style sheet: one on the area styles every
// widget inside it the slow way, which with thousands of panel tiles made the launcher's first
// opening take about twice as long.
void clearScrollBackground(QScrollArea& area);

} // namespace vl::kit
