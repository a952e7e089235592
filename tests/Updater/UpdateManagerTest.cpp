#include "Updater/UpdateManager.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "UpdateFlowSupport.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

using namespace vl;

namespace {

QJsonObject release(const QString& version, const QString& minOS = "12", const QString& osID = "debian") {
    QJsonObject object{{"version", version},         {"url", "https://example.test/app.tar.xz"},
                       {"date", "2026-12-01"},       {"minOSVersion", minOS},
                       {"sha256", QString(64, '0')}, {"size", 10}};
    if (!osID.isEmpty()) object["osID"] = osID;
    return object;
}

// The served release's environment, with a check that has its manifest fetched fresh.
struct UpdateManagerFixture : ::testing::Test, test::ServedRelease {
    test::ScopedSettings settings;

    static QByteArray bytes(const QJsonObject& object) { return QJsonDocument(object).toJson(); }
    static bool settle(UpdateManager& manager) {
        return test::waitUntil([&] { return manager.state() != UpdateManager::State::checking; });
    }
};

} // namespace

TEST_F(UpdateManagerFixture, CheckOutcomes) {
    struct Case {
        const char* what;
        QByteArray manifest;
        bool badSignature;
        UpdateManager::State state;
        bool hasUpdate;
        QString error;
    };
    const QString tooLow = localized("vantaloop.update.error.system_version_too_low");
    const Case cases[] = {
        {"newer", bytes(release("1.6")), false, UpdateManager::State::idle, true, {}},
        {"same", bytes(release("1.5.0")), false, UpdateManager::State::idle, false, {}},
        {"older", bytes(release("1.4")), false, UpdateManager::State::idle, false, {}},
        {"system too old", bytes(release("2.0", "12.1")), false, UpdateManager::State::error, false, tooLow},
        // Another distribution's version numbers say nothing about this one.
        {"other distribution",
         bytes(release("2.0", "24.04", "ubuntu")),
         false,
         UpdateManager::State::idle,
         true,
         {}},
        {"no distribution named",
         bytes(release("2.0", "99", "")),
         false,
         UpdateManager::State::idle,
         true,
         {}},
        {"bad signature", bytes(release("2.0")), true, UpdateManager::State::error, false,
         localized("vantaloop.update.error.bad_signature")},
        {"number version", R"({"version":2,"url":"https://a.test/x","date":"d","minOSVersion":"1"})", false,
         UpdateManager::State::error, false, "Invalid JSON structure"},
        {"path version", bytes(release("9.9/../x")), false, UpdateManager::State::error, false,
         "Invalid JSON structure"},
    };
    // A fresh address for each case, since fetched manifests are cached by address: every server
    // stays up to the end, so no later one can be given a port an earlier one had.
    std::vector<std::unique_ptr<LocalHttpServer>> servers;
    for (const Case& c : cases) {
        LocalHttpServer& site = *servers.emplace_back(std::make_unique<LocalHttpServer>());
        site.answer("/vantaloop/update.json", {200, c.manifest});
        site.answer("/vantaloop/update.json.sig",
                    {200, c.badSignature ? test::UpdateTestKeys().sign(c.manifest) : keys.sign(c.manifest)});
        UpdateManager::Environment e = environment();
        e.site = [&site] { return site.base(); };
        UpdateManager manager(e);
        manager.checkForUpdates(true);
        EXPECT_EQ(manager.state(), UpdateManager::State::checking);
        ASSERT_TRUE(settle(manager)) << c.what;
        EXPECT_EQ(manager.state(), c.state) << c.what;
        ASSERT_TRUE(manager.updateCheckResult().has_value()) << c.what;
        EXPECT_EQ(manager.updateCheckResult()->hasUpdate, c.hasUpdate) << c.what;
        EXPECT_EQ(manager.updateAvailable().has_value(), c.hasUpdate) << c.what;
        EXPECT_EQ(manager.updateCheckResult()->error.value_or(QString()), c.error) << c.what;
        EXPECT_EQ(manager.errorText(), c.error) << c.what;
    }
    EXPECT_EQ(dialogsShown, 3); // only the checks that found an update open the dialog
}

TEST_F(UpdateManagerFixture, RefusesToCheckWithoutSiteOrKeyAndFetchesNothing) {
    UpdateManager::Environment noSite = environment();
    noSite.site = [] { return QString(); };
    UpdateManager::Environment noKey = environment();
    noKey.publicKey.clear();
    const std::pair<UpdateManager::Environment, const char*> cases[] = {
        {noSite, "vantaloop.update.error.not_configured"},
        {noKey, "vantaloop.update.error.no_public_key"},
    };
    for (const auto& [e, key] : cases) {
        UpdateManager manager(e);
        manager.checkForUpdates(false);
        ASSERT_TRUE(settle(manager));
        EXPECT_EQ(manager.state(), UpdateManager::State::error);
        EXPECT_EQ(manager.errorText(), localized(key));
    }
    EXPECT_EQ(server.requests("/vantaloop/update.json"), 0);
}

