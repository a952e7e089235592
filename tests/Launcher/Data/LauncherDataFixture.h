/*
 * Gives launcher tests a model whose file access stays in a temporary folder and whose outside
 * effects land in lists. SetUp builds the store, then the launch service, then the model that
 * takes both, and swaps in callbacks that append to the recording lists instead of starting
 * programs or fetching icons. Tests write entries or files, act on the model, drain the pending
 * work with settleAll or loadModel, and then read the lists. The settings file and the clock are
 * process-wide, so TearDown resets both for the next test.
 */
#pragma once

#include "Base/MainQueue.h"

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/Linux/LinuxDesktopEntries.h"
#include "Store/StoreTestSupport.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace vl::test {

// A temporary XDG data folder with desktop entries and icons, a store on a fresh file, a
// launch service that records what it starts and opens, and a model over both.
class LauncherDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dataDir() + "/applications");
        QDir().mkpath(dataDir() + "/icons/hicolor/48x48/apps");
        // hicolor as every desktop installs it: an index that names its folders.
        writeFile(
            dataDir() + "/icons/hicolor/index.theme",
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        SettingsStore::useFile(dir.filePath("settings/defaults.json"));
        Clock::setShared(clock);
        store = &storeFixture.open();
        rebuildLaunch();
        // Comes last because the constructor dereferences both the store pointer and the launch
        // service, which are null until the two lines above have run.
        model = std::make_unique<DataManager>(*store, *launch);
        DataManager::Hooks hooks;
        hooks.notify = [this](const QString& message) { notices << message; };
        hooks.toggleBrowser = [this](const QString& url, const QString& title) {
            browsed << url + "|" + title;
        };
        hooks.fetchFavicon = [this](const QString& url, bool) -> std::optional<QByteArray> {
            fetched << url;
            return faviconAnswer;
        };
        model->setHooks(hooks);
    }

    // The model goes first, while the store, the launch service and the manual clock it may use
    // still exist.
    void TearDown() override {
        model.reset();
        Clock::setShared(nullptr);
        SettingsStore::useFile({});
    }

    void rebuildLaunch() {
        LinuxInstalledApps::Locations locations;
        locations.dataDirs = {dataDir()};
        locations.configDirs = {dir.filePath("config")};
        locations.locale = "de_DE";
        LaunchManager::Environment env;
        env.apps = std::make_shared<LinuxInstalledApps>(locations);
        env.entries = std::make_shared<LinuxDesktopEntries>(locations);
        // The callbacks capture the fixture and read its fields on each call, so a test can flip
        // startSucceeds without rebuilding the service. The attempt is recorded even when the
        // answer is false.
        env.startDetached = [this](const QString& program, const QStringList& args) {
            started << (QStringList{program} + args);
            return startSucceeds;
        };
        env.startWatched = [this](const QString& program, const QStringList& args,
                                  std::function<void(int)> exited) {
            opened << (QStringList{program} + args);
            // The exit is reported through the main queue, not from inside this call, so a test
            // has to settle before it sees the effect. The code is copied now: changing
            // openerExitCode later affects only later opens.
            MainQueue::async([exited, code = openerExitCode] { exited(code); });
            return true;
        };
        launch = std::make_unique<LaunchManager>(env);
    }

    QString dataDir() const { return dir.filePath("data"); }

    // Writes <data>/applications/<id>.desktop and returns its path.
    QString writeEntry(const QString& id, const QByteArray& body) {
        const QString path = dataDir() + "/applications/" + id + ".desktop";
        writeFile(path, body);
        return path;
    }

    // A failed ASSERT leaves only this function, so writeEntry and makeFile still return their
    // path after a failed write.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static void writeImage(const QString& path, QSize size, QColor colour = Qt::red) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    QString makeFolder(const QString& name) {
        const QString path = dir.filePath("files/" + name);
        QDir().mkpath(path);
        return path;
    }

    QString makeFile(const QString& name, const QByteArray& bytes = "text") {
        const QString path = dir.filePath("files/" + name);
        writeFile(path, bytes);
        return path;
    }

    // Lets the model's workers, the store's queue and the main-thread follow-ups run out.
    void settleAll() {
        // One pass is not enough, since a finished worker can queue store work whose follow-up
        // starts another worker. The fixed count keeps the loop from running forever.
        for (int round = 0; round < 6; ++round) {
            model->waitForWorkers();
            settle(*store);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    void loadModel() {
        bool done = false;
        model->loadData([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return done;
        }));
        settleAll();
    }

    qint64 addPanel(const QString& name) {
        const qint64 id = store->addPanel(name);
        store->loadPanels();
        settle(*store);
        return id;
    }

    // A missing link fails the test without ending it, and the caller gets a default LinkData to
    // go on with.
    LinkData record(const QString& path) const {
        const auto found = model->link(path);
        EXPECT_TRUE(found.has_value()) << path.toStdString();
        return found.value_or(LinkData{});
    }

    // Members are destroyed in reverse order, so the folder outlasts the store, the launch service
    // and the model declared below it.
    QTemporaryDir dir;
    StoreFixture storeFixture;
    DatabaseManager* store = nullptr;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000);
    std::unique_ptr<LaunchManager> launch;
    std::unique_ptr<DataManager> model;
    QList<QStringList> started;
    QList<QStringList> opened;
    bool startSucceeds = true;
    int openerExitCode = 0;
    QStringList notices;
    QStringList browsed;
    QStringList fetched;
    std::optional<QByteArray> faviconAnswer;
};

} // namespace vl::test
