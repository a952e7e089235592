#include "Base/Localization.h"
#include "Services/AppManager.h"
#include "Services/CacheNet.h"
#include "TestArchive.h"
#include "UpdateFlowSupport.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <csignal>

using namespace vl;

namespace {

struct Case {
    const char* name;
    QByteArray script; // what the new version's executable does
    friend std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }
};

class RollBack : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(certificate.isValid());
        CacheNet::shared().setSslConfiguration(certificate.client());
        AppManager::setBeforeRelaunch([this] { events << "released"; });
        AppManager::setTerminateHandler([this] { events << "terminate"; });
        const QString seed = sandbox.path() + "/seed.tar.xz";
        test::writeArchive(seed, test::releaseEntries("1.0"));
        ASSERT_EQ(update::installArchive(seed, "1.0", layout), std::nullopt);
        served.archive = test::archiveBytes(test::releaseEntries("2.0", GetParam().script));
        served.serve("2.0");
    }
    void TearDown() override {
        AppManager::setBeforeRelaunch({});
        AppManager::setTerminateHandler({});
        CacheNet::shared().setSslConfiguration(std::nullopt);
    }

    test::ScopedSettings settings;
    test::TestCertificate certificate;
    test::ServedRelease served{&certificate};
    QTemporaryDir sandbox;
    update::InstallLayout layout{sandbox.path() + "/root", "vantaloop"};
    QStringList events;
};

} // namespace

// A new version that exits, cannot be started, or never says it is up: "current" goes back,
// this copy never gives up its input or quits, and the dialog says what happened.
TEST_P(RollBack, TheNewVersionDoesNotComeUp) {
    UpdateManager::Environment e = served.environment();
    e.appVersion = "1.0";
    e.install = nullptr; // the real installer
    e.installLayout = layout;
    e.runningExecutable = layout.executable("1.0");
    e.handoverTimeoutSeconds = 1.0; // the silent copy's wait, shortened
    UpdateManager* self = nullptr;
    e.installed = [&self](const QString& executable) { self->restartNow(executable); };
    UpdateManager manager(e);
    self = &manager;

    ASSERT_TRUE(test::ServedRelease::checked(manager)) << manager.errorText().toStdString();
    const int dialogsBefore = served.dialogsShown;
    manager.downloadUpdate(*manager.updateAvailable());
    ASSERT_TRUE(test::waitUntil([&] { return served.dialogsShown > dialogsBefore; }, 30000))
        << manager.errorText().toStdString();

    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
    EXPECT_EQ(manager.state(), UpdateManager::State::error);
    EXPECT_EQ(manager.errorText(), localized("vantaloop.update.error.new_version_failed").arg("2.0", "1.0"));
    ASSERT_TRUE(manager.updateCheckResult().has_value());
    EXPECT_EQ(manager.updateCheckResult()->error, manager.errorText());
    EXPECT_TRUE(manager.updateCheckResult()->updateFailed);
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
    // The failed version is set aside; what runs is untouched.
    EXPECT_TRUE(QFileInfo(layout.executable("1.0")).isExecutable());
}

