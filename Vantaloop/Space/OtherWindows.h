#pragma once

#include "Space/LiveDesktop.h"
#include "Space/RestorationContext.h"
#include "Space/SpaceTypes.h"
#include "Store/SpaceTable.h"

#include <vector>

namespace vl {

// The windows a restore minimizes or closes: those not minimized, of applications that are
// neither this program nor in the snapshot, lying on a screen that received a saved screen.
std::vector<LiveWindow> otherWindows(const LiveDesktop& desktop, const SpaceTable& space,
                                     const RestorationContext& context);

// Minimizes or closes exactly those windows. A close is the window's own polite close; a
// window that does not close stays open, and no application is ever asked to quit.
void applyRestoreMode(WindowSystem& system, SpaceRestoreMode mode, const std::vector<LiveWindow>& windows);

// Switches Focus on or off as the snapshot asks, writing "focus" and posting
// "FocusConfigChanged" only when the state changes.
void applyFocusMode(SpaceFocusMode mode);

} // namespace vl
