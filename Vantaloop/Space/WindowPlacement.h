#pragma once

#include "Base/Clock.h"
#include "Space/LiveDesktop.h"
#include "Space/RestorationContext.h"
#include "Store/SnapshotRecords.h"

#include <functional>
#include <optional>
#include <vector>

namespace vl {

// Claims one live window of the saved window's application and puts it in place. Among the
// application's windows not yet claimed (for the file manager only titled ones) it takes the
// one most likely saved there: one whose title equals the saved title, then one already in the
// saved frame, then one on the saved window's screen, the first in the order the windows were
// first shown (the order a capture writes them in). Returns false when none is left.
// A window on another desktop is brought to the user's desktop first, so that showing it never
// switches desktops; each window is activated at most once.
// The window manager applies frames later and may clamp them: every frame set is read back
// 0.1 s later, all pending ones in one window-list read, and set once more where it did not take.
class WindowPlacement {
public:
    static constexpr double readBackDelay = 0.1;

    WindowPlacement(WindowSystem& system, RestorationContext& context) : system_(system), context_(context) {}

    bool matchAndPlace(const LiveDesktop& desktop, const WindowSnapshot& saved);
    // True when a window not yet claimed is already in the saved frame: such saved windows are
    // matched first, so that no other saved window takes that window and leaves it covered.
    bool hasWindowInPlace(const LiveDesktop& desktop, const WindowSnapshot& saved) const;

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
