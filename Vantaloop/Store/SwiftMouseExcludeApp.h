#pragma once

#include <QString>

namespace vl {

// One entry of the mouse-gesture exclusion list; identified in lists by its bundle id.
struct SwiftMouseExcludeApp {
    QString title;
    QString bundleId;
    bool enabled = true;
};

} // namespace vl
