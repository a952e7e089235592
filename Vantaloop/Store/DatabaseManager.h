#pragma once

#include "Store/DatabaseFile.h"
#include "Store/DatabaseQueue.h"
#include "Store/FocusExcludeApp.h"
#include "Store/LinkShortcut.h"
#include "Store/LinkTable.h"
#include "Store/PanelTable.h"
#include "Store/SpaceTable.h"
#include "Store/SwiftMouseExcludeApp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace vl {

namespace sql {
class Statement;
}

// One order change of a link, for reordering many links at once.
struct LinkOrderChange {
    QString path;
    qint64 panelId = kAppsListPanelId;
    qint64 orderIndex = 0;
};

// A link to be placed in a panel (dropped files and folders).
struct NewLinkRow {
    QString path;
    LinkType linkType = LinkType::file;
};

// Both lists of the launcher's rows, read together on the queue.
struct LauncherRows {
    QList<LinkTable> links;
    QList<PanelTable> panels;
};

// Rows the launcher found dangling at load; removed together or not at all.
struct LauncherOrphans {
    QStringList linkPaths;
    QList<qint64> shortcutIds;
    QList<qint64> iconIds;
    QList<qint64> mouseGestureLinkIds;
    QList<qint64> keyboardGestureLinkIds;
    bool isEmpty() const {
        return linkPaths.isEmpty() && shortcutIds.isEmpty() && iconIds.isEmpty() &&
               mouseGestureLinkIds.isEmpty() && keyboardGestureLinkIds.isEmpty();
    }
};

// The one store: the SQLite file, the serial "database-queue" every statement runs on,
// and the published lists `panels`, `links` and `spaces`, replaced whole on the main thread.
// Waiting operations block the caller until the queue has run them; queued operations
// return at once and report later on the main thread.
class DatabaseManager : public QObject {
    Q_OBJECT
public:
    // The shared store on the per-user data path, created on first use.
    static DatabaseManager& shared();
    // "<data dir>/<bundle id>/<app name>.db" in the user's data location.
    static QString defaultPath();

    // A store on a given file (tests and tools); opens, creates, migrates and loads.
    explicit DatabaseManager(const QString& dbPath, DatabaseOptions options = {}, QObject* parent = nullptr);
    ~DatabaseManager() override;

    const QString& dbPath() const { return dbPath_; }
    // Whether this run created the database file (missing, empty, or replaced after damage).
    bool createdDatabaseFile() const { return createdFile_; }
    // What went wrong opening the file, for the app to tell the user at start.
    OpenProblem openProblem() const { return openProblem_; }
    const QString& damagedFileKeptAt() const { return keptAsidePath_; }

    // Published lists; read on the main thread.
    const QList<PanelTable>& panels() const { return panels_; }
    const QList<LinkTable>& links() const { return links_; }
    const QList<SpaceTable>& spaces() const { return spaces_; }

    using IdCompletion = std::function<void(qint64 id)>;

    // --- Panels ---
    void loadPanels();
    void fetchPanels(std::function<void(QList<PanelTable>)> completion);
    void setPanels(QList<PanelTable> panels);
    QList<PanelTable> mainPanels() const;
    QList<PanelTable> subPanels(qint64 parentId) const;
    int nextPanelOrderIndex(std::optional<qint64> parentId);
    qint64 insertPanel(const QString& name, bool isSub, std::optional<qint64> parentId, int orderIndex,
                       std::optional<double> width);
    // These two wait for the queue (seeding, tests) and return the new row's id, 0 on failure.
    qint64 addPanel(const QString& name);
    qint64 addSubPanel(const QString& name, qint64 parentId);
    // Queued: a main panel, or a sub-panel of `parentId`, after the last one there. The
    // completion gets the new row's id, 0 on failure.
    void addPanel(const QString& name, std::optional<qint64> parentId, IdCompletion completion);
    // Queued; the completions, when given, learn on the main thread whether the row was written.
    void updatePanelName(qint64 panelId, const QString& name,
                         std::function<void(bool stored)> completion = {});
    void updatePanelWidth(qint64 panelId, std::optional<double> width,
                          std::function<void(bool stored)> completion = {});
    void updatePanelVisibility(qint64 panelId, bool visible,
                               std::function<void(bool stored)> completion = {});
    // Queued, as are the moves below.
    void swapPanelOrder(qint64 firstId, qint64 secondId, const QList<PanelTable>& panels);
    void moveSubPanel(qint64 subPanelId, qint64 newParentId, const QList<PanelTable>& panels);
    void moveSubPanelBelow(qint64 movedId, qint64 targetId);
    void deletePanel(qint64 panelId);
    // Blocking, in one transaction: the panels become main panels (a parent loop broken).
    bool makeMainPanels(const QSet<qint64>& panelIds);

