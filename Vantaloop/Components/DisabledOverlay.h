#pragma once

#include <QWidget>

namespace vl {

// Covers its parent with a thick material at 60 % in a rounded rectangle and takes every click
// meant for what lies under it, while a feature is off. Follows the parent's size.
class DisabledOverlay final : public QWidget {
    Q_OBJECT
public:
    DisabledOverlay(qreal cornerRadius, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal cornerRadius_;
};

} // namespace vl
