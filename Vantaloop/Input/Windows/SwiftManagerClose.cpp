/*
 * Closes a window by keystroke, by its close button with the keystroke as fallback, or by force,
 * which can go as far as asking the owning process to quit. Each request first resolves to a live
 * element and stops quietly if there is none. The keystroke is not sent directly: it travels in a
 * callback handed to bringToFront, so closeWindow can return before anything has closed.
 */
#include "Input/Windows/SwiftManager.h"

#include "Base/MainQueue.h"

namespace vl {

void SwiftManager::closeWindow(const std::optional<WindowData>& window, SwiftCloseMode mode) {
    const auto target = resolveTarget(window);
    if (!target) return;
    const WindowData& w = target->window;
    const WindowNumber element = target->element;
    switch (mode) {
    case SwiftCloseMode::standard:
        closeByKeystroke(w, element);
        break;
    case SwiftCloseMode::direct:
        if (!pressCloseButton(element)) closeByKeystroke(w, element);
        break;
    case SwiftCloseMode::force:
        // A successful press ends the forced close here, so a quit is considered only after both
        // the button and the keystroke have failed.
        if (pressCloseButton(element)) break;
        bringToFront(w, element, [this, w, element] {
            // Another window in front means the user moved on: neither a keystroke nor a quit.
            if (WindowSystem::shared()->activeWindow() != element) return;
            terminateApplicationIfNeeded(postCloseKeystroke(w, element), w.pid);
        });
        break;
    }
}

bool SwiftManager::pressCloseButton(WindowNumber element) {
    return WindowSystem::shared()->pressCloseButton(element);
}

void SwiftManager::closeByKeystroke(const WindowData& window, WindowNumber element) {
    bringToFront(window, element, [this, window, element] { postCloseKeystroke(window, element); });
}

bool SwiftManager::postCloseKeystroke(const WindowData& window, WindowNumber element) {
    Q_UNUSED(window);
    return WindowSystem::shared()->postCloseShortcut(element);
}

void SwiftManager::terminateApplicationIfNeeded(bool closed, std::int32_t pid) {
    // A shortcut that was posted counts as closed, and a pid with no running application has
    // nothing left to quit.
    if (closed || !WindowSystem::shared()->application(pid)) return;
    MainQueue::async(this, [pid] { WindowSystem::shared()->requestQuit(pid); });
}

} // namespace vl
