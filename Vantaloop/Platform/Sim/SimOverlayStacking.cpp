#include "Platform/Sim/SimOverlayStacking.h"

#include "Platform/Sim/SimDesktop.h"

namespace vl::sim {

SimOverlayStacking::SimOverlayStacking(SimDesktop& desktop) : desktop_(desktop) {}

bool SimOverlayStacking::placeBelow(WindowNumber own, WindowNumber target) {
    log_.append(QStringLiteral("below %1 %2").arg(own).arg(target));
    if (own == 0 || !desktop_.find(target)) return false;
    below_[own] = target;
    return true;
}

Observation SimOverlayStacking::observeFrame(WindowNumber target, std::function<void()> handler) {
    const SimWindow* window = desktop_.find(target);
    if (!window || !handler) return {};
    // The desktop tells every change; the handler only hears those that moved this window.
    auto last = std::make_shared<QRectF>(window->frame);
    return desktop_.observeChanges([this, target, last, handler = std::move(handler)] {
        const SimWindow* now = desktop_.find(target);
        if (!now || now->frame == *last) return;
        *last = now->frame;
        handler();
    });
}

ScreenPixels SimOverlayStacking::grabScreen(const QRect& area) {
    ++grabs_;
    if (area.isEmpty()) return {};
    ScreenPixels pixels{area.size(),
                        QByteArray(qsizetype(area.width()) * area.height() * 4, Qt::Uninitialized)};
    auto* words = reinterpret_cast<std::uint32_t*>(pixels.data.data());
    for (qsizetype i = 0; i < pixels.data.size() / 4; ++i)
        words[i] = screenColor;
    return pixels;
}

WindowNumber SimOverlayStacking::below(WindowNumber own) const {
    auto it = below_.find(own);
    return it == below_.end() ? 0 : it->second;
}

} // namespace vl::sim
