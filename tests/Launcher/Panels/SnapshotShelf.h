#pragma once

#include "Space/SpaceManager.h"
#include "Store/DatabaseManager.h"
#include "support/Wait.h"

#include <QStringList>

namespace vl::test {

// Snapshots kept in a test's store, listed through an engine on that store which records what
// it is asked to show around a restore instead of showing it.
struct SnapshotShelf {
    explicit SnapshotShelf(DatabaseManager& database)
        : store(database),
          manager(SpaceManager::storeOn(database),
                  {[this] { presented << "loader"; },
                   [this] { presented << "hide loader"; },
                   [this](const SpaceTable& space, std::function<void()>) {
                       presented << "legacy " + space.name;
                   },
                   [this](const SpaceTable& space, std::function<void()>) {
                       presented << "damaged " + space.name;
                   },
                   {},
                   {},
                   {},
                   [this](const SpaceTable& space) { presented << "newer " + space.name; }}) {}

    // Saves a snapshot of `screens` screens with one window per entry of `apps`, and waits
    // until the store lists it.
    qint64 add(const QString& name, int screens = 1, const QStringList& apps = {}, qint64 version = 2) {
        SpaceTable space;
        space.name = name;
        space.version = version;
        space.orderIndex = store.spaces().size();
        for (int i = 0; i < screens; ++i)
            space.screens.append({i, QRectF(i * 1920, 0, 1920, 1080), i == 0});
        for (const QString& app : apps)
            space.windows.append({app, app, QRectF(10, 10, 400, 300), 0, false, std::nullopt, {}});
        const qsizetype before = store.spaces().size();
        manager.saveSpace(space);
        waitUntil([&] { return store.spaces().size() > before; });
        return store.spaces().last().id;
    }

    QStringList names() const {
        QStringList result;
        for (const SpaceTable& space : manager.spaces())
            result << space.name;
        return result;
    }

    // The snapshots as read back from the file, each name followed by its order index. The
    // store's one queue runs this read after every write queued before it.
    QStringList storedOrder() {
        bool reloaded = false;
        QMetaObject::Connection connection =
            QObject::connect(&store, &DatabaseManager::spacesChanged, [&reloaded] { reloaded = true; });
        store.loadSpaces();
        waitUntil([&] { return reloaded; });
        QObject::disconnect(connection);
        QStringList result;
        for (const SpaceTable& space : store.spaces())
            result << space.name + QString::number(space.orderIndex);
        return result;
    }

    DatabaseManager& store;
    QStringList presented;
    SpaceManager manager;
};

} // namespace vl::test