INSTANTIATE_TEST_SUITE_P(Cases, RollBack,
                         ::testing::Values(Case{"exitsAtOnce", "#!/bin/sh\nexit 3\n"},
                                           Case{"cannotStart", "#!/nonexistent/interpreter\n"},
                                           Case{"neverAnswers", "#!/bin/sh\nexec sleep 60\n"}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// A new copy that took over the input and then died: this copy has given up its grabs, so it
// sets the failed version aside and starts itself again, naming the failed version for the
// dialog. After two installs without a restart the later one is the one on trial.
TEST(RollBackAfterRelease, StartsThisCopyAgainToTakeTheDesktopBack) {
    struct Case {
        QStringList installed; // in order; the last is the one that fails
    };
    for (const Case& c : {Case{{"1.0", "2.0"}}, Case{{"1.0", "2.0", "3.0"}}}) {
        const std::string what = c.installed.join(", ").toStdString();
        test::ScopedSettings settings;
        QTemporaryDir sandbox;
        const update::InstallLayout layout{sandbox.path() + "/root", "vantaloop"};
        const QString seed = sandbox.path() + "/seed.tar.xz";
        for (const QString& version : c.installed) {
            test::writeArchive(seed, test::releaseEntries(version));
            ASSERT_EQ(update::installArchive(seed, version, layout), std::nullopt);
        }
        const QString failing = c.installed.last();
        QStringList events;
        AppManager::setBeforeRelaunch([&] { events << "released"; });
        AppManager::setTerminateHandler([&] { events << "terminate"; });

        std::unique_ptr<QLocalSocket> copy;
        bool alive = true;
        UpdateManager::Environment e;
        e.appVersion = "1.0";
        e.installLayout = layout;
        e.runningExecutable = layout.executable("1.0");
        e.handoverProcess.start = [&](const QString&, const QStringList& arguments) -> std::optional<qint64> {
            copy = std::make_unique<QLocalSocket>();
            QObject::connect(copy.get(), &QLocalSocket::connected, [&] { copy->write("ready\n"); });
            QObject::connect(copy.get(), &QLocalSocket::readyRead, [&] {
                alive = false;
                copy->disconnectFromServer();
            });
            copy->connectToServer(arguments.value(1));
            return 4242;
        };
        e.handoverProcess.isAlive = [&](qint64) { return alive; };
        std::optional<QStringList> relaunched;
        e.relaunchSelf = [&](const QStringList& arguments) { relaunched = arguments; };
        UpdateManager manager(e);
        manager.restartNow(layout.executable(failing));
        ASSERT_TRUE(test::waitUntil([&] { return relaunched.has_value(); })) << what;

        EXPECT_EQ(*relaunched, (QStringList{UpdateManager::rolledBackArgument, failing})) << what;
        EXPECT_EQ(layout.currentVersion(), "1.0") << what;
        EXPECT_EQ(layout.trialVersion(), "") << what;
        EXPECT_EQ(events, QStringList{"released"}) << what;
        AppManager::setBeforeRelaunch({});
        AppManager::setTerminateHandler({});
    }
}

// After "Later" (or a kill once the new version was installed) the app quits without starting
// it; the next start of any version judges it. The version that ran well, started from
// "current" as login starts it, hands over to the one on trial; that one exits, so it is set
// aside, "current" stays on the version that ran well, and that version keeps running and
// says so. A version on trial that starts well makes itself "current" at that start.
TEST(TrialAtStart, TheNextStartTriesTheNewVersionAndKeepsTheOneThatRanWell) {
    test::ScopedSettings settings;
    QTemporaryDir sandbox;
    const update::InstallLayout layout{sandbox.path() + "/root", "vantaloop"};
    ASSERT_TRUE(test::installStartedVersions(layout, {"1.0"}, sandbox.path()));
    const QString archive = sandbox.path() + "/broken.tar.xz";
    test::writeArchive(archive, test::releaseEntries("2.0", "#!/bin/sh\nexit 1\n"));
    ASSERT_EQ(update::installArchive(archive, "2.0", layout), std::nullopt);
    QStringList events;
    AppManager::setBeforeRelaunch([&] { events << "released"; });
    AppManager::setTerminateHandler([&] { events << "terminate"; });

    int dialogs = 0;
    UpdateManager::Environment e;
    e.appVersion = "1.0";
    e.installLayout = layout;
    e.runningExecutable = layout.root + "/current/bin/vantaloop"; // as login starts it
    e.showDialog = [&] { ++dialogs; };
    UpdateManager next(e);
    next.settleTrialAtStart(false);
    ASSERT_TRUE(test::waitUntil([&] { return dialogs > 0; }, 20000));
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
    EXPECT_EQ(next.errorText(), localized("vantaloop.update.error.new_version_failed").arg("2.0", "1.0"));

    // The same version on trial, started on its own (by hand, from its folder): it is what runs
    // here, so it has started well.
    test::writeArchive(archive, test::releaseEntries("2.0"));
    ASSERT_EQ(update::installArchive(archive, "2.0", layout), std::nullopt);
    e.appVersion = "2.0";
    e.runningExecutable = layout.executable("2.0");
    UpdateManager itself(e);
    itself.settleTrialAtStart(false);
    EXPECT_EQ(layout.currentVersion(), "2.0");
    EXPECT_EQ(layout.previousVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
    AppManager::setBeforeRelaunch({});
    AppManager::setTerminateHandler({});
}
