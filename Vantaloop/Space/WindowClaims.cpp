#include "Space/WindowClaims.h"

#include "Input/Windows/WindowFind.h"
#include "Space/SpaceGeometry.h"

#include <algorithm>
#include <cstdint>
#include <set>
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
                                               const std::vector<LiveWindow>& live,
                                               const std::map<qint64, int>& screenMapping,
                                               const std::vector<ScreenRect>& sortedScreens) {
    std::vector<const LiveWindow*> claims(size_t(saved.size()), nullptr);
    std::set<WindowNumber> taken;
    // Titles first: the first window of the application, in shown order, with the saved title.
    for (qsizetype i = 0; i < saved.size(); ++i) {
        if (!hasTitle(saved[i])) continue;
        for (const LiveWindow* window : inShownOrder(live, saved[i].bundleIdentifier)) {
            if (taken.count(window->number) || !claimable(saved[i], *window) ||
                window->title != saved[i].title)
                continue;
            taken.insert(window->number);
            claims[size_t(i)] = window;
            break;
        }
    }

    // Then, per application, the records left and the windows left are paired keeping both
    // orders. With as many windows as records that is one pairing; with more of either, the
    // windows skipped (opened since, or never captured) or the records skipped (closed since)
    // are those that leave the most windows in their saved frame, then on their saved screen,
    // then the later ones.
    std::set<QString> done;
    for (const WindowSnapshot& first : saved) {
        const QString& app = first.bundleIdentifier;
        if (!done.insert(app).second) continue;
        std::vector<qsizetype> records;
        for (qsizetype i = 0; i < saved.size(); ++i)
            if (saved[i].bundleIdentifier == app && !claims[size_t(i)]) records.push_back(i);
        std::vector<const LiveWindow*> windows;
        for (const LiveWindow* window : inShownOrder(live, app))
            if (!taken.count(window->number) && claimable(first, *window)) windows.push_back(window);
        const size_t n = records.size(), m = windows.size();
        if (n == 0 || m == 0) continue;
        // A pair always outweighs any number of frames and screens kept.
        const auto pairValue = [&](size_t r, size_t w) {
            const WindowSnapshot& record = saved[records[r]];
            const QRectF& frame = windows[w]->frame;
            std::int64_t value = 1'000'000'000;
            if (const auto target = SpaceGeometry::targetFrame(record, screenMapping, sortedScreens);
                target && SpaceGeometry::withinTolerance(frame, *target))
                value += 100'000;
            if (const auto screen = screenMapping.find(record.screenIndex);
                screen != screenMapping.end() &&
                SpaceGeometry::screenHolding(frame, sortedScreens) == std::optional<int>(screen->second))
                value += 1;
            return value;
        };
        // best[r][w]: the most value from records r.. and windows w..
        std::vector<std::vector<std::int64_t>> best(n + 1, std::vector<std::int64_t>(m + 1, 0));
        for (size_t r = n; r-- > 0;)
            for (size_t w = m; w-- > 0;)
                best[r][w] = std::max({best[r + 1][w], best[r][w + 1], pairValue(r, w) + best[r + 1][w + 1]});
        for (size_t r = 0, w = 0; r < n && w < m;) {
            if (best[r][w] == pairValue(r, w) + best[r + 1][w + 1]) {
                taken.insert(windows[w]->number);
                claims[size_t(records[r])] = windows[w];
                ++r;
                ++w;
            } else if (best[r][w] == best[r][w + 1]) {
                ++w;
            } else {
                ++r;
            }
        }
    }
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
