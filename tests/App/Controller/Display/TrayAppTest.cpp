// The real executable on the shared test desktop (Xvfb + openbox + a tray host).
// VL_TEST_APP_WRAPPER runs the app under a tool, e.g. "valgrind --error-exitcode=99
// --suppressions=tests/support/valgrind.supp"; waits then stretch by VL_TEST_SLOWDOWN
// (default 40 with a wrapper).
#include "App/Controller/StatusBarView.h"
#include "Platform/X11/XConnection.h"
#include "support/Display.h"
#include "support/Monitors.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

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
#include <QSet>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <xcb/xtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>

using namespace vl;
using A = StatusMenuAction;
using Kind = StatusMenuRow::Kind;

namespace {

using test::appWindows;
using test::FoundWindow;
using test::readSettings;
using test::RunningApp;
using test::spinUntil;

// X keycodes on the test server (evdev code + 8).
constexpr uint8_t kEscape = 9, kControlL = 37, kAltL = 64, kF = 41, kReturn = 36;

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

bool isMapped(x11::XConnection& x, xcb_window_t window) {
    for (const auto& w : appWindows(x, x.root()))
        if (w.id == window) return true;
    return false;
}

void moveTo(x11::XConnection& x, QPoint at) {
    xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), int16_t(at.x()),
                        int16_t(at.y()), 0);
    x.flush();
}

