/*
 * Splits a rescan in two: rescanOutcome gathers the differences from the old copy, and applyRescan
 * puts them into the live model by path.
 */
#include "Launcher/Data/AppsListMerge.h"

#include <utility>

namespace vl::appslist {

RescanOutcome rescanOutcome(const QHash<QString, LinkData>& before,
                            const std::function<bool(const QString& path, const LinkData& record)>& kept,
                            QHash<QString, LinkData> built) {
    RescanOutcome outcome;
    // With A, B and C before, A and D built and only B kept, A is noted as known and C as dropped;
    // B appears nowhere, so the model's record of it is not touched.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (built.contains(it.key()))
            outcome.builtWereKnown.insert(it.key());
        else if (!kept(it.key(), *it))
            outcome.dropped.insert(it.key());
    }
    outcome.built = std::move(built);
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
            // Compared before the next line overwrites the current record; a new icon alone does
            // not count as a text change.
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
