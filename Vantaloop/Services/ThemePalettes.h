#pragma once

#include <QPalette>

namespace vl {

// The app's own light and dark palettes.
QPalette lightPalette();
QPalette darkPalette();

} // namespace vl
