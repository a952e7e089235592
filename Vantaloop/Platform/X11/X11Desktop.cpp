#include "Platform/X11/X11Desktop.h"

#include "Platform/Linux/AutostartLoginItems.h"
#include "Platform/Linux/DesktopAppOpener.h"
#include "Platform/Linux/DesktopAppResolver.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/Linux/LinuxDesktopEntries.h"
#include "Platform/Linux/PortalColorScheme.h"
#include "Platform/Linux/SessionBusActivation.h"
#include "Platform/X11/CapabilityProbe.h"
#include "Platform/X11/Compositor.h"
#include "Platform/X11/X11ActiveSpace.h"
#include "Platform/X11/X11BlurBehind.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11KeyMap.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Platform/X11/X11WindowShape.h"
#include "Platform/X11/X11WindowSystem.h"

namespace vl::x11 {

Desktop makeDesktop() {
    Desktop desktop;
    auto installedApps = std::make_shared<LinuxInstalledApps>();
    desktop.installedApps = installedApps;
    desktop.desktopEntries = std::make_shared<LinuxDesktopEntries>();
    if (auto windows = X11WindowSystem::open()) {
        // Windows' applications are named after their installed desktop entries.
        windows->setAppResolver(makeDesktopAppResolver(installedApps));
        desktop.windows = std::move(windows);
    }
    desktop.busActivation = std::make_shared<linuxdesktop::SessionBusActivation>(
        linuxdesktop::PortalColorScheme::runningSessionBus());
    desktop.appOpener = std::make_shared<DesktopAppOpener>(installedApps, desktop.busActivation);
    desktop.overlayStacking = X11OverlayStacking::open();
    desktop.windowShape = X11WindowShape::open();
    desktop.input = X11InputSource::create();
    desktop.capabilities = std::make_shared<X11CapabilityProbe>();
    desktop.loginItems = std::make_shared<linuxdesktop::AutostartLoginItems>();
    desktop.observeActiveSpace = [](std::function<void()> onChange) {
        return observeActiveSpaceChanges(std::move(onChange));
    };
    desktop.compositorRunning = makeCompositorProbe();
    desktop.blurBehind = X11BlurBehind::open();
    desktop.colorScheme = std::make_shared<linuxdesktop::PortalColorScheme>(
        linuxdesktop::PortalColorScheme::runningSessionBus());
    desktop.virtualKeyForScanCode = [](std::uint32_t nativeScanCode) -> std::optional<std::uint16_t> {
        // X key codes are evdev codes shifted by 8.
        if (nativeScanCode < kEvdevToXKeycode) return std::nullopt;
        return virtualKeyForEvdev(nativeScanCode - kEvdevToXKeycode);
    };
    return desktop;
}

} // namespace vl::x11
