#pragma once

#include "Launcher/Panels/LauncherDropTargets.h"
#include "Launcher/Panels/PanelDrop.h"

#include <memory>

namespace vl {

// The drop target of one spot of the panel views: reads our own payload and the dropped local
// paths, and hands them to the matching target of LauncherDropTargets. Dropped paths are
// looked at on a worker first; such a drop is taken at once and placed when the answer comes.
std::unique_ptr<DropHandler> makeLauncherDropHandler(const DropServices& services, const DropSpot& spot);

// Waits until the looks at dropped paths have answered (tests); false when some still run.
bool waitForDropLooks(int msecs = -1);

} // namespace vl
