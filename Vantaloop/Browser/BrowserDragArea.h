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
    // `at` in whole points, a half point rounded towards `from`: on a 2x desktop a pointer that
    // wobbles by one pixel leaves the window where it stood instead of moving it two pixels.
    static QPoint wholePoints(QPointF at, QPointF from);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool following_ = false;
    QPoint startTopLeft_;  // pixels
    QPointF pressPointer_; // pixels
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
};

} // namespace vl
