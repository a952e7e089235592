#pragma once

#include "Base/NotificationCenter.h"
#include "Components/FeatureMonitor.h"
#include "Input/InputClaim.h"
#include "Input/InputListeners.h"

#include <memory>
#include <optional>

namespace vl {

class InputEventManager;

// The Space shortcut: while it runs, the recorded key with its modifiers opens the launcher's
// snapshot list and is swallowed. The shortcut is read on every key press.
class SpaceMonitor final : public FeatureMonitor {
public:
    static SpaceMonitor& shared();
    explicit SpaceMonitor(InputEventManager& manager);
    ~SpaceMonitor() override;

    void start() override;
    void stop() override;
    const InputEvent* handleKeyEvent(EventType type, const InputEvent& event);

    bool hasListener() const { return keyboardListener_ != nullptr; }
    std::optional<KeyCombination> claimedCombination() const { return claimed_; }

private:
    void removeKeyboardListener();
    void updateClaim();

    InputEventManager& manager_;
    std::shared_ptr<KeyboardListener> keyboardListener_;
    InputClaim claim_;
    std::optional<KeyCombination> claimed_;
    Observation configObservation_;
};

} // namespace vl
