/*
 * Builds the title and message shown before a panel is removed. of() collects the panel's
 * sub-panels through subPanelsOf(), joins their names into one sentence and adds a link count
 * taken from DataManager. It works on the lists handed in and removes nothing itself.
 */
#include "Launcher/Panels/PanelRemovalQuestion.h"

#include "Base/Localization.h"

#include <QSet>

#include <algorithm>

namespace vl {

namespace {

// The sub-panels below `panelId` at any depth, each before its own, in their order.
QList<PanelTable> subPanelsOf(qint64 panelId, const QList<PanelTable>& panels) {
    QList<PanelTable> found;
    // The panel to be removed counts as seen from the start, so a parent chain that leads back to
    // it does not list it as its own sub-panel.
    QSet<qint64> seen{panelId};
    const auto walk = [&](const auto& self, qint64 parent) -> void {
        QList<PanelTable> children;
        for (const PanelTable& p : panels)
            if (p.isSub && p.parentId == parent && !seen.contains(p.id)) children.append(p);
        // Stable, so siblings with the same orderIndex keep the order of the input list: indexes
        // 2, 1, 1 give the two 1s as they came, then the 2.
        std::stable_sort(children.begin(), children.end(), [](const PanelTable& a, const PanelTable& b) {
            return a.orderIndex < b.orderIndex;
        });
        for (const PanelTable& child : children) {
            if (seen.contains(child.id)) continue; // a parent loop in a damaged table
            seen.insert(child.id);
            found.append(child);
            self(self, child.id);
        }
    };
    walk(walk, panelId);
    return found;
}

} // namespace

PanelRemovalQuestion PanelRemovalQuestion::of(const PanelTable& panel, const QList<PanelTable>& panels,
                                              const LinkMap& links) {
    PanelRemovalQuestion question{localized("launcher.panel.dialog.remove.title").arg(panel.name), {}};
    const QList<PanelTable> subPanels = subPanelsOf(panel.id, panels);
    // Leaves before the links are counted: without sub-panels the message stays empty even if the
    // panel holds links.
    if (subPanels.isEmpty()) return question;
    QStringList names;
    for (const PanelTable& sub : subPanels)
        names << localized("launcher.panel.dialog.remove.name").arg(sub.name);
    const QString list = names.join(localized("launcher.panel.dialog.remove.separator"));
    question.message = localized(subPanels.size() == 1 ? "launcher.panel.dialog.remove.subpanels.one"
                                                       : "launcher.panel.dialog.remove.subpanels.other")
                           .arg(list);
    QList<LinkData> applications, others;
    DataManager::collectPanelLinks(panel.id, links, panels, applications, others);
    const qsizetype count = applications.size() + others.size();
    if (count > 0)
        question.message += QLatin1Char(' ') +
                            (count == 1 ? localized("launcher.panel.dialog.remove.links.one")
                                        : localized("launcher.panel.dialog.remove.links.other").arg(count));
    return question;
}

} // namespace vl
