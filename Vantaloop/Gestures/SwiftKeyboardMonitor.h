#pragma once

#include "Base/NotificationCenter.h"
#include "Gestures/SwiftDoubleTapDetector.h"
#include "Gestures/SwiftShortcut.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace vl {

class InputEventManager;
class KeyboardListener;
struct InputEvent;

// Watches every key event through one listener on the shared tap, never swallowing one, and
// runs the action bound to each recognised double tap.
class SwiftKeyboardMonitor {
public:
    static SwiftKeyboardMonitor& shared();
    // Registers for "SwiftKeyboardConfigChanged" for its whole life.
    explicit SwiftKeyboardMonitor(InputEventManager& input);
    ~SwiftKeyboardMonitor();
    SwiftKeyboardMonitor(const SwiftKeyboardMonitor&) = delete;
    SwiftKeyboardMonitor& operator=(const SwiftKeyboardMonitor&) = delete;

    void start();
    void stop();
    bool isRunning() const { return fullKeyboardListener_ != nullptr; }

    // Reloads the per-link gestures from the store.
    void configChanged();
    // A key went down elsewhere (a launcher link hotkey fired): its modifiers complete no
    // double tap. `time` is on Clock::monotonic().
    void handleOtherKeyDown(double time);
    void resetState();

    // Runs the action bound to a recognised double tap.
    void performAction(SwiftShortcut shortcut);

    const std::map<qint64, SwiftShortcut>& linkShortcuts() const { return linkShortcuts_; }
    const SwiftDoubleTapDetector& detector() const { return detector_; }

private:
    const InputEvent* handleKeyEvent(const InputEvent& event);
    double eventTime(const InputEvent& event);
    void removeKeyboardListener();
    // Drops vanished windows from the minimized list, at most once a minute.
    void prune();
    bool performLinkAction(SwiftShortcut shortcut);

    InputEventManager& input_;
    SwiftDoubleTapDetector detector_;
    std::shared_ptr<KeyboardListener> fullKeyboardListener_;
    std::map<qint64, SwiftShortcut> linkShortcuts_;
    std::optional<double> lastActionTime_;
    std::optional<std::uint32_t> lastServerTime_;
    std::uint64_t serverTimeWraps_ = 0;
    Observation configObservation_;
    // Lets a listener callback that outlives the monitor see that it is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vl
