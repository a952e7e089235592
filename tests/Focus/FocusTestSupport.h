#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/Compositor.h"
#include "Focus/Focus.h"
#include "Focus/FocusManager.h"
#include "Focus/FocusMonitor.h"
#include "Focus/FocusOverlayWin.h"
#include "Focus/FocusStill.h"
#include "Platform/OverlayStacking.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimOverlayStacking.h"
#include "Store/DatabaseManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace vl::test {

// Runs what was queued on the main thread (and what that queues in turn).
inline void drainQueue() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Counts the posts of one notification.
class PostCounter {
public:
    explicit PostCounter(const QString& name)
        : observation_(NotificationCenter::shared().observe(name, [this](const QVariantMap&) { ++count; })) {}
    int count = 0;

private:
    Observation observation_;
};

// Focus on a simulated desktop: two screens side by side (the second to the right), a manual
// clock, a fresh settings file and store, overlay stacking that records where overlays stand,
// a compositor switch, and window-list reads, screen grabs and blur passes run in place.
class FocusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        desktop = std::make_shared<sim::SimDesktop>();
        desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
        desktop->addScreen({1440, 0, 1920, 1080}, {1440, 0, 1920, 1080});
        stacking = std::make_shared<sim::SimOverlayStacking>(*desktop);
        clock = std::make_shared<ManualClock>();
        WindowSystem::setShared(desktop);
        OverlayStacking::setShared(stacking);
        Clock::setShared(clock);
        Compositor::setProbe([this] { return compositor; });
        store = std::make_unique<DatabaseManager>(dir.filePath("store/Test.db"));
        FocusManager::shared().setStore(store.get());
        FocusMonitor::shared().setExecutor([](std::function<void()> work) { work(); });
        FocusStillWork::setExecutor([](std::function<void()> work) { work(); });
        Focus::writeDefaults();
        SettingsStore::shared().setValue("focus", true);
        drainQueue();
        FocusManager::shared().loadExcludedApps();
        drainQueue();
    }
    void TearDown() override {
        // A test's own executor may hold what has gone with the test's body.
        FocusStillWork::setExecutor([](std::function<void()> work) { work(); });
        FocusMonitor::shared().stop();
        SettingsStore::shared().setValue("focus", false);
        FocusOverlayWin::shared().closeAll();
        clock->advance(10);
        drainQueue();
        FocusMonitor::shared().setExecutor({});
        FocusStillWork::setExecutor({});
        FocusManager::shared().setStore(nullptr);
        store.reset();
        Compositor::setProbe({});
        Clock::setShared(nullptr);
        OverlayStacking::setShared(nullptr);
        WindowSystem::setShared(nullptr);
        SettingsStore::useFile({});
    }

    void addApp(std::int32_t pid, const QString& id, const QString& name) {
        desktop->addApp({pid, id, name, "/usr/bin/" + name.toLower(), RunningApp::Policy::Regular});
    }
    WindowNumber addWindow(std::int32_t pid, const QString& title, const QRectF& frame,
                           WindowType type = WindowType::Normal) {
        sim::SimWindow w;
        w.pid = pid;
        w.title = title;
        w.frame = frame;
        w.type = type;
        const WindowNumber id = desktop->addWindow(w);
        desktop->focus(id);
        return id;
    }
    void advance(double seconds) {
        clock->advance(seconds);
        drainQueue();
    }
    static FocusOverlayWin& overlay() { return FocusOverlayWin::shared(); }

    QTemporaryDir dir;
    std::shared_ptr<sim::SimDesktop> desktop;
    std::shared_ptr<sim::SimOverlayStacking> stacking;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<DatabaseManager> store;
    bool compositor = true;
};

} // namespace vl::test
