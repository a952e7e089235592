// The real executable on the test desktop: a web link opened by its hotkey shows its page
// in a browser window (toolbar and page, from a local server), the hotkey toggles it away
// and back, and the more button opens the more menu. Pictures of both go to the gallery. A
// program started after the page engine sees none of the engine's settings. A page's save
// dialog survives its window closing under it, and a download goes where the user says. The
// first window closed while the engine starts leaves the app well.
#include "../TestProxies.h"
#include "Base/Localization.h"
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"
#include "Store/ShortcutLinkSeed.h"
#include "Store/StoreTestSupport.h"
#include "support/AppProcess.h"
#include "support/Display.h"
#include "support/PrivateDesktop.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

#include <set>

#include <xcb/xtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <set>
#include <tuple>
#include <vector>

#include <unistd.h>

using namespace vl;

namespace {

// X keycodes on the test server (evdev code + 8); the web link's hotkey is Control+Alt+B,
// the application link's Control+Alt+E.
constexpr uint8_t kControlL = 37, kAltL = 64, kB = 56, kE = 26, kReturn = 36, kDown = 116;
constexpr quint16 kVirtualB = 11, kVirtualE = 14;

void pressHotkey(x11::XConnection& x, uint8_t letter = kB) {
    for (uint8_t key : {kControlL, kAltL, letter})
        xcb_test_fake_input(x.get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (uint8_t key : {letter, kAltL, kControlL})
        xcb_test_fake_input(x.get(), XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

void pressKey(x11::XConnection& x, uint8_t key) {
    xcb_test_fake_input(x.get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x.get(), XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

// The desktop's scale: 2 on a desktop with Xft.dpi 192. Frames are stored in Qt's points; the
// desktop shows them in pixels, where these tests look.
qreal desktopScale() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}
int px(int points) {
    return qRound(points * desktopScale());
}

// The frame to store for a window that the desktop shows at `pixels`.
QString storedFrame(const QRect& pixels) {
    const QRectF points(QPointF(pixels.topLeft()) / desktopScale(), QSizeF(pixels.size()) / desktopScale());
    return QStringLiteral("%1,%2,%3,%4")
        .arg(points.x(), 0, 'f', 1)
        .arg(points.y(), 0, 'f', 1)
        .arg(points.width(), 0, 'f', 1)
        .arg(points.height(), 0, 'f', 1);
}

// Where a page has drawn, within a window's picture: below the toolbar, whatever the scale.
QRect pageArea(int width) {
    return QRect(QPoint(20, 80) * desktopScale(), QSize(width, 80));
}

struct SeededLink {
    QString url;
    bool keepAlive = false;
    bool useProxy = false;
    quint16 key = kVirtualB; // with Control+Alt
    QString frame = storedFrame(QRect(200, 120, 900, 640));
};

struct ChildProcess {
    qint64 pid = 0;
    QStringList command;
};

// The processes `parent` started itself, with their command lines each as its words (the
// engine's helpers may rewrite theirs into one text).
std::vector<ChildProcess> childProcesses(qint64 parent) {
    std::vector<ChildProcess> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // After the name's closing parenthesis: state, then the parent's id.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 2 || rest.at(1).toLongLong() != parent) continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        found.push_back(
            {entry.toLongLong(),
             QString::fromUtf8(cmdline.readAll().replace('\0', ' ')).split(' ', Qt::SkipEmptyParts)});
    }
    return found;
}

// Whether one of the app's windows stands at exactly this frame.
bool appWindowShown(x11::XConnection& x, const QRect& rect) {
    for (const auto& window : test::appWindows(x, x.root()))
        if (window.rect == rect) return true;
    return false;
}

// Presses the link's hotkey until its window stands at `frame` and `arrived` holds: the first
// window waits for the page engine's start, and a press before the app took its hotkey is lost.
bool openLinkWindow(x11::XConnection& x, const QRect& frame, uint8_t key,
                    const std::function<bool()>& arrived) {
    return test::spinUntil(
        [&] {
            if (!appWindowShown(x, frame)) pressHotkey(x, key);
            return arrived();
        },
        40000);
}

// The app's per-user folders: onboarding done, no update check (and `extraSettings`),
// downloads in <home>/dl, and one panel with the web links, each at its frame.
void seedHome(const QString& home, const std::vector<SeededLink>& links,
              const QJsonObject& extraSettings = {}) {
    const QString dataHome = home + "/data";
    const QString configHome = home + "/config";
    ASSERT_TRUE(QDir().mkpath(configHome + "/" + VL_TEST_BUNDLE_ID));
    ASSERT_TRUE(QDir().mkpath(home + "/dl"));
    {
        QJsonObject settings{
            {"appFirstRun", QJsonObject{{"type", "bool"}, {"value", false}}},
            {"appAutoCheckUpdate", QJsonObject{{"type", "bool"}, {"value", false}}},
        };
        for (auto it = extraSettings.begin(); it != extraSettings.end(); ++it)
            settings.insert(it.key(), it.value());
        QFile file(configHome + "/" + VL_TEST_BUNDLE_ID + "/defaults.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(settings).toJson());
        QFile dirs(configHome + "/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(("XDG_DOWNLOAD_DIR=\"" + home + "/dl\"\n").toUtf8());
    }
    const QString dbPath = dataHome + "/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".db";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dbPath).absolutePath()));
    DatabaseManager store(dbPath);
    const qint64 panel = store.addPanel("Web");
    int position = 1;
    for (const SeededLink& link : links) {
        qint64 id = 0;
        const QString name = "Page " + QString::number(position);
        store.insertWebLink(link.url, panel, position++, name, link.useProxy, false, std::nullopt,
                            [&](qint64 rowId) { id = rowId; });
        ASSERT_TRUE(test::waitUntil([&] { return id > 0; }));
        store.updateLinkKeepAlive(link.url, link.keepAlive);
        store.updateLinkWindowState(link.url, link.frame);
        store.setLinkShortcut(link.url, id, link.key, quint64(0x40000 | 0x80000), LinkType::web);
    }
    test::settle(store);
}

void click(x11::XConnection& x, QPoint at, uint8_t button = 1) {
    xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), int16_t(at.x()),
                        int16_t(at.y()), 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

// The app's browser window: its largest mapped window.
std::optional<test::FoundWindow> browserWindow(x11::XConnection& x) {
    std::optional<test::FoundWindow> best;
    for (const auto& window : test::appWindows(x, x.root()))
        if (window.rect.width() >= 400 && window.rect.height() >= 300 &&
            (!best || window.rect.width() * window.rect.height() > best->rect.width() * best->rect.height()))
            best = window;
    return best;
}

// The frame the window manager drew around a window (none before it is framed).
QMargins frameExtents(x11::XConnection& x, uint32_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return {};
    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(reply.get())); // l, r, t, b
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

// The window manager's windows, bottom to top.
std::vector<uint32_t> clientStacking(x11::XConnection& x) {
    auto cookie =
        xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

QImage grab(x11::XConnection& x, const QRect& rect) {
    auto cookie = xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(rect.x()),
                                int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
    x11::XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    const QImage image(xcb_get_image_data(reply.get()), rect.width(), rect.height(), QImage::Format_RGB32);
    return image.copy();
}

// Distinct colours in a region: a blank page has one or two.
int colourCount(const QImage& image, const QRect& region) {
    QSet<QRgb> colours;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Toggles the shown browser window away with its link's hotkey, pressed again until it goes (a
// press the desktop drops while the engine settles), once past the debounce of the press that
// showed it.
bool hideWithHotkey(x11::XConnection& x, uint8_t key) {
    test::waitUntil([] { return false; }, 300);
    return test::spinUntil(
        [&] {
            pressHotkey(x, key);
            return test::waitUntil([&] { return !browserWindow(x).has_value(); }, 1500);
        },
        15000);
}

} // namespace

TEST(BrowserApp, WebLinkOpensShowsItsPageTogglesAwayAndBackAndOpensTheMoreMenu) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/Welcome").arg(pages.port());
    QTemporaryDir home;
    seedHome(home.path(), {{url, true}});
    // An application link (Control+Alt+E) whose program writes down its environment.
    const QString envFile = home.path() + "/program.env";
    const QString script = home.path() + "/dump-env.sh";
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nenv > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        const QString entry = home.path() + "/data/applications/dump-env.desktop";
        ASSERT_TRUE(QDir().mkpath(home.path() + "/data/applications"));
        QFile desktop(entry);
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write(("[Desktop Entry]\nType=Application\nName=Environment\nExec=\"" + script + "\" \"" +
                       envFile + "\"\n")
                          .toUtf8());
        desktop.close();
        ASSERT_TRUE(
            test::seedShortcutLink(home.path() + "/data", entry, kVirtualE, quint64(0x40000 | 0x80000)));
    }

    QString output; // made first, so it outlives the process (see startApp)
    QProcess app;
    test::startApp(app, QStringLiteral(VL_TEST_APP_EXE), home.path(), output);
    ASSERT_TRUE(app.waitForStarted(test::scaledWait(5000)));
    ASSERT_TRUE(test::spinUntil([&] { return output.contains(QStringLiteral(VL_TEST_APP_NAME " ")); }, 10000))
        << output.toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // The hotkey is pressed until the app has registered it (a press it saw starts the page
    // engine, which takes a while: the next press would toggle the window away again). The
    // page comes from our server through the app's forwarding proxy.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            pressHotkey(*x);
            return test::spinUntil(
                [&] { return browserWindow(*x).has_value() || output.contains("Browser:"); }, 6000);
        },
        30000))
        << output.toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return browserWindow(*x).has_value(); }, 10000))
        << output.toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return pages.requests() > 0; }, 20000)) << output.toStdString();
    auto window = browserWindow(*x);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->rect, QRect(200, 120, 900, 640));
    // The page has drawn: its area below the toolbar is no longer one colour.
    QImage shot;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            shot = grab(*x, window->rect);
            return !shot.isNull() && colourCount(shot, pageArea(400)) > 4;
        },
        20000))
        << output.toStdString();
    EXPECT_TRUE(shot.save(test::screenshotDir() + "/browser-window-app.png"));
    // The resize grip, a window of its own over the page's, is shaped to its strokes: its corner
    // away from them shows the page, as beside the grip, not a square of its own.
    const QPointF grip = QPointF(shot.width(), shot.height()) - QPointF(23, 23) * desktopScale();
    EXPECT_EQ(shot.pixel((grip + QPointF(2, 2) * desktopScale()).toPoint()),
              shot.pixel((grip + QPointF(-6, 2) * desktopScale()).toPoint()));
    // The engine started without writing its configuration report (unasked for) to the output.
    EXPECT_FALSE(output.contains("Init Parameters")) << output.toStdString();
    // The engine runs in the app's one page host process. It started one helper for its pages
    // to come from, not a second one for helpers with sandboxes of their own, which nothing here
    // uses (its start took the longer).
    std::vector<ChildProcess> hosts;
    for (const ChildProcess& child : childProcesses(app.processId()))
        if (child.command.value(0).endsWith(QStringLiteral("/vl_page_host"))) hosts.push_back(child);
    EXPECT_EQ(hosts.size(), 1u);
    int zygotes = 0;
    for (const ChildProcess& child :
         hosts.empty() ? std::vector<ChildProcess>() : childProcesses(hosts[0].pid)) {
        if (!child.command.contains(QStringLiteral("--type=zygote"))) continue;
        ++zygotes;
        EXPECT_FALSE(child.command.contains(QStringLiteral("--no-zygote-sandbox")))
            << child.command.join(' ').toStdString();
    }
    EXPECT_EQ(zygotes, 1);
    // The app itself maps nothing of the engine.
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        EXPECT_FALSE(maps.readAll().contains("WebEngine"));
    }

    // Toggled away (kept alive: hidden) and back. A press the desktop drops while the page
    // engine settles is pressed again.
    auto toggleUntil = [&](bool shown) {
        return test::spinUntil(
            [&] {
                pressHotkey(*x);
                return test::spinUntil([&] { return browserWindow(*x).has_value() == shown; }, 1500);
            },
            15000);
    };
    EXPECT_TRUE(toggleUntil(false)) << output.toStdString();
    test::waitUntil([] { return false; }, 300); // past the toggle's debounce
    EXPECT_TRUE(toggleUntil(true)) << output.toStdString();
    EXPECT_EQ(pages.requests("/Welcome"), 1); // the same page, not loaded again

    // A program started now, with the page engine running, sees none of the engine's
    // settings: neither our forwarding proxy nor the sandbox switch.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            pressHotkey(*x, kE);
            return test::spinUntil([&] { return QFile::exists(envFile); }, 1500);
        },
        15000))
        << output.toStdString();
    {
        QFile file(envFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray environment = file.readAll();
        EXPECT_TRUE(environment.contains("XDG_DATA_HOME=")); // it is the program's environment
        EXPECT_FALSE(environment.contains("QTWEBENGINE_CHROMIUM_FLAGS")) << environment.toStdString();
        EXPECT_FALSE(environment.contains("QTWEBENGINE_DISABLE_SANDBOX")) << environment.toStdString();
    }

    // The more button, the last of the toolbar's right group.
    window = browserWindow(*x);
    ASSERT_TRUE(window);
    click(*x, QPoint(window->rect.right() - px(10 + 13), window->rect.top() + px(21)));
    std::optional<test::FoundWindow> menu;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            for (const auto& w : test::appWindows(*x, x->root()))
                if (w.rect.width() == px(240)) menu = w;
            return menu.has_value();
        },
        5000));
    if (menu) {
        test::waitUntil([] { return false; }, 300); // drawn
        const QRect both = window->rect.united(menu->rect);
        EXPECT_TRUE(grab(*x, both).save(test::screenshotDir() + "/browser-more-menu-app.png"));
    }

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(test::spinUntil([&] { return app.state() == QProcess::NotRunning; }, 10000))
        << output.toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
}

