// allWindows on a real X desktop with 50 and 400 client windows (run through
// scripts/with-desktop.sh; without a display the benchmarks report an error and do nothing).
#include "Input/Windows/WindowFind.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Platform/X11/XConnection.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Top-level windows of a client connection of our own, managed by the window manager.
class ClientWindows {
public:
    // If the connection cannot be opened the object stays empty: `size()` is 0 and the destructor
    // does nothing.
    explicit ClientWindows(int count) : connection_(vl::x11::XConnection::open()) {
        if (!connection_) return;
        xcb_connection_t* c = connection_->get();
        const auto pidAtom = connection_->atom("_NET_WM_PID");
        const auto nameAtom = connection_->atom("_NET_WM_NAME");
        const auto utf8 = connection_->atom("UTF8_STRING");
        const std::uint32_t pid = std::uint32_t(getpid());
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = xcb_generate_id(c);
            // The steps of 37 and 23 spread the windows and the remainders keep them in range:
            // window 41 has x = 20 + 1517 % 1500 = 37 and y = 40 + 943 % 800 = 183.
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, connection_->root(),
                              std::int16_t(20 + (i * 37) % 1500), std::int16_t(40 + (i * 23) % 800), 240, 160,
                              0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            const QByteArray title = "bench window " + QByteArray::number(i);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, nameAtom, utf8, 8, std::uint32_t(title.size()),
                                title.data());
            // The length is written out because the value contains NUL bytes, at which `strlen`
            // would stop. The 16 bytes include the literal's own closing NUL.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 16,
                                "bench\0VlBench\0\0");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
            xcb_map_window(c, w);
            windows_.push_back(w);
        }
        // xcb buffers requests; without the flush the caller could wait for windows the server has
        // not yet heard of.
        xcb_flush(c);
    }
    // The windows go first, while `connection_` is still open; the member closes it afterwards.
    ~ClientWindows() {
        if (!connection_) return;
        for (const xcb_window_t w : windows_)
            xcb_destroy_window(connection_->get(), w);
        xcb_flush(connection_->get());
    }
    int size() const { return int(windows_.size()); }

private:
    std::unique_ptr<vl::x11::XConnection> connection_;
    std::vector<xcb_window_t> windows_;
};

void BM_AllWindows(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run through scripts/with-desktop.sh");
        return;
    }
    // Static, so one connection serves both window counts and all repetitions. A failed open is
    // remembered too, and each later run reports the error again.
    static std::shared_ptr<vl::x11::X11WindowSystem> system = vl::x11::X11WindowSystem::open();
    if (!system) {
        state.SkipWithError("the X display cannot be opened");
        return;
    }
    // Must come before the first `allWindows` call, which is not passed a window system.
    vl::WindowSystem::setShared(system);
    const int count = int(state.range(0));
    static std::unique_ptr<ClientWindows> clients;
    // The function is entered again for each repetition; windows of the right count are kept, so
    // the slow set-up happens only when the count changes.
    if (!clients || clients->size() != count) {
        // The old windows go before the new ones are made. Otherwise, going from 50 to 400, the
        // old 50 would still exist during creation and could count towards the 400 awaited below.
        clients.reset();
        // The wait below ends after at most 400 sleeps of 50 ms, 20 seconds in all, and the
        // measurement then runs with what is there.
        clients = std::make_unique<ClientWindows>(count);
        // Until the window manager has taken them all on.
        for (int i = 0; i < 400 && int(vl::WindowFind::allWindows(true, false).size()) < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto windows = vl::WindowFind::allWindows(true, true);
        listed = windows.size();
        benchmark::DoNotOptimize(windows.data());
    }
    // Taken from the last round. It can differ from the argument, as `allWindows` is not limited
    // to this client's windows.
    state.counters["windows"] = double(listed);
}

BENCHMARK(BM_AllWindows)
    ->Arg(50)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
