#pragma once

#include "Platform/WindowSystem.h"

#include <QtGlobal>

#include <map>
#include <set>
#include <vector>

namespace vl {

// The bookkeeping of one restore: the screen mapping made at its start and the live windows
// already claimed by a saved window. Main thread only.
struct RestorationContext {
    std::set<qint64> validScreenIndices;      // saved indices that received a current screen
    std::map<qint64, int> screenIndexMapping; // saved index -> index into sortedCurrentScreens
    std::vector<ScreenRect> sortedCurrentScreens;
    std::set<WindowNumber> usedWindows;
    // Activated once, when the restore ends: the snapshot's front window, else (a snapshot
    // saved before the front window was kept) the last window shown.
    WindowNumber frontWindow = 0;
    WindowNumber lastShown = 0;

    bool isUsed(WindowNumber window) const { return usedWindows.count(window) != 0; }
    void markUsed(WindowNumber window) { usedWindows.insert(window); }
};

} // namespace vl