// A link whose address is a file to save: the save dialog opens over the window. Closing the
// window (its hotkey; not kept alive) while the dialog is open closes the dialog and cancels
// the download, and the app goes on; the next time, Return saves the file where the dialog said.
TEST(BrowserApp, ClosingAWindowUnderItsSaveDialogCancelsTheDownloadAndASavedOneArrives) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/report.bin").arg(pages.port());
    test::RunningApp app;
    seedHome(app.home(), {{url, false}});
    const QString saved = app.home() + "/dl/report.bin";
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    const QRect windowRect(200, 120, 900, 640);
    auto windowShown = [&] { return appWindowShown(*x, windowRect); };
    // The save dialog: any other sizeable window of the app.
    auto dialogShown = [&] {
        for (const auto& window : test::appWindows(*x, x->root()))
            if (window.rect != windowRect && window.rect.width() >= 200 && window.rect.height() >= 150)
                return true;
        return false;
    };
    auto openUntilTheDialogShows = [&] {
        return test::spinUntil(
            [&] {
                if (!windowShown()) pressHotkey(*x);
                return test::spinUntil(dialogShown, 8000);
            },
            40000);
    };

    ASSERT_TRUE(openUntilTheDialogShows()) << output.toStdString();
    EXPECT_EQ(pages.requests("/report.bin"), 1);
    test::spinUntil([] { return false; }, 300); // past the toggle's debounce
    // The hotkey closes the window under its open dialog.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            pressHotkey(*x);
            return test::spinUntil([&] { return !windowShown() && !dialogShown(); }, 2000);
        },
        15000))
        << output.toStdString();
    ASSERT_TRUE(app.running()) << output.toStdString();
    EXPECT_FALSE(QFile::exists(saved));

    // Opened again, so the app has come through the closed window's deferred deletion: Return in
    // the dialog saves the file where it proposed, in the downloads folder.
    ASSERT_TRUE(openUntilTheDialogShows()) << output.toStdString();
    EXPECT_TRUE(test::spinUntil(
        [&] {
            if (dialogShown()) pressKey(*x, kReturn);
            return test::spinUntil([&] { return QFile::exists(saved); }, 2000);
        },
        20000))
        << output.toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("saved by the browser report.bin\n"));

    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// The first window shows before the page engine has started (its loading state), and the page
