/*
 * Opens the snapshot view when the recorded Space shortcut is pressed. start() adds a key-down
 * listener and claims the combination, and stop() gives both back. The settings hold the shortcut:
 * the listener reads them at each key press, while the claim is renewed when SpaceConfigChanged is
 * posted.
 */
#include "Space/SpaceMonitor.h"

#include "Base/Debug.h"
#include "Base/MainQueue.h"
#include "Input/InputEventManager.h"
#include "Input/Keyboard.h"
#include "Space/Space.h"

namespace vl {

SpaceMonitor& SpaceMonitor::shared() {
    static SpaceMonitor instance(InputEventManager::shared());
    return instance;
}

SpaceMonitor::SpaceMonitor(InputEventManager& manager) : manager_(manager) {}

SpaceMonitor::~SpaceMonitor() = default;

void SpaceMonitor::start() {
    FeatureMonitor::start();
    // A second start() without a stop() replaces the listener, so one press is not handled twice.
    removeKeyboardListener();
    keyboardListener_ = manager_.addKeyboardListener(
        {KeyboardEventType::keyDown},
        [this](EventType type, const InputEvent& event) { return handleKeyEvent(type, event); });
    // A re-recorded shortcut needs a new claim so the key press can be kept from other programs.
    configObservation_ = NotificationCenter::shared().observe("SpaceConfigChanged",
                                                              [this](const QVariantMap&) { updateClaim(); });
    updateClaim();
}

void SpaceMonitor::stop() {
    FeatureMonitor::stop();
    removeKeyboardListener();
    configObservation_.reset();
    claim_.reset();
    // Forgotten along with the claim: updateClaim() returns early on an equal combination, so a
    // later start() would otherwise claim nothing.
    claimed_.reset();
}

void SpaceMonitor::removeKeyboardListener() {
    if (!keyboardListener_) return;
    manager_.removeKeyboardListener(keyboardListener_);
    keyboardListener_.reset();
}

void SpaceMonitor::updateClaim() {
    const quint16 key = Space::shortcutKey();
    const quint64 flags = Space::shortcutFlags();
    std::optional<KeyCombination> wanted;
    if (Keyboard::isUsableShortcut(key, flags))
        wanted = KeyCombination{key, flags & EventFlags::ShortcutModifiers};
    // The notification is also posted when the feature is switched on or off; an unchanged
    // combination keeps its claim.
    if (wanted == claimed_) return;
    claim_.reset();
    claimed_ = wanted;
    if (!wanted) return;
    claim_ = manager_.claimKey(*wanted);
    if (!claim_.isAvailable())
        Debug::log("Space shortcut " + Keyboard::shortcutText(wanted->keyCode, wanted->modifiers) +
                   " is held by another application");
}

const InputEvent* SpaceMonitor::handleKeyEvent(EventType, const InputEvent& event) {
    if (!Space::isEnabled()) return &event;
    const quint16 key = Space::shortcutKey();
    const quint64 flags = Space::shortcutFlags();
    if (!Keyboard::isUsableShortcut(key, flags)) return &event;
    // The recorded modifiers must all be held; additional ones do not prevent the match.
    if (event.keyCode != key || (event.flags & flags) != flags) return &event;
    // Never open a window inside the tap's callback.
    MainQueue::async([] { Space::openSpaceView(); });
    // Null swallows the key press, while returning the event passes it on.
    return nullptr;
}

} // namespace vl
