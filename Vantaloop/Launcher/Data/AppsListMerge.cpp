#include "Launcher/Data/AppsListMerge.h"

namespace vl::appslist {

QHash<QString, LinkData> withChangesMadeMeanwhile(QHash<QString, LinkData> scanned,
                                                  const QHash<QString, LinkData>& before,
                                                  const QHash<QString, LinkData>& now,
                                                  const QSet<QString>& built) {
    for (auto it = scanned.begin(); it != scanned.end();) {
        const QString& path = it.key();
        const auto current = now.constFind(path);
        const bool addedMeanwhile = current != now.constEnd() && !before.contains(path);
        if (built.contains(path) && !addedMeanwhile) {
            // A record the rescan made; an icon loaded for it meanwhile is kept.
            if (it->icon.isNull() && current != now.constEnd()) it->icon = current->icon;
            ++it;
        } else if (current == now.constEnd()) {
            it = scanned.erase(it); // removed meanwhile
        } else {
            *it = *current; // kept by the rescan as it was: the model's record is newer
            ++it;
        }
    }
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        if (!before.contains(it.key())) scanned.insert(it.key(), *it);
    return scanned;
}

} // namespace vl::appslist
