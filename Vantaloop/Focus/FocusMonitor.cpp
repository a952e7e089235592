#include "Focus/FocusMonitor.h"

#include "Base/Clock.h"
#include "Base/DesktopWorkers.h"
#include "Base/MainQueue.h"
#include "Components/Compositor.h"
#include "Focus/FocusManager.h"
#include "Focus/FocusOverlayWin.h"
#include "Input/Windows/WindowActivator.h"
#include "Platform/OverlayStacking.h"
#include "Platform/WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>

#include <map>
#include <mutex>

namespace vl {

// One run from start to stop; results of reads from an earlier run are dropped with it.
struct FocusMonitor::Run {
    QObject context; // deliveries to the main thread are skipped once it is gone
    Observation desktopChanges;
    Observation frontFrame;
    Observation screenChanges;
    TimerHandle safetyNet;
    TimerHandle settle;
    TimerHandle workspaceSettle;
    bool settlingWorkspace = false; // reads wait while the new workspace draws itself
    int workspaceSwitches = 0;      // a read begun before the latest switch shows the old workspace
    bool reading = false;
    std::vector<QMetaObject::Connection> screenSignals;
    bool readAgain = false;
    std::optional<std::int32_t> activePid;
    std::vector<ScreenRect> screens;
    // Bundle identifiers per process, including the absence of one; used by reads only. Held
    // apart from the run: a read on the worker never holds the run itself, whose observations and
    // timers must end on the main thread.
    struct BundleIds {
        std::mutex mutex;
        std::map<std::int32_t, std::optional<QString>> ids;
    };
    std::shared_ptr<BundleIds> bundleIds = std::make_shared<BundleIds>();

