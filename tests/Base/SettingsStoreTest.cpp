#include "Base/SettingsStore.h"
#include "Base/Clock.h"
#include "Base/Debug.h"
#include "Base/SettingsChecks.h"
#include "support/ResidentMemory.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <sys/stat.h>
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
// The stored values as the file holds them, read past any store of this process (stores of
// one file share what they hold in memory).
QJsonObject fileValues(const QString& path) {
    QJsonObject values;
    const QJsonObject root = QJsonDocument::fromJson(readFile(path)).object();
    for (auto it = root.begin(); it != root.end(); ++it)
        values[it.key()] = it.value().toObject()["value"];
    return values;
}
// Well-formed settings of exactly `bytes` bytes (text values of about a kilobyte each), written
// in pieces so that the test never holds them.
void writeSettingsOfSize(const QString& path, qint64 bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray filler(1000, 'x');
    qint64 written = file.write("{");
    for (int i = 0;; ++i) {
        const QByteArray head = "\"key" + QByteArray::number(i) + "\":{\"type\":\"string\",\"value\":\"";
        const qint64 room = bytes - written - head.size() - 3; // the last entry ends in "}}
        if (room < 2 * filler.size()) {
            ASSERT_GE(room, 0);
            file.write(head + QByteArray(room, 'y') + "\"}}");
            break;
        }
        written += file.write(head + filler + "\"},");
    }
    file.close();
    ASSERT_EQ(QFileInfo(path).size(), bytes);
}
// Every write replaces the file, so a file still on the same inode was not written.
ino_t inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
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

// A newer version may write types and forms of values this one cannot read. Every such entry,
// at the top and inside lists and maps, is written back exactly as it was at the next write, and
// no reader takes it for a value of its own type.
TEST_F(SettingsStoreTest, EntriesOfUnknownTypesOrFormsAreWrittenBackUnchanged) {
    const QByteArray stored = R"({
        "ordered": {"type": "orderedSet", "value": ["b", "a"]},
        "accent": {"type": "color", "value": "#fff"},
        "flag": {"type": "bool", "value": "yes"},
        "count": {"type": "int", "value": "many"},
        "size": {"type": "double", "value": "12pt"},
        "plain": 5,
        "noType": {"value": true},
        "nested": {"type": "list", "value": [{"type": "string", "value": "x"}, {"type": "color", "value": "#000"}]},
        "inMap": {"type": "map", "value": {"k": {"type": "point", "value": [1, 2]}, "n": {"type": "int", "value": "4"}}},
        "known": {"type": "string", "value": "kept too"}
    })";
    writeFile(path(), stored);
    const QJsonObject before = QJsonDocument::fromJson(stored).object();
    {
        SettingsStore store(path());
        EXPECT_EQ(store.stringOr("accent", "fallback"), "fallback");
        EXPECT_TRUE(store.boolOr("flag", true));
        EXPECT_EQ(store.intOr("count", 7), 7);
        EXPECT_EQ(store.doubleOr("size", 1.5), 1.5);
        EXPECT_FALSE(store.stringListValue("nested").has_value()) << "one item is no text";
        EXPECT_TRUE(store.contains("ordered"));
        store.setValue("written", true); // the first write
        store.sync();
        EXPECT_FALSE(store.foundDamagedFile());
    }
    QJsonObject after = QJsonDocument::fromJson(readFile(path())).object();
    EXPECT_EQ(after.take("written"), QJsonObject({{"type", "bool"}, {"value", true}}));
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(after.size(), before.size());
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
        store.sync();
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

