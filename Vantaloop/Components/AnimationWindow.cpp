/*
 * Shows and hides top-level windows, either at once or through an opacity fade driven by one
 * ClockAnimation per window. The animations live in a map keyed by window pointer; an entry is
 * made at the window's first fade and erased when the window is destroyed. An instant show or hide
 * first stops the animation held for that window, so a half-finished fade can't change it
 * afterwards. Completions run last on every path, because they may tear the window down.
 */
#include "Components/AnimationWindow.h"

#include "Components/ClockAnimation.h"
#include "Components/Compositor.h"
#include "Components/WindowFade.h"

#include <QPointer>

namespace vl {

namespace {
// Activation depends on raising: with raise false the window is only made visible, whatever
// activate says.
void bringToFront(QWidget& window, bool raise, bool activate) {
    window.show();
    if (raise) window.raise();
    if (raise && activate) window.activateWindow();
}
} // namespace

AnimationWindow& AnimationWindow::shared() {
    static AnimationWindow instance;
    return instance;
}

AnimationWindow::~AnimationWindow() = default;

ClockAnimation& AnimationWindow::fadeFor(QWidget* window) {
    // The lookup inserts an empty slot for a new window, so the destroyed handler is connected
    // just once, when that slot is filled. Erasing the entry then matters because a later widget
    // may get the same address and needs its own animation and connection.
    auto& slot = fades_[window];
    if (!slot) {
        slot = std::make_unique<ClockAnimation>();
        QObject::connect(window, &QObject::destroyed, [this, window] { forget(window); });
    }
    return *slot;
}

void AnimationWindow::forget(const QWidget* window) {
    fades_.erase(window);
}

void AnimationWindow::stopFade(const QWidget* window) {
    // Stopping drops the pending completion without calling it, but the entry stays for the next
    // fade.
    if (const auto fade = fades_.find(window); fade != fades_.end()) fade->second->stop();
}

void AnimationWindow::show(QWidget* window, std::function<void()> completion, bool animated, double duration,
                           bool toFront) {
    if (!window) return;
    if (!animated || duration == 0 || !Compositor::isRunning()) {
        stopFade(window);
        window->setWindowOpacity(1.0);
        bringToFront(*window, toFront, true);
        if (completion) completion();
        return;
    }
    // Dimmed before it becomes visible, so the window doesn't flash at full opacity first.
    // Activation waits until the fade ends.
    window->setWindowOpacity(hiddenAlpha);
    bringToFront(*window, toFront, false);
    fadeWindow(fadeFor(window), window, hiddenAlpha, 1.0, duration, QEasingCurve::InQuad,
               [completion = std::move(completion), toFront](QWidget& shown) {
                   bringToFront(shown, toFront, true);
                   if (completion) completion();
               });
}

void AnimationWindow::hide(QWidget* window, std::function<void()> completion, bool animated,
                           double duration) {
    if (!window) return;
    if (!animated || duration == 0 || !Compositor::isRunning()) {
        stopFade(window);
        window->hide();
        if (completion) completion();
        return;
    }
    // Starts from the current opacity: a window hidden while its show has reached 0.6 fades from
    // 0.6, without jumping to 1.
    fadeWindow(fadeFor(window), window, window->windowOpacity(), hiddenAlpha, duration, QEasingCurve::OutQuad,
               [completion = std::move(completion)](QWidget& hidden) {
                   hidden.hide();
                   // Shown again by any means, the window must not come back translucent.
                   hidden.setWindowOpacity(1.0);
                   if (completion) completion();
               });
}

BorderlessKeyWindow::BorderlessKeyWindow(QWidget* parent, Qt::WindowFlags extra)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extra) {
    setFocusPolicy(Qt::StrongFocus);
}

} // namespace vl
