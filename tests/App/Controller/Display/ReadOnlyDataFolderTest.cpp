// The real executable started on a home whose data folder takes no writes, as a folder made
// read-only or a full disk leaves it: the launcher shows the user's own panels and links read from
// the database, one notice says that changes will not be saved, and the files are left as they were.
// The folder is made read-only by a read-only bind mount in a mount namespace of the app's own
// (root, as the tests run, writes through any file mode).
#include "Base/Localization.h"
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/AccessibleTree.h"
#include "support/Display.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

using namespace vl;

namespace {

// Runs what follows it with `folder` bind-mounted read-only, in a mount namespace of its own.
QStringList readOnlyMountOf(const QString& folder) {
    return {"unshare",
            "-m",
            "--propagation",
            "private",
            "sh",
            "-c",
            R"(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@")",
            "sh",
            folder};
}

// Whether this machine lets a test make such a mount: the same command, on a scratch folder,
// refuses a write.
bool readOnlyMountsWork() {
    QTemporaryDir scratch;
    QProcess probe;
    QStringList command = readOnlyMountOf(scratch.path());
    command << "sh"
            << "-c"
            << R"(! touch "$0/probe" 2>/dev/null)" << scratch.path();
    probe.start(command.takeFirst(), command);
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0 && !QFile::exists(scratch.path() + "/probe");
}

// Every file in a folder with the hash of its bytes.
QMap<QString, QByteArray> contents(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            files.insert(info.fileName(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

} // namespace

TEST(ReadOnlyDataFolder, TheStoredPanelsAndLinksShowOneNoticeTellsChangesAreNotSavedAndNothingIsWritten) {
    VL_REQUIRE_DISPLAY();
    if (!readOnlyMountsWork())
        GTEST_SKIP() << "this machine refuses a read-only bind mount in a mount namespace";
    test::RunningApp app;
    app.setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const QString dataHome = app.home() + "/data";
    const QString folder = dataHome + "/" VL_TEST_BUNDLE_ID;
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // The user's store from an earlier session, closed as a clean quit closes it.
        DatabaseManager store(folder + "/" VL_TEST_APP_NAME ".db");
        const qint64 reading = store.addPanel("Reading");
        const qint64 later = store.addSubPanel("Later", reading);
        qint64 id = 0;
        store.insertWebLink("https://news.example/", reading, 1, "Morning News", false, false, std::nullopt,
                            [&](qint64 row) { id = row; });
        store.insertWebLink("https://long.example/", later, 1, "Long Read", false, false, std::nullopt);
        test::settle(store);
        ASSERT_GT(id, 0);
    }
    const auto before = contents(folder);
    ASSERT_TRUE(before.contains(VL_TEST_APP_NAME ".db"));

    app.runUnder(readOnlyMountOf(dataHome));
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    ASSERT_TRUE(app.launchAgain()) << "a second launch did not reach the running app";
    test::AccessibleTree tree(app.processId());
    ASSERT_TRUE(tree.valid()) << "no accessibility bus on this desktop";
    const auto shows = [&tree](const QString& name) {
        return tree.find([&](const test::AccessibleNode& n) { return n.name == name; }).has_value();
    };
    EXPECT_TRUE(test::spinUntil([&] { return shows("Reading") && shows("Morning News"); }, 15000))
        << "the launcher does not show the stored panel and link\n"
        << app.output().toStdString();
    EXPECT_TRUE(shows("Later") && shows("Long Read")) << "the stored sub-panel and its link are not shown";
    const QString notice = localized("vantaloop.store.read_only");
    EXPECT_TRUE(test::spinUntil([&] { return shows(notice); }, 10000))
        << "no notice that changes are not saved";
    EXPECT_FALSE(shows(localized("vantaloop.store.unavailable")));
    int notices = 0;
    for (const auto& node : tree.shown())
        notices += node.name == notice ? 1 : 0;
    EXPECT_EQ(notices, 1) << "the notice is not said once";

    EXPECT_TRUE(app.stop(10000)) << app.output().toStdString();
    EXPECT_EQ(contents(folder), before) << "the data folder changed";
}