// A file larger than any the app writes is set aside unread, as a damaged one is: the store
// starts empty and the process's memory does not grow with the file's size.
TEST_F(SettingsStoreTest, AFileOverTheSizeLimitIsKeptAsideUnread) {
    constexpr qint64 mib = 1 << 20;
    struct Case {
        qint64 bytes;
        bool read;
    };
    for (const Case c : {Case{SettingsStore::maxFileBytes, true},
                         Case{SettingsStore::maxFileBytes + 1, false}, Case{57'000'000, false}}) {
        SCOPED_TRACE(c.bytes);
        writeSettingsOfSize(path(), c.bytes);
        const qint64 before = vl::test::residentBytes();
        const bool peakReset = vl::test::resetPeakResident();
        {
            SettingsStore store(path());
            EXPECT_EQ(store.foundDamagedFile(), !c.read);
            EXPECT_EQ(store.contains("key0"), c.read);
            if (c.read) continue;
            EXPECT_EQ(QFileInfo(store.damagedFileKeptAt()).size(), c.bytes);
            EXPECT_FALSE(QFileInfo::exists(path()));
            store.setValue("appFirstRun", false);
            store.sync();
#if !defined(__SANITIZE_ADDRESS__) // its quarantine keeps freed memory resident on purpose
            EXPECT_LT(vl::test::residentBytes() - before, 16 * mib);
            if (peakReset) {
                EXPECT_LT(vl::test::peakResidentBytes() - before, 16 * mib);
            }
#else
            (void)before;
            (void)peakReset;
#endif
        }
        EXPECT_EQ(SettingsStore(path()).boolValue("appFirstRun"), false);
    }

    // Another program writes a huge file while the store is open: it is not read either.
    SettingsStore store(path());
    writeSettingsOfSize(path(), 57'000'000);
    const qint64 before = vl::test::residentBytes();
    store.sync();
    EXPECT_FALSE(store.contains("key0"));
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(vl::test::residentBytes() - before, 16 * mib);
#else
    (void)before;
#endif
}

