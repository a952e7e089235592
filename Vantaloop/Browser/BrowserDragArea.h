#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QWidget>

namespace vl {

// Laid behind the browser toolbar: a drag moves the window by the pointer's travel until the
// button is released, wherever that happens. The app moves the window itself: the press may
// reach a native window of the bar's own, and the window manager's move would start from a
// pointer position the window never saw.
class DraggableArea final : public QWidget {
    Q_OBJECT
public:
    explicit DraggableArea(QWidget* parent = nullptr);

    // Where a window whose top-left stood at `start` when the pointer was pressed at `press` goes
    // with the pointer now at `pointer` (all in the desktop's pixels).
    static QPoint movedTopLeft(QPoint start, QPointF press, QPointF pointer);
    // The pointer's travel from `press` to `pointer` (pixels) in whole points of that scale: each
    // end taken to the point it lies in within the window's grid from `origin`, as the toolkit
    // gives the press. A window moves by whole points only; measured so, a press and a pointer
    // one pixel apart on a 2x desktop are no travel at all.
    static QPoint travelInPoints(QPointF origin, QPointF press, QPointF pointer, qreal scale);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool following_ = false;
    QPoint startTopLeft_;  // pixels
    QPointF pressPointer_; // pixels
    qreal pressScale_ = 1;
};

// The grip in the bottom-right corner: a drag moves the window's bottom-right corner by the
// pointer's travel, keeping the top-left corner, at least the window's minimum size and at most
// the work area's.
class ResizeHandle final : public QWidget {
    Q_OBJECT
public:
    explicit ResizeHandle(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

    // The frame of a window resized by dragging its bottom-right corner from `start` by `delta`:
    // never below `minimum`, and its bottom-right never past `workArea`'s (unless the minimum
    // needs it).
    static QRect resizedFrame(const QRect& start, QPointF delta, QSize minimum, const QRect& workArea);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool following_ = false;
    QRect startFrame_;     // pixels
    QPointF startPointer_; // pixels
    qreal pressScale_ = 1;
};

} // namespace vl