    ~Run() {
        for (auto& connection : screenSignals)
            QObject::disconnect(connection);
    }
};

// What one read found.
struct FocusMonitor::Read {
    bool ok = false;
    std::vector<WindowData> list;
    std::optional<bool> frontStandard;
    WindowNumber anchor = 0; // the window the overlay stands directly below
    std::optional<std::int32_t> activePid;
    std::optional<QString> activeBundleId;
    std::vector<ScreenRect> screens;
    int workspaceSwitches = 0; // as counted when the read began
};

namespace {

QThreadPool& readPool() {
    static QThreadPool& pool = desktopworkers::newSerialPool(); // one read at a time, in order
    return pool;
}

FocusMonitor::Executor defaultExecutor() {
    return [](std::function<void()> work) { readPool().start(std::move(work)); };
}

} // namespace

FocusMonitor::FocusMonitor() : executor_(defaultExecutor()) {}

FocusMonitor::~FocusMonitor() = default;

FocusMonitor& FocusMonitor::shared() {
    static FocusMonitor instance;
    return instance;
}

void FocusMonitor::setSlidWindowsProvider(SlidWindowsProvider provider) {
    slidWindows_ = std::move(provider);
}

void FocusMonitor::setExecutor(Executor executor) {
    executor_ = executor ? std::move(executor) : defaultExecutor();
}

void FocusMonitor::start() {
    FeatureMonitor::start();
    FocusManager::shared(); // loads the exclusion list on first use
    state_ = {};
    completedReads_ = 0;
    run_ = std::make_shared<Run>();
    auto* run = run_.get();
    run->desktopChanges = WindowSystem::shared()->observeChanges([this] { refresh(); });
    run->safetyNet = Clock::shared().repeating(safetyNetInterval, [this] { refresh(); });
    run->screenChanges = OverlayStacking::shared()->observeScreenChanges(
        [this](const ScreenChange& change) { handleScreenChange(change); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto watchScreen = [this, run](QScreen* screen) {
            run->screenSignals.push_back(
                QObject::connect(screen, &QScreen::geometryChanged, &run->context, [this] { refresh(); }));
        };
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
        run->screenSignals.push_back(QObject::connect(app, &QGuiApplication::screenAdded, &run->context,
                                                      [this, watchScreen](QScreen* screen) {
                                                          watchScreen(screen);
                                                          refresh();
                                                      }));
        run->screenSignals.push_back(
            QObject::connect(app, &QGuiApplication::screenRemoved, &run->context, [this] { refresh(); }));
    }
    refresh();
}

void FocusMonitor::stop() {
    FeatureMonitor::stop();
    run_.reset();
    state_ = {};
    MainQueue::async([] { FocusOverlayWin::shared().closeAll(); });
}

void FocusMonitor::handleScreenChange(const ScreenChange& change) {
    if (!run_) return;
    if (!change.workspace) {
        FocusOverlayWin::shared().screenChanged(change);
        return;
    }
    // Nothing of the old workspace may stand over the new front window, not for one frame: the
    // overlay goes at once and comes back behind the new front window, over a fresh picture.
    FocusOverlayWin::shared().hideAtOnce();
    ++run_->workspaceSwitches;
    state_.lastAboveWindow.reset();
    state_.lastWids.reset();
    run_->frontFrame.reset();
    run_->settlingWorkspace = true;
    run_->workspaceSettle = Clock::shared().singleShot(workspaceSettleDelay, [this] {
        run_->settlingWorkspace = false;
        refresh();
    });
}

void FocusMonitor::refresh() {
    if (!run_) return;
    if (run_->settlingWorkspace) return; // read when it ends
    if (run_->reading) {
        run_->readAgain = true;
        return;
    }
    run_->reading = true;

    // Everything the read needs from the main thread is copied here.
    FocusFilterContext context;
    auto system = WindowSystem::shared();
    context.ownPid = system->ownPid();
    if (const WindowNumber overlay = FocusOverlayWin::shared().overlayWindowNumber())
        context.overlayIds.insert(overlay);
    if (slidWindows_)
        for (const SlidWindow& slid : slidWindows_())
            context.slid[slidWindowKey(slid.pid, slid.wid)] = slid;
    std::weak_ptr<Run> weakRun = run_;
    context.bundleIdOf = [bundles = run_->bundleIds, system](std::int32_t pid) -> std::optional<QString> {
        {
            std::lock_guard lock(bundles->mutex);
            auto found = bundles->ids.find(pid);
            if (found != bundles->ids.end()) return found->second;
        }
        const auto app = system->application(pid);
        std::optional<QString> id = app ? app->bundleIdentifier : std::nullopt;
        std::lock_guard lock(bundles->mutex);
        bundles->ids[pid] = id;
        return id;
    };

    QPointer<QObject> target(&run_->context);
    const int switches = run_->workspaceSwitches;
    executor_([this, system, context = std::move(context), target, weakRun, switches] {
        auto read = std::make_shared<Read>();
        read->workspaceSwitches = switches;
        const auto list = system->windowList(WindowSystem::ListScope::OnScreen);
        read->ok = list.has_value();
        // A window of the list as this read found it, else read on its own.
        const auto windowInfo = [&list, &system](WindowNumber number) -> std::optional<WindowInfo> {
            if (list)
                for (const WindowInfo& info : *list)
                    if (info.number == number) return info;
            return system->window(number);
        };
        if (list) {
            read->list = filterWindowList(*list, context);
            if (!read->list.empty()) {
                read->anchor = stackingAnchor(*list, read->list.front().wid);
                const auto info = windowInfo(read->list.front().wid);
                if (info) read->frontStandard = info->type == WindowType::Normal && !info->minimized;
            }
        }
        if (const WindowNumber active = system->activeWindow()) {
            if (const auto info = windowInfo(active); info && info->pid) {
                read->activePid = info->pid;
                read->activeBundleId = context.bundleIdOf(*info->pid);
            }
        }
        read->screens = system->screens();
        MainQueue::runOnMain([this, target, read, weakRun] {
            if (!target || !weakRun.lock()) return; // stopped meanwhile
            handleRead(*read);
        });
    });
}

void FocusMonitor::handleRead(const Read& read) {
    // Putting an opaque overlay up copies the screen once the window system has taken our own
    // requests, which turns the event loop: a Focus toggle waiting there stops this run (or starts
    // another) under this call. The run is held here, and once it is no longer the current one
    // nothing more is done with it.
    const std::shared_ptr<Run> run = run_;
    const auto stoppedMeanwhile = [this, &run] { return run_ != run; };
    run_->reading = false;
    if (read.workspaceSwitches != run_->workspaceSwitches) {
        // Read on the workspace left since: it would bring that workspace's overlay back.
        if (std::exchange(run_->readAgain, false)) refresh();
        return;
    }
    ++completedReads_;
    if (read.ok) {
        handleActiveApplication(read);
        auto& overlay = FocusOverlayWin::shared();
        if (!read.list.empty()) overlay.setAnchor(read.list.front().wid, read.anchor);
        // New screens, or a compositor that came or went: build the overlay anew.
        const bool screensChanged = !run_->screens.empty() && run_->screens != read.screens;
        run_->screens = read.screens;
        const bool compositorChanged = overlay.isShowing() && overlay.showsStill() == Compositor::isRunning();
        if ((screensChanged || compositorChanged) && overlay.isShowing() && state_.lastAboveWindow) {
            overlay.hide();
            overlay.show(*state_.lastAboveWindow, read.list);
            if (stoppedMeanwhile()) return;
        }

        std::optional<WindowData> front;
        if (!read.list.empty()) front = read.list.front();
        const bool excluded = front && FocusManager::shared().isExcluded(front->bundleIdentifier);
        switch (decideFocus(state_, front, read.list, read.frontStandard, excluded)) {
        case FocusAction::hide:
            run_->frontFrame.reset();
            overlay.hide();
            break;
        case FocusAction::show:
            // Stacked directly below the window, the overlay leaves it in front; only where that
            // failed is the window raised above it (never when placed: a raise from a read that
            // is already old would take the front from a window the user chose meanwhile).
            if (!overlay.show(*front, read.list)) bringForward(*front);
            if (stoppedMeanwhile()) return;
            watchFrontFrame(*front);
            break;
        case FocusAction::follow:
            overlay.follow(*front, read.list); // moved to another screen: a new overlay, as above
            if (stoppedMeanwhile()) return;
            break;
        case FocusAction::none:
            break;
        }
    }
    if (std::exchange(run_->readAgain, false)) refresh();
}

void FocusMonitor::handleActiveApplication(const Read& read) {
    if (read.activePid == run_->activePid) return;
    run_->activePid = read.activePid;
    if (!read.activePid) return;
    if (FocusManager::shared().isExcluded(read.activeBundleId)) {
        if (state_.paused) return;
        state_.paused = true;
        state_.lastAboveWindow.reset();
        state_.lastWids.reset();
        run_->frontFrame.reset();
        FocusOverlayWin::shared().hide();
    } else {
        state_.paused = false;
    }
}

void FocusMonitor::bringForward(const WindowData& window) {
    // Only this one window is raised, so it alone comes above the new overlay.
    if (!WindowSystem::shared()->application(window.pid)) {
        WindowActivator::activate(window.wid, window.pid);
        return;
    }
    WindowActivator::raiseWindow(window.wid);
}

void FocusMonitor::watchFrontFrame(const WindowData& window) {
    std::weak_ptr<Run> weakRun = run_;
    run_->frontFrame = OverlayStacking::shared()->observeFrame(window.wid, [this, weakRun] {
        auto run = weakRun.lock();
        if (!run) return;
        run->settle = Clock::shared().singleShot(moveSettleDelay, [this] { refresh(); });
    });
}

} // namespace vl
