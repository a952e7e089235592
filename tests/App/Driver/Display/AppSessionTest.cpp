// The driver's app after it ended by itself: started again, or followed to the copy it handed
// the desktop to.
#include "AppSession.h"
#include "App/Controller/SingleInstance.h"
#include "Backdrop.h"
#include "DesktopProbe.h"
#include "DesktopScheme.h"
#include "StepPlayer.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>

#include <memory>
#include <unistd.h>

using namespace vl;
using namespace vl::driver;

namespace {

class AppSessionRestart : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
        backdrop_ = std::make_unique<Backdrop>(*x_);
        probe_ = std::make_unique<DesktopProbe>(*x_);
        player_ = std::make_unique<StepPlayer>(*x_, *probe_, scheme_);
        app_ = std::make_unique<AppSession>(*probe_, *player_);
    }

    // Another copy of the app with the session's home, started detached as the app starts the
    // copy it hands over to: no child of ours.
    qint64 startDetachedCopy() {
        QProcess copy;
        auto environment = QProcessEnvironment::systemEnvironment();
        const QString home = app_->home();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        copy.setProcessEnvironment(environment);
        copy.setProgram(QStringLiteral(VL_TEST_APP_EXE));
        copy.setStandardOutputFile(QProcess::nullDevice());
        copy.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        return copy.startDetached(&pid) ? pid : 0;
    }

    std::unique_ptr<x11::XConnection> x_;
    std::unique_ptr<Backdrop> backdrop_;
    std::unique_ptr<DesktopProbe> probe_;
    DesktopScheme scheme_;
    std::unique_ptr<StepPlayer> player_;
    std::unique_ptr<AppSession> app_;
};

bool exists(qint64 pid) {
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

// As after a restart the app made itself: the tracked copy ended with code 0 and a copy it started
// holds the desktop and the database. That copy is ended with its database closed, and the
// session's own copy runs in its place.
TEST_F(AppSessionRestart, FollowsTheCopyTheAppHandedOverTo) {
    ASSERT_EQ(app_->startAsNewUser(), QString());
    ASSERT_EQ(app_->terminate(), QString());
    const qint64 copy = startDetachedCopy();
    ASSERT_GT(copy, 0);
    ASSERT_TRUE(test::spinUntil([&] { return probe_->trayIcon().has_value(); }, 10000));
    ASSERT_TRUE(test::spinUntil([&] { return QFileInfo::exists(app_->databasePath() + "-wal"); }, 10000))
        << "the copy did not open the database";
    const auto settled = app_->settledStore();

    EXPECT_EQ(app_->restart(), QString());
    EXPECT_EQ(app_->handoversFollowed(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return !exists(copy); }, 5000)) << "the copy is still there";
    ASSERT_TRUE(app_->running());
    EXPECT_NE(app_->processId(), copy);

    EXPECT_EQ(app_->terminate(), QString());
    EXPECT_EQ(app_->checkDatabase(settled), QString());
}

// A start that finds the display answered for by something that is no copy of the app with this
// home reports it, and is no restart.
TEST_F(AppSessionRestart, AStartThatFindsTheDisplayTakenIsAFault) {
    const QString socket = app_->home() + QStringLiteral("/" VL_TEST_BUNDLE_ID "-") +
                           QString::number(::getuid()) + QStringLiteral("-") +
                           SingleInstance::displayKey(qEnvironmentVariable("DISPLAY")) +
                           QStringLiteral(".sock");
    QLocalServer other;
    ASSERT_TRUE(other.listen(socket)) << socket.toStdString();

    const QString fault = app_->restart();
    EXPECT_TRUE(fault.contains(QStringLiteral("another copy already running"))) << fault.toStdString();
    EXPECT_EQ(app_->handoversFollowed(), 0);
    EXPECT_FALSE(app_->running());
}
