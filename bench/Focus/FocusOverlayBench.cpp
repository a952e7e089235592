// Focus on the real desktop: the time from a front-window change to the overlay standing behind
// the new front window, with a compositor and without (where the screen is read once per change,
// and the new picture's frame is timed too), each also after the overlay has come to rest; the
// longest wait of the interface thread after Focus comes up; the reads Focus makes per minute
// while nothing changes; this process's CPU while the moving gradient shows, and while a
// background window is busy drawing behind an opaque overlay; how long the still worker stays
// busy after a sweep of the opacity slider.
// Skipped without an X display; run through scripts/with-desktop.sh.
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/Compositor.h"
#include "Focus/Focus.h"
#include "Focus/FocusManager.h"
#include "Focus/FocusMonitor.h"
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWin.h"
#include "Focus/FocusOverlayWindow.h"
#include "Focus/FocusStill.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/X11/Compositor.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Store/DatabaseManager.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vl;

namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// Two xterms, Focus running on the real desktop, optionally with a compositor.
class Desktop {
public:
    explicit Desktop(bool compositor) {
        if (compositor) {
            compositor_.start("xcompmgr", {"-n"});
            compositor_.waitForStarted(3000);
        }
        SettingsStore::useFile(dir_.filePath("defaults.json"));
        store_ = std::make_unique<DatabaseManager>(dir_.filePath("store/Bench.db"));
        FocusManager::shared().setStore(store_.get());
        system_ = x11::X11WindowSystem::open();
        stacking_ = x11::X11OverlayStacking::open();
        if (!system_ || !stacking_) return;
        WindowSystem::setShared(system_);
        OverlayStacking::setShared(stacking_);
        Compositor::setProbe(x11::makeCompositorProbe());
        waitFor([compositor] { return Compositor::isRunning() == compositor; }, 5000);
        Focus::writeDefaults();
        SettingsStore::shared().setValue("focus", true);
        for (int i = 0; i < 2; ++i) {
            auto xterm = std::make_unique<QProcess>();
            // Titles of their own, so windows of an earlier run still closing are not taken.
            const QString title = QStringLiteral("focus-bench-%1-%2").arg(compositor ? "c" : "p").arg(i);
            xterm->start("xterm", {"-T", title, "-geometry", QStringLiteral("60x16+%1+150").arg(80 + 620 * i),
                                   "-e", "sleep", "600"});
            xterms_.push_back(std::move(xterm));
            waitFor(
                [&] {
                    for (const auto& d : WindowFind::allWindows(false, true))
                        if (d.title == title) {
                            windows_.push_back(d.wid);
                            return true;
                        }
                    return false;
                },
                5000);
        }
        FocusMonitor::shared().start();
        ok_ = windows_.size() == 2;
    }
    ~Desktop() {
        FocusMonitor::shared().stop();
        waitFor([] { return FocusOverlayWin::shared().fadingOutWindowsCount() == 0; }, 3000);
        // Pictures still being read hold the stacking's connection, which must end on this
        // thread: they are done before the connections are let go.
        bool drained = false;
        QObject context;
        FocusStillWork::run([] { return QImage(); }, &context, [&drained](QImage) { drained = true; });
        waitFor([&drained] { return drained; }, 10000);
        for (auto& xterm : xterms_) {
            xterm->kill();
            xterm->waitForFinished(2000);
        }
        Compositor::setProbe({});
        OverlayStacking::setShared(nullptr);
        WindowSystem::setShared(nullptr);
        FocusManager::shared().setStore(nullptr);
        store_.reset();
        SettingsStore::useFile({});
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.terminate();
            compositor_.waitForFinished(3000);
        }
    }
    bool ok() const { return ok_; }
    qint64 compositorPid() const { return compositor_.processId(); }
    WindowNumber window(int i) const { return windows_[std::size_t(i)]; }
    WindowSystem& system() { return *system_; }
    static WindowNumber covered() {
        const auto above = FocusMonitor::shared().state().lastAboveWindow;
        return above ? above->wid : 0;
    }

