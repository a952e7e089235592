/*
 * Opens one settings file twice, first whole and then cut short, and checks that
 * settingsDamageNotice stays silent for the first but logs a line and returns the user's message
 * for the second.
 */
#include "App/Controller/SettingsDamageNotice.h"
#include "Base/Localization.h"
#include "Base/SettingsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vl;

TEST(SettingsDamageNotice, AnUnreadableFileIsLoggedWithWhereItWentAndTheUserIsTold) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    QStringList log;
    const auto collect = [&log](const QString& line) { log << line; };
    {
        SettingsStore fine(path);
        fine.setValue("appFirstRun", false);
        EXPECT_FALSE(settingsDamageNotice(fine, collect));
        EXPECT_TRUE(log.isEmpty());
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The JSON stops where the value should begin, so it cannot parse.
        file.write("{\"appFirstRun\": ");
    }
    SettingsStore damaged(path);
    EXPECT_EQ(settingsDamageNotice(damaged, collect), localized("vantaloop.settings.damaged"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(damaged.damagedFileKeptAt())) << log[0].toStdString();
    // A key without a text would show as itself.
    EXPECT_NE(localized("vantaloop.settings.damaged"), "vantaloop.settings.damaged");
}
