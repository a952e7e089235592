#pragma once

#include "Input/Windows/WindowData.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vl {

// A window slid to a screen edge, as Focus needs to know it: where it is now and where it
// stands when hidden at its edge.
struct SlidWindow {
    std::int32_t pid = 0;
    WindowNumber wid = 0;
    QRectF currentBounds;
    QRectF hideBounds;
};

// "pid-number", the key of a slid window.
QString slidWindowKey(std::int32_t pid, WindowNumber wid);
// Hidden at its edge: each of x, y, width and height less than 3 points from the hide frame.
bool isHiddenAtEdge(const SlidWindow& window);

// What the filter needs besides the list, copied on the main thread for each read.
struct FocusFilterContext {
    std::int32_t ownPid = 0;
    std::set<WindowNumber> overlayIds;                                  // our newest overlay windows
    std::map<QString, SlidWindow> slid;                                 // by slidWindowKey
    std::function<std::optional<QString>(std::int32_t pid)> bundleIdOf; // may be empty
};

// The windows Focus considers, front to back: without our tray items, our overlays and other
// floating windows, desktop surfaces, invisible windows and windows hidden at a screen edge.
// Layers are not looked at: whatever passes is a candidate for the front window.
std::vector<WindowData> filterWindowList(const std::vector<WindowInfo>& frontToBack,
                                         const FocusFilterContext& context);

} // namespace vl
