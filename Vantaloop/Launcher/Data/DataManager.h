#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Data/LinkData.h"
#include "Launcher/Data/LinkOrdering.h"
#include "Store/PanelTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vl {

class DatabaseManager;
class LaunchManager;
struct NewLinkRow;

using LinkMap = QHash<QString, LinkData>;

// The launcher's model: every link of every panel and every installed application of the
// apps list, keyed by path, with the window's mode and loading flags. One object shared by
// the launcher views and services; everything is read and written on the main thread, and
// `changed` is emitted after every change. Loading, icons and launching run on workers that
// work on values handed over from the main thread; results that arrive after `reset` are
// dropped.
class DataManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 APPS_PANEL_ID = -1;

    // What the model asks of its neighbours; each may be left empty.
    struct Hooks {
        std::function<void(const QString& url, const QString& title)> toggleBrowser;
        std::function<void(const QString& oldUrl, const QString& newUrl)> updateBrowserURL;
        std::function<void(const QString& url, bool keepAlive)> setBrowserKeepAlive;
        std::function<void(bool delayed)> updateLayout;
        std::function<void(const LinkMap& links)> updateMenuBarLinks;
        std::function<void(const QString& path)> removeMenuBarLink;
        // Blocking, called on a worker: the icon bytes of a web page, or none.
        std::function<std::optional<QByteArray>(const QString& url, bool useProxy)> fetchFavicon;
        // A plain-text notice for the user (main thread).
        std::function<void(const QString& message)> notify;
    };

    static DataManager& shared();
    DataManager(DatabaseManager& store, LaunchManager& launch, QObject* parent = nullptr);
    ~DataManager() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    Hooks& hooks() { return hooks_; }

    // --- Published state ---
    const LinkMap& linkData() const { return linkData_; }
    std::optional<LinkData> link(const QString& path) const;
    // Goes up with every change of the records: while it holds, a record read earlier is current.
    quint64 contentVersion() const { return contentVersion_; }
    // Changes whenever a record comes or goes or changes what search matches and scopes by (name,
    // title, kind, panel); pictures and flags leave it. No two models share a value.
    quint64 textsVersion() const { return textsVersion_; }
    LauncherMode launcherMode() const { return launcherMode_; }
    bool isDialogShowing() const { return isDialogShowing_; }
    void setDialogShowing(bool showing);
    bool isInitializing() const { return loadsInFlight_ > 0; }
    bool updateAppsListCompleted() const { return updateAppsListCompleted_; }
    void setUpdateAppsListCompleted(bool completed);
    bool iconCacheInvalidated() const { return iconCacheInvalidated_; }
    void setIconCacheInvalidated(bool invalidated);
    const QSet<QString>& newlyAddedLinks() const { return newlyAddedLinks_; }
    double contentOpacity() const { return contentOpacity_; }
    void setContentOpacity(double opacity);
    bool iconLoadingCancelled() const { return iconLoadingCancelled_->load(); }
    void setIconLoadingCancelled(bool cancelled) { iconLoadingCancelled_->store(cancelled); }
    const QSet<QString>& folderIconLoadingPaths() const { return folderIconLoadingPaths_; }

    // --- Model ---
    void reset();
    void setLauncherMode(LauncherMode mode);
    void thumbnailsConfigChanged();
    // Clears the scan flags and rescans the installed applications into the apps list.
    void rescanApplications(std::function<void()> completion = {});

    // --- Loading and icons ---
    void loadData(std::function<void()> completion = {});
    void updateAppsList(const QStringList& paths, std::function<void()> completion = {});
    void loadIcons(const QStringList& paths);
    // The picture the model holds for `path`; never looks at the disk. For a file link a worker
    // checks whether the picture is older than the file (see lookAtTarget).
    QImage iconForPath(const QString& path);
    void clearIconCache();

    // --- Link targets: learnt on workers, the interface thread never looks itself ---
    // Whether the target of `path` exists, as a worker found it for the link now at that path
    // (same kind, same row); none until one has answered.
    std::optional<bool> targetExists(const QString& path) const;
    // Has a worker look at the target of `path` (not web links), once until the link there
    // changes. A file's picture that is missing or older than the file is rebuilt with it.
    // `targetsLooked` follows on the main thread with the paths answered.
    void lookAtTarget(const QString& path);
    // Has workers look again at the targets of the file and folder links already looked at (the
    // tiles built): a file changed, gone or back meanwhile shows so, with a new picture when the
    // file is newer than the one held. The last answers hold until then. For a show and reloads.
    void lookAgainAtTargets();

    // --- Moving, ordering, removing ---
    void moveLink(const QString& path, qint64 targetPanelId, int targetOrderIndex, bool append);
    void reorderLink(qint64 panelId, int from, int to);
    void removeMissingLink(const QString& path);
    void removeLink(const QString& path);
    // The record shows the new hotkey at once; when the store refuses it, the user is told and
    // the record takes the stored one again.
    void updateLinkShortcut(const QString& path, std::optional<qint64> linkId, std::optional<quint16> keyCode,
                            std::optional<quint64> flags, LinkType type);
    QList<LinkData> linksInPanel(qint64 panelId) const;
    QList<LinkData> linksForSearchScope(SearchScope scope) const;
    // Whether a record is in the search list of a scope.
    static bool inSearchScope(const LinkData& record, SearchScope scope) {
        return scope == SearchScope::otherApps
                   ? record.panelId == APPS_PANEL_ID
                   : scope == SearchScope::all || record.linkType == LinkType::application;
    }
    void removePanel(qint64 panelId);
    void movePanel(qint64 panelId, qint64 targetPanelId);
    void moveSubPanel(qint64 subPanelId, qint64 parentPanelId);
    // The records of a panel and its sub-panels, applications and others apart.
    static void collectPanelLinks(qint64 panelId, const LinkMap& links, const QList<PanelTable>& panels,
                                  QList<LinkData>& applications, QList<LinkData>& others);

    // --- Adding ---
    void addFolderLink(const QString& path, qint64 panelId, std::optional<QString> title = {});
    void insertFolderLink(const QString& path, qint64 panelId, int orderIndex,
                          std::optional<QString> title = {});
    void addFileLink(const QString& path, qint64 panelId, std::optional<QString> title = {});
    void insertFileLink(const QString& path, qint64 panelId, int orderIndex,
                        std::optional<QString> title = {});
    void insertApplicationLink(const QString& path, qint64 panelId, int orderIndex,
                               std::optional<QString> title = {});
    // Dropped items placed after a tile: consecutive order indexes from `orderIndex`, or right
    // after the link at `afterPath` where it stands when they are placed (it may have moved
    // since the drop). The model shows them at once; the store writes them in one transaction
    // queued behind every earlier write. Applications the model does not know yet have their
    // names read on a worker first, and later drops wait for them. When the store refuses, a
    // notice says so and the records go back where the store has them.
    void insertLinksAt(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex,
                       const QString& afterPath = {});
    // The link is written at once and its icon, when none is given, fetched afterwards. The
    // completion learns whether the row was committed.
    void addWebLink(const QString& url, const QString& title, qint64 panelId, bool useProxy,
                    bool showInMenuBar, std::optional<QByteArray> iconData,
                    std::function<void(bool stored)> completion = {});
    // The edit is written at once; a new address without a chosen icon has its page's icon
    // fetched afterwards. The completion learns whether the store took the edit (a refused one
    // changes nothing).
    void updateWebLink(const LinkData& link, const QString& url, const QString& title, bool useProxy,
                       bool showInMenuBar, std::optional<QByteArray> iconData,
                       std::function<void(bool stored)> completion = {});

    // --- Opening ---
    // Opens on a worker; the completion (main thread) learns whether it opened.
    void openLink(const QString& path, std::function<void(bool opened)> completion = {});

    // --- Attributes ---
    void updateLinkTitle(const QString& path, std::optional<QString> title);
    void updateLinkWindowState(const QString& path, std::optional<QString> windowState);
    void updateLinkKeepAlive(const QString& path, bool keepAlive);
    void updateLinkMobileMode(const QString& path, bool mobileMode);
    void updateLinkShowInMenuBar(const QString& path, bool showInMenuBar);
    void updateLinkPinned(const QString& path, bool pinned);
    void updateLinkZoom(const QString& path, double zoom);
    void updateLinkVisibility(const QString& path, bool visible);
    static std::optional<QDateTime> fileModificationDate(const QString& path);
    void markLinkNewlyAdded(const QString& path);
    void requestFolderThumbnail(const QString& path);

    // `then` runs on the main thread once every store write queued so far has committed.
    void afterQueuedWrites(std::function<void()> then);

    // Waits for the model's workers (tests; at exit with a limit); false when some still run.
    bool waitForWorkers(int msecs = -1) { return pool_.waitForDone(msecs); }

