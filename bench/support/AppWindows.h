// The app's windows as the X server shows them, and clicks and keys sent through XTest, for the
// benchmarks that drive the real executable on a desktop.
#pragma once

#include "Platform/X11/XConnection.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

namespace bench {

// A mapped window of the app's class, with its place on screen and whether it is
// override-redirect (menus are).
struct AppWindow {
    xcb_window_t id = 0;
    xcb_window_t parent = 0;
    QRect rect;
    bool popup = false;
};

// The app's mapped windows anywhere below `parent` (the tray host's), but none inside another: a
// browser window's native parts and its page's view (the page host's, of the app's class too)
// are that window's.
inline std::vector<AppWindow> appWindows(vl::x11::XConnection& x, xcb_window_t parent) {
    using namespace vl;
    std::vector<AppWindow> found;
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), child), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        auto cookie = xcb_get_property(x.get(), 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
        x11::XcbPtr<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(x.get(), cookie, nullptr));
        if (wmClass && xcb_get_property_value_length(wmClass.get()) > 0 &&
            QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get()))) == "vantaloop") {
            x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), child), nullptr));
            x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                x.get(), xcb_translate_coordinates(x.get(), child, x.root(), 0, 0), nullptr));
            if (geometry && origin)
                found.push_back({child, parent,
                                 QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                                 attributes->override_redirect != 0});
            continue;
        }
        auto below = appWindows(x, child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The app's icon window, embedded in the tray host (a small window not at the top of the tree).
inline std::optional<AppWindow> trayIconWindow(vl::x11::XConnection& x) {
    for (const AppWindow& w : appWindows(x, x.root()))
        if (w.parent != x.root() && w.rect.width() <= 64 && w.rect.height() <= 64 && !w.rect.isEmpty())
            return w;
    return std::nullopt;
}

inline std::optional<QRect> trayIcon(vl::x11::XConnection& x) {
    const auto icon = trayIconWindow(x);
    return icon ? std::optional(icon->rect) : std::nullopt;
}

// A menu of the app popped up at `at`: a mapped override-redirect window of it, taller than a row
// or two, at that point or beside it (moved to stay on the screen). Qt gives a menu no window type
// of its own; the place keeps other such windows (a toast, an overlay) from counting.
inline bool appMenuShown(vl::x11::XConnection& x, QPoint at) {
    for (const AppWindow& w : appWindows(x, x.root()))
        if (w.popup && w.rect.height() >= 60 && w.rect.adjusted(-2, -2, 2, 2).contains(at)) return true;
    return false;
}

inline void clickAt(vl::x11::XConnection& x, QPoint at, uint8_t button) {
    xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), int16_t(at.x()),
                        int16_t(at.y()), 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

// The keys (X key codes) pressed in order and released in reverse: a chord such as Control+Alt+F.
inline void pressChord(vl::x11::XConnection& x, std::initializer_list<uint8_t> keys) {
    for (uint8_t key : keys)
        xcb_test_fake_input(x.get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        xcb_test_fake_input(x.get(), XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

} // namespace bench
