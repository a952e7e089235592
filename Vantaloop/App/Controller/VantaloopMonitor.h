#pragma once

#include "Base/NotificationCenter.h"
#include "Input/InputClaim.h"
#include "Input/InputListeners.h"

#include <memory>
#include <optional>
#include <vector>

namespace vl {

class InputEventManager;

// The Focus-toggle hotkey: the shortcut recorded in the Focus settings flips "focus" from
// anywhere and is swallowed.
class VantaloopMonitor {
public:
    static VantaloopMonitor& shared();
    explicit VantaloopMonitor(InputEventManager& manager);
    ~VantaloopMonitor();

    void start();
    void startListening(std::vector<KeyboardEventType> eventTypes);
    void stop();
    void removeKeyboardListener();
    const InputEvent* handleKeyDown(EventType type, const InputEvent& event);

    bool isRunning() const { return isRunning_; }
    // The combination currently declared for swallowing, if any.
    std::optional<KeyCombination> claimedCombination() const { return claimed_; }

    // A shortcut without Shift, Control, Option or Command is only usable on a function key:
    // any other bare key would be taken from every application.
    static bool isUsableShortcut(quint16 keyCode, quint64 flags);

private:
    void updateClaim();

    InputEventManager& manager_;
    std::shared_ptr<KeyboardListener> keyboardListener_;
    bool isRunning_ = false;
    InputClaim claim_;
    std::optional<KeyCombination> claimed_;
    Observation configObservation_;
};

} // namespace vl
