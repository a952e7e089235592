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
