/*
 * Opens a connection to the X server and checks that a preloaded atom comes back non-zero and the
 * same on both lookups, and that a display nobody serves yields null.
 */
#include "Platform/X11/XConnection.h"
#include "support/Display.h"

#include <gtest/gtest.h>

using vl::x11::XConnection;

TEST(XConnection, OpensTheDisplayAndInternsAtoms) {
    VL_REQUIRE_DISPLAY();
    auto connection = XConnection::open();
    ASSERT_NE(connection, nullptr);
    EXPECT_NE(connection->root(), 0u);
    connection->preloadAtoms({"_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"});
    const auto active = connection->atom("_NET_ACTIVE_WINDOW");
    EXPECT_NE(active, 0u);
    EXPECT_EQ(connection->atom("_NET_ACTIVE_WINDOW"), active);
}

TEST(XConnection, NoDisplayGivesNull) {
    EXPECT_EQ(XConnection::open(":4242"), nullptr);
}
