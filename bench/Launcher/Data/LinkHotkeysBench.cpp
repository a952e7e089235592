// Reloading the per-link hotkeys after one was bound or a link removed ("LinkShortcutsChanged"):
// 500 hotkeys among 2,000 links in the app's own store.
// - `Queued` is the launcher's path: the read runs on the store's queue and the monitor takes the
//   answer on the interface thread.
// - `Waiting` is the former path, kept here for comparison: the interface thread waits for the read.
// - `AnswerTaken` is the part that stays on the interface thread: the monitor taking a list
//   already read.
// With `busy`, a reorder of a 1,000-link panel is queued just before, as when a hotkey is bound
// right after a drag. Figures: `call` is the interface thread's time in the call,
// `untilRegistered` until the monitor holds the list. Left out: the X key grabs (no desktop here,
// so every claim fails at once) and the dispatch of the notification itself.
#include "Base/SettingsStore.h"
#include "Launcher/Data/LauncherMonitor.h"
#include "Launcher/Launcher.h"
#include "Launcher/LauncherBenchStore.h"
#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vl;

namespace {

constexpr int kLinks = 2000;
constexpr int kHotkeys = 500;
constexpr int kReordered = 1000;

struct HotkeyWorld {
    QTemporaryDir dir;
    QList<LinkOrderChange> reorder;

    HotkeyWorld() {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        {
            bench::BulkRows rows(DatabaseManager::defaultPath());
            rows.addPanels(2);
            for (int l = 0; l < kLinks; ++l) {
                const QString path = dir.filePath(QString("folders/f%1").arg(l));
                rows.run(
                    QString("INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, "
                            "%3, 1)")
                        .arg(path)
                        .arg(l % 2 + 1)
                        .arg(l / 2 + 1));
                if (l < kHotkeys)
                    rows.run(
                        QString("INSERT INTO link_shortcuts (link_path, link_id, key_code, flags, link_type) "
                                "VALUES ('%1', %2, %3, %4, 1)")
                            .arg(path)
                            .arg(l + 1)
                            .arg(l % 120)
                            .arg(0x100000 | ((l / 120) << 17)));
                if (l % 2 == 0) reorder.append({path, 1, kReordered - l / 2});
            }
        }
        DatabaseManager::shared().loadPanels();
        DatabaseManager::shared().loadLinks();
        Launcher::shared().setup();
        LauncherMonitor::shared().hooks().notify = [](const QString&) {}; // no toasts for the grabs
        settle();
    }

    // Until the queue has run what was asked before and the main thread has taken the answers.
    static void settle() {
        DatabaseManager::shared().onQueue([] {});
        QCoreApplication::sendPostedEvents();
    }
};

HotkeyWorld& hotkeyWorld() {
    static HotkeyWorld instance;
    return instance;
}

template <typename Reload> void runReload(benchmark::State& state, Reload reload) {
    HotkeyWorld& world = hotkeyWorld();
    const bool busy = state.range(0) != 0;
    double call = 0, until = 0;
    for (auto _ : state) {
        if (busy) DatabaseManager::shared().updateLinkOrders(world.reorder);
        QElapsedTimer timer;
        timer.start();
        reload();
        call += double(timer.nsecsElapsed()) / 1e6;
        HotkeyWorld::settle();
        until += double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(LauncherMonitor::shared().linkShortcuts().size());
    }
    state.counters["call_ms"] = benchmark::Counter(call / double(state.iterations()));
    state.counters["untilRegistered_ms"] = benchmark::Counter(until / double(state.iterations()));
}

void Queued(benchmark::State& state) {
    runReload(state, [] { Launcher::shared().reloadLinkShortcuts(); });
}

void Waiting(benchmark::State& state) {
    runReload(state, [] {
        LauncherMonitor::shared().setLinkShortcuts(DatabaseManager::shared().getAllLinkShortcuts());
        LauncherMonitor::shared().registerListener();
    });
}

// What stays on the interface thread when the answer comes: the monitor takes the list.
void AnswerTaken(benchmark::State& state) {
    hotkeyWorld();
    const auto shortcuts = DatabaseManager::shared().getAllLinkShortcuts();
    runReload(state, [&shortcuts] {
        LauncherMonitor::shared().setLinkShortcuts(shortcuts);
        LauncherMonitor::shared().registerListener();
    });
}

} // namespace

BENCHMARK(AnswerTaken)->ArgName("busy")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Queued)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Waiting)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
