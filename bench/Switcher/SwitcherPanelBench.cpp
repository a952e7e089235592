// The switcher on the real desktop with 100 windows of ten other applications: the time from
// the shortcut's key press (typed through XTest) to the panel painted with every window and
// shown by the X server (goal: p95 under 100 ms on an idle test desktop). Each application is
// a process of its own (this program started again ten times, ten windows each, a class and a
// pid per process), since the switcher leaves our own process's windows out. The panel must
// fit the screen (it scrolls its columns); a panel that overflows fails the run. Left out: a
// compositor (the test desktop has none, so no fade or blur is drawn) and applications'
// desktop entries (the icons come from the windows). Skipped without an X display; run
// through scripts/with-desktop.sh.
#include "Base/SettingsStore.h"
#include "Input/InputEventManager.h"
#include "Input/Keyboard.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/InputEvent.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Platform/X11/XConnection.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherWin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <xcb/xtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vl;

namespace {

constexpr int kWindows = 100;
constexpr int kApps = 10;
constexpr int kWindowsPerApp = kWindows / kApps;
constexpr const char* kClientVariable = "VL_SWITCHER_BENCH_CLIENT";
constexpr std::uint8_t kXAltL = 56 + 8, kXGrave = 41 + 8; // by position (evdev + 8)

// One child, one application: ten small titled windows with an icon each, of the class its
// number names; it lives until its input closes.
[[noreturn]] void runClient(int app) {
    auto x = x11::XConnection::open();
    if (!x) std::_Exit(1);
    xcb_connection_t* c = x->get();
    std::vector<std::uint32_t> icon(2 + 16 * 16);
    icon[0] = icon[1] = 16;
    for (int i = app * kWindowsPerApp; i < (app + 1) * kWindowsPerApp; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x->root(), std::int16_t(20 + (i % 10) * 60),
                          std::int16_t(60 + (i / 10) * 50), 240, 160, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray title = QByteArray("bench window ") + QByteArray::number(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x->atom("_NET_WM_NAME"), x->atom("UTF8_STRING"), 8,
                            std::uint32_t(title.size()), title.constData());
        const QByteArray name = "benchapp" + QByteArray::number(app);
        const QByteArray wmClass = name + '\0' + name + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(wmClass.size()), wmClass.constData());
        const std::uint32_t pid = std::uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        std::fill(icon.begin() + 2, icon.end(), 0xff000000u | std::uint32_t(0x151515 * (app + 1)));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x->atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            std::uint32_t(icon.size()), icon.data());
        xcb_map_window(c, w);
    }
    xcb_flush(c);
    // Reads what the server sends (exposures) like any client, until the input closes.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents) {
            char byte = 0;
            if (read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        if (xcb_connection_has_error(c)) break;
    }
    std::_Exit(0);
}

// Started again as the child, this program makes the windows before anything else runs.
[[maybe_unused]] const bool isClient = [] {
    if (const char* app = std::getenv(kClientVariable)) runClient(std::atoi(app));
    return false;
}();

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Notes when the panel's window has been painted.
class PaintWatch final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* panel = SwitcherWin::shared().window();
            if (widget && panel && widget->window() == panel && SwitcherManager::shared().isShown())
                painted = true;
        }
        return false;
    }
};

// The panel window on screen: shown, mapped and exposed by the X server.
bool panelOnScreen() {
    QWidget* panel = SwitcherWin::shared().window();
    return panel && panel->isVisible() && panel->windowHandle() && panel->windowHandle()->isExposed();
}

// Median and 95th percentile, in milliseconds.
void reportSpread(benchmark::State& state, const std::string& prefix, std::vector<double> samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    state.counters[prefix + "median_ms"] = samples[samples.size() / 2];
    state.counters[prefix + "p95_ms"] =
        samples[std::min(samples.size() - 1, std::size_t(0.95 * double(samples.size())))];
}

void key(xcb_connection_t* c, std::uint8_t code, bool press) {
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    xcb_flush(c);
}

