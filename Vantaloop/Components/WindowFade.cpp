/*
 * Drives a window's opacity from a ClockAnimation and holds the window through a QPointer, so a
 * window deleted midway is no longer touched and the callback is skipped.
 */
#include "Components/WindowFade.h"

#include <QPointer>
#include <QWidget>

namespace vl {

void fadeWindow(ClockAnimation& animation, QWidget* window, double from, double to, double duration,
                QEasingCurve curve, std::function<void(QWidget& window)> done) {
    QPointer<QWidget> guard(window);
    animation.start(
        duration, std::move(curve),
        [guard, from, to](double p) {
            if (guard) guard->setWindowOpacity(lerp(from, to, p));
        },
        [guard, done = std::move(done)] {
            if (guard && done) done(*guard);
        });
}

} // namespace vl
