// The real executable on the shared test desktop: the launcher opens from the tray menu and
// from a second launch, takes typed text into its search, starts the chosen application on
// Enter, and gives way to a click outside it.
#include "Launcher/Window/LauncherWinRules.h"
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/Display.h"
#include "support/Monitors.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>

#include <xcb/xtest.h>

#include <csignal>
#include <optional>
#include <vector>

using namespace vl;

namespace {

using test::appWindows;
using test::click;
using test::FoundWindow;
using test::press;
using test::rootRect;
using test::settleFor;
using test::spinUntil;

// The app ignores a reopen this soon after the launcher hid.
constexpr int kReopenGuardMs = int(kLauncherDebounceSeconds * 1000);

// X keycodes on the test server (evdev code + 8).
constexpr uint8_t kDown = 116, kReturn = 36, kZ = 52, kE = 26, kP = 33;

// The launcher: the one large window of ours that the window manager holds (the tray icon and
// its menu are small or short-lived; a toast, wide and on a scaled desktop tall, is unmanaged).
std::optional<FoundWindow> launcherWindow(x11::XConnection& x) {
    for (const auto& w : appWindows(x, x.root()))
        if (w.parent != x.root() && w.rect.width() >= 300 && w.rect.height() >= 70) return w;
    return std::nullopt;
}

std::optional<FoundWindow> trayIcon(x11::XConnection& x) {
    std::optional<FoundWindow> icon;
    spinUntil(
        [&] {
            for (const auto& w : appWindows(x, x.root()))
                if (w.parent != x.root() && w.rect.width() <= 64 && w.rect.height() <= 64 &&
                    w.rect.top() < 40 && !w.rect.isEmpty())
                    icon = w;
            return icon.has_value();
        },
        8000);
    return icon;
}

// The executable (under VL_TEST_APP_WRAPPER when set) with its per-user folders under `home`.
void startLauncherApp(QProcess& app, const QString& home, QString& output) {
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"config", "data", "cache"})
        env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(name).toUpper()), home + "/" + name);
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("QT_QPA_PLATFORM", "xcb");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&app, &QProcess::readyRead,
                     [&app, &output] { output += QString::fromUtf8(app.readAll()); });
    QStringList command = QProcess::splitCommand(test::appWrapper());
    command << QStringLiteral(VL_TEST_APP_EXE);
    const QString program = command.takeFirst();
    app.start(program, command);
}

} // namespace

TEST(LauncherWindowApp, TrayMenuReopenSearchEnterAndClickOutside) {
    VL_REQUIRE_DISPLAY();
    QTemporaryDir home;
    const QString marker = home.path() + "/zephyrion.marker";
    const QString dataHome = home.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(dataHome + "/applications"));
    {
        QFile file(dataHome + "/applications/zephyrion.desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            ("[Desktop Entry]\nType=Application\nName=Zephyrion\nExec=touch \"" + marker + "\"\n").toUtf8());
    }
    // Sorted before Zephyrion while the query is only "z" or "ze": a lost key would open it.
    const QString wrongMarker = home.path() + "/zebrina.marker";
    {
        QFile file(dataHome + "/applications/zebrina.desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\nName=Zebrina\nExec=touch \"" + wrongMarker + "\"\n")
                       .toUtf8());
    }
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
    {
        const QString dbPath = dataHome + "/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".db";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dbPath).absolutePath()));
        DatabaseManager store(dbPath);
        store.addPanel("Work");
        test::settle(store);
    }

    QProcess app;
    QString output;
    startLauncherApp(app, home.path(), output);
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return output.contains(QStringLiteral(VL_TEST_APP_NAME " ")); }, 10000))
        << output.toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const QRect screen = rootRect(*x);

    // From the tray menu: its first row opens the launcher.
    const auto icon = trayIcon(*x);
    ASSERT_TRUE(icon) << "no tray icon";
    std::optional<FoundWindow> launcher;
    for (int attempt = 0; attempt < 5 && !launcher; ++attempt) {
        click(*x, icon->rect.center(), 3);
        settleFor(400);
        press(*x, kDown);
        press(*x, kReturn);
        spinUntil(
            [&] {
                launcher = launcherWindow(*x);
                return launcher.has_value();
            },
            1500);
    }
    ASSERT_TRUE(launcher) << "the launcher did not open from the tray menu\n" << output.toStdString();
    EXPECT_TRUE(screen.contains(launcher->rect.center()));

    // Typed text goes to the search (the window took the focus), which fills the screen's free area.
    settleFor(300);
    for (uint8_t key : {kZ, kE, kP})
        press(*x, key);
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto now = launcherWindow(*x);
            return now && now->rect.width() >= screen.width() * 0.8;
        },
        3000))
        << "no search after typing\n"
        << output.toStdString();
    if (auto* shown = QGuiApplication::primaryScreen())
        shown->grabWindow(0).toImage().save(test::screenshotDir() + "/launcher-app-search.png");

    // Enter starts the application found, and the launcher goes.
    press(*x, kReturn);
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(marker); }, 8000)) << output.toStdString();
    EXPECT_FALSE(QFile::exists(wrongMarker)) << "a typed key was lost";
    ASSERT_TRUE(spinUntil([&] { return !launcherWindow(*x); }, 3000)) << output.toStdString();
    QElapsedTimer sinceGone;
    sinceGone.start();

    // A second launch opens it again and ends at once. A reopen within the guard after a hide
    // is ignored; the hide came before the window was seen gone, so the guard counted from
    // that moment has run out in the app too.
    spinUntil([&] { return sinceGone.elapsed() > kReopenGuardMs; }, 2 * kReopenGuardMs);
    QProcess again;
    QString againOutput;
    startLauncherApp(again, home.path(), againOutput);
    ASSERT_TRUE(spinUntil([&] { return again.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(again.exitCode(), 0) << againOutput.toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            launcher = launcherWindow(*x);
            return launcher.has_value();
        },
        5000))
        << "the reopen did not show the launcher\n"
        << output.toStdString();

    // A click outside hides it.
    settleFor(300);
    const QPoint outside = launcher->rect.left() > 20 ? QPoint(5, screen.height() / 2)
                                                      : QPoint(screen.width() - 5, screen.height() - 5);
    click(*x, outside, 1);
    EXPECT_TRUE(spinUntil([&] { return !launcherWindow(*x); }, 3000)) << output.toStdString();

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return app.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
}

