// Cost of one pointer move with 10 windows parked at their edges (each with its pad), and how many reads of
// the window system each move makes: one per slid window, no more (the desktop announces neither a window
// dragged out by its strip nor one minimized behind others, so each move reads each slid window once). On the
// simulated desktop: the X round trips of those reads are left out.
#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimOverlayStacking.h"
#include "Slide/SlideMonitor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vl;

namespace {

// Forwards to the simulated desktop and counts every read.
class CountingWindows final : public WindowSystem {
public:
    explicit CountingWindows(std::shared_ptr<sim::SimDesktop> inner) : inner_(std::move(inner)) {}
    int reads = 0;

    std::optional<std::vector<WindowInfo>> windowList(ListScope scope) override {
        ++reads;
        return inner_->windowList(scope);
    }
    std::optional<std::vector<WindowNumber>> applicationWindows(std::int32_t pid) override {
        ++reads;
        return inner_->applicationWindows(pid);
    }
    std::optional<WindowInfo> window(WindowNumber number) override {
        ++reads;
        return inner_->window(number);
    }
    std::vector<RunningApp> runningApplications() override { return inner_->runningApplications(); }
    std::optional<RunningApp> application(std::int32_t pid) override { return inner_->application(pid); }
    WindowNumber activeWindow() override { return inner_->activeWindow(); }
    std::int32_t ownPid() const override { return inner_->ownPid(); }
    bool activateApplication(std::int32_t pid) override { return inner_->activateApplication(pid); }
    bool raiseWindow(WindowNumber n) override { return inner_->raiseWindow(n); }
    bool setMinimized(WindowNumber n, bool m) override { return inner_->setMinimized(n, m); }
    bool setFrame(WindowNumber n, const QRectF& f) override { return inner_->setFrame(n, f); }
    bool setFullScreen(WindowNumber n, bool f) override { return inner_->setFullScreen(n, f); }
    bool pressCloseButton(WindowNumber n) override { return inner_->pressCloseButton(n); }
    bool requestQuit(std::int32_t pid) override { return inner_->requestQuit(pid); }
    bool postCloseShortcut(WindowNumber n) override { return inner_->postCloseShortcut(n); }
    bool postNewWindowShortcut(WindowNumber n) override { return inner_->postNewWindowShortcut(n); }
    QPointF pointerLocation() override { return inner_->pointerLocation(); }
    std::vector<ScreenRect> screens() override { return inner_->screens(); }
    Observation observeChanges(std::function<void()> handler) override {
        return inner_->observeChanges(std::move(handler));
    }

private:
    std::shared_ptr<sim::SimDesktop> inner_;
};

void drain() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void BM_SlidePointerMoveTenHiddenWindows(benchmark::State& state) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    auto desktop = std::make_shared<sim::SimDesktop>();
    auto windows = std::make_shared<CountingWindows>(desktop);
    auto clock = std::make_shared<ManualClock>();
    // The parked windows get their pads, as on a desktop that can make them.
    auto stacking = std::make_shared<sim::SimOverlayStacking>(*desktop);
    WindowSystem::setShared(windows);
    OverlayStacking::setShared(stacking);
    Clock::setShared(clock);
    desktop->addScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1050});
    desktop->addApp({100, "org.example.Editor", "Editor", "/usr/bin/editor", RunningApp::Policy::Regular});
    {
        SlideMonitor monitor;
        monitor.setRecordPath({});
        monitor.setToastSink([](const QString&, double) {});
        for (int i = 0; i < 10; ++i) {
            sim::SimWindow w;
            w.pid = 100;
            w.frame = i % 2 ? QRectF(1420, 20 + i * 100, 500, 90) : QRectF(0, 20 + i * 100, 500, 90);
            desktop->addWindow(w);
            clock->advance(1.0); // past the window-list cache
            monitor.slideWindow(*WindowFind::windowAt(w.frame.center()));
        }
        monitor.handleMouseMove({960, 540});
        for (int i = 0; i < 20; ++i) {
            clock->advance(0.1);
            drain();
        }
        int hidden = 0;
        for (const auto& record : monitor.hiddenWindows())
            hidden += desktop->find(record->windowData.wid)->frame == record->hideBounds;
        if (hidden != 10) state.SkipWithError("the windows did not all reach their edges");
        if (stacking->pads().size() != 10) state.SkipWithError("the parked windows have no pads");
        windows->reads = 0;
        double x = 700;
        for (auto _ : state) {
            x = x > 1200 ? 700 : x + 1;
            monitor.handleMouseMove({x, 540});
        }
        state.counters["reads/move"] = benchmark::Counter(double(windows->reads) / double(state.iterations()),
                                                          benchmark::Counter::kDefaults);
        monitor.stop();
    }
    OverlayStacking::setShared(nullptr);
    WindowSystem::setShared(nullptr);
    Clock::setShared(nullptr);
    SettingsStore::useFile({});
}
BENCHMARK(BM_SlidePointerMoveTenHiddenWindows);

} // namespace
