#pragma once

#include "Components/ClockAnimation.h"

#include <QAbstractButton>

namespace vl {

enum class ButtonStyle { primary, secondary };
enum class ButtonSize { tiny, small, normal, medium, large };

// Text size in points of each button size; paddings never change with the size.
qreal buttonTextSize(ButtonSize size);

// The kit's pill-shaped text button: accent-filled (primary) or quiet (secondary). A disabled
// button is grey and shrinks to 95 % of its size, easing over 0.1 s.
class CommonButton final : public QAbstractButton {
    Q_OBJECT
public:
    CommonButton(const QString& title, ButtonStyle style = ButtonStyle::primary,
                 ButtonSize size = ButtonSize::normal, QWidget* parent = nullptr);

    ButtonStyle style() const { return style_; }
    ButtonSize buttonSize() const { return size_; }
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    qreal scale() const { return scale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ButtonStyle style_;
    ButtonSize size_;
    qreal scale_ = 1.0;
    ClockAnimation scaleAnimation_;
};

} // namespace vl
