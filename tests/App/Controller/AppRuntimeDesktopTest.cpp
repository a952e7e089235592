#include "App/Controller/AppRuntime.h"

#include "Focus/FocusStill.h"
#include "Input/InputEventManager.h"
#include "Platform/AppServices.h"
#include "Platform/CapabilityProbe.h"
#include "Platform/OverlayStacking.h"
#include "Platform/Sim/SimDesktopBundle.h"
#include "Platform/WindowSystem.h"
#include "Services/AppManager.h"
#include "Services/ThemeIcons.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace vl;

// The runtime takes the whole desktop as one bundle and every part of the app then talks
// to that desktop: here the simulated one, as the real one in the app.
TEST(AppRuntimeDesktop, OneBundleReachesEveryPartAndIsHandedBackAtTheEnd) {
    sim::SimDesktopBundle bundle;
    bundle.capabilities->set(Capabilities{true, false, true, true});
    {
        AppRuntime runtime;
        runtime.useDesktop(bundle.desktop());
        EXPECT_EQ(WindowSystem::shared(), bundle.windows);
        EXPECT_EQ(CapabilityProbe::shared().probe().missing(), QStringList{"xinput22"});
    }
    // The runtime hands the desktop back when it goes.
    EXPECT_NE(WindowSystem::shared(), bundle.windows);
}

namespace {

// Notes, when the new copy is started, whether this one still holds its input.
struct CheckingLauncher final : ProcessLauncher {
    std::function<bool()> inputHeld;
    std::optional<bool> heldAtStart;
    bool startDetached(const QString&, const QStringList&) override {
        heldAtStart = inputHeld();
        return true;
    }
};

} // namespace

namespace {
std::atomic_int iconLockTakes = 0;
void countIconLockTakes() {
    ++iconLockTakes;
}
} // namespace

// From the start, Qt's style looks its standard icons up under the icon worker's lock.
TEST(AppRuntimeDesktop, TheStyleLooksItsIconsUpUnderTheIconLock) {
    sim::SimDesktopBundle bundle;
    AppRuntime runtime;
    runtime.useDesktop(bundle.desktop());
    themeicons::setQtIconLockWatcher(&countIconLockTakes);
    QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    themeicons::setQtIconLockWatcher(nullptr);
    EXPECT_GE(iconLockTakes.load(), 1);
}

// The copy a relaunch starts grabs the same keys and button: this one lets go first.
TEST(AppRuntimeDesktop, ARelaunchDropsTheInputBeforeTheNewCopyStarts) {
    test::ScopedManualClock clock; // the quit that follows the relaunch never comes due
    sim::SimDesktopBundle bundle;
    auto launcher = std::make_shared<CheckingLauncher>();
    // The runtime's reference is what keeps the grab connection open on the real desktop.
    launcher->inputHeld = [&bundle] {
        return bundle.input->isRunning() || InputEventManager::shared().source() != nullptr ||
               bundle.input.use_count() > 1;
    };
    ProcessLauncher::setShared(launcher);
    AppManager::setTerminateHandler([] {});
    {
        AppRuntime runtime;
        runtime.useDesktop(bundle.desktop());
        auto listener = InputEventManager::shared().addKeyboardListener(
            {KeyboardEventType::keyDown}, [](EventType, const InputEvent& event) { return &event; });
        ASSERT_TRUE(bundle.input->isRunning());
        AppManager::restartWith("/opt/app/versions/2.0/bin/vantaloop", 0.3);
        EXPECT_EQ(launcher->heldAtStart, false);
    }
    ProcessLauncher::setShared(nullptr);
    AppManager::setTerminateHandler({});
    AppManager::setBeforeRelaunch({});
}

namespace {

// Reads the screen only once let go, and says on which thread it went.
struct HeldStacking final : OverlayStacking {
    std::promise<void> reading;
    std::shared_future<void> letGo;
    std::promise<std::thread::id>& gone;
    HeldStacking(std::shared_future<void> go, std::promise<std::thread::id>& goneOn)
        : letGo(std::move(go)), gone(goneOn) {}
    ~HeldStacking() override { gone.set_value(std::this_thread::get_id()); }
    bool placeBelow(WindowNumber, WindowNumber) override { return true; }
    Observation observeFrame(WindowNumber, std::function<void()>) override { return {}; }
    ScreenPixels grabScreen(const QRect&) override {
        reading.set_value();
        letGo.wait();
        return {};
    }
};

} // namespace

// An X connection closed on a worker thread takes its socket notifier down from the wrong
// thread: the app waits for the screen read under way before it lets the desktop go.
TEST(AppRuntimeDesktop, AScreenReadUnderWayAtTheEndLetsTheDesktopGoOnTheInterfaceThread) {
    sim::SimDesktopBundle bundle;
    std::promise<void> letGo;
    std::promise<std::thread::id> gone;
    auto goneOn = gone.get_future();
    auto stacking = std::make_shared<HeldStacking>(letGo.get_future().share(), gone);
    std::weak_ptr<HeldStacking> watched = stacking;
    auto reading = stacking->reading.get_future();
    QObject context;
    {
        std::jthread releaser; // joined after the runtime has gone
        AppRuntime runtime;
        auto desktop = bundle.desktop();
        desktop.overlayStacking = std::move(stacking);
        runtime.useDesktop(std::move(desktop));
        // A screen read on the still worker, holding the desktop's stacking as Focus's reads do.
        FocusStillWork::run(
            [held = OverlayStacking::shared()] { return toImage(held->grabScreen(QRect(0, 0, 8, 8))); },
            &context, [](const QImage&) {});
        reading.wait();
        // The read ends once it alone holds the desktop, or after a while if the app waits for it.
        releaser = std::jthread([&letGo, watched] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            while (watched.use_count() > 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            letGo.set_value();
        });
    }
    ASSERT_EQ(goneOn.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(goneOn.get(), std::this_thread::get_id());
}
