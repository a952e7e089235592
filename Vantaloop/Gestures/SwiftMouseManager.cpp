/*
 * Keeps the enabled exclusions and the link gestures in memory, so that a lookup takes a short
 * lock instead of reading the store. Each loader builds its new container first and swaps it in
 * whole under the lock, so a reader meets the old contents or the new, not a mixture. The row list
 * meant for the settings stands outside that lock.
 */
#include "Gestures/SwiftMouseManager.h"

#include "Base/MainQueue.h"
#include "Gestures/GestureHooks.h"
#include "Store/DatabaseManager.h"

#include <QPointer>

namespace vl {

SwiftMouseManager& SwiftMouseManager::shared() {
    static SwiftMouseManager manager;
    return manager;
}

SwiftMouseManager::SwiftMouseManager() {
    loadExcludedApps();
    loadLinkGestures();
    // The exclusions are reloaded by their section, not by the notification.
    configObservation_ = NotificationCenter::shared().observe(
        QStringLiteral("SwiftMouseConfigChanged"), [this](const QVariantMap&) { loadLinkGestures(); });
}

void SwiftMouseManager::loadExcludedApps() {
    QList<SwiftMouseExcludeApp> rows = gesture::store().getSwiftMouseExcludedApps();
    // Lower-cased here and again in isExcluded: a row "Org.App" matches a query for "org.app".
    QSet<QString> enabled;
    for (const SwiftMouseExcludeApp& row : rows)
        if (row.enabled) enabled.insert(row.bundleId.toLower());
    {
        std::lock_guard guard(lock_);
        excludedBundleIds_ = std::move(enabled);
    }
    // The row list has no lock of its own, so it is replaced in a main-queue turn, just before the
    // signal that announces it.
    MainQueue::async(this, [this, rows = std::move(rows)] {
        excludedApps_ = rows;
        emit excludedAppsChanged();
    });
}

void SwiftMouseManager::loadLinkGestures() {
    const QHash<qint64, QString> stored = gesture::mouseLinks();
    std::map<qint64, SwiftMouseGesture> links;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (const auto value = swiftMouseGestureFromRaw(it.value())) links.emplace(it.key(), *value);
    std::lock_guard guard(lock_);
    linkGestures_ = std::move(links);
}

std::optional<qint64> SwiftMouseManager::linkId(SwiftMouseGesture gesture) const {
    std::lock_guard guard(lock_);
    // The map is ordered by id: when two links share a gesture, the lower id wins.
    for (const auto& [id, bound] : linkGestures_)
        if (bound == gesture) return id;
    return std::nullopt;
}

bool SwiftMouseManager::isExcluded(const QString& bundleId) const {
    std::lock_guard guard(lock_);
    return excludedBundleIds_.contains(bundleId.toLower());
}

} // namespace vl
