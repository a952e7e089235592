// The real executable as a new user meets it: a fresh home, onboarding gone through with its
// defaults (every tool on, mouse gestures too), keys and clicks from the X server (XTest). The
// launcher opened by onboarding has its whole top bar, its search takes every editing key of a
// line edit, a right press on it hides nothing, Escape in a tile's sheet closes that sheet alone,
// and an alert raised from a sheet stands above it with the keyboard.
#include "Base/Localization.h"
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSet>

#include <xcb/xtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

using namespace vl;

namespace {

using test::appWindows;
using test::click;
using test::FoundWindow;
using test::press;
using test::rootRect;
using test::RunningApp;
using test::settleFor;
using test::spinUntil;
using test::windowName;

// X keycodes on the test server (evdev code + 8).
constexpr uint8_t kDown = 116, kUp = 111, kTab = 23, kReturn = 36, kEscape = 9, kControlL = 37, kShiftL = 50,
                  kBackSpace = 22, kSpace = 65, kHome = 110, kEnd = 115, kLeft = 113, kA = 38, kB = 56,
                  kC = 54, kD = 40, kE = 26, kQ = 24, kV = 55, kX = 53, kZ = 52;

// The launcher: the window of ours with the launcher's title (its size tells nothing: with one
// narrow panel and no top bar buttons it is narrower than a sheet).
std::optional<FoundWindow> launcherWindow(x11::XConnection& x) {
    const QString title =
        QStringLiteral(VL_TEST_APP_NAME) + localized("vantaloop.struct.feature.launcher.title");
    for (const auto& w : appWindows(x, x.root()))
        if (windowName(x, w.id) == title) return w;
    return std::nullopt;
}

std::optional<FoundWindow> waitForLauncher(x11::XConnection& x, int ms = 8000) {
    std::optional<FoundWindow> found;
    spinUntil(
        [&] {
            found = launcherWindow(x);
            return found.has_value();
        },
        ms);
    return found;
}

// The search fills the free area of the screen.
bool searchShown(x11::XConnection& x) {
    const auto now = launcherWindow(x);
    return now && now->rect.width() >= rootRect(x).width() * 0.8;
}

// A new user's first run: onboarding opens, Return leads to its configuration page and Return
// launches with every default; onboarding then opens the launcher.
std::optional<FoundWindow> startThroughOnboarding(x11::XConnection& x, RunningApp& app,
                                                  bool twoAtOnce = false) {
    QSet<xcb_window_t> known;
    for (const auto& w : appWindows(x, x.root()))
        known.insert(w.id);
    if (!(twoAtOnce ? app.startTwoAtOnce() : app.start(false))) return std::nullopt;
    xcb_window_t onboarding = 0;
    spinUntil(
        [&] {
            for (const auto& w : appWindows(x, x.root()))
                if (!known.contains(w.id) && w.rect.height() >= 300) onboarding = w.id;
            return onboarding != 0;
        },
        10000);
    if (!onboarding) return std::nullopt;
    settleFor(300);
    press(x, {kReturn}); // welcome -> configuration
    settleFor(300);
    press(x, {kReturn}); // launch
    if (!app.hasStarted()) return std::nullopt;
    const auto mapped = [&] {
        for (const auto& w : appWindows(x, x.root()))
            if (w.id == onboarding) return true;
        return false;
    };
    if (!spinUntil([&] { return !mapped(); }, 5000)) return std::nullopt;
    return waitForLauncher(x);
}

// The clipboard's text once the app has put `expected` there (what the search copied or cut).
bool clipboardBecomes(const QString& expected) {
    return spinUntil([&] { return QGuiApplication::clipboard()->text() == expected; }, 3000);
}

// Everything in the search box, as it reads once selected and copied.
QString searchText(x11::XConnection& x) {
    QGuiApplication::clipboard()->setText(QStringLiteral("-"));
    press(x, {kControlL, kA});
    press(x, {kControlL, kC});
    QString text;
    spinUntil(
        [&] {
            text = QGuiApplication::clipboard()->text();
            return text != QStringLiteral("-");
        },
        3000);
    press(x, {kEnd});
    return text;
}

// The window manager's list of managed windows, bottom to top.
std::vector<xcb_window_t> stacking(x11::XConnection& x) {
    auto cookie =
        xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
}

// Whether `upper` stands above `lower` in the window manager's stacking order.
bool stackedAbove(x11::XConnection& x, xcb_window_t upper, xcb_window_t lower) {
    const auto order = stacking(x);
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

// A window of ours that was not there before.
std::optional<FoundWindow> newWindow(x11::XConnection& x, const QSet<xcb_window_t>& known,
                                     int minHeight = 40) {
    std::optional<FoundWindow> found;
    spinUntil(
        [&] {
            for (const auto& w : appWindows(x, x.root()))
                if (!known.contains(w.id) && w.rect.height() >= minHeight) found = w;
            return found.has_value();
        },
        5000);
    return found;
}

QSet<xcb_window_t> shownWindows(x11::XConnection& x) {
    QSet<xcb_window_t> ids;
    for (const auto& w : appWindows(x, x.root()))
        ids.insert(w.id);
    return ids;
}

bool isShown(x11::XConnection& x, xcb_window_t id) {
    return shownWindows(x).contains(id);
}

QJsonObject firstRun() {
    return {{"appFirstRun", QJsonObject{{"type", "bool"}, {"value", true}}}};
}

// The window that has the keyboard.
xcb_window_t inputFocus(x11::XConnection& x) {
    x11::XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    return reply ? reply->focus : XCB_NONE;
}

// One panel with one web link, stored before the app starts: its tile stands first in the
// only column.
void seedOneWebLink(const RunningApp& app) {
    const QString dbPath = app.home() + "/data/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".db";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dbPath).absolutePath()));
    DatabaseManager store(dbPath);
    const qint64 panel = store.addPanel("Web");
    test::settle(store);
    store.appendWebLink("https://example.test", panel, "Example", false, false, std::nullopt, {});
    test::settle(store);
}

// Right presses down the middle of the launcher, below the column's header, until the tile's
// menu opens; none of them may hide the launcher.
std::optional<FoundWindow> openTileMenu(x11::XConnection& x, const FoundWindow& launcher) {
    std::optional<FoundWindow> menu;
    for (int y = 100; y < launcher.rect.height() - 20 && !menu; y += 12) {
        const QSet<xcb_window_t> known = shownWindows(x);
        click(x, launcher.rect.topLeft() + QPoint(launcher.rect.width() / 2, y), 3);
        spinUntil(
            [&] {
                for (const auto& w : appWindows(x, x.root()))
                    if (!known.contains(w.id) && w.rect.height() >= 10) menu = w;
                return menu.has_value();
            },
            600);
        if (!isShown(x, launcher.id)) {
            ADD_FAILURE() << "a right press hid the launcher";
            return std::nullopt;
        }
    }
    return menu;
}

} // namespace

// The launcher once its size has stopped changing (the store has loaded): unchanged for a second,
// since while the store loads it shows its small loading notice, longer on a slow machine.
std::optional<FoundWindow> settledLauncher(x11::XConnection& x) {
    std::optional<FoundWindow> settled;
    int unchanged = 0;
    const bool still = spinUntil(
        [&] {
            const auto now = launcherWindow(x);
            unchanged = now && settled && now->rect == settled->rect ? unchanged + 1 : 0;
            settled = now;
            if (unchanged == 5) return true;
            settleFor(200);
            return false;
        },
        8000);
    return still ? settled : std::nullopt;
}

// The launcher opened while the store still loads: by onboarding, also after two starts at once
// on a fresh home, and by two starts at once after onboarding, where the copy that hands over asks
// the other to open it. It is measured then; once the store has loaded it shows the whole top
// bar, as wide as the launcher of a later start.
TEST(LauncherAtDefaults, TheLauncherOpenedWhileTheStoreLoadsHasItsWholeTopBar) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    struct Case {
        const char* way;
        bool throughOnboarding;
        bool twoAtOnce;
        const char* picture;
    };
    for (const Case& c : {Case{"after onboarding", true, false, "launcher-after-onboarding.png"},
                          Case{"after two starts at once and onboarding", true, true, nullptr},
                          Case{"after two starts at once", false, true, "launcher-after-two-starts.png"}}) {
        SCOPED_TRACE(c.way);
        RunningApp app(c.throughOnboarding ? firstRun() : QJsonObject{});
        if (c.throughOnboarding)
            ASSERT_TRUE(startThroughOnboarding(*x, app, c.twoAtOnce)) << "no launcher\n"
                                                                      << app.output().toStdString();
        else
            ASSERT_TRUE(app.startTwoAtOnce() && waitForLauncher(*x)) << "no launcher\n"
                                                                     << app.output().toStdString();
        const auto settled = settledLauncher(*x);
        ASSERT_TRUE(settled);
        if (auto* screen = QGuiApplication::primaryScreen(); screen && c.picture)
            screen->grabWindow(0).toImage().copy(settled->rect).save(test::screenshotDir() + "/" + c.picture);
        press(*x, {kEscape});
        ASSERT_TRUE(spinUntil([&] { return !launcherWindow(*x); }, 3000));
        ASSERT_TRUE(app.stop()) << app.output().toStdString();

        // A later start, with nothing loading when the launcher is opened by a second launch.
        ASSERT_TRUE(app.start()) << app.output().toStdString();
        settleFor(1000);
        ASSERT_TRUE(app.launchAgain());
        ASSERT_TRUE(waitForLauncher(*x)) << app.output().toStdString();
        settleFor(300);
        const auto later = launcherWindow(*x);
        ASSERT_TRUE(later);
        EXPECT_EQ(settled->rect.size(), later->rect.size()) << "the launcher lacks part of its top bar";
        EXPECT_TRUE(app.stop()) << app.output().toStdString();
    }
}

