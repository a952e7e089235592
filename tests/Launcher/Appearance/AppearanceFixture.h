/*
 * Gives the launcher appearance tests a private settings file, a log of notifications and a fake
 * launcher window. Set-up points the shared settings store at a temporary file and subscribes to
 * the notifications; the model under test then gets the launcher through hooks(), which change a
 * flag and write to the logs. Tests call setUpLauncher() themselves when they need the launcher's
 * default values.
 */
#pragma once

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Launcher/Appearance/LauncherSettingModel.h"
#include "Launcher/Data/LauncherSettings.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vl::test {

// A fresh settings file, a record of the launcher notifications in the order they came and a
// stand-in for the launcher window that counts what the page asks of it.
class AppearanceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked first, because without a directory the settings path below would lead nowhere
        // useful.
        ASSERT_TRUE(dir.isValid());
        SettingsStore::useFile(dir.filePath("defaults.json"));
        for (const char* name : {"LauncherThemeChanged", "LauncherPanelWidthChanged",
                                 "LauncherThumbnailsChanged", "LauncherImageChanged", "LauncherTabKeyChanged",
                                 "LauncherSearchScopeChanged", "LauncherConfigChanged", "FunctionExecuted"})
            observations.push_back(NotificationCenter::shared().observe(
                name, [this, name](const QVariantMap&) { posted << QString::fromLatin1(name); }));
    }
    void TearDown() override {
        // The handlers write to posted through this, so they are dropped before the fixture goes
        // away.
        observations.clear();
        SettingsStore::useFile({});
    }

    void setUpLauncher() { registerLauncherDefaults(SettingsStore::shared()); }
    SettingsStore& store() { return SettingsStore::shared(); }

    LauncherSettingModel::Hooks hooks() {
        LauncherSettingModel::Hooks h;
        h.showLauncher = [this] {
            launcherShown = true;
            launcherCalls << "show";
        };
        h.hideLauncher = [this] {
            launcherShown = false;
            launcherCalls << "hide";
            // Hiding is logged among the notifications as well, so a test can check whether it
            // came before or after one of them.
            posted << "(hide)";
        };
        h.isLauncherShown = [this] { return launcherShown; };
        return h;
    }

    QTemporaryDir dir;
    QStringList posted;
    QStringList launcherCalls;
    bool launcherShown = false;
    // Holding these keeps the handlers subscribed; clearing the vector ends that.
    std::vector<Observation> observations;
};

} // namespace vl::test
