/*
 * Checks that a feature starts and stops with its stored setting, and that a settings window is
 * made once and reused until it is closed. Both work through the shared SettingsStore and
 * NotificationCenter, so what one test stores can be seen by the next; the feature tests use
 * separate keys. A changed setting takes effect when its notification is posted, so the tests
 * store the value first and post afterwards. Recorder supplies the callbacks and counts how often
 * each one is called.
 */
#include "Components/FeatureSwitch.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/SettingsWindowHolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

using namespace vl;

namespace {
// The callbacks made here keep a pointer to the recorder, so it must outlive the FeatureSwitch.
// Each test declares it first, which means it is destroyed last.
struct Recorder {
    int defaults = 0, starts = 0, stops = 0;
    FeatureSwitch::Config config(const QString& key, bool onWhenAbsent) {
        return {key,
                onWhenAbsent,
                key + "ConfigChanged",
                [this, key, onWhenAbsent] {
                    ++defaults;
                    // Writes the default only when nothing is stored, so starting again does not
                    // undo the user's choice.
                    SettingsStore::shared().setIfMissing(key, onWhenAbsent);
                },
                [this] { ++starts; },
                [this] { ++stops; }};
    }
};
} // namespace

TEST(FeatureSwitch, FollowsItsSettingThroughItsNotification) {
    // Clears any value left in the shared store, so that the default of true is what starts the
    // feature.
    SettingsStore::shared().remove("demo");
    Recorder rec;
    FeatureSwitch feature(rec.config("demo", true));
    feature.start();
    EXPECT_EQ(rec.defaults, 1);
    EXPECT_TRUE(feature.isRunning());
    EXPECT_EQ(rec.starts, 1);

    SettingsStore::shared().setValue("demo", false);
    NotificationCenter::shared().post("demoConfigChanged");
    EXPECT_FALSE(feature.isRunning());
    EXPECT_EQ(rec.stops, 1);

    NotificationCenter::shared().post("demoConfigChanged"); // no change, no second stop
    EXPECT_EQ(rec.stops, 1);

    feature.start(); // a second start observes once and keeps the stored value
    SettingsStore::shared().setValue("demo", true);
    NotificationCenter::shared().post("demoConfigChanged");
    // Two in all: the first start and this one. The second call to start added none, because the
    // stored value was still false.
    EXPECT_EQ(rec.starts, 2);
}

TEST(FeatureSwitch, ShutdownStopsRunningFeatureButStopWhenDisabledHonoursTheSetting) {
    SettingsStore::shared().setValue("demo2", true);
    Recorder rec;
    // The default is false but the stored value is true, and the stored value decides.
    FeatureSwitch feature(rec.config("demo2", false));
    feature.start();
    EXPECT_FALSE(feature.stopWhenDisabled()) << "its setting is on";
    EXPECT_TRUE(feature.isRunning());
    // Stops the feature although its setting is still on. The repeated call below finds nothing
    // running and leaves the count at 1.
    feature.stopIfRunning();
    EXPECT_FALSE(feature.isRunning());
    EXPECT_EQ(rec.stops, 1);
    feature.stopIfRunning();
    EXPECT_EQ(rec.stops, 1);

    feature.start();
    // No notification is posted, so the feature is still running until stopWhenDisabled reads the
    // setting itself.
    SettingsStore::shared().setValue("demo2", false);
    EXPECT_TRUE(feature.stopWhenDisabled());
    EXPECT_EQ(rec.stops, 2);
}

TEST(SettingsWindowHolder, ShowPostsItsSourceReusesTheWindowAndForgetsItOnClose) {
    QStringList sources;
    auto observation = NotificationCenter::shared().observe(
        "FunctionExecuted", [&](const QVariantMap& info) { sources << info["source"].toString(); });
    int pages = 0;
    SettingsWindowHolder holder("AppSetting", "some.title", [&](QWidget* parent) {
        ++pages;
        return new QLabel("page", parent);
    });
    EXPECT_EQ(holder.window(), nullptr);
    holder.show();
    QWidget* first = holder.window();
    ASSERT_NE(first, nullptr);
    holder.show();
    EXPECT_EQ(holder.window(), first);
    EXPECT_EQ(pages, 1);
    // The source is posted on both shows, although the second one only brought back the existing
    // window.
    EXPECT_EQ(sources, (QStringList{"AppSetting", "AppSetting"}));
    holder.close();
    EXPECT_EQ(holder.window(), nullptr);

    // A holder given no function to build its page can still be shown and closed.
    SettingsWindowHolder feature({}, "some.title", nullptr);
    feature.show();
    EXPECT_EQ(sources.last(), "some.title" + QString("Setting"))
        << "a feature's source is its title + \"Setting\"";
    feature.close();
}
