// Reads and writes of the launcher model that must see a consistent store: both row lists
// at once, placement with the shift of the following links, and the orphan clean-up.
#include "Store/DatabaseManager.h"

#include "Base/MainQueue.h"
#include "Store/RowReaders.h"
#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

#include <QSet>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vl {

namespace {

// How long the clean-up waits for its looks at local shortcut targets.
constexpr std::chrono::milliseconds kTargetLookBound{2000};

// Looks at the paths one after another on a thread of its own and waits at most `bound` for
// the answers; a look that hangs (a network volume that does not answer) is left behind, and
// the paths it did not reach count as present.
QSet<QString> missingTargets(const QStringList& paths, std::function<bool(const QString&)> isMissing,
                             std::chrono::milliseconds bound) {
    // Held through a shared_ptr by the waiting caller and the detached thread, because either may
    // finish last: after a timeout the thread can still write here when the caller has returned.
    // The mutex guards both missing and done.
    struct Answers {
        std::mutex mutex;
        std::condition_variable finished;
        QSet<QString> missing;
        bool done = false;
    };
    auto answers = std::make_shared<Answers>();
    // The thread owns its copies of the paths and the callable, since it can outlive this call.
    // Whatever isMissing refers to must stay valid after the caller has returned, and it must be
    // fit to run on a foreign thread.
    std::thread([answers, paths, isMissing = std::move(isMissing)] {
        for (const QString& path : paths) {
            // The look runs before the lock is taken. wait_for must get the mutex back before it
            // can return, so a look that hung while holding it would defeat the bound.
            const bool missing = isMissing(path);
            std::lock_guard lock(answers->mutex);
            if (missing) answers->missing.insert(path);
        }
        std::lock_guard lock(answers->mutex);
        answers->done = true;
        answers->finished.notify_all();
    }).detach();
    std::unique_lock lock(answers->mutex);
    // The predicate covers spurious wake-ups and a thread that was done before the wait began. On
    // a timeout the set is returned as it stands: if a is missing, b exists and c hangs, the
    // answer is just a.
    answers->finished.wait_for(lock, bound, [&answers] { return answers->done; });
    return answers->missing;
}

} // namespace

// Reads links and panels in one block on the queue. nullopt stands for a failed read, so a caller
// can tell it from an empty store, which gives two empty lists.
std::optional<LauncherRows> DatabaseManager::readLauncherRows() {
    return queue_->sync([this]() -> std::optional<LauncherRows> {
        bool linksOk = false;
        bool panelsOk = false;
        // Braced initializers are evaluated left to right, so both flags are set by the time they
        // are tested.
        LauncherRows rows{readLinkRows(db(), &linksOk), readPanelRows(db(), &panelsOk)};
        if (!linksOk || !panelsOk) return std::nullopt;
        return rows;
    });
}

// Makes room, then puts the link into the gap, in one transaction. With orders 1, 2, 3 in the
// panel, placing a new path at 2 moves the old 2 and 3 to 3 and 4. The path itself is left out of
// the shift, as its own row is set by the upsert. Returns the row id, or 0 on failure.
qint64 DatabaseManager::placeLinkOnQueue(const QString& path, qint64 panelId, int orderIndex) {
    sql::Transaction transaction(db());
    sql::Statement shift(db(), "UPDATE links SET order_index = order_index + 1 "
                               "WHERE panel_id = ? AND order_index >= ? AND path <> ?");
    bool ok = transaction.active() && shift.bind(1, panelId).bindInt(2, orderIndex).bind(3, path).run();
    qint64 id = 0;
    if (ok) {
        // On a conflict just the panel and position change, so a link that is moved keeps its id
        // and its other columns.
        sql::Statement place(db(), "INSERT INTO links (path, panel_id, order_index) VALUES (?, ?, ?) "
                                   "ON CONFLICT(path) DO UPDATE SET panel_id = excluded.panel_id, "
                                   "order_index = excluded.order_index RETURNING id");
        place.bind(1, path).bind(2, panelId).bindInt(3, orderIndex);
        if (place.next()) id = place.int64(0);
        // next() stopped at the returned row; run() carries the statement to its end, which SQLite
        // needs before a commit and which brings out a late error.
        ok = id > 0 && place.run();
    }
    if (!ok || !transaction.commit()) {
        StoreLog::failure("Error moving link", db());
        return 0;
    }
    return id;
}

