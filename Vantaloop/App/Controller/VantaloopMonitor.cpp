/*
 * Listens for key-down events and toggles Focus when the recorded shortcut arrives. start()
 * registers a listener, observes shortcut changes and claims the combination; stop() undoes all
 * three. The claim follows the settings through updateClaim(), while handleKeyDown() reads the
 * settings again for each event.
 */
#include "App/Controller/VantaloopMonitor.h"

#include "Base/Debug.h"
#include "Focus/Focus.h"
#include "Input/InputEventManager.h"
#include "Input/Keyboard.h"

namespace vl {

namespace {
constexpr quint64 noFlags = ~quint64(0);
} // namespace

VantaloopMonitor& VantaloopMonitor::shared() {
    static VantaloopMonitor instance(InputEventManager::shared());
    return instance;
}

VantaloopMonitor::VantaloopMonitor(InputEventManager& manager) : manager_(manager) {}

VantaloopMonitor::~VantaloopMonitor() = default;

bool VantaloopMonitor::isUsableShortcut(quint16 keyCode, quint64 flags) {
    return Keyboard::isUsableShortcut(keyCode, flags);
}

void VantaloopMonitor::start() {
    startListening({KeyboardEventType::keyDown});
}

void VantaloopMonitor::startListening(std::vector<KeyboardEventType> eventTypes) {
    // A second call while running changes nothing, not even the event types listened for; that
    // takes a stop() first.
    if (isRunning_) return;
    isRunning_ = true;
    removeKeyboardListener();
    keyboardListener_ =
        manager_.addKeyboardListener(std::move(eventTypes), [this](EventType type, const InputEvent& event) {
            return handleKeyDown(type, event);
        });
    // The shortcut may be re-recorded while we run.
    configObservation_ = NotificationCenter::shared().observe("FocusConfigChanged",
                                                              [this](const QVariantMap&) { updateClaim(); });
    updateClaim();
}

void VantaloopMonitor::stop() {
    if (!isRunning_) return;
    isRunning_ = false;
    removeKeyboardListener();
    configObservation_.reset();
    claim_.reset();
    // Must be cleared with the claim: otherwise the next start would find wanted equal to claimed_
    // and claim nothing.
    claimed_.reset();
}

void VantaloopMonitor::removeKeyboardListener() {
    if (!keyboardListener_) return;
    manager_.removeKeyboardListener(keyboardListener_);
    keyboardListener_.reset();
}

void VantaloopMonitor::updateClaim() {
    const quint16 key = Focus::shortcutKey();
    const quint64 flags = Focus::shortcutFlags();
    std::optional<KeyCombination> wanted;
    if (isUsableShortcut(key, flags)) wanted = KeyCombination{key, flags & EventFlags::ShortcutModifiers};
    if (wanted == claimed_) return;
    // The old combination is released before the new one is claimed, so at most one is held.
    claim_.reset();
    claimed_ = wanted;
    if (!wanted) {
        // noKey or noFlags is passed over silently; the message is for a recorded shortcut that is
        // not usable.
        if (key != Keyboard::noKey && flags != noFlags)
            Debug::log(
                "Focus shortcut ignored: a key without modifiers would be taken from every application");
        return;
    }
    claim_ = manager_.claimKey(*wanted);
    if (!claim_.isAvailable())
        Debug::log("Focus shortcut " + Keyboard::shortcutText(wanted->keyCode, wanted->modifiers) +
                   " is held by another application");
}

const InputEvent* VantaloopMonitor::handleKeyDown(EventType, const InputEvent& event) {
    const quint16 key = Focus::shortcutKey();
    const quint64 flags = Focus::shortcutFlags();
    if (!isUsableShortcut(key, flags)) return &event;
    // Every flag bit of the shortcut must be set in the event; further bits do not prevent a
    // match.
    if (event.keyCode != key || (event.flags & flags) != flags) return &event;
    Focus::toggleEnabled();
    // Null swallows the event; returning &event above passes it on.
    return nullptr;
}

} // namespace vl
