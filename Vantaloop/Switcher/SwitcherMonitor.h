#pragma once

#include "Base/Clock.h"
#include "Components/FeatureMonitor.h"
#include "Input/InputClaim.h"
#include "Platform/InputSource.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vl {

class InputEventManager;
class KeyboardListener;
struct InputEvent;
enum class EventType : std::uint32_t;

// The switcher's keyboard side: the shortcut opens the panel and moves the selection,
// releasing its modifiers finishes, other modifier changes dismiss. A safety timer asks the
// desktop for the modifiers really held, in case a release event never arrived.
class SwitcherMonitor final : public FeatureMonitor {
public:
    static SwitcherMonitor& shared();
    explicit SwitcherMonitor(InputEventManager& manager);
    ~SwitcherMonitor() override;

    void start() override;
    void stop() override;

    // Claims the stored shortcut again (after it was recorded anew).
    void refreshClaim();
    // False when another program holds the shortcut, so its key reaches that program too.
    bool isShortcutAvailable() const;
    // How the user is told that the shortcut is held elsewhere: once for each shortcut,
    // remembered across runs. A toast unless set (tests); main thread.
    using HeldNotice = std::function<void(const QString& message)>;
    void setHeldNotice(HeldNotice notice) { heldNotice_ = std::move(notice); }
    static QString heldMessage(const KeyCombination& shortcut);
    // The setting that remembers which shortcut the user was told about.
    static constexpr const char* heldNoticeKey = "switcherShortcutHeldNotice";

    const InputEvent* handleKeyEvent(EventType type, const InputEvent& event);
    void trigger();
    void finishOnRelease();
    void dismiss();
    void checkModifiers();
    bool isOptionPressed() const { return isOptionPressed_; }
    bool safetyTimerRunning() const { return safetyTimer_.isActive(); }

private:
    void startSafetyTimer();
    void tellHeldOnce(const KeyCombination& shortcut);

    InputEventManager& manager_;
    std::shared_ptr<KeyboardListener> keyboardListener_;
    bool isOptionPressed_ = false;
    TimerHandle safetyTimer_;
    InputClaim claim_;
    std::optional<KeyCombination> claimed_;
    HeldNotice heldNotice_;
};

} // namespace vl
