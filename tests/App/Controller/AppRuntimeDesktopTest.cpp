#include "App/Controller/AppRuntime.h"

#include "Input/InputEventManager.h"
#include "Platform/AppServices.h"
#include "Platform/CapabilityProbe.h"
#include "Platform/Sim/SimDesktopBundle.h"
#include "Platform/WindowSystem.h"
#include "Services/AppManager.h"
#include "Services/ThemeIcons.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include <atomic>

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
