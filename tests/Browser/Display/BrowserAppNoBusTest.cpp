// The real executable without a session bus: a web link's window opens (its engine starts and
// asks for the proxy password), and after Quit or SIGTERM nothing the app started is left
// running; no bus is started for it on the way.
#include "../TestProxies.h"
#include "BrowserAppSupport.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace vl;
using namespace vl::test;

namespace {

struct OwnProcess {
    qint64 pid = 0;
    QString command;
};

// The processes that carry this home in their environment: the app and whatever it started,
// however far they went from it (a daemon leaves its parent).
std::vector<OwnProcess> processesOf(const QString& home) {
    const QByteArray marker = "XDG_CONFIG_HOME=" + (home + "/config").toUtf8();
    std::vector<OwnProcess> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile environ("/proc/" + entry + "/environ");
        if (!environ.open(QIODevice::ReadOnly)) continue;
        if (!environ.readAll().split('\0').contains(marker)) continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        const QByteArray command =
            cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().replace('\0', ' ') : "";
        found.push_back({entry.toLongLong(), QString::fromUtf8(command)});
    }
    return found;
}

std::string describe(const std::vector<OwnProcess>& processes) {
    std::string text;
    for (const auto& p : processes)
        text += std::to_string(p.pid) + " " + p.command.toStdString() + "\n";
    return text;
}

bool isBus(const OwnProcess& process) {
    return process.command.contains(QLatin1String("dbus-launch")) ||
           process.command.contains(QLatin1String("dbus-daemon"));
}

// Quit from the tray menu as a keyboard user picks it: a right click on the icon, Up (the last
// row) and Return; tried again when a click or a key was lost.
bool quitFromTray(x11::XConnection& x, RunningApp& app) {
    constexpr uint8_t kUp = 111, kReturn = 36;
    std::optional<FoundWindow> icon;
    const bool embedded = spinUntil(
        [&] {
            for (const auto& w : appWindows(x, x.root()))
                if (w.parent != x.root() && w.rect.width() <= 64 && w.rect.height() <= 64 &&
                    !w.rect.isEmpty())
                    icon = w;
            return icon.has_value();
        },
        10000);
    return embedded && spinUntil(
                           [&] {
                               if (!keyboardHeld(x)) click(x, icon->rect.center(), 3);
                               if (!spinUntil([&] { return keyboardHeld(x); }, 3000)) return false;
                               press(x, kUp);
                               press(x, kReturn);
                               return spinUntil([&] { return !app.running(); }, 5000);
                           },
                           30000);
}

} // namespace

TEST(BrowserApp, WithoutASessionBusNothingTheAppStartedOutlivesItAfterQuitOrSigterm) {
    VL_REQUIRE_DISPLAY();
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "Quit" : "SIGTERM");
        PageServer pages;
        const WebLinkSeed link{QStringLiteral("http://127.0.0.1:%1/NoBus").arg(pages.port()), kVirtualB,
                               QRect(200, 120, 1000, 700)};
        RunningApp app;
        app.removeEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        seedWebLinks(app.home(), {link});
        ASSERT_TRUE(app.start()) << app.output().toStdString();
        auto x = x11::XConnection::open();
        ASSERT_NE(x, nullptr);

        const xcb_window_t window = openLinkWindow(*x, kB, link.frame);
        ASSERT_NE(window, 0u) << app.output().toStdString();
        // The engine is up, and asked for the proxy password: the keyring was "not there".
        ASSERT_TRUE(spinUntil([&] { return processesOf(app.home()).size() > 1; }, 5000));
        std::vector<OwnProcess> running = processesOf(app.home());
        EXPECT_TRUE(std::none_of(running.begin(), running.end(), isBus)) << describe(running);

        if (quit)
            ASSERT_TRUE(quitFromTray(*x, app)) << app.output().toStdString();
        else
            ASSERT_TRUE(app.stop(10000)) << app.output().toStdString();
        EXPECT_FALSE(app.crashed());
        EXPECT_EQ(app.exitCode(), 0) << app.output().toStdString();
        EXPECT_TRUE(spinUntil([&] { return processesOf(app.home()).empty(); }, 10000))
            << describe(processesOf(app.home())) << app.output().toStdString();
    }
}
