// The real executable on the shared test desktop: modifier double taps typed through XTest.
// VL_TEST_APP_WRAPPER runs the app under a tool (e.g. "valgrind --error-exitcode=99"); the
// waits then stretch by VL_TEST_SLOWDOWN (a factor, 1 when unset).
#include "Platform/X11/XConnection.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace vl;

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

int slowdown() {
    return std::max(1, qEnvironmentVariableIntValue("VL_TEST_SLOWDOWN"));
}

QJsonObject readSettings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// How many mapped windows of the app's class larger than a tray icon exist anywhere in the tree.
int largeAppWindows(x11::XConnection& x, xcb_window_t parent) {
    int found = 0;
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), child), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        x11::XcbPtr<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
            x.get(), xcb_get_property(x.get(), 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
            nullptr));
        x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), child), nullptr));
        if (wmClass && xcb_get_property_value_length(wmClass.get()) > 0 &&
            QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get()))) == "vantaloop" &&
            geometry && geometry->width > 300 && geometry->height > 200)
            ++found;
        found += largeAppWindows(x, child);
    }
    return found;
}

} // namespace

TEST(KeyboardGestureApp, DoubleTapsOpenTheLauncherAndFlipFocus) {
    VL_REQUIRE_DISPLAY();
    QTemporaryDir home;
    const QString configDir = home.path() + "/config/" + VL_TEST_BUNDLE_ID;
    ASSERT_TRUE(QDir().mkpath(configDir));
    const QString settingsPath = configDir + "/defaults.json";
    {
        const QJsonObject settings{
            {"appFirstRun", QJsonObject{{"type", "bool"}, {"value", false}}},
            {"appAutoCheckUpdate", QJsonObject{{"type", "bool"}, {"value", false}}},
        };
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(settings).toJson());
    }

    QProcess app;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QString output;
    QObject::connect(&app, &QProcess::readyRead, [&] { output += QString::fromUtf8(app.readAll()); });
    QStringList command = qEnvironmentVariable("VL_TEST_APP_WRAPPER").split(' ', Qt::SkipEmptyParts);
    command << QStringLiteral(VL_TEST_APP_EXE);
    app.start(command.takeFirst(), command);
    ASSERT_TRUE(app.waitForStarted(5000));
    const int wait = 3000 * slowdown();
    auto stop = [&] {
        ::kill(pid_t(app.processId()), SIGTERM);
        test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 5000 * slowdown());
    };

    // The keyboard gestures have written their defaults: Launcher on Super, Focus on Alt.
    const bool started = test::waitUntil(
        [&] {
            const auto settings = readSettings(settingsPath);
            return settings["swiftKeyboardFocus"].toObject()["value"].toString() == "Option" &&
                   output.contains(QStringLiteral(VL_TEST_APP_NAME " "));
        },
        10000 * slowdown());
    if (!started) stop();
    ASSERT_TRUE(started) << output.toStdString();

    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const auto focusValue = [&]() -> QJsonValue {
        return readSettings(settingsPath)["focus"].toObject()["value"];
    };

    doubleTap(*x, kAltL);
    EXPECT_TRUE(test::waitUntil([&] { return focusValue().toBool(); }, wait)) << output.toStdString();
    pause(600); // a third tap right away would pair with nothing, but keep the pairs apart
    doubleTap(*x, kAltL);
    EXPECT_TRUE(test::waitUntil([&] { return !focusValue().toBool(true); }, wait));

    EXPECT_EQ(largeAppWindows(*x, x->root()), 0);
    doubleTap(*x, kSuperL);
    EXPECT_TRUE(test::waitUntil([&] { return largeAppWindows(*x, x->root()) == 1; }, wait))
        << "the launcher window did not open";
    pause(600);
    doubleTap(*x, kSuperL);
    EXPECT_TRUE(test::waitUntil([&] { return largeAppWindows(*x, x->root()) == 0; }, wait))
        << "the launcher window did not close";

    stop();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
}
