// Panel rows: reload, ordered views, adding, editing, reordering and deleting panels.
#include "Store/DatabaseManager.h"

#include "Base/MainQueue.h"
#include "Store/RowReaders.h"
#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace vl {

namespace {

// Keeps the panel tree stored in the panels table and hands it out as lists. Database work runs on
// queue_, where the methods ending in OnQueue expect to be already, and results travel back
// through MainQueue::async. A reload reads the rows, setPanels stores them in panels_ on the main
// thread and emits panelsChanged, and mainPanels and subPanels filter and sort that copy. Inserts,
// edits and moves write to the table without touching panels_, so they show after the next reload;
// deletePanel starts that reload itself.
constexpr const char* kSelectPanels = "SELECT id, name, is_sub, parent_id, order_index, panel_width, "
                                      "is_visible FROM panels ORDER BY order_index";

} // namespace

// Takes the connection as an argument instead of using the manager's state. The optional ok flag
// lets a caller tell an empty table from a read that broke off, since both can give an empty list.
QList<PanelTable> readPanelRows(sqlite3* db, bool* ok) {
    QList<PanelTable> panels;
    sql::Statement query(db, kSelectPanels);
    while (query.next()) {
        auto name = query.text(1);
        // A row without a name is left out of the list, so findPanel can't find it either, yet it
        // stays in the table and still counts when the next order index is worked out.
        if (!name) continue;
        PanelTable panel;
        // The column numbers here follow the order of names in kSelectPanels, so both must change
        // together.
        panel.id = query.int64(0);
        panel.name = std::move(*name);
        panel.isSub = query.int64(2) != 0;
        // NULL is kept apart from a number: a main panel has no parent id at all, and a panel
        // without a stored width carries none instead of 0.
        if (!query.isNull(3)) panel.parentId = query.int64(3);
        panel.orderIndex = query.int32(4);
        if (!query.isNull(5)) panel.panelWidth = query.real(5);
        panel.isVisible = query.int64(6) != 0;
        panels.append(std::move(panel));
    }
    // The loop ends both at the last row and on an error; the result code is SQLITE_DONE just for
    // the former, so a list cut short is reported as not ok.
    if (ok) *ok = query.prepared() && query.resultCode() == SQLITE_DONE;
    return panels;
}

namespace {

// Panels with equal order indexes keep the order they had in the input, because the sort is
// stable. Lists therefore don't shuffle between calls when two rows share an index.
QList<PanelTable> sortedByOrder(QList<PanelTable> panels) {
    std::stable_sort(panels.begin(), panels.end(),
                     [](const PanelTable& a, const PanelTable& b) { return a.orderIndex < b.orderIndex; });
    return panels;
}

// The pointer leads into the caller's list and holds as long as that list lives unchanged. The
// callers below use it for checks before queueing and pass ids, not pointers, to the queued block.
const PanelTable* findPanel(const QList<PanelTable>& panels, qint64 id) {
    auto it = std::find_if(panels.begin(), panels.end(), [id](const PanelTable& p) { return p.id == id; });
    return it == panels.end() ? nullptr : &*it;
}

// True when `candidate` is `panelId` itself or one of its ancestors in the table.
bool isSelfOrAncestor(sqlite3* db, qint64 candidate, qint64 panelId) {
    // Climbs from panelId through parent_id until it meets candidate, a panel without a parent, or
    // an id already seen, which ends a loop in the table. With 3 under 2 and 2 under 1, candidate
    // 1 and panelId 3 visits 3, 2, 1 and gives true; candidate 3 and panelId 1 stops after 1 and
    // gives false.
    QSet<qint64> seen;
    std::optional<qint64> current = panelId;
    while (current && !seen.contains(*current)) {
        if (*current == candidate) return true;
        seen.insert(*current);
        sql::Statement parent(db, "SELECT parent_id FROM panels WHERE id = ?");
        parent.bind(1, *current);
        // Cleared before the read, so a missing row or a NULL parent ends the climb instead of
        // repeating the same id.
        current.reset();
        if (parent.next() && !parent.isNull(0)) current = parent.int64(0);
    }
    return false;
}

} // namespace

