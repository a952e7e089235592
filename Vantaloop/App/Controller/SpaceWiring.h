#pragma once

namespace vl {

class SlideMonitor;

// Snapshots take a window slid to a screen edge at the frame it shows at, not where it is parked.
void wireSnapshotsToSlide(SlideMonitor& slide);

} // namespace vl
