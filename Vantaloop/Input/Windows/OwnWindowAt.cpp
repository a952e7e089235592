#include "Input/Windows/OwnWindowAt.h"

#include "Input/Windows/WindowData.h"
#include "Platform/WindowSystem.h"

namespace vl {

bool isOwnWindowAt(const QPointF& point) {
    auto system = WindowSystem::shared();
    const auto list = system->windowList(WindowSystem::ListScope::OnScreen);
    if (!list) return false;
    // Front to back: the first window that shows at the point takes the press.
    for (const auto& info : *list)
        if (info.alpha > 0.0 && containsPoint(info.bounds, point))
            return info.pid && *info.pid == system->ownPid();
    return false;
}

} // namespace vl
