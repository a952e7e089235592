/*
 * Reads the desktop through X requests and waits for each reply, keeping nothing between calls but
 * the connection, so two calls can differ when windows change in between. windows() joins the
 * app's windows with the window manager's stacking list and sorts them topmost first; targets()
 * drops those that let the pointer through. targetUnderPointer(), newWindow() and newMenuAt()
 * return the first match in that list, so they depend on its order. The tray icon is kept out of
 * the list and found separately by its size and place. grabs() differs from the reads: it takes
 * the pointer and keyboard for a moment.
 */
#include "DesktopProbe.h"

#include "support/Monitors.h"
#include "support/XTestInput.h"

#include <xcb/shape.h>

#include <algorithm>

namespace vl::driver {

namespace {

// Menus, tooltips and the tray icon are small; anything smaller is not a window a step aims at.
constexpr int kSmallest = 24;
// The tray menu has a few rows at least; it opens at the click, or as near as the screen allows.
constexpr int kShortestMenu = 60, kMenuSlack = 32;

} // namespace

std::vector<uint32_t> DesktopProbe::stacking() {
    // The length is counted in 32-bit units, so up to 4096 window ids are read.
    auto cookie = xcb_get_property(x_.get(), 0, x_.root(), x_.atom("_NET_CLIENT_LIST_STACKING"),
                                   XCB_ATOM_WINDOW, 0, 4096);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.get(), cookie, nullptr));
    // A property that is not set comes back with format 0, which gives an empty list here.
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value's length is in bytes and an id takes four: 12 bytes are 3 windows.
    return std::vector<uint32_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
}

std::vector<uint32_t> DesktopProbe::minimized() {
    std::vector<uint32_t> found;
    for (const uint32_t id : stacking()) {
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x_.get(), xcb_get_window_attributes(x_.get(), id), nullptr));
        // A window that closed after the list was read has no attributes left and is skipped. The
        // class check leaves out other programs' windows, which the list holds too.
        if (attributes && attributes->map_state != XCB_MAP_STATE_VIEWABLE &&
            test::wmClassInstance(x_, id) == "vantaloop")
            found.push_back(id);
    }
    return found;
}

uint32_t DesktopProbe::transientFor(uint32_t window) {
    auto cookie = xcb_get_property(x_.get(), 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.get(), cookie, nullptr));
    // Without the hint the value is empty, and reading it would run past its end; 0 stands for "no
    // owner", and report() then prints none.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

std::vector<OurWindow> DesktopProbe::windows() {
    const auto order = stacking();
    std::vector<OurWindow> found;
    for (const auto& w : test::appWindows(x_, x_.root())) {
        // A managed window can have a parent other than the root too, the frame drawn around it,
        // so the stacking list has to tell it from an icon held by the tray. The size test below
        // is not enough: an icon of 24 pixels or more would pass it.
        const bool inTray = w.parent != x_.root() &&
                            std::find(order.begin(), order.end(), w.id) == order.end() &&
                            w.rect.width() <= 64 && w.rect.height() <= 64 && w.rect.top() < 40;
        if (inTray || w.rect.width() < kSmallest || w.rect.height() < kSmallest) continue;
        found.push_back({w.id, transientFor(w.id), w.rect, overrideRedirect(w.id), takesInput(w.id)});
    }
    // Popups first, then windows just mapped and not yet listed, then the listed ones from the top
    // of the stack down.
    const auto rank = [&](const OurWindow& w) {
        // Lower ranks come first. With five windows listed, the top one at index 4 ranks 5 - 4 = 1
        // and the bottom one 5 - 0 = 5. Popups and unlisted windows get negative ranks, ahead of
        // them all.
        if (w.popup) return -2;
        const auto at = std::find(order.begin(), order.end(), w.id);
        return at == order.end() ? -1 : int(order.end() - at);
    };
    // Popups all rank equal, so the stable sort leaves them in the order appWindows() gave.
    std::stable_sort(found.begin(), found.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return found;
}

std::vector<OurWindow> DesktopProbe::targets() {
    auto all = windows();
    std::erase_if(all, [](const OurWindow& w) { return !w.takesInput; });
    return all;
}

std::optional<OurWindow> DesktopProbe::targetUnderPointer() {
    x11::XcbPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(x_.get(), xcb_query_pointer(x_.get(), x_.root()), nullptr));
    if (!pointer) return std::nullopt;
    // By its frame: the pointer may stand on a window's title bar.
    for (const auto& w : targets())
        if (w.rect.marginsAdded(frameExtents(w.id)).contains(pointer->root_x, pointer->root_y)) return w;
    return std::nullopt;
}

QMargins DesktopProbe::frameExtents(uint32_t window) {
    auto cookie =
        xcb_get_property(x_.get(), 0, window, x_.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.get(), cookie, nullptr));
    // Four 32-bit values make 16 bytes; a shorter answer counts as no frame.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return {};
    const auto* extents = static_cast<const uint32_t*>(xcb_get_property_value(reply.get())); // l, r, t, b
    // QMargins takes left, top, right, bottom, so the middle two change places: extents 1, 2, 30,
    // 4 become margins 1, 30, 2, 4.
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

bool DesktopProbe::overrideRedirect(uint32_t window) {
    x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x_.get(), xcb_get_window_attributes(x_.get(), window), nullptr));
    return attributes && attributes->override_redirect;
}

// A window made transparent for input has an empty input shape.
bool DesktopProbe::takesInput(uint32_t window) {
    x11::XcbPtr<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        x_.get(), xcb_shape_get_rectangles(x_.get(), window, XCB_SHAPE_SK_INPUT), nullptr));
    // A window whose input shape was never set reports its default as one rectangle, so it counts
    // as taking input. So does one that gives no reply.
    return !reply || reply->rectangles_len > 0;
}

