#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace vl {

// A grid of 20 x 20 colour swatches, ten to a row; a click on a valid swatch writes its colour.
class ColorPresetView final : public QWidget {
    Q_OBJECT
public:
    ColorPresetView(QStringList colors, QColor selectedColor, qreal fontSize, QWidget* parent = nullptr);

    // The program's twenty presets of the launcher background colour.
    static const QStringList& launcherPresets();

    QColor selectedColor() const { return selected_; }
    void setSelectedColor(const QColor& color) { selected_ = color; }
    // Centre of a swatch's square in this view; the grid's geometry for its current width.
    QRectF swatchRect(int index) const;
    int rowCount() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int columns = 10;
    static constexpr int swatchSize = 20;
    static constexpr int gap = 5;
    static constexpr int minimumColumnWidth = 10;

signals:
    // A click on a valid swatch, even when it equals the current colour.
    void colorWritten(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList colors_;
    QColor selected_;
};

} // namespace vl