// A write replaces the file as a whole: whoever holds the old one sees it complete and
// unchanged, and no temporary file is left behind.
TEST_F(SettingsStoreTest, WritesReplaceTheFileInsteadOfRewritingIt) {
    SettingsStore store(path());
    store.setValue("first", 1);
    store.sync();
    const QString before = dir.path() + "/before.json";
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(before).constData()), 0);
    store.setValue("second", 2);
    store.sync();
    SettingsStore old(before);
    EXPECT_TRUE(old.contains("first"));
    EXPECT_FALSE(old.contains("second"));
    EXPECT_TRUE(SettingsStore(path()).contains("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"before.json", "defaults.json"}));
}

// A run of changes is read back at once but reaches the file in one write, a moment after the
// first of them; with nothing left to write the file stays as it is.
TEST_F(SettingsStoreTest, ChangesAreReadAtOnceAndWrittenTogetherAfterTheDelay) {
    const auto clock = std::make_shared<ManualClock>();
    Clock::setShared(clock);
    {
        SettingsStore store(path());
        store.setValue("gone", true);
        store.setValue("launcherLinkAlpha", 0.1);
        store.sync();
        const ino_t synced = inode(path());
        ASSERT_NE(synced, 0u);

        for (int step = 2; step <= 9; ++step)
            store.setValue("launcherLinkAlpha", step / 10.0);
        store.remove("gone");
        store.setIfMissing("appTheme", QString("dark"));
        EXPECT_EQ(store.doubleValue("launcherLinkAlpha"), 0.9);
        EXPECT_FALSE(store.contains("gone"));
        EXPECT_EQ(store.stringValue("appTheme"), QString("dark"));

        clock->advance(SettingsStore::writeDelay - 0.01);
        EXPECT_EQ(inode(path()), synced) << "written before the delay ended";
        EXPECT_EQ(fileValues(path())["launcherLinkAlpha"].toDouble(), 0.1);
        clock->advance(0.01);
        const ino_t written = inode(path());
        EXPECT_NE(written, synced);
        EXPECT_EQ(fileValues(path()), (QJsonObject{{"launcherLinkAlpha", 0.9}, {"appTheme", "dark"}}));

        clock->advance(10 * SettingsStore::writeDelay);
        EXPECT_EQ(inode(path()), written) << "written again without a change";
        EXPECT_EQ(clock->pendingTimers(), 0);
    }
    Clock::setShared(nullptr);
}

// Whatever way the store is left, its last values are in the file without waiting.
TEST_F(SettingsStoreTest, PendingChangesAreWrittenBySyncDestructionAndSwitchingFiles) {
    const auto clock = std::make_shared<ManualClock>(); // never advanced: no timer writes
    Clock::setShared(clock);
    const QJsonObject expected{{"appTheme", "light"}, {"focus", true}};
    auto change = [](SettingsStore& store) {
        store.setValue("appTheme", QString("dark"));
        store.setValue("appTheme", QString("light"));
        store.setValue("focus", true);
    };
    {
        SettingsStore store(path());
        change(store);
        EXPECT_EQ(readFile(path()), "<missing>");
        store.sync();
        EXPECT_EQ(fileValues(path()), expected) << "sync";
    }
    QFile::remove(path());
    {
        SettingsStore store(path());
        change(store);
        EXPECT_EQ(readFile(path()), "<missing>");
    }
    EXPECT_EQ(fileValues(path()), expected) << "destruction";

    // The shared store writes the file it leaves before it reads the next one.
    const QString next = dir.path() + "/next.json";
    QFile::remove(path());
    SettingsStore::useFile(path());
    change(SettingsStore::shared());
    SettingsStore::useFile(next);
    EXPECT_EQ(fileValues(path()), expected) << "switching files";
    EXPECT_FALSE(SettingsStore::shared().contains("focus"));
    SettingsStore::useFile({});
    EXPECT_EQ(readFile(next), "<missing>");
    Clock::setShared(nullptr);
}

// When the application is about to quit, pending changes are written; after that no turn of
// its loop comes, so every change goes to the file at once.
TEST_F(SettingsStoreTest, QuittingTheApplicationWritesAndLaterChangesGoOutAtOnce) {
    const auto clock = std::make_shared<ManualClock>(); // never advanced: no timer writes
    Clock::setShared(clock);
    {
        SettingsStore store(path());
        store.setValue("appFirstRun", false);
        EXPECT_EQ(readFile(path()), "<missing>");
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        EXPECT_EQ(fileValues(path()), (QJsonObject{{"appFirstRun", false}}));

        store.setValue("appAutoCheckUpdate", false);
        EXPECT_EQ(fileValues(path()), (QJsonObject{{"appFirstRun", false}, {"appAutoCheckUpdate", false}}));
    }
    Clock::setShared(nullptr);
}

// A folder the store cannot write (here a file stands where it should be, which stops root
// too): the store keeps the changes for the session, logs the failure and tells the app once.
TEST_F(SettingsStoreTest, AFolderThatCannotBeWrittenIsLoggedAndReportedOnce) {
    writeFile(dir.path() + "/blocked", "");
    const QString blocked = dir.path() + "/blocked/defaults.json";
    QStringList told;
    vl::setSettingsWriteFailureHandler([&told](const QString& file) { told << file; });
    QFile::remove(vl::Debug::logFilePath());
    {
        SettingsStore writable(path());
        writable.setValue("appTheme", QString("dark"));
        writable.sync();

        SettingsStore store(blocked);
        store.setValue("appTheme", QString("dark"));
        store.sync();
        store.setValue("focus", true);
        store.sync();
        EXPECT_EQ(store.value("appTheme"), QVariant(QString("dark")));
        EXPECT_TRUE(vl::test::waitUntil([&] { return !told.isEmpty(); }, 2000));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList{blocked});
    const QByteArray log = readFile(vl::Debug::logFilePath());
    EXPECT_EQ(log.count("could not be written"), 1) << log.constData();
    EXPECT_TRUE(log.contains(blocked.toUtf8())) << log.constData();
    vl::setSettingsWriteFailureHandler({});
}

// A settings write killed while it held its lock leaves "defaults.json.lock" behind; the next
// write would wait up to 30 s on it. A store opening its file clears a lock no running process
// holds, with a line in the log, and leaves one that is held.
TEST_F(SettingsStoreTest, AStaleLockBesideTheFileIsClearedAndAHeldOneIsLeft) {
    const QString lockPath = path() + ".lock";
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    struct Case {
        const char* what;
        QByteArray contents; // written by hand; none: a lock held by a QLockFile here
        bool cleared;
    };
    const Case cases[] = {
        {"an empty lock, as a write killed at its start leaves", "", true},
        {"a lock naming a process that has ended", "999999999\nvantaloop\n" + host + "\n", true},
        {"a lock naming a running process", "1\nother\n" + host + "\n", false},
        {"a lock a process holds", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(vl::Debug::logFilePath());
        std::optional<QLockFile> held;
        if (c.contents.isNull()) {
            held.emplace(lockPath);
            ASSERT_TRUE(held->tryLock(0));
        } else {
            writeFile(lockPath, c.contents);
        }
        {
            SettingsStore store(path());
            EXPECT_EQ(QFile::exists(lockPath), !c.cleared);
            if (c.cleared) {
                store.setValue("appTheme", QString("dark"));
                store.sync();
                EXPECT_EQ(fileValues(path())["appTheme"].toString(), "dark");
            }
        }
        const QByteArray log = readFile(vl::Debug::logFilePath());
        EXPECT_EQ(log.count("Removed the settings lock " + lockPath.toUtf8()), c.cleared ? 1 : 0)
            << log.constData();
        held.reset();
        QFile::remove(lockPath);
    }
}