// Answers on the main thread with the row id, or 0 if nothing was placed.
void DatabaseManager::placeLinkAt(const QString& path, qint64 panelId, int orderIndex,
                                  IdCompletion completion) {
    queue_->async([this, path, panelId, orderIndex, completion = std::move(completion)] {
        const qint64 id = placeLinkOnQueue(path, panelId, orderIndex);
        if (completion) MainQueue::async(this, [completion, id] { completion(id); });
    });
}

// Places a whole drop as one block, keeping the order of rows. Dropping two new links at 1 moves
// the old 1 and 2 to 3 and 4, and the new ones take 1 and 2. Returns one id per row in the same
// order, or an empty list if any step fails.
QList<qint64> DatabaseManager::placeLinksOnQueue(const QList<NewLinkRow>& rows, qint64 panelId,
                                                 int orderIndex) {
    sql::Transaction transaction(db());
    bool ok = transaction.active();
    // The placed paths are left out of the shift: a link dropped again keeps its own row.
    QString shiftSql = QStringLiteral("UPDATE links SET order_index = order_index + ? "
                                      "WHERE panel_id = ? AND order_index >= ? AND path NOT IN (");
    // One placeholder per row, so two rows give "NOT IN (?, ?)". They follow the three fixed
    // parameters, hence the binding from 4 on.
    for (int i = 0; i < rows.size(); ++i)
        shiftSql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    shiftSql += QLatin1Char(')');
    // A named array, so that the pointer handed to the statement stays valid while the statement
    // is in use.
    const QByteArray shiftText = shiftSql.toUtf8();
    if (ok) {
        sql::Statement shift(db(), shiftText.constData());
        shift.bindInt(1, int(rows.size())).bind(2, panelId).bindInt(3, orderIndex);
        for (int i = 0; i < rows.size(); ++i)
            shift.bind(4 + i, rows[i].path);
        ok = shift.run();
    }
    QList<qint64> ids;
    for (int i = 0; ok && i < rows.size(); ++i) {
        // link_type is written for new rows; a path that is already a link keeps its stored type.
        sql::Statement place(db(),
                             "INSERT INTO links (path, panel_id, order_index, link_type) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(path) DO UPDATE SET panel_id = excluded.panel_id, "
                             "order_index = excluded.order_index RETURNING id");
        place.bind(1, rows[i].path)
            .bind(2, panelId)
            .bindInt(3, orderIndex + i)
            .bindInt(4, rawValue(rows[i].linkType));
        const qint64 id = place.next() ? place.int64(0) : 0;
        ok = id > 0 && place.run();
        ids.append(id);
    }
    if (!ok || !transaction.commit()) {
        StoreLog::failure("Error placing dropped links", db());
        return {};
    }
    return ids;
}

void DatabaseManager::placeLinksAt(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex,
                                   std::function<void(QList<qint64> ids)> completion) {
    queue_->async([this, rows, panelId, orderIndex, completion = std::move(completion)] {
        // An empty drop is answered with an empty list without touching the store, the same answer
        // as a failed one.
        QList<qint64> ids = rows.isEmpty() ? QList<qint64>() : placeLinksOnQueue(rows, panelId, orderIndex);
        if (completion) MainQueue::async(this, [completion, ids = std::move(ids)] { completion(ids); });
    });
}

// Collects rows that point at nothing, without deleting any. A link is an orphan if its panel is
// gone; icons, gestures and web shortcuts are orphans if their link is gone or is itself an
// orphan. nullopt means that a read failed.
std::optional<LauncherOrphans>
DatabaseManager::findLauncherOrphansOnQueue(const std::function<bool(const QString&)>& targetIsMissing) {
    bool linksOk = false;
    bool panelsOk = false;
    const QList<LinkTable> links = readLinkRows(db(), &linksOk);
    const QList<PanelTable> panels = readPanelRows(db(), &panelsOk);
    // A failed read proves nothing about the rows.
    if (!linksOk || !panelsOk) return std::nullopt;
    LauncherOrphans orphans;
    // Without any panel there is nothing to judge the rows against.
    if (panels.isEmpty()) return orphans;
    QSet<qint64> panelIds;
    for (const PanelTable& panel : panels)
        panelIds.insert(panel.id);
    // Ids of links that stay. Links with a lost panel are not in it, so what hangs on them is
    // collected in the same pass.
    QSet<qint64> keptIds;
    for (const LinkTable& row : links) {
        if (panelIds.contains(row.panelId))
            keptIds.insert(row.id);
        else
            orphans.linkPaths << row.path;
    }
    {
        sql::Statement query(db(), "SELECT id, link_path, link_id, link_type FROM link_shortcuts");
        while (query.next()) {
            const auto path = query.text(1);
            if (!path) continue;
            // A web shortcut is judged by its link, a local one by its target on disk. Without a
            // callable, local shortcuts count as present.
            const bool orphan = linkTypeFromStored(query.int32(3)) == LinkType::web
                                    ? query.isNull(2) || !keptIds.contains(query.int64(2))
                                    : targetIsMissing && targetIsMissing(*path);
            if (orphan) orphans.shortcutIds << query.int64(0);
        }
    }
    {
        sql::Statement query(db(), "SELECT id, link_id FROM link_icons");
        while (query.next())
            if (!keptIds.contains(query.int64(1))) orphans.iconIds << query.int64(0);
    }
    // These two lists hold link ids, not row ids, and the deletes match on link_id accordingly.
    for (auto [table, ids] :
         {std::pair{"SELECT link_id FROM swift_mouse_links", &orphans.mouseGestureLinkIds},
          std::pair{"SELECT link_id FROM swift_keyboard_links", &orphans.keyboardGestureLinkIds}}) {
        sql::Statement query(db(), table);
        while (query.next())
            if (!keptIds.contains(query.int64(0))) *ids << query.int64(0);
    }
    return orphans;
}

