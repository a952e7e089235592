// Launcher model timings: a full load of 300 installed applications and 10,000 links with
// their icons (cold: first in the process; warm: icons cached), the apps-list merge, and the
// candidates of one typed search character: the search's own matcher over the model's search
// list, once as typed and once after a change of the model (a link pinned) reached it.
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/LauncherBenchStore.h"
#include "Launcher/Window/LauncherSearchRules.h"
#include "Platform/AppServices.h"
#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vl;

namespace {

constexpr int kApps = 300;
constexpr int kLinks = 10000;
constexpr int kPanels = 50;

struct World {
    QTemporaryDir dir{QDir::currentPath() + "/launcher-bench-XXXXXX"};
    QString dataDir = dir.filePath("data");
    QString dbPath = dir.filePath("Bench.db");
    QStringList apps;
    std::unique_ptr<DatabaseManager> store;
    std::unique_ptr<LaunchManager> launch;

    World() {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        apps = bench::writeBenchApps(dataDir, kApps);
        {
            bench::BulkRows rows(dbPath);
            const auto run = [&rows](const QString& sql) { rows.run(sql); };
            rows.addPanels(kPanels);
            const char* extensions[] = {"pdf", "txt", "odt", "png", "mkv"};
            for (int l = 0; l < kLinks; ++l) {
                const int kind = l % 3; // application, folder, file
                const QString path =
                    kind == 0   ? apps[l % kApps] + QString("#%1").arg(l)
                    : kind == 1 ? dir.filePath(QString("folders/f%1").arg(l))
                                : dir.filePath(QString("files/doc%1.%2").arg(l).arg(extensions[l % 5]));
                run(QString("INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, "
                            "%3, %4)")
                        .arg(path)
                        .arg(l % kPanels + 1)
                        .arg(l / kPanels)
                        .arg(kind));
            }
        }
        store = std::make_unique<DatabaseManager>(dbPath);
        launch = bench::benchLaunch(dataDir);
    }
};

World& world() {
    static World instance;
    return instance;
}

void load(DataManager& model) {
    bool done = false;
    model.loadData([&] { done = true; });
    while (!done) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
}

void BM_LoadLinksAndApps(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        DataManager model(*w.store, *w.launch);
        load(model);
        bool merged = false;
        model.updateAppsList(w.launch->applicationPaths(), [&] { merged = true; });
        while (!merged) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        model.waitForWorkers();
        benchmark::DoNotOptimize(model.linkData().size());
    }
}
// The first iteration runs on empty icon caches (cold); later ones reuse them (warm).
BENCHMARK(BM_LoadLinksAndApps)->Name("LoadLinksAndApps/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLinksAndApps)->Name("LoadLinksAndApps/warm")->Iterations(3)->Unit(benchmark::kMillisecond);

DataManager& loadedModel() {
    World& w = world();
    static DataManager model(*w.store, *w.launch);
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        load(model);
        model.updateAppsList(w.launch->applicationPaths());
        model.waitForWorkers();
        QCoreApplication::sendPostedEvents();
    }
    return model;
}

// One character matched and ordered by the search's matcher over an index that is up to date.
void BM_SearchOneCharacter(benchmark::State& state) {
    DataManager& model = loadedModel();
    SearchIndex index(model.linksForSearchScope(SearchScope::all));
    for (auto _ : state)
        benchmark::DoNotOptimize(index.matches(QStringLiteral("a")).size());
}
BENCHMARK(BM_SearchOneCharacter)->Name("SearchCandidates/typed")->Unit(benchmark::kMillisecond);

// The same after the model published a change (a link pinned): the model's
// search list and the index are brought up to date first, as the search view does.
void BM_SearchOneCharacterAfterAChange(benchmark::State& state) {
    DataManager& model = loadedModel();
    SearchIndex index(model.linksForSearchScope(SearchScope::all));
    QStringList apps;
    for (const LinkData& link : model.linkData())
        if (link.linkType == LinkType::application) apps << link.path;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.updateLinkPinned(apps[round % apps.size()], round % 2 == 0);
        ++round;
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        index.update(model.linksForSearchScope(SearchScope::all));
        benchmark::DoNotOptimize(index.matches(QStringLiteral("a")).size());
    }
}
BENCHMARK(BM_SearchOneCharacterAfterAChange)
    ->Name("SearchCandidates/after_a_change")
    ->Unit(benchmark::kMillisecond);

} // namespace
