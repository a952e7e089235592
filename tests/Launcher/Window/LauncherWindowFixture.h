#pragma once

#include "Components/Compositor.h"
#include "Input/InputEventManager.h"
#include "Launcher/Data/LauncherDataFixture.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Window/LauncherView.h"
#include "Launcher/Window/LauncherWin.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimInput.h"

namespace vl::test {

// The launcher window on the simulated desktop: a main screen and a second screen offset above
// and to the right, the simulated keyboard and mouse as the shared input tap, no compositor (the
// window shows and hides at once), and the window showing the fixture's model and store.
class LauncherWindowFixture : public LauncherDataFixture {
protected:
    void SetUp() override {
        LauncherDataFixture::SetUp();
        registerLauncherDefaults(SettingsStore::shared());
        desktop->addScreen({0, 0, 1920, 1080}, {0, 30, 1920, 1050});
        desktop->addScreen({1920, -300, 1280, 1024}, {1920, -300, 1280, 984});
        desktop->setPointer({400, 400});
        WindowSystem::setShared(desktop);
        InputEventManager::shared().setSource(input);
        Compositor::setProbe([] { return false; });
        LauncherWin::shared().useModel(model.get(), store);
    }

    void TearDown() override {
        LauncherWin::shared().close();
        pump();
        // The torn-down window and its views go before the model they show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LauncherWin::shared().useModel(nullptr, nullptr);
        model->setLauncherMode(LauncherMode::launcher);
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        WindowSystem::setShared(nullptr);
        Compositor::setProbe({});
        LauncherDataFixture::TearDown();
    }

    // Runs the queued main-thread work, moving the clock past short timers too.
    void pump(int rounds = 4) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            clock->advance(0.11);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    LauncherWin& win() { return LauncherWin::shared(); }

    // Shows the launcher in a mode and lets it finish appearing.
    void showUp(LauncherMode mode) {
        win().show(mode, false);
        pump();
        ASSERT_TRUE(win().isShown());
    }

    QRect frame() const { return LauncherWin::shared().window()->geometry(); }

    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>();
    std::shared_ptr<sim::SimInput> input = std::make_shared<sim::SimInput>();
};

} // namespace vl::test
