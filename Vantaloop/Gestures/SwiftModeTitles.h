#pragma once

#include "Input/Windows/SwiftCloseMode.h"
#include "Input/Windows/SwiftMaximizeMode.h"

#include <QString>

#include <array>

namespace vl {

// The mode buttons of the gesture settings, in this order.
inline constexpr std::array<SwiftMaximizeMode, 2> kSwiftMaximizeModes{SwiftMaximizeMode::max,
                                                                      SwiftMaximizeMode::full};
inline constexpr std::array<SwiftCloseMode, 3> kSwiftCloseModes{
    SwiftCloseMode::standard, SwiftCloseMode::direct, SwiftCloseMode::force};

// The localized titles the settings label the mode buttons with.
QString title(SwiftMaximizeMode mode);
QString title(SwiftCloseMode mode);

} // namespace vl
