// Launcher model timings: a full load of 300 installed applications and 10,000 links with
// their icons (cold: first in the process; warm: icons cached), the apps-list merge, and the
// candidates of one typed search character.
#include "Base/SettingsStore.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Platform/AppServices.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/Linux/LinuxDesktopEntries.h"
#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
        QDir().mkpath(dataDir + "/applications");
        QDir().mkpath(dataDir + "/icons/hicolor/48x48/apps");
        for (int a = 0; a < kApps; ++a) {
            const QString icon = QString("bench-app-%1").arg(a);
            QImage image(48, 48, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(a % 360, 200, 200));
            image.save(dataDir + "/icons/hicolor/48x48/apps/" + icon + ".png");
            const QString path = dataDir + QString("/applications/app%1.desktop").arg(a);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(
                QString("[Desktop Entry]\nType=Application\nName=Application %1\nExec=app%1\nIcon=%2\n")
                    .arg(a)
                    .arg(icon)
                    .toUtf8());
            apps << path;
        }
        { DatabaseManager create(dbPath); }
        sqlite3* db = nullptr;
        sqlite3_open(dbPath.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        auto run = [&](const QString& sql) {
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        };
        for (int p = 1; p <= kPanels; ++p)
            run(QString("INSERT INTO panels (name, is_sub, order_index) VALUES ('Panel %1', 0, %1)").arg(p));
        const char* extensions[] = {"pdf", "txt", "odt", "png", "mkv"};
        for (int l = 0; l < kLinks; ++l) {
            const int kind = l % 3; // application, folder, file
            const QString path = kind == 0 ? apps[l % kApps] + QString("#%1").arg(l)
                                 : kind == 1
                                     ? dir.filePath(QString("folders/f%1").arg(l))
                                     : dir.filePath(QString("files/doc%1.%2").arg(l).arg(extensions[l % 5]));
            run(QString(
                    "INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, %3, %4)")
                    .arg(path)
                    .arg(l % kPanels + 1)
                    .arg(l / kPanels)
                    .arg(kind));
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        store = std::make_unique<DatabaseManager>(dbPath);
        LinuxInstalledApps::Locations locations;
        locations.dataDirs = {dataDir};
        LaunchManager::Environment env;
        env.apps = std::make_shared<LinuxInstalledApps>(locations);
        env.entries = std::make_shared<LinuxDesktopEntries>(locations);
        launch = std::make_unique<LaunchManager>(env);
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

void BM_SearchOneCharacter(benchmark::State& state) {
    World& w = world();
    DataManager model(*w.store, *w.launch);
    load(model);
    model.updateAppsList(w.launch->applicationPaths());
    model.waitForWorkers();
    QCoreApplication::sendPostedEvents();
    for (auto _ : state) {
        int hits = 0;
        for (const LinkData& link : model.linksForSearchScope(SearchScope::all))
            if (link.displayName().contains(QLatin1Char('a'), Qt::CaseInsensitive)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_SearchOneCharacter)->Unit(benchmark::kMillisecond);

} // namespace
