/*
 * Turns changes of the modifier keys into window drags and resizes. Flag changes and the re-read
 * after a tap start both go through applyModifiers, which starts or ends an operation; a key press
 * or stop() ends one through endOperation. Two flags hold the state: isActive_ prevents a second
 * start, and waitsForRelease_ prevents any start until neither chord is held.
 */
#include "Magnet/MagnetMonitor.h"

#include "Components/ShortcutRecorder.h"
#include "Input/InputEventManager.h"

namespace vl {

MagnetMonitor& MagnetMonitor::shared() {
    static MagnetMonitor instance;
    return instance;
}

MagnetMonitor::MagnetMonitor() = default;

MagnetMonitor::~MagnetMonitor() {
    // The registered callbacks capture `this`, so they must be gone before the members are.
    stop();
}

void MagnetMonitor::start() {
    removeKeyboardListener();
    config_ = MagnetConfig::load();
    configObservation_ =
        NotificationCenter::shared().observe(QStringLiteral("MagnetConfigChanged"),
                                             [this](const QVariantMap&) { config_ = MagnetConfig::load(); });
    // First in line: a key that a shortcut's listener swallows must still end the operation.
    modifierKeyListener_ = InputEventManager::shared().addKeyboardListenerFirst(
        {KeyboardEventType::flagsChanged, KeyboardEventType::keyDown},
        [this](EventType type, const InputEvent& event) {
            return type == EventType::KeyDown ? handleKeyDown(event) : handleFlagsChanged(event);
        });
    tapStarts_ = InputEventManager::shared().observeTapStarts([this] { rereadHeldModifiers(); });
}

void MagnetMonitor::stop() {
    removeKeyboardListener();
    configObservation_.reset();
    tapStarts_.reset();
    // No release would reach us any more: whatever runs ends now.
    endOperation();
    waitsForRelease_ = false;
}

void MagnetMonitor::removeKeyboardListener() {
    if (!modifierKeyListener_) return;
    InputEventManager::shared().removeKeyboardListener(modifierKeyListener_);
    modifierKeyListener_.reset();
}

void MagnetMonitor::endOperation() {
    drag_.stop();
    resize_.stop();
    isActive_ = false;
}

const InputEvent* MagnetMonitor::handleFlagsChanged(const InputEvent& event) {
    applyModifiers(event.flags);
    return &event;
}

const InputEvent* MagnetMonitor::handleKeyDown(const InputEvent& event) {
    // The chord is tested as well as isActive_, so a key pressed with the chord down but no
    // operation running also blocks a start.
    if (isActive_ || isHeld(config_.dragShortcut, event.flags) ||
        isHeld(config_.resizeShortcut, event.flags)) {
        endOperation();
        waitsForRelease_ = true;
    }
    return &event;
}

void MagnetMonitor::applyModifiers(std::uint64_t flags) {
    const bool dragHeld = isHeld(config_.dragShortcut, flags);
    const bool resizeHeld = isHeld(config_.resizeShortcut, flags);
    // Only here does releasing the keys end an operation. Going straight from one chord to the
    // other does not switch: the running operation continues until neither is held.
    if (!dragHeld && !resizeHeld) {
        if (isActive_) endOperation();
        waitsForRelease_ = false;
        return;
    }
    if (isActive_ || waitsForRelease_) return;
    if (ShortcutRecorder::isAnyListening()) {
        // The user is typing a combination into one of our windows.
        waitsForRelease_ = true;
        return;
    }
    isActive_ = true;
    // Drag wins when the flags satisfy both chords.
    if (dragHeld) {
        drag_.reset();
        drag_.startMouseMoveListening();
    } else {
        resize_.startMouseMoveListening();
    }
}

void MagnetMonitor::rereadHeldModifiers() {
    // The tap was down: a release made meanwhile was missed, so ask what is held now.
    if (!isActive_ && !waitsForRelease_) return;
    // An empty answer is treated as no modifiers held, so an operation does not wait for a release
    // that was missed.
    if (const auto held = InputEventManager::shared().heldModifierFlags())
        applyModifiers(*held);
    else
        applyModifiers(0);
}

} // namespace vl