    // --- Links ---
    // Where a queued write put a link: its row id (0 when the store refused it) and its order index.
    struct PlacedLink {
        qint64 id = 0;
        int orderIndex = 0;
    };
    using PlacedCompletion = std::function<void(PlacedLink placed)>;
    void loadLinks();
    void fetchLinks(std::function<void(QList<LinkTable>)> completion);
    void setLinks(QList<LinkTable> links);
    void addLink(const QString& path, qint64 panelId);
    void insertAppLink(const QString& path, qint64 panelId, int orderIndex, std::optional<QString> title = {},
                       IdCompletion completion = {});
    void insertFolderLink(const QString& path, qint64 panelId, int orderIndex,
                          std::optional<QString> title = {}, IdCompletion completion = {});
    void insertFileLink(const QString& path, qint64 panelId, int orderIndex,
                        std::optional<QString> title = {}, IdCompletion completion = {});
    void insertWebLink(const QString& address, qint64 panelId, int orderIndex, const QString& title,
                       bool useProxy, bool showInMenuBar, std::optional<QByteArray> icon = {},
                       IdCompletion completion = {});
    // A file, folder or application link at `orderIndex`, or without one at the panel's end.
    // The end's order index (the largest plus 1, 1 when empty) is taken on the queue as the row
    // goes in, so every write queued before it counts.
    void insertLocalLink(const QString& path, qint64 panelId, std::optional<int> orderIndex, LinkType type,
                         std::optional<QString> title, PlacedCompletion completion);
    // A web link at the panel's end, its order index taken in the same way.
    void appendWebLink(const QString& address, qint64 panelId, const QString& title, bool useProxy,
                       bool showInMenuBar, std::optional<QByteArray> icon, PlacedCompletion completion);
    // The completion, when given, learns on the main thread whether the edit was stored.
    void updateWebLink(const QString& oldAddress, const QString& newAddress, const QString& title,
                       bool useProxy, bool showInMenuBar, std::optional<QByteArray> icon = {},
                       std::function<void(bool stored)> completion = {});
    // Queued: the icon of the web link at `address`, when it has none yet or, with `replacing`,
    // still holds exactly that one (a fetched icon that comes after the link was stored never
    // replaces one given meanwhile). The completion, when given, learns on the main thread
    // whether the icon was stored.
    void addWebLinkIcon(const QString& address, const QByteArray& icon,
                        const std::optional<QByteArray>& replacing = std::nullopt,
                        std::function<void(bool stored)> completion = {});
    void updateLinkOrder(const QString& path, qint64 panelId, int orderIndex);
    // Many order changes in one transaction (a drag that reorders a whole panel). The
    // completion, when given, learns on the main thread whether all were stored.
    void updateLinkOrders(const QList<LinkOrderChange>& changes,
                          std::function<void(bool stored)> completion = {});
    void updateLinkVisibility(const QString& path, bool visible);
    void updateLinkTitle(const QString& path, std::optional<QString> title);
    void updateLinkWindowState(const QString& path, std::optional<QString> windowState);
    void updateLinkKeepAlive(const QString& path, bool keepAlive);
    void updateLinkMobileMode(const QString& path, bool mobileMode);
    void updateLinkShowInMenuBar(const QString& path, bool showInMenuBar);
    void updateLinkPinned(const QString& path, bool pinned);
    void updateLinkZoom(const QString& path, double zoom);
    void deleteLink(qint64 linkId);
    void deleteLinkByPath(const QString& path);

