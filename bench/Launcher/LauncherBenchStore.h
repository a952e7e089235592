#pragma once

// What the launcher benchmarks build their worlds from: installed applications with icons,
// store rows written in one transaction, and a launch service over a data folder.
#include "Launcher/Data/LaunchManager.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/Linux/LinuxDesktopEntries.h"
#include "Store/DatabaseManager.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

namespace vl::bench {

// `count` desktop entries in <dataDir>/applications, each with a 48-pixel icon of its own; their paths.
inline QStringList writeBenchApps(const QString& dataDir, int count) {
    QDir().mkpath(dataDir + "/applications");
    QDir().mkpath(dataDir + "/icons/hicolor/48x48/apps");
    QFile index(dataDir + "/icons/hicolor/index.theme");
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QStringList apps;
    for (int a = 0; a < count; ++a) {
        const QString icon = QString("bench-app-%1").arg(a);
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(a % 360, 200, 200));
        image.save(dataDir + "/icons/hicolor/48x48/apps/" + icon + ".png");
        const QString path = dataDir + QString("/applications/app%1.desktop").arg(a);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QString("[Desktop Entry]\nType=Application\nName=Application %1\nExec=app%1\nIcon=%2\n")
                       .arg(a)
                       .arg(icon)
                       .toUtf8());
        apps << path;
    }
    return apps;
}

// Rows written straight into a new store file, in one transaction committed when this goes.
class BulkRows {
public:
    explicit BulkRows(const QString& dbPath) {
        { DatabaseManager create(dbPath); } // the schema
        sqlite3_open(dbPath.toUtf8().constData(), &db_);
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    }
    ~BulkRows() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    BulkRows(const BulkRows&) = delete;
    BulkRows& operator=(const BulkRows&) = delete;

    void run(const QString& sql) { sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
    // `count` top-level panels named "Panel 1", "Panel 2", ...
    void addPanels(int count) {
        for (int p = 1; p <= count; ++p)
            run(QString("INSERT INTO panels (name, is_sub, order_index) VALUES ('Panel %1', 0, %1)").arg(p));
    }

private:
    sqlite3* db_ = nullptr;
};

// A launch service that finds installed applications under `dataDir` only.
inline std::unique_ptr<LaunchManager> benchLaunch(const QString& dataDir) {
    LinuxInstalledApps::Locations locations;
    locations.dataDirs = {dataDir};
    LaunchManager::Environment env;
    env.apps = std::make_shared<LinuxInstalledApps>(locations);
    env.entries = std::make_shared<LinuxDesktopEntries>(locations);
    return std::make_unique<LaunchManager>(env);
}

} // namespace vl::bench