// replaces it once the engine is up. Closed again at once (its hotkey; not kept alive), most
// likely while the engine still starts, the app goes on, and the link opened again shows its page.
TEST(BrowserApp, TheFirstWindowClosedWhileTheEngineStartsLeavesTheAppWellAndOpensAgainWithItsPage) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/Start").arg(pages.port());
    test::RunningApp app;
    seedHome(app.home(), {{url, false}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    const QRect windowRect(200, 120, 900, 640);
    auto windowShown = [&] { return appWindowShown(*x, windowRect); };
    auto toggleUntil = [&](bool shown) {
        return test::spinUntil(
            [&] {
                if (windowShown() != shown) pressHotkey(*x);
                return test::spinUntil([&] { return windowShown() == shown; }, 3000);
            },
            40000);
    };

    ASSERT_TRUE(toggleUntil(true)) << output.toStdString();
    ASSERT_TRUE(toggleUntil(false)) << output.toStdString();
    ASSERT_TRUE(app.running()) << output.toStdString();
    // Whether the close came while the engine started (likely, not certain on a fast machine).
    std::cout << (output.contains("no window needs it now") ? "closed while the engine started\n"
                                                            : "closed once the engine was up\n");

    // Opened again once the closed window's deferred deletion has run.
    ASSERT_TRUE(toggleUntil(true)) << output.toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return pages.requests("/Start") > 0; }, 20000)) << output.toStdString();
    EXPECT_TRUE(test::spinUntil(
        [&] {
            const QImage shot = grab(*x, windowRect);
            return !shot.isNull() && colourCount(shot, pageArea(400)) > 4;
        },
        20000))
        << output.toStdString();
    EXPECT_TRUE(output.contains("page engine started")) << output.toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// Quitting right after the first window has shown, most likely while the engine still starts,
