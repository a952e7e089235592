#include "Launcher/Launcher.h"

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherMonitor.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <optional>

using namespace vl;

// The shared feature object over the shared model and store (in the test's own home).
TEST(LauncherFeature, FollowsItsSettingAndStopsAtShutdownEvenWhenOn) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    Launcher& launcher = Launcher::shared();

    EXPECT_TRUE(launcher.setup());
    EXPECT_TRUE(launcher.isRunning());
    EXPECT_EQ(SettingsStore::shared().intValue("launcherTabKey"), 2);
    EXPECT_TRUE(LauncherMonitor::shared().isRegistered());
    EXPECT_TRUE(test::waitUntil([] { return !DataManager::shared().isInitializing(); }));

    SettingsStore::shared().setValue("launcher", false);
    NotificationCenter::shared().post("LauncherConfigChanged");
    EXPECT_FALSE(launcher.isRunning());
    EXPECT_FALSE(LauncherMonitor::shared().isRegistered());
    EXPECT_TRUE(DataManager::shared().linkData().isEmpty());

    SettingsStore::shared().setValue("launcher", true);
    NotificationCenter::shared().post("LauncherConfigChanged");
    EXPECT_TRUE(launcher.isRunning());
    NotificationCenter::shared().post("LauncherConfigChanged"); // a repeated notice changes nothing
    EXPECT_TRUE(launcher.isRunning());

    EXPECT_TRUE(launcher.stop()); // the shutdown path: the setting is still on
    EXPECT_FALSE(launcher.isRunning());
    EXPECT_FALSE(LauncherMonitor::shared().isRegistered());
    EXPECT_FALSE(launcher.stop());
    DataManager::shared().waitForWorkers();
    SettingsStore::useFile({});
}

// Switching the launcher off (or quitting) while a web icon is being fetched returns at once:
// the fetch is left to end on its own, and what it brings is dropped.
TEST(LauncherFeature, StopDuringARunningFetchReturnsAtOnce) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    Launcher& launcher = Launcher::shared();
    launcher.setup();
    ASSERT_TRUE(launcher.isRunning());
    DataManager& model = DataManager::shared();
    EXPECT_TRUE(test::waitUntil([&model] { return !model.isInitializing(); }));
    const auto savedFetch = model.hooks().fetchFavicon;
    std::atomic<bool> entered{false}, release{false}, finished{false};
    model.hooks().fetchFavicon = [&](const QString&, bool) -> std::optional<QByteArray> {
        entered = true;
        while (!release)
            QThread::msleep(5);
        finished = true;
        return std::nullopt;
    };
    const QString url = QStringLiteral("https://example.invalid/");
    model.addWebLink(url, QStringLiteral("Example"), 1, false, false, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return entered.load(); }));

    EXPECT_TRUE(launcher.stop());
    EXPECT_FALSE(finished.load()) << "the stop waited for the fetch";

    release = true;
    EXPECT_TRUE(model.waitForWorkers(5000));
    EXPECT_TRUE(finished.load());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model.link(url).has_value()) << "a fetch that ends after the stop publishes nothing";
    model.hooks().fetchFavicon = savedFetch;
    SettingsStore::useFile({});
}
