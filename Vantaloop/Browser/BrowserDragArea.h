#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace vl {

// Laid behind the browser toolbar: a press hands the window to the window manager's own
// move. Where the window manager cannot take it, the window follows the pointer itself.
class DraggableArea final : public QWidget {
    Q_OBJECT
public:
    explicit DraggableArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool following_ = false;
    QPointF pressOffset_;
};

// The grip in the bottom-right corner: a press starts the window manager's own resize from
// that corner; where it cannot, the grip resizes the window itself, keeping the top-left
// corner and at least the window's minimum size.
class ResizeHandle final : public QWidget {
    Q_OBJECT
public:
    explicit ResizeHandle(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

    // The frame of a window resized by dragging its bottom-right corner from `start` by `delta`.
    static QRectF resizedFrame(const QRectF& start, QPointF delta, QSizeF minimum);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool following_ = false;
    QRectF startFrame_;
    QPointF startPointer_;
};

} // namespace vl
