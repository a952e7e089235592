#pragma once

#include <QAbstractButton>

namespace vl {

// The kit's square check box: a 16 x 16 box with radius 4, an inner accent square when on.
// A label, when set, is drawn after the box.
class SquareToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SquareToggle(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static constexpr int boxSize = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace vl