// On a scaled desktop (Qt's points are 1.5 or 2 of the desktop's pixels) a click on the
// launcher's own blank space near its lower-right corner keeps it open; a click outside still
// hides it. A fresh home: the switcher's notice that the window manager holds Alt+Tab stands
// as a toast meanwhile. On a desktop scaled already (Xft.dpi) the app takes the desktop's scale.
TEST(LauncherWindowApp, ClicksInsideAndOutsideAreToldApartOnAScaledDesktop) {
    VL_REQUIRE_DISPLAY();
    const bool desktopScaled = QGuiApplication::primaryScreen()->devicePixelRatio() != 1.0;
    const std::vector<QString> scales =
        desktopScaled ? std::vector<QString>{QString()} : std::vector<QString>{"1.5", "2"};
    for (const QString& scale : scales) {
        SCOPED_TRACE(scale.toStdString());
        test::RunningApp app;
        if (!scale.isEmpty()) app.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), scale);
        ASSERT_TRUE(app.start()) << app.output().toStdString();
        auto x = x11::XConnection::open();
        ASSERT_NE(x, nullptr);
        const QRect screen = rootRect(*x);
        // A second launch opens the launcher.
        ASSERT_TRUE(app.launchAgain()) << app.output().toStdString();
        std::optional<FoundWindow> launcher;
        ASSERT_TRUE(spinUntil(
            [&] {
                launcher = launcherWindow(*x);
                return launcher.has_value();
            },
            5000))
            << app.output().toStdString();
        // Where it settles: it may still grow or move as its content lays out.
        QRect placed;
        ASSERT_TRUE(spinUntil(
            [&] {
                settleFor(200);
                const auto now = launcherWindow(*x);
                if (!now) return false;
                const bool same = now->rect == placed;
                placed = now->rect;
                return same;
            },
            5000));

        click(*x, placed.bottomRight() - QPoint(20, 20), 1);
        settleFor(800);
        EXPECT_TRUE(launcherWindow(*x)) << "a click inside hid the launcher";

        const QPoint outside = placed.left() > 20 ? QPoint(5, screen.height() / 2)
                                                  : QPoint(screen.width() - 5, screen.height() - 5);
        click(*x, outside, 1);
        EXPECT_TRUE(spinUntil([&] { return !launcherWindow(*x); }, 3000)) << app.output().toStdString();
        EXPECT_TRUE(app.stop()) << app.output().toStdString();
    }
}

// One monitor split in two halves, as a display setting can: the launcher opened on each half
// in turn, a few times, is shown there and the app stays up: on a scaled desktop the window can
// be moved onto the other half right after its first paint.
TEST(LauncherWindowApp, OpensOnEachHalfOfAMonitorSplitInTwo) {
    VL_REQUIRE_DISPLAY();
    const auto found = test::monitors();
    if (found.size() != 1) GTEST_SKIP() << "a desktop of one monitor";
    // Without monitors of its own the server shows its output as one again.
    struct HalvesRemoved {
        ~HalvesRemoved() {
            test::deleteMonitor(QStringLiteral("VL-RIGHT"));
            test::deleteMonitor(QStringLiteral("VL-LEFT"));
            spinUntil([] { return test::monitors().size() == 1; }, 5000);
        }
    } const halvesRemoved;
    test::RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    const QRect whole = found.front().frame;
    QRect left = whole, right = whole;
    left.setWidth(whole.width() / 2);
    right.setLeft(left.right() + 1);
    test::setMonitor(QStringLiteral("VL-LEFT"), left, found.front().output);
    test::setMonitor(QStringLiteral("VL-RIGHT"), right, {});
    ASSERT_TRUE(spinUntil([] { return test::monitors().size() == 2; }, 5000));

    constexpr uint8_t kEscape = 9;
    for (int round = 0; round < 3; ++round)
        for (const QRect& half : {left, right}) {
            SCOPED_TRACE(half.x());
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(half.center().x()),
                               QString::number(half.center().y())});
            ASSERT_TRUE(app.launchAgain()) << app.output().toStdString();
            std::optional<FoundWindow> launcher;
            ASSERT_TRUE(spinUntil(
                [&] {
                    launcher = launcherWindow(*x);
                    return launcher && half.intersects(launcher->rect);
                },
                5000))
                << (app.running() ? "" : "the app has ended\n") << app.output().toStdString();
            settleFor(300);
            ASSERT_TRUE(app.running()) << app.output().toStdString();
            press(*x, kEscape);
            ASSERT_TRUE(spinUntil([&] { return !launcherWindow(*x); }, 3000)) << app.output().toStdString();
            QElapsedTimer sinceGone;
            sinceGone.start();
            spinUntil([&] { return sinceGone.elapsed() > kReopenGuardMs; }, 2 * kReopenGuardMs);
        }
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}