void BM_ShortcutToPanelPaintedWith100Windows(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    // Alt+` (the window manager keeps Alt+Tab).
    SettingsStore::shared().setValue("switcherShortcutKey",
                                     QVariant::fromValue<quint64>(*Keyboard::keyCode("`")));
    SettingsStore::shared().setValue("switcherShortcutFlags",
                                     QVariant::fromValue<quint64>(EventFlags::Option));
    auto system = x11::X11WindowSystem::open();
    auto source = x11::X11InputSource::create();
    auto injector = x11::XConnection::open();
    if (!system || !source || !injector) {
        state.SkipWithError("no X11 window system or input");
        return;
    }
    WindowSystem::setShared(system);
    InputEventManager::shared().setSource(source);

    std::vector<std::unique_ptr<QProcess>> clients;
    for (int app = 0; app < kApps; ++app) {
        auto client = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(kClientVariable, QString::number(app));
        client->setProcessEnvironment(env);
        client->start(QCoreApplication::applicationFilePath(), {});
        clients.push_back(std::move(client));
    }
    const auto endClients = [&clients] {
        for (auto& client : clients)
            client->closeWriteChannel();
        for (auto& client : clients)
            if (!client->waitForFinished(3000)) client->kill();
    };
    const auto countWindows = [] {
        int n = 0;
        for (const auto& d : WindowFind::allWindows(false, true))
            n += d.title && d.title->startsWith(QLatin1String("bench window "));
        return n;
    };
    if (!waitFor([&] { return countWindows() >= kWindows; }, 20000)) {
        state.SkipWithError("the 100 windows never showed");
        endClients();
        return;
    }
    Switcher::shared().start();
    PaintWatch watch;
    qApp->installEventFilter(&watch);

    std::vector<double> samples, toBuilt;
    std::size_t shown = 0;
    double panelWidth = 0;
    bool overflowed = false;
    for (auto _ : state) {
        watch.painted = false;
        const auto start = std::chrono::steady_clock::now();
        key(injector->get(), kXAltL, true);
        key(injector->get(), kXGrave, true);
        // Also when the list was loaded and the panel asked to show (the rest is mapping and painting).
        // The clock stops once the panel has painted and the server shows its window.
        std::optional<std::chrono::steady_clock::time_point> built;
        const bool painted = waitFor(
            [&] {
                if (!built && SwitcherManager::shared().isShown()) built = std::chrono::steady_clock::now();
                return watch.painted && panelOnScreen();
            },
            5000);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        key(injector->get(), kXGrave, false);
        if (!painted) {
            key(injector->get(), kXAltL, false);
            state.SkipWithError("the panel was never painted");
            break;
        }
        shown = SwitcherManager::shared().windows().size();
        if (QWidget* panel = SwitcherWin::shared().window()) {
            panelWidth = panel->width();
            const QScreen* screen = panel->screen();
            overflowed = overflowed || !screen || !screen->availableGeometry().contains(panel->geometry());
        }
        const double seconds = std::chrono::duration<double>(elapsed).count();
        samples.push_back(seconds * 1000);
        if (built) toBuilt.push_back(std::chrono::duration<double, std::milli>(*built - start).count());
        state.SetIterationTime(seconds);
        state.PauseTiming();
        key(injector->get(), kXAltL, false); // finishes: the window behind comes in front
        waitFor([] { return !SwitcherManager::shared().isShown() && !panelOnScreen(); }, 3000);
        waitFor([] { return false; }, 200);
        state.ResumeTiming();
    }
    state.counters["windows"] = double(shown);
    state.counters["panel_width"] = panelWidth;
    if (overflowed) state.SkipWithError("the panel overflowed its screen");
    reportSpread(state, "", samples);
    reportSpread(state, "built_", toBuilt);

    qApp->removeEventFilter(&watch);
    Switcher::shared().stopIfRunning();
    endClients();
    InputEventManager::shared().removeAllListeners();
    InputEventManager::shared().setSource(nullptr);
    WindowSystem::setShared(nullptr);
    SettingsStore::useFile({});
}
BENCHMARK(BM_ShortcutToPanelPaintedWith100Windows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace
