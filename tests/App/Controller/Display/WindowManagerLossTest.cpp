// The real executable on a desktop of the test's own, whose window manager restarts under it.
#include "support/Display.h"
#include "support/PrivateDesktop.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

using vl::test::PrivateDesktop;
using vl::test::RunningApp;
using vl::test::spinUntil;

// A window manager replaced again and again, and one killed and started again after a while,
// once ended the app within 5 s ("Stopped" its only word). It waits for one to come back with
// its tools paused, tells the user once when none comes within a few seconds, and goes on.
TEST(WindowManagerLoss, TheAppWaitsForAWindowManagerToComeBackAndGoesOn) {
    VL_REQUIRE_DISPLAY();
    PrivateDesktop desktop;
    if (!desktop.start()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(desktop.startWindowManager());
    RunningApp app({}, desktop.display());
    ASSERT_TRUE(app.start()) << app.output().toStdString();

    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(desktop.startWindowManager(/*replace=*/true)) << "replace " << i;
    ASSERT_TRUE(desktop.stopWindowManager());
    // Noticed at the next check, then told once the grace has passed.
    const auto logged = [&](const char* text) { return app.logText().count(QLatin1String(text)); };
    EXPECT_TRUE(spinUntil([&] { return logged("told the user") == 1; }, 20000))
        << app.logText().toStdString();
    EXPECT_GE(logged("tools paused until it is back"), 1);
    const int resumedBefore = logged("tools go on");
    ASSERT_TRUE(desktop.startWindowManager());
    EXPECT_TRUE(spinUntil([&] { return logged("tools go on") > resumedBefore; }, 10000))
        << app.logText().toStdString();
    EXPECT_TRUE(app.running()) << app.output().toStdString();
    EXPECT_EQ(logged("told the user"), 1);
    EXPECT_EQ(logged("Stopped"), 0);
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}
