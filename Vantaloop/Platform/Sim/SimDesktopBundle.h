/*
 * Creates one connected set of simulated parts, each ready to use on construction. A test keeps
 * the bundle to drive the parts and passes the result of desktop() to the code under test; both
 * then work on the same objects.
 */
#pragma once

#include "Platform/Desktop.h"
#include "Platform/Sim/SimAppOpener.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimEmbeddedClient.h"
#include "Platform/Sim/SimInput.h"
#include "Platform/Sim/SimInstalledApps.h"
#include "Platform/Sim/SimOverlayStacking.h"
#include "Platform/Sim/SimSpaces.h"

#include <memory>

namespace vl::sim {

// The simulated desktop as the pieces tests drive, and as the one bundle the runtime takes.
struct SimDesktopBundle {
    std::shared_ptr<SimDesktop> windows = std::make_shared<SimDesktop>();
    // Built from *windows, so windows must stay declared above it: members are initialized in
    // declaration order.
    std::shared_ptr<SimOverlayStacking> overlayStacking = std::make_shared<SimOverlayStacking>(*windows);
    std::shared_ptr<SimInput> input = std::make_shared<SimInput>();
    std::shared_ptr<SimInstalledApps> installedApps = std::make_shared<SimInstalledApps>();
    std::shared_ptr<SimSpaces> spaces = std::make_shared<SimSpaces>();
    std::shared_ptr<SimAppOpener> appOpener = std::make_shared<SimAppOpener>();
    std::shared_ptr<SimEmbeddedClient> embeddedClient = std::make_shared<SimEmbeddedClient>();
    std::shared_ptr<FixedCapabilityProbe> capabilities =
        std::make_shared<FixedCapabilityProbe>(Capabilities{true, true, true, true});
    // A plain value, unlike the shared parts around it.
    bool compositorRunning = false;

    Desktop desktop() const;
};

} // namespace vl::sim
