// The real executable on the shared test desktop (Xvfb + openbox + a tray host).
#include "App/Controller/StatusBarView.h"
#include "Platform/X11/XConnection.h"
#include "support/AppProcess.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xtest.h>

#include <csignal>

using namespace vl;

namespace {

bool spinUntil(const std::function<bool()>& done, int ms) {
    return test::waitUntil(done, ms);
}

QString outputFolder() {
    const QString folder = QStringLiteral(VL_TEST_OUTPUT_DIR) + "/screenshots";
    QDir().mkpath(folder);
    return folder;
}

// X keycodes on the test server (evdev code + 8).
constexpr uint8_t kControlL = 37, kAltL = 64, kF = 41;

void press(x11::XConnection& x, std::initializer_list<uint8_t> keys) {
    for (uint8_t key : keys)
        xcb_test_fake_input(x.get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        xcb_test_fake_input(x.get(), XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 50)
        QCoreApplication::processEvents();
}

struct FoundWindow {
    xcb_window_t id = 0;
    QRect rect; // root coordinates
};

QByteArray wmClassInstance(x11::XConnection& x, xcb_window_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())));
}

// Every mapped window of the app's class, anywhere in the tree (the tray icon sits inside the tray host).
std::vector<FoundWindow> appWindows(x11::XConnection& x, xcb_window_t parent) {
    std::vector<FoundWindow> found;
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), child), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (wmClassInstance(x, child) == "vantaloop") {
            x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), child), nullptr));
            x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                x.get(), xcb_translate_coordinates(x.get(), child, x.root(), 0, 0), nullptr));
            if (geometry && origin)
                found.push_back(
                    {child, QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)});
        }
        auto below = appWindows(x, child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

void click(x11::XConnection& x, QPoint at, uint8_t button) {
    xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), int16_t(at.x()),
                        int16_t(at.y()), 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

QJsonObject readSettings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(TrayApp, TrayIconEmbedsAndTheMenuListsItsRows) {
    VL_REQUIRE_DISPLAY();
    ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 3000)) << "no tray host";
    StatusBarView view([] { return StatusMenuState{}; }, nullptr);
    EXPECT_TRUE(spinUntil([&] { return !view.trayIcon()->geometry().isEmpty(); }, 3000))
        << "icon not embedded";

    QMenu* menu = view.menu();
    menu->popup(QPoint(200, 200));
    ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }, 2000));
    QStringList texts;
    for (auto* action : menu->actions())
        if (!action->isSeparator() && !action->text().isEmpty()) texts << action->text();
    EXPECT_GE(texts.size(), 12) << texts.join(" | ").toStdString();
    const QImage shot = menu->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(outputFolder() + "/tray-menu.png"));
    menu->hide();
}

TEST(TrayApp, ExecutableStartsFlipsFocusFromItsHotkeyAndStopsOnSigterm) {
    VL_REQUIRE_DISPLAY();
    QTemporaryDir home;
    const QString configDir = home.path() + "/config/" + VL_TEST_BUNDLE_ID;
    ASSERT_TRUE(QDir().mkpath(configDir));
    const QString settingsPath = configDir + "/defaults.json";
    {
        // Onboarding done; the Focus shortcut is Control+Option+F.
        QJsonObject settings{
            {"appFirstRun", QJsonObject{{"type", "bool"}, {"value", false}}},
            {"appAutoCheckUpdate", QJsonObject{{"type", "bool"}, {"value", false}}},
            {"focusShortcutKey", QJsonObject{{"type", "uint"}, {"value", "3"}}},
            {"focusShortcutFlags",
             QJsonObject{{"type", "uint"}, {"value", QString::number(0x40000 | 0x80000)}}},
        };
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(settings).toJson());
    }

    QProcess app;
    QString output;
    test::startApp(app, QStringLiteral(VL_TEST_APP_EXE), home.path(), output);
    ASSERT_TRUE(app.waitForStarted(5000));

    ASSERT_TRUE(spinUntil([&] { return output.contains(QStringLiteral(VL_TEST_APP_NAME " ")); }, 10000))
        << "no start line: " << output.toStdString();

    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // The tray icon: a small window of ours embedded in the tray host along the top edge.
    FoundWindow icon;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const auto& w : appWindows(*x, x->root()))
                if (w.rect.width() <= 64 && w.rect.height() <= 64 && w.rect.top() < 40) icon = w;
            return icon.id != 0;
        },
        5000))
        << "no tray icon";

    // A right click opens the menu: a tall popup window of ours.
    click(*x, icon.rect.center(), 3);
    FoundWindow menu;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const auto& w : appWindows(*x, x->root()))
                if (w.rect.height() > 200) menu = w;
            return menu.id != 0;
        },
        5000))
        << "the tray menu did not open";
    if (auto* screen = QGuiApplication::primaryScreen()) {
        EXPECT_TRUE(screen->grabWindow(0).save(outputFolder() + "/tray-menu-open.png"));
    }
    press(*x, {9}); // Escape closes the menu
    EXPECT_TRUE(spinUntil(
        [&] {
            for (const auto& w : appWindows(*x, x->root()))
                if (w.id == menu.id) return false;
            return true;
        },
        3000));

    press(*x, {kControlL, kAltL, kF});
    EXPECT_TRUE(
        spinUntil([&] { return readSettings(settingsPath)["focus"].toObject()["value"].toBool(); }, 3000))
        << output.toStdString();
    press(*x, {kControlL, kAltL, kF});
    EXPECT_TRUE(spinUntil(
        [&] { return !readSettings(settingsPath)["focus"].toObject()["value"].toBool(true); }, 3000));

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return app.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    output += QString::fromUtf8(app.readAll());
    EXPECT_TRUE(output.contains("Stopped")) << output.toStdString();
}