void DatabaseManager::loadPanelsOnQueue() {
    setPanels(readPanelRows(db()));
}

// Waits until the rows are read, but the list itself is published by a block posted to the main
// queue, so a caller must wait for panelsChanged before relying on the new panels.
void DatabaseManager::loadPanels() {
    queue_->sync([this] { loadPanelsOnQueue(); });
}

void DatabaseManager::fetchPanels(std::function<void(QList<PanelTable>)> completion) {
    queue_->async([this, completion = std::move(completion)] {
        // The rows are read while this capture is built, still on the database queue; the main
        // thread receives a finished list. This path leaves panels_ alone and emits nothing.
        MainQueue::async(this, [completion, panels = readPanelRows(db())] {
            if (completion) completion(panels);
        });
    });
}

// The assignment comes before the signal, so a listener that calls mainPanels or subPanels sees
// the new rows. Those getters read panels_ without a lock and so belong on the main thread, where
// it is replaced.
void DatabaseManager::setPanels(QList<PanelTable> panels) {
    MainQueue::async(this, [this, panels = std::move(panels)] {
        panels_ = panels;
        emit panelsChanged();
    });
}

QList<PanelTable> DatabaseManager::mainPanels() const {
    QList<PanelTable> result;
    for (const PanelTable& panel : panels_)
        if (!panel.isSub) result.append(panel);
    return sortedByOrder(std::move(result));
}

// A sub-panel with no parent id matches no parentId here, because an empty optional is unequal to
// any number.
QList<PanelTable> DatabaseManager::subPanels(qint64 parentId) const {
    QList<PanelTable> result;
    for (const PanelTable& panel : panels_)
        if (panel.isSub && panel.parentId == parentId) result.append(panel);
    return sortedByOrder(std::move(result));
}

int DatabaseManager::nextPanelOrderIndexOnQueue(std::optional<qint64> parentId) {
    // IS rather than = lets one statement serve both levels: with a NULL parameter it matches the
    // rows without a parent, where = would match nothing. MAX yields NULL when there are no
    // siblings, which SQLite reads as 0, so the first panel gets 1; siblings at 1, 2 and 5 give 6,
    // gaps included.
    sql::Statement query(db(), "SELECT MAX(order_index) FROM panels WHERE parent_id IS ?");
    query.bind(1, parentId);
    return (query.next() ? query.int32(0) : 0) + 1;
}

// The answer holds until another queued insert or move takes the index. Adding through addPanel or
// addSubPanel avoids that gap, as they pick the index and insert the row in one block.
int DatabaseManager::nextPanelOrderIndex(std::optional<qint64> parentId) {
    return queue_->sync([&] { return nextPanelOrderIndexOnQueue(parentId); });
}

