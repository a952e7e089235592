// Cost of one pointer move on the real desktop with 10 windows slid to their edges: each move
// reads each slid window once from the X server (frame and state), so this is the price of
// those round trips. The windows are plain X windows of this process, managed by the window
// manager; the move is handed to the monitor directly, as the tap hands it over (the tap's
// own cost is left out). Skipped without an X display; run through scripts/with-desktop.sh.
#include "Base/SettingsStore.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Platform/X11/XConnection.h"
#include "Slide/SlideGeometry.h"
#include "Slide/SlideMonitor.h"

#include "support/EventPump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <unistd.h>

#include <functional>
#include <vector>

using namespace vl;

namespace {

constexpr int kWindows = 10;

using bench::pumpUntil;

void BM_SlidePointerMoveTenSlidWindowsOnX11(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    auto system = x11::X11WindowSystem::open();
    auto x = x11::XConnection::open();
    if (!system || !x) {
        state.SkipWithError("no X11 window system");
        return;
    }
    WindowSystem::setShared(system);
    xcb_connection_t* c = x->get();
    const QRectF screen = system->screens().front().frame;
    std::vector<xcb_window_t> ids;
    for (int i = 0; i < kWindows; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x->root(), 300, 300, 500, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::uint32_t pid = std::uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        xcb_map_window(c, w);
        ids.push_back(w);
    }
    xcb_flush(c);
    // At the left and right edges in turn, one above the other.
    std::vector<QRectF> targets;
    for (int i = 0; i < kWindows; ++i)
        targets.emplace_back(i % 2 ? screen.right() - 505 : screen.left() + 5, 30 + i * 100, 500, 80);
    const bool placed = pumpUntil(
        [&] {
            bool all = true;
            for (int i = 0; i < kWindows; ++i) {
                const auto info = system->window(ids[std::size_t(i)]);
                if (!info || !info->onScreen) {
                    all = false;
                    continue;
                }
                if (!nearRect(info->bounds, targets[std::size_t(i)], 3)) {
                    system->setFrame(ids[std::size_t(i)], targets[std::size_t(i)]);
                    all = false;
                }
            }
            return all;
        },
        10000);
    {
        SlideMonitor monitor;
        monitor.setRecordPath({});
        monitor.setToastSink([](const QString&, double) {});
        if (placed)
            for (int i = 0; i < kWindows; ++i) {
                const auto info = system->window(ids[std::size_t(i)]);
                WindowData d;
                d.pid = std::int32_t(getpid());
                d.wid = ids[std::size_t(i)];
                d.app = "bench";
                d.bounds = info->bounds;
                d.element = d.wid;
                monitor.slideWindow(d);
            }
        const auto allHidden = [&] {
            monitor.handleMouseMove(screen.center());
            int hidden = 0;
            for (const auto& record : monitor.hiddenWindows()) {
                const auto info = system->window(record->windowData.wid);
                hidden += info && SlideGeometry::isHidden(*record, info->bounds);
            }
            return hidden == kWindows;
        };
        if (!placed || !pumpUntil(allHidden, 10000)) {
            state.SkipWithError("the windows did not all reach their edges");
        } else {
            double y = 400;
            for (auto _ : state) {
                y = y > 700 ? 400 : y + 1;
                monitor.handleMouseMove({screen.center().x(), y});
            }
        }
        monitor.stop();
    }
    for (const xcb_window_t w : ids)
        xcb_destroy_window(c, w);
    xcb_flush(c);
    WindowSystem::setShared(nullptr);
    SettingsStore::useFile({});
}
BENCHMARK(BM_SlidePointerMoveTenSlidWindowsOnX11)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
