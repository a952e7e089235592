#pragma once

#include "Base/NotificationCenter.h"
#include "Platform/AppOpener.h"
#include "Platform/AppServices.h"
#include "Platform/BlurBehind.h"
#include "Platform/BusActivation.h"
#include "Platform/CapabilityProbe.h"
#include "Platform/ColorSchemePreference.h"
#include "Platform/DesktopEntries.h"
#include "Platform/EmbeddedClient.h"
#include "Platform/InputSource.h"
#include "Platform/InstalledApps.h"
#include "Platform/OverlayStacking.h"
#include "Platform/WindowShape.h"
#include "Platform/WindowSystem.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vl {

// Everything the app needs of one desktop, made in one place (the real X11 desktop or the
// simulated one) and handed to the runtime as a whole.
struct Desktop {
    // Other applications' windows and the screens; nullptr when no display is reachable.
    std::shared_ptr<WindowSystem> windows;
    // Every key and button; nullptr when no display is reachable.
    std::shared_ptr<InputSource> input;
    // What the desktop offers the app; never null.
    std::shared_ptr<CapabilityProbe> capabilities;
    // The installed applications, read once; never null.
    std::shared_ptr<const InstalledApps> installedApps;
    // Application entries (names, icons, Exec) and the data folders; nullptr where unknown.
    std::shared_ptr<const DesktopEntries> desktopEntries;
    // Starting installed applications and showing folders (restoring snapshots); never null.
    std::shared_ptr<AppOpener> appOpener;
    // The terminal a terminal program runs in: its program and the options put before the
    // command, empty when there is none; unset where unknown.
    std::function<QStringList()> terminal;
    // Starting DBusActivatable applications over the session bus; nullptr where there is none.
    std::shared_ptr<BusActivation> busActivation;
    // Starting the app at login; nullptr when the desktop has no such service.
    std::shared_ptr<LoginItemService> loginItems;
    // Calls the handler on the main thread whenever the user switches to another desktop
    // (workspace); inert where there is nothing to watch.
    std::function<Observation(std::function<void()> onChange)> observeActiveSpace;
    // Keeping our overlays directly below other windows; nullptr when no display is reachable.
    std::shared_ptr<OverlayStacking> overlayStacking;
    // Shaping our overlays piece by piece; nullptr where the desktop cannot.
    std::shared_ptr<WindowShape> windowShape;
    // Whether a compositing manager runs (so window opacity shows).
    std::function<bool()> compositorRunning;
    // Asking the compositor to blur behind our windows; nullptr when no display is reachable.
    std::shared_ptr<BlurBehind> blurBehind;
    // The desktop's light-or-dark preference; nullptr where nothing says it.
    std::shared_ptr<ColorSchemePreference> colorScheme;
    // Sends what the app's windows have asked of the display server so far now, not when the
    // event loop next runs; unset where nothing waits.
    std::function<void()> flushRequests;
    // Talking to another program's window embedded in one of ours (a page's view owned by the
    // page host); nullptr when no display is reachable.
    std::shared_ptr<EmbeddedClient> embeddedClient;
    // The virtual key code of the key at a keyboard event's native scan code, if known.
    std::function<std::optional<std::uint16_t>(std::uint32_t nativeScanCode)> virtualKeyForScanCode;
};

} // namespace vl
