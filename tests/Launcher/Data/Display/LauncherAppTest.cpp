// The real executable on the shared test desktop: a per-link hotkey opens its link and a
// link flagged for the tray gets its own icon in the tray host.
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"
#include "Store/ShortcutLinkSeed.h"
#include "Store/StoreTestSupport.h"
#include "support/AppProcess.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xtest.h>

#include <csignal>

using namespace vl;

namespace {

// X keycodes on the test server (evdev code + 8).
constexpr uint8_t kControlL = 37, kAltL = 64, kK = 45;
constexpr quint16 kVirtualK = 40;

int countSmallTrayWindows(x11::XConnection& x, xcb_window_t parent) {
    int count = 0;
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), child), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            auto cookie = xcb_get_property(x.get(), 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
            x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
            x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), child), nullptr));
            if (reply && xcb_get_property_value_length(reply.get()) > 0 &&
                QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get()))) == "vantaloop" &&
                geometry && geometry->width <= 64 && geometry->height <= 64)
                ++count;
        }
        count += countSmallTrayWindows(x, child);
    }
    return count;
}

} // namespace

TEST(LauncherApp, PerLinkHotkeyOpensItsLinkAndTrayLinkShows) {
    VL_REQUIRE_DISPLAY();
    QTemporaryDir home;
    const QString marker = home.path() + "/opened.marker";
    const QString dataHome = home.path() + "/data";
    const QString entry = test::writeMarkerEntry(dataHome, marker);
    ASSERT_FALSE(entry.isEmpty());
    const QString configDir = home.path() + "/config/" + VL_TEST_BUNDLE_ID;
    ASSERT_TRUE(QDir().mkpath(configDir));
    {
        QJsonObject settings{
            {"appFirstRun", QJsonObject{{"type", "bool"}, {"value", false}}},
            {"appAutoCheckUpdate", QJsonObject{{"type", "bool"}, {"value", false}}},
        };
        QFile file(configDir + "/defaults.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(settings).toJson());
    }
    // The store the app will open: one panel with the application link, its hotkey
    // Control+Alt+K and its tray flag.
    ASSERT_TRUE(test::seedShortcutLink(dataHome, entry, kVirtualK, quint64(0x40000 | 0x80000), true));

    QString output; // made first, so it outlives the process (see startApp)
    QProcess app;
    test::startApp(app, QStringLiteral(VL_TEST_APP_EXE), home.path(), output);
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(test::waitUntil([&] { return output.contains(QStringLiteral(VL_TEST_APP_NAME " ")); }, 10000))
        << output.toStdString();

    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    // The app's own status icon and the link's icon.
    EXPECT_TRUE(test::waitUntil([&] { return countSmallTrayWindows(*x, x->root()) >= 2; }, 8000))
        << "no tray link icon; " << output.toStdString();

    // The hotkey is pressed until the app has registered it (it loads the store at start).
    EXPECT_TRUE(test::waitUntil(
        [&] {
            for (uint8_t key : {kControlL, kAltL, kK})
                xcb_test_fake_input(x->get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            for (uint8_t key : {kK, kAltL, kControlL})
                xcb_test_fake_input(x->get(), XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            x->flush();
            return test::waitUntil([&] { return QFile::exists(marker); }, 500);
        },
        10000))
        << output.toStdString();

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
}
