#pragma once

#include <functional>

namespace vl {

// Whether the desktop blurs what lies behind a translucent window. The app installs the
// desktop's probe at start; without one there is no such blur, and the launcher draws its
// background colour at the chosen opacity instead.
bool launcherBlurAvailable();
void setLauncherBlurProbe(std::function<bool()> probe);

} // namespace vl
