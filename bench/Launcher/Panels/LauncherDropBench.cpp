// What a drop costs: reading our own payload text, and placing 20 dropped files after a tile of
// a panel that holds 1,000 links, in one transaction against one transaction per file, and
// through the launcher's model: what the interface thread spends, and until the store answers.
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/LauncherBenchStore.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace vl;

namespace {

constexpr int kPanelLinks = 1000;
constexpr int kDropped = 20;

struct Panel {
    QTemporaryDir dir{QDir::currentPath() + "/drop-bench-XXXXXX"};
    QString dbPath = dir.filePath("Bench.db");
    std::unique_ptr<DatabaseManager> store;
    sqlite3* raw = nullptr;

    Panel() {
        { DatabaseManager create(dbPath); }
        sqlite3_open(dbPath.toUtf8().constData(), &raw);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "INSERT INTO panels (id, name, is_sub, order_index) VALUES (1, 'P', 0, 1)", nullptr,
                     nullptr, nullptr);
        for (int i = 0; i < kPanelLinks; ++i)
            sqlite3_exec(raw,
                         QString("INSERT INTO links (path, panel_id, order_index, link_type) VALUES "
                                 "('/files/link%1', 1, %1, 2)")
                             .arg(i)
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        store = std::make_unique<DatabaseManager>(dbPath);
    }
    ~Panel() {
        store.reset();
        sqlite3_close_v2(raw);
    }
    void removeDropped() {
        sqlite3_exec(raw, "DELETE FROM links WHERE path LIKE '/dropped/%'", nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "UPDATE links SET order_index = CAST(substr(path, 12) AS INTEGER)", nullptr,
                     nullptr, nullptr);
    }
    static QList<NewLinkRow> rows() {
        QList<NewLinkRow> dropped;
        for (int i = 0; i < kDropped; ++i)
            dropped.append({QString("/dropped/file%1.txt").arg(i), LinkType::file});
        return dropped;
    }
};

void BM_ReadOwnPayload(benchmark::State& state) {
    std::unique_ptr<QMimeData> data(dragpayload::makeMimeData(
        dragpayload::appDragPayload(12, "/home/me/Documents/a folder: with colons/report.pdf")));
    for (auto _ : state) {
        const auto text = dragpayload::ownPayload(data.get());
        benchmark::DoNotOptimize(dragpayload::parseAppPayload(*text));
    }
}
BENCHMARK(BM_ReadOwnPayload);

void BM_PlaceDroppedFilesInOneTransaction(benchmark::State& state) {
    Panel panel;
    const QList<NewLinkRow> rows = Panel::rows();
    for (auto _ : state) {
        panel.store->placeLinksAt(rows, 1, 500);
        panel.store->onQueue([] {}); // the transaction has run
        state.PauseTiming();
        panel.removeDropped();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaceDroppedFilesInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_PlaceDroppedFilesOneByOne(benchmark::State& state) {
    Panel panel;
    const QList<NewLinkRow> rows = Panel::rows();
    for (auto _ : state) {
        for (int i = 0; i < rows.size(); ++i)
            panel.store->placeLinkAt(rows[i].path, 1, 500 + i);
        panel.store->onQueue([] {}); // every transaction has run
        state.PauseTiming();
        panel.removeDropped();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaceDroppedFilesOneByOne)->Unit(benchmark::kMillisecond);

void runEventsUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::usleep(50);
    }
}

// The 20 files dropped after the tile at order index 500, through the model as the drop target
// hands them on. Arg 0 times the call on the interface thread (the model shows the tiles and
// queues the write); arg 1 runs on until the store's answer has reached the model, events
// processed meanwhile. Before the write was queued, the call itself waited for the transaction
// that PlaceDroppedFilesInOneTransaction times. Leaves out the drag, the worker's look at the
// dropped paths, and painting.
void BM_DropThroughTheModel(benchmark::State& state) {
    Panel panel;
    SettingsStore::useFile(panel.dir.filePath("defaults.json"));
    const std::unique_ptr<LaunchManager> launch = bench::benchLaunch(panel.dir.filePath("data"));
    DataManager model(*panel.store, *launch);
    bool loaded = false;
    model.loadData([&] { loaded = true; });
    runEventsUntil([&] { return loaded; });
    const QList<NewLinkRow> rows = Panel::rows();
    const QString anchor = QStringLiteral("/files/link500");
    auto stored = [&] {
        for (const NewLinkRow& row : rows)
            if (const auto link = model.link(row.path); !link || link->id <= 0) return false;
        return true;
    };
    const bool untilStored = state.range(0) == 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        model.insertLinksAt(rows, 1, int(model.link(anchor)->orderIndex) + 1, anchor);
        if (untilStored) runEventsUntil(stored);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        runEventsUntil(stored);
        for (const NewLinkRow& row : rows)
            model.removeLink(row.path);
        runEventsUntil([&] { return !model.link(rows.first().path) && !model.link(rows.last().path); });
        model.waitForWorkers();
        panel.store->onQueue([] {});
        QCoreApplication::sendPostedEvents();
    }
    model.waitForWorkers();
    SettingsStore::useFile({});
}
BENCHMARK(BM_DropThroughTheModel)
    ->Name("DropThroughTheModel/call")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropThroughTheModel)
    ->Name("DropThroughTheModel/untilStored")
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