namespace {
// The limits on size and top edge match those in windows(). Change them together, or the icon may
// be listed as a window or not be found here.
std::optional<test::FoundWindow> trayIconWindow(x11::XConnection& x) {
    for (const auto& w : test::appWindows(x, x.root()))
        if (w.parent != x.root() && w.rect.width() <= 64 && w.rect.height() <= 64 && w.rect.top() < 40 &&
            !w.rect.isEmpty())
            return w;
    return std::nullopt;
}
} // namespace

std::optional<QRect> DesktopProbe::trayIcon() {
    if (const auto icon = trayIconWindow(x_)) return icon->rect;
    return std::nullopt;
}

bool DesktopProbe::pointerOnTray() {
    const auto icon = trayIconWindow(x_);
    if (!icon) return false;
    x11::XcbPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(x_.get(), xcb_query_pointer(x_.get(), x_.root()), nullptr));
    // The reply names the root's direct child under the pointer, not the icon nested inside it, so
    // the icon's top-level window is compared. Over the bare root the child is XCB_NONE, which
    // must not count as a match.
    return pointer && pointer->child != XCB_NONE && pointer->child == x_.topLevelOf(icon->id);
}

QRect DesktopProbe::screen() {
    return test::rootRect(x_);
}

std::vector<QRect> DesktopProbe::monitors() {
    std::vector<QRect> frames;
    for (const auto& monitor : test::monitors())
        frames.push_back(monitor.frame);
    // Callers get at least one frame to work with.
    if (frames.empty()) frames.push_back(screen());
    return frames;
}

std::optional<OurWindow> DesktopProbe::newWindow(const std::vector<OurWindow>& known, int minHeight) {
    for (const auto& w : targets()) {
        // Compared by id alone: a known window that has moved or changed size is not new.
        const bool seen =
            std::any_of(known.begin(), known.end(), [&](const auto& k) { return k.id == w.id; });
        if (!seen && w.rect.height() >= minHeight) return w;
    }
    return std::nullopt;
}

std::optional<OurWindow> DesktopProbe::newMenuAt(const std::vector<OurWindow>& known, QPoint at) {
    for (const auto& w : targets()) {
        const bool seen =
            std::any_of(known.begin(), known.end(), [&](const auto& k) { return k.id == w.id; });
        if (seen || !w.popup || w.rect.height() < kShortestMenu) continue;
        // The gap between the click and the menu on each axis, 0 when the click is within its
        // span. A menu from x 100 to 299 and a click at 310 give max(-210, 11, 0) = 11, within the
        // slack of 32.
        const int dx = std::max({w.rect.left() - at.x(), at.x() - w.rect.right(), 0});
        const int dy = std::max({w.rect.top() - at.y(), at.y() - w.rect.bottom(), 0});
        if (std::max(dx, dy) <= kMenuSlack) return w;
    }
    return std::nullopt;
}

DesktopProbe::Grabs DesktopProbe::grabs() {
    // Try a grab of each and let go.
    x11::XcbPtr<xcb_grab_pointer_reply_t> pointer(
        xcb_grab_pointer_reply(x_.get(),
                               xcb_grab_pointer(x_.get(), 0, x_.root(), 0, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr));
    x11::XcbPtr<xcb_grab_keyboard_reply_t> keyboard(xcb_grab_keyboard_reply(
        x_.get(),
        xcb_grab_keyboard(x_.get(), 0, x_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    // Releasing at once matters, as a grab kept here would itself hold menus shut. Where another
    // client has the grab, these requests change nothing. They have no reply to wait for, so the
    // flush sends them now.
    xcb_ungrab_pointer(x_.get(), XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(x_.get(), XCB_CURRENT_TIME);
    x_.flush();
    const auto grabbed = [](auto& reply) {
        // Only this status means another client holds it; a missing reply or another refusal reads
        // as free.
        return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    };
    return {grabbed(pointer), grabbed(keyboard)};
}

QString DesktopProbe::report() {
    QStringList lines;
    // arg() fills the lowest number left, so the title, though printed second, is %8 and goes in
    // last: a "%1" inside a title is then not taken for a placeholder.
    for (const auto& w : windows())
        lines << QStringLiteral("  ours 0x%1 \"%8\" at %2,%3 %4x%5%6%7")
                     .arg(w.id, 0, 16)
                     .arg(w.rect.x())
                     .arg(w.rect.y())
                     .arg(w.rect.width())
                     .arg(w.rect.height())
                     .arg(w.transientFor ? QStringLiteral(" for 0x%1").arg(w.transientFor, 0, 16) : QString())
                     .arg(QString(w.popup ? " popup" : "") + (w.takesInput ? "" : " click-through"))
                     .arg(test::windowName(x_, w.id));
    // Titled, so that a window of ours that is listed but not mapped (minimised) is named too.
    QStringList order;
    for (uint32_t id : stacking()) {
        const QString name = test::windowName(x_, id);
        order << QStringLiteral("0x%1").arg(id, 0, 16) + (name.isEmpty() ? QString() : " \"" + name + "\"");
    }
    lines << QStringLiteral("  stacking, bottom to top: ") + order.join(QLatin1Char(' '));
    const Grabs held = grabs();
    if (held.pointer) lines << QStringLiteral("  the pointer is grabbed by another client");
    if (held.keyboard) lines << QStringLiteral("  the keyboard is grabbed by another client");
    return lines.join(QLatin1Char('\n'));
}

} // namespace vl::driver