TEST_F(UpdateManagerFixture, FetchFailuresAndNonJsonAreCheckFailures) {
    server.answer("/vantaloop/update.json", {404, "gone"});
    UpdateManager manager(environment());
    manager.checkForUpdates(false);
    ASSERT_TRUE(settle(manager));
    EXPECT_EQ(manager.errorText(), localized("vantaloop.update.error.check_failed"));

    LocalHttpServer other;
    other.answer("/vantaloop/update.json", {200, "<html>"});
    other.answer("/vantaloop/update.json.sig", {200, keys.sign("<html>")});
    manager.environment().site = [&other] { return other.base(); };
    manager.checkForUpdates(false);
    ASSERT_TRUE(settle(manager));
    EXPECT_EQ(manager.state(), UpdateManager::State::error);
    EXPECT_TRUE(manager.errorText().startsWith(
        localized("vantaloop.update.error.check_failed_detail").section("%1", 0, 0)));
}

TEST_F(UpdateManagerFixture, SkipComparesTextsAndIsStored) {
    serveManifest(bytes(release("2.0.0")));
    {
        UpdateManager manager(environment());
        manager.setSkipVersion(QString("2.0.0"));
    }
    EXPECT_EQ(SettingsStore::shared().stringValue(UpdateManager::skipVersionKey), "2.0.0");
    UpdateManager manager(environment());
    EXPECT_EQ(manager.skipVersion(), "2.0.0");
    manager.checkForUpdates(false);
    ASSERT_TRUE(settle(manager));
    EXPECT_FALSE(manager.updateCheckResult()->hasUpdate);

    // "2.0" is the same version but not the same text: the update is offered again.
    manager.setSkipVersion(QString("2.0"));
    LocalHttpServer fresh;
    const QByteArray manifest = bytes(release("2.0.0"));
    fresh.answer("/vantaloop/update.json", {200, manifest});
    fresh.answer("/vantaloop/update.json.sig", {200, keys.sign(manifest)});
    manager.environment().site = [&fresh] { return fresh.base(); };
    manager.checkForUpdates(false);
    ASSERT_TRUE(settle(manager));
    EXPECT_TRUE(manager.updateCheckResult()->hasUpdate);

    manager.setSkipVersion(std::nullopt);
    EXPECT_FALSE(SettingsStore::shared().contains(UpdateManager::skipVersionKey));
}

TEST_F(UpdateManagerFixture, ANewerCheckDropsTheOlderResult) {
    serveManifest(bytes(release("3.0")));
    UpdateManager manager(environment());
    manager.checkForUpdates(true); // would find 3.0
    manager.environment().site = [] { return QString(); };
    manager.checkForUpdates(false); // ends at once: not configured
    ASSERT_TRUE(settle(manager));
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("/vantaloop/update.json") > 0; }));
    // The older check's answer arrives and must change nothing.
    EXPECT_FALSE(
        test::waitUntil([&] { return manager.updateAvailable().has_value() || dialogsShown > 0; }, 1500));
    EXPECT_EQ(manager.errorText(), localized("vantaloop.update.error.not_configured"));
    EXPECT_FALSE(manager.updateAvailable().has_value());
    EXPECT_EQ(dialogsShown, 0);
}

TEST_F(UpdateManagerFixture, ADownloadNeedsAnHttpsAddress) {
    UpdateManager manager(environment());
    update::UpdateManifest manifest;
    manifest.version = "2.0";
    manifest.size = 10;
    for (const char* url : {"http://example.test/a.tar.xz", "file:///etc/passwd", "nonsense"}) {
        manifest.url = url;
        manager.downloadUpdate(manifest);
        EXPECT_EQ(manager.state(), UpdateManager::State::error) << url;
        EXPECT_EQ(manager.errorText(), localized("vantaloop.update.error.invalid_download_url")) << url;
    }
}

namespace {

// One check against a served manifest in a manager of its own.
struct OneCheck {
    LocalHttpServer site;
    std::unique_ptr<UpdateManager> manager;
    OneCheck(test::ServedRelease& served, const QByteArray& manifest, UpdateManager::Environment e) {
        site.answer("/vantaloop/update.json", {200, manifest});
        site.answer("/vantaloop/update.json.sig", {200, served.keys.sign(manifest)});
        e.site = [this] { return site.base(); };
        manager = std::make_unique<UpdateManager>(e);
        manager->checkForUpdates(false);
    }
};

} // namespace

// A rolling release (no VERSION_ID) is never too old, on any distribution.
TEST_F(UpdateManagerFixture, SystemWithoutVersionIsNotTooOld) {
    UpdateManager::Environment e = environment();
    e.systemVersion.clear();
    OneCheck check(*this, bytes(release("2.0", "12.1")), e);
    ASSERT_TRUE(settle(*check.manager));
    EXPECT_EQ(check.manager->state(), UpdateManager::State::idle) << check.manager->errorText().toStdString();
    EXPECT_TRUE(check.manager->updateAvailable().has_value());
}

