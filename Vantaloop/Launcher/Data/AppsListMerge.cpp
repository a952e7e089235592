#include "Launcher/Data/AppsListMerge.h"

#include <utility>

namespace vl::appslist {

RescanOutcome rescanOutcome(const QHash<QString, LinkData>& scanned, const QHash<QString, LinkData>& before,
                            const QSet<QString>& built) {
    RescanOutcome outcome;
    for (const QString& path : built) {
        const auto record = scanned.constFind(path);
        if (record == scanned.constEnd()) continue;
        outcome.built.insert(path, *record);
        if (before.contains(path)) outcome.builtWereKnown.insert(path);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!scanned.contains(it.key())) outcome.dropped.insert(it.key());
    return outcome;
}

bool applyRescan(QHash<QString, LinkData>& model, RescanOutcome outcome) {
    bool textsChanged = false;
    for (const QString& path : std::as_const(outcome.dropped))
        textsChanged |= model.remove(path) > 0;
    for (auto it = outcome.built.begin(); it != outcome.built.end(); ++it) {
        const auto current = model.find(it.key());
        const bool exists = current != model.end();
        if (exists && !outcome.builtWereKnown.contains(it.key())) continue; // added meanwhile
        LinkData record = std::move(*it);
        if (exists) {
            if (record.icon.isNull()) record.icon = current->icon;
            textsChanged |= !sameSearchTexts(record, *current);
            *current = std::move(record);
        } else {
            model.insert(it.key(), std::move(record));
            textsChanged = true;
        }
    }
    return textsChanged;
}

} // namespace vl::appslist
