#pragma once

#include "Components/ClockAnimation.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace vl {

enum class TooltipEdge { left = 0, right = 1, top = 2, bottom = 3 };

// The one hover bubble of the program, in a floating window of its own that takes no input
// and no focus. Shown after a delay, faded in and out.
class Tooltip final : public QObject {
    Q_OBJECT
public:
    static Tooltip& shared();
    // True for the bubble's window while it exists (also during its fades). Any thread.
    static bool isOwnWindow(std::uint64_t windowId);

    // viewFrame is in the hosting window's coordinates (top-left origin); windowFrame is that
    // window's frame on screen. Replaces any pending show.
    void show(const QString& text, const QRectF& viewFrame, const QRectF& windowFrame, TooltipEdge edge,
              double delay, double animationDuration, qreal fontSize);
    void present(const QString& text, TooltipEdge edge, const QRectF& viewFrame, const QRectF& windowFrame,
                 qreal fontSize, double animationDuration);
    // Cancels a pending show and fades the bubble out on the next main-queue pass.
    void hide(double duration);
    // Removes the bubble at once when the duration is not above 0.
    void fadeOut(double duration);

    QWidget* tooltipWindow() const { return tooltipWindow_; }
    bool hasPendingShow() const { return showTimer_.isActive(); }

    // The view's rectangle on screen, and the bubble's top-left corner for an edge (6-point gap,
    // never moved back onto the screen).
    static QRectF screenRect(const QRectF& viewFrame, const QRectF& windowFrame);
    static QPointF bubbleOrigin(const QRectF& screenRect, QSizeF bubbleSize, TooltipEdge edge);
    // The bubble's top-left corner kept whole on the screen: on the other side of the view when
    // the edge asked for has no room there, then slid along it as little as it takes.
    static QPointF keptOnScreen(const QRectF& screenRect, QSizeF bubbleSize, TooltipEdge edge,
                                const QRectF& screen);

    static constexpr qreal gap = 6;

private:
    Tooltip() = default;
    void removeWindow();

    QPointer<QWidget> tooltipWindow_;
    TimerHandle showTimer_;
    ClockAnimation fade_;
};

// Settings of a view's tooltip.
struct TooltipOptions {
    QString text;
    TooltipEdge edge = TooltipEdge::top;
    // The hosting window's frame on screen; nothing hides the tooltip as if the pointer left.
    // Unset: the frame of the view's own window.
    std::function<std::optional<QRectF>()> getWindowFrame;
    double delay = 0.3;
    double animationDuration = 0.1;
    qreal fontSize = 11;
};

// Gives a widget a hover tooltip (the tooltip modifier). With `show` off it never schedules
// anything. Owned by the widget.
class TooltipAttachment final : public QObject {
    Q_OBJECT
public:
    TooltipAttachment(QWidget* target, TooltipOptions options, bool show = true);

    QRectF currentFrame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void entered();
    void left();

    QWidget* target_;
    TooltipOptions options_;
    bool show_;
};

} // namespace vl
