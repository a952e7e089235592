#pragma once

#include "Base/NotificationCenter.h"
#include "Gestures/SwiftMouseGesture.h"
#include "Store/SwiftMouseExcludeApp.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <map>
#include <mutex>
#include <optional>

namespace vl {

// What the mouse gestures keep in the store: the applications on which they are off and the
// gestures bound to launcher links. The monitor asks through the lock-guarded set and map; the
// settings list the whole exclusion table (also the switched-off rows), oldest first.
class SwiftMouseManager final : public QObject {
    Q_OBJECT
public:
    static SwiftMouseManager& shared();
    // Loads both tables and reloads the link gestures on every "SwiftMouseConfigChanged".
    SwiftMouseManager();

    // Replaces the exclusion set at once; `excludedApps` follows one main-queue turn later.
    void loadExcludedApps();
    void loadLinkGestures();

    // The link bound to the gesture, if any.
    std::optional<qint64> linkId(SwiftMouseGesture gesture) const;
    // Whether an enabled exclusion names the application (letter case ignored).
    bool isExcluded(const QString& bundleId) const;

    const QList<SwiftMouseExcludeApp>& excludedApps() const { return excludedApps_; }

signals:
    void excludedAppsChanged();

private:
    QList<SwiftMouseExcludeApp> excludedApps_;
    mutable std::mutex lock_;
    QSet<QString> excludedBundleIds_;
    std::map<qint64, SwiftMouseGesture> linkGestures_;
    Observation configObservation_;
};

} // namespace vl
