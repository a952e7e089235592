/*
 * Hands the source's events to the registered listeners and starts, re-masks or stops the source
 * as those listeners change. The source calls back into handleEvent(), which copies the matching
 * listeners into a snapshot and calls them until one swallows the event. While a dispatch runs,
 * dispatchDepth_ is above zero and changes asked through startTap(), stopTap() or updateTap() are
 * only noted; runDeferredTapWork() carries them out when the outermost dispatch ends. Moves and
 * scrolls are rate-limited, and the last move held back is delivered by a timer.
 */
#include "Input/InputEventManager.h"

#include "Base/Clock.h"
#include "Base/Debug.h"
#include "Base/MainQueue.h"

#include <algorithm>
#include <deque>
#include <iterator>

namespace vl {
namespace {

// Keeps the manager's dispatch depth while listeners run; deferred tap work runs at the end.
class DispatchScope {
public:
    DispatchScope(int& depth, std::function<void()> onEnd) : depth_(depth), onEnd_(std::move(onEnd)) {
        ++depth_;
    }
    ~DispatchScope() {
        // With a nested dispatch the depth goes 1, 2, 1, 0, and the work runs only at 0. Because
        // the depth has already dropped by then, the tap calls made from onEnd_ act at once
        // instead of being deferred again.
        if (--depth_ == 0) onEnd_();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int& depth_;
    std::function<void()> onEnd_;
};

// The listeners one dispatch calls, in a list taken from a pool by nesting level so that their
// storage is reused from event to event; emptied when the dispatch ends.
template <typename Listener> class ListenerSnapshot {
public:
    using List = std::vector<std::shared_ptr<Listener>>;
    // The depth must be read before the DispatchScope raises it: the outermost dispatch takes list
    // 0, one started from its listeners takes list 1. The copy lets callbacks add or remove
    // listeners without disturbing the loop, and its shared pointers keep a removed listener alive
    // until the dispatch is over.
    ListenerSnapshot(std::deque<List>& pool, int depth) : list_(listAt(pool, std::size_t(depth))) {}
    ~ListenerSnapshot() { list_.clear(); }
    ListenerSnapshot(const ListenerSnapshot&) = delete;
    ListenerSnapshot& operator=(const ListenerSnapshot&) = delete;
    List& list() { return list_; }

private:
    static List& listAt(std::deque<List>& pool, std::size_t depth) {
        while (pool.size() <= depth)
            pool.emplace_back(); // a deque keeps outer levels' lists in place
        return pool[depth];
    }
    List& list_;
};

const EventMask kMouseEventTypes = eventMask(MouseEventType::all);

} // namespace

InputEventManager& InputEventManager::shared() {
    static InputEventManager manager;
    return manager;
}

InputEventManager::InputEventManager(std::shared_ptr<InputSource> source) : source_(std::move(source)) {}

InputEventManager::~InputEventManager() {
    // With a depth above zero stopTap() would only note the stop, which is too late here: the
    // source's callback captures this manager.
    dispatchDepth_ = 0;
    stopTap();
}

void InputEventManager::setSource(std::shared_ptr<InputSource> source) {
    if (dispatchDepth_ > 0) {
        // The old source is delivering the current event: stop it now, release it after the event.
        if (isActive_ && source_) source_->stop();
        // Cleared by hand, since a deferred stopTap() would run after source_ has been replaced
        // and would stop the new source.
        isActive_ = false;
        MainQueue::async([retired = source_] {});
    } else {
        stopTap();
    }
    source_ = std::move(source);
    needsEventMaskUpdate_ = true;
    // During a dispatch this only notes the update, so the new source is started when the dispatch
    // ends.
    updateTap();
}

std::shared_ptr<KeyboardListener>
InputEventManager::addKeyboardListener(std::vector<KeyboardEventType> eventTypes,
                                       KeyboardListener::Callback callback) {
    auto listener = std::make_shared<KeyboardListener>(std::move(eventTypes), std::move(callback));
    catchUpBeforeAdding();
    keyboardListeners_.push_back(listener);
    ++listener->registrations_;
    needsEventMaskUpdate_ = true;
    updateTap();
    return listener;
}

std::shared_ptr<KeyboardListener>
InputEventManager::addKeyboardListenerFirst(std::vector<KeyboardEventType> eventTypes,
                                            KeyboardListener::Callback callback) {
    auto listener = std::make_shared<KeyboardListener>(std::move(eventTypes), std::move(callback));
    catchUpBeforeAdding();
    keyboardListeners_.insert(keyboardListeners_.begin(), listener);
    ++listener->registrations_;
    needsEventMaskUpdate_ = true;
    updateTap();
    return listener;
}

void InputEventManager::addMouseListener(std::shared_ptr<MouseListener> listener) {
    if (!listener) return;
    catchUpBeforeAdding();
    mouseListeners_.push_back(listener);
    ++listener->registrations_;
    // Dispatch reads the per-type index and not mouseListeners_, so each change of that list needs
    // a rebuild.
    rebuildMouseListenerIndex();
    needsEventMaskUpdate_ = true;
    updateTap();
}

void InputEventManager::catchUpBeforeAdding() {
    // Input made before the listener existed goes to the listeners there were: otherwise the
    // click that opened a window, read late on a busy machine, reaches the listener that window
    // just added (and counts as a click outside it). Inside a delivery the event being handed
    // out is the newest one the program knows of.
    if (isActive_ && dispatchDepth_ == 0 && source_) source_->deliverPending();
}

void InputEventManager::removeKeyboardListener(const std::shared_ptr<KeyboardListener>& listener) {
    if (listener) listener->registrations_ -= int(std::erase(keyboardListeners_, listener));
    needsEventMaskUpdate_ = true;
    updateTap();
}

void InputEventManager::removeMouseListener(const std::shared_ptr<MouseListener>& listener) {
    // The same listener may have been added twice; std::erase then removes both entries and
    // returns 2, bringing the count back to 0. A dispatch already under way skips a listener whose
    // count is 0.
    if (listener) listener->registrations_ -= int(std::erase(mouseListeners_, listener));
    rebuildMouseListenerIndex();
    needsEventMaskUpdate_ = true;
    updateTap();
}

void InputEventManager::removeAllListeners() {
    // The counts are zeroed because a running dispatch still has these listeners in its snapshot
    // and must not call them any more.
    for (const auto& listener : keyboardListeners_)
        listener->registrations_ = 0;
    for (const auto& listener : mouseListeners_)
        listener->registrations_ = 0;
    keyboardListeners_.clear();
    mouseListeners_.clear();
    rebuildMouseListenerIndex();
    needsEventMaskUpdate_ = true;
    stopTap();
}

InputClaim InputEventManager::claimKey(KeyCombination combination) {
    return InputClaim::key(source_, combination);
}

InputClaim InputEventManager::claimRightButton() {
    return InputClaim::rightButton(source_);
}

bool InputEventManager::someListenerEnabled() const {
    return std::any_of(mouseListeners_.begin(), mouseListeners_.end(),
                       [](const auto& l) { return l->isEnabled; }) ||
           std::any_of(keyboardListeners_.begin(), keyboardListeners_.end(),
                       [](const auto& l) { return l->isEnabled; });
}

EventMask InputEventManager::computeEventMask() const {
    EventMask mask = 0;
    for (const auto& listener : mouseListeners_)
        if (listener->isEnabled)
            for (const MouseEventType type : listener->eventTypes)
                mask |= eventMask(type);
    for (const auto& listener : keyboardListeners_)
        if (listener->isEnabled)
            for (const KeyboardEventType type : listener->eventTypes)
                mask |= eventMask(type);
    return mask;
}

// Only listeners enabled at this moment are entered. After isEnabled is switched on, the index has
// to be rebuilt before mouse events reach that listener; updateTap() alone only adjusts the mask.
// Switching it off works at once, as dispatchMouse() tests the flag again.
void InputEventManager::rebuildMouseListenerIndex() {
    for (auto& list : mouseEventTypeListeners_)
        list.clear();
    for (const auto& listener : mouseListeners_)
        if (listener->isEnabled)
            for (const MouseEventType type : listener->eventTypes)
                mouseEventTypeListeners_[int(type)].push_back(listener);
}

void InputEventManager::startTap() {
    if (dispatchDepth_ > 0) {
        tapUpdatePending_ = true;
        return;
    }
    if (isActive_ || !someListenerEnabled()) return;
    if (needsEventMaskUpdate_) {
        cachedEventMask_ = computeEventMask();
        needsEventMaskUpdate_ = false;
    }
    if (!source_) return;
    // The handler answers true when a listener swallowed the event, which handleEvent() reports as
    // nullptr.
    const bool started = source_->start(cachedEventMask_, [this](const InputEvent& event) {
        return handleEvent(event.type, event) == nullptr;
    });
    // After a failed start isActive_ stays false, so the next updateTap() or checkHealth() tries
    // again.
    if (!started) return;
    isActive_ = true;
    // Told last, so that observers already find the tap active.
    tapStarts_.notify();
}

void InputEventManager::stopTap() {
    if (dispatchDepth_ > 0) {
        tapStopPending_ = true;
        return;
    }
    if (!isActive_) return;
    if (source_) source_->stop();
    isActive_ = false;
    // A move held from before the stop must not be delivered once the tap runs again.
    heldMove_.reset();
    heldMoveTimer_.reset();
}

void InputEventManager::updateTap() {
    if (dispatchDepth_ > 0) {
        tapUpdatePending_ = true;
        return;
    }
    if (isActive_) {
        if (!someListenerEnabled()) {
            stopTap();
            return;
        }
        const EventMask mask = computeEventMask();
        if (mask == cachedEventMask_) return;
        // The running tap takes the new mask in place; a source that cannot is started afresh.
        if (source_ && source_->changeMask(mask)) {
            cachedEventMask_ = mask;
            needsEventMaskUpdate_ = false;
            return;
        }
        // An enable switch changes the mask without a registration change; recompute it anyway.
        needsEventMaskUpdate_ = true;
        stopTap();
        startTap();
    } else if (someListenerEnabled()) {
        startTap();
    }
}

void InputEventManager::runDeferredTapWork() {
    // The stop comes before the update: if a listener removed all listeners and then added one,
    // the tap is stopped and updateTap() starts it again. Each flag is cleared before its call.
    if (std::exchange(tapStopPending_, false)) stopTap();
    if (std::exchange(tapUpdatePending_, false)) updateTap();
}

bool InputEventManager::checkHealth() {
    if (dispatchDepth_ > 0) {
        tapUpdatePending_ = true;
        return true;
    }
    // Catches an earlier start that failed. The result is false even when the new attempt works,
    // because something had to be repaired.
    if (someListenerEnabled() && !isActive_) {
        stopTap();
        startTap();
        return false;
    }
    if (isActive_ && source_ && !source_->isEnabled()) {
        Debug::log(QStringLiteral("Input event listener has become invalid, restarting..."));
        // Needed before startTap(), which returns at once while isActive_ is still true.
        stopTap();
        startTap();
        return false;
    }
    return true;
}

const InputEvent* InputEventManager::handleEvent(EventType type, const InputEvent& event) {
    const auto number = std::uint32_t(type);
    // Such events go on untouched and reach no listener. The unsigned cast makes a negative number
    // large, so it would be turned away here too.
    if (number > 27 || paused_) return &event;

    if (isKeyboardEventType(type)) {
        ListenerSnapshot<KeyboardListener> snapshot(keyboardDispatchLists_, dispatchDepth_);
        auto& dispatch = snapshot.list();
        for (const auto& listener : keyboardListeners_)
            if (listener->isEnabled && listener->wants(type)) dispatch.push_back(listener);
        if (dispatch.empty()) return &event;
        DispatchScope scope(dispatchDepth_, [this] { runDeferredTapWork(); });
        for (const auto& listener : dispatch) {
            // Tested again because a callback earlier in this same dispatch may have disabled or
            // removed this listener.
            if (!listener->isEnabled || listener->registrations_ == 0) continue;
            if (!listener->callback(type, event)) return nullptr;
        }
        return &event;
    }

    if (!(eventMaskBit(type) & kMouseEventTypes)) return &event;

    const MouseEventType classified = classifyMouseEvent(type);
    bool throttled = false;
    double wait = 0;
    if (classified == MouseEventType::scrolled || classified == MouseEventType::moved) {
        const double now = Clock::shared().now();
        double& last = classified == MouseEventType::scrolled ? lastScrollEventTime_ : lastMoveEventTime_;
        const double interval =
            classified == MouseEventType::scrolled ? scrollDebounceInterval : moveDebounceInterval;
        // The time is stored only for an event that passes, so a steady stream still gets one
        // through per interval. With a move interval of 0.2, a move passed at 10.0 and another at
        // 10.05, 0.2 exceeds 0.05: the second is held back and wait is 0.15.
        throttled = interval > now - last;
        if (!throttled) last = now;
        wait = interval - (now - last);
    }
    if (classified == MouseEventType::moved) {
        if (!throttled) {
            // A move that passes is newer than the held one, which would otherwise arrive later
            // with an outdated position.
            heldMove_.reset();
            heldMoveTimer_.reset();
        } else {
            const auto& forType = mouseEventTypeListeners_[int(classified)];
            const auto& forAll = mouseEventTypeListeners_[int(MouseEventType::all)];
            // Holding a move is worthwhile only if some listener missed it; those that receive
            // every move get it right away below.
            const auto heldBack = [](const auto& listener) { return !listener->receivesEveryMove; };
            if (std::any_of(forType.begin(), forType.end(), heldBack) ||
                std::any_of(forAll.begin(), forAll.end(), heldBack)) {
                heldMove_ = event;
                heldMove_->type = type;
                // A running timer is left alone while newer moves replace heldMove_. After a move
                // passed at 10.0, held moves at 10.05 and 10.12 lead to one delivery at about
                // 10.2, with the position from 10.12.
                if (!heldMoveTimer_.isActive())
                    heldMoveTimer_ = Clock::shared().singleShot(wait, [this] { deliverHeldMove(); });
            }
        }
    }
    // The filter does not look at the kind of event, so receivesEveryMove lets throttled scrolls
    // through as well. An event that no listener may see is returned and goes on.
    return dispatchMouse(classified, event, [throttled](const std::shared_ptr<MouseListener>& listener) {
        return !throttled || listener->receivesEveryMove;
    });
}

template <typename Passes>
const InputEvent* InputEventManager::dispatchMouse(MouseEventType classified, const InputEvent& event,
                                                   Passes passes) {
    const auto& forType = mouseEventTypeListeners_[int(classified)];
    const auto& forAll = mouseEventTypeListeners_[int(MouseEventType::all)];
    // Leaves early without a snapshot or a change of depth when nobody would be called.
    if (std::none_of(forType.begin(), forType.end(), passes) &&
        std::none_of(forAll.begin(), forAll.end(), passes))
        return &event;
    ListenerSnapshot<MouseListener> snapshot(mouseDispatchLists_, dispatchDepth_);
    auto& dispatch = snapshot.list();
    // Listeners for this exact type come before those for all types, whatever order they were
    // registered in.
    std::copy_if(forType.begin(), forType.end(), std::back_inserter(dispatch), passes);
    std::copy_if(forAll.begin(), forAll.end(), std::back_inserter(dispatch), passes);

    DispatchScope scope(dispatchDepth_, [this] { runDeferredTapWork(); });
    for (const auto& listener : dispatch) {
        if (!listener->isEnabled || listener->registrations_ == 0) continue;
        if (!listener->callback(classified, event)) return nullptr;
    }
    return &event;
}

// Runs from the timer at the end of the interval. The dispatch result is ignored because
// handleEvent() has already answered the source for this event; a listener that swallows it only
// keeps it from the listeners after it.
void InputEventManager::deliverHeldMove() {
    heldMoveTimer_.reset();
    const auto held = std::exchange(heldMove_, std::nullopt);
    if (!held || !isActive_) return;
    // This delivery counts as a passed move, so the next interval starts here.
    lastMoveEventTime_ = Clock::shared().now();
    // Those that take every move had it already.
    dispatchMouse(MouseEventType::moved, *held, [](const std::shared_ptr<MouseListener>& listener) {
        return !listener->receivesEveryMove;
    });
}

} // namespace vl