private:
    QTemporaryDir dir_;
    QProcess compositor_;
    std::unique_ptr<DatabaseManager> store_;
    std::shared_ptr<x11::X11WindowSystem> system_;
    std::shared_ptr<x11::X11OverlayStacking> stacking_;
    std::vector<std::unique_ptr<QProcess>> xterms_;
    std::vector<WindowNumber> windows_;
    bool ok_ = false;
};

// Median and 95th percentile of the iterations, in milliseconds.
void reportSpread(benchmark::State& state, std::vector<double> samples, const std::string& prefix = {}) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
    };
    state.counters[prefix + "median_ms"] = at(0.5);
    state.counters[prefix + "p95_ms"] = at(0.95);
}

// The same once the first changes have built the windows that rapid changes keep busy.
void reportSteadySpread(benchmark::State& state, const std::vector<double>& samples, std::size_t skip) {
    if (samples.size() <= skip) return;
    std::vector<double> later(samples.begin() + std::ptrdiff_t(skip), samples.end());
    std::sort(later.begin(), later.end());
    state.counters["steady_median_ms"] = later[later.size() / 2];
    state.counters["steady_p95_ms"] =
        later[std::min(later.size() - 1, std::size_t(0.95 * double(later.size())))];
    state.counters["first_max_ms"] =
        *std::max_element(samples.begin(), samples.begin() + std::ptrdiff_t(skip));
}

// The desktop with two xterms and Focus on, with or without a compositor; none (the benchmark
// skipped) without a display or when it cannot be set up.
std::unique_ptr<Desktop> openDesktop(benchmark::State& state, bool compositor) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return nullptr;
    }
    auto desktop = std::make_unique<Desktop>(compositor);
    if (!desktop->ok()) {
        state.SkipWithError("no desktop with two xterms");
        return nullptr;
    }
    return desktop;
}