// closes the window and ends the app cleanly.
TEST(BrowserApp, QuittingWhileTheEngineStartsEndsTheAppCleanly) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/Quit").arg(pages.port());
    test::RunningApp app;
    seedHome(app.home(), {{url, false}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const QRect windowRect(200, 120, 900, 640);
    auto windowShown = [&] { return appWindowShown(*x, windowRect); };
    ASSERT_TRUE(test::spinUntil(
        [&] {
            if (!windowShown()) pressHotkey(*x);
            return test::spinUntil(windowShown, 3000);
        },
        40000))
        << output.toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// The first window shows before the engine is up; when its page comes in, Qt makes its native
// window anew. The app still knows it as a browser window by its new number: a click into it
// hides another browser window (not pinned) as a click into any browser window does.
TEST(BrowserApp, TheFirstWindowIsStillKnownAsABrowserWindowOnceItsPageHasComeIn) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString first = QStringLiteral("http://127.0.0.1:%1/First").arg(pages.port());
    const QString second = QStringLiteral("http://127.0.0.1:%1/Second").arg(pages.port());
    test::RunningApp app;
    // Each at least the smallest browser window (400×300 points) on a 2x desktop too.
    const QRect firstRect(60, 100, 800, 600), secondRect(960, 150, 800, 600);
    seedHome(app.home(), {{first, true, false, kVirtualB, storedFrame(firstRect)},
                          {second, true, false, kVirtualE, storedFrame(secondRect)}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    auto shown = [&](const QRect& rect) { return appWindowShown(*x, rect); };
    auto painted = [&](const QRect& rect) {
        const QImage shot = grab(*x, rect);
        return !shot.isNull() && colourCount(shot, pageArea(300)) > 4;
    };
    auto openUntilPainted = [&](uint8_t key, const QRect& rect) {
        return test::spinUntil(
            [&] {
                if (!shown(rect)) pressHotkey(*x, key);
                return test::spinUntil([&] { return painted(rect); }, 8000);
            },
            40000);
    };
    ASSERT_TRUE(openUntilPainted(kB, firstRect)) << output.toStdString();
    ASSERT_TRUE(openUntilPainted(kE, secondRect)) << output.toStdString();

    click(*x, firstRect.topLeft() + QPoint(300, 300));
    EXPECT_TRUE(test::spinUntil([&] { return !shown(secondRect); }, 5000)) << output.toStdString();
    EXPECT_TRUE(shown(firstRect));
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// The keyboard goes to the page as the window shows it: what is typed reaches the page's focused
// field without a click, and Escape (the window's own key) still hides the window.
TEST(BrowserApp, TypingReachesThePageAsTheWindowShowsItAndEscapeStillHidesTheWindow) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/field").arg(pages.port());
    test::RunningApp app;
    seedHome(app.home(), {{url, true}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const QRect windowRect(200, 120, 900, 640);
    ASSERT_TRUE(test::spinUntil(
        [&] {
            if (!appWindowShown(*x, windowRect)) pressHotkey(*x);
            return test::spinUntil([&] { return pages.requests("/field") > 0; }, 8000);
        },
        40000))
        << output.toStdString();

    // Typed until the page has it: the field may take keys only a moment after the page is in.
    constexpr uint8_t kA = 38, kS = 39, kEscape = 9;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            if (pages.requests("/typed?a") == 0) pressKey(*x, kA);
            return test::spinUntil([&] { return pages.requests("/typed?a") > 0; }, 1000);
        },
        20000))
        << output.toStdString();
    pressKey(*x, kS);
    EXPECT_TRUE(test::spinUntil([&] { return pages.requests("/typed?as") > 0; }, 5000))
        << pages.paths().join(' ').toStdString();
    // Pictured once the page has drawn both letters in its field, not as it sent them: the
    // columns with ink in the field are more than "a" and the caret take (7 at 1x).
    const qreal scale = desktopScale();
    const QRect field(QPoint(10, 52) * scale, QSize(160, 16) * scale);
    const auto inkedColumns = [&](const QImage& image) {
        int columns = 0;
        for (int column = field.left(); column <= field.right() && column < image.width(); ++column) {
            bool ink = false;
            for (int row = field.top(); row <= field.bottom() && row < image.height() && !ink; ++row)
                ink = qGray(image.pixel(column, row)) < 80;
            columns += ink;
        }
        return columns;
    };
    QImage shot;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            shot = grab(*x, windowRect);
            return inkedColumns(shot) >= qRound(10 * scale);
        },
        5000));
    EXPECT_TRUE(shot.save(test::screenshotDir() + "/browser-window-typed-app.png"));

    pressKey(*x, kEscape);
    EXPECT_TRUE(test::spinUntil([&] { return !appWindowShown(*x, windowRect); }, 5000));
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// While the page's own alert is up (in the page's process, over the window) the window takes no
// click: its reload button does nothing. The alert has the keyboard as it shows, whether it came
// with the window or right after a reload from the toolbar, so Return answers it; then the window
// has the keyboard again, typing reaches the page's field, and the button reloads (and the alert
// comes again).
TEST(BrowserApp, ThePagesAlertTakesTheKeyboardAndNoClickUntilAnsweredThenTheWindowHasItAgain) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/alert").arg(pages.port());
    test::RunningApp app;
    seedHome(app.home(), {{url, true}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const QRect windowRect(200, 120, 900, 640);
    const auto browserWindow = [&]() -> xcb_window_t {
        for (const auto& window : test::appWindows(*x, x->root()))
            if (window.rect == windowRect) return window.id;
        return XCB_NONE;
    };
    const auto transientFor = [&](xcb_window_t window) -> xcb_window_t {
        auto cookie = xcb_get_property(x->get(), 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
        x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x->get(), cookie, nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4) return XCB_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    // The app's windows with their transient parents, for a failure's message.
    const auto describeWindows = [&] {
        QString text;
        for (const auto& window : test::appWindows(*x, x->root()))
            text += QStringLiteral("%1 '%2' at %3,%4 %5x%6 transient for %7\n")
                        .arg(window.id)
                        .arg(test::windowName(*x, window.id))
                        .arg(window.rect.x())
                        .arg(window.rect.y())
                        .arg(window.rect.width())
                        .arg(window.rect.height())
                        .arg(transientFor(window.id));
        return text.toStdString();
    };
    // The alert: a window of the app's transient for the browser window, not one an alert before had.
    std::set<xcb_window_t> earlier;
    const auto alertWindow = [&]() -> std::optional<test::FoundWindow> {
        const xcb_window_t browser = browserWindow();
        for (const auto& window : test::appWindows(*x, x->root())) {
            if (browser != XCB_NONE && !earlier.count(window.id) && transientFor(window.id) == browser)
                return window;
        }
        return std::nullopt;
    };
    // Whether X's keyboard focus is on `top` or a window inside it.
    const auto focusIn = [&](xcb_window_t top) {
        x11::XcbPtr<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
        xcb_window_t window = focus ? focus->focus : XCB_NONE;
        for (int depth = 0; window != XCB_NONE && window != x->root() && depth < 32; ++depth) {
            if (window == top) return true;
            x11::XcbPtr<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(x->get(), xcb_query_tree(x->get(), window), nullptr));
            window = tree ? tree->parent : XCB_NONE;
        }
        return false;
    };
    constexpr uint8_t kReturn = 36, kA = 38;
    // The toolbar's third button (back, forward, reload) of an unpinned window.
    const QPoint reload = windowRect.topLeft() + QPoint(px(10 + 2 * (26 + 5) + 13), px(21));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            ASSERT_TRUE(openLinkWindow(*x, windowRect, kB, [&] {
                return test::spinUntil([&] { return pages.requests("/alert-up") > 0; }, 8000);
            })) << output.toStdString();
        }
        ASSERT_TRUE(test::spinUntil([&] { return pages.requests("/alert-up") == round; }, 10000))
            << pages.paths().join(' ').toStdString();
        ASSERT_TRUE(test::spinUntil([&] { return alertWindow().has_value(); }, 10000)) << describeWindows();
        const test::FoundWindow alert = *alertWindow();
        EXPECT_TRUE(test::spinUntil([&] { return focusIn(alert.id); }, 5000))
            << "the page's alert did not take the keyboard\n"
            << output.toStdString();
        const int loads = pages.requests("/alert");
        // Twice: by the second the window has long known it lost the keyboard to the alert, and
        // asks for it again.
        for (int press = 0; press < 2; ++press) {
            click(*x, reload);
            test::spinUntil([] { return false; }, 800);
        }
        EXPECT_EQ(pages.requests("/alert"), loads) << "the window took a click under the page's alert";
        EXPECT_TRUE(appWindowShown(*x, windowRect));
        EXPECT_TRUE(focusIn(alert.id)) << "a click on the window under the alert took its keyboard";
        pressKey(*x, kReturn);
        EXPECT_TRUE(test::spinUntil([&] { return pages.requests("/alert-done") == round; }, 5000))
            << pages.paths().join(' ').toStdString() << "\n"
            << output.toStdString();
        // The window has the keyboard back, and the page its field's focus as before.
        EXPECT_TRUE(test::spinUntil([&] { return focusIn(browserWindow()); }, 5000));
        pressKey(*x, kA);
        EXPECT_TRUE(test::spinUntil([&] { return pages.requests("/typed?a") == round; }, 5000))
            << pages.paths().join(' ').toStdString();
        for (const auto& window : test::appWindows(*x, x->root()))
            earlier.insert(window.id);
        if (round == 1) {
            click(*x, reload);
            EXPECT_TRUE(test::spinUntil([&] { return pages.requests("/alert") > loads; }, 5000))
                << "the window took no click once the alert was answered";
        }
    }
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// On a scaled desktop (Qt's points twice the desktop's pixels) a click on an unpinned window's
// page near its lower-right corner keeps the window up; a click outside hides it. On a desktop
// scaled already (Xft.dpi) the app takes the desktop's scale.
TEST(BrowserApp, AnUnpinnedWindowTellsClicksInsideFromOutsideOnAScaledDesktop) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/Scaled").arg(pages.port());
    test::RunningApp app;
    seedHome(app.home(), {{url, false, false, kVirtualB, QStringLiteral("100.0,60.0,450.0,320.0")}});
    const bool desktopScaled = desktopScale() != 1.0;
    const qreal scale = desktopScaled ? desktopScale() : 2.0;
    if (!desktopScaled) app.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // The stored frame in the desktop's pixels.
    const QRect rect = QRectF(QPointF(100, 60) * scale, QSizeF(450, 320) * scale).toRect();
    ASSERT_TRUE(openLinkWindow(*x, rect, kB, [&] {
        return test::spinUntil(
            [&] {
                const QImage shot = grab(*x, rect);
                return !shot.isNull() && colourCount(shot, QRect(QPoint(20, 80) * scale, QSize(300, 80))) > 4;
            },
            8000);
    })) << output.toStdString();

    click(*x, rect.bottomRight() - QPoint(20, 20));
    test::spinUntil([] { return false; }, 800);
    EXPECT_TRUE(appWindowShown(*x, rect)) << "a click inside hid the window\n" << output.toStdString();

    // Dragged by its bar past the screen's left edge (its top-left corner on no screen), a click
    // on its bar or its page still keeps it up.
    const QPoint bar(rect.center().x(), rect.top() + qRound(21 * scale));
    const QPoint travel(-(rect.left() + 100), 0);
    const auto pointerTo = [](QPoint p) {
        return test::xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    };
    EXPECT_TRUE(pointerTo(bar) && test::xdotool({"mousedown", "1"}) && pointerTo(bar + travel / 2) &&
                pointerTo(bar + travel) && test::xdotool({"mouseup", "1"}));
    QRect pushed;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            for (const auto& window : test::appWindows(*x, x->root()))
                if (window.rect.size() == rect.size() && window.rect.left() < 0) pushed = window.rect;
            return pushed.isValid();
        },
        5000))
        << output.toStdString();
    for (const QPoint inside : {bar + travel, pushed.bottomRight() - QPoint(20, 20)}) {
        click(*x, inside);
        test::spinUntil([] { return false; }, 800);
        EXPECT_TRUE(appWindowShown(*x, pushed))
            << "a click inside a window reaching past the left edge hid it\n"
            << output.toStdString();
    }

    click(*x, QPoint(pushed.right() + 100, pushed.center().y()));
    EXPECT_TRUE(test::spinUntil([&] { return !appWindowShown(*x, pushed); }, 5000)) << output.toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// The page's own menu (a right click) ends with "View page source" and "Inspect": each opens
