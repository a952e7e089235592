#pragma once

#include "Base/NotificationCenter.h"
#include "Magnet/MagnetConfig.h"
#include "Magnet/WindowDrag.h"
#include "Magnet/WindowResize.h"
#include "Platform/InputEvent.h"

#include <memory>

namespace vl {

class KeyboardListener;

// Watches the modifier keys: pressing the drag chord starts a window drag, pressing the resize
// chord (and not the drag chord) a resize; releasing both chords ends it. A key typed while a
// chord is held makes the chord part of a keyboard shortcut: the operation ends and none starts
// until the chord is released. Never swallows an event. Main thread only.
class MagnetMonitor {
public:
    static MagnetMonitor& shared();
    MagnetMonitor();
    ~MagnetMonitor();
    MagnetMonitor(const MagnetMonitor&) = delete;
    MagnetMonitor& operator=(const MagnetMonitor&) = delete;

    // Registers the flags-changed listener (dropping an earlier one) and reads the settings.
    void start();
    // Removes the listener and ends a drag or resize in progress.
    void stop();
    const InputEvent* handleFlagsChanged(const InputEvent& event);
    const InputEvent* handleKeyDown(const InputEvent& event);

    bool isListening() const { return modifierKeyListener_ != nullptr; }
    // A chord press started an operation that has not ended yet.
    bool isActive() const { return isActive_; }
    // The chord served a keyboard shortcut (or one of our recorders): nothing starts until it is released.
    bool waitsForRelease() const { return waitsForRelease_; }
    const MagnetConfig& config() const { return config_; }
    const WindowDrag& drag() const { return drag_; }
    const WindowResize& resize() const { return resize_; }

private:
    void removeKeyboardListener();
    void endOperation();
    void applyModifiers(std::uint64_t flags);
    void rereadHeldModifiers();

    MagnetConfig config_;
    WindowDrag drag_{config_};
    WindowResize resize_{config_};
    std::shared_ptr<KeyboardListener> modifierKeyListener_;
    Observation configObservation_;
    Observation tapStarts_;
    bool isActive_ = false;
    bool waitsForRelease_ = false;
};

} // namespace vl