    // --- Link shortcuts and icons ---
    // Queued. An absent key code or flags value clears the link's hotkey. The completion, when
    // given, learns on the main thread whether the write was stored.
    void setLinkShortcut(const QString& linkPath, std::optional<qint64> linkId,
                         std::optional<quint16> keyCode, std::optional<quint64> flags, LinkType linkType,
                         std::function<void(bool stored)> completion = {});
    // Waited for on the queue: workers and tests only.
    QHash<QString, LinkShortcut> getAllLinkShortcuts();
    // Queued read of every link's hotkey; the answer comes on the main thread.
    void fetchLinkShortcuts(std::function<void(QHash<QString, LinkShortcut>)> completion);
    std::optional<LinkShortcut> getLinkShortcut(const QString& linkPath);
    QList<RawShortcut> getRawShortcuts();
    // Pairs of (icon row id, link id).
    QList<QPair<qint64, qint64>> getLinkIconIds();
    void deleteLinkShortcut(qint64 shortcutId);
    void deleteLinkIcon(qint64 iconId);
    // The stored icon; none when there is none, or when it is larger than maxLinkIconBytes (left
    // unread, with a line in the log).
    std::optional<QByteArray> getLinkIcon(qint64 linkId);
    // Icons the app stores are pictures of at most 256 px; this is many times their size.
    static constexpr qint64 maxLinkIconBytes = 4 * 1024 * 1024;
    void postLinkShortcutsChanged();

    // --- Launcher model support ---
    // Waited for on the queue (the model loads on a worker). None when either read failed, so a
    // caller never mistakes a failure for "no rows".
    std::optional<LauncherRows> readLauncherRows();
    // Queued. In one transaction: the panel's links at or after `orderIndex` move up by one and
    // the path takes that place (its row is updated in place, or inserted). The completion gets
    // the row id, 0 on failure.
    void placeLinkAt(const QString& path, qint64 panelId, int orderIndex, IdCompletion completion = {});
    // Queued. In one transaction: the panel's other links at or after `orderIndex` move up by
    // the number of rows, and the rows take `orderIndex`, `orderIndex` + 1, ... (inserted, or
    // their existing rows updated in place). The completion gets the row ids in the order
    // given; empty (nothing written) on failure.
    void placeLinksAt(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex,
                      std::function<void(QList<qint64> ids)> completion = {});
    // Finds and deletes in one transaction the rows left dangling: links of panels that are
    // gone, and the shortcuts, icons and gesture bindings of links that are gone (a local
    // link's shortcut also when `targetIsMissing` says its file is). A link added meanwhile
    // therefore keeps its icon and shortcut. Nothing is judged without any panel. What was
    // deleted; none (and nothing deleted) on failure. `targetIsMissing` runs before the
    // transaction, off the queue and for a bounded time: a path on a hung network volume never
    // holds up the store's writes, and a target without an answer by then counts as present.
    std::optional<LauncherOrphans>
    removeLauncherOrphans(const std::function<bool(const QString&)>& targetIsMissing);

    // --- Exclusion lists and gesture bindings ---
    QList<FocusExcludeApp> getFocusExcludedApps();
    void addFocusExcludedApp(const QString& title, const QString& bundleId);
    void removeFocusExcludedApp(const QString& bundleId);
    bool isFocusExcludeEmpty();
    QList<SwiftMouseExcludeApp> getSwiftMouseExcludedApps();
    void addSwiftMouseExcludedApp(const QString& title, const QString& bundleId);
    void removeSwiftMouseExcludedApp(const QString& bundleId);
    QHash<qint64, QString> getSwiftMouseLinks();
    void setSwiftMouseLink(qint64 linkId, const QString& gesture);
    void deleteSwiftMouseLink(qint64 linkId);
    QHash<qint64, QString> getSwiftKeyboardLinks();
    void setSwiftKeyboardLink(qint64 linkId, const QString& shortcut);
    void deleteSwiftKeyboardLink(qint64 linkId);