// Stops at the first failure and returns false, leaving the undoing to the caller's transaction.
// The lists may overlap with what deleteLinkRowsOnQueue has already removed; a DELETE that matches
// no row still succeeds.
bool DatabaseManager::deleteLauncherOrphansOnQueue(const LauncherOrphans& orphans) {
    bool done = true;
    for (const QString& path : orphans.linkPaths) {
        if (!done) break;
        qint64 id = 0;
        {
            sql::Statement find(db(), "SELECT id FROM links WHERE path = ?");
            find.bind(1, path);
            if (find.next()) id = find.int64(0);
        }
        // A path without a row counts as done, since there is nothing left to remove.
        done = id == 0 || deleteLinkRowsOnQueue(id, path);
    }
    auto deleteEach = [&](const char* statement, const QList<qint64>& ids) {
        for (qint64 id : ids) {
            if (!done) return;
            sql::Statement remove(db(), statement);
            done = remove.bind(1, id).run();
        }
    };
    deleteEach("DELETE FROM link_shortcuts WHERE id = ?", orphans.shortcutIds);
    deleteEach("DELETE FROM link_icons WHERE id = ?", orphans.iconIds);
    deleteEach("DELETE FROM swift_mouse_links WHERE link_id = ?", orphans.mouseGestureLinkIds);
    deleteEach("DELETE FROM swift_keyboard_links WHERE link_id = ?", orphans.keyboardGestureLinkIds);
    return done;
}

// Works in two visits to the queue, with the looks at the disk between them, so that a slow volume
// does not hold up other database work. nullopt means failure; an empty result means there was
// nothing to remove.
std::optional<LauncherOrphans>
DatabaseManager::removeLauncherOrphans(const std::function<bool(const QString&)>& targetIsMissing) {
    QSet<QString> missing;
    if (targetIsMissing) {
        const QStringList paths = queue_->sync([this] {
            QStringList local;
            sql::Statement query(db(), "SELECT link_path, link_type FROM link_shortcuts");
            while (query.next())
                if (const auto path = query.text(0);
                    path && linkTypeFromStored(query.int32(1)) != LinkType::web)
                    local << *path;
            return local;
        });
        // A shortcut added after the paths were listed is not in this set and so counts as
        // present.
        missing = missingTargets(paths, targetIsMissing, kTargetLookBound);
    }
    const auto removed = queue_->sync([&]() -> std::optional<LauncherOrphans> {
        // The reads that decide and the deletes share one transaction: nothing written in
        // between can be judged from a stale read.
        sql::Transaction transaction(db());
        if (!transaction.active()) return std::nullopt;
        const auto orphans =
            findLauncherOrphansOnQueue([&missing](const QString& path) { return missing.contains(path); });
        if (!orphans) return std::nullopt;
        // Nothing was written, so there is nothing to commit.
        if (orphans->isEmpty()) return orphans;
        if (!deleteLauncherOrphansOnQueue(*orphans) || !transaction.commit()) {
            StoreLog::failure("Error removing orphaned launcher rows", db());
            return std::nullopt;
        }
        return orphans;
    });
    if (removed && !removed->linkPaths.isEmpty())
        MainQueue::async(this, [this] { postLinkShortcutsChanged(); });
    return removed;
}

} // namespace vl
