#include "Platform/X11/CapabilityProbe.h"
#include "support/Display.h"

#include <gtest/gtest.h>

using namespace vl;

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

#include <QProcess>

// A bare X server of our own, without a window manager.
TEST(X11CapabilityProbe, DisplayWithoutWindowManagerLacksOnlyTheManager) {
    VL_REQUIRE_DISPLAY();
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1 prints the display number it picked on standard output.
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"});
    if (!xvfb.waitForStarted(5000)) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.waitForReadyRead(10000));
    const QByteArray number = xvfb.readAllStandardOutput().trimmed();
    ASSERT_FALSE(number.isEmpty());

    Capabilities found;
    {
        x11::X11CapabilityProbe probe(":" + number);
        found = probe.probe();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    EXPECT_TRUE(found.x11Display);
    EXPECT_TRUE(found.xinput22);
    EXPECT_TRUE(found.xtest);
    EXPECT_FALSE(found.ewmhWindowManager);
    EXPECT_EQ(found.missing(), QStringList{"ewmhWindowManager"});
}
