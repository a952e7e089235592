#pragma once

#include "Base/Clock.h"
#include "Gestures/SwiftMouseDirection.h"
#include "Gestures/SwiftMouseDragState.h"
#include "Gestures/SwiftMouseStroke.h"
#include "Input/InputClaim.h"
#include "Input/InputListeners.h"
#include "Input/Windows/WindowData.h"

#include <memory>
#include <optional>
#include <vector>

namespace vl {

class InputEventManager;
class SwiftMouseOverlayWin;

// Watches the right button through the shared tap while holding the right-button claim. A press
// is taken from the application under the pointer; when the pointer then travels the gesture
// distance it becomes a stroke, drawn by the path overlay and, at the release, recognised and
// dispatched. A press that forms no stroke is given back as a click: by the desktop itself
// when it still held the press, otherwise by a click posted in its place. Outside select mode
// the right button also drives the switcher. Presses on excluded applications pass untouched.
class SwiftMouseMonitor {
public:
    static SwiftMouseMonitor& shared();
    SwiftMouseMonitor(InputEventManager& input, SwiftMouseOverlayWin& overlay);
    ~SwiftMouseMonitor();
    SwiftMouseMonitor(const SwiftMouseMonitor&) = delete;
    SwiftMouseMonitor& operator=(const SwiftMouseMonitor&) = delete;

    // The delay between a release that formed no stroke and the click posted in its place.
    static constexpr double kResendDelay = 0.01;

    void start();
    // Removes the listener and gives up the claim: a press still held goes to the application.
    void stop();
    // Ends a stroke in progress: the overlay hides, the button is no longer followed and the
    // desktop's hold on it ends, as with stop(); the button stays claimed for the next press.
    void reset();
    bool isRunning() const { return listener_ != nullptr; }
    // Running, but another program holds the right button: every press goes to the application
    // and no stroke forms.
    bool isPaused() const { return listener_ && !claim_.isAvailable(); }

    const InputEvent* handleMouseEvent(MouseEventType type, const InputEvent& event);
    // Runs the first action whose gesture the directions match, else the link bound to them.
    // The window actions act on the window under the press; the switcher opens at the release.
    void performAction(const std::vector<SwiftMouseDirection>& directions, const QPointF& releasePoint);

    const SwiftMouseDragState& dragState() const { return state_; }
    const std::optional<WindowData>& targetWindow() const { return targetWindow_; }

private:
    const InputEvent* handleRightMouseDown(const InputEvent& event);
    const InputEvent* handleRightMouseDragged(const InputEvent& event);
    const InputEvent* handleRightMouseUp(const InputEvent& event);
    void endStroke();
    void followSwitcher(const QPointF& location);
    void resendRightClick(std::uint64_t flags, QPointF location);
    bool performLinkAction(const std::vector<SwiftMouseDirection>& directions);
    void openSwitcher(const std::optional<QString>& direction, const QPointF& anchor);

    InputEventManager& input_;
    SwiftMouseOverlayWin& overlay_;
    std::shared_ptr<MouseListener> listener_;
    InputClaim claim_;
    SwiftMouseDragState state_;
    SwiftMouseStroke stroke_;
    std::optional<WindowData> targetWindow_;
    TimerHandle resend_;
};

} // namespace vl
