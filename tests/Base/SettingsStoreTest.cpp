#include "Base/SettingsStore.h"
#include "Base/Clock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using vl::Clock;
using vl::ManualClock;
using vl::SettingsStore;

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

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

// A file that holds no settings is moved to a free name of its own before the defaults are
// written over it, so what the user had can still be recovered.
TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    const auto clock = std::make_shared<ManualClock>(
        QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30), Qt::UTC).toSecsSinceEpoch());
    Clock::setShared(clock);
    const QByteArray unreadable[] = {"{not json", "[1, 2]", "\"text\"", QByteArray("\xff\xfe\x00{", 4)};
    QStringList kept;
    for (const QByteArray& bytes : unreadable) {
        SCOPED_TRACE(bytes.toStdString());
        writeFile(path(), bytes);
        SettingsStore store(path());
        EXPECT_TRUE(store.foundDamagedFile());
        EXPECT_FALSE(store.contains("appFirstRun"));
        EXPECT_TRUE(store.boolOr("appFirstRun", true));
        store.setValue("appFirstRun", false);
        kept << store.damagedFileKeptAt();
        EXPECT_EQ(readFile(kept.back()), bytes);
        EXPECT_EQ(SettingsStore(path()).boolValue("appFirstRun"), false);
    }
    Clock::setShared(nullptr);
    const QString stamped = path() + ".damaged-20261214-102030";
    EXPECT_EQ(kept, (QStringList{stamped, stamped + "-2", stamped + "-3", stamped + "-4"}));

    // An empty file is no damage: nothing is moved.
    for (const QByteArray& bytes : {QByteArray(), QByteArray(" \n")}) {
        writeFile(path(), bytes);
        SettingsStore store(path());
        EXPECT_FALSE(store.foundDamagedFile());
        EXPECT_TRUE(store.damagedFileKeptAt().isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
}

// A write replaces the file as a whole: whoever holds the old one sees it complete and
// unchanged, and no temporary file is left behind.
TEST_F(SettingsStoreTest, WritesReplaceTheFileInsteadOfRewritingIt) {
    SettingsStore store(path());
    store.setValue("first", 1);
    const QString before = dir.path() + "/before.json";
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(before).constData()), 0);
    store.setValue("second", 2);
    SettingsStore old(before);
    EXPECT_TRUE(old.contains("first"));
    EXPECT_FALSE(old.contains("second"));
    EXPECT_TRUE(SettingsStore(path()).contains("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"before.json", "defaults.json"}));
}