void click(x11::XConnection& x, QPoint at, uint8_t button) {
    moveTo(x, at);
    xcb_test_fake_input(x.get(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

bool focusSetting(const QString& settingsPath) {
    return readSettings(settingsPath)["focus"].toObject()["value"].toBool();
}

// A window's contents are drawn: more than a flat fill, over most of it. Before its first paint
// a window shows what lies beneath, here the black root and, for a menu, the tray icon it opened
// from, which alone has several colours.
bool hasDrawing(const QImage& image) {
    QSet<QRgb> colours;
    int samples = 0;
    int blank = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            ++samples;
            if (qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0) ++blank;
        }
    return colours.size() > 4 && blank * 2 < samples;
}

// The tray icon once the tray host has embedded and mapped it: a small window of ours whose
// parent is a window of the host, along the top edge.
std::optional<FoundWindow> embeddedTrayIcon(x11::XConnection& x) {
    std::optional<FoundWindow> icon;
    spinUntil(
        [&] {
            for (const auto& w : appWindows(x, x.root()))
                if (w.parent != x.root() && w.rect.width() <= 64 && w.rect.height() <= 64 &&
                    w.rect.top() < 40 && !w.rect.isEmpty())
                    icon = w;
            return icon.has_value();
        },
        5000);
    return icon;
}

std::optional<FoundWindow> newAppWindow(x11::XConnection& x, const QSet<xcb_window_t>& known, int minHeight) {
    for (const auto& w : appWindows(x, x.root()))
        if (!known.contains(w.id) && w.rect.height() >= minHeight) return w;
    return std::nullopt;
}

// The windows of ours shown now, to tell a new one from.
QSet<xcb_window_t> shownIds(x11::XConnection& x) {
    QSet<xcb_window_t> known;
    for (const auto& w : appWindows(x, x.root()))
        known.insert(w.id);
    return known;
}

// The menu takes the keyboard a moment after it maps: an Escape before that is pressed again.
bool escapeClosesMenu(x11::XConnection& x, xcb_window_t menu) {
    for (int escape = 0; escape < 3 && isMapped(x, menu); ++escape) {
        press(x, {kEscape});
        spinUntil([&] { return !isMapped(x, menu); }, 1000);
    }
    return !isMapped(x, menu);
}

// Right-clicks the icon until a menu of ours shows (the first click can land before the icon
// takes input); the menu once its rows are drawn.
std::optional<FoundWindow> openTrayMenu(x11::XConnection& x, const FoundWindow& icon) {
    const QSet<xcb_window_t> known = shownIds(x);
    std::optional<FoundWindow> menu;
    for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
        click(x, icon.rect.center(), 3);
        spinUntil(
            [&] {
                menu = newAppWindow(x, known, 200);
                return menu.has_value();
            },
            1500);
    }
    if (menu && !spinUntil([&] { return hasDrawing(windowPixels(x, *menu)); }, 3000)) return std::nullopt;
    return menu;
}

// One click on the icon with the button; the menu of ours that shows within `ms` after it, if one
// does, and how long after the click it showed.
std::optional<FoundWindow> menuOnClick(x11::XConnection& x, const FoundWindow& icon, int button, int ms,
                                       qint64* waitedMs = nullptr) {
    const QSet<xcb_window_t> known = shownIds(x);
    QElapsedTimer waited;
    waited.start();
    click(x, icon.rect.center(), button);
    std::optional<FoundWindow> menu;
    spinUntil(
        [&] {
            menu = newAppWindow(x, known, 200);
            return menu.has_value();
        },
        ms);
    if (waitedMs) *waitedMs = waited.elapsed();
    return menu;
}

// The menu's first opening builds it: opened once and closed again, so that is not measured after.
::testing::AssertionResult menuBuiltByAFirstOpening(x11::XConnection& x, const FoundWindow& icon) {
    const auto first = openTrayMenu(x, icon);
    if (!first) return ::testing::AssertionFailure() << "the tray menu did not open";
    press(x, {kEscape});
    if (!spinUntil([&] { return !isMapped(x, first->id); }, 3000))
        return ::testing::AssertionFailure() << "the tray menu did not close on Escape";
    return ::testing::AssertionSuccess();
}

// Settings that put the Focus shortcut on Ctrl+Alt+F.
QJsonObject focusOnCtrlAltF() {
    return {
        {"focusShortcutKey", QJsonObject{{"type", "uint"}, {"value", "3"}}},
        {"focusShortcutFlags", QJsonObject{{"type", "uint"}, {"value", QString::number(0x40000 | 0x80000)}}},
    };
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
    EXPECT_TRUE(shot.save(test::screenshotDir() + "/tray-menu.png"));
    menu->hide();
}

TEST(TrayApp, ExecutableStartsFlipsFocusFromItsHotkeyAndStopsOnSigterm) {
    VL_REQUIRE_DISPLAY();
    RunningApp app(focusOnCtrlAltF());
    ASSERT_TRUE(app.start()) << "no start line: " << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    const auto icon = embeddedTrayIcon(*x);
    ASSERT_TRUE(icon) << "no tray icon";
    const auto menu = openTrayMenu(*x, *icon);
    ASSERT_TRUE(menu) << "the tray menu did not open";
    const QImage shot = windowPixels(*x, *menu);
    EXPECT_TRUE(hasDrawing(shot)) << "the menu is not in the picture";
    EXPECT_TRUE(shot.save(test::screenshotDir() + "/tray-menu-open.png"));
    press(*x, {kEscape});
    EXPECT_TRUE(spinUntil([&] { return !isMapped(*x, menu->id); }, 3000));

    press(*x, {kControlL, kAltL, kF});
    EXPECT_TRUE(spinUntil([&] { return focusSetting(app.settingsPath()); }, 3000))
        << app.output().toStdString();
    press(*x, {kControlL, kAltL, kF});
    EXPECT_TRUE(spinUntil([&] { return !focusSetting(app.settingsPath()); }, 3000));

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
    EXPECT_TRUE(app.output().contains("Stopped")) << app.output().toStdString();
}

// A window's title as its WM_NAME holds it.
QByteArray wmName(x11::XConnection& x, xcb_window_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Whether a window with that title is anywhere below `parent` (a managed window sits in its frame).
bool hasTitledWindow(x11::XConnection& x, xcb_window_t parent, const QByteArray& title) {
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (wmName(x, children[i]) == title || hasTitledWindow(x, children[i], title)) return true;
    return false;
}

// Focus comes up without a compositor while the user goes on: one click on the tray icon right
// after the overlay shows opens the menu, and Escape closes it. Each round turns Focus on afresh
// (a new overlay, nothing drawn yet). How soon the menu comes is printed here and timed by
// BM_TrayMenuRightAfterFocusComesUp; the wait below fails only a click lost or an app that hangs.
TEST(TrayApp, TheTrayMenuOpensOnOneClickRightAfterFocusComesUp) {
    VL_REQUIRE_DISPLAY();
    RunningApp app(focusOnCtrlAltF());
    ASSERT_TRUE(app.start()) << "no start line: " << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const auto icon = embeddedTrayIcon(*x);
    ASSERT_TRUE(icon) << "no tray icon";
    ASSERT_TRUE(menuBuiltByAFirstOpening(*x, *icon));
    // A window for Focus to keep bright; the rest of the screen is dimmed.
    const QByteArray title = "tray-focus-front-" + QByteArray::number(QCoreApplication::applicationPid());
    QProcess xterm;
    xterm.start("xterm", {"-T", QString::fromLatin1(title), "-geometry", "80x24+300+200"});
    if (!xterm.waitForStarted(5000)) GTEST_SKIP() << "xterm is not installed";
    ASSERT_TRUE(spinUntil([&] { return hasTitledWindow(*x, x->root(), title); }, 10000));
    const QSize screen = test::rootRect(*x).size();
    const auto overlayShown = [&] {
        for (const auto& w : appWindows(*x, x->root()))
            if (w.rect.width() * 10 >= screen.width() * 9 && w.rect.height() * 10 >= screen.height() * 9)
                return true;
        return false;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        press(*x, {kControlL, kAltL, kF});
        ASSERT_TRUE(spinUntil(overlayShown, 5000)) << "Focus did not come up";
        // One click, not a second one: a click the app lost would be hidden by another.
        qint64 delay = 0;
        const auto menu = menuOnClick(*x, *icon, 3, 10000, &delay);
        ASSERT_TRUE(menu) << "the tray menu did not open on one click\n" << app.output().toStdString();
        std::cout << "tray menu mapped " << delay << " ms after the click\n";
        ASSERT_TRUE(escapeClosesMenu(*x, menu->id)) << "the tray menu did not close on Escape";
        press(*x, {kControlL, kAltL, kF});
        ASSERT_TRUE(spinUntil([&] { return !overlayShown(); }, 5000)) << "Focus did not go";
    }
    xterm.kill();
    xterm.waitForFinished(3000);
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// Every click on the icon opens the menu, also one that comes so soon after the last that it
// arrives as a double click (Escape and at once a click again): with either button, at the
// app's defaults (mouse gestures hold right presses back and pass clicks on).
TEST(TrayApp, AClickSoonAfterTheLastOneOpensTheMenuToo) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    ASSERT_TRUE(app.start()) << "no start line: " << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const auto icon = embeddedTrayIcon(*x);
    ASSERT_TRUE(icon) << "no tray icon";
    ASSERT_TRUE(menuBuiltByAFirstOpening(*x, *icon));
    int leastQuick = 5;
    for (const int button : {3, 1}) {
        SCOPED_TRACE(button);
        int quick = 0; // clicks within 300 ms of the one before: well inside the 400 ms double-click time
        QElapsedTimer sinceLast;
        for (int clickNo = 0; clickNo < 6; ++clickNo) {
            SCOPED_TRACE(clickNo);
            if (clickNo > 0 && sinceLast.elapsed() < 300) ++quick;
            sinceLast.start();
            const auto menu = menuOnClick(*x, *icon, button, 3000);
            ASSERT_TRUE(menu) << "the tray menu did not open on one click";
            ASSERT_TRUE(escapeClosesMenu(*x, menu->id)) << "the tray menu did not close on Escape";
        }
        std::cout << "button " << button << ": " << quick << " of 5 clicks came within 300 ms\n";
        leastQuick = std::min(leastQuick, quick);
    }
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
    if (leastQuick == 0)
        GTEST_SKIP() << "a button had no click soon enough after the last to be a double click";
}

// Each row is clicked with the pointer in the real menu, as a user does. Left out: Quit,
// Share (tells its result in a modal alert), and the rows that hand an address to the
// desktop's browser (feedback, privacy: left out without an address anyway).
TEST(TrayApp, ClickingEachMenuRowKeepsTheAppRunning) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    ASSERT_TRUE(app.start()) << "no start line: " << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const auto icon = embeddedTrayIcon(*x);
    ASSERT_TRUE(icon) << "no tray icon";

    // The same menu laid out here gives each row's place in the app's menu (the tests' build has
    // no update site, so neither menu has a Check for Updates row).
    StatusBarView layout([] { return StatusMenuState{}; }, nullptr);
    layout.trayIcon()->hide();
    QMenu* local = layout.menu();
    local->ensurePolished();
    // Within the menu's window, in the desktop's pixels (the menu lays its rows out in Qt's points).
    auto rowCentre = [](QMenu* menu, int index) {
        const QRect r = menu->actionGeometry(menu->actions().at(index));
        return QPoint(r.left() + 40, r.center().y()) * menu->devicePixelRatioF();
    };
    auto indexOf = [](const std::vector<StatusMenuRow>& rows, auto match) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (match(rows[i])) return int(i);
        return -1;
    };
    const auto& rows = layout.rows();

    struct Step {
        const char* name;
        A action;         // the row's action
        bool inSubmenu;   // the row sits in the first submenu holding such a row
        bool opensWindow; // a new window of ours shows
        std::optional<bool> focusAfter;
    };
    const Step steps[] = {
        {"Enable Focus (on)", A::OpenFocus, false, false, true},
        {"Enable Focus (off)", A::OpenFocus, false, false, false},
        {"Space: the disabled no-snapshots row", A::None, true, false, {}},
        {"Swift settings", A::ShowSwiftSettings, false, true, {}},
        {"Magnet settings", A::ShowMagnetSettings, false, true, {}},
        {"Space settings", A::ShowSpaceSettings, false, true, {}},
        {"Focus settings", A::ShowFocusSettings, false, true, {}},
        {"Slide settings", A::ShowSlideSettings, false, true, {}},
        {"Switcher settings", A::ShowSwitcherSettings, false, true, {}},
        {"App settings", A::ShowAppSettings, false, true, {}},
        {"About", A::ShowAboutPage, true, false, {}},
        // Late: the launcher opens under the pointer, over the tray.
        {"Open Launcher", A::OpenLauncher, false, true, {}},
        // After the launcher: its settings page shows the launcher while it is open, where the
        // row above would then hide it.
        {"Launcher settings", A::ShowLauncherSettings, false, true, {}},
    };

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto menu = openTrayMenu(*x, *icon);
        ASSERT_TRUE(menu) << "the tray menu did not open; running: " << app.running() << "\n"
                          << app.output().toStdString();
        // The desktop's pixels; the menu's size hint is in Qt's points.
        ASSERT_EQ(menu->rect.height(), qRound(local->sizeHint().height() * local->devicePixelRatioF()))
            << "the menu here differs from the app's";
        QSet<xcb_window_t> known = shownIds(*x);

        auto isStep = [&](const StatusMenuRow& r) { return r.kind == Kind::Item && r.action == step.action; };
        QMenu* rowMenu = local;
        FoundWindow rowWindow = *menu;
        const std::vector<StatusMenuRow>* rowList = &rows;
        if (step.inSubmenu) {
            const int parent = indexOf(rows, [&](const StatusMenuRow& r) {
                return std::any_of(r.submenu.begin(), r.submenu.end(), isStep);
            });
            ASSERT_GE(parent, 0);
            click(*x, menu->rect.topLeft() + rowCentre(local, parent), 1);
            std::optional<FoundWindow> submenu;
            ASSERT_TRUE(spinUntil(
                [&] {
                    submenu = newAppWindow(*x, known, 10);
                    return submenu && hasDrawing(windowPixels(*x, *submenu));
                },
                3000))
                << "the submenu did not open";
            known.insert(submenu->id);
            rowMenu = local->actions().at(parent)->menu();
            rowWindow = *submenu;
            rowList = &rows[std::size_t(parent)].submenu;
        }
        const int row = indexOf(*rowList, isStep);
        ASSERT_GE(row, 0);
        const QPoint target = rowWindow.rect.topLeft() + rowCentre(rowMenu, row);
        moveTo(*x, target);
        click(*x, target, 1);

        if ((*rowList)[std::size_t(row)].enabled) {
            EXPECT_TRUE(spinUntil([&] { return !isMapped(*x, menu->id); }, 3000)) << "the menu stayed open";
        } else {
            press(*x, {kEscape}); // a disabled row leaves the menus open
            press(*x, {kEscape});
            EXPECT_TRUE(spinUntil([&] { return !isMapped(*x, menu->id); }, 3000));
        }
        if (step.opensWindow) {
            EXPECT_TRUE(spinUntil([&] { return newAppWindow(*x, known, 100).has_value(); }, 5000))
                << "no window opened";
        }
        if (step.focusAfter) {
            EXPECT_TRUE(
                spinUntil([&] { return focusSetting(app.settingsPath()) == *step.focusAfter; }, 3000));
        }
        ASSERT_TRUE(app.running()) << app.output().toStdString();
    }

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// Through each change of the monitors that display settings make (the second unplugged and
// plugged in again, made smaller, made the main one; the tray's own made smaller, set lower than
// the tray host's panel, which stays where it was on the X screen, unplugged and plugged in again)
// the app's icon stays in its slot on the real tray host, and a right click on it from xdotool,
// run as its own program, opens the menu.
TEST(TrayApp, TwoMonitorsTheTrayIconAnswersAfterEveryMonitorChange) {
    VL_REQUIRE_TWO_MONITORS();
    const auto found = test::monitors();
    const test::Monitor first = found.front(), second = found.back();
    test::MonitorsPutBack putBack;
    RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(embeddedTrayIcon(*x)) << "icon not embedded\n" << app.output().toStdString();

    const QRect secondSmaller(second.frame.x(), second.frame.y(), 1280, 720);
    const QRect firstSmaller(first.frame.x(), first.frame.y(), 1600, 900);
    const QRect firstLower = first.frame.adjusted(0, 200, 0, 0);
    const auto hasFrame = [](const test::Monitor& monitor, const QRect& frame) {
        return [name = monitor.name, frame] {
            const auto now = test::monitorNamed(name);
            return now && now->frame == frame;
        };
    };
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool()> made; // xrandr lists the change
    } changes[] = {
        {"the second monitor unplugged", [&] { test::deleteMonitor(second.name); },
         [&] { return !test::monitorNamed(second.name); }},
        {"the second monitor plugged in again",
         [&] { test::setMonitor(second.name, second.frame, second.output); }, hasFrame(second, second.frame)},
        {"the second monitor given a smaller size", [&] { test::resetMonitor(second, secondSmaller); },
         hasFrame(second, secondSmaller)},
        {"the first monitor, which holds the tray, made smaller",
         [&] { test::resetMonitor(first, firstSmaller); }, hasFrame(first, firstSmaller)},
        {"the second monitor made the main one", [&] { test::resetMonitor(second, secondSmaller, "*"); },
         [&] {
             return test::runXrandr({QStringLiteral("--listmonitors")})
                 .contains(QStringLiteral("*%1 ").arg(second.name));
         }},
        {"the first monitor as it was", [&] { test::resetMonitor(first, first.frame); },
         hasFrame(first, first.frame)},
        {"the first monitor set lower, its top below the tray's panel",
         [&] { test::resetMonitor(first, firstLower); }, hasFrame(first, firstLower)},
        {"the first monitor as it was again", [&] { test::resetMonitor(first, first.frame); },
         hasFrame(first, first.frame)},
        {"the first monitor, which holds the tray, unplugged", [&] { test::deleteMonitor(first.name); },
         [&] { return !test::monitorNamed(first.name); }},
        {"the first monitor plugged in again",
         [&] { test::setMonitor(first.name, first.frame, first.output); }, hasFrame(first, first.frame)},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(spinUntil(c.made, 5000)) << "xrandr did not make the change";
        test::settleFor(500); // the tray host and the app take the change in
        const auto icon = embeddedTrayIcon(*x);
        ASSERT_TRUE(icon) << "no icon in the tray";
        std::optional<FoundWindow> menu;
        const QSet<xcb_window_t> known = shownIds(*x);
        for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
            // One xdotool run: the server takes the move before the click.
            ASSERT_TRUE(test::xdotool({QStringLiteral("mousemove"), QString::number(icon->rect.center().x()),
                                       QString::number(icon->rect.center().y()), QStringLiteral("click"),
                                       QStringLiteral("3")}))
                << "xdotool failed";
            spinUntil(
                [&] {
                    menu = newAppWindow(*x, known, 200);
                    return menu.has_value();
                },
                2000);
        }
        ASSERT_TRUE(menu) << "a right click on the icon at " << icon->rect.x() << "," << icon->rect.y()
                          << " opened no menu\n"
                          << app.output().toStdString();
        EXPECT_TRUE(escapeClosesMenu(*x, menu->id));
    }
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