qint64 DatabaseManager::insertPanelOnQueue(const QString& name, bool isSub, std::optional<qint64> parentId,
                                           int orderIndex, std::optional<double> width) {
    sql::Statement insert(
        db(),
        "INSERT INTO panels (name, is_sub, parent_id, order_index, panel_width) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, name).bindBool(2, isSub).bind(3, parentId).bindInt(4, orderIndex).bind(5, width);
    if (!insert.run()) {
        StoreLog::failure("Error inserting panel", db());
        // 0 stands for a failed insert and reaches the callers, and the completion of the
        // asynchronous addPanel, as the id.
        return 0;
    }
    // SQLite keeps this value per connection, so it must be read right after the insert and before
    // the queue runs another one.
    return sqlite3_last_insert_rowid(db());
}

qint64 DatabaseManager::insertPanel(const QString& name, bool isSub, std::optional<qint64> parentId,
                                    int orderIndex, std::optional<double> width) {
    return queue_->sync([&] { return insertPanelOnQueue(name, isSub, parentId, orderIndex, width); });
}

qint64 DatabaseManager::addPanel(const QString& name) {
    return queue_->sync([&] {
        return insertPanelOnQueue(name, false, std::nullopt, nextPanelOrderIndexOnQueue(std::nullopt), {});
    });
}

qint64 DatabaseManager::addSubPanel(const QString& name, qint64 parentId) {
    return queue_->sync(
        [&] { return insertPanelOnQueue(name, true, parentId, nextPanelOrderIndexOnQueue(parentId), {}); });
}

void DatabaseManager::addPanel(const QString& name, std::optional<qint64> parentId, IdCompletion completion) {
    queue_->async([this, name, parentId, completion = std::move(completion)] {
        // The order index is taken here, with the row: panels added just before count.
        const qint64 id = insertPanelOnQueue(name, parentId.has_value(), parentId,
                                             nextPanelOrderIndexOnQueue(parentId), {});
        if (completion) MainQueue::async(this, [completion, id] { completion(id); });
    });
}

// Shared path of the three single-column edits. The statement pointer is used after this call has
// returned, so it must point to text that lives on, such as the literals passed below; bind
// likewise runs later and must hold its values by copy.
void DatabaseManager::updatePanel(const char* statement, std::function<void(sql::Statement&)> bind,
                                  std::function<void(bool)> completion) {
    queue_->async([this, statement, bind = std::move(bind), completion = std::move(completion)] {
        sql::Statement update(db(), statement);
        bind(update);
        // An id that matches no row still counts as stored, since an UPDATE that changes zero rows
        // is no error in SQLite.
        const bool stored = update.run();
        if (!stored) StoreLog::failure("Error updating panel", db());
        if (completion) MainQueue::async(this, [completion, stored] { completion(stored); });
    });
}

void DatabaseManager::updatePanelName(qint64 panelId, const QString& name,
                                      std::function<void(bool)> completion) {
    updatePanel(
        "UPDATE panels SET name = ? WHERE id = ?",
        [=](sql::Statement& s) { s.bind(1, name).bind(2, panelId); }, std::move(completion));
}

void DatabaseManager::updatePanelWidth(qint64 panelId, std::optional<double> width,
                                       std::function<void(bool)> completion) {
    // An empty width is bound as it is and clears the stored one, so the row reads back without a
    // width.
    updatePanel(
        "UPDATE panels SET panel_width = ? WHERE id = ?",
        [=](sql::Statement& s) { s.bind(1, width).bind(2, panelId); }, std::move(completion));
}

void DatabaseManager::updatePanelVisibility(qint64 panelId, bool visible,
                                            std::function<void(bool)> completion) {
    updatePanel(
        "UPDATE panels SET is_visible = ? WHERE id = ?",
        [=](sql::Statement& s) { s.bindBool(1, visible).bind(2, panelId); }, std::move(completion));
}

void DatabaseManager::swapPanelOrder(qint64 firstId, qint64 secondId, const QList<PanelTable>& panels) {
    // This check uses the caller's list to turn down unknown ids without queueing any work. The
    // indexes in that list aren't used; the block below reads both again.
    const PanelTable* first = findPanel(panels, firstId);
    const PanelTable* second = findPanel(panels, secondId);
    if (!first || !second) {
        StoreLog::failure("Panel doesn't exist");
        return;
    }
    queue_->async([this, firstId, secondId] {
        // Read here, not from the published list: a swap queued just before may have changed them.
        auto orderOf = [this](qint64 id) -> std::optional<int> {
            sql::Statement query(db(), "SELECT order_index FROM panels WHERE id = ?");
            query.bind(1, id);
            return query.next() ? std::optional<int>(query.int32(0)) : std::nullopt;
        };
        const std::optional<int> firstOrder = orderOf(firstId);
        const std::optional<int> secondOrder = orderOf(secondId);
        if (!firstOrder || !secondOrder) {
            StoreLog::failure("Panel doesn't exist");
            return;
        }
        sql::Transaction transaction(db());
        sql::Statement update(db(), "UPDATE panels SET order_index = ? WHERE id = ?");
        bool ok = update.bindInt(1, *secondOrder).bind(2, firstId).run();
        // A statement that has been stepped must be reset before it takes new values, so the
        // second update depends on this line.
        update.reset();
        ok = update.bindInt(1, *firstOrder).bind(2, secondId).run() && ok;
        // Both updates share one transaction, and the commit is tried only when both ran. With a
        // single one stored, the two panels would share an index.
        if (!ok || !transaction.commit()) StoreLog::failure("Error swapping panel order", db());
    });
}

void DatabaseManager::moveSubPanel(qint64 subPanelId, qint64 newParentId, const QList<PanelTable>& panels) {
    const PanelTable* sub = findPanel(panels, subPanelId);
    const PanelTable* parent = findPanel(panels, newParentId);
    // The moved panel must be a sub-panel and the new parent a main panel, judged by the caller's
    // list. The table may have changed since, so the queued block checks the ancestry again.
    if (!sub || !sub->isSub || !parent || parent->isSub) {
        StoreLog::failure("Invalid sub-panel or parent panel");
        return;
    }
    queue_->async([this, subPanelId, newParentId] {
        if (isSelfOrAncestor(db(), subPanelId, newParentId)) {
            StoreLog::failure("Refused to move a panel below itself");
            return;
        }
        // Places the panel after its new siblings. If it is already under this parent its own
        // index counts too: of 1, 2 and 3, moving the first gives it 4.
        const int order = nextPanelOrderIndexOnQueue(newParentId);
        sql::Statement update(db(), "UPDATE panels SET parent_id = ?, order_index = ? WHERE id = ?");
        update.bind(1, newParentId).bindInt(2, order).bind(3, subPanelId).run();
    });
}

// Inserts the moved panel directly after the target by opening a slot in the target's parent. With
// siblings at 1, 2, 3 and 4 and the target at 2, the last two become 4 and 5 and the moved panel
// takes 3. Its old slot stays empty, which is harmless because only the relative order counts.
void DatabaseManager::moveSubPanelBelow(qint64 movedId, qint64 targetId) {
    queue_->async([this, movedId, targetId] {
        qint64 parentId = 0;
        int targetOrder = 0;
        {
            sql::Statement target(db(),
                                  "SELECT parent_id, order_index FROM panels WHERE id = ? AND is_sub = 1");
            target.bind(1, targetId);
            if (target.next()) {
                parentId = target.int64(0);
                targetOrder = target.int32(1);
            }
        }
        // 0 covers both a target that isn't a stored sub-panel and one whose parent is NULL.
        if (parentId == 0) {
            StoreLog::failure("Invalid target sub-panel");
            return;
        }
        // The moved panel may not become its own ancestor (a panel moved below its own sub-panel).
        if (isSelfOrAncestor(db(), movedId, parentId)) {
            StoreLog::failure("Refused to move a panel below itself");
            return;
        }
        sql::Transaction transaction(db());
        // The shift must come before the move: the other way round it would push the moved panel
        // along with its new siblings. A moved panel that already has this parent may be shifted
        // here, but the next statement overwrites its index.
        sql::Statement shift(db(), "UPDATE panels SET order_index = order_index + 1 WHERE parent_id = ? AND "
                                   "order_index > ? AND is_sub = 1");
        bool ok = shift.bind(1, parentId).bindInt(2, targetOrder).run();
        sql::Statement move(db(), "UPDATE panels SET parent_id = ?, order_index = ? WHERE id = ?");
        ok = ok && move.bind(1, parentId).bindInt(2, targetOrder + 1).bind(3, movedId).run();
        if (!ok || !transaction.commit()) {
            StoreLog::failure("Error moving sub-panel", db());
            return;
        }
        StoreLog::trace(QStringLiteral("Moved sub-panel %1 to below sub-panel %2 in parent panel %3")
                            .arg(movedId)
                            .arg(targetId)
                            .arg(parentId));
    });
}

bool DatabaseManager::makeMainPanels(const QSet<qint64>& panelIds) {
    return queue_->sync([&] {
        sql::Transaction transaction(db());
        // An empty set commits without changing a row and gives true. Otherwise all ids are
        // promoted or none, since the first failure skips the remaining updates and the commit.
        // The order indexes stay as they were.
        bool ok = transaction.active();
        for (qint64 id : panelIds) {
            sql::Statement update(db(), "UPDATE panels SET is_sub = 0, parent_id = NULL WHERE id = ?");
            ok = ok && update.bind(1, id).run();
        }
        if (!ok || !transaction.commit()) {
            StoreLog::failure("Error making sub-panels main panels", db());
            return false;
        }
        return true;
    });
}

// Expects its caller to hold a transaction: a false return can come after some rows are already
// deleted. hadShortcut is only ever raised here, so the caller must start it at false.
bool DatabaseManager::deletePanelTreeOnQueue(qint64 panelId, bool& hadShortcut) {
    // Walks the tree breadth-first with a visited set, so a parent loop in the table ends.
    QList<qint64> order{panelId};
    QSet<qint64> seen{panelId};
    // The list grows while it is walked, so it is read by index and its size is checked again on
    // each turn. Panel 1 with children 2 and 3, and 4 under 2, gives 1, 2, 3, 4, and the deletion
    // below runs 4, 3, 2, 1.
    for (qsizetype i = 0; i < order.size(); ++i) {
        sql::Statement children(db(), "SELECT id FROM panels WHERE parent_id = ?");
        children.bind(1, order[i]);
        while (children.next()) {
            const qint64 child = children.int64(0);
            if (!seen.contains(child)) {
                seen.insert(child);
                order.append(child);
            }
        }
        // A child list that broke off would leave panels behind whose parent is gone, so the
        // deletion stops before any row is removed.
        if (children.resultCode() != SQLITE_DONE) return false;
    }
    // Children before their parents.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const qint64 id = *it;
        // The links are gathered first and the query ends with its block, so no read of the links
        // table is open while its rows are being deleted.
        QList<QPair<qint64, QString>> panelLinks;
        {
            sql::Statement query(db(), "SELECT id, path FROM links WHERE panel_id = ?");
            query.bind(1, id);
            while (query.next())
                panelLinks.append({query.int64(0), query.text(1).value_or(QString())});
            if (query.resultCode() != SQLITE_DONE) return false;
        }
        for (const auto& [linkId, path] : panelLinks) {
            // The shortcut must be looked for before the link rows are deleted.
            sql::Statement count(db(), "SELECT COUNT(*) FROM link_shortcuts WHERE link_path = ?");
            count.bind(1, path);
            if (count.next() && count.int64(0) > 0) hadShortcut = true;
            if (!deleteLinkRowsOnQueue(linkId, path)) return false;
        }
        sql::Statement remove(db(), "DELETE FROM panels WHERE id = ?");
        if (!remove.bind(1, id).run()) return false;
        StoreLog::trace(QStringLiteral("Deleted panel: %1 with %2 links").arg(id).arg(panelLinks.size()));
    }
    return true;
}

void DatabaseManager::deletePanel(qint64 panelId) {
    queue_->async([this, panelId] {
        bool hadShortcut = false;
        {
            sql::Transaction transaction(db());
            if (!deletePanelTreeOnQueue(panelId, hadShortcut) || !transaction.commit()) {
                StoreLog::failure("Error deleting panel", db());
                // Without a commit the shortcuts are still stored, so listeners must not be told
                // of a change.
                hadShortcut = false;
            }
        }
        // Posted after the block above has ended the transaction, so the reloads read its final
        // state. They also run after a failure, which publishes again what is still stored.
        MainQueue::async(this, [this, hadShortcut] {
            if (hadShortcut) postLinkShortcutsChanged();
            loadPanels();
            loadLinks();
        });
    });
}

} // namespace vl
