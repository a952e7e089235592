// The real executable on the test desktop: a browser window slid to the right edge with Slide's
// shortcut (xdotool as its own program) and closed there by its link's hotkey comes back where
// the user left it, not where Slide had parked it. Frames are read from the X server.
#include "../TestProxies.h"
#include "BrowserAppSupport.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

TEST(BrowserApp, AWindowClosedWhileSlidToTheEdgeComesBackWhereItWasSlidFrom) {
    VL_REQUIRE_DISPLAY();
    const qreal scale = desktopScale();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int right = screen.left() + int(screen.width() * scale); // the first monitor's, in pixels
    // 2 points in from the right edge (Slide takes a window within 15 points of it).
    const QRect frame(right - 1000 - 2 * int(scale), 200, 1000, 700);
    PageServer pages;
    const WebLinkSeed link{QStringLiteral("http://127.0.0.1:%1/Slid").arg(pages.port()), kVirtualB, frame};
    RunningApp app;
    seedWebLinks(app.home(), {link});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const xcb_window_t window = openLinkWindow(*x, kB, frame);
    ASSERT_NE(window, 0u) << output.toStdString();

    // Slide's shortcut (Shift+Space) over the window, then the pointer away: it slides off to the
    // edge. Pressed again until the app, busy with the page at first, has taken it.
    const auto slid = [&] {
        const auto now = shownFrame(*x, window);
        return now && now->left() > frame.left() + frame.width() / 2;
    };
    ASSERT_TRUE(spinUntil(
        [&] {
            pointerTo(frame.center());
            xdotool({"key", "shift+space"});
            pointerTo(QPoint(screen.left() + 40, frame.bottom() + 100));
            return spinUntil(slid, 3000);
        },
        20000))
        << output.toStdString();

    // Closed there by its hotkey, opened again: where it was slid from, whole.
    ASSERT_TRUE(hideLinkWindow(*x, kB, window)) << output.toStdString();
    EXPECT_NE(openLinkWindow(*x, kB, frame), 0u)
        << "stored " << storedWindowState(app.home(), link.url).value_or(QString()).toStdString() << "\n"
        << output.toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
    EXPECT_EQ(storedWindowState(app.home(), link.url).value_or(QString()).toStdString(),
              storedBrowserFrame(frame).toStdString());
}
