#pragma once

#include "Store/FocusExcludeApp.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

namespace vl {

class DatabaseManager;

// The Focus exclusion list in memory: every stored entry for the settings page, and the
// lower-cased identifiers of the enabled ones for the monitor. Published on the main thread.
class FocusManager final : public QObject {
    Q_OBJECT
public:
    // Created on first use; creation loads the list.
    static FocusManager& shared();

    // The store the list lives in (the shared one unless a test points elsewhere).
    DatabaseManager& store() const;
    void setStore(DatabaseManager* store);

    const QList<FocusExcludeApp>& excludedApps() const { return excludedApps_; }
    const QSet<QString>& excludedBundleIds() const { return excludedBundleIds_; }
    // Letter case does not matter; no identifier is never excluded. Main thread.
    bool isExcluded(const std::optional<QString>& bundleId) const;

    // Reads the table (blocking on the store's queue) and publishes both lists on the main
    // queue, so a caller on the main thread sees them once its current work ends.
    void loadExcludedApps();

signals:
    void excludedAppsChanged();

private:
    FocusManager();
    void publish(QList<FocusExcludeApp> apps);

    DatabaseManager* store_ = nullptr;
    QList<FocusExcludeApp> excludedApps_;
    QSet<QString> excludedBundleIds_;
};

} // namespace vl
