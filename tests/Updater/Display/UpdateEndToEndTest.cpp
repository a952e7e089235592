#include "Platform/Linux/AutostartLoginItems.h"
#include "Platform/Linux/DesktopEntry.h"
#include "Services/AppManager.h"
#include "Services/CacheNet.h"
#include "Updater/TestArchive.h"
#include "Updater/UpdateFlowSupport.h"
#include "Updater/VersionRules.h"
#include "support/AppTestSupport.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

using namespace vl;

namespace {

// The processes whose executable is `path`, found through /proc.
QList<pid_t> processesOf(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    QList<pid_t> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && !wanted.isEmpty() && QFile::symLinkTarget("/proc/" + entry + "/exe") == wanted)
            found << pid;
    }
    return found;
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Settings for the copy the update starts: no onboarding, no update check of its own. It
// inherits this test's per-user folders.
void writeSettingsOfTheStartedCopy() {
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/" + VL_TEST_BUNDLE_ID;
    QDir().mkpath(folder);
    const QJsonObject settings{
        {"appFirstRun", QJsonObject{{"type", "bool"}, {"value", false}}},
        {"appAutoCheckUpdate", QJsonObject{{"type", "bool"}, {"value", false}}},
    };
    QFile file(folder + "/defaults.json");
    if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(settings).toJson());
}

// What the app hooks into a relaunch, recorded; and the test's trust in its own certificate.
struct RelaunchRecord {
    QStringList events;
    explicit RelaunchRecord(const test::TestCertificate& certificate) {
        AppManager::setBeforeRelaunch([this] { events << "before relaunch"; });
        AppManager::setTerminateHandler([this] { events << "terminate"; });
        CacheNet::shared().setSslConfiguration(certificate.client());
    }
    ~RelaunchRecord() {
        AppManager::setBeforeRelaunch({});
        AppManager::setTerminateHandler({});
        CacheNet::shared().setSslConfiguration(std::nullopt);
    }
};

// Installs the built app into `root` as a user does, with cmake --install.
void installBuild(const QString& root) {
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(VL_TEST_CMAKE, {"--install", VL_TEST_BUILD_DIR, "--prefix", root, "--strip"});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
}

// The built app installed into a root of its own, and the version numbers of an update to it.
struct UpdateEndToEnd : ::testing::Test {
    test::ScopedSettings settings;
    QTemporaryDir sandbox;
    const QString root = sandbox.path() + "/root";
    const QString oldVersion = VL_TEST_APP_VERSION;
    const QString newVersion = oldVersion + ".1";
    const update::InstallLayout layout{root, QFileInfo(VL_TEST_APP_EXE).fileName()};

    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        ASSERT_NO_FATAL_FAILURE(installBuild(root));
        ASSERT_TRUE(update::isStrictVersion(newVersion));
        ASSERT_EQ(layout.currentVersion(), oldVersion);
    }
};

} // namespace

// The program an autostart entry starts, as a desktop reads it.
QString autostartProgram(const QString& entryPath) {
    const auto entry = DesktopEntry::fromFile(entryPath, {});
    const auto arguments = entry ? entry->execArguments() : std::nullopt;
    return arguments && !arguments->isEmpty() ? arguments->first() : QString();
}

