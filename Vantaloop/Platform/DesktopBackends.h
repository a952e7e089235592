#pragma once

#include "Platform/AppResolver.h"
#include "Platform/CapabilityProbe.h"
#include "Platform/InputSource.h"
#include "Platform/OverlayStacking.h"
#include "Platform/WindowSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vl {

// The real desktop's input stream and window system; nullptr when no X display is reachable.
std::shared_ptr<InputSource> createDesktopInputSource();
// `resolver` names windows' applications after their installed desktop entries.
std::shared_ptr<WindowSystem> createDesktopWindowSystem(AppResolver resolver);
// Keeping our overlays below other windows; nullptr when no X display is reachable.
std::shared_ptr<OverlayStacking> createDesktopOverlayStacking();
// Never null: without a display every capability reads as missing.
std::shared_ptr<CapabilityProbe> createDesktopCapabilityProbe();
// Whether a compositing manager runs (so window opacity shows); false without a display.
std::function<bool()> createCompositorProbe();
// The virtual key code of the key at a keyboard event's native scan code, if known.
std::optional<std::uint16_t> virtualKeyForScanCode(std::uint32_t nativeScanCode);

} // namespace vl
