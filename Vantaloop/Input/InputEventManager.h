#pragma once

#include "Base/Clock.h"
#include "Input/InputClaim.h"
#include "Input/InputListeners.h"
#include "Platform/InputSource.h"
#include "Platform/WindowSystem.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace vl {

// The one process-wide tap: keeps the source's event mask equal to the union of what the
// enabled listeners ask for, runs the source only while an enabled listener exists, and
// hands each event to the listeners in registration order; the first nullptr swallows it.
// Main thread only.
class InputEventManager {
public:
    static InputEventManager& shared();

    // A manager without a source never starts a tap (like a tap that cannot be created).
    explicit InputEventManager(std::shared_ptr<InputSource> source = {});
    ~InputEventManager();
    InputEventManager(const InputEventManager&) = delete;
    InputEventManager& operator=(const InputEventManager&) = delete;

    // Replaces the event source (stopping a tap on the old one); the next update or health
    // check starts a tap on the new one.
    void setSource(std::shared_ptr<InputSource> source);
    const std::shared_ptr<InputSource>& source() const { return source_; }
    // The modifiers held right now, asked of the desktop; none without a source that can tell.
    std::optional<std::uint64_t> heldModifierFlags() const {
        return source_ ? source_->heldModifierFlags() : std::nullopt;
    }

    std::shared_ptr<KeyboardListener> addKeyboardListener(std::vector<KeyboardEventType> eventTypes,
                                                          KeyboardListener::Callback callback);
    // Ahead of every other listener, for one that never swallows and must see the events the
    // others may swallow.
    std::shared_ptr<KeyboardListener> addKeyboardListenerFirst(std::vector<KeyboardEventType> eventTypes,
                                                               KeyboardListener::Callback callback);
    void addMouseListener(std::shared_ptr<MouseListener> listener);
    void removeKeyboardListener(const std::shared_ptr<KeyboardListener>& listener);
    void removeMouseListener(const std::shared_ptr<MouseListener>& listener);
    // Shutdown: empties both lists and stops the tap.
    void removeAllListeners();

    // Declares a combination (or the right button) that a listener may swallow. On the real
    // desktop an event that was not claimed reaches the focused application even when a
    // listener swallows it. Keep the claim as long as the listener.
    InputClaim claimKey(KeyCombination combination);
    InputClaim claimRightButton();

    // Called after the tap started on its source, also when it is started again: what happened
    // while it was down (a key released, say) was not seen.
    [[nodiscard]] Observation observeTapStarts(std::function<void()> handler) {
        return tapStarts_.add(std::move(handler));
    }

    // While paused (the desktop lacks a piece the tools need, a window manager that restarts)
    // no listener sees an event: each goes on to the applications as if nothing listened.
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }

    // True when nothing had to be repaired.
    bool checkHealth();
    void updateTap();
    void rebuildMouseListenerIndex();
    void startTap();
    void stopTap();
    EventMask computeEventMask() const;
    // The event back to let it go on, nullptr when a listener swallowed it.
    const InputEvent* handleEvent(EventType type, const InputEvent& event);

    bool isActive() const { return isActive_; }
    EventMask cachedEventMask() const { return cachedEventMask_; }
    const std::vector<std::shared_ptr<KeyboardListener>>& keyboardListeners() const {
        return keyboardListeners_;
    }
    const std::vector<std::shared_ptr<MouseListener>>& mouseListeners() const { return mouseListeners_; }

    double moveDebounceInterval = 0.2;
    double scrollDebounceInterval = 0.1;

private:
    bool someListenerEnabled() const;
    // Hands the event to the listeners of its kind (and of every kind) that `passes` lets through.
    template <typename Passes>
    const InputEvent* dispatchMouse(MouseEventType classified, const InputEvent& event, Passes passes);
    void deliverHeldMove();
    void runDeferredTapWork();
    void catchUpBeforeAdding();

    std::shared_ptr<InputSource> source_;
    std::vector<std::shared_ptr<MouseListener>> mouseListeners_;
    std::vector<std::shared_ptr<KeyboardListener>> keyboardListeners_;
    bool isActive_ = false;
    bool paused_ = false;
    EventMask cachedEventMask_ = 0;
    bool needsEventMaskUpdate_ = true;
    std::array<std::vector<std::shared_ptr<MouseListener>>, kMouseEventTypeCount> mouseEventTypeListeners_;
    double lastMoveEventTime_ = 0;
    // The last plain move held back by the interval: handed on when the interval ends, so that
    // where the pointer stopped is always told (a warped pointer stops without a later move).
    std::optional<InputEvent> heldMove_;
    TimerHandle heldMoveTimer_;
    double lastScrollEventTime_ = 0;
    // Storage for the listener lists of dispatches in progress, one per nesting level.
    std::deque<std::vector<std::shared_ptr<KeyboardListener>>> keyboardDispatchLists_;
    std::deque<std::vector<std::shared_ptr<MouseListener>>> mouseDispatchLists_;
    // Tap changes asked for by a listener wait until the dispatch that called it ends.
    int dispatchDepth_ = 0;
    bool tapUpdatePending_ = false;
    bool tapStopPending_ = false;
    ChangeObservers tapStarts_;
};

} // namespace vl
