// The launcher model: moving, ordering and removing links and panels; lists per panel.
#include "Launcher/Data/DataManager.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Input/Keyboard.h"
#include "Launcher/Data/LinkOrdering.h"
#include "Launcher/Data/LinkTarget.h"
#include "Launcher/Data/ShortcutRules.h"
#include "Store/DatabaseManager.h"

namespace vl {

// Moves, orders and removes links and panels, changing the in-memory records in linkData_ and
// queueing the matching write to store_. Some edits show at once and are put back if the store
// refuses them; others wait for post or for rows read back from the store. Store and worker
// callbacks that go on to change the model first compare generation_ with the value they started
// under. Panel and search lists are built from the same records on demand and kept until
// contentVersion_ changes.
void DataManager::moveLink(const QString& path, qint64 targetPanelId, int targetOrderIndex, bool append) {
    const auto it = linkData_.constFind(path);
    if (it == linkData_.constEnd()) return;
    // A copy, not a reference: the record is overwritten further down, while the old panel, place
    // and id are still needed to detect a link coming from the apps list and to undo a refused
    // insert.
    const LinkData previous = *it;
    noteOrderWrite();
    // A link in the apps list has no stored row of its own, so moving there deletes the row and
    // gives the record id -1 and place 0.
    if (targetPanelId == APPS_PANEL_ID) {
        store_.deleteLinkByPath(path);
        post([this, path] {
            if (changeRecord(path, [](LinkData& record) {
                    record.panelId = APPS_PANEL_ID;
                    record.orderIndex = 0;
                    record.id = -1;
                }))
                publish();
        });
        return;
    }
    // The model is not renumbered here, because the new place is unknown until the store has
    // chosen it.
    if (append) {
        store_.addLink(path, targetPanelId);
        // The store picks the place; the record follows it.
        if (previous.panelId == APPS_PANEL_ID)
            mirrorStoredPlaces([this, path] { markLinkNewlyAdded(path); });
        else
            mirrorStoredPlaces();
        return;
    }
    // Insert: the model moves at once; the store shifts and places in one transaction, queued
    // behind every write made before, so quick moves and reorders end in the order made.
    for (LinkData& record : linkData_)
        if (record.path != path && record.panelId == targetPanelId && record.orderIndex >= targetOrderIndex)
            ++record.orderIndex;
    // The places from the target on were shifted first, so this one is free. With A0 B1 C2 D3 and
    // A moved to 2, C and D become 3 and 4 and A takes 2, giving B, A, C, D. The gap left at 0
    // stays.
    changeRecord(path, [&](LinkData& record) {
        record.panelId = targetPanelId;
        record.orderIndex = targetOrderIndex;
    });
    publish();
    // Only a link coming out of the apps list gets the mark; one moved between panels was already
    // placed by the user.
    if (previous.panelId == APPS_PANEL_ID) markLinkNewlyAdded(path);
    store_.placeLinkAt(path, targetPanelId, targetOrderIndex,
                       [this, path, previous, generation = generation_](qint64 id) {
                           // The model has been replaced since the request, so neither the new id
                           // nor the undo belongs to the records held now.
                           if (generation != generation_) return;
                           // A positive id is the stored row's and means success. A link from the
                           // apps list had -1 until now, and removeLink deletes a web link by this
                           // id.
                           if (id > 0) {
                               if (changeRecord(path, [id](LinkData& record) { record.id = id; })) publish();
                               return;
                           }
                           // The link goes back where it was; the others take their stored places.
                           QHash<QString, std::optional<LinkData>> before;
                           // Starts from the record as it is now and puts back only panel, place
                           // and id, so a title or icon changed while the write was queued is
                           // kept. If the link has been removed meanwhile, the map stays empty and
                           // it is not brought back.
                           if (const auto now = linkData_.constFind(path); now != linkData_.constEnd()) {
                               LinkData restored = *now;
                               restored.panelId = previous.panelId;
                               restored.orderIndex = previous.orderIndex;
                               restored.id = previous.id;
                               before.insert(path, restored);
                           }
                           putBackRefused(before);
                           notify(localized("launcher.edit.failed").arg(previous.displayName()));
                       });
}

// Takes positions in the sorted panel, not orderIndex values, and renumbers the whole panel from
// 0, which also closes gaps left by earlier moves. The apps list is sorted by collation and has no
// order to change. The list is a copy, so moving items in it leaves the panel cache alone.
void DataManager::reorderLink(qint64 panelId, int from, int to) {
    if (panelId == APPS_PANEL_ID) return;
    QList<LinkData> links = linksInPanel(panelId);
    // Both positions must lie inside the list, since QList::move requires valid indexes. An empty
    // panel is turned away here too.
    if (from < 0 || to < 0 || from >= links.size() || to >= links.size()) return;
    // The target is the final position: moving 0 to 2 in A, B, C, D gives B, C, A, D, stored as 0
    // to 3. The moved link is therefore at links[to] afterwards, which is where the failure
    // message takes its name from.
    links.move(from, to);
    QList<LinkOrderChange> changes;
    for (int i = 0; i < links.size(); ++i)
        changes.append({links[i].path, panelId, i});
    for (int i = 0; i < links.size(); ++i)
        changeRecord(links[i].path, [i](LinkData& record) { record.orderIndex = i; });
    publish();
    noteOrderWrite();
    // One transaction, queued; a refusal puts the panel back in its stored order.
    store_.updateLinkOrders(changes,
                            [this, generation = generation_, name = links[to].displayName()](bool stored) {
                                // Success needs nothing more, as the model already shows the new
                                // order.
                                if (generation != generation_ || stored) return;
                                mirrorStoredPlaces();
                                notify(localized("launcher.edit.failed").arg(name));
                            });
}

// Drops a link whose target openFailed found to be gone. Unlike removeLink it does not look at the
// target again and never returns an application to the apps list.
void DataManager::removeMissingLink(const QString& path) {
    const auto it = linkData_.constFind(path);
    if (it == linkData_.constEnd()) return;
    // Empty key and flags clear the shortcut. This comes before the record is removed, while its
    // id, type and display name can still be read.
    if (it->linkType != LinkType::application) updateLinkShortcut(path, it->id, {}, {}, it->linkType);
    store_.deleteLinkByPath(path);
    // Asked for after the delete, so that the rows the store keeps in memory are replaced by ones
    // read after it.
    store_.fetchLinks([this](QList<LinkTable> rows) { store_.setLinks(std::move(rows)); });
    post([this, path] {
        if (linkData_.remove(path) > 0) publish();
    });
}

// Removes a link for good, except that an application still installed goes back to the apps list
// in settings mode. That case needs to know whether the target exists, so the method may return
// early and be called again from the main queue.
void DataManager::removeLink(const QString& path) {
    const auto it = linkData_.constFind(path);
    if (it == linkData_.constEnd()) return;
    const LinkData record = *it;
    // The menu bar entry is taken out while the record still says it has one; afterwards nothing
    // here would know to do it.
    if (record.linkType == LinkType::web && record.showInMenuBar && hooks_.removeMenuBarLink)
        hooks_.removeMenuBarLink(path);
    if (record.linkType == LinkType::application && launcherMode_ == LauncherMode::settings) {
        // Three answers are possible: there, gone, or not yet known. Only the last one needs the
        // worker.
        const std::optional<bool> installed = targetExists(path);
        if (!installed) {
            // Learnt on a worker first; the removal goes on once it is known.
            runWorker([this, path, id = record.id, generation = generation_] {
                const bool exists = linktarget::look(path).exists;
                MainQueue::async(this, [this, path, id, exists, generation] {
                    if (generation != generation_) return;
                    const auto found = linkData_.constFind(path);
                    // While the worker looked, the link may have been removed, or removed and
                    // added again under another id. Neither may be deleted by the old request.
                    if (found == linkData_.constEnd() || found->id != id) return;
                    // The answer is noted before removeLink runs again, because that second pass
                    // asks targetExists once more and would otherwise have nothing new to go on.
                    targetLooks_.insert(path, {exists, id, LinkType::application});
                    removeLink(path);
                });
            });
            return;
        }
        // Only the stored row goes. The record stays and turns into an ordinary entry of the apps
        // list, so its shortcut is not cleared here.
        if (*installed) {
            // Back to the apps list.
            store_.deleteLinkByPath(path);
            post([this, path] {
                if (changeRecord(path, [](LinkData& r) {
                        r.panelId = APPS_PANEL_ID;
                        r.orderIndex = 0;
                        r.id = -1;
                    }))
                    publish();
            });
            return;
        }
    }
    // A folder or file whose target is gone is removed the same way as one that is there.
    updateLinkShortcut(path, record.id, {}, {}, record.linkType);
    // A web link with a known row is deleted by id; one whose id is still 0 or less falls back to
    // its path, like the other types.
    if (record.linkType == LinkType::web && record.id > 0)
        store_.deleteLink(record.id);
    else
        store_.deleteLinkByPath(path);
    store_.fetchLinks([this](QList<LinkTable> rows) { store_.setLinks(std::move(rows)); });
    post([this, path] {
        if (linkData_.remove(path) > 0) publish();
    });
}

// Sets the shortcut when both key and flags are given and clears it when either is missing. The
// store is written first and the record follows through post; if the store refuses, the record is
// read back from what is stored.
void DataManager::updateLinkShortcut(const QString& path, std::optional<qint64> linkId,
                                     std::optional<quint16> keyCode, std::optional<quint64> flags,
                                     LinkType type) {
    if (keyCode && flags && !shortcutrules::isUsable(*keyCode, *flags)) {
        // A bare key would be taken from every application.
        notify(localized("launcher.shortcut.needs_modifier").arg(Keyboard::displayKeyName(*keyCode)));
        return;
    }
    std::optional<LinkShortcut> shortcut;
    // Bits outside the modifier mask are dropped, and the masked value goes to both the store and
    // the record so the two agree.
    if (keyCode && flags) shortcut = LinkShortcut{*keyCode, *flags & kShortcutModifierMask, type};
    // Counts every write, clearing included, so that mirrorStoredShortcut can tell when its answer
    // has been overtaken.
    ++shortcutWrites_;
    // The name is taken now because a removal may have dropped the record by the time the store
    // answers. With no record, the path stands in.
    const auto current = link(path);
    const QString name = current ? current->displayName() : path;
    store_.setLinkShortcut(path, linkId, shortcut ? std::optional<quint16>(shortcut->keyCode) : std::nullopt,
                           shortcut ? std::optional<quint64>(shortcut->flags) : std::nullopt, type,
                           [this, generation = generation_, path, name](bool stored) {
                               if (stored || generation != generation_) return;
                               notify(localized("launcher.edit.failed").arg(name));
                               mirrorStoredShortcut(path);
                           });
    post([this, path, shortcut] {
        if (changeRecord(path, [&](LinkData& record) { record.shortcut = shortcut; })) publish();
    });
}

void DataManager::mirrorStoredShortcut(const QString& path) {
    store_.fetchLinkShortcuts(
        [this, generation = generation_, asked = shortcutWrites_, path](QHash<QString, LinkShortcut> stored) {
            // If the read began at count 4 and another write has made it 5, the answer may predate
            // that write and would undo its change in the record, so it is dropped.
            if (generation != generation_ || asked != shortcutWrites_) return;
            std::optional<LinkShortcut> shortcut;
            // A path absent from the stored map has no shortcut, and the record's is cleared to
            // match.
            if (const auto it = stored.constFind(path); it != stored.constEnd()) shortcut = *it;
            if (changeRecord(path, [&](LinkData& record) { record.shortcut = shortcut; })) publish();
        });
}

// Groups all records by panel in one pass per content version, but sorts a panel only when it is
// first asked for. Later calls for that panel return the kept list.
QList<LinkData> DataManager::linksInPanel(qint64 panelId) const {
    if (panelCache_.version != contentVersion_) {
        panelCache_.links.clear();
        // The sorted marks must go together with the lists, or a freshly grouped panel would be
        // taken as already in order.
        panelCache_.sorted.clear();
        // Each list sized first: grown one record at a time, 10,000 links took a good part of
        // the launcher's first opening.
        QHash<qint64, qsizetype> counts;
        for (const LinkData& record : linkData_)
            ++counts[record.panelId];
        for (auto count = counts.cbegin(); count != counts.cend(); ++count)
            panelCache_.links[count.key()].reserve(count.value());
        for (const LinkData& record : linkData_)
            panelCache_.links[record.panelId].append(record);
        panelCache_.version = contentVersion_;
    }
    const auto it = panelCache_.links.find(panelId);
    // A panel without links has no entry in the cache and yields an empty list.
    if (it == panelCache_.links.end()) return {};
    if (!panelCache_.sorted.contains(panelId)) {
        if (panelId == APPS_PANEL_ID)
            collation_.sortAppsList(*it);
        else
            linkordering::sort(*it, linkordering::panelLess);
        panelCache_.sorted.insert(panelId);
    }
    return *it;
}

QList<LinkData> DataManager::linksForSearchScope(SearchScope scope) const {
    // Asked on every typed character: sorted once per change of the model.
    ScopeCache& cache = scopeCache_[int(scope)];
    if (cache.version == contentVersion_) return cache.links;
    // The old list goes in as a hint: sortedForScope can reuse its order even though its records
    // are out of date.
    cache.links =
        scope == SearchScope::otherApps ? linksInPanel(APPS_PANEL_ID) : sortedForScope(scope, cache.links);
    cache.version = contentVersion_;
    return cache.links;
}

// Returns the records of a scope sorted by name, trying first to keep the previous order, which
// costs one lookup per link instead of a collated sort.
QList<LinkData> DataManager::sortedForScope(SearchScope scope, const QList<LinkData>& previous) const {
    const auto inScope = [scope](const LinkData& record) { return inSearchScope(record, scope); };
    qsizetype count = 0;
    for (const LinkData& record : linkData_)
        if (inScope(record)) ++count;
    // Most changes (icons arriving, flags) leave the names and the members alone: the previous
    // order then still holds, with the records taken fresh.
    if (count == previous.size() && count > 0) {
        QList<LinkData> refreshed;
        refreshed.reserve(count);
        for (const LinkData& old : previous) {
            const auto it = linkData_.constFind(old.path);
            if (it == linkData_.constEnd() || it->name != old.name || !inScope(*it)) break;
            refreshed.append(*it);
        }
        // A break leaves the list short. With three links and the third renamed, it holds two, and
        // the full sort below runs.
        if (refreshed.size() == count) return refreshed;
    }
    QList<LinkData> links;
    links.reserve(count);
    for (const LinkData& record : linkData_)
        if (inScope(record)) links.append(record);
    collation_.sortByName(links);
    return links;
}

// Gathers the links of a panel and of all panels nested in it, split into applications and
// everything else, because removal treats the two differently.
void DataManager::collectPanelLinks(qint64 panelId, const LinkMap& links, const QList<PanelTable>& panels,
                                    QList<LinkData>& applications, QList<LinkData>& others) {
    // Depth first, children in their order; a panel met again (a parent loop in a damaged
    // table) is not walked twice, so the walk ends.
    QList<qint64> pending{panelId};
    QSet<qint64> seen;
    while (!pending.isEmpty()) {
        const qint64 id = pending.takeLast();
        if (seen.contains(id)) continue;
        seen.insert(id);
        QList<LinkData> inPanel;
        for (const LinkData& record : links)
            if (record.panelId == id) inPanel.append(record);
        linkordering::sort(inPanel, linkordering::panelLess);
        for (const LinkData& record : inPanel)
            (record.linkType == LinkType::application ? applications : others).append(record);
        QList<PanelTable> children;
        for (const PanelTable& panel : panels)
            if (panel.isSub && panel.parentId == id && !seen.contains(panel.id)) children.append(panel);
        // A stable sort keeps children with equal places in table order, so the result does not
        // vary between runs.
        std::stable_sort(children.begin(), children.end(), [](const PanelTable& a, const PanelTable& b) {
            return a.orderIndex < b.orderIndex;
        });
        // Pushed in reverse because the list is used as a stack: children 0, 1, 2 go in as 2, 1,
        // 0, and 0 is taken out next.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(it->id);
    }
}

// Looks at the disk once per application, so removePanel calls it on a worker. It uses only its
// argument and no model state.
QSet<QString> DataManager::installedOf(const QList<LinkData>& applications) {
    QSet<QString> installed;
    for (const LinkData& app : applications)
        if (linktarget::look(app.path).exists) installed.insert(app.path);
    return installed;
}

// Last step of removePanel, on the main thread: installed applications return to the apps list,
// all other collected links leave the model. A link already gone by now is simply passed over.
void DataManager::finishPanelRemoval(const QList<LinkData>& applications, const QList<LinkData>& others,
                                     const QSet<QString>& installed) {
    for (const LinkData& app : applications) {
        if (installed.contains(app.path))
            changeRecord(app.path, [](LinkData& record) {
                record.panelId = APPS_PANEL_ID;
                record.orderIndex = 0;
                record.id = -1;
            });
        else
            linkData_.remove(app.path);
    }
    for (const LinkData& other : others)
        linkData_.remove(other.path);
    publish();
    // Panels are read before links, and the rescan starts only once the store holds both. The
    // store takes its rows whatever the generation; only the model's rescan depends on it.
    store_.fetchPanels([this, generation = generation_](QList<PanelTable> panels) {
        store_.setPanels(std::move(panels));
        store_.fetchLinks([this, generation](QList<LinkTable> links) {
            store_.setLinks(std::move(links));
            if (generation == generation_) rescanApplications([this] { publish(); });
        });
    });
}

void DataManager::removePanel(qint64 panelId) {
    QList<LinkData> applications, others;
    // Must come before deletePanel: the walk needs the panel table with the panel and its children
    // still in it.
    collectPanelLinks(panelId, linkData_, store_.panels(), applications, others);
    store_.deletePanel(panelId);
    // Whether each application is still installed is learnt on a worker.
    runWorker([this, applications, others, generation = generation_] {
        const QSet<QString> installed = installedOf(applications);
        MainQueue::async(this, [this, applications, others, installed, generation] {
            if (generation == generation_) finishPanelRemoval(applications, others, installed);
        });
    });
    if (hooks_.updateLayout) hooks_.updateLayout(true);
}

void DataManager::movePanel(qint64 panelId, qint64 targetPanelId) {
    store_.swapPanelOrder(panelId, targetPanelId, store_.panels());
    // The new order shows only after the panels are read back, so there is nothing to undo in the
    // model if the swap is not stored.
    store_.fetchPanels([this, generation = generation_](QList<PanelTable> panels) {
        store_.setPanels(std::move(panels));
        if (generation == generation_) publish();
    });
}

// Works like movePanel: the store does the change from its current panel list, and publish waits
// for the panels read back.
void DataManager::moveSubPanel(qint64 subPanelId, qint64 parentPanelId) {
    store_.moveSubPanel(subPanelId, parentPanelId, store_.panels());
    store_.fetchPanels([this, generation = generation_](QList<PanelTable> panels) {
        store_.setPanels(std::move(panels));
        if (generation == generation_) publish();
    });
}

} // namespace vl
