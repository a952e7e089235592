#pragma once

#include <QAbstractButton>

namespace vl {

// The kit's on/off switch: a pill whose knob sits right on the accent colour when on, left on
// a faint track when off. Toggles on click.
class SwitchToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(QWidget* parent = nullptr) : SwitchToggle(false, parent) {}
    SwitchToggle(bool on, QWidget* parent);

    QSize sizeHint() const override { return {32, 18}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace vl
