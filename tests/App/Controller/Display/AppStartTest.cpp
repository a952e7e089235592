// How the real executable starts where it cannot run, or where a copy already runs.
#include "support/Display.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using vl::test::RunningApp;
using vl::test::spinUntil;

// Without a display it can open, the app says so in one line and ends with code 1, before
// Qt's own abort.
TEST(AppStart, WithoutADisplayOneLineAndExitCodeOne) {
    QTemporaryDir home;
    const struct {
        const char* name;
        std::optional<QString> display;
    } cases[] = {{"unset", std::nullopt}, {"empty", QString()}, {"nobody answers", QString(":4711")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess app;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        if (c.display)
            env.insert("DISPLAY", *c.display);
        else
            env.remove("DISPLAY");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(VL_TEST_APP_EXE, {});
        ASSERT_TRUE(app.waitForFinished(20000));
        const QString output = QString::fromUtf8(app.readAll()).trimmed();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 1) << output.toStdString();
        EXPECT_FALSE(output.contains('\n')) << output.toStdString();
        EXPECT_TRUE(output.startsWith(VL_TEST_APP_NAME ": ")) << output.toStdString();
        EXPECT_TRUE(output.contains("X11 display")) << output.toStdString();
    }
}

// The libraries only the updater and the browser use are loaded when first needed, not mapped
// at every start before the tray icon can show (the install and look-up tests load them).
TEST(AppStart, TheUpdatersAndTheBrowsersLibrariesWaitUntilTheyAreUsed) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"/libarchive.so", "/libcrypto.so", "/libpsl.so"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is mapped at the start";
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// Two desktops of one user with no runtime folder of their own (XDG_RUNTIME_DIR unset): each
// runs its copy, and a start where one runs says so.
TEST(AppStart, OneCopyPerDisplayAndASecondStartSaysOneRuns) {
    VL_REQUIRE_DISPLAY();
    QTemporaryDir sharedTemp; // the fallback runtime folder lies under it
    const auto shareTemp = [&](RunningApp& app) {
        app.removeEnvironment("XDG_RUNTIME_DIR");
        app.setEnvironment("TMPDIR", sharedTemp.path());
    };
    RunningApp first;
    shareTemp(first);
    ASSERT_TRUE(first.start()) << first.output().toStdString();

    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!xvfb.waitForStarted(5000)) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.waitForReadyRead(10000));
    const QByteArray otherDisplay = ":" + xvfb.readAllStandardOutput().trimmed();
    {
        // A bare server: the copy there gets as far as onboarding, which logs what is missing.
        RunningApp second({}, otherDisplay);
        shareTemp(second);
        ASSERT_TRUE(second.start(false));
        EXPECT_TRUE(spinUntil([&] { return second.output().contains("Desktop check: missing"); }, 10000))
            << second.output().toStdString();
        EXPECT_TRUE(second.running());
        EXPECT_TRUE(second.stop()) << second.output().toStdString();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    const auto again = first.launchAgain();
    ASSERT_TRUE(again) << "the copy started beside the first did not end cleanly";
    EXPECT_TRUE(again->contains(VL_TEST_APP_NAME " is already running on this display."))
        << again->toStdString();
    EXPECT_TRUE(first.stop()) << first.output().toStdString();
}

// SIGTERM ends the app within the runner's limit from each state that keeps it busy: idle in
// the tray, onboarding with its turning welcome picture, and the launcher opened with sizes
// that would take gigabytes if they were taken as stored (its pictures are then scaled on the
// icon worker while the quit comes).
TEST(AppStart, SigtermEndsTheAppFromEachBusyState) {
    VL_REQUIRE_DISPLAY();
    const auto number = [](double value) { return QJsonObject{{"type", "double"}, {"value", value}}; };
    const auto flag = [](bool value) { return QJsonObject{{"type", "bool"}, {"value", value}}; };
    enum class Shown { trayOnly, onboarding, launcher };
    const struct {
        const char* name;
        QJsonObject settings;
        Shown shown;
    } cases[] = {
        {"idle", {}, Shown::trayOnly},
        {"onboarding shown", {{"appFirstRun", flag(true)}}, Shown::onboarding},
        {"launcher open", {}, Shown::launcher},
        {"launcher with absurd sizes",
         {{"launcherLinkIconSize", number(1e9)}, {"launcherTextSize", number(1e300)}},
         Shown::launcher},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningApp app(c.settings);
        // The start line comes once onboarding is through.
        ASSERT_TRUE(app.start(c.shown != Shown::onboarding)) << app.output().toStdString();
        auto x = vl::x11::XConnection::open();
        ASSERT_NE(x, nullptr);
        // A window bigger than a tray icon: onboarding or the launcher.
        const auto windowShown = [&] {
            for (const auto& window : vl::test::appWindows(*x, x->root()))
                if (window.rect.width() > 100 && window.rect.height() > 100) return true;
            return false;
        };
        // With no window of its own shown, a second start opens the launcher.
        if (c.shown == Shown::launcher) {
            ASSERT_TRUE(app.launchAgain());
        }
        if (c.shown != Shown::trayOnly) {
            EXPECT_TRUE(spinUntil(windowShown, 10000)) << "no window came up";
        }
        EXPECT_TRUE(app.running()) << app.output().toStdString();
        EXPECT_TRUE(app.stop()) << app.output().toStdString();
        // Sizes taken as stored leave painters that cannot start on pictures that big.
        EXPECT_FALSE(app.output().contains("QPainter")) << app.output().toStdString();
        EXPECT_TRUE(app.logText().endsWith("Stopped")) << app.logText().right(300).toStdString();
    }
}

