#include "Switcher/SwitcherMonitor.h"

#include "Base/Debug.h"
#include "Base/MainQueue.h"
#include "Input/InputEventManager.h"
#include "Input/Keyboard.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherManager.h"

namespace vl {

namespace {
bool modifiersHeld(std::uint64_t eventFlags) {
    const std::uint64_t wanted = Switcher::shortcutFlags() & EventFlags::ShortcutModifiers;
    return (eventFlags & wanted) == wanted;
}
} // namespace

SwitcherMonitor& SwitcherMonitor::shared() {
    static SwitcherMonitor instance(InputEventManager::shared());
    return instance;
}

SwitcherMonitor::SwitcherMonitor(InputEventManager& manager) : manager_(manager) {}

SwitcherMonitor::~SwitcherMonitor() = default;

void SwitcherMonitor::start() {
    if (keyboardListener_) manager_.removeKeyboardListener(keyboardListener_);
    keyboardListener_ = manager_.addKeyboardListener(
        {KeyboardEventType::flagsChanged, KeyboardEventType::keyDown},
        [this](EventType type, const InputEvent& event) { return handleKeyEvent(type, event); });
    FeatureMonitor::start();
    refreshClaim();
}

void SwitcherMonitor::stop() {
    if (keyboardListener_) {
        manager_.removeKeyboardListener(keyboardListener_);
        keyboardListener_.reset();
    }
    safetyTimer_.reset();
    claim_.reset();
    claimed_.reset();
    FeatureMonitor::stop();
}

void SwitcherMonitor::refreshClaim() {
    if (!isActive()) return;
    std::optional<KeyCombination> wanted;
    if (Switcher::hasShortcut())
        wanted = KeyCombination{Switcher::shortcutKey(),
                                Switcher::shortcutFlags() & EventFlags::ShortcutModifiers};
    if (wanted == claimed_) return;
    claim_.reset();
    claimed_ = wanted;
    if (!wanted) return;
    claim_ = manager_.claimKey(*wanted);
    if (!claim_.isAvailable() && !unavailableLogged_) {
        unavailableLogged_ = true; // said once; the settings page says it every time it opens
        Debug::log("Switcher shortcut " + Keyboard::shortcutText(wanted->keyCode, wanted->modifiers) +
                   " is held by another program");
    }
}

bool SwitcherMonitor::isShortcutAvailable() const {
    return !claimed_ || claim_.isAvailable();
}

const InputEvent* SwitcherMonitor::handleKeyEvent(EventType type, const InputEvent& event) {
    if (!Switcher::hasShortcut()) return &event;
    const bool held = modifiersHeld(event.flags);
    if (type == EventType::KeyDown) {
        if (!held || event.keyCode != Switcher::shortcutKey()) return &event;
        // The window manager keeps the combination and acts on it itself: a second switcher
        // answering the same keys would fight it. The settings page says so.
        if (!isShortcutAvailable()) return &event;
        isOptionPressed_ = true;
        trigger();
        return nullptr; // the shortcut's key never reaches the front application
    }
    if (type != EventType::FlagsChanged) return &event;
    if (held == isOptionPressed_) {
        if (!held) dismiss();
    } else if (held) {
        isOptionPressed_ = true;
    } else {
        isOptionPressed_ = false;
        finishOnRelease();
    }
    return &event;
}

void SwitcherMonitor::trigger() {
    auto& manager = SwitcherManager::shared();
    if (manager.isShown()) {
        manager.selectNext();
        return;
    }
    if (!manager.isLoading()) manager.open(SwitcherManager::shortcutOpening());
    startSafetyTimer();
}

void SwitcherMonitor::startSafetyTimer() {
    safetyTimer_ = Clock::shared().repeating(0.1, [this] { checkModifiers(); });
}

void SwitcherMonitor::checkModifiers() {
    auto& manager = SwitcherManager::shared();
    if (manager.isSelectMode() || (!manager.isShown() && !manager.isLoading())) {
        safetyTimer_.reset();
        return;
    }
    // The desktop's answer, not the events seen: a release may have been lost.
    const auto held = manager_.heldModifierFlags();
    if (held && !modifiersHeld(*held)) {
        isOptionPressed_ = false;
        finishOnRelease();
    }
}

void SwitcherMonitor::finishOnRelease() {
    safetyTimer_.reset();
    auto& manager = SwitcherManager::shared();
    if (manager.isShown() || manager.isLoading())
        MainQueue::async([] { SwitcherManager::shared().finish(); });
}

void SwitcherMonitor::dismiss() {
    safetyTimer_.reset();
    auto& manager = SwitcherManager::shared();
    if ((manager.isShown() || manager.isLoading()) && !manager.isSelectMode())
        MainQueue::async([] {
            // A finish asked for before (the safety timer read the release from the keymap
            // ahead of its event) wins over the late release event's dismissal.
            auto& m = SwitcherManager::shared();
            if (m.pendingFinish() || (!m.isShown() && !m.isLoading())) return;
            m.hide();
        });
}

} // namespace vl