// a window of its own (the source, the developer tools). The engine's menu offered "Inspect"
// only once tools were attached, and the source's window request went nowhere.
class PageMenu : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(PageMenu, EachDeveloperRowOpensItsWindow) {
    VL_REQUIRE_DISPLAY();
    const int rowFromBottom = GetParam().second;
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/Inspected").arg(pages.port());
    test::RunningApp app;
    const QRect rect(100, 100, 800, 600);
    seedHome(app.home(), {{url, true, false, kVirtualB, storedFrame(rect)}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(openLinkWindow(*x, rect, kB, [&] {
        return test::spinUntil(
            [&] {
                const QImage shot = grab(*x, rect);
                return !shot.isNull() && colourCount(shot, pageArea(300)) > 4;
            },
            8000);
    })) << output.toStdString();

    std::optional<test::FoundWindow> menu;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            click(*x, rect.topLeft() + QPoint(300, 300), 3);
            return test::spinUntil(
                [&] {
                    for (const auto& w : test::appWindows(*x, x->root()))
                        if (w.rect.width() < px(400) && w.rect.height() > px(40)) menu = w;
                    return menu.has_value();
                },
                3000);
        },
        20000))
        << "no page menu";
    test::spinUntil([] { return false; }, 300); // drawn
    if (rowFromBottom == 0) {
        EXPECT_TRUE(
            grab(*x, rect.united(menu->rect)).save(test::screenshotDir() + "/browser-page-menu-app.png"));
    }
    click(*x, QPoint(menu->rect.left() + px(30), menu->rect.bottom() - px(12 + 24 * rowFromBottom)));
    // A large window of its own, whole on the screen with its frame (900×600 would not fit a 2x
    // desktop), stacked above the browser window, which stays above other windows.
    const QRect screen = test::rootRect(*x);
    std::optional<test::FoundWindow> opened, browser;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            for (const auto& w : test::appWindows(*x, x->root())) {
                if (w.rect == rect) browser = w;
                if (w.rect != rect && w.rect.width() >= px(400) && w.rect.height() >= px(300)) opened = w;
            }
            return opened && browser;
        },
        20000))
        << "no window for " << GetParam().first << "\n"
        << output.toStdString();
    if (opened && browser) {
        test::spinUntil([&] { return !frameExtents(*x, opened->id).isNull(); }, 3000);
        const QRect framed = opened->rect.marginsAdded(frameExtents(*x, opened->id));
        EXPECT_TRUE(screen.contains(framed)) << GetParam().first << " lies past the screen's edge";
        const auto order = clientStacking(*x);
        const auto at = [&](uint32_t id) {
            return std::find(order.begin(), order.end(), id) - order.begin();
        };
        EXPECT_GT(at(opened->id), at(browser->id))
            << GetParam().first << " opened beneath the browser window";
        // Pictured once it has drawn its own content (the engine fills it a while after it maps):
        // where it stands beside the browser window, the bare desktop no longer shows through.
        const QRect& own = opened->rect;
        const QRect side =
            own.left() < browser->rect.left()
                ? QRect(QPoint(own.left(), own.top()), QPoint(browser->rect.left() - 1, own.bottom()))
                : QRect(QPoint(browser->rect.right() + 1, own.top()), own.bottomRight());
        if (side.width() > 8)
            test::spinUntil(
                [&] {
                    const QImage shot = grab(*x, side);
                    return !shot.isNull() && colourCount(shot, shot.rect().adjusted(2, 2, -2, -2)) > 2;
                },
                15000);
        EXPECT_TRUE(
            grab(*x, screen).save(test::screenshotDir() + "/browser-" + GetParam().first + "-window.png"));
    }
    // As root the engine runs without its sandbox, and the log says so where a person reads it.
    if (::geteuid() == 0) {
        QFile log(app.home() + "/data/" VL_TEST_BUNDLE_ID "/" VL_TEST_APP_NAME ".log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("without its sandbox"));
    }
    EXPECT_TRUE(app.stop()) << output.toStdString();
    // Qt's and the engine's lines as the developer tools come and go are not written unasked.
    EXPECT_FALSE(output.contains("must be a top level window")) << output.toStdString();
    EXPECT_FALSE(output.contains("setLifecycleState")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, PageMenu,
                         ::testing::Values(std::pair{"inspect", 0}, std::pair{"viewSource", 1}),
                         [](const auto& p) { return std::string(p.param.first); });

// The real engine on both routes. Two made-up host names that only the test proxy resolves:
// the direct link's secure page never reaches the proxy (the engine shows its error page
// once the way to the site has failed), the proxied link's plain page loads through it. An engine that
// ignored our forwarding proxy would load neither through the proxy; one that sent everything through it
// would show the direct name there.
TEST(BrowserApp, TheEngineSendsADirectLinkStraightOutAndAProxiedLinkThroughTheProxy) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    test::TestHttpProxy proxy({}, {}); // no login
    const QString port = QString::number(pages.port());
    const QString directUrl = "https://straight-site.test:" + port + "/direct";
    const QString proxiedUrl = "http://proxied-site.test:" + port + "/proxied";
    test::RunningApp app;
    const QJsonObject proxySettings{
        {"launcherProxyType", QJsonObject{{"type", "int"}, {"value", "1"}}},
        {"launcherProxyHost", QJsonObject{{"type", "string"}, {"value", "127.0.0.1"}}},
        {"launcherProxyPort", QJsonObject{{"type", "string"}, {"value", QString::number(proxy.port())}}},
    };
    seedHome(app.home(), {{directUrl, true, false, kVirtualE}, {proxiedUrl, true, true, kVirtualB}},
             proxySettings);
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // The direct link first, until the engine's error page has drawn.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            if (!browserWindow(*x)) pressHotkey(*x, kE);
            return test::waitUntil([&] { return browserWindow(*x).has_value(); }, 6000);
        },
        40000))
        << output.toStdString();
    // The left part of the error's icon and text: the loading state before it draws only in the
    // middle, right of this.
    const QRect content(140, 140, 240, 240);
    QImage shot;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            shot = grab(*x, browserWindow(*x)->rect);
            return !shot.isNull() && colourCount(shot, content) > 4;
        },
        20000))
        << output.toStdString();
    shot.save(test::screenshotDir() + "/browser-direct-route-error-app.png");
    EXPECT_TRUE(hideWithHotkey(*x, kE));

    // Then the proxied link: its page comes through the proxy.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            if (!browserWindow(*x)) pressHotkey(*x, kB);
            return test::waitUntil([&] { return pages.requests("/proxied") > 0; }, 6000);
        },
        40000))
        << output.toStdString();
    EXPECT_TRUE(test::spinUntil(
        [&] {
            shot = browserWindow(*x) ? grab(*x, browserWindow(*x)->rect) : QImage();
            return !shot.isNull() && colourCount(shot, pageArea(400)) > 4;
        },
        20000));
    shot.save(test::screenshotDir() + "/browser-proxied-route-app.png");
    EXPECT_TRUE(proxy.hostsSeen().contains("proxied-site.test")) << proxy.hostsSeen().join(',').toStdString();
    EXPECT_FALSE(proxy.hostsSeen().contains("straight-site.test"))
        << proxy.hostsSeen().join(',').toStdString();
    EXPECT_EQ(pages.requests("/direct"), 0);
    EXPECT_TRUE(pages.hosts().contains("proxied-site.test:" + port)) << pages.hosts().join(',').toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// A proxied link whose proxy refuses the login shows our own "the proxy refused the user name or
