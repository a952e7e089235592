// Opening the database file: new, empty, damaged and unopenable files.
#include "StoreTestSupport.h"

#include "Platform/Sim/SimInstalledApps.h"
#include "Store/InstallManager.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

TEST(StoreFile, CreatedFileIsReportedForNewAndZeroByteFilesOnly) {
    StoreFixture fixture;
    EXPECT_TRUE(fixture.open().createdDatabaseFile());
    fixture.close();
    EXPECT_FALSE(fixture.open().createdDatabaseFile());
    EXPECT_EQ(fixture.store().openProblem(), OpenProblem::none);
    fixture.close();

    StoreFixture crashed;
    QFile(crashed.pathWithFolder())
        .open(QIODevice::WriteOnly); // zero bytes, as a crash during creation leaves it
    EXPECT_TRUE(crashed.open().createdDatabaseFile());
    EXPECT_EQ(crashed.store().openProblem(), OpenProblem::none);
}

// A damaged file used to be opened as is (lists empty, every write failing) with nothing
// said; it is now kept aside, the failure logged, and a fresh store made.
TEST(StoreFile, GarbageFileIsKeptAsideLoggedAndReplacedByAFreshStore) {
    StoreFixture fixture;
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    {
        QFile file(fixture.pathWithFolder());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    testing::internal::CaptureStdout();
    auto& store = fixture.open();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(store.openProblem(), OpenProblem::damagedKeptAside);
    EXPECT_TRUE(store.createdDatabaseFile());
    EXPECT_NE(log.find("Database file was damaged"), std::string::npos) << log;
    EXPECT_EQ(log.find(fixture.path().toStdString()), std::string::npos) << "the log names no user path";

    QFile kept(store.damagedFileKeptAt());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);

    EXPECT_GT(store.addPanel("Works"), 0);
    EXPECT_EQ(RawDb(fixture.path()).text("PRAGMA integrity_check"), QString("ok"));
}

TEST(StoreFile, CorruptPagesFailTheCheckAndAreKeptAside) {
    StoreFixture fixture;
    auto& store = fixture.open();
    for (int i = 0; i < 200; ++i)
        store.insertAppLink(QString("/apps/%1.desktop").arg(i), 1, i, QString(200, 'x'));
    settle(store);
    fixture.close();
    {
        QFile file(fixture.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4096); // the pages after the schema page
        file.write(QByteArray(4096 * 4, '\xEE'));
    }
    testing::internal::CaptureStdout();
    auto& reopened = fixture.open();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reopened.openProblem(), OpenProblem::damagedKeptAside);
    EXPECT_TRUE(reopened.links().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(reopened.damagedFileKeptAt()));
}

TEST(StoreFile, UnopenablePathLeavesAnEmptyStoreThatStillRuns) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testing::internal::CaptureStdout();
    DatabaseManager store(dir.filePath("file/inside/Test.db")); // a folder that cannot exist
    settle(store);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.openProblem(), OpenProblem::unavailable);
    EXPECT_EQ(store.addPanel("x"), 0);
    EXPECT_TRUE(store.panels().isEmpty());
    EXPECT_TRUE(store.isFocusExcludeEmpty());
    qint64 id = -1;
    store.insertAppLink("/a", 1, 0, std::nullopt, [&](qint64 newId) { id = newId; });
    settle(store);
    EXPECT_EQ(id, 0);

    // Seeding a store that cannot keep anything is skipped rather than failing item by item.
    SimInstalledApps apps;
    testing::internal::CaptureStdout();
    InstallManager(apps, {dir.path()}).installIfNeeded(store);
    settle(store);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A store whose file can be read but whose folder takes no new file (here a folder stands where
// the shared-memory file of the write-ahead log would go, which even root cannot replace by
// writing; the app's desktop test makes the folder a read-only mount): the file is opened
// read-only, its rows are there, every write is refused, seeding is skipped, and the file keeps
// its bytes.
TEST(StoreFile, AFileThatCanOnlyBeReadOpensReadOnlyWithItsRowsAndTakesNoWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Test.db");
    {
        DatabaseManager seeded(path);
        const qint64 panel = seeded.addPanel("Reading");
        seeded.insertWebLink("https://news.example/", panel, 1, "News", false, false, QByteArray("icon"));
        settle(seeded);
    }
    ASSERT_FALSE(QFileInfo::exists(path + "-wal")) << "the seeded store did not fold its log in";
    const auto bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_TRUE(QDir().mkpath(path + "-shm"));

    {
        DatabaseManager store(path);
        settle(store);
        EXPECT_EQ(store.openProblem(), OpenProblem::readOnly);
        EXPECT_FALSE(store.createdDatabaseFile());
        ASSERT_EQ(store.panels().size(), 1);
        EXPECT_EQ(store.panels().first().name, "Reading");
        ASSERT_EQ(store.links().size(), 1);
        EXPECT_EQ(store.links().first().path, "https://news.example/");
        EXPECT_EQ(store.getLinkIcon(store.links().first().id), std::optional<QByteArray>("icon"));

        EXPECT_EQ(store.addPanel("x"), 0);
        std::optional<bool> renamed;
        store.updatePanelName(store.panels().first().id, "Renamed", [&](bool stored) { renamed = stored; });
        ASSERT_TRUE(waitUntil([&] { return renamed.has_value(); }));
        EXPECT_FALSE(*renamed);
        SimInstalledApps apps;
        InstallManager(apps, {dir.path()}).installIfNeeded(store);
        settle(store);
        EXPECT_TRUE(store.isFocusExcludeEmpty()) << "seeding wrote into a store that can only be read";
    }
    EXPECT_EQ(bytes(), before) << "the file was written";
    EXPECT_EQ(QFileInfo(path + "-wal").size(), 0) << "a change went into the log"; // absent or empty
}
