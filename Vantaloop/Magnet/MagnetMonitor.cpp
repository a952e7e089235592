#include "Magnet/MagnetMonitor.h"

#include "Base/Localization.h"
#include "Input/InputEventManager.h"

namespace vl {

MagnetMonitor& MagnetMonitor::shared() {
    static MagnetMonitor instance;
    return instance;
}

MagnetMonitor::MagnetMonitor() = default;

MagnetMonitor::~MagnetMonitor() {
    stop();
}

void MagnetMonitor::start() {
    removeKeyboardListener();
    config_ = MagnetConfig::load();
    configObservation_ =
        NotificationCenter::shared().observe(QStringLiteral("MagnetConfigChanged"),
                                             [this](const QVariantMap&) { config_ = MagnetConfig::load(); });
    modifierKeyListener_ = InputEventManager::shared().addKeyboardListener(
        {KeyboardEventType::flagsChanged},
        [this](EventType, const InputEvent& event) { return handleFlagsChanged(event); });
}

void MagnetMonitor::stop() {
    removeKeyboardListener();
    configObservation_.reset();
    // No release would reach us any more: whatever runs ends now.
    endOperation();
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
    const bool dragHeld = isHeld(config_.dragShortcut, event.flags);
    const bool resizeHeld = isHeld(config_.resizeShortcut, event.flags);
    if (isActive_) {
        if (!dragHeld && !resizeHeld) endOperation();
        return &event;
    }
    if (!dragHeld && !resizeHeld) return &event;
    isActive_ = true;
    NotificationCenter::shared().post(
        QStringLiteral("FunctionExecuted"),
        {{QStringLiteral("source"), localized("vantaloop.struct.feature.magnet.title")}});
    if (dragHeld) {
        drag_.reset();
        drag_.startMouseMoveListening();
    } else {
        resize_.startMouseMoveListening();
    }
    return &event;
}

} // namespace vl
