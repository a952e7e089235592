#include "Platform/X11/CapabilityProbe.h"
#include "Platform/X11/XConnection.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>

using namespace vl;

namespace {
// Returns once the server has handled everything sent on this connection.
void sync(x11::XConnection& x) {
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}
} // namespace

TEST(X11CapabilityProbe, TestDesktopOffersEverything) {
    VL_REQUIRE_DISPLAY();
    x11::X11CapabilityProbe probe;
    const Capabilities found = probe.probe();
    EXPECT_TRUE(found.allPresent()) << found.missing().join(", ").toStdString();
    EXPECT_EQ(probe.probe(), found) << "asking again gives the same answer";
}

TEST(X11CapabilityProbe, NoDisplayMeansNothing) {
    x11::X11CapabilityProbe probe(":987654");
    EXPECT_EQ(probe.probe(), Capabilities{});
}

// A bare X server of our own, without a window manager; then one announces itself, and
// later leaves its announcement behind. One probe follows all of it.
TEST(X11CapabilityProbe, FollowsAWindowManagerComingAndGoingOnABareServer) {
    VL_REQUIRE_DISPLAY();
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1 prints the display number it picked on standard output.
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"});
    if (!xvfb.waitForStarted(5000)) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.waitForReadyRead(10000));
    const QByteArray number = xvfb.readAllStandardOutput().trimmed();
    ASSERT_FALSE(number.isEmpty());
    const QByteArray display = ":" + number;

    x11::X11CapabilityProbe probe(display);
    const Capabilities bare = probe.probe();
    EXPECT_TRUE(bare.x11Display);
    EXPECT_TRUE(bare.xinput22);
    EXPECT_TRUE(bare.xtest);
    EXPECT_FALSE(bare.ewmhWindowManager);
    EXPECT_EQ(bare.missing(), QStringList{"ewmhWindowManager"});

    // A manager's announcement: the root names a child window that names itself.
    auto x = x11::XConnection::open(display);
    ASSERT_NE(x, nullptr);
    const xcb_window_t child = xcb_generate_id(x->get());
    xcb_create_window(x->get(), XCB_COPY_FROM_PARENT, child, x->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t check = x->atom("_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t holder : {x->root(), child})
        xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, holder, check, XCB_ATOM_WINDOW, 32, 1, &child);
    sync(*x);
    EXPECT_TRUE(probe.probe().ewmhWindowManager);

    // The manager quit: its window is gone, the root's property stays.
    xcb_destroy_window(x->get(), child);
    sync(*x);
    EXPECT_FALSE(probe.probe().ewmhWindowManager);

    x.reset();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}
