/*
 * Fills a Desktop from the bundle's simulated parts, sharing the pointers, so what a test does to
 * a part afterwards shows through the Desktop too.
 */
#include "Platform/Sim/SimDesktopBundle.h"

namespace vl::sim {

Desktop SimDesktopBundle::desktop() const {
    Desktop desktop;
    desktop.windows = windows;
    desktop.input = input;
    desktop.overlayStacking = overlayStacking;
    desktop.capabilities = capabilities;
    desktop.installedApps = installedApps;
    desktop.appOpener = appOpener;
    desktop.embeddedClient = embeddedClient;
    // The lambda holds its own shared pointer, so the spaces object outlives the bundle if need
    // be.
    desktop.observeActiveSpace = [spaces = spaces](std::function<void()> onChange) {
        return spaces->observe(std::move(onChange));
    };
    // Copied at this call: set compositorRunning before desktop(), as later changes do not reach
    // the result.
    desktop.compositorRunning = [running = compositorRunning] { return running; };
    desktop.virtualKeyForScanCode = [](std::uint32_t) -> std::optional<std::uint16_t> {
        return std::nullopt;
    };
    return desktop;
}

} // namespace vl::sim
