#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <vector>

namespace vl {

// A pattern of small dots on a square grid; clicks pass through to what lies below.
// Dot centres sit on the multiples of the spacing, so any partial redraw gives the same dots.
class DotGridView final : public QWidget {
    Q_OBJECT
public:
    explicit DotGridView(QWidget* parent = nullptr);

    // The four values of the grid; a spacing of 0 or less draws nothing.
    void setGrid(qreal spacing, qreal dotSize, const QColor& color, qreal opacity);
    qreal spacing() const { return spacing_; }
    qreal dotSize() const { return dotSize_; }
    // The colour used, or nothing for the secondary label colour of the palette.
    QColor dotColor() const;
    qreal dotOpacity() const { return opacity_; }

    // The dot centres that cover the given area.
    static std::vector<QPointF> dotCentres(const QRectF& area, qreal spacing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal spacing_ = 20;
    qreal dotSize_ = 2;
    QColor color_; // invalid: the palette's secondary foreground
    qreal opacity_ = 0.15;
};

} // namespace vl
