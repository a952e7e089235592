#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vl {

enum class SelectAddButtonStyle { button, icon };

// A small add button: a bare circled plus in the given colour (icon), or a plus on a
// 28 x 16 chip of that colour (button).
class SelectAddButton final : public QAbstractButton {
    Q_OBJECT
public:
    SelectAddButton(const QColor& color, qreal fontSize, SelectAddButtonStyle style,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Size of the plus symbol in points: fz + 4 for the icon, fz - 1 for the chip.
    qreal symbolSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    qreal fontSize_;
    SelectAddButtonStyle style_;
};

} // namespace vl
