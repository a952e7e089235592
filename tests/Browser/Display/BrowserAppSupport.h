#pragma once
// For the real executable's browser tests: web links seeded into a fresh home, their hotkeys
// pressed, what the X server shows read back.
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/Xdotool.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>

#include <xcb/xtest.h>

#include <optional>
#include <vector>

namespace vl::test {

// X keycodes on the test server; each link's hotkey is Control+Alt+its letter.
inline constexpr uint8_t kControlL = 37, kAltL = 64, kB = 56, kE = 26;
inline constexpr quint16 kVirtualB = 11, kVirtualE = 14;

inline void pressLinkHotkey(x11::XConnection& x, uint8_t letter) {
    for (uint8_t key : {kControlL, kAltL, letter})
        xcb_test_fake_input(x.get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (uint8_t key : {letter, kAltL, kControlL})
        xcb_test_fake_input(x.get(), XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

// The pointer moved there (pixels) by xdotool as its own program, once the server has it there.
inline bool pointerTo(QPoint p) {
    return xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
}

// Pressed at `from`, moved through `through` (each move its own xdotool call), released at the last.
inline bool drag(QPoint from, const std::vector<QPoint>& through) {
    if (!pointerTo(from) || !xdotool({"mousedown", "1"})) return false;
    for (const QPoint& p : through)
        if (!pointerTo(p)) return false;
    return xdotool({"mouseup", "1"});
}

// Where the X server shows that window of ours (pixels); none while it is not mapped.
inline std::optional<QRect> shownFrame(x11::XConnection& x, xcb_window_t window) {
    for (const auto& w : appWindows(x, x.root()))
        if (w.id == window) return w.rect;
    return std::nullopt;
}

// The desktop's scale: 2 on a desktop with Xft.dpi 192.
inline qreal desktopScale() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// The frame the app stores for a window the desktop shows at `pixels` (Qt's points).
inline QString storedBrowserFrame(const QRect& pixels) {
    const qreal scale = desktopScale();
    const QRectF points(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale);
    return QStringLiteral("%1,%2,%3,%4")
        .arg(points.x(), 0, 'f', 1)
        .arg(points.y(), 0, 'f', 1)
        .arg(points.width(), 0, 'f', 1)
        .arg(points.height(), 0, 'f', 1);
}

struct WebLinkSeed {
    QString url;
    quint16 key = kVirtualB; // with Control+Alt
    QRect frame;             // in the desktop's pixels
};

inline QString appDatabase(const QString& home) {
    return home + "/data/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".db";
}

// One panel of web links, each kept alive, with its hotkey and frame.
inline void seedWebLinks(const QString& home, const std::vector<WebLinkSeed>& links) {
    QDir().mkpath(QFileInfo(appDatabase(home)).absolutePath());
    DatabaseManager store(appDatabase(home));
    const qint64 panel = store.addPanel("Web");
    int position = 1;
    for (const WebLinkSeed& link : links) {
        qint64 id = 0;
        store.insertWebLink(link.url, panel, position, "Page " + QString::number(position), false, false,
                            std::nullopt, [&](qint64 rowId) { id = rowId; });
        ++position;
        waitUntil([&] { return id > 0; });
        store.updateLinkKeepAlive(link.url, true);
        store.updateLinkWindowState(link.url, storedBrowserFrame(link.frame));
        store.setLinkShortcut(link.url, id, link.key, quint64(0x40000 | 0x80000), LinkType::web);
    }
    settle(store);
}

inline std::optional<QString> storedWindowState(const QString& home, const QString& url) {
    RawDb db(appDatabase(home));
    return db.text(("SELECT window_state FROM links WHERE path = '" + url.toUtf8() + "'").constData());
}

inline QImage grabRoot(x11::XConnection& x, const QRect& rect) {
    auto cookie = xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(rect.x()),
                                int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
    x11::XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    return QImage(xcb_get_image_data(reply.get()), rect.width(), rect.height(), QImage::Format_RGB32).copy();
}

// Whether a page has drawn below the window's toolbar: more colours than a blank page has.
inline bool pageDrawn(x11::XConnection& x, const QRect& frame) {
    const QImage shot = grabRoot(x, QRect(frame.topLeft() + QPoint(20, 60) * desktopScale(), QSize(300, 80)));
    QSet<QRgb> colours;
    for (int py = 0; py < shot.height(); py += 2)
        for (int px = 0; px < shot.width(); px += 2)
            colours.insert(shot.pixel(px, py));
    return !shot.isNull() && colours.size() > 4;
}

// Opens a link's window by its hotkey (pressed until the app has taken it) and waits for its
// page; the window's id, 0 when it did not come.
inline xcb_window_t openLinkWindow(x11::XConnection& x, uint8_t key, const QRect& frame) {
    xcb_window_t found = 0;
    spinUntil(
        [&] {
            for (const auto& w : appWindows(x, x.root()))
                if (w.rect == frame) found = w.id;
            if (!found) {
                pressLinkHotkey(x, key);
                spinUntil(
                    [&] {
                        for (const auto& w : appWindows(x, x.root()))
                            if (w.rect == frame) return true;
                        return false;
                    },
                    3000);
                return false;
            }
            return spinUntil([&] { return pageDrawn(x, frame); }, 8000);
        },
        40000);
    return found;
}

// Toggles a shown window away by its link's hotkey: true once it is unmapped.
inline bool hideLinkWindow(x11::XConnection& x, uint8_t key, xcb_window_t window) {
    const auto gone = [&] {
        for (const auto& w : appWindows(x, x.root()))
            if (w.id == window) return false;
        return true;
    };
    return spinUntil(
        [&] {
            pressLinkHotkey(x, key);
            return spinUntil(gone, 1500);
        },
        15000);
}

} // namespace vl::test
