#include "DesktopProbe.h"

#include "support/XTestInput.h"

#include <algorithm>

namespace vl::driver {

namespace {

// Menus, tooltips and the tray icon are small; anything smaller is not a window a step aims at.
constexpr int kSmallest = 24;

} // namespace

std::vector<uint32_t> DesktopProbe::stacking() {
    auto cookie = xcb_get_property(x_.get(), 0, x_.root(), x_.atom("_NET_CLIENT_LIST_STACKING"),
                                   XCB_ATOM_WINDOW, 0, 4096);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.get(), cookie, nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
}

uint32_t DesktopProbe::transientFor(uint32_t window) {
    auto cookie = xcb_get_property(x_.get(), 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.get(), cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

std::vector<OurWindow> DesktopProbe::windows() {
    const auto order = stacking();
    std::vector<OurWindow> found;
    for (const auto& w : test::appWindows(x_, x_.root())) {
        const bool inTray = w.parent != x_.root() &&
                            std::find(order.begin(), order.end(), w.id) == order.end() &&
                            w.rect.width() <= 64 && w.rect.height() <= 64 && w.rect.top() < 40;
        if (inTray || w.rect.width() < kSmallest || w.rect.height() < kSmallest) continue;
        found.push_back({w.id, transientFor(w.id), w.rect});
    }
    // Unmanaged windows (popups) first, then the managed ones from the top of the stack down.
    const auto rank = [&](const OurWindow& w) {
        const auto at = std::find(order.begin(), order.end(), w.id);
        return at == order.end() ? -1 : int(order.end() - at);
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return found;
}

std::optional<QRect> DesktopProbe::trayIcon() {
    for (const auto& w : test::appWindows(x_, x_.root()))
        if (w.parent != x_.root() && w.rect.width() <= 64 && w.rect.height() <= 64 && w.rect.top() < 40 &&
            !w.rect.isEmpty())
            return w.rect;
    return std::nullopt;
}

QRect DesktopProbe::screen() {
    return test::rootRect(x_);
}

std::optional<OurWindow> DesktopProbe::newWindow(const std::vector<OurWindow>& known, int minHeight) {
    for (const auto& w : windows()) {
        const bool seen =
            std::any_of(known.begin(), known.end(), [&](const auto& k) { return k.id == w.id; });
        if (!seen && w.rect.height() >= minHeight) return w;
    }
    return std::nullopt;
}

} // namespace vl::driver
