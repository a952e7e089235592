#include "Focus/FocusWindowFilter.h"

#include "Input/Windows/WindowFind.h"

#include <cmath>

namespace vl {

QString slidWindowKey(std::int32_t pid, WindowNumber wid) {
    return QStringLiteral("%1-%2").arg(pid).arg(wid);
}

bool isHiddenAtEdge(const SlidWindow& w) {
    const QRectF& a = w.currentBounds;
    const QRectF& b = w.hideBounds;
    return std::abs(a.x() - b.x()) < 3 && std::abs(a.y() - b.y()) < 3 &&
           std::abs(a.width() - b.width()) < 3 && std::abs(a.height() - b.height()) < 3;
}

std::vector<WindowData> filterWindowList(const std::vector<WindowInfo>& frontToBack,
                                         const FocusFilterContext& context) {
    std::vector<WindowData> result;
    for (const WindowInfo& info : frontToBack) {
        if (info.pid && *info.pid == context.ownPid && info.name &&
            info.name->startsWith(QLatin1String("Item-")))
            continue;
        if (context.overlayIds.count(info.number)) continue;
        // Our own floating windows (overlays fading out included) answer from the registry.
        if (WindowFind::isExcludedWindow(info.pid, info.number, info.ownerName, info.name, info.alpha, false,
                                         info.type))
            continue;
        if (info.pid) {
            auto slid = context.slid.find(slidWindowKey(*info.pid, info.number));
            if (slid != context.slid.end() && isHiddenAtEdge(slid->second)) continue;
        }
        if (!info.bounds.isValid() && info.bounds.isNull()) continue;
        WindowData data;
        data.pid = info.pid.value_or(0);
        data.wid = info.number;
        data.app = info.ownerName;
        if (info.pid && context.bundleIdOf) data.bundleIdentifier = context.bundleIdOf(*info.pid);
        data.bounds = info.bounds;
        data.layer = info.layer;
        data.title = info.name;
        result.push_back(std::move(data));
    }
    return result;
}

} // namespace vl
