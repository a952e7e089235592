/*
 * Feeds key events to the double-tap detector and runs the action for each shortcut it recognises.
 * The listener exists between start and stop, while the link shortcuts are reloaded on every
 * configuration notification, running or not. Event times come from the desktop's counter or the
 * monotonic clock, and the detector compares them with the stored detection time.
 */
#include "Gestures/SwiftKeyboardMonitor.h"

#include "Base/Clock.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboard.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/SwiftManager.h"

namespace vl {

SwiftKeyboardMonitor& SwiftKeyboardMonitor::shared() {
    static SwiftKeyboardMonitor instance(InputEventManager::shared());
    return instance;
}

// The detector receives a callable instead of a number, so a changed detection time can be picked
// up without rebuilding it.
SwiftKeyboardMonitor::SwiftKeyboardMonitor(InputEventManager& input)
    : input_(input), detector_([] { return SwiftKeyboard::detection(); }) {
    configObservation_ = NotificationCenter::shared().observe(
        QStringLiteral("SwiftKeyboardConfigChanged"), [this](const QVariantMap&) { configChanged(); });
}

SwiftKeyboardMonitor::~SwiftKeyboardMonitor() {
    *alive_ = false;
    removeKeyboardListener();
}

void SwiftKeyboardMonitor::start() {
    // Drops an earlier listener first; a second start would otherwise lose its handle and leave it
    // registered.
    removeKeyboardListener();
    std::weak_ptr<bool> alive = alive_;
    fullKeyboardListener_ = input_.addKeyboardListener(
        {KeyboardEventType::all}, [this, alive](EventType, const InputEvent& event) -> const InputEvent* {
            if (alive.expired()) return &event;
            return handleKeyEvent(event);
        });
}

void SwiftKeyboardMonitor::stop() {
    removeKeyboardListener();
}

void SwiftKeyboardMonitor::removeKeyboardListener() {
    if (!fullKeyboardListener_) return;
    input_.removeKeyboardListener(fullKeyboardListener_);
    fullKeyboardListener_.reset();
}

const InputEvent* SwiftKeyboardMonitor::handleKeyEvent(const InputEvent& event) {
    const double now = eventTime(event);
    if (const auto shortcut = detector_.handleKeyEvent(event.type, event.keyCode, event.flags, now))
        performAction(*shortcut);
    return &event;
}

// The desktop's own stamp when it gives one, so that events a busy main thread handles late
// keep their real spacing; else the arrival time. Both never jump with the wall clock.
double SwiftKeyboardMonitor::eventTime(const InputEvent& event) {
    // Zero means the event carries no stamp.
    if (event.serverTime == 0) return Clock::shared().monotonic();
    // The desktop's 32-bit millisecond counter wraps after about 49 days.
    if (lastServerTime_ &&
        event.serverTime<*lastServerTime_&& * lastServerTime_ - event.serverTime> 0x80000000u)
        ++serverTimeWraps_;
    // A step back of more than half the range counts as a wrap. From 4294967000 to 200 the
    // difference is 4294966800, so the wrap count becomes 1 and the result is 4294967.496 s. A
    // step back from 5000 to 4990 is just a late event.
    lastServerTime_ = event.serverTime;
    return (double(serverTimeWraps_) * 4294967296.0 + double(event.serverTime)) / 1000.0;
}

void SwiftKeyboardMonitor::configChanged() {
    std::map<qint64, SwiftShortcut> loaded;
    const auto rows = gesture::keyboardLinks();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (const auto shortcut = swiftShortcutFromRaw(it.value())) loaded[it.key()] = *shortcut;
    // The whole map is replaced, so links deleted from the store disappear here too. Rows whose
    // text names no shortcut are left out.
    linkShortcuts_ = std::move(loaded);
}

void SwiftKeyboardMonitor::handleOtherKeyDown(double time) {
    detector_.handleOtherKeyDown(time);
}

void SwiftKeyboardMonitor::resetState() {
    detector_.resetState();
}

void SwiftKeyboardMonitor::prune() {
    const double now = Clock::shared().monotonic();
    // After a prune at 100 s, a call at 160 s is still skipped and one at 160.5 s prunes again.
    // The first call has no earlier time and goes through.
    if (lastActionTime_ && now - *lastActionTime_ <= 60) return;
    lastActionTime_ = now;
    SwiftManager::shared().pruneMinimizedList();
}

} // namespace vl
