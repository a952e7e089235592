#include "Platform/OverlayStacking.h"

#include <mutex>

namespace vl {

namespace {

class NoOverlayStacking final : public OverlayStacking {
public:
    bool placeBelow(WindowNumber, WindowNumber) override { return false; }
    Observation observeFrame(WindowNumber, std::function<void()>) override { return {}; }
    ScreenPixels grabScreen(const QRect&) override { return {}; }
};

std::mutex mutex;
std::shared_ptr<OverlayStacking>& installed() {
    static std::shared_ptr<OverlayStacking> stacking = std::make_shared<NoOverlayStacking>();
    return stacking;
}

} // namespace

std::function<ScreenPixels()> OverlayStacking::snapshotScreen(const QRect& area) {
    auto pixels = std::make_shared<ScreenPixels>(grabScreen(area));
    return [pixels] { return *pixels; };
}

std::shared_ptr<OverlayStacking> OverlayStacking::shared() {
    std::lock_guard lock(mutex);
    return installed();
}

void OverlayStacking::setShared(std::shared_ptr<OverlayStacking> stacking) {
    std::lock_guard lock(mutex);
    installed() = stacking ? std::move(stacking) : std::make_shared<NoOverlayStacking>();
}

} // namespace vl
