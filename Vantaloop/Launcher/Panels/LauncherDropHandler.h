#pragma once

#include "Launcher/Panels/LauncherDropTargets.h"
#include "Launcher/Panels/PanelDrop.h"

#include <memory>

namespace vl {

// The drop target of one spot of the panel views: reads our own payload and the dropped local
// paths, and hands them to the matching target of LauncherDropTargets.
std::unique_ptr<DropHandler> makeLauncherDropHandler(const DropServices& services, const DropSpot& spot);

// What a drop offers, read from the drag data.
DropInput dropInputOf(const QMimeData& data);

} // namespace vl
