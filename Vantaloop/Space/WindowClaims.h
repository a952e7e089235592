#pragma once

#include "Platform/WindowSystem.h"
#include "Space/LiveDesktop.h"
#include "Store/SnapshotRecords.h"

#include <QList>
#include <QRectF>

#include <map>
#include <optional>
#include <vector>

namespace vl {

// Which live window each saved window of a snapshot is restored with, decided once as a restore
// starts: per saved window, one of `live`, or null where it gets none. Each live window goes to
// its own saved record: within one application a saved title first takes the first window of that
// title; the records left then take the windows left keeping the order the windows were first
// shown (the order a capture writes them in). Saved windows of screens that are gone take part as
// well, so the windows they hold stay where they are and never take another saved window's place.
// Frames and screens never reorder that pairing: a window sitting in another saved window's frame
// is still its own record's. They only choose which windows or records are left out where the
// counts differ. File-manager windows without a title are never claimed. `screenMapping` and `sortedScreens`
// as in RestorationContext.
std::vector<const LiveWindow*> claimOwnWindows(const QList<WindowSnapshot>& saved,
                                               const std::vector<LiveWindow>& live,
                                               const std::map<qint64, int>& screenMapping,
                                               const std::vector<ScreenRect>& sortedScreens);

// For a saved window that claimed none at the start: the window among `candidates` (the
// application's unclaimed windows, in the order they were first shown) most likely opened for it.
// One of the saved title, then one already in the target frame, then one on the target screen,
// then the first shown. Nothing when there is no candidate.
const LiveWindow* chooseNewWindow(const WindowSnapshot& saved,
                                  const std::vector<const LiveWindow*>& candidates,
                                  const std::optional<QRectF>& target, const std::optional<int>& targetScreen,
                                  const std::vector<ScreenRect>& sortedScreens);

} // namespace vl
