// Panel view timings: building, laying out and drawing 20 panel columns of 50 folder and file
// links each (1,000 tiles) and drawing one screenful, the model's change reaching all of them, and one
// repaint of a column (which must not touch the disk or the store).
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/LauncherBenchStore.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vl;

namespace {

constexpr int kPanels = 20;
constexpr int kLinksPerPanel = 50;

// Members are destroyed in reverse order, so the model goes before the launch service and the
// store it was built on, and the temporary folder goes last.
struct World {
    QTemporaryDir dir{QDir::currentPath() + "/panels-bench-XXXXXX"};
    std::unique_ptr<DatabaseManager> store;
    std::unique_ptr<LaunchManager> launch;
    std::unique_ptr<DataManager> model;

    World() {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        const QString dbPath = dir.filePath("Bench.db");
        {
            // The rows are committed only when this object is destroyed, so the block has to end
            // before the store is opened on the same file below.
            bench::BulkRows rows(dbPath);
            const auto run = [&rows](const QString& sql) { rows.run(sql); };
            rows.addPanels(kPanels);
            for (int l = 0; l < kPanels * kLinksPerPanel; ++l) {
                // Since 20 is even, a link's parity is also its panel's: link 42 is a folder,
                // third in panel 3, and link 43 a file, third in panel 4. Each column thus holds
                // 50 links of one kind. The panel numbers count on a new store giving its panels
                // the ids 1 to 20.
                const bool folder = l % 2 == 0;
                const QString path =
                    dir.filePath(folder ? QString("folders/f%1").arg(l) : QString("files/doc%1.txt").arg(l));
                // Folder targets exist on disk; for file links only the path is stored.
                if (folder) QDir().mkpath(path);
                run(QString("INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, "
                            "%3, %4)")
                        .arg(path)
                        .arg(l % kPanels + 1)
                        .arg(l / kPanels + 1)
                        .arg(folder ? 1 : 2));
            }
        }
        store = std::make_unique<DatabaseManager>(dbPath);
        launch = bench::benchLaunch(dir.filePath("data"));
        model = std::make_unique<DataManager>(*store, *launch);
        bool done = false;
        // The callback writes to a local, so the loop below must see it run before the constructor
        // goes on.
        model->loadData([&] { done = true; });
        while (!done)
            pump();
        model->waitForWorkers();
        // Delivers what the workers posted before they finished, so that it doesn't land in a
        // timed loop.
        pump();
    }

    static void pump() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
};

// Built on the first call and shared by the benchmarks here, which call it ahead of their loops to
// keep the setup out of the timings. Changes to the model carry over from one to the next.
World& world() {
    static World instance;
    return instance;
}

LauncherTheme theme() {
    LauncherTheme t;
    t.panelWidth = 230;
    t.linkIconSize = 100;
    return t;
}

// The row owns its columns through the layout. They are built on `env`, so callers declare it
// before the row and it outlives them.
std::unique_ptr<QWidget> buildRow(PanelEnvironment& env) {
    auto row = std::make_unique<QWidget>();
    // Lets show() run its course without a window appearing on the screen.
    row->setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QHBoxLayout(row.get());
    for (const PanelTable& panel : world().store->mainPanels())
        layout->addWidget(new MainPanelView(env, panel));
    return row;
}

void BM_BuildAndDrawTwentyColumns(benchmark::State& state) {
    World& w = world();
    PanelEnvironment env(*w.model, *w.store, theme());
    for (auto _ : state) {
        // Made and destroyed within the round, so the time includes tearing the columns down.
        std::unique_ptr<QWidget> row = buildRow(env);
        row->show();
        // What a screen shows of it: the window clamps itself to the screen and scrolls.
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        row->render(&image, QPoint(), QRegion(0, 0, 1920, 1080));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BuildAndDrawTwentyColumns)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ModelChangeReachesEveryColumn(benchmark::State& state) {
    World& w = world();
    PanelEnvironment env(*w.model, *w.store, theme());
    std::unique_ptr<QWidget> row = buildRow(env);
    row->show();
    for (auto _ : state) {
        // Alternates between 1.0 and 0.99, so every round sets a value that differs from the
        // current one.
        w.model->setContentOpacity(w.model->contentOpacity() == 1.0 ? 0.99 : 1.0); // publishes a change
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_ModelChangeReachesEveryColumn)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RepaintOneColumn(benchmark::State& state) {
    World& w = world();
    PanelEnvironment env(*w.model, *w.store, theme());
    MainPanelView column(env, w.store->mainPanels().first());
    column.setAttribute(Qt::WA_DontShowOnScreen);
    column.show();
    // Handles the events of showing before the column's size is taken for the image.
    QCoreApplication::processEvents();
    QImage image(column.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        column.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RepaintOneColumn)->Unit(benchmark::kMillisecond);

} // namespace
