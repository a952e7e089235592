/*
 * Picks the kit's colours, shapes and font from the palette and the application font, and paints
 * rounded rectangles. The widget overloads of the colour functions pass the widget's palette to
 * the palette overloads. roundedRect is the one source of the outline: direct painting, the cached
 * picture and the window mask all go through it.
 */
#include "Components/KitStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace vl::kit {

namespace {
// The secondary foreground is the primary one at half strength, as system label colours are.
constexpr qreal secondaryStrength = 0.5;
} // namespace

QColor withOpacity(QColor color, qreal opacity) {
    // Multiplies the alpha the colour already has, so calls stack: 0.5 on a colour at 0.5 gives
    // 0.25. The clamp keeps a factor above 1 within the range of an alpha.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor warning(const QPalette& palette) {
    const bool lightWindow = palette.color(QPalette::Window).lightnessF() > 0.5;
    return lightWindow ? QColor(0xA8, 0x4C, 0x00) : QColor(0xE6, 0x7E, 0x22);
}

QColor accent(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}
QColor primary(const QPalette& palette, qreal opacity) {
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}
QColor secondary(const QPalette& palette, qreal opacity) {
    return withOpacity(palette.color(QPalette::WindowText), secondaryStrength * opacity);
}

QColor accent(const QWidget* widget) {
    return accent(widget->palette());
}
QColor primary(const QWidget* widget, qreal opacity) {
    return primary(widget->palette(), opacity);
}
QColor secondary(const QWidget* widget, qreal opacity) {
    return secondary(widget->palette(), opacity);
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    // A 100 x 20 rectangle with radius 100 gets min(100, 50, 10) = 10, a full pill end. The outer
    // max turns a negative result into 0.
    const qreal r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

void paintRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                      const QColor& stroke, qreal strokeWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (fill.alpha() > 0) painter.fillPath(roundedRect(rect, radius), fill);
    if (stroke.alpha() > 0 && strokeWidth > 0) {
        // A pen straddles its path, so the path moves in by half the width to keep the line inside
        // rect. The radius shrinks by the same amount: width 2 and radius 8 give an inset of 1 and
        // a radius of 7.
        const qreal half = strokeWidth / 2;
        painter.setPen(QPen(stroke, strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    }
    painter.restore();
}

void paintRoundedRectPicture(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill,
                             const QColor& stroke, qreal strokeWidth) {
    if (rect.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The key holds the values that change the pixels and leaves out the position, so equal shapes
    // share one picture. A new parameter that affects the drawing must join it, or a wrong picture
    // is reused.
    const QString key = QStringLiteral("vl.kit.rounded-rect.%1.%2.%3.%4.%5.%6.%7")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(radius)
                            .arg(fill.rgba())
                            .arg(stroke.rgba())
                            .arg(strokeWidth)
                            .arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Sized in device pixels: 40 x 20 at ratio 1.5 gives 60 x 30. Setting the ratio lets the
        // painting below stay in logical units.
        picture = QPixmap((QSizeF(rect.size()) * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter shape(&picture);
        paintRoundedRect(shape, QRectF(QPointF(0, 0), QSizeF(rect.size())), radius, fill, stroke,
                         strokeWidth);
        shape.end();
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(rect.topLeft(), picture);
}

QRegion roundedWindowMask(QSize size, qreal radius) {
    return QRegion(roundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius).toFillPolygon().toPolygon());
}

QFont systemFont(qreal size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Rounds to whole pixels, 12.5 to 13, and stops at 1 because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, int(size + 0.5)));
    font.setWeight(weight);
    return font;
}

void clearScrollBackground(QScrollArea& area) {
    area.setAutoFillBackground(false);
    area.viewport()->setAutoFillBackground(false);
    if (QWidget* scrolled = area.widget()) scrolled->setAutoFillBackground(false);
}

} // namespace vl::kit