// The build installed with cmake --install is updated to a newer version served over https:
// check, download, verification, installation into its root, and the relaunch that hands the
// desktop over to the new executable and ends the old one once the new one is up. Launch at
// login, left by an earlier run naming the old version's own folder, starts the new version.
TEST_F(UpdateEndToEnd, AnInstalledBuildIsUpdatedAndTheNewExecutableStarts) {
    ASSERT_TRUE(QFileInfo(layout.executable(oldVersion)).isExecutable());
    QDir().mkpath(layout.versionFolder("0.9") + "/bin"); // left from an earlier update

    // The release: the installed files as the newer version, signed and served over https.
    test::TestCertificate certificate;
    ASSERT_TRUE(certificate.isValid());
    test::ServedRelease served(&certificate);
    const QString packed = sandbox.path() + "/release.tar.xz";
    test::writeArchive(packed, test::entriesOf(layout.versionFolder(oldVersion), "vantaloop-" + newVersion),
                       true);
    QFile packedFile(packed);
    ASSERT_TRUE(packedFile.open(QIODevice::ReadOnly));
    served.archive = packedFile.readAll();
    QJsonObject manifest =
        QJsonDocument::fromJson(served.manifest(newVersion, served.archive, served.archive.size())).object();
    manifest["url"] = served.server.url("/app.tar.xz");
    served.serveManifest(QJsonDocument(manifest).toJson());

    // Launch at login as an earlier run wrote it: naming the running version's folder, which a
    // later update removes.
    const QString autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart";
    linuxdesktop::AutostartLoginItems olderEntry(autostart, layout.executable(oldVersion));
    ASSERT_EQ(olderEntry.enable(), std::nullopt);
    ASSERT_EQ(autostartProgram(olderEntry.entryPath()), layout.executable(oldVersion));

    RelaunchRecord record(certificate);
    writeSettingsOfTheStartedCopy();
    UpdateManager::Environment e = served.environment();
    e.appVersion = oldVersion;
    e.prepareRequest = [&certificate](QNetworkRequest& request) {
        request.setSslConfiguration(certificate.client());
    };
    e.install = nullptr; // the real installer
    e.installLayout = layout;
    e.runningExecutable = layout.executable(oldVersion);
    // What "restart now" runs.
    UpdateManager* self = nullptr;
    e.installed = [&self](const QString& executable) { self->restartNow(executable); };
    UpdateManager manager(e);
    self = &manager;

    ASSERT_TRUE(test::ServedRelease::checked(manager)) << manager.errorText().toStdString();
    manager.downloadUpdate(*manager.updateAvailable());
    // The old copy quits only once the new one has reported that it is up.
    ASSERT_TRUE(test::waitUntil([&] { return record.events.contains("terminate"); }, 60000))
        << manager.errorText().toStdString();
    EXPECT_EQ(record.events, (QStringList{"before relaunch", "terminate"}));
    EXPECT_EQ(manager.state(), UpdateManager::State::idle);
    EXPECT_EQ(layout.currentVersion(), newVersion);
    EXPECT_EQ(layout.previousVersion(), oldVersion);
    EXPECT_EQ(QDir(root + "/versions").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{oldVersion, newVersion}));
    EXPECT_TRUE(QDir(served.cache.path() + "/updates").isEmpty());

    // The new copy runs from its own version folder and gets through its start.
    const QString started = layout.executable(newVersion);
    QList<pid_t> copies;
    ASSERT_TRUE(test::waitUntil([&] { return !(copies = processesOf(started)).isEmpty(); }, 10000));
    const QString log =
        qEnvironmentVariable("XDG_DATA_HOME") + "/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".log";
    EXPECT_TRUE(
        test::waitUntil([&] { return readAll(log).contains(VL_TEST_APP_NAME " " + oldVersion); }, 20000))
        << readAll(log).toStdString();
    // The new copy repaired the entry at its start: it names the stable path, which now leads
    // to the new version, and keeps doing so after later updates.
    EXPECT_TRUE(test::waitUntil(
        [&] { return autostartProgram(olderEntry.entryPath()) == root + "/current/bin/vantaloop"; }, 10000))
        << autostartProgram(olderEntry.entryPath()).toStdString();
    EXPECT_EQ(QFileInfo(autostartProgram(olderEntry.entryPath())).canonicalFilePath(),
              QFileInfo(started).canonicalFilePath());
    for (const pid_t pid : copies)
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(test::waitUntil([&] { return processesOf(started).isEmpty(); }, 10000));
}

// The installed build installs a newer version whose program exits at once; the user answers
// "Later" and the app quits (as at logout). At the next login the login entry starts
// current/bin/vantaloop: the version that ran well starts, tries the new one through the
// hand-over, sets it aside when it does not come up, and keeps running with "current" on it.
TEST_F(UpdateEndToEnd, AfterLaterLoginKeepsTheVersionThatRanWellWhenTheNewOneDoesNotStart) {

    test::TestCertificate certificate;
    ASSERT_TRUE(certificate.isValid());
    test::ServedRelease served(&certificate);
    served.archive = test::archiveBytes(test::releaseEntries(newVersion, "#!/bin/sh\nexit 1\n"));
    served.serve(newVersion);
    // Launch at login, on, as the app writes it for an installed tree.
    const QString autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart";
    linuxdesktop::AutostartLoginItems login(autostart, root + "/current/bin/vantaloop");
    ASSERT_EQ(login.enable(), std::nullopt);

    RelaunchRecord record(certificate);
    writeSettingsOfTheStartedCopy();
    {
        UpdateManager::Environment e = served.environment();
        e.appVersion = oldVersion;
        e.install = nullptr; // the real installer
        e.installLayout = layout;
        e.runningExecutable = layout.executable(oldVersion);
        e.followInstall = [&login](const QString& stable) { login.follow(stable); };
        e.installed = [](const QString&) {}; // "Later"
        UpdateManager manager(e);
        ASSERT_TRUE(test::ServedRelease::checked(manager)) << manager.errorText().toStdString();
        manager.downloadUpdate(*manager.updateAvailable());
        ASSERT_TRUE(test::waitUntil([&] { return !manager.pendingRestart().version.isEmpty(); }, 60000))
            << manager.errorText().toStdString();
    } // the app quits
    EXPECT_TRUE(record.events.isEmpty()) << record.events.join(", ").toStdString();
    ASSERT_EQ(layout.trialVersion(), newVersion);

    // The next login.
    const QString program = autostartProgram(login.entryPath());
    ASSERT_EQ(QFileInfo(program).canonicalFilePath(),
              QFileInfo(layout.executable(oldVersion)).canonicalFilePath());
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached(program, {}, {}, &pid));
    EXPECT_TRUE(test::waitUntil([&] { return layout.trialVersion().isEmpty(); }, 30000));
    EXPECT_EQ(layout.currentVersion(), oldVersion);
    const QString log =
        qEnvironmentVariable("XDG_DATA_HOME") + "/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".log";
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return readAll(log).contains("Version " + newVersion + " did not start; " + oldVersion +
                                         " keeps running");
        },
        10000))
        << readAll(log).toStdString();
    const QList<pid_t> running = processesOf(layout.executable(oldVersion));
    EXPECT_TRUE(running.contains(pid_t(pid))) << "the version that ran well keeps running";
    for (const pid_t copy : running)
        ::kill(copy, SIGTERM);
    EXPECT_TRUE(test::waitUntil([&] { return processesOf(layout.executable(oldVersion)).isEmpty(); }, 10000));
}
