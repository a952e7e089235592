// Launcher window timings: from the toggle to the window's first paint with 20 panels, 1,000
// links and 300 applications (median and p95 over the runs), and one typed character in the
// search over 10,000 links and 300 applications until the result grid holds the new results.
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/LauncherBenchStore.h"
#include "Launcher/Window/LauncherSearchView.h"
#include "Launcher/Window/LauncherView.h"
#include "Launcher/Window/LauncherWin.h"
#include "Launcher/Window/SearchFieldState.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/X11/X11Desktop.h"
#include "Store/DatabaseManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

using namespace vl;

namespace {

constexpr int kApps = 300;

// A store of `links` links over `panels` panels and 300 installed applications, loaded into a
// model with its apps list.
struct World {
    QTemporaryDir dir{QDir::currentPath() + "/launcher-window-bench-XXXXXX"};
    QString dataDir = dir.filePath("data");
    QString dbPath = dir.filePath("Bench.db");
    QStringList apps;
    std::unique_ptr<DatabaseManager> store;
    std::unique_ptr<LaunchManager> launch;
    std::unique_ptr<DataManager> model;

    World(int panels, int links) {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        registerLauncherDefaults(SettingsStore::shared());
        SettingsStore::shared().setValue("launcherSearchScope", int(SearchScope::all));
        apps = bench::writeBenchApps(dataDir, kApps);
        {
            bench::BulkRows rows(dbPath);
            const auto run = [&rows](const QString& sql) { rows.run(sql); };
            rows.addPanels(panels);
            for (int l = 0; l < links; ++l) {
                const int kind = l % 3; // application, folder, file
                const QString path = kind == 0   ? apps[l % kApps] + QString("#%1").arg(l)
                                     : kind == 1 ? dir.filePath(QString("folders/Folder %1").arg(l))
                                                 : dir.filePath(QString("files/Document %1.txt").arg(l));
                run(QString("INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, "
                            "%3, %4)")
                        .arg(path)
                        .arg(l % panels + 1)
                        .arg(l / panels)
                        .arg(kind));
            }
        }
        store = std::make_unique<DatabaseManager>(dbPath);
        launch = bench::benchLaunch(dataDir);
        model = std::make_unique<DataManager>(*store, *launch);
        bool done = false;
        model->loadData([&] { done = true; });
        spin([&] { return done; });
        bool merged = false;
        model->updateAppsList(launch->applicationPaths(), [&] { merged = true; });
        spin([&] { return merged; });
        model->waitForWorkers();
        QCoreApplication::sendPostedEvents();
    }

    static void spin(const std::function<bool()>& done) {
        while (!done()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
    }
};

// The screens of the desktop the benchmark runs on (a simulated 1920 x 1080 one without a display).
void useDesktopScreens() {
    static Desktop desktop = x11::makeDesktop();
    if (desktop.windows) {
        WindowSystem::setShared(desktop.windows);
        return;
    }
    auto sim = std::make_shared<sim::SimDesktop>();
    sim->addScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1080});
    sim->setPointer({960, 540});
    WindowSystem::setShared(sim);
}

void closeLauncher() {
    LauncherWin::shared().close();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const auto index =
        std::size_t(std::min<double>(double(samples.size() - 1), p * double(samples.size() - 1) + 0.5));
    return samples[index];
}

void BM_ToggleToFirstPaint(benchmark::State& state) {
    useDesktopScreens();
    World world(20, 1000);
    auto& win = LauncherWin::shared();
    win.useModel(world.model.get(), world.store.get());
    bool painted = false;
    QObject::connect(&win, &LauncherWin::firstPainted, [&] { painted = true; });
    std::vector<double> samples;
    for (auto _ : state) {
        painted = false;
        const auto start = std::chrono::steady_clock::now();
        win.toggle(LauncherMode::launcher, false);
        World::spin([&] { return painted; });
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        state.PauseTiming();
        closeLauncher();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    win.useModel(nullptr, nullptr);
}
BENCHMARK(BM_ToggleToFirstPaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// For reading the number above: the same toggle-to-first-paint of an empty borderless window as
// large as the launcher window was, made and destroyed the same way. On a display this is what
// the window system alone costs (a new window's buffers on every show).
void BM_EmptyWindowFirstPaint(benchmark::State& state) {
    useDesktopScreens();
    class Surface final : public QWidget {
    public:
        Surface() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {}
        bool painted = false;

    protected:
        void paintEvent(QPaintEvent*) override { painted = true; }
    };
    const QRect frame = QGuiApplication::primaryScreen()
                            ? QGuiApplication::primaryScreen()->availableGeometry()
                            : QRect(0, 0, 1920, 1080);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto surface = std::make_unique<Surface>();
        surface->setGeometry(frame);
        surface->show();
        World::spin([&] { return surface->painted; });
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        state.PauseTiming();
        surface.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p95_ms"] = percentile(samples, 0.95);
}
BENCHMARK(BM_EmptyWindowFirstPaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_SearchTypedCharacter(benchmark::State& state) {
    useDesktopScreens();
    World world(50, 10000);
    auto& win = LauncherWin::shared();
    win.useModel(world.model.get(), world.store.get());
    win.show(LauncherMode::search, false);
    World::spin([&] { return win.rootView() && win.rootView()->searchView(); });
    QCoreApplication::processEvents();
    SearchFieldState& field = win.rootView()->searchState();
    const LauncherSearchView* view = win.rootView()->searchView();
    const char* letters[] = {"e", "a", "o", "1", "d"};
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.setText(QString());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        field.setText(QString::fromLatin1(letters[i++ % 5])); // the grid is refilled before this returns
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        benchmark::DoNotOptimize(view->resultCount());
    }
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    closeLauncher();
    win.useModel(nullptr, nullptr);
}
BENCHMARK(BM_SearchTypedCharacter)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
