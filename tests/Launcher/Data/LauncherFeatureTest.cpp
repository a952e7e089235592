#include "Launcher/Launcher.h"

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherMonitor.h"
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

using namespace vl;

// The shared feature object over the shared model and store (in the test's own home).
TEST(LauncherFeature, FollowsItsSettingAndStopsAtShutdownEvenWhenOn) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    Launcher& launcher = Launcher::shared();

    EXPECT_TRUE(launcher.setup());
    EXPECT_TRUE(launcher.isRunning());
    EXPECT_EQ(SettingsStore::shared().intValue("launcherTabKey"), 2);
    EXPECT_TRUE(LauncherMonitor::shared().isRegistered());
    EXPECT_TRUE(test::waitUntil([] { return !DataManager::shared().isInitializing(); }));

    SettingsStore::shared().setValue("launcher", false);
    NotificationCenter::shared().post("LauncherConfigChanged");
    EXPECT_FALSE(launcher.isRunning());
    EXPECT_FALSE(LauncherMonitor::shared().isRegistered());
    EXPECT_TRUE(DataManager::shared().linkData().isEmpty());

    SettingsStore::shared().setValue("launcher", true);
    NotificationCenter::shared().post("LauncherConfigChanged");
    EXPECT_TRUE(launcher.isRunning());
    NotificationCenter::shared().post("LauncherConfigChanged"); // a repeated notice changes nothing
    EXPECT_TRUE(launcher.isRunning());

    EXPECT_TRUE(launcher.stop()); // the shutdown path: the setting is still on
    EXPECT_FALSE(launcher.isRunning());
    EXPECT_FALSE(LauncherMonitor::shared().isRegistered());
    EXPECT_FALSE(launcher.stop());
    DataManager::shared().waitForWorkers();
    SettingsStore::useFile({});
}

// Switching the launcher off (or quitting) while a web icon is being fetched returns at once:
// the fetch is left to end on its own, and what it brings is dropped.
TEST(LauncherFeature, StopDuringARunningFetchReturnsAtOnce) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    Launcher& launcher = Launcher::shared();
    launcher.setup();
    ASSERT_TRUE(launcher.isRunning());
    DataManager& model = DataManager::shared();
    EXPECT_TRUE(test::waitUntil([&model] { return !model.isInitializing(); }));
    const auto savedFetch = model.hooks().fetchFavicon;
    std::atomic<bool> entered{false}, release{false}, finished{false};
    model.hooks().fetchFavicon = [&](const QString&, bool) -> std::optional<QByteArray> {
        entered = true;
        while (!release)
            QThread::msleep(5);
        finished = true;
        return std::nullopt;
    };
    const QString url = QStringLiteral("https://example.invalid/");
    model.addWebLink(url, QStringLiteral("Example"), 1, false, false, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return entered.load(); }));

    EXPECT_TRUE(launcher.stop());
    EXPECT_FALSE(finished.load()) << "the stop waited for the fetch";

    release = true;
    EXPECT_TRUE(model.waitForWorkers(5000));
    EXPECT_TRUE(finished.load());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model.link(url).has_value()) << "a fetch that ends after the stop publishes nothing";
    model.hooks().fetchFavicon = savedFetch;
    SettingsStore::useFile({});
}

