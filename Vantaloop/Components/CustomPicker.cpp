/*
 * Draws two text segments side by side and switches between them on a left click. Painting, hit
 * testing and the size hint share one text measurement, so the dividing line falls at the same
 * place for all of them. A click goes from mouseReleaseEvent to setSelection, which stores the
 * choice, repaints and emits selectionChanged if it differs.
 */
#include "Components/CustomPicker.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vl {

namespace {
constexpr qreal paddingX = 6;
constexpr qreal paddingY = 2;
QString autoText() {
    return localized(QStringLiteral("quova.info.auto"));
}
QString customText() {
    return localized(QStringLiteral("quova.info.custom"));
}
} // namespace

CustomPicker::CustomPicker(qreal fontSize, bool automatic, QWidget* parent)
    : QWidget(parent), automatic_(automatic) {
    setFont(kit::systemFont(fontSize - 2));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void CustomPicker::setSelection(bool automatic) {
    if (automatic == automatic_) return;
    automatic_ = automatic;
    update();
    emit selectionChanged(automatic);
}

QSizeF CustomPicker::segmentSize(const QString& text) const {
    const QFontMetricsF metrics(font());
    return {metrics.horizontalAdvance(text) + 2 * paddingX, metrics.height() + 2 * paddingY};
}

QSize CustomPicker::sizeHint() const {
    const QSizeF a = segmentSize(autoText());
    const QSizeF c = segmentSize(customText());
    // Rounded up so that fractional text widths are not cut: 41.3 and 58.4 make 99.7, which
    // becomes 100.
    return {int(std::ceil(a.width() + c.width())), int(std::ceil(std::max(a.height(), c.height())))};
}

// The left segment keeps its natural width and the right one takes the rest, so together they fill
// the widget.
QRectF CustomPicker::segmentRect(bool automatic) const {
    const qreal split = segmentSize(autoText()).width();
    return automatic ? QRectF(0, 0, split, height()) : QRectF(split, 0, width() - split, height());
}

void CustomPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (bool automatic : {true, false}) {
        // A point exactly on the dividing line lies in both rectangles and goes to automatic,
        // which is tested first.
        if (!segmentRect(automatic).contains(event->position())) continue;
        // Emitted before the state changes, so a directly connected slot that reads selection()
        // still gets the old choice.
        emit selectionWritten(automatic);
        setSelection(automatic);
        return;
    }
}

void CustomPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The segments are square rectangles; this clip rounds their outer corners.
    painter.setClipPath(kit::roundedRect(rect(), 6));
    painter.fillRect(rect(), kit::secondary(this, 0.05));
    painter.setFont(font());
    for (bool automatic : {true, false}) {
        const bool chosen = automatic == automatic_;
        const QRectF area = segmentRect(automatic);
        painter.fillRect(area, chosen ? kit::withOpacity(kit::accent(this), 0.8) : kit::secondary(this, 0.1));
        painter.setPen(chosen ? kit::primary(this) : kit::secondary(this));
        painter.drawText(area, Qt::AlignCenter, automatic ? autoText() : customText());
    }
}

} // namespace vl
