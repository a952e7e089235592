/*
 * Draws a grid of colour swatches and reports the colour of the one clicked. Painting and hit
 * testing both take their geometry from swatchRect, so a layout change there moves the two
 * together. The colour strings are parsed at each paint and click, and text that doesn't parse
 * gets a placeholder colour and can't be picked.
 */
#include "Components/ColorPresetView.h"

#include "Components/ColorHex.h"
#include "Components/KitStyle.h"

#include <QMouseEvent>
#include <QPainter>

namespace vl {

ColorPresetView::ColorPresetView(QStringList colors, QColor selectedColor, qreal, QWidget* parent)
    : QWidget(parent), colors_(std::move(colors)), selected_(selectedColor) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

const QStringList& ColorPresetView::launcherPresets() {
    static const QStringList presets{"#FF4444", "#FF8C00", "#FFD700", "#7FFF00", "#00FA9A",
                                     "#00CED1", "#1E90FF", "#4169E1", "#8A2BE2", "#9370DB",
                                     "#FF1493", "#FF69B4", "#DC143C", "#FF6347", "#32CD32",
                                     "#20B2AA", "#4682B4", "#6A5ACD", "#BA55D3", "#C71585"};
    return presets;
}

int ColorPresetView::rowCount() const {
    // Rounds up, so a partly filled last row counts: 21 colours make 3 rows, and none make 0.
    return int((colors_.size() + columns - 1) / columns);
}

int ColorPresetView::heightForWidth(int) const {
    const int rows = rowCount();
    // Gaps lie only between rows: 2 rows need 2 * 20 + 5 = 45. The width plays no part, as the
    // column count is fixed.
    return rows == 0 ? 0 : rows * swatchSize + (rows - 1) * gap;
}

QSize ColorPresetView::sizeHint() const {
    return {columns * swatchSize + (columns - 1) * gap, heightForWidth(0)};
}

QRectF ColorPresetView::swatchRect(int index) const {
    // Spare width goes to the columns while each swatch stays centred at its fixed size. At width
    // 345 a column is (345 - 45) / 10 = 30 wide; index 12 is row 1, column 2, centred at 2 * 35 +
    // 15 = 85, so its square starts at (75, 25).
    const qreal columnWidth =
        std::max<qreal>(minimumColumnWidth, (width() - (columns - 1) * gap) / qreal(columns));
    const int row = index / columns;
    const int column = index % columns;
    const qreal centreX = column * (columnWidth + gap) + columnWidth / 2;
    return QRectF(centreX - swatchSize / 2.0, row * (swatchSize + gap), swatchSize, swatchSize);
}

void ColorPresetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < colors_.size(); ++i) {
        if (!swatchRect(i).contains(event->position())) continue;
        if (const auto color = colorFromHex(colors_[i])) {
            // Stored before the signal, so a slot that reads selectedColor sees the new value.
            selected_ = *color;
            emit colorWritten(*color);
        }
        // The search ends at the swatch that was hit, even if its text was invalid. A click in a
        // gap falls through the loop and does nothing.
        return;
    }
}

void ColorPresetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < colors_.size(); ++i)
        kit::paintRoundedRect(painter, swatchRect(i), 3,
                              colorFromHex(colors_[i]).value_or(kit::secondary(this)));
}

} // namespace vl