// The hotkeys are read on the store's queue. While it is busy, reloads, stops and saves return at
// once; when it answers, only the newest read reaches the monitor, and none after a stop.
TEST(LauncherFeature, HotkeysAreReadOffTheInterfaceThreadAndOnlyTheNewestAnswerCounts) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    Launcher& launcher = Launcher::shared();
    DatabaseManager& store = DatabaseManager::shared();
    LauncherMonitor& monitor = LauncherMonitor::shared();
    ASSERT_TRUE(launcher.setup());
    QStringList notices;
    const auto savedNotify = monitor.hooks().notify;
    monitor.hooks().notify = [&notices](const QString& message) { notices << message; };
    const auto registered = [&monitor] {
        QStringList paths;
        for (const auto& entry : monitor.linkShortcuts())
            paths << entry.first;
        return paths;
    };
    const quint64 ctrlAlt = 0x40000 | 0x80000;

    struct Case {
        const char* label;
        std::function<void(const QString& prefix)> act; // with the queue held
        bool running;
        QStringList table; // the monitor's paths at the end, under the case's prefix; none: unchanged
        bool told;         // the bare hotkey "<prefix>bare" reported as refused (once)
    };
    const QList<Case> cases{
        {"a reload overtaken by a newer one: the stale list is not taken",
         [&](const QString& prefix) {
             launcher.reloadLinkShortcuts();
             store.setLinkShortcut(prefix + "bare", std::nullopt, std::nullopt, std::nullopt, LinkType::file);
             store.setLinkShortcut(prefix + "saved", std::nullopt, 41, ctrlAlt, LinkType::file);
             launcher.reloadLinkShortcuts();
         },
         true,
         {"raw", "saved"},
         false},
        {"a stop between the ask and the answer registers nothing",
         [&](const QString&) {
             launcher.reloadLinkShortcuts();
             launcher.stop();
         },
         false,
         {},
         false},
        {"a stop and a start between: the start's read counts",
         [&](const QString&) {
             launcher.reloadLinkShortcuts();
             launcher.stop();
             launcher.start();
         },
         true,
         {"raw"},
         true},
        {"a hotkey saved through the model reaches the monitor",
         [&](const QString& prefix) {
             DataManager::shared().updateLinkShortcut(prefix + "saved", std::nullopt, quint16(42), ctrlAlt,
                                                      LinkType::file);
         },
         true,
         {"raw", "saved"},
         true}, // the read after the save sees the bare row too
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        const QString prefix = QString("/case%1/").arg(i);
        if (!launcher.isRunning()) launcher.start();
        test::settle(store);
        // Written behind the store's back: only a read that runs from now on sees these.
        {
            test::RawDb raw(DatabaseManager::defaultPath());
            const QByteArray insert =
                "INSERT INTO link_shortcuts (link_path, key_code, flags, link_type) VALUES ";
            ASSERT_TRUE(raw.exec(insert + "('" + prefix.toUtf8() + "bare', 0, 0, 2)"));
            // Keys of their own: of two links with one combination only the first would be taken.
            ASSERT_TRUE(raw.exec(insert + "('" + prefix.toUtf8() + "raw', " + QByteArray::number(20 + i) +
                                 ", " + QByteArray::number(ctrlAlt) + ", 2)"));
        }
        const QStringList before = registered();
        notices.clear();
        {
            test::QueueHold hold(store);
            c.act(prefix);
            EXPECT_FALSE(hold.timedOut()) << "the interface thread waited for the store";
        }
        QStringList expected = before;
        if (c.running) {
            expected.clear();
            for (const QString& name : c.table)
                expected << prefix + name;
            for (const QString& path : before) // earlier cases' hotkeys stay registered
                if (!path.startsWith(prefix)) expected << path;
            expected.sort();
        }
        ASSERT_TRUE(test::waitUntil([&] {
            test::settle(store);
            return registered() == expected && monitor.isRegistered() == c.running;
        })) << registered().join(' ').toStdString();
        test::settle(store);
        EXPECT_EQ(registered(), expected);
        EXPECT_EQ(monitor.isRegistered(), c.running);
        EXPECT_EQ(notices.filter(prefix + "bare").size(), c.told ? 1 : 0) << notices.join('\n').toStdString();
        // A bare hotkey is kept out of later cases.
        store.setLinkShortcut(prefix + "bare", std::nullopt, std::nullopt, std::nullopt, LinkType::file);
    }
    launcher.stop();
    monitor.hooks().notify = savedNotify;
    DataManager::shared().waitForWorkers();
    SettingsStore::useFile({});
}
