#pragma once

#include <QAbstractButton>

namespace vl {

// A switch-style toggle: a pill whose knob sits right on the accent colour when on, left on a
// faint track when off. Toggles on click.
class SwitchToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace vl