// password" page on an https address as it does on a plain one. For a plain address the engine
// shows the page our forwarding proxy answers with; for an https one it shows nothing of a proxy's
// answer to the tunnel, only its own tunnel error, so the app puts ours in its place. Both pages
// are drawn alike, and neither site is reached. The app runs without a session bus, so without a
// keyring: the password is an older version's clear text in the settings, or none.
struct RefusedLogin {
    const char* name;
    const char* password; // nullptr: none at all
};
void PrintTo(const RefusedLogin& login, std::ostream* out) {
    *out << login.name;
}

class ProxyLoginRefused : public ::testing::TestWithParam<RefusedLogin> {};

TEST_P(ProxyLoginRefused, AnHttpsLinkShowsTheAppsOwnPageAsAPlainLinkDoes) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    test::TestHttpProxy proxy(QStringLiteral("alice"), QStringLiteral("secret"));
    const QString port = QString::number(pages.port());
    const QString plainUrl = "http://plain-site.test:" + port + "/plain";
    const QString secureUrl = "https://secure-site.test:" + port + "/secure";
    test::RunningApp app;
    app.removeEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QJsonObject settings{
        {"launcherProxyType", QJsonObject{{"type", "int"}, {"value", "1"}}},
        {"launcherProxyHost", QJsonObject{{"type", "string"}, {"value", "127.0.0.1"}}},
        {"launcherProxyPort", QJsonObject{{"type", "string"}, {"value", QString::number(proxy.port())}}},
        {"launcherProxyUser", QJsonObject{{"type", "string"}, {"value", "alice"}}},
    };
    if (GetParam().password)
        settings.insert("launcherProxyPassword",
                        QJsonObject{{"type", "string"}, {"value", QString::fromUtf8(GetParam().password)}});
    seedHome(app.home(), {{plainUrl, true, true, kVirtualB}, {secureUrl, true, true, kVirtualE}}, settings);
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // The top of the page, under the toolbar, where the text is (a toast shows at the bottom).
    auto topArea = [&](const QImage& window) { return QRect(0, px(44), window.width(), px(120)); };
    auto pageTop = [&](const QImage& window) { return window.copy(topArea(window)); };
    auto shot = [&] {
        const auto window = browserWindow(*x);
        return window ? grab(*x, window->rect) : QImage();
    };

    // The plain link first: the proxy's refusal comes as our page.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            if (!browserWindow(*x)) pressHotkey(*x, kB);
            return test::waitUntil([&] { return proxy.refusedLogins() > 0; }, 6000);
        },
        40000))
        << output.toStdString();
    QImage plain;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            plain = shot();
            return !plain.isNull() && colourCount(plain, topArea(plain)) > 4;
        },
        20000))
        << output.toStdString();
    // Drawn to the end: two pictures a moment apart are the same.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const QImage before = pageTop(plain);
            test::waitUntil([] { return false; }, 300);
            plain = shot();
            return !plain.isNull() && pageTop(plain) == before;
        },
        10000));
    plain.save(test::screenshotDir() + "/browser-proxy-login-refused-plain-app.png");
    ASSERT_TRUE(hideWithHotkey(*x, kB));

    // Then the https link: the same page, not the engine's tunnel error.
    const int refusedBefore = proxy.refusedLogins();
    ASSERT_TRUE(test::spinUntil(
        [&] {
            if (!browserWindow(*x)) pressHotkey(*x, kE);
            return test::waitUntil([&] { return proxy.refusedLogins() > refusedBefore; }, 6000);
        },
        40000))
        << output.toStdString();
    QImage secure;
    const bool same = test::spinUntil(
        [&] {
            secure = shot();
            return !secure.isNull() && pageTop(secure) == pageTop(plain);
        },
        20000);
    secure.save(test::screenshotDir() + "/browser-proxy-login-refused-https-app.png");
    ASSERT_TRUE(same) << "the https page does not show the proxy's refusal as the plain one does\n"
                      << output.toStdString();
    // Reloaded (the toolbar's reload button), the address is asked for again, not our page.
    const int refusedShown = proxy.refusedLogins();
    const auto window = browserWindow(*x);
    ASSERT_TRUE(window);
    click(*x, window->rect.topLeft() + QPoint(px(85), px(21)));
    EXPECT_TRUE(test::spinUntil([&] { return proxy.refusedLogins() > refusedShown; }, 10000));
    EXPECT_TRUE(test::spinUntil(
        [&] {
            secure = shot();
            return !secure.isNull() && pageTop(secure) == pageTop(plain);
        },
        20000));
    EXPECT_EQ(pages.requests(), 0) << pages.hosts().join(',').toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Passwords, ProxyLoginRefused,
                         ::testing::Values(RefusedLogin{"WrongPassword", "wrong"},
                                           RefusedLogin{"NoPassword", nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });

// WebRTC on a page sends no UDP past the proxy: the candidates it gathers (reported by the
// page to our server) hold no UDP candidate and so none with an address of this machine.
TEST(BrowserApp, WebRtcOnAPageGathersNoUdpCandidate) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/webrtc").arg(pages.port());
    test::RunningApp app;
    seedHome(app.home(), {{url, true}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    auto reported = [&] {
        for (const QByteArray& path : pages.paths())
            if (path.startsWith("/candidates")) return path;
        return QByteArray();
    };
    ASSERT_TRUE(test::spinUntil(
        [&] {
            if (!browserWindow(*x)) pressHotkey(*x);
            return test::waitUntil([&] { return !reported().isEmpty(); }, 8000);
        },
        40000))
        << app.output().toStdString();
    const QString candidates = QUrl::fromPercentEncoding(reported().mid(int(qstrlen("/candidates?"))));
    EXPECT_FALSE(candidates.contains("error")) << candidates.toStdString();
    EXPECT_FALSE(candidates.contains(" udp ", Qt::CaseInsensitive)) << candidates.toStdString();
    EXPECT_FALSE(candidates.contains(" typ host")) << candidates.toStdString();
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// Files below `folder` that hold `text` (as Latin-1 or as UTF-16, as the engine stores it).
QStringList filesHolding(const QString& folder, const QByteArray& text) {
    QByteArray wide;
    for (char c : text)
        wide.append(c).append('\0');
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(text) || bytes.contains(wide))
            found << QDir(folder).relativeFilePath(file.fileName());
    }
    return found;
}

// The reports ("/seen?...") and "/stored" of the sign-in page from one host.
QList<QByteArray> pathsFrom(const test::PageServer& pages, const QString& host, const QByteArray& prefix) {
    QList<QByteArray> found;
    for (qsizetype i = 0; i < pages.paths().size(); ++i)
        if (pages.hosts().value(i) == host && pages.paths()[i].startsWith(prefix)) found << pages.paths()[i];
    return found;
}

QString describe(const test::PageServer& pages) {
    QStringList lines;
    for (qsizetype i = 0; i < pages.paths().size(); ++i)
        lines << pages.hosts().value(i) + QString::fromLatin1(pages.paths()[i]);
    return lines.join(' ');
}