    // --- Snapshots ---
    void loadSpaces();
    void saveSpace(const SpaceTable& space);
    void reorderSpaces(const QList<SpaceTable>& spaces);
    // Publishes a list now, without storing it (a live reorder before its write lands). Main thread.
    void setSpaces(QList<SpaceTable> spaces);
    void deleteSpace(qint64 spaceId);

    // Queued: `then` runs on the main thread once every write queued before it has committed.
    void afterQueuedWrites(std::function<void()> then);

    // Runs a block on the store's queue and waits for it (seeding, tests).
    template <typename F> auto onQueue(F&& block) { return queue_->sync(std::forward<F>(block)); }
    // Runs what is queued, then closes the file as this object's end does (the write-ahead log
    // folded into it), for an end that skips the destructors. Later statements find no database.
    void closeFile();

signals:
    void panelsChanged();
    void linksChanged();
    void spacesChanged();

private:
    sqlite3* db() const;

    // Bodies that run on the queue inside the caller's dispatch.
    void loadPanelsOnQueue();
    void loadLinksOnQueue();
    void loadSpacesOnQueue();
    qint64 insertPanelOnQueue(const QString& name, bool isSub, std::optional<qint64> parentId, int orderIndex,
                              std::optional<double> width);
    int nextPanelOrderIndexOnQueue(std::optional<qint64> parentId);
    void updatePanel(const char* statement, std::function<void(sql::Statement&)> bind,
                     std::function<void(bool)> completion);
    // Both return whether every statement ran; the caller's transaction rolls back otherwise.
    bool deletePanelTreeOnQueue(qint64 panelId, bool& hadShortcut);
    bool deleteLinkRowsOnQueue(qint64 linkId, std::optional<QString> path);
    void writeLinkShortcutOnQueue(const QString& linkPath, std::optional<qint64> linkId,
                                  std::optional<quint16> keyCode, std::optional<quint64> flags,
                                  LinkType linkType, bool& committed);
    QHash<QString, LinkShortcut> readLinkShortcutsOnQueue();
    void writeSpaceOnQueue(const SpaceTable& space);
    QHash<qint64, QString> readLinkIdTextMap(const char* sql);
    std::optional<LauncherOrphans>
    findLauncherOrphansOnQueue(const std::function<bool(const QString&)>& targetIsMissing);
    bool deleteLauncherOrphansOnQueue(const LauncherOrphans& orphans);
    // Runs a write on the queue, handing `failure` to the log when it does not complete.
    void queueWrite(const char* statement, const char* failure, std::function<void(sql::Statement&)> bind);

    // No order index: the panel's next, taken on the queue.
    void insertLink(const char* failure, const QString& path, qint64 panelId, std::optional<int> orderIndex,
                    LinkType type, std::optional<QString> title, PlacedCompletion completion);
    void writeWebLink(const QString& address, qint64 panelId, std::optional<int> orderIndex,
                      const QString& title, bool useProxy, bool showInMenuBar, std::optional<QByteArray> icon,
                      PlacedCompletion completion);
    int nextLinkOrderIndexOnQueue(qint64 panelId);
    qint64 placeLinkOnQueue(const QString& path, qint64 panelId, int orderIndex);
    QList<qint64> placeLinksOnQueue(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex);
    void updateLinkSetting(const char* sql, const char* failure, const QString& path,
                           const std::function<void(sql::Statement&)>& bindValue, bool reload);
    // On the queue: publishes the links again, then answers on the main thread.
    void reloadLinksThenAnswer(PlacedCompletion completion, PlacedLink placed);

    QString dbPath_;
    std::unique_ptr<DatabaseQueue> queue_;
    std::unique_ptr<DatabaseFile> file_;
    bool createdFile_ = false;
    OpenProblem openProblem_ = OpenProblem::none;
    QString keptAsidePath_;
    QList<PanelTable> panels_;
    QList<LinkTable> links_;
    QList<SpaceTable> spaces_;
};

} // namespace vl
