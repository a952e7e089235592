// Launcher appearance timings: a settings slider dragged through 50 steps while the launcher is
// open (each step stores the value, the theme is rebuilt in the next event-loop turn and the
// launcher is drawn again; goal under 16 ms a step), and a burst of theme notifications within
// one turn (rebuilds counted: they are coalesced into one).
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Launcher/Appearance/LauncherLinkSection.h"
#include "Launcher/Appearance/LauncherSettingModel.h"
#include "Launcher/Appearance/LauncherThemeManager.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/LauncherBenchStore.h"
#include "Launcher/Window/LauncherView.h"
#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vl;

namespace {

constexpr int kPanels = 5;
constexpr int kLinksPerPanel = 20;
constexpr int kSteps = 50;

// A launcher of five panels with twenty folder links each, open at 1,000 x 600.
struct World {
    QTemporaryDir dir{QDir::currentPath() + "/appearance-bench-XXXXXX"};
    std::unique_ptr<DatabaseManager> store;
    std::unique_ptr<LaunchManager> launch;
    std::unique_ptr<DataManager> model;
    std::unique_ptr<LauncherView> view;

    World() {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        registerLauncherDefaults(SettingsStore::shared());
        const QString dbPath = dir.filePath("Bench.db");
        {
            bench::BulkRows rows(dbPath);
            const auto run = [&rows](const QString& sql) { rows.run(sql); };
            rows.addPanels(kPanels);
            for (int l = 0; l < kPanels * kLinksPerPanel; ++l) {
                const QString path = dir.filePath(QString("folders/f%1").arg(l));
                QDir().mkpath(path);
                run(QString(
                        "INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, %3, 1)")
                        .arg(path)
                        .arg(l % kPanels + 1)
                        .arg(l / kPanels + 1));
            }
        }
        store = std::make_unique<DatabaseManager>(dbPath);
        launch = bench::benchLaunch(dir.filePath("data"));
        model = std::make_unique<DataManager>(*store, *launch);
        bool done = false;
        model->loadData([&] { done = true; });
        while (!done)
            pump();
        model->waitForWorkers();
        LauncherThemeManager::shared();
        view = std::make_unique<LauncherView>(*model, *store);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1000, 600);
        view->show();
        pump();
    }

    static void pump() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
};

World& world() {
    static World instance;
    return instance;
}

// One step of a drag on the link transparency slider: the value is stored and announced, the
// theme is rebuilt in the next turn and the open launcher draws itself anew.
void BM_SliderStepRepaintsTheOpenLauncher(benchmark::State& state) {
    World& w = world();
    LauncherSettingModel settings({});
    LauncherLinkSection section(settings, 12);
    CustomSlider* slider = section.controls().opacity.slider;
    QImage frame(w.view->size(), QImage::Format_ARGB32_Premultiplied);
    const int before = LauncherThemeManager::shared().rebuildCount();
    int step = 0;
    QElapsedTimer timer;
    qint64 storeNs = 0, rebuildNs = 0, drawNs = 0;
    for (auto _ : state) {
        timer.start();
        emit slider->valueWritten(double(step % (kSteps + 1)) / kSteps);
        storeNs += timer.nsecsElapsed();
        timer.start();
        QCoreApplication::processEvents(); // the queued rebuild and what follows the theme
        rebuildNs += timer.nsecsElapsed();
        timer.start();
        w.view->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        drawNs += timer.nsecsElapsed();
        ++step;
    }
    // Where a step's time goes: storing and posting, the rebuild with the views' reactions, drawing.
    const double steps = double(std::max(step, 1));
    state.counters["store_ms"] = double(storeNs) / steps / 1e6;
    state.counters["rebuild_ms"] = double(rebuildNs) / steps / 1e6;
    state.counters["draw_ms"] = double(drawNs) / steps / 1e6;
    state.counters["rebuilds_per_step"] =
        double(LauncherThemeManager::shared().rebuildCount() - before) / double(std::max(step, 1));
}
BENCHMARK(BM_SliderStepRepaintsTheOpenLauncher)
    ->Iterations(kSteps)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// Fifty notifications in one turn, then the turn ends: the theme is rebuilt once.
void BM_ThemeNotificationBurst(benchmark::State& state) {
    world();
    auto& manager = LauncherThemeManager::shared();
    int bursts = 0;
    const int before = manager.rebuildCount();
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i)
            NotificationCenter::shared().post("LauncherThemeChanged");
        QCoreApplication::processEvents();
        ++bursts;
    }
    state.counters["rebuilds_per_burst"] =
        double(manager.rebuildCount() - before) / double(std::max(bursts, 1));
}
BENCHMARK(BM_ThemeNotificationBurst)->Unit(benchmark::kMicrosecond);

} // namespace
