#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Input/Windows/SwiftCloseMode.h"
#include "Input/Windows/SwiftMaxData.h"
#include "Input/Windows/SwiftMaximizeMode.h"
#include "Input/Windows/WindowData.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vl {

struct HiddenWindow;

// The window actions the gestures, the switcher and the other window features apply to other
// applications' windows: minimize and restore, activate, maximize and full screen, close.
// Actions take a window, or act on the window under the pointer; they report nothing, and
// follow-ups that need the window focused run only once it is. Main thread only.
class SwiftManager final : public QObject {
    Q_OBJECT
public:
    static constexpr double focusWaitLimit = 5.0;
    // A frame watch of a slid window ends at the latest after this long.
    static constexpr double frameWatchLimit = 3.0;
    static constexpr double frameWatchInterval = 0.01;
    static constexpr double maximizedTolerance = 20.0;
    static constexpr double positionTolerance = 1.0;

    using SlidWindowSource = std::function<std::vector<std::shared_ptr<HiddenWindow>>()>;

    static SwiftManager& shared();
    SwiftManager();
    ~SwiftManager() override;

    // Minimize, restore, activate.
    void minimizeWindow(const std::optional<WindowData>& window = std::nullopt);
    void restoreMinimizedWindow();
    void activateWindow(const WindowData& window);
    // Drops entries of windows that are gone; a list that cannot be read drops nothing.
    void pruneMinimizedList();

    // Runs the completion on the main thread once the window is the active one; gives up
    // silently when the window goes away or after 5 s.
    void waitUntilFocused(WindowNumber element, std::function<void()> completion);
    void bringToFront(const WindowData& window, WindowNumber element, std::function<void()> then);
    void bringToFrontViaActivator(const WindowData& window, WindowNumber element);

    // Maximize and full screen.
    void maximizeWindow(const std::optional<WindowData>& window, SwiftMaximizeMode mode);
    // Drops the saved frames of every running instance of the element's application.
    void removeMaximizedEntries(WindowNumber element);
    // Where the windows slid to a screen edge are listed (set by the Slide feature).
    void setSlidWindowSource(SlidWindowSource source) { slidWindows_ = std::move(source); }

    // Closing.
    void closeWindow(const std::optional<WindowData>& window, SwiftCloseMode mode);
    bool pressCloseButton(WindowNumber element);
    void closeByKeystroke(const WindowData& window, WindowNumber element);
    // Sends the close shortcut only while the window is the active one.
    bool postCloseKeystroke(const WindowData& window, WindowNumber element);
    // Asks the application to close its windows politely unless closed; never a signal.
    void terminateApplicationIfNeeded(bool closed, std::int32_t pid);

    const std::vector<WindowData>& minList() const { return minList_; }
    const std::vector<WindowData>& maxList() const { return maxList_; }
    bool isWatchingFrame(const SwiftMaxData& key) const { return sizeChangeTimers_.count(key) != 0; }
    int pendingFocusWaits() const { return int(focusWaits_.size()); }

    // Inner steps, open for the features that reuse them.
    std::optional<ScreenRect> screenFor(const WindowData& entry) const;
    bool isFrameMaximized(const WindowData& entry) const;
    bool isFullScreen(WindowNumber element) const;

private:
    struct Target {
        WindowData window;
        WindowNumber element = 0;
    };
    struct FocusWait;
    struct FrameWatch;

    std::optional<Target> resolveTarget(const std::optional<WindowData>& window) const;
    static WindowData storedEntry(const WindowData& window, WindowNumber element);
    void checkFocusWait(int id);
    void checkFocusWaits();

    void guardSlidWindow(const WindowData& window);
    void watchMaximizedFrame(const std::shared_ptr<HiddenWindow>& slid);
    void stopWatchingMaximizedFrame(const SwiftMaxData& key);
    void tickFrameWatch(const SwiftMaxData& key);
    void applyMaximizedFrame(const WindowData& entry);
    void restoreSavedFrame(const WindowData& entry);
    void toggleFullScreen(const WindowData& entry);

    std::vector<WindowData> minList_;
    std::vector<WindowData> maxList_;
    std::unordered_map<SwiftMaxData, std::unique_ptr<FrameWatch>> sizeChangeTimers_;
    SlidWindowSource slidWindows_;

    std::map<int, std::unique_ptr<FocusWait>> focusWaits_;
    int nextFocusWait_ = 1;
    Observation focusObservation_;
};

} // namespace vl
