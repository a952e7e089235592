/*
 * Builds the X11 implementations behind the platform-neutral factory functions, so that their
 * callers need no X11 types.
 */
#include "Platform/DesktopBackends.h"
#include "Platform/X11/CapabilityProbe.h"
#include "Platform/X11/Compositor.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11KeyMap.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Platform/X11/X11WindowSystem.h"

namespace vl {

std::shared_ptr<InputSource> createDesktopInputSource() {
    return x11::X11InputSource::create();
}

std::shared_ptr<WindowSystem> createDesktopWindowSystem(AppResolver resolver) {
    auto system = x11::X11WindowSystem::open();
    // A failed open is passed on as null, and an empty resolver is not handed over, so the system
    // keeps the one it has.
    if (system && resolver) system->setAppResolver(std::move(resolver));
    return system;
}

std::shared_ptr<OverlayStacking> createDesktopOverlayStacking() {
    return x11::X11OverlayStacking::open();
}

std::shared_ptr<CapabilityProbe> createDesktopCapabilityProbe() {
    return std::make_shared<x11::X11CapabilityProbe>();
}

std::function<bool()> createCompositorProbe() {
    return x11::makeCompositorProbe();
}

std::optional<std::uint16_t> virtualKeyForScanCode(std::uint32_t nativeScanCode) {
    // X key codes are evdev codes shifted by 8.
    if (nativeScanCode < x11::kEvdevToXKeycode) return std::nullopt;
    // X key code 38 becomes evdev code 30. The check above keeps the unsigned subtraction from
    // wrapping round.
    return x11::virtualKeyForEvdev(nativeScanCode - x11::kEvdevToXKeycode);
}

} // namespace vl
