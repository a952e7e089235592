#pragma once

#include <functional>

namespace vl::Compositor {

// Whether a compositing manager runs, so window opacity shows. The desktop layer installs the
// real probe at start; without one, fades are assumed to show.
bool isRunning();
void setProbe(std::function<bool()> probe);

} // namespace vl::Compositor