signals:
    void changed();
    void launcherModeChanged(LauncherMode mode);
    void targetsLooked(const QSet<QString>& paths);

private:
    using Generation = quint64;

    // Emits `changed` and retires the cached search lists.
    void publish();
    // The same, for changes that leave every record's texts as they were (pictures, flags).
    void publishKeepingTexts();
    // The scope's records by name; `previous` is the list made before the last change.
    QList<LinkData> sortedForScope(SearchScope scope, const QList<LinkData>& previous) const;
    // Runs `step` on the main thread later unless the model was reset meanwhile.
    void post(std::function<void()> step);
    void runWorker(std::function<void()> work);
    // A link that did not open: removed when its target is gone, and the user told either way.
    void openFailed(const LinkData& record, bool gone, const QString& reason);
    // Replaces one record (when present) through `change`; true when it was there.
    bool changeRecord(const QString& path, const std::function<void(LinkData&)>& change);
    void notify(const QString& message);
    // Sub-panels that are each other's parents become main panels, in `panels` and the store;
    // logged, and told once. Blocking: run on a worker.
    void breakPanelLoops(QList<PanelTable>& panels);

    // `installed`: the applications among them still there, looked at on a worker.
    void finishPanelRemoval(const QList<LinkData>& applications, const QList<LinkData>& others,
                            const QSet<QString>& installed);
    // Of these applications, the paths still there. Blocking: for workers.
    static QSet<QString> installedOf(const QList<LinkData>& applications);
    void publishAdded(LinkData record, bool requestThumbnail);
    // A web link's icon fetched after the link was stored: stored and shown, unless the link
    // is gone or has an icon by now other than `replacing` (the icon of its old address).
    void storeFetchedIcon(const QString& url, const QByteArray& data, const QImage& icon,
                          const std::optional<QByteArray>& replacing);
    // Fetches the icon of a stored web link on a worker, then stores it as above.
    void fetchIconAfterStoring(const QString& url, bool useProxy, std::optional<QByteArray> replacing);
    // Decodes icon bytes on a worker; the record shows the picture while it still holds them.
    void showDecodedIcon(const QString& url, const QByteArray& data);
    void addLocalLink(const QString& path, qint64 panelId, std::optional<int> orderIndex,
                      std::optional<QString> title, LinkType type);
    // `name`: an application's name read on a worker, for a path the model did not know.
    void placeLocalLink(const QString& path, qint64 panelId, std::optional<int> orderIndex,
                        std::optional<QString> title, LinkType type, std::optional<QString> name);
    // Places the drops and adds at the head of the line whose names are known, in the order made.
    void placeReadyDrops();
    // Has a worker read the names of new applications; the line entry `id` takes them.
    void nameForLine(quint64 id, const QStringList& unnamed);
    // `names`: applications' names read on a worker, by path.
    void placeDroppedLinks(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex,
                           const QHash<QString, QString>& names);
    // After a refused write: the records as they were before it (none: not there before), then
    // every record at the place the store holds.
    void putBackRefused(const QHash<QString, std::optional<LinkData>>& before);
    // Gives the records the panels and order indexes of their stored rows, read once every
    // write queued before has run; `then` follows.
    void mirrorStoredPlaces(std::function<void()> then = {});
    // Counts a write that places or orders links, queued from now on.
    void noteOrderWrite() { ++orderWrites_; }
    // The order index after the last link of a panel in the model (1 when empty).
    int nextOrderIndexIn(qint64 panelId) const;
    // `append`: the store takes the order index on its queue and the record follows it.
    // `previous`: the record of a link added again, put back when the store refuses.
    void insertStored(const LinkData& record, std::optional<QString> title, bool append,
                      std::optional<LinkData> previous = std::nullopt);
    void storeFailed(const QString& path, const QString& name, const std::optional<LinkData>& previous);
    // After a refused hotkey write: the record takes the stored hotkey, unless a newer write was
    // queued meanwhile (its own answer settles the record).
    void mirrorStoredShortcut(const QString& path);
    // A new link's answer from the store: the record takes its row id and stored order index,
    // or is put back as `storeFailed` does (an id of 0). `asked`: the order writes queued up to
    // this link's own. Whether the store took it.
    bool followStoredPlace(const QString& path, const QString& name, const std::optional<LinkData>& previous,
                           qint64 id, int orderIndex, quint64 asked);
    void publishWebLink(LinkData record, std::function<void(bool stored)> completion);
    // The record of an edited web link once the store has taken the edit.
    void mirrorWebLinkUpdate(const QString& oldUrl, const QString& url, const QString& title, bool useProxy,
                             bool showInMenuBar, const std::optional<QByteArray>& data);
    void buildIconInBackground(const QString& path, LinkType type);
    void queueTargetLook(const QString& path);
    void startTargetLooks();
    // What one worker learnt for one asked link.
    struct TargetAnswer {
        QString path;
        qint64 id = -1;
        LinkType type = LinkType::file;
        bool exists = false;
        std::optional<QDateTime> modified;
        QImage icon; // a rebuilt picture, null when none was needed
    };
    void applyTargetAnswers(const QList<TargetAnswer>& answers);

    DatabaseManager& store_;
    LaunchManager& launch_;
    Hooks hooks_;
    bool toldPanelLoop_ = false;

    LinkMap linkData_;
    LauncherMode launcherMode_ = LauncherMode::launcher;
    bool isDialogShowing_ = false;
    int loadsInFlight_ = 0;
    bool updateAppsListCompleted_ = false;
    bool iconCacheInvalidated_ = false;
    QSet<QString> newlyAddedLinks_;
    double contentOpacity_ = 1.0;
    std::shared_ptr<std::atomic<bool>> iconLoadingCancelled_ = std::make_shared<std::atomic<bool>>(false);
    QSet<QString> folderIconLoadingPaths_;
    QSet<QString> iconBuildsInFlight_;
    // A worker's answer about a target, valid while the record there keeps its kind and row.
    struct TargetLook {
        bool exists = false;
        qint64 id = -1;
        LinkType type = LinkType::file;
    };
    QHash<QString, TargetLook> targetLooks_;
    QSet<QString> targetLooksPending_; // asked and not answered yet
    QStringList targetLookQueue_;      // asked this turn, handed to workers at its end
    Generation generation_ = 0;
    // One link added from a sheet or a panel's free area (not dropped on a tile).
    struct LocalAdd {
        std::optional<int> orderIndex; // none: at the panel's end
        std::optional<QString> title;
    };
    // Drops and adds waiting for their place, oldest first: one with new applications waits for
    // their names, and every later one waits behind it.
    struct PendingDrop {
        quint64 id = 0;
        QList<NewLinkRow> rows;
        qint64 panelId = 0;
        int orderIndex = 0;
        QString afterPath;
        QHash<QString, QString> names;
        bool named = false;
        std::optional<LocalAdd> add; // set for an add: its one row is placed as such
    };
    std::deque<PendingDrop> pendingDrops_;
    quint64 nextDropId_ = 1;
    quint64 orderWrites_ = 0;    // writes that place or order links, queued so far
    quint64 shortcutWrites_ = 0; // hotkey writes queued so far
    std::map<quint64, TimerHandle> newlyAddedTimers_;
    quint64 nextTimerId_ = 1;
    Observation thumbnailsObservation_;
    quint64 contentVersion_ = 0;
    quint64 textsVersion_;
    // The last search list per scope, valid while the content version holds.
    struct ScopeCache {
        quint64 version = ~quint64(0);
        QList<LinkData> links;
    };
    mutable ScopeCache scopeCache_[3];
    // The links per panel, sorted on first ask, valid while the content version holds: every
    // column asks for its own panel after each change.
    struct PanelCache {
        quint64 version = ~quint64(0);
        QHash<qint64, QList<LinkData>> links;
        QSet<qint64> sorted;
    };
    mutable PanelCache panelCache_;
    // Where a record stood before a move, for putting it back.
    struct PlacedRecord {
        QString path;
        qint64 panelId = 0;
        qint64 orderIndex = 0;
        qint64 id = -1;
    };
    mutable linkordering::NameCollation collation_;
    QThreadPool pool_; // last: destroyed first, waiting for the workers
};

} // namespace vl