// An end by a termination signal names the signal and the process that sent it, with that
// process's command line, before "Stopped": an end nobody meant to ask for can be traced. The
// sender is a shell of its own, which stays until the test lets it go.
TEST(AppStart, ASignalsEndLogsTheSignalAndTheSendersCommandLine) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    QProcess sender;
    const QString pid = QString::number(app.processId());
    sender.start("/bin/sh", {"-c", "kill -TERM \"$1\"; read -r line", "vl-sender", pid});
    ASSERT_TRUE(sender.waitForStarted(5000));
    const qint64 senderPid = sender.processId();
    const bool ended = spinUntil([&] { return !app.running(); }, 15000);
    sender.closeWriteChannel();
    sender.waitForFinished(5000);
    ASSERT_TRUE(ended) << app.output().toStdString();
    EXPECT_FALSE(app.crashed());
    EXPECT_EQ(app.exitCode(), 0);
    const QString log = app.logText();
    const QString line =
        QStringLiteral("Received SIGTERM from process %1: /bin/sh -c kill -TERM \"$1\"; read -r "
                       "line vl-sender %2")
            .arg(senderPid)
            .arg(pid);
    EXPECT_TRUE(log.contains(line)) << log.right(600).toStdString();
    EXPECT_TRUE(log.endsWith("Stopped")) << log.right(300).toStdString();
}

// The reader of the app's output went away (a terminal closed, the program that started it
// ended): the lines the app writes then are lost, and nothing else. SIGTERM's line no longer
// ended it by SIGPIPE before it had closed its store.
TEST(AppStart, AnOutputWhoseReaderWentAwayNeitherEndsTheAppNorLeavesItsStoreOpen) {
    VL_REQUIRE_DISPLAY();
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("output")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    RunningApp app;
    // Its output into the pipe, with SIGPIPE at its default as a shell or the session starts it
    // (this test process ignores the signal, which the app would inherit).
    app.runUnder({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                  QStringLiteral("exec env --default-signal=PIPE \"$@\" >\"$VL_OUTPUT\" 2>&1"),
                  QStringLiteral("vl-app")});
    app.setEnvironment(QStringLiteral("VL_OUTPUT"), QFile::decodeName(fifo));
    ASSERT_TRUE(app.start(false));
    ASSERT_TRUE(
        spinUntil([&] { return app.logText().contains(QStringLiteral("] " VL_TEST_APP_NAME " ")); }, 15000))
        << app.logText().toStdString();
    ::close(reader);
    EXPECT_TRUE(app.stop(10000)) << "crashed: " << app.crashed() << ", code " << app.exitCode();
    const QString database =
        app.home() + QStringLiteral("/data/" VL_TEST_BUNDLE_ID "/" VL_TEST_APP_NAME ".db");
    EXPECT_TRUE(QFileInfo::exists(database));
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal"))) << "the store was left open";
    const QString log = app.logText();
    EXPECT_TRUE(log.endsWith("Stopped")) << log.right(300).toStdString();
}

// A settings write killed while it held its lock left an empty "defaults.json.lock" beside the
// file, on which the next write waited; the next start clears it.
TEST(AppStart, TheNextStartClearsTheLockAKilledSettingsWriteLeft) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    const QString lock = app.settingsPath() + ".lock";
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // empty, as a write killed at its start leaves it
    }
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
    EXPECT_TRUE(app.logText().contains("Removed the settings lock " + lock))
        << app.logText().right(600).toStdString();
}