TEST(TrayApp, SecondLaunchHandsOverAndLeavesTheLogToTheRunningApp) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    ASSERT_TRUE(app.start()) << "no start line: " << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(embeddedTrayIcon(*x)) << "no tray icon";
    QSet<xcb_window_t> known;
    for (const auto& w : appWindows(*x, x->root()))
        known.insert(w.id);
    // Each line reaches the log file just after the output.
    ASSERT_TRUE(spinUntil([&] { return app.logText().contains(VL_TEST_APP_NAME " "); }, 3000));
    const QString logBefore = app.logText();

    const auto again = app.launchAgain();
    ASSERT_TRUE(again) << "the second copy did not end cleanly";
    EXPECT_EQ(again->trimmed(), VL_TEST_APP_NAME " is already running on this display.")
        << again->toStdString();
    // The running copy answers the reopen: with no window of its own shown, the launcher opens.
    EXPECT_TRUE(spinUntil([&] { return newAppWindow(*x, known, 100).has_value(); }, 5000));
    EXPECT_TRUE(app.running());
    EXPECT_EQ(app.logText(), logBefore);

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
    EXPECT_TRUE(app.logText().endsWith("Stopped")) << app.logText().toStdString();
}

// A first run as a new user sees it: onboarding opens on its own, Return leads from the
// welcome page to the configuration page and Return again launches; onboarding closes, the
// app starts and its tray icon appears.
TEST(TrayApp, FirstRunOnboardingLaunchesIntoTheTray) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    QSet<xcb_window_t> known;
    for (const auto& w : appWindows(*x, x->root()))
        known.insert(w.id);
    RunningApp app({{"appFirstRun", QJsonObject{{"type", "bool"}, {"value", true}}}});
    ASSERT_TRUE(app.start(false));
    std::optional<FoundWindow> onboarding;
    ASSERT_TRUE(spinUntil(
        [&] {
            onboarding = newAppWindow(*x, known, 500);
            return onboarding && isMapped(*x, onboarding->id) && hasDrawing(windowPixels(*x, *onboarding));
        },
        10000))
        << "no onboarding window: " << app.output().toStdString();
    if (auto* screen = QGuiApplication::primaryScreen()) {
        EXPECT_TRUE(screen->grabWindow(0)
                        .toImage()
                        .copy(onboarding->rect)
                        .save(test::screenshotDir() + "/onboarding-first-run.png"));
    }
    EXPECT_FALSE(app.output().contains(QStringLiteral(VL_TEST_APP_NAME " ")))
        << "started before onboarding ended";

    press(*x, {kReturn}); // welcome -> configuration
    press(*x, {kReturn}); // launch
    ASSERT_TRUE(app.hasStarted()) << app.output().toStdString();
    EXPECT_TRUE(spinUntil([&] { return !isMapped(*x, onboarding->id); }, 5000));
    EXPECT_TRUE(embeddedTrayIcon(*x)) << "no tray icon after onboarding";
    // The store writes its file a moment after the change.
    EXPECT_TRUE(spinUntil([&] { return !app.setting("appFirstRun").toBool(true); }, 3000));
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// On an X server without a window manager the features cannot run: onboarding opens on
// the configuration page and the log names what is missing.
TEST(TrayApp, OnABareServerOnboardingNamesWhatIsMissing) {
    VL_REQUIRE_DISPLAY();
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!xvfb.waitForStarted(5000)) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.waitForReadyRead(10000));
    const QByteArray display = ":" + xvfb.readAllStandardOutput().trimmed();
    {
        RunningApp app({}, display);
        ASSERT_TRUE(app.start(false));
        EXPECT_TRUE(spinUntil(
            [&] { return app.output().contains("Desktop check: missing ewmhWindowManager"); }, 10000))
            << app.output().toStdString();
        EXPECT_FALSE(app.output().contains(QStringLiteral(VL_TEST_APP_NAME " ")));
        EXPECT_TRUE(app.stop()) << app.output().toStdString();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}
