#include "Base/Localization.h"
#include "FolderMount.h"
#include "Services/AppManager.h"
#include "Services/CacheNet.h"
#include "TestArchive.h"
#include "UpdateFlowSupport.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// The shared fetcher trusts the test certificate for as long as the scope lasts.
struct TrustedByCacheNet {
    explicit TrustedByCacheNet(const test::TestCertificate& certificate) {
        CacheNet::shared().setSslConfiguration(certificate.client());
    }
    ~TrustedByCacheNet() { CacheNet::shared().setSslConfiguration(std::nullopt); }
};

// An install root with versions 0.7, 0.8 (still running), 0.9 (previous) and 1.0 (current),
// and a release of 2.0 served over https with its own certificate.
struct InstallFlow : ::testing::Test {
    test::ScopedSettings settings;
    test::TestCertificate certificate;
    test::ServedRelease served{&certificate};
    QTemporaryDir sandbox;
    update::InstallLayout layout{sandbox.path() + "/root", "vantaloop"};
    QStringList started; // executables the manager offered to start

    void SetUp() override {
        ASSERT_TRUE(certificate.isValid());
        ASSERT_TRUE(test::installStartedVersions(layout, {"0.7", "0.8", "0.9", "1.0"}, sandbox.path()));
        served.archive = test::archiveBytes(test::releaseEntries("2.0"));
        served.serve("2.0");
    }
    UpdateManager::Environment environment() {
        UpdateManager::Environment e = served.environment();
        e.appVersion = "0.8";
        e.install = nullptr; // the real installer
        e.installLayout = layout;
        e.runningExecutable = layout.executable("0.8");
        e.installed = [this](const QString& executable) { started << executable; };
        return e;
    }
    static void runToEnd(UpdateManager& manager) {
        manager.downloadUpdate(*manager.updateAvailable());
        ASSERT_TRUE(test::waitUntil([&] {
            const auto s = manager.state();
            return s == UpdateManager::State::idle || s == UpdateManager::State::error;
        }));
    }
    QStringList versions() const {
        return QDir(layout.root + "/versions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(InstallFlow, OverHttpsAVerifiedReleaseIsInstalledAndOldVersionsGo) {
    TrustedByCacheNet trusted(certificate);
    UpdateManager::Environment e = environment();
    QStringList followed; // where launch at login was asked to point
    e.followInstall = [&](const QString& stable) { followed << stable; };
    UpdateManager manager(e);
    ASSERT_TRUE(test::ServedRelease::checked(manager)) << manager.errorText().toStdString();
    runToEnd(manager);
    ASSERT_EQ(manager.state(), UpdateManager::State::idle) << manager.errorText().toStdString();
    EXPECT_EQ(started, QStringList{layout.executable("2.0")});
    EXPECT_EQ(followed, QStringList{layout.root + "/current/bin/vantaloop"});
    // 2.0 is on trial: "current", which login starts, names 1.0 until 2.0 has started well.
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.previousVersion(), "0.9");
    EXPECT_EQ(layout.trialVersion(), "2.0");
    // 0.7 is neither current, previous, on trial nor running.
    EXPECT_EQ(versions(), QStringList({"0.8", "0.9", "1.0", "2.0"}));
    EXPECT_TRUE(QDir(served.cache.path() + "/updates").isEmpty()); // the download is gone

    // "Restart later": 0.8 keeps running with 2.0 installed. Neither the dialog nor the next
    // check offers 2.0 again (installing it once more could only fail); the dialog says 2.0
    // waits for a restart, and any restart (a new language) starts 2.0.
    EXPECT_EQ(manager.pendingRestart().version, "2.0");
    EXPECT_EQ(AppManager::restartExecutable(), layout.executable("2.0"));
    AppManager::setRestartExecutable({});
    EXPECT_FALSE(manager.updateAvailable().has_value());
    ASSERT_TRUE(manager.updateCheckResult().has_value());
    EXPECT_FALSE(manager.updateCheckResult()->hasUpdate);
    manager.checkForUpdates(true);
    ASSERT_TRUE(test::waitUntil([&] { return manager.state() != UpdateManager::State::checking; }));
    EXPECT_EQ(manager.state(), UpdateManager::State::idle) << manager.errorText().toStdString();
    EXPECT_FALSE(manager.updateAvailable().has_value());
}

TEST_F(InstallFlow, AFailedInstallationKeepsTheInstalledVersionsAndSaysSo) {
    TrustedByCacheNet trusted(certificate);
    QList<test::Entry> hostile = test::releaseEntries("2.0");
    hostile.append({"app-2.0/../../escaped", AE_IFREG, 0644, "x"});
    served.archive = test::archiveBytes(hostile);
    served.serve("2.0");
    UpdateManager manager(environment());
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    runToEnd(manager);
    EXPECT_EQ(manager.state(), UpdateManager::State::error);
    EXPECT_TRUE(manager.errorText().startsWith(
        localized("vantaloop.update.error.install_app_failed").section("%1", 0, 0)));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
    EXPECT_EQ(versions(), QStringList({"0.7", "0.8", "0.9", "1.0"}));
    EXPECT_FALSE(QFileInfo::exists(sandbox.path() + "/escaped"));
    EXPECT_TRUE(QDir(served.cache.path() + "/updates").isEmpty());
}

TEST_F(InstallFlow, AServerCertificateNobodyTrustsEndsTheCheckAndTheDownload) {
    // The manifest: the shared fetcher has only the system's authorities. (A server of its
    // own: the network layer keeps the TLS settings of the first request per server.)
    test::ServedRelease stranger(&certificate);
    stranger.serve("2.0");
    UpdateManager manager(stranger.environment());
    manager.checkForUpdates(false);
    ASSERT_TRUE(test::waitUntil([&] { return manager.state() != UpdateManager::State::checking; }));
    EXPECT_EQ(manager.state(), UpdateManager::State::error);
    EXPECT_FALSE(manager.updateAvailable().has_value());

    // The archive: a request hook that does not trust the certificate.
    TrustedByCacheNet trusted(certificate);
    UpdateManager::Environment e = environment();
    e.prepareRequest = [this](QNetworkRequest& request) {
        request.setUrl(QUrl(served.server.base() + request.url().path()));
    };
    UpdateManager untrusting(e);
    ASSERT_TRUE(test::ServedRelease::checked(untrusting));
    runToEnd(untrusting);
    EXPECT_EQ(untrusting.state(), UpdateManager::State::error);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(layout.currentVersion(), "1.0");
}

// A system-wide install this user cannot write: the update is refused before anything is
// downloaded, with a text that names the folder and says what to do. Nothing is installed
// anywhere else (no copy in the home folder) and launch at login is left alone, so login keeps
// starting the copy that ran well.
TEST_F(InstallFlow, AReadOnlyInstallIsRefusedAndNothingIsInstalledElsewhere) {
    TrustedByCacheNet trusted(certificate);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto readOnly = test::FolderMount::readOnly(layout.root);
    if (!readOnly->problem().isEmpty()) {
        qputenv("HOME", savedHome);
        GTEST_SKIP() << readOnly->problem().toStdString();
    }
    UpdateManager::Environment e = environment();
    // As the running app finds its root: from its own executable.
    e.installLayout = {update::installRootFor(layout.executable("0.8")), "vantaloop"};
    QStringList followed;
    e.followInstall = [&](const QString& stable) { followed << stable; };
    UpdateManager manager(e);
    ASSERT_TRUE(test::ServedRelease::checked(manager)) << manager.errorText().toStdString();
    runToEnd(manager);
    qputenv("HOME", savedHome);

    EXPECT_EQ(manager.state(), UpdateManager::State::error);
    EXPECT_EQ(manager.errorText(),
              localized("vantaloop.update.error.install_dir_read_only").arg(layout.root));
    EXPECT_EQ(served.server.requests("/app.tar.xz"), 0);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(followed.isEmpty());
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
}

// After "restart later" a restart for another reason (a new language) goes through the same
// hand-over as "restart now": the installed version that does not start is set aside and this
// copy keeps running, where it used to quit with nothing left running.
TEST_F(InstallFlow, ARestartAfterLaterKeepsThisCopyWhenTheNewVersionDoesNotStart) {
    TrustedByCacheNet trusted(certificate);
    served.archive = test::archiveBytes(test::releaseEntries("2.0", "#!/bin/sh\nexit 1\n"));
    served.serve("2.0");
    QStringList events;
    AppManager::setBeforeRelaunch([&] { events << "released"; });
    AppManager::setTerminateHandler([&] { events << "terminate"; });
    UpdateManager manager(environment());
    // As the app wires every restart.
    AppManager::setRestartHandler([&](const QString& executable) { manager.restartNow(executable); });
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    runToEnd(manager);
    ASSERT_EQ(manager.pendingRestart().version, "2.0") << manager.errorText().toStdString();

    const int dialogs = served.dialogsShown;
    AppManager::restart(0.3); // the language prompt's restart
    EXPECT_TRUE(test::waitUntil([&] { return served.dialogsShown > dialogs; }, 20000));
    AppManager::setRestartHandler({});
    AppManager::setBeforeRelaunch({});
    AppManager::setTerminateHandler({});
    AppManager::setRestartExecutable({});

    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
    EXPECT_EQ(manager.errorText(), localized("vantaloop.update.error.new_version_failed").arg("2.0", "0.8"));
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
    EXPECT_EQ(AppManager::restartExecutable(), "");
}

// A version that did not start and cannot be set aside (its root turned read-only) is reported
// as such, naming the link to remove, never as set aside.
TEST_F(InstallFlow, ASetAsideThatFailsIsReportedAsFailed) {
    TrustedByCacheNet trusted(certificate);
    served.archive = test::archiveBytes(test::releaseEntries("2.0", "#!/bin/sh\nexit 1\n"));
    served.serve("2.0");
    UpdateManager manager(environment());
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    runToEnd(manager);
    ASSERT_EQ(layout.trialVersion(), "2.0") << manager.errorText().toStdString();

    const auto readOnly = test::FolderMount::readOnly(layout.root);
    if (!readOnly->problem().isEmpty()) GTEST_SKIP() << readOnly->problem().toStdString();
    const int dialogs = served.dialogsShown;
    manager.restartNow(layout.executable("2.0"));
    ASSERT_TRUE(test::waitUntil([&] { return served.dialogsShown > dialogs; }, 20000));
    EXPECT_EQ(manager.errorText(),
              localized("vantaloop.update.error.roll_back_failed").arg("2.0", layout.root + "/trial", "0.8"));
    ASSERT_TRUE(manager.updateCheckResult().has_value());
    EXPECT_TRUE(manager.updateCheckResult()->updateFailed);
    EXPECT_EQ(layout.trialVersion(), "2.0");
    EXPECT_EQ(layout.currentVersion(), "1.0");
}