// Chooses Clear all website data in the more menu of the browser window at `frame` and
// answers Clear (the red button of the question that comes); the question's window, once it
// was clicked. A picture of the question goes to the gallery as `picture`.
std::optional<xcb_window_t> clearAllWebsiteData(x11::XConnection& x, const QRect& frame,
                                                const QString& picture) {
    QSet<xcb_window_t> before;
    for (const auto& w : test::appWindows(x, x.root()))
        before.insert(w.id);
    std::optional<test::FoundWindow> menu;
    const bool menuShown = test::spinUntil(
        [&] {
            click(x, QPoint(frame.right() - px(10 + 13), frame.top() + px(21)));
            return test::spinUntil(
                [&] {
                    for (const auto& w : test::appWindows(x, x.root()))
                        if (w.rect.width() == px(240)) menu = w;
                    return menu.has_value();
                },
                3000);
        },
        15000);
    if (!menuShown) {
        ADD_FAILURE() << "no more menu";
        return std::nullopt;
    }
    test::waitUntil([] { return false; }, 300); // drawn
    click(x, QPoint(menu->rect.left() + px(60), menu->rect.bottom() - px(12 + 10)));
    std::optional<QPoint> clear;
    std::optional<xcb_window_t> question;
    const bool asked = test::spinUntil(
        [&] {
            for (const auto& w : test::appWindows(x, x.root())) {
                if (before.contains(w.id) || w.id == menu->id) continue;
                const QImage shot = grab(x, w.rect);
                QPoint sum;
                int count = 0;
                for (int row = 0; row < shot.height(); ++row)
                    for (int column = 0; column < shot.width(); ++column) {
                        const QColor c = shot.pixelColor(column, row);
                        if (c.red() > 150 && c.red() - c.green() > 80 && c.red() - c.blue() > 80) {
                            sum += QPoint(column, row);
                            ++count;
                        }
                    }
                if (count > 10) {
                    clear = w.rect.topLeft() + sum / count;
                    question = w.id;
                }
            }
            return clear.has_value();
        },
        10000);
    if (!asked) {
        ADD_FAILURE() << "no question with a Clear button";
        return std::nullopt;
    }
    EXPECT_TRUE(grab(x, test::rootRect(x)).save(test::screenshotDir() + "/" + picture));
    click(x, *clear);
    return question;
}

// Clear all website data, answered with Clear, in the real app and engine: a site signed in
// on each route (local storage, IndexedDB, a cookie) is signed out once it has run. Both open
// pages load again by themselves, read nothing, and by then no file of the engine's data holds
// the sign-in. It used to stay in local storage and IndexedDB until the next start, and only
// the page of the window that asked was reloaded.
TEST(BrowserApp, ClearAllWebsiteDataSignsOutEverySiteAndReloadsEveryOpenPage) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    test::TestHttpProxy proxy({}, {}); // no login
    const QString port = QString::number(pages.port());
    const QString directHost = "127.0.0.1:" + port;
    const QString proxiedHost = "proxied-site.test:" + port;
    const QRect directFrame(200, 120, 900, 640);
    const QRect proxiedFrame(40, 60, 600, 420);
    test::RunningApp app;
    const QJsonObject proxySettings{
        {"launcherProxyType", QJsonObject{{"type", "int"}, {"value", "1"}}},
        {"launcherProxyHost", QJsonObject{{"type", "string"}, {"value", "127.0.0.1"}}},
        {"launcherProxyPort", QJsonObject{{"type", "string"}, {"value", QString::number(proxy.port())}}},
    };
    seedHome(app.home(),
             {{"http://" + directHost + "/signin", true, false, kVirtualB, storedFrame(directFrame)},
              {"http://" + proxiedHost + "/signin", true, true, kVirtualE, storedFrame(proxiedFrame)}},
             proxySettings);
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // Each site signs in: the proxied one first, then the direct one, whose window stays in front.
    for (const auto& [host, key, frame] :
         {std::tuple{proxiedHost, kE, proxiedFrame}, std::tuple{directHost, kB, directFrame}}) {
        ASSERT_TRUE(openLinkWindow(
            *x, frame, key,
            [&] {
                return test::waitUntil([&] { return !pathsFrom(pages, host, "/stored").isEmpty(); }, 6000);
            }))
            << host.toStdString() << " did not sign in: " << describe(pages).toStdString() << "\n"
            << output.toStdString();
        EXPECT_EQ(pathsFrom(pages, host, "/seen").join(' ').toStdString(),
                  "/seen?ls=none&idb=none&cookie=none");
    }
    // The engine has written the sign-in to its storage on each route.
    const QString storage = app.home() + "/data/" VL_TEST_APP_NAME "/Browser";
    const QByteArray token = test::PageServer::signinToken;
    for (const QString route : {"direct", "proxied"})
        for (const QString store : {"Local Storage", "IndexedDB"})
            EXPECT_TRUE(test::spinUntil(
                [&] { return !filesHolding(storage + "/" + route + "/" + store, token).isEmpty(); }, 30000))
                << "the sign-in never reached " << (route + "/" + store).toStdString() << "; it is in "
                << filesHolding(app.home(), token).join(", ").toStdString();

    ASSERT_TRUE(clearAllWebsiteData(*x, directFrame, "browser-clear-all-data-app.png"))
        << output.toStdString();

    // Both pages load again and find nothing of their sign-in; no file of the engine holds it.
    for (const QString& host : {directHost, proxiedHost}) {
        EXPECT_TRUE(test::spinUntil([&] { return pathsFrom(pages, host, "/seen").size() >= 2; }, 30000))
            << host.toStdString() << " was not loaded again\n"
            << output.toStdString();
        EXPECT_EQ(pathsFrom(pages, host, "/seen").value(1).toStdString(),
                  "/seen?ls=none&idb=none&cookie=none")
            << host.toStdString();
    }
    EXPECT_EQ(filesHolding(storage, token).join(", ").toStdString(), "");
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// A site signed in the moment before SIGTERM is still signed in at the next start: the app ends
// only once the page engine has written what it still held in memory (its cookies wait up to
// 30 s for that, local storage and IndexedDB a while too).
TEST(BrowserApp, ASiteSignedInJustBeforeSigtermIsStillSignedInAtTheNextStart) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString host = "127.0.0.1:" + QString::number(pages.port());
    const QRect frame(200, 120, 900, 640);
    test::RunningApp app;
    seedHome(app.home(), {{"http://" + host + "/signin", true, false, kVirtualB, storedFrame(frame)}});
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    for (const int visit : {1, 2}) {
        ASSERT_TRUE(app.start()) << app.output().toStdString();
        ASSERT_TRUE(openLinkWindow(
            *x, frame, kB,
            [&] {
                return test::waitUntil([&] { return pathsFrom(pages, host, "/seen").size() >= visit; }, 6000);
            }))
            << "visit " << visit << ": the page did not report\n"
            << app.output().toStdString();
        if (visit == 1) {
            ASSERT_TRUE(test::spinUntil([&] { return !pathsFrom(pages, host, "/stored").isEmpty(); }, 10000))
                << "the site did not sign in: " << describe(pages).toStdString();
        }
        EXPECT_TRUE(app.stop()) << app.output().toStdString();
    }
    EXPECT_EQ(pathsFrom(pages, host, "/seen").value(1).toStdString(), "/seen?ls=yes&idb=yes&cookie=yes")
        << describe(pages).toStdString();
}