// Every editing key of a line edit, from the X server, in the search of the launcher that
// onboarding opened: select all, copy, cut, paste, undo, word delete, Home/End, Shift+arrows.
TEST(LauncherAtDefaults, TheSearchTakesEveryEditingKey) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    RunningApp app(firstRun());
    ASSERT_TRUE(startThroughOnboarding(*x, app)) << app.output().toStdString();
    settleFor(500);

    for (uint8_t key : {kA, kB, kC})
        press(*x, {key});
    ASSERT_TRUE(spinUntil([&] { return searchShown(*x); }, 3000)) << app.output().toStdString();

    // Select all and copy (with the key that used to end the app).
    QGuiApplication::clipboard()->setText(QStringLiteral("-"));
    press(*x, {kControlL, kA});
    press(*x, {kControlL, kC});
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("abc")));
    ASSERT_TRUE(app.running()) << "Ctrl+A / Ctrl+C ended the app\n" << app.output().toStdString();

    // End, Shift+Left and cut: the last character goes to the clipboard.
    press(*x, {kEnd});
    press(*x, {kShiftL, kLeft});
    press(*x, {kControlL, kX});
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("c")));

    // Home and paste: the cut character goes in front.
    press(*x, {kHome});
    press(*x, {kControlL, kV});
    EXPECT_EQ(searchText(*x), QStringLiteral("cab"));

    // Undo takes the paste back.
    press(*x, {kControlL, kZ});
    EXPECT_EQ(searchText(*x), QStringLiteral("ab"));

    // Ctrl+Backspace removes the last word only.
    for (uint8_t key : {kSpace, kD, kE})
        press(*x, {key});
    EXPECT_EQ(searchText(*x), QStringLiteral("ab de"));
    press(*x, {kControlL, kBackSpace});
    EXPECT_EQ(searchText(*x), QStringLiteral("ab "));

    EXPECT_TRUE(searchShown(*x));
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// Reopened by its double tap of Super a quarter of a second after Escape hid it (past the app's
// 0.2 s debounce, within the time Qt still counts the window as only briefly without the
// keyboard), the launcher takes the keys typed into it. The keys come from xdotool, as a user's.
TEST(LauncherAtDefaults, ALauncherReopenedRightAfterAHideTakesTheKeysTypedIntoIt) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    RunningApp app(firstRun());
    ASSERT_TRUE(startThroughOnboarding(*x, app)) << app.output().toStdString();
    settleFor(500);
    const auto xdotool = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    };

    QElapsedTimer sinceHide;
    sinceHide.start();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(spinUntil([&] { return !launcherWindow(*x); }, 3000)) << "Escape left the launcher shown";
    const qint64 hidden = sinceHide.elapsed();
    if (hidden < 250) settleFor(int(250 - hidden));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Super_L"), QStringLiteral("Super_L")}));
    ASSERT_TRUE(waitForLauncher(*x, 3000)) << "the double tap did not reopen the launcher";
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("abc")}));
    EXPECT_TRUE(spinUntil([&] { return searchShown(*x); }, 3000)) << "the typed keys did not open the search";
    EXPECT_EQ(searchText(*x), QStringLiteral("abc"));
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// With mouse gestures on, a right press on the launcher starts no gesture and leaves it shown:
// keys typed after it still reach its search.
TEST(LauncherAtDefaults, ARightPressOnTheLauncherHidesNothing) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    RunningApp app(firstRun());
    ASSERT_TRUE(startThroughOnboarding(*x, app)) << app.output().toStdString();
    EXPECT_TRUE(spinUntil([&] { return app.setting("swiftMouse").toBool(); }, 3000))
        << "mouse gestures are not on after onboarding";
    settleFor(1000);
    const auto launcher = launcherWindow(*x);
    ASSERT_TRUE(launcher);
    // Inside the window's rounded frame, beside its content: no tile, no button.
    const QPoint inside(launcher->rect.left() + launcher->rect.width() / 2, launcher->rect.bottom() - 6);
    click(*x, inside, 3);
    settleFor(500);
    ASSERT_TRUE(launcherWindow(*x)) << "the right press hid the launcher";
    press(*x, {kQ});
    EXPECT_TRUE(spinUntil([&] { return searchShown(*x); }, 3000))
        << "the launcher did not take keys after the right press\n"
        << app.output().toStdString();
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// A tile's sheet at default settings: a right press on the tile opens its menu (the launcher
// stays), the menu opens the hotkey sheet above the launcher, and Escape closes that sheet
// alone.
TEST(LauncherAtDefaults, EscapeInATilesSheetClosesOnlyTheSheet) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    RunningApp app(firstRun());
    ASSERT_NO_FATAL_FAILURE(seedOneWebLink(app));
    const auto opened = startThroughOnboarding(*x, app);
    ASSERT_TRUE(opened) << app.output().toStdString();
    settleFor(1000);
    const auto launcher = launcherWindow(*x);
    ASSERT_TRUE(launcher);

    if (auto* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0)
            .toImage()
            .copy(launcher->rect)
            .save(test::screenshotDir() + "/launcher-one-web-tile.png");
    ASSERT_TRUE(openTileMenu(*x, *launcher)) << "no tile menu opened";

    const QSet<xcb_window_t> beforeSheet = shownWindows(*x);
    press(*x, {kDown});
    press(*x, {kReturn}); // the hotkey sheet
    const auto sheet = newWindow(*x, beforeSheet, 80);
    ASSERT_TRUE(sheet) << "no sheet from the tile's menu\n" << app.output().toStdString();
    EXPECT_TRUE(spinUntil([&] { return stackedAbove(*x, sheet->id, launcher->id); }, 3000))
        << "the sheet stands beneath the launcher";

    press(*x, {kEscape});
    EXPECT_TRUE(spinUntil([&] { return !isShown(*x, sheet->id); }, 3000)) << "Escape left the sheet open";
    settleFor(500);
    EXPECT_TRUE(isShown(*x, launcher->id)) << "Escape in the sheet closed the launcher";
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// An alert raised from a tile's sheet: the web settings refuse an address that is not a web
// one. The alert stands above the sheet and the sheet above the launcher in the window manager's
// stacking order, the alert has the keyboard, and once it is dismissed the sheet takes clicks and
// keys again.
TEST(LauncherAtDefaults, AnAlertFromATilesSheetStandsAboveItAndTakesTheKeyboard) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    RunningApp app(firstRun());
    ASSERT_NO_FATAL_FAILURE(seedOneWebLink(app));
    ASSERT_TRUE(startThroughOnboarding(*x, app)) << app.output().toStdString();
    settleFor(1000);
    const auto launcher = launcherWindow(*x);
    ASSERT_TRUE(launcher);
    ASSERT_TRUE(openTileMenu(*x, *launcher)) << "no tile menu opened";

    // The web settings stand second from the end of a web link's menu, above "Remove".
    const QSet<xcb_window_t> beforeSheet = shownWindows(*x);
    press(*x, {kUp});
    press(*x, {kUp});
    press(*x, {kReturn});
    const auto sheet = newWindow(*x, beforeSheet, 80);
    ASSERT_TRUE(sheet) << "no web settings from the tile's menu\n" << app.output().toStdString();
    ASSERT_TRUE(spinUntil([&] { return stackedAbove(*x, sheet->id, launcher->id); }, 3000))
        << "the sheet stands beneath the launcher";

    // The title has the keyboard first; the address follows it. An address of another scheme
    // is pasted over the link's.
    QGuiApplication::clipboard()->setText(QStringLiteral("ftp://files.example.test"));
    press(*x, {kTab});
    press(*x, {kControlL, kA});
    press(*x, {kControlL, kV});
    // Confirm sits in the sheet's bottom right corner, inside its margin (in points: twice as
    // many desktop pixels on a 2x desktop).
    const qreal scale =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    const QPoint confirm = sheet->rect.bottomRight() - QPoint(45, 34) * scale;

    // Confirm raises the alert twice, dismissed with Return and then with Escape: the second
    // Confirm is a click the sheet takes only once the first alert is gone.
    struct Dismissal {
        const char* how;
        uint8_t key;
    };
    for (const Dismissal& d : {Dismissal{"Return", kReturn}, Dismissal{"Escape", kEscape}}) {
        SCOPED_TRACE(d.how);
        const QSet<xcb_window_t> beforeAlert = shownWindows(*x);
        click(*x, confirm, 1);
        const auto alert = newWindow(*x, beforeAlert);
        ASSERT_TRUE(alert) << "Confirm raised no alert\n" << app.output().toStdString();
        EXPECT_TRUE(spinUntil(
            [&] {
                return stackedAbove(*x, alert->id, sheet->id) && stackedAbove(*x, sheet->id, launcher->id);
            },
            3000))
            << "the alert is not stacked above the sheet that raised it";
        EXPECT_TRUE(spinUntil([&] { return inputFocus(*x) == alert->id; }, 3000))
            << "the alert does not have the keyboard";
        if (d.key == kReturn)
            if (auto* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0)
                    .toImage()
                    .copy(alert->rect.united(sheet->rect))
                    .save(test::screenshotDir() + "/launcher-app-sheet-alert.png");

        press(*x, {d.key});
        EXPECT_TRUE(spinUntil([&] { return !isShown(*x, alert->id); }, 3000))
            << "the key left the alert open";
        settleFor(300);
        ASSERT_TRUE(isShown(*x, sheet->id)) << "dismissing the alert closed the sheet";
        ASSERT_TRUE(isShown(*x, launcher->id)) << "dismissing the alert closed the launcher";
    }

    // The keyboard is back on the sheet: Escape closes it and leaves the launcher.
    press(*x, {kEscape});
    EXPECT_TRUE(spinUntil([&] { return !isShown(*x, sheet->id); }, 3000)) << "the sheet did not take Escape";
    settleFor(300);
    EXPECT_TRUE(isShown(*x, launcher->id));
    EXPECT_TRUE(app.running()) << app.output().toStdString();
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// A link titled 5,000,000 characters once froze the launcher (the whole name laid out at every
// height asked of its tile) and the app ignored SIGTERM meanwhile; an application named 100,000
// characters froze panel editing the same way. Names are cut before any layout: the launcher
// shows both tiles and answers a second launch at once, SIGTERM ends the app, and the stored
// title keeps its length.
TEST(LauncherAtDefaults, HugeNamesLeaveTheLauncherAnsweringAndTheStoredTitleWhole) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    RunningApp app;
    // A million is as sure to freeze a launcher that lays the whole name out, and the store's own
    // reads of a row that big stay short on a busy machine.
    const QString hugeTitle(1'000'000, QChar('t'));
    const QString entry = app.home() + "/data/applications/huge.desktop";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).absolutePath()));
    {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=true\nName=" + QByteArray(100'000, 'n') + "\n");
    }
    const QString dbPath = app.home() + "/data/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".db";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dbPath).absolutePath()));
    {
        DatabaseManager store(dbPath);
        const qint64 panel = store.addPanel("Huge");
        test::settle(store);
        store.appendWebLink("https://example.test", panel, hugeTitle, false, false, std::nullopt, {});
        store.insertAppLink(entry, panel, 2);
        test::settle(store);
    }
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    ASSERT_TRUE(app.launchAgain());
    ASSERT_TRUE(settledLauncher(*x)) << app.output().toStdString();
    // A second launch is answered by the interface thread: it is not held.
    ASSERT_TRUE(app.launchAgain()) << "the launcher held the interface thread";
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
    test::RawDb raw(dbPath);
    EXPECT_EQ(raw.number("SELECT length(title) FROM links WHERE path = 'https://example.test'"), 1'000'000);
}
