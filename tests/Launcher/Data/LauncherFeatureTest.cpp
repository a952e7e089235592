#include "Launcher/Launcher.h"

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherMonitor.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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
