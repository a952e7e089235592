/*
 * Answers SpaceManager's shown-frame lookups from `slide`, held by reference: it must outlive that
 * source.
 */
#include "App/Controller/SpaceWiring.h"

#include "Slide/SlideMonitor.h"
#include "Space/SpaceManager.h"

namespace vl {

void wireSnapshotsToSlide(SlideMonitor& slide) {
    SpaceManager::setShownFrameSource([&slide](WindowNumber window) { return slide.shownFrame(window); });
}

} // namespace vl