// Raises the other xterm and waits until the overlay stands behind it: the milliseconds that took
// (also the iteration's time), none when it never did. The cross-fade's end is waited for
// outside the timing; so is, given `pictureMs`, the new picture's frame on an opaque overlay
// (the screen read and put into the picture, the frame drawn), whose time from the raise goes there.
std::optional<double> changeFront(benchmark::State& state, Desktop& desktop, int& next,
                                  std::vector<double>* pictureMs = nullptr) {
    const WindowNumber target = desktop.window(next);
    next = 1 - next;
    const auto start = std::chrono::steady_clock::now();
    desktop.system().raiseWindow(target);
    const bool covered = waitFor([&] { return Desktop::covered() == target; }, 3000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!covered) {
        state.SkipWithError("the overlay did not follow");
        return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.SetIterationTime(seconds);
    state.PauseTiming();
    if (pictureMs) {
        const auto drawn = [] {
            const FocusOverlayWindow* shown = FocusOverlayWin::shared().currentWindow();
            return FocusStillWork::pendingJobs() == 0 && shown && shown->view()->isUpToDate();
        };
        if (waitFor(drawn, 5000))
            pictureMs->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    waitFor([] { return !FocusOverlayWin::shared().nextWindow(); }, 3000); // the cross-fade ends
    state.ResumeTiming();
    return seconds * 1000;
}

void BM_FrontWindowChangeToOverlay(benchmark::State& state) {
    const auto opened = openDesktop(state, state.range(0) != 0);
    if (!opened) return;
    Desktop& desktop = *opened;
    // Focus has just started: the first overlay fades in and the windows for the cross-fades
    // are made ready while nothing changes, as when a user turns Focus on and then works.
    waitFor([] { return Desktop::covered() != 0; }, 5000);
    waitFor([] { return false; }, 1500);
    int next = Desktop::covered() == desktop.window(0) ? 1 : 0;
    std::vector<double> samples, pictures;
    for (auto _ : state) {
        const auto ms = changeFront(state, desktop, next, state.range(0) != 0 ? nullptr : &pictures);
        if (!ms) break;
        samples.push_back(*ms);
    }
    reportSteadySpread(state, samples, 5);
    reportSpread(state, std::move(samples));
    reportSpread(state, std::move(pictures), "picture_");
}
BENCHMARK(BM_FrontWindowChangeToOverlay)
    ->ArgName("compositor")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// Each change once the front window has stayed long enough for the overlay to rest: with a
// compositor, the window kept ready for a cross-fade has gone and the change builds its window
// anew; without one, the screen's picture waits packed and the change inflates it on the worker.
void BM_FrontWindowChangeAfterRest(benchmark::State& state) {
    const bool compositor = state.range(0) != 0;
    const auto opened = openDesktop(state, compositor);
    if (!opened) return;
    Desktop& desktop = *opened;
    waitFor([] { return Desktop::covered() != 0; }, 5000);
    int next = Desktop::covered() == desktop.window(0) ? 1 : 0;
    const auto rested = [compositor] {
        if (compositor) return FocusOverlayWin::shared().spareWindowsCount() == 0;
        const FocusOverlayWindow* shown = FocusOverlayWin::shared().currentWindow();
        return shown && shown->view()->stillIsPacked() && FocusStillWork::pendingJobs() == 0;
    };
    const double restSeconds = compositor ? FocusOverlayWin::spareKeep : FocusOverlayView::restDelay;
    std::vector<double> samples, pictures;
    for (auto _ : state) {
        state.PauseTiming();
        const bool atRest = waitFor(rested, int(restSeconds * 1000) + 5000);
        state.ResumeTiming();
        if (!atRest) {
            state.SkipWithError("the overlay did not come to rest");
            break;
        }
        const auto ms = changeFront(state, desktop, next, compositor ? nullptr : &pictures);
        if (!ms) break;
        samples.push_back(*ms);
    }
    reportSpread(state, std::move(samples));
    reportSpread(state, std::move(pictures), "picture_");
}
BENCHMARK(BM_FrontWindowChangeAfterRest)
    ->ArgName("compositor")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// Without a compositor: the longest time the interface thread gives no answer in the second after
// Focus comes up (the overlay with its plain dim, the screen's picture and its blur, the first
// reads of background windows), which is how long a click on the tray icon made then waits before
// the app sees it. Each round starts Focus afresh, so the overlay window is new, as when the user
// turns Focus on. Left out: the X server's and the window manager's share of the wait.
void BM_InterfaceStallAfterFocusOn(benchmark::State& state) {
    const auto opened = openDesktop(state, false);
    if (!opened) return;
    waitFor([] { return Desktop::covered() != 0; }, 5000);
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        FocusMonitor::shared().stop();
        waitFor([] { return !FocusOverlayWin::shared().currentWindow(); }, 3000);
        waitFor([] { return false; }, 500); // the screen settles without the overlay
        state.ResumeTiming();
        FocusMonitor::shared().start();
        // A timer asking every millisecond: the longest gap between its answers is the stall.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
            if (now >= 1'000'000'000) loop.quit();
        });
        tick.start(1);
        loop.exec();
        const double seconds = double(longest) / 1e9;
        samples.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    reportSpread(state, samples);
    if (!samples.empty()) state.counters["max_ms"] = *std::max_element(samples.begin(), samples.end());
}
BENCHMARK(BM_InterfaceStallAfterFocusOn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleReadsPerMinute(benchmark::State& state) {
    const auto opened = openDesktop(state, false);
    if (!opened) return;
    waitFor([] { return Desktop::covered() != 0; }, 3000);
    waitFor([] { return false; }, 500); // settle
    double perMinute = 0;
    for (auto _ : state) {
        const int before = FocusMonitor::shared().completedReads();
        waitFor([] { return false; }, 3000);
        perMinute = (FocusMonitor::shared().completedReads() - before) * 20.0;
    }
    state.counters["reads_per_minute"] = perMinute;
}
BENCHMARK(BM_IdleReadsPerMinute)->Iterations(1)->Unit(benchmark::kSecond);

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds another process has used so far (0 when it cannot be read).
double otherCpuSeconds(qint64 pid) {
    if (pid <= 0) return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which ends at the last ')': utime and stime are 14 and 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// How often this process's threads have gone to sleep and been woken since they started (their
// voluntary context switches): what a still desktop costs beyond the work itself, and, unlike
// the CPU time, hardly changed by how busy the machine is.
double processWakeups() {
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")) total += line.mid(24).trimmed().toDouble();
    }
    return total;
}

// The X server's process, as the kernel tells for our socket to it.
qint64 xServerPid() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    qint64 pid = 0;
    if (c && !xcb_connection_has_error(c)) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(xcb_get_file_descriptor(c), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0)
            pid = peer.pid;
    }
    if (c) xcb_disconnect(c);
    return pid;
}

