#pragma once

namespace vl {

// Applies the chosen app icon (the "appIcon" setting) to the running application.
struct IconManager {
    static void applyAppIcon();
};

} // namespace vl
