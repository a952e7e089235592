#pragma once

#include "Base/Clock.h"
#include "Space/LiveDesktop.h"
#include "Space/RestorationContext.h"
#include "Store/SnapshotRecords.h"

#include <functional>
#include <optional>
#include <vector>

namespace vl {

// Puts saved windows in place on live windows. A window claimed as the restore started
// (claimOwnWindows) is placed directly; a saved window that claimed none later takes a window of
// its application that no saved window holds (chooseNewWindow), for the file manager only a
// titled one. A window on another desktop is brought to the user's desktop first, so that showing
// it never switches desktops; each window is activated at most once.
// The window manager applies frames later and may clamp them: every frame set is read back
// 0.1 s later, all pending ones in one window-list read, and set once more where it did not take.
class WindowPlacement {
public:
    static constexpr double readBackDelay = 0.1;

    WindowPlacement(WindowSystem& system, RestorationContext& context) : system_(system), context_(context) {}

    // Claims a window not yet claimed for the saved window and places it; false when none is left.
    bool matchAndPlace(const LiveDesktop& desktop, const WindowSnapshot& saved);
    // Places a window already claimed for the saved window.
    void place(const LiveWindow& window, const WindowSnapshot& saved);

    // Frames set and not yet read back.
    int pendingChecks() const { return int(checks_.size()); }
    // Runs once every frame set so far has been read back (at once when none is pending).
    void whenSettled(std::function<void()> settled);

private:
    struct Check {
        WindowNumber number = 0;
        QRectF target;
        double due = 0; // monotonic time of the read-back
    };
    const LiveWindow* choose(const LiveDesktop& desktop, const WindowSnapshot& saved) const;
    std::optional<QRectF> target(const WindowSnapshot& saved) const;
    void applyFrame(const LiveWindow& window, const QRectF& target);
    void readBack();
    void schedule();

    WindowSystem& system_;
    RestorationContext& context_;
    std::vector<Check> checks_;
    TimerHandle readBackTimer_;
    std::function<void()> settled_;
};

} // namespace vl
