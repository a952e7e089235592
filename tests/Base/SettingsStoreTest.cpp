#include "Base/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using vl::SettingsStore;

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/defaults.json"; }
};

TEST_F(SettingsStoreTest, ValuesKeepTheirTypeAcrossReopen) {
    {
        SettingsStore store(path());
        store.setValue("appFirstRun", false);
        store.setValue("appTheme", QString("dark"));
        store.setValue("focusShortcutFlags", QVariant::fromValue<quint64>(~quint64(0)));
        store.setValue("slideMargin", 12.5);
        store.setValue("count", qint64(-3));
        store.setValue("AppleLanguages", QStringList{"de", "en"});
        store.setValue("blob", QByteArray("\x00\x01\xff", 3));
    }
    SettingsStore store(path());
    EXPECT_EQ(store.boolValue("appFirstRun"), false);
    EXPECT_EQ(store.stringValue("appTheme"), QString("dark"));
    EXPECT_EQ(store.uintValue("focusShortcutFlags"), ~quint64(0));
    EXPECT_EQ(store.doubleValue("slideMargin"), 12.5);
    EXPECT_EQ(store.intValue("count"), -3);
    EXPECT_EQ(store.stringListValue("AppleLanguages"), (QStringList{"de", "en"}));
    EXPECT_EQ(store.dataValue("blob"), QByteArray("\x00\x01\xff", 3));
}

TEST_F(SettingsStoreTest, AbsentOrOtherTypeReadsAsFallback) {
    SettingsStore store(path());
    store.setValue("appFirstRun", QString("false")); // text, not a bool
    store.setValue("number", 3);
    store.setValue("flag", true);
    EXPECT_TRUE(store.boolOr("appFirstRun", true));
    EXPECT_TRUE(store.boolOr("missing", true));
    EXPECT_EQ(store.stringOr("number", "fallback"), "fallback");
    EXPECT_EQ(store.intOr("flag", 7), 7);
    EXPECT_EQ(store.intOr("appFirstRun", 7), 7);
    // Numbers read as one another, as stored numbers do.
    EXPECT_EQ(store.doubleOr("number", 0), 3.0);
    EXPECT_EQ(store.uintOr("number", 0), 3u);
}

TEST_F(SettingsStoreTest, NegativeNumberIsNotAnUnsignedValue) {
    SettingsStore store(path());
    store.setValue("n", -1);
    EXPECT_FALSE(store.uintValue("n").has_value());
}

TEST_F(SettingsStoreTest, SetIfMissingNeverOverwrites) {
    SettingsStore store(path());
    store.setValue("focus", false);
    store.setIfMissing("focus", true);
    store.setIfMissing("slide", true);
    EXPECT_EQ(store.boolValue("focus"), false);
    EXPECT_EQ(store.boolValue("slide"), true);
    store.remove("slide");
    EXPECT_FALSE(store.contains("slide"));
}

TEST_F(SettingsStoreTest, DamagedFileReadsAsEmpty) {
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{not json");
    }
    SettingsStore store(path());
    EXPECT_FALSE(store.contains("anything"));
    EXPECT_TRUE(store.boolOr("appFirstRun", true));
}
