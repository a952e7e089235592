/*
 * Runs the colour scheme reader against stub portals on a private message bus, so the desktop's
 * own preference plays no part. The fixture starts the bus and publishes a stub on one connection;
 * the test builds the reader on a second one and waits for its scheme, since bus messages arrive
 * asynchronously. The other tests check the value mapping without a bus, and the search for a
 * running session bus through environment variables.
 */
#include "Platform/Linux/PortalColorScheme.h"
#include "PrivateBus.h"
#include "StubPortal.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

using namespace vl;
using Scheme = ColorSchemePreference::Scheme;
using vl::test::OldStubPortal;
using vl::test::portalPath;
using vl::test::PrivateBus;
using vl::test::StubPortal;

namespace {

struct PortalFixture : ::testing::Test {
    PrivateBus bus;
    // QDBusConnection has no default constructor, so this placeholder stands in until SetUp()
    // assigns the real connection.
    QDBusConnection service{QString()};

    void SetUp() override {
        if (!bus.isUp()) GTEST_SKIP() << "dbus-daemon could not be started";
        service = bus.connect("portal-stub");
        ASSERT_TRUE(service.isConnected());
    }
    void publish(QObject* portal) {
        // The object goes up before the name, so whoever sees the name on the bus finds the portal
        // already there.
        ASSERT_TRUE(service.registerObject(portalPath, portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    }
};

} // namespace

TEST_F(PortalFixture, ReadsThePreferenceAndFollowsItsChanges) {
    StubPortal portal;
    portal.bus = &service;
    publish(&portal);
    linuxdesktop::PortalColorScheme scheme(bus.connect("app"));
    int changes = 0;
    QObject::connect(&scheme, &ColorSchemePreference::changed, [&] { ++changes; });
    ASSERT_TRUE(test::waitUntil([&] { return scheme.scheme() == Scheme::dark; }));

    portal.change("color-scheme", 2);
    ASSERT_TRUE(test::waitUntil([&] { return scheme.scheme() == Scheme::light; }));
    // Signals from one sender arrive in order, so once the scheme below reads unknown, this one
    // has been handled too.
    portal.change("accent-color", 1); // another setting of the group
    portal.change("color-scheme", 0); // no preference: the app falls back to its own reading
    ASSERT_TRUE(test::waitUntil([&] { return scheme.scheme() == Scheme::unknown; }));
    // Unknown to dark by the first read, dark to light, light to unknown; the accent colour adds
    // none.
    EXPECT_EQ(changes, 3);
}

TEST_F(PortalFixture, AnOlderPortalIsReadThroughRead) {
    OldStubPortal portal;
    publish(&portal);
    linuxdesktop::PortalColorScheme scheme(bus.connect("app"));
    EXPECT_TRUE(test::waitUntil([&] { return scheme.scheme() == Scheme::light; }));
}

TEST(PortalColorScheme, PortalValues) {
    EXPECT_EQ(linuxdesktop::PortalColorScheme::fromPortalValue(1u), Scheme::dark);
    EXPECT_EQ(linuxdesktop::PortalColorScheme::fromPortalValue(2u), Scheme::light);
    EXPECT_EQ(linuxdesktop::PortalColorScheme::fromPortalValue(0u), Scheme::unknown);
    EXPECT_EQ(linuxdesktop::PortalColorScheme::fromPortalValue(7u), Scheme::unknown);
    EXPECT_EQ(linuxdesktop::PortalColorScheme::fromPortalValue(QString("dark")), Scheme::unknown);
    EXPECT_EQ(linuxdesktop::PortalColorScheme::fromPortalValue(QVariant::fromValue(QDBusVariant(1u))),
              Scheme::dark);
}

// Where no session bus runs, none is started (asking for it would autolaunch one through X11,
// a process of ours that outlives us); the user bus socket of the runtime folder is found
// without the variable.
TEST(PortalColorScheme, UsesOnlyABusThatRuns) {
    QTemporaryDir runtime;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_FALSE(linuxdesktop::PortalColorScheme::runningSessionBus().isConnected());

    PrivateBus userBus(runtime.path() + "/bus");
    if (userBus.isUp()) {
        EXPECT_TRUE(linuxdesktop::PortalColorScheme::runningSessionBus().isConnected());
    }
    // This connection was not made through userBus.connect(), so the destructor of userBus would
    // not drop it.
    QDBusConnection::disconnectFromBus("vl-user-bus");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // qgetenv() gives an empty array for an unset variable, so an empty saved value is put back as
    // unset.
    if (address.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    if (runtimeBefore.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
}
