// The driver's input as the window manager meets it.
#include "StepPlayer.h"
#include "Backdrop.h"
#include "DesktopProbe.h"
#include "DesktopScheme.h"
#include "support/Display.h"
#include "support/Wait.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace vl;
using namespace vl::driver;

// The test desktop's window manager cycles windows on Shift+Super+arrows until the modifiers go
// up. A chord let go before its grab took over left the keyboard held, and the next menu of ours
// opened without it (Escape went past it). The race is narrow, so the chord comes a few times.
TEST(StepPlayer, ChordOfAnInteractiveWindowManagerActionLeavesTheKeyboardFree) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const Backdrop backdrop(*x);
    QWidget window;
    window.setWindowTitle(QStringLiteral("another program"));
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }, 5000));

    DesktopProbe probe(*x);
    DesktopScheme scheme;
    StepPlayer player(*x, probe, scheme);
    constexpr uint8_t kUp = 111;
    for (int round = 0; round < 16; ++round) {
        player.pressKey(kUp, Shift | Super);
        // The window manager gives no sign once it has acted on the chord; it may hold the
        // keyboard a moment while it does.
        test::settleFor(300);
        EXPECT_TRUE(test::waitUntil([&] { return !probe.grabs().keyboard; }, 1000))
            << "round " << round << ": the keyboard is still held after the chord went up";
    }
}
