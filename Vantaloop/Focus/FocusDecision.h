#pragma once

#include "Input/Windows/WindowData.h"

#include <optional>
#include <vector>

namespace vl {

// What the monitor remembers between two reads of the window list.
struct FocusDecisionState {
    std::optional<WindowData> lastAboveWindow; // the window the overlay stands behind
    std::optional<std::vector<WindowNumber>> lastWids;
    bool paused = false; // an excluded application is active
};

enum class FocusAction {
    none,
    hide,   // take the overlay down
    show,   // a new overlay behind the front window, then bring that window forward
    follow, // the same front window moved or the others were restacked
};

// What the front window of one read means for the overlay. `frontStandard` tells whether the
// front window is an ordinary, unminimized application window (nothing: it could not be read);
// `frontExcluded` whether its application is on the exclusion list.
FocusAction decideFocus(FocusDecisionState& state, const std::optional<WindowData>& front,
                        const std::vector<WindowData>& frontToBack, std::optional<bool> frontStandard,
                        bool frontExcluded);

} // namespace vl