// A file in the engine's data that the system keeps from being removed (immutable): Clear all
// website data still brings the page back, then says that not all could be removed, and the
// rest is marked to go at the next start. It used to answer as if everything was gone.
TEST(BrowserApp, ClearAllWebsiteDataSaysWhenNotAllOfItCouldBeRemoved) {
    VL_REQUIRE_DISPLAY();
    test::PageServer pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/Kept").arg(pages.port());
    const QRect frame(200, 120, 900, 640);
    test::RunningApp app;
    seedHome(app.home(), {{url, true, false, kVirtualB, storedFrame(frame)}});
    const QString storage = app.home() + "/data/" VL_TEST_APP_NAME "/Browser";
    const QString kept = storage + "/direct/kept";
    ASSERT_TRUE(QDir().mkpath(storage + "/direct"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (QProcess::execute("chattr", {"+i", kept}) != 0) GTEST_SKIP() << "chattr +i is not allowed here";
    const auto release = qScopeGuard([&] { QProcess::execute("chattr", {"-i", kept}); });
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(openLinkWindow(*x, frame, kB, [&] {
        return test::waitUntil([&] { return pages.requests("/Kept") > 0; }, 6000);
    })) << output.toStdString();
    test::waitUntil([] { return false; }, 500); // the page has drawn

    QSet<xcb_window_t> known;
    for (const auto& w : test::appWindows(*x, x->root()))
        known.insert(w.id);
    const auto question = clearAllWebsiteData(*x, frame, "browser-clear-all-data-question-app.png");
    ASSERT_TRUE(question) << output.toStdString();
    known.insert(*question);
    EXPECT_TRUE(test::spinUntil([&] { return pages.requests("/Kept") == 2; }, 20000))
        << "the page did not load again: " << describe(pages).toStdString() << "\n"
        << output.toStdString();
    // The message: a window of the app's that is neither the browser, its menu nor the question.
    std::optional<test::FoundWindow> message;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            for (const auto& w : test::appWindows(*x, x->root()))
                if (!known.contains(w.id) && w.rect.width() != px(240) && w.rect.height() > px(60))
                    message = w;
            return message.has_value();
        },
        10000))
        << "no message that not all was removed\n"
        << output.toStdString();
    if (message) {
        test::waitUntil([] { return false; }, 300); // drawn
        EXPECT_TRUE(grab(*x, test::rootRect(*x))
                        .save(test::screenshotDir() + "/browser-clear-all-data-failed-app.png"));
    }
    EXPECT_TRUE(QFile::exists(storage + "/clear-on-start")) << "nothing left for the next start";
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

// Opens the launcher's settings as a keyboard user does from the app's tray menu: a right click
// on the icon, then the fourth row (open the launcher, Focus, Space's snapshots, the launcher's
// settings) and Return. Tried again when a click or a key was lost; true once the window shows.
bool openLauncherSettingsFromTheTray(x11::XConnection& x) {
    const QString title = localized("vantaloop.struct.feature.launcher.title") + " - " VL_TEST_APP_NAME;
    const auto settingsShown = [&] {
        for (const auto& w : test::appWindows(x, x.root()))
            if (test::windowName(x, w.id) == title) return true;
        return false;
    };
    std::optional<test::FoundWindow> icon;
    const bool embedded = test::spinUntil(
        [&] {
            for (const auto& w : test::appWindows(x, x.root()))
                if (w.parent != x.root() && w.rect.width() <= 64 && w.rect.height() <= 64 &&
                    !w.rect.isEmpty())
                    icon = w;
            return icon.has_value();
        },
        10000);
    return embedded && test::spinUntil(
                           [&] {
                               if (!test::keyboardHeld(x)) click(x, icon->rect.center(), 3);
                               if (!test::spinUntil([&] { return test::keyboardHeld(x); }, 3000))
                                   return false;
                               for (int row = 0; row < 4; ++row)
                                   pressKey(x, kDown);
                               pressKey(x, kReturn);
                               return test::spinUntil(settingsShown, 5000);
                           },
                           30000);
}

// The X server ending under the app once crashed it in the page engine when a browser window
// was open, while Qt's own handling called exit(1); in no state was a word logged. In each state
// (idle, onboarding, a browser window, a browser window with a settings window opened from the
// tray) it now ends cleanly: one line, what the store holds written, exit code 1.
TEST(BrowserApp, TheDisplayEndingUnderTheAppEndsItWithOneLineAndCodeOneInEachState) {
    VL_REQUIRE_DISPLAY();
    enum class Shown { trayOnly, onboarding, browser, browserAndSettings };
    const struct {
        const char* name;
        Shown shown;
    } cases[] = {{"idle", Shown::trayOnly},
                 {"onboarding window", Shown::onboarding},
                 {"browser window", Shown::browser},
                 {"browser and settings windows", Shown::browserAndSettings}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PrivateDesktop desktop;
        if (!desktop.start()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(desktop.startWindowManager());
        // The settings windows open from the tray menu.
        if (c.shown == Shown::browserAndSettings) {
            ASSERT_TRUE(desktop.startTrayHost()) << "no tray host";
        }
        test::PageServer pages;
        const QString url = QStringLiteral("http://127.0.0.1:%1/Gone").arg(pages.port());
        test::RunningApp app({}, desktop.display());
        const bool firstRun = c.shown == Shown::onboarding;
        // The private desktop is unscaled whatever the desktop the tests run on: the frame is its
        // pixels. Kept open where the tray icon is clicked, so the browser window stays.
        seedHome(app.home(),
                 {{.url = url,
                   .keepAlive = c.shown == Shown::browserAndSettings,
                   .frame = QStringLiteral("200.0,120.0,900.0,640.0")}},
                 {{"appFirstRun", QJsonObject{{"type", "bool"}, {"value", firstRun}}}});
        ASSERT_TRUE(app.start(!firstRun)) << app.output().toStdString();
        x11::XConnection& x = desktop.x();
        const auto windowShown = [&] {
            for (const auto& window : test::appWindows(x, x.root()))
                if (window.rect.width() > 100 && window.rect.height() > 100) return true;
            return false;
        };
        if (c.shown == Shown::browser || c.shown == Shown::browserAndSettings) {
            const QRect windowRect(200, 120, 900, 640);
            ASSERT_TRUE(test::spinUntil(
                [&] {
                    if (!appWindowShown(x, windowRect)) pressHotkey(x);
                    return test::spinUntil([&] { return appWindowShown(x, windowRect); }, 3000);
                },
                40000))
                << app.output().toStdString();
            // The page has come in: the engine runs its whole machinery when the display ends.
            ASSERT_TRUE(test::spinUntil([&] { return pages.requests("/Gone") > 0; }, 20000));
        }
        if (c.shown == Shown::browserAndSettings) {
            ASSERT_TRUE(openLauncherSettingsFromTheTray(x)) << "no launcher settings from the tray menu\n"
                                                            << app.output().toStdString();
            ASSERT_TRUE(appWindowShown(x, QRect(200, 120, 900, 640))) << "the browser window went";
        }
        if (c.shown != Shown::trayOnly) {
            ASSERT_TRUE(test::spinUntil(windowShown, 10000));
        }

        desktop.endServer();
        ASSERT_TRUE(test::spinUntil([&] { return !app.running(); }, 20000)) << app.output().toStdString();
        EXPECT_FALSE(app.crashed()) << app.output().toStdString();
        EXPECT_EQ(app.exitCode(), 1) << app.output().toStdString();
        EXPECT_EQ(app.logText().count("the X display went away"), 1)
            << app.logText().right(600).toStdString();
    }
}