// After "restart later" the installed version is newer than the running one: that version
// is not offered again (its installation would fail), a newer one still is.
TEST_F(UpdateManagerFixture, TheInstalledVersionIsNotOfferedAgain) {
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/versions/1.6/bin");
    ASSERT_TRUE(QFile::link("versions/1.6", root.path() + "/current"));
    UpdateManager::Environment e = environment(); // runs 1.5
    e.installLayout = {root.path(), "vantaloop"};
    {
        OneCheck check(*this, bytes(release("1.6")), e);
        ASSERT_TRUE(settle(*check.manager));
        EXPECT_EQ(check.manager->state(), UpdateManager::State::idle);
        EXPECT_FALSE(check.manager->updateAvailable().has_value());
    }
    OneCheck check(*this, bytes(release("1.7")), e);
    ASSERT_TRUE(settle(*check.manager));
    EXPECT_TRUE(check.manager->updateAvailable().has_value());
}

// The signature of one manifest never meets another: a check whose signature could not be
// fetched keeps nothing, so once the site serves a republished pair the next check succeeds.
TEST_F(UpdateManagerFixture, ManifestAndSignatureAreFetchedAndKeptAsAPair) {
    const QByteArray first = bytes(release("2.0"));
    server.answer("/vantaloop/update.json", {200, first});
    server.answer("/vantaloop/update.json.sig", {503, "busy"});
    UpdateManager manager(environment());
    manager.checkForUpdates(false);
    ASSERT_TRUE(settle(manager));
    // A signature that could not be fetched is a failed check, not a bad signature.
    EXPECT_EQ(manager.errorText(), localized("vantaloop.update.error.check_failed"));

    const QByteArray republished = bytes(release("2.1"));
    serveManifest(republished);
    manager.checkForUpdates(false); // the retry
    ASSERT_TRUE(settle(manager));
    ASSERT_TRUE(manager.updateAvailable().has_value()) << manager.errorText().toStdString();
    EXPECT_EQ(manager.updateAvailable()->version, "2.1");

    // Within the hour the daily check reuses the pair and fetches nothing.
    const int manifests = server.requests("/vantaloop/update.json");
    const int signatures = server.requests("/vantaloop/update.json.sig");
    manager.checkForUpdates(true, UpdateManager::CheckOrigin::daily);
    ASSERT_TRUE(settle(manager));
    EXPECT_EQ(manager.updateAvailable()->version, "2.1");
    EXPECT_EQ(server.requests("/vantaloop/update.json"), manifests);
    EXPECT_EQ(server.requests("/vantaloop/update.json.sig"), signatures);
}

// A check the user asks for always asks the site: a release published a minute after the last
// check is found at once, not after the hour the daily check may wait.
TEST_F(UpdateManagerFixture, ACheckTheUserAsksForAlwaysAsksTheSite) {
    serveManifest(bytes(release("2.0")));
    UpdateManager manager(environment());
    manager.checkForUpdates(true, UpdateManager::CheckOrigin::daily);
    ASSERT_TRUE(settle(manager));
    ASSERT_EQ(manager.updateAvailable()->version, "2.0") << manager.errorText().toStdString();

    serveManifest(bytes(release("2.1")));
    manager.checkForUpdates(false); // the menu's, the settings' or the dialog's check
    ASSERT_TRUE(settle(manager));
    ASSERT_TRUE(manager.updateAvailable().has_value()) << manager.errorText().toStdString();
    EXPECT_EQ(manager.updateAvailable()->version, "2.1");
    EXPECT_EQ(server.requests("/vantaloop/update.json"), 2);
    EXPECT_EQ(server.requests("/vantaloop/update.json.sig"), 2);
}

// What an interrupted run left behind goes at start: staging folders in the install root and
// partial downloads of any version; the installed versions stay.
TEST_F(UpdateManagerFixture, LeftoversOfAnInterruptedRunGoAtStart) {
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/versions/1.5/bin");
    QFile::link("versions/1.5", root.path() + "/current");
    QDir().mkpath(root.path() + "/.unpack-x1Y2z3/app-2.0/bin");
    QDir().mkpath(cache.path() + "/updates");
    for (const char* name : {"Vantaloop-1.9.tar.xz", "Vantaloop-2.0.tar.xz"}) {
        QFile partial(cache.path() + "/updates/" + name);
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write("partial");
    }
    UpdateManager::Environment e = environment();
    e.installLayout = {root.path(), "vantaloop"};
    UpdateManager manager(e);
    manager.removeLeftovers();
    EXPECT_TRUE(test::waitUntil([&] {
        return !QFileInfo::exists(root.path() + "/.unpack-x1Y2z3") &&
               QDir(cache.path() + "/updates").isEmpty();
    }));
    EXPECT_TRUE(QFileInfo(root.path() + "/versions/1.5/bin").isDir());
    EXPECT_EQ(e.installLayout.currentVersion(), "1.5");
}
