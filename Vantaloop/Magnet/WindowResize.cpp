/*
 * Runs a window resize from the chord press to its release. Once the pointer has gone far enough
 * from the press point, a movement tries to take the window; later ones compute its size from the
 * pointer's position and the corner it had when taken. Movements off the remembered screen change
 * nothing.
 */
#include "Magnet/WindowResize.h"

#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Components/Toast.h"
#include "Input/Windows/WindowFind.h"
#include "Magnet/MagnetGeometry.h"
#include "Magnet/WindowTaking.h"

namespace vl {

bool WindowResize::startMouseMoveListening() {
    if (!WindowFind::windowUnderMouse() || motion_) return false;
    pressPoint_ = WindowSystem::shared()->pointerLocation();
    hasAttemptedResize_ = false;
    motion_ = std::make_unique<MotionListener>([this](const QPointF& pointer) { handleMouseMoved(pointer); });
    return true;
}

void WindowResize::stop() {
    if (!motion_) return;
    motion_.reset();
    isResizingWindow_ = false;
    hasAttemptedResize_ = false;
    resizedWindow_.reset();
    cachedScreenFrame_ = QRectF();
    Toast::hide();
}

void WindowResize::handleMouseMoved(const QPointF& pointer) {
    if (isResizingWindow_)
        resizeWindow(pointer);
    else if (!hasAttemptedResize_ && WindowTaking::isPastDragDistance(pressPoint_, pointer))
        attemptResize(pointer);
}

void WindowResize::attemptResize(const QPointF& pointer) {
    const auto attempt = WindowTaking::takeWindowAt(pointer, true);
    // With nothing under the pointer the next movement tries again.
    if (attempt.outcome == WindowTaking::Outcome::noWindow) return;
    if (attempt.outcome == WindowTaking::Outcome::refused) {
        // A refused window is not tried again until stop() or a new start clears this flag.
        hasAttemptedResize_ = true;
        return;
    }
    resizedWindow_ = attempt.taken->record;
    heldFrame_ = attempt.taken->frame;
    // Kept for the whole resize: the origin is always read from here, so it cannot wander while
    // the size changes.
    windowStartBounds_ = resizedWindow_->bounds;
    isResizingWindow_ = true;
    WindowTaking::bringForward(*attempt.taken, localized("magnet.settings.magnet_resize.message"));
}

void WindowResize::resizeWindow(const QPointF& pointer) {
    if (!resizedWindow_ || !resizedWindow_->element) return;
    if (!isMouseOnCachedScreen(pointer)) return;
    auto system = WindowSystem::shared();
    const QPointF origin = windowStartBounds_.topLeft();
    const QSizeF size = MagnetGeometry::resizedSize(origin, MagnetGeometry::sizeForPointer(origin, pointer),
                                                    system->screens(), config_.grids);
    system->setHeldFrame(heldFrame_, QRectF(origin, size));
}

// The remembered frame may be up to a second old. If the pointer crosses to another screen 0.4 s
// after the lookup, movements there are ignored until more than 1.0 s has passed and the frame is
// looked up again.
bool WindowResize::isMouseOnCachedScreen(const QPointF& pointer) {
    const double now = Clock::shared().monotonic();
    if (now - lastScreenCacheTime_ > kScreenCacheLifetime || cachedScreenFrame_.isEmpty()) {
        const auto screen = MagnetGeometry::screenAtPoint(pointer, WindowSystem::shared()->screens());
        // With no screen at the point the frame stays empty, which makes the next movement look
        // again without waiting. stop() empties it too, so a new resize starts with a fresh
        // lookup.
        cachedScreenFrame_ = screen ? screen->frame : QRectF();
        lastScreenCacheTime_ = now;
    }
    return containsPoint(cachedScreenFrame_, pointer);
}

} // namespace vl
