#include "Space/WindowClaims.h"

#include "Input/Windows/WindowFind.h"
#include "Space/SpaceGeometry.h"

#include <tuple>

namespace vl {

namespace {

bool claimable(const WindowSnapshot& saved, const LiveWindow& window) {
    return !WindowFind::isFileManager(saved.bundleIdentifier) || !window.title.value_or(QString()).isEmpty();
}

bool hasTitle(const WindowSnapshot& saved) {
    return saved.title && !saved.title->isEmpty();
}

} // namespace

std::vector<const LiveWindow*> claimOwnWindows(const QList<WindowSnapshot>& saved,
                                               const std::vector<LiveWindow>& live) {
    std::vector<const LiveWindow*> claims(size_t(saved.size()), nullptr);
    std::set<WindowNumber> taken;
    // The first window of the saved window's application, in shown order, that `fits`.
    const auto claim = [&](qsizetype index, auto fits) {
        const WindowSnapshot& record = saved[index];
        for (const LiveWindow* window : inShownOrder(live, record.bundleIdentifier)) {
            if (taken.count(window->number) || !claimable(record, *window) || !fits(*window)) continue;
            taken.insert(window->number);
            claims[size_t(index)] = window;
            return;
        }
    };
    for (qsizetype i = 0; i < saved.size(); ++i)
        if (hasTitle(saved[i])) claim(i, [&](const LiveWindow& w) { return w.title == saved[i].title; });
    for (qsizetype i = 0; i < saved.size(); ++i)
        if (!claims[size_t(i)]) claim(i, [](const LiveWindow&) { return true; });
    return claims;
}

const LiveWindow* chooseNewWindow(const WindowSnapshot& saved,
                                  const std::vector<const LiveWindow*>& candidates,
                                  const std::optional<QRectF>& target, const std::optional<int>& targetScreen,
                                  const std::vector<ScreenRect>& sortedScreens) {
    const bool titled = hasTitle(saved);
    // Compared in turn, false before true; ties go to the window shown first.
    const auto misses = [&](const LiveWindow& window) {
        return std::tuple(titled && window.title != saved.title,
                          !target || !SpaceGeometry::withinTolerance(window.frame, *target),
                          !targetScreen ||
                              SpaceGeometry::screenHolding(window.frame, sortedScreens) != targetScreen);
    };
    const LiveWindow* best = nullptr;
    for (const LiveWindow* window : candidates) {
        if (!claimable(saved, *window)) continue;
        if (!best || misses(*window) < misses(*best)) best = window;
    }
    return best;
}

} // namespace vl