// This process's CPU and the X server's (read from /proc) over 20 s while the overlay shows the
// moving gradient, with the event loop running as in the app (the overlay's own painting and
// flushing included), and the same figures over 20 s with Focus turned off on the same desktop:
// the difference is what the motion costs. The compositor's CPU is reported beside them. The X
// server's figures include what the two xterms and the desktop's own panels cost.
void BM_MovingGradientCpu(benchmark::State& state) {
    const auto opened = openDesktop(state, state.range(0) != 0);
    if (!opened) return;
    Desktop& desktop = *opened;
    SettingsStore::shared().setValue("focusColor", "DynamicGradient");
    NotificationCenter::shared().post("FocusConfigChanged");
    waitFor([] { return Desktop::covered() != 0; }, 5000);
    waitFor([] { return false; }, 1500); // fades in
    const qint64 server = xServerPid();
    struct Figures {
        double app = 0, server = 0, compositor = 0, wakeups = 0;
    };
    const auto measure = [&] {
        const double before = processCpuSeconds();
        const double wakeupsBefore = processWakeups();
        const double serverBefore = otherCpuSeconds(server);
        const double compositorBefore = otherCpuSeconds(desktop.compositorPid());
        const auto start = std::chrono::steady_clock::now();
        // The app's own event loop, which sleeps while nothing is due (a polling wait would
        // count its own spinning).
        QEventLoop loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return Figures{100.0 * (processCpuSeconds() - before) / wall,
                       100.0 * (otherCpuSeconds(server) - serverBefore) / wall,
                       100.0 * (otherCpuSeconds(desktop.compositorPid()) - compositorBefore) / wall,
                       (processWakeups() - wakeupsBefore) / wall};
    };
    Figures on, off;
    for (auto _ : state) {
        on = measure();
        SettingsStore::shared().setValue("focus", false);
        NotificationCenter::shared().post("FocusConfigChanged");
        waitFor([] { return FocusOverlayWin::shared().fadingOutWindowsCount() == 0; }, 3000);
        waitFor([] { return false; }, 1500); // faded out
        off = measure();
    }
    state.counters["cpu_percent_of_one_core"] = on.app;
    state.counters["wakeups_per_second"] = on.wakeups;
    state.counters["x_server_cpu_percent"] = on.server;
    state.counters["compositor_cpu_percent"] = on.compositor;
    state.counters["focus_off_cpu_percent"] = off.app;
    state.counters["focus_off_x_server_cpu_percent"] = off.server;
    state.counters["focus_off_compositor_cpu_percent"] = off.compositor;
}
BENCHMARK(BM_MovingGradientCpu)
    ->ArgName("compositor")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The opacity slider swept over 60 steps, 16 ms apart, as a drag writes each step (the setting
// and the configuration notice the slider sends), with the moving gradient and a compositor:
// how long after the release the still worker, which Focus's frames and screen reads share, has
// ended its last job (the frames the sweep's last look asks for included), and the longest time
// between two steps (each look's moving frame is set up on the interface thread). Left out: the
// slider widget's own painting.
void BM_OpacitySweepWorkerIdle(benchmark::State& state) {
    const auto opened = openDesktop(state, true);
    if (!opened) return;
    SettingsStore::shared().setValue("focusColor", "DynamicGradient");
    SettingsStore::shared().setValue("focusOpacity", 0.2);
    NotificationCenter::shared().post("FocusConfigChanged");
    waitFor([] { return Desktop::covered() != 0; }, 5000);
    waitFor([] { return false; }, 1500); // fades in
    double idleAfter = 0;                // the longest of the iterations
    double longestStep = 0;              // between two steps of a sweep, in milliseconds
    int iteration = 0;
    for (auto _ : state) {
        // Each sweep ends on a look not drawn before (none is kept from an earlier sweep).
        const double start = 0.2 + 0.001 * ++iteration;
        auto stepAt = std::chrono::steady_clock::now();
        for (int step = 1; step <= 60; ++step) {
            const auto now = std::chrono::steady_clock::now();
            if (step > 1)
                longestStep =
                    std::max(longestStep, std::chrono::duration<double, std::milli>(now - stepAt).count());
            stepAt = now;
            SettingsStore::shared().setValue("focusOpacity", start + step * 0.01);
            NotificationCenter::shared().post("FocusConfigChanged");
            QEventLoop loop;
            QTimer::singleShot(16, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Released. The worker is idle once no job is left, including the ones that the answers
        // of earlier jobs ask for on the interface thread: none for a good while.
        const auto released = std::chrono::steady_clock::now();
        auto quietSince = std::chrono::steady_clock::now();
        waitFor(
            [&quietSince] {
                const auto now = std::chrono::steady_clock::now();
                if (FocusStillWork::pendingJobs() > 0) quietSince = now;
                return now - quietSince > std::chrono::milliseconds(500);
            },
            60000);
        const auto idleAt = std::max(FocusStillWork::lastIdle(), released);
        idleAfter = std::max(idleAfter, std::chrono::duration<double>(idleAt - released).count());
        SettingsStore::shared().setValue("focusOpacity", 0.2); // the next iteration sweeps again
        NotificationCenter::shared().post("FocusConfigChanged");
        waitFor([] { return false; }, 1500);
    }
    state.counters["worker_idle_after_release_s"] = idleAfter;
    state.counters["longest_step_ms"] = longestStep;
}
BENCHMARK(BM_OpacitySweepWorkerIdle)->Iterations(3)->Unit(benchmark::kSecond);

// Without a compositor, a background xterm printing without pause (as busy as a video) behind
// the opaque overlay for half a minute: this process's CPU and the X server's, and how often the
// picture took the window's content. Left out: the first seconds, while the overlay comes.
void BM_BusyBackgroundWindowCpu(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    // Opened first, so the desktop's two xterms stand in front of it.
    QProcess busy;
    busy.start("xterm", {"-T", "focus-bench-busy", "-geometry", "80x24+700+500", "-e", "sh", "-c",
                         "while :; do date; done"});
    busy.waitForStarted(5000);
    Desktop desktop(false);
    WindowNumber busyWindow = 0;
    waitFor(
        [&] {
            for (const auto& d : WindowFind::allWindows(false, true))
                if (d.title == "focus-bench-busy") busyWindow = d.wid;
            return busyWindow != 0;
        },
        5000);
    if (!desktop.ok() || busyWindow == 0) {
        state.SkipWithError("no desktop with a busy xterm behind two others");
        return;
    }
    waitFor([] { return Desktop::covered() != 0 && !FocusOverlayWin::shared().awaitsPicture(); }, 5000);
    waitFor([] { return false; }, 2000);
    const qint64 server = xServerPid();
    double percent = 0;
    double serverPercent = 0;
    int reads = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const double serverBefore = otherCpuSeconds(server);
        const int readsBefore = FocusOverlayWin::shared().contentReads();
        const auto start = std::chrono::steady_clock::now();
        QEventLoop loop;
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        percent = 100.0 * (processCpuSeconds() - before) / wall;
        serverPercent = 100.0 * (otherCpuSeconds(server) - serverBefore) / wall;
        reads = FocusOverlayWin::shared().contentReads() - readsBefore;
    }
    busy.kill();
    busy.waitForFinished(2000);
    state.counters["cpu_percent_of_one_core"] = percent;
    state.counters["x_server_cpu_percent"] = serverPercent;
    state.counters["content_reads_per_30s"] = reads;
    if (Desktop::covered() == busyWindow) state.SkipWithError("the busy xterm came in front");
}
BENCHMARK(BM_BusyBackgroundWindowCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
