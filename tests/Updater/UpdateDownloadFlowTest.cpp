/*
 * Follows a download from the offered release to the installer hook, and through the ways it can
 * fail. Each test serves a signed release from a local server, lets test::ServedRelease::checked()
 * find it, starts downloadUpdate() and waits for the manager's state or the list of installed
 * archives to change. Failures are provoked by replacing the archive's answer after the manifest
 * was signed, or by mounting a small disk over the cache folder. The expected messages are built
 * from the same localized keys, so the tests hold in any language.
 */
#include "Base/Localization.h"
#include "FolderMount.h"
#include "UpdateFlowSupport.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStorageInfo>

using namespace vl;

TEST(UpdateDownloadFlow, AVerifiedArchiveGoesToTheInstaller) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    release.serve();
    UpdateManager manager(release.environment());
    QList<double> published;
    // The signal also announces other states, so progress is noted only while downloading.
    QObject::connect(&manager, &UpdateManager::stateChanged, [&] {
        if (manager.state() == UpdateManager::State::downloading) published << manager.progress();
    });
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    manager.downloadUpdate(*manager.updateAvailable());
    // The hook receives the path only after the archive passed its checks; its file must still be
    // there, whole, when the hook has run.
    ASSERT_TRUE(test::waitUntil([&] { return !release.installed.isEmpty(); }));
    EXPECT_EQ(manager.state(), UpdateManager::State::installing);
    const QString archive = release.installed.first();
    EXPECT_TRUE(archive.startsWith(release.cache.path() + "/updates/"));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), release.archive);
    // Progress starts at 0 and is published only in steps of at least 5%.
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.first(), 0.0);
    // Each value is compared with the one before it. A download that arrives in one piece may
    // publish only the first value, and then there is nothing to compare.
    for (qsizetype i = 1; i < published.size(); ++i)
        EXPECT_GE(published[i] - published[i - 1], 0.05);

    manager.installFinished(localized("vantaloop.update.error.install_app_failed").arg("disk full"));
    EXPECT_EQ(manager.state(), UpdateManager::State::error);
    EXPECT_TRUE(manager.updateCheckResult()->hasUpdate); // the dialog keeps showing the release
}

TEST(UpdateDownloadFlow, ArchivesThatDoNotMatchTheManifestAreRemovedAndReported) {
    struct Case {
        const char* what;
        QByteArray served;
        const char* key;
    };
    const QByteArray good(5000, 'a');
    // The altered archive keeps the right length of 5000 bytes, so only its hash gives it away.
    // The other two differ in both size and hash, and are expected to be reported by size: 4000
    // and 6000 against 5000.
    const Case cases[] = {
        {"altered", QByteArray(5000, 'b'), "vantaloop.update.error.archive_hash_mismatch"},
        {"short", QByteArray(4000, 'a'), "vantaloop.update.error.archive_size_mismatch"},
        {"long", QByteArray(6000, 'a'), "vantaloop.update.error.archive_size_mismatch"},
    };
    for (const Case& c : cases) {
        test::ScopedSettings settings;
        test::ServedRelease release;
        release.serve();
        // This comes after serve(), which sets the matching archive; the signed manifest still
        // describes that one.
        release.server.answer("/app.tar.xz", {200, c.served});
        UpdateManager manager(release.environment());
        ASSERT_TRUE(test::ServedRelease::checked(manager)) << c.what;
        manager.downloadUpdate(*manager.updateAvailable());
        ASSERT_TRUE(test::waitUntil([&] { return manager.state() == UpdateManager::State::error; }))
            << c.what;
        EXPECT_EQ(manager.errorText(), localized(c.key)) << c.what;
        EXPECT_TRUE(release.installed.isEmpty()) << c.what;
        EXPECT_TRUE(QDir(release.cache.path() + "/updates").isEmpty()) << c.what;
    }
}

TEST(UpdateDownloadFlow, ACheckDoesNotOvertakeADownload) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    release.serve();
    release.server.answer("/app.tar.xz", {200, {}, true}); // never answers
    UpdateManager manager(release.environment());
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    manager.downloadUpdate(*manager.updateAvailable());
    // The state is read straight after the call, with no turn of the event loop between, so the
    // check must be turned down at once.
    manager.checkForUpdates(false);
    EXPECT_EQ(manager.state(), UpdateManager::State::downloading);
}

// A download that stalls says it timed out, not that it was cancelled; one that finds the disk
// full says so, with how much more it needs and where.
TEST(UpdateDownloadFlow, AStallOrAFullDiskIsToldAsSuch) {
    test::ScopedSettings settings;
    {
        test::ServedRelease release;
        release.serve();
        release.server.answer("/app.tar.xz", {200, {}, true}); // accepts the request, sends nothing
        UpdateManager::Environment e = release.environment();
        e.downloadStallSeconds = 1; // the stall's wait, shortened
        UpdateManager manager(e);
        ASSERT_TRUE(test::ServedRelease::checked(manager));
        manager.downloadUpdate(*manager.updateAvailable());
        ASSERT_TRUE(test::waitUntil([&] { return manager.state() == UpdateManager::State::error; }, 20000));
        // The number in the message is the stall time set above, written in the locale's format;
        // the two have to be changed together.
        EXPECT_EQ(manager.errorText(),
                  localized("vantaloop.update.error.download_timed_out").arg(QLocale().toString(1)));
    }
    {
        test::ServedRelease release;
        // The archive is replaced before serve(), because the manifest takes its size and hash
        // from it. Its 524288 bytes cannot fit on a disk of 131072.
        release.archive = QByteArray(512 * 1024, 'a');
        release.serve();
        // The disk is declared after the release, so it is unmounted before the temporary folder
        // beneath it is removed.
        const auto small = test::FolderMount::smallDisk(release.cache.path(), 128 * 1024);
        // Skipping leaves the whole test, so without root it counts as skipped although the stall
        // part above has run.
        if (!small->problem().isEmpty()) GTEST_SKIP() << small->problem().toStdString();
        UpdateManager manager(release.environment());
        ASSERT_TRUE(test::ServedRelease::checked(manager));
        manager.downloadUpdate(*manager.updateAvailable());
        ASSERT_TRUE(test::waitUntil([&] { return manager.state() == UpdateManager::State::error; }));
        const QString folder = release.cache.path() + "/updates";
        // The shortfall is the archive's size less the free space: with all 131072 bytes free it
        // would be 393216. The space is read after the failure, so it has to equal what the
        // manager saw when it wrote its message.
        const QString needed =
            QLocale().formattedDataSize(512 * 1024 - QStorageInfo(folder).bytesAvailable());
        EXPECT_EQ(manager.errorText(), localized("vantaloop.update.error.disk_full").arg(needed, folder));
        EXPECT_TRUE(release.installed.isEmpty());
    }
}
