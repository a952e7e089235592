// The real executable on the shared test desktop: modifier double taps typed through XTest.
// Runs under a tool like the other desktop tests (see support/RunningApp.h).
#include "Input/Display/KeymapOption.h"
#include "support/Display.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <xcb/xtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// X keycodes on the test server (evdev code + 8).
constexpr uint8_t kAltL = 64, kSuperL = 133;

void pause(int ms) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < ms)
        QCoreApplication::processEvents();
}

// Two taps of one key, well inside the default detection time.
void doubleTap(x11::XConnection& x, uint8_t key) {
    for (int i = 0; i < 2; ++i) {
        xcb_test_fake_input(x.get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x.flush();
        pause(30);
        xcb_test_fake_input(x.get(), XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x.flush();
        pause(60);
    }
}

// Windows of ours larger than a tray icon: the launcher window here.
int largeAppWindows(x11::XConnection& x) {
    int found = 0;
    for (const auto& w : appWindows(x, x.root()))
        found += w.rect.width() > 300 && w.rect.height() > 200;
    return found;
}

} // namespace

TEST(KeyboardGestureApp, DoubleTapsOpenTheLauncherAndFlipFocus) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    // The keyboard gestures have written their defaults: Launcher on Super, Focus on Alt.
    ASSERT_TRUE(spinUntil([&] { return app.setting("swiftKeyboardFocus").toString() == "Option"; }, 5000))
        << app.output().toStdString();

    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    doubleTap(*x, kAltL);
    EXPECT_TRUE(spinUntil([&] { return app.setting("focus").toBool(); }, 3000)) << app.output().toStdString();
    pause(600); // keep the pairs apart
    doubleTap(*x, kAltL);
    EXPECT_TRUE(spinUntil([&] { return !app.setting("focus").toBool(true); }, 3000));

    EXPECT_EQ(largeAppWindows(*x), 0);
    doubleTap(*x, kSuperL);
    EXPECT_TRUE(spinUntil([&] { return largeAppWindows(*x) == 1; }, 3000))
        << "the launcher window did not open";
    pause(600);
    doubleTap(*x, kSuperL);
    EXPECT_TRUE(spinUntil([&] { return largeAppWindows(*x) == 0; }, 3000))
        << "the launcher window did not close";

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

TEST(KeyboardGestureApp, DoubleTapsFollowTheKeysAsTheKeyboardMapsThem) {
    VL_REQUIRE_DISPLAY();
    KeymapOption option(QStringLiteral("altwin:swap_alt_win"));
    ASSERT_TRUE(option.ok());
    RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.setting("swiftKeyboardFocus").toString() == "Option"; }, 5000))
        << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // The key in Super's place now types Alt: its double tap flips Focus.
    doubleTap(*x, kSuperL);
    EXPECT_TRUE(spinUntil([&] { return app.setting("focus").toBool(); }, 3000)) << app.output().toStdString();
    EXPECT_EQ(largeAppWindows(*x), 0) << "the launcher opened: the key was read as Super";
    pause(600);
    doubleTap(*x, kSuperL);
    EXPECT_TRUE(spinUntil([&] { return !app.setting("focus").toBool(true); }, 3000));
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}
