#pragma once

#include "Base/Clock.h"
#include "Space/LiveDesktop.h"
#include "Space/RestorationContext.h"
#include "Store/SnapshotRecords.h"

#include <vector>

namespace vl {

// Claims one live window of the saved window's application and puts it in place. Among the
// application's windows not yet claimed (for the file manager only titled ones) it takes the
// first whose title equals the saved title, else the first. Returns false when none is left.
// `pending` receives the frame checks to run later: the window manager may clamp a frame.
class WindowPlacement {
public:
    WindowPlacement(WindowSystem& system, RestorationContext& context) : system_(system), context_(context) {}

    bool matchAndPlace(const LiveDesktop& desktop, const WindowSnapshot& saved);

    // Frames set and not yet read back.
    int pendingChecks() const { return int(checks_.size()); }

private:
    void applyMinimizedState(const LiveWindow& window, const WindowSnapshot& saved);
    void applyFrame(const LiveWindow& window, const QRectF& target);

    WindowSystem& system_;
    RestorationContext& context_;
    std::vector<TimerHandle> checks_;
};

} // namespace vl
