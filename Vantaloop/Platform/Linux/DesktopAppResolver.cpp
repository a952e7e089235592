/*
 * Finds the installed application behind a window by looking its hints up in tables made from the
 * desktop entries. The returned resolver builds the tables on its first call and only reads them
 * afterwards. Keys are lower-cased both when stored and when looked up, so case never decides a
 * match.
 */
#include "Platform/Linux/DesktopAppResolver.h"

#include "Platform/Linux/DesktopEntry.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace vl {

namespace {

struct Index {
    QHash<QString, ResolvedApp> byId;      // desktop-file id, lower case
    QHash<QString, ResolvedApp> byWmClass; // StartupWMClass, lower case
    QHash<QString, ResolvedApp> byIdTail;  // last dotted part of the id ("org.gnome.Nautilus" -> "nautilus")
    QHash<QString, ResolvedApp> byExecutable; // file name of the Exec program
};

// The first entry wins, as the list is in precedence order.
void insertOnce(QHash<QString, ResolvedApp>& map, const QString& key, const ResolvedApp& app) {
    if (!key.isEmpty() && !map.contains(key)) map.insert(key, app);
}

std::shared_ptr<const Index> buildIndex(const InstalledApps& apps) {
    auto index = std::make_shared<Index>();
    for (const InstalledApp& app : apps.applications()) {
        const ResolvedApp resolved{app.id, app.name};
        // The two id tables are filled before the entry file is read, so an application whose file
        // cannot be parsed is still found by its id.
        insertOnce(index->byId, app.id.toLower(), resolved);
        insertOnce(index->byIdTail, app.id.section('.', -1).toLower(), resolved);
        const auto entry = DesktopEntry::fromFile(app.desktopPath, {});
        if (!entry) continue;
        insertOnce(index->byWmClass, entry->string(QStringLiteral("StartupWMClass")).toLower(), resolved);
        if (const auto arguments = entry->execArguments(); arguments && !arguments->isEmpty())
            insertOnce(index->byExecutable, QFileInfo(arguments->first()).fileName().toLower(), resolved);
    }
    return index;
}

std::optional<ResolvedApp> find(const QHash<QString, ResolvedApp>& map, const QString& key) {
    if (key.isEmpty()) return std::nullopt;
    const auto it = map.constFind(key.toLower());
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

} // namespace

AppResolver makeDesktopAppResolver(std::shared_ptr<const InstalledApps> apps) {
    // A once_flag cannot be copied but the resolver can, so both members live behind a shared
    // pointer and all copies use one index.
    struct Lazy {
        std::once_flag once;
        std::shared_ptr<const Index> index;
    };
    auto lazy = std::make_shared<Lazy>();
    return [lazy, apps](const AppHints& hints) -> std::optional<ResolvedApp> {
        // Concurrent first callers wait here until the index is complete; the lookups below need
        // no lock because nothing changes it later.
        std::call_once(lazy->once, [&] { lazy->index = buildIndex(*apps); });
        const Index* index = lazy->index.get();
        if (auto app = find(index->byId, hints.gtkApplicationId)) return app;
        for (const QString& wmClass : {hints.wmClassName, hints.wmClassInstance})
            if (auto app = find(index->byWmClass, wmClass)) return app;
        // The class name is tried in both id tables before the instance name. For example
        // "Nautilus" misses the id "org.gnome.nautilus" but matches its tail "nautilus".
        for (const QString& wmClass : {hints.wmClassName, hints.wmClassInstance}) {
            if (auto app = find(index->byId, wmClass)) return app;
            if (auto app = find(index->byIdTail, wmClass)) return app;
        }
        if (!hints.executablePath.isEmpty())
            if (auto app = find(index->byExecutable, QFileInfo(hints.executablePath).fileName())) return app;
        return std::nullopt;
    };
}

} // namespace vl
