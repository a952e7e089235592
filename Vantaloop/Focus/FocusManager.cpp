/*
 * Reads the exclusion rows on the calling thread, then replaces the list and its lookup set
 * together on the main queue before signalling listeners.
 */
#include "Focus/FocusManager.h"

#include "Base/MainQueue.h"
#include "Store/DatabaseManager.h"

#include <QPointer>

namespace vl {

FocusManager::FocusManager() {
    loadExcludedApps();
}

FocusManager& FocusManager::shared() {
    static FocusManager instance;
    return instance;
}

DatabaseManager& FocusManager::store() const {
    return store_ ? *store_ : DatabaseManager::shared();
}

// Loads nothing itself: the published lists stay as they are until the next loadExcludedApps().
// Null returns to the shared store.
void FocusManager::setStore(DatabaseManager* store) {
    store_ = store;
}

bool FocusManager::isExcluded(const std::optional<QString>& bundleId) const {
    return bundleId && excludedBundleIds_.contains(bundleId->toLower());
}

void FocusManager::loadExcludedApps() {
    QList<FocusExcludeApp> rows = store().getFocusExcludedApps();
    // The queued publish may run after this object is gone; the pointer is then null and the rows
    // are dropped.
    QPointer<FocusManager> self(this);
    MainQueue::async([self, rows = std::move(rows)]() mutable {
        if (self) self->publish(std::move(rows));
    });
}

void FocusManager::publish(QList<FocusExcludeApp> apps) {
    excludedApps_ = std::move(apps);
    QSet<QString> ids;
    // An enabled "Com.Foo" is stored as "com.foo", the form isExcluded() looks up; a disabled one
    // stays only in excludedApps_.
    for (const auto& app : excludedApps_)
        if (app.enabled) ids.insert(app.bundleId.toLower());
    excludedBundleIds_ = std::move(ids);
    emit excludedAppsChanged();
}

} // namespace vl
