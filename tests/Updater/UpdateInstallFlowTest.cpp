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

using namespace vl;

namespace {

// The shared fetcher trusts the test certificate for as long as the scope lasts.
struct TrustedByCacheNet {
    explicit TrustedByCacheNet(const test::TestCertificate& certificate) {
        CacheNet::shared().setSslConfiguration(certificate.client());
    }
    ~TrustedByCacheNet() { CacheNet::shared().setSslConfiguration(std::nullopt); }
};

// An install root with versions 0.8 (still running), 0.9 (previous) and 1.0 (current), and a
// release of 2.0 served over https with its own certificate.
struct InstallFlow : ::testing::Test {
    test::ScopedSettings settings;
    test::TestCertificate certificate;
    test::ServedRelease served{&certificate};
    QTemporaryDir sandbox;
    update::InstallLayout layout{sandbox.path() + "/root", "vantaloop"};
    QStringList started; // executables the manager offered to start

    void SetUp() override {
        ASSERT_TRUE(certificate.isValid());
        const QString archive = sandbox.path() + "/seed.tar.xz";
        for (const char* version : {"0.8", "0.9", "1.0"}) {
            test::writeArchive(archive, test::releaseEntries(version));
            ASSERT_EQ(update::installArchive(archive, version, layout), std::nullopt) << version;
        }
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
    EXPECT_EQ(layout.currentVersion(), "2.0");
    EXPECT_EQ(layout.previousVersion(), "1.0");
    // 0.9 is neither current, previous nor running.
    EXPECT_EQ(versions(), QStringList({"0.8", "1.0", "2.0"}));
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
    EXPECT_EQ(versions(), QStringList({"0.8", "0.9", "1.0"}));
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
