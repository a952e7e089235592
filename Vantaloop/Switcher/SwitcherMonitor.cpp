#include "Switcher/SwitcherMonitor.h"

#include "Base/Debug.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Components/Toast.h"
#include "Input/InputEventManager.h"
#include "Input/Keyboard.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherManager.h"

namespace vl {

namespace {
constexpr double heldNoticeSeconds = 10; // a sentence to read, not a confirmation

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
    if (!claim_.isAvailable()) tellHeldOnce(*wanted);
}

// Most window managers keep Alt+Tab, the default, for themselves: without a word the switcher
// would seem broken. The settings page says it again every time it opens.
void SwitcherMonitor::tellHeldOnce(const KeyCombination& shortcut) {
    const QString text = Keyboard::shortcutText(shortcut.keyCode, shortcut.modifiers);
    auto& store = SettingsStore::shared();
    const QString told = QStringLiteral("%1:%2").arg(shortcut.keyCode).arg(shortcut.modifiers);
    if (store.stringOr(QLatin1String(heldNoticeKey), {}) == told) return;
    Debug::log("Switcher shortcut " + text + " is held by another program");
    store.setValue(QLatin1String(heldNoticeKey), told);
    const QString message = heldMessage(shortcut);
    if (heldNotice_) {
        heldNotice_(message);
        return;
    }
    MainQueue::async([message] {
        Toast::show(std::nullopt, message, QIcon(QStringLiteral(":/Icons/StatusBarIcon.svg")),
                    heldNoticeSeconds);
    });
}

QString SwitcherMonitor::heldMessage(const KeyCombination& shortcut) {
    return localized(QStringLiteral("switcher.shortcut.held_elsewhere"))
        .arg(Keyboard::shortcutText(shortcut.keyCode, shortcut.modifiers),
             localized(QStringLiteral("vantaloop.struct.feature.switcher.title")));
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
        // Tab may follow: windows changed since the last read are read meanwhile, not after it.
        if (isShortcutAvailable()) SwitcherManager::shared().readAhead();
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
