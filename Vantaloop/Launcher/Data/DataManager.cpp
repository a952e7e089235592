// The launcher model: construction, reset, mode, loading the links and the apps list, icons.
#include "Launcher/Data/DataManager.h"

#include "Base/Debug.h"
#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Launcher/Data/AppsListMerge.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Data/LinkOrdering.h"
#include "Launcher/Data/LinkTarget.h"
#include "Store/DatabaseManager.h"

#include <QDir>
#include <QPointer>

#include <atomic>
#include <thread>

namespace vl {

namespace {

constexpr int kIconBatchSize = 10;
// Targets one worker looks at before it hands its answers over, so tiles fill in steps.
constexpr qsizetype kTargetLookBatch = 64;

// A target is gone only when the folder holding it is still there: a path on a volume
// that is not mounted now keeps its link.
bool targetIsMissing(const QString& path) {
    if (filenames::status(path).exists) return false;
    return filenames::status(filenames::parentOf(path)).isDir;
}

// Drawn from one counter for every model, so a value never stands for another model's texts.
quint64 nextTextsVersion() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

LinkData appsListRecord(const QString& path) {
    LinkData record;
    record.path = path;
    record.panelId = DataManager::APPS_PANEL_ID;
    record.orderIndex = -1;
    record.linkType = LinkType::application;
    return record;
}

// A stored web icon; a corrupt or oversized one is refused and the tile keeps its symbol.
QImage imageFromData(const std::optional<QByteArray>& data) {
    if (!data || data->isEmpty()) return {};
    return cappedimage::decodeBytes(*data, cappedimage::kIconAllocationLimitMB).image;
}

// Runs body(0..count-1) on up to four threads and returns when all are done.
void parallelFor(qsizetype count, const std::function<void(qsizetype)>& body) {
    const qsizetype threads = std::min<qsizetype>(4, std::max<qsizetype>(1, count / 256));
    std::vector<std::thread> workers;
    for (qsizetype t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (qsizetype i = t; i < count; i += threads)
                body(i);
        });
    for (qsizetype i = 0; i < count; i += threads)
        body(i);
    for (std::thread& worker : workers)
        worker.join();
}

// Everything the loading worker reads, handed over from the main thread.
struct LoadInput {
    LinkMap links;
    quint64 generation = 0;
};

} // namespace

DataManager& DataManager::shared() {
    static DataManager* instance = new DataManager(DatabaseManager::shared(), LaunchManager::shared());
    return *instance;
}

DataManager::DataManager(DatabaseManager& store, LaunchManager& launch, QObject* parent)
    : QObject(parent), store_(store), launch_(launch), textsVersion_(nextTextsVersion()) {
    pool_.setMaxThreadCount(4);
    thumbnailsObservation_ = NotificationCenter::shared().observe(
        "LauncherThumbnailsChanged", [this](const QVariantMap&) { thumbnailsConfigChanged(); });
}

DataManager::~DataManager() {
    ++generation_;
    iconLoadingCancelled_->store(true);
    pool_.waitForDone();
}

std::optional<LinkData> DataManager::link(const QString& path) const {
    auto it = linkData_.constFind(path);
    if (it == linkData_.constEnd()) return std::nullopt;
    return *it;
}

void DataManager::setDialogShowing(bool showing) {
    if (isDialogShowing_ == showing) return;
    isDialogShowing_ = showing;
    publishKeepingTexts();
}

void DataManager::setUpdateAppsListCompleted(bool completed) {
    if (updateAppsListCompleted_ == completed) return;
    updateAppsListCompleted_ = completed;
    publishKeepingTexts();
}

void DataManager::setIconCacheInvalidated(bool invalidated) {
    if (iconCacheInvalidated_ == invalidated) return;
    iconCacheInvalidated_ = invalidated;
    publishKeepingTexts();
}

void DataManager::setContentOpacity(double opacity) {
    if (contentOpacity_ == opacity) return;
    contentOpacity_ = opacity;
    publishKeepingTexts();
}

void DataManager::publish() {
    // Unless the caller knows better, any change may have touched the texts.
    textsVersion_ = nextTextsVersion();
    publishKeepingTexts();
}

void DataManager::publishKeepingTexts() {
    ++contentVersion_;
    emit changed();
}

void DataManager::post(std::function<void()> step) {
    MainQueue::async(this, [this, generation = generation_, step = std::move(step)] {
        if (generation == generation_) step();
    });
}

void DataManager::runWorker(std::function<void()> work) {
    pool_.start(std::move(work));
}

bool DataManager::changeRecord(const QString& path, const std::function<void(LinkData&)>& change) {
    auto it = linkData_.find(path);
    if (it == linkData_.end()) return false;
    const LinkData before = *it; // shares its data: the compare below copies nothing
    change(*it);
    if (!sameSearchTexts(before, *it)) textsVersion_ = nextTextsVersion();
    ++contentVersion_; // the cached lists no longer hold, even before the change is published
    return true;
}

void DataManager::notify(const QString& message) {
    if (hooks_.notify) hooks_.notify(message);
}

void DataManager::reset() {
    ++generation_; // whatever is still under way publishes nothing
    linkData_.clear();
    const bool modeChanged = launcherMode_ != LauncherMode::launcher;
    launcherMode_ = LauncherMode::launcher;
    loadsInFlight_ = 0;
    updateAppsListCompleted_ = false;
    folderIconLoadingPaths_.clear();
    iconBuildsInFlight_.clear();
    targetLooks_.clear();
    targetLooksPending_.clear();
    targetLookQueue_.clear();
    pendingDrops_.clear();
    contentOpacity_ = 1.0;
    if (modeChanged) emit launcherModeChanged(launcherMode_);
    publish();
}

void DataManager::breakPanelLoops(QList<PanelTable>& panels) {
    const QSet<qint64> looped = panelsInParentLoops(panels);
    if (looped.isEmpty()) return;
    // Sub-panels that are each other's parents show nowhere and no walk of them ends: they become
    // main panels with their links, whether or not the store takes the change.
    for (PanelTable& panel : panels)
        if (looped.contains(panel.id)) {
            panel.isSub = false;
            panel.parentId.reset();
        }
    const bool stored = store_.makeMainPanels(looped);
    if (stored) store_.loadPanels();
    Debug::log(QStringLiteral("Launcher: %1 sub-panels were each other's parents; made them main panels%2")
                   .arg(looped.size())
                   .arg(stored ? QString() : QStringLiteral(" for this run (the store refused the change)")));
    MainQueue::async(this, [this] {
        if (std::exchange(toldPanelLoop_, true)) return;
        notify(localized(QStringLiteral("launcher.panels.loop_broken")));
    });
}

void DataManager::setLauncherMode(LauncherMode mode) {
    if (launcherMode_ == mode) return;
    const LauncherMode old = launcherMode_;
    launcherMode_ = mode;
    emit launcherModeChanged(mode);
    publish();
    if (mode == LauncherMode::settings)
        rescanApplications();
    else if (old == LauncherMode::settings)
        clearIconCache();
}

void DataManager::rescanApplications(std::function<void()> completion) {
    updateAppsListCompleted_ = false;
    iconLoadingCancelled_->store(false);
    publishKeepingTexts();
    launch_.findApplications(
        this, [this, generation = generation_, completion = std::move(completion)](QStringList paths) {
            if (generation == generation_) updateAppsList(paths, completion);
        });
}

void DataManager::thumbnailsConfigChanged() {
    post([this] {
        for (LinkData& record : linkData_)
            if (record.linkType == LinkType::file) record.icon = QImage();
        publish();
        lookAgainAtTargets(); // the tiles asked already: their pictures are built again
    });
}

// --- Loading ---

void DataManager::loadData(std::function<void()> completion) {
    ++loadsInFlight_; // overlapping loads keep the flag set until the last one ends
    publish();
    runWorker([this, input = LoadInput{linkData_, generation_},
               completion = std::move(completion)]() mutable {
        auto rows = store_.readLauncherRows();
        if (!rows) {
            // A failed read proves nothing about the rows: delete nothing, keep the model.
            MainQueue::async(this, [this, generation = input.generation, completion] {
                if (generation != generation_) return;
                loadsInFlight_ = std::max(0, loadsInFlight_ - 1);
                publish();
                if (completion) completion();
            });
            return;
        }
        breakPanelLoops(rows->panels);
        QSet<qint64> panelIds;
        for (const PanelTable& panel : rows->panels)
            panelIds.insert(panel.id);
        QList<LinkTable> kept;
        for (const LinkTable& row : rows->links)
            if (panelIds.contains(row.panelId)) kept.append(row);

        // Without any panel there is nothing to judge the rows against: leave the store alone.
        if (!rows->panels.isEmpty()) {
            store_.removeLauncherOrphans(targetIsMissing);

            // Sub-panels whose parent is gone (or is itself a sub-panel).
            QSet<qint64> topLevel;
            for (const PanelTable& panel : rows->panels)
                if (!panel.parentId || *panel.parentId == 0) topLevel.insert(panel.id);
            for (const PanelTable& panel : rows->panels) {
                if (!panel.parentId || *panel.parentId == 0 || topLevel.contains(*panel.parentId)) continue;
                QList<LinkData> applications, others;
                collectPanelLinks(panel.id, input.links, rows->panels, applications, others);
                store_.deletePanel(panel.id);
                const QSet<QString> installed = installedOf(applications);
                MainQueue::async(this,
                                 [this, generation = input.generation, applications, others, installed] {
                                     if (generation == generation_)
                                         finishPanelRemoval(applications, others, installed);
                                 });
            }
        }

        const auto shortcuts = store_.getAllLinkShortcuts();
        // Records in row order; names and pictures are built on a few threads at once.
        QList<LinkData> built(kept.size());
        parallelFor(kept.size(), [&](qsizetype i) {
            const LinkTable& row = kept[i];
            LinkData& record = built[i];
            record.id = row.id;
            record.path = row.path;
            record.panelId = row.panelId;
            record.orderIndex = row.orderIndex;
            record.linkType = row.linkType;
            record.title = row.title;
            record.windowState = row.windowState;
            record.keepAlive = row.keepAlive;
            record.isMobileMode = row.isMobileMode;
            record.showInMenuBar = row.showInMenuBar;
            record.isPinned = row.isPinned;
            record.useProxy = row.useProxy;
            record.zoom = row.zoom;
            record.isVisible = row.isVisible;
            if (row.linkType == LinkType::file) record.fileModificationDate = fileModificationDate(row.path);
            if (row.linkType == LinkType::application) {
                const auto known = input.links.constFind(row.path);
                record.name = known != input.links.constEnd() ? known->name : launch_.displayName(row.path);
            } else {
                record.name = nameFromPath(row.path, row.linkType);
            }
            if (row.linkType != LinkType::web) record.icon = launch_.iconForFile(row.path, row.linkType);
        });
        LinkMap working = input.links;
        for (LinkData& record : built) {
            if (record.linkType == LinkType::web) record.iconData = store_.getLinkIcon(record.id);
            if (shortcuts.contains(record.path)) record.shortcut = shortcuts.value(record.path);
            working.insert(record.path, std::move(record));
        }
        for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it) {
            if (working.contains(it.key()) || it->linkType != LinkType::application ||
                !filenames::status(it.key()).exists)
                continue;
            LinkData record = appsListRecord(it.key());
            record.name = launch_.displayName(it.key());
            record.icon = launch_.iconForFile(it.key(), LinkType::application);
            record.shortcut = LinkShortcut{it->keyCode, it->flags, LinkType::application};
            working.insert(it.key(), std::move(record));
        }
        for (LinkData& record : working)
            if (record.linkType == LinkType::web && record.icon.isNull())
                record.icon = imageFromData(record.iconData);

        MainQueue::async(this,
                         [this, generation = input.generation, working = std::move(working), completion] {
                             if (generation != generation_) return;
                             loadsInFlight_ = std::max(0, loadsInFlight_ - 1);
                             linkData_ = working;
                             if (hooks_.updateMenuBarLinks) hooks_.updateMenuBarLinks(linkData_);
                             publish();
                             for (const LinkData& record : std::as_const(linkData_))
                                 if (record.linkType == LinkType::folder) requestFolderThumbnail(record.path);
                             lookAgainAtTargets();
                             if (completion) completion();
                         });
    });
}

void DataManager::updateAppsList(const QStringList& paths, std::function<void()> completion) {
    runWorker([this, snapshot = linkData_, paths, generation = generation_,
               completion = std::move(completion)]() mutable {
        const auto rows = store_.readLauncherRows();
        QSet<QString> rowPaths;
        if (rows)
            for (const LinkTable& row : rows->links)
                rowPaths.insert(row.path);
        // A record of the copy stays while a panel holds its link; after a failed read, every
        // panel link stays and only the old apps list is replaced.
        const auto kept = [&](const QString& path, const LinkData& record) {
            return rows ? rowPaths.contains(path) : record.panelId != APPS_PANEL_ID;
        };
        QStringList newPaths;
        for (const QString& path : paths)
            if (const auto known = snapshot.constFind(path);
                known == snapshot.constEnd() || !kept(path, *known))
                newPaths << path;
        QStringList missingIcons;
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
            if (it->panelId == APPS_PANEL_ID && it->linkType == LinkType::application && it->icon.isNull() &&
                kept(it.key(), *it))
                missingIcons << it.key();
        const auto shortcuts = store_.getAllLinkShortcuts();
        // Only the apps-list records made afresh are built: copying the thousands of panel links
        // kept as they are would cost the interface thread its share of the processor.
        LinkMap built;
        for (const QString& path : std::as_const(newPaths)) {
            LinkData record = appsListRecord(path);
            const auto previous = snapshot.constFind(path);
            record.name = previous != snapshot.constEnd() ? previous->name : launch_.displayName(path);
            if (previous != snapshot.constEnd()) record.icon = previous->icon;
            if (shortcuts.contains(path)) record.shortcut = shortcuts.value(path);
            built.insert(path, std::move(record));
        }
        QStringList iconList = newPaths + missingIcons;
        auto outcome = appslist::rescanOutcome(snapshot, kept, std::move(built));
        // Let go here: were the copy still shared with the model when the outcome is applied,
        // the model would be copied whole on the interface thread.
        snapshot = LinkMap();
        MainQueue::async(
            this, [this, generation, outcome = std::move(outcome), iconList, completion]() mutable {
                if (generation != generation_) return;
                // Only the records the rescan made or dropped are touched: the interface thread
                // never walks or copies the thousands of panel links.
                if (appslist::applyRescan(linkData_, std::move(outcome))) textsVersion_ = nextTextsVersion();
                updateAppsListCompleted_ = true;
                publishKeepingTexts();
                if (completion) completion();
                QStringList withoutIcon;
                for (const QString& path : iconList)
                    if (auto it = linkData_.constFind(path); it != linkData_.constEnd() && it->icon.isNull())
                        withoutIcon << path;
                if (!withoutIcon.isEmpty()) loadIcons(withoutIcon);
            });
    });
}

void DataManager::loadIcons(const QStringList& paths) {
    auto cancelled = iconLoadingCancelled_;
    runWorker([this, paths, cancelled, generation = generation_] {
        QList<QPair<QString, QImage>> batch;
        auto apply = [this, cancelled, generation](QList<QPair<QString, QImage>> pairs) {
            MainQueue::async(this, [this, cancelled, generation, pairs = std::move(pairs)] {
                if (generation != generation_ || cancelled->load()) return;
                for (const auto& [path, image] : pairs)
                    changeRecord(path, [&](LinkData& record) { record.icon = image; });
                publishKeepingTexts();
            });
        };
        for (const QString& path : paths) {
            if (cancelled->load()) return;
            QImage image = launch_.iconForFile(path, LinkType::application);
            if (image.isNull()) continue;
            batch.append({path, std::move(image)});
            if (batch.size() == kIconBatchSize) apply(std::exchange(batch, {}));
        }
        if (!batch.isEmpty() && !cancelled->load()) apply(std::move(batch));
    });
}

QImage DataManager::iconForPath(const QString& path) {
    const auto it = linkData_.constFind(path);
    if (it == linkData_.constEnd()) return {};
    switch (it->linkType) {
    case LinkType::application:
    case LinkType::web:
        return it->icon;
    case LinkType::folder:
        if (it->icon.isNull()) {
            buildIconInBackground(path, LinkType::folder);
            requestFolderThumbnail(path);
        }
        return it->icon;
    case LinkType::file:
        // A stale or missing picture is rebuilt on a worker; the one held shows meanwhile. A
        // file that is gone keeps the picture built after it went until it comes back.
        lookAtTarget(path);
        return it->icon;
    }
    return {};
}

std::optional<bool> DataManager::targetExists(const QString& path) const {
    const auto look = targetLooks_.constFind(path);
    const auto record = linkData_.constFind(path);
    if (look == targetLooks_.constEnd() || record == linkData_.constEnd()) return std::nullopt;
    if (look->id != record->id || look->type != record->linkType) return std::nullopt; // another link now
    return look->exists;
}

void DataManager::lookAtTarget(const QString& path) {
    const auto record = linkData_.constFind(path);
    if (record == linkData_.constEnd() || record->linkType == LinkType::web) return;
    if (targetLooksPending_.contains(path) || targetExists(path)) return;
    queueTargetLook(path);
}

void DataManager::lookAgainAtTargets() {
    for (auto it = targetLooks_.cbegin(); it != targetLooks_.cend(); ++it) {
        if (it->type != LinkType::file && it->type != LinkType::folder) continue;
        if (targetLooksPending_.contains(it.key()) || !targetExists(it.key())) continue;
        queueTargetLook(it.key());
    }
}

void DataManager::queueTargetLook(const QString& path) {
    targetLooksPending_.insert(path);
    if (targetLookQueue_.isEmpty()) post([this] { startTargetLooks(); });
    targetLookQueue_ << path;
}

void DataManager::startTargetLooks() {
    const QStringList paths = std::exchange(targetLookQueue_, {});
    for (qsizetype from = 0; from < paths.size(); from += kTargetLookBatch) {
        QList<TargetAnswer> asked;
        QList<std::optional<QDateTime>> pictureDates; // when each held picture was built
        QList<bool> hasPicture;
        for (const QString& path : paths.mid(from, kTargetLookBatch)) {
            const auto record = linkData_.constFind(path);
            if (record == linkData_.constEnd()) {
                targetLooksPending_.remove(path);
                continue;
            }
            asked.append({path, record->id, record->linkType, false, std::nullopt, {}});
            pictureDates.append(record->fileModificationDate);
            hasPicture.append(!record->icon.isNull());
        }
        if (asked.isEmpty()) continue;
        runWorker([this, asked, pictureDates, hasPicture, generation = generation_]() mutable {
            for (qsizetype i = 0; i < asked.size(); ++i) {
                TargetAnswer& answer = asked[i];
                const linktarget::Facts facts = linktarget::look(answer.path);
                answer.exists = facts.exists;
                answer.modified = facts.modified;
                if (answer.type == LinkType::file && (facts.modified != pictureDates[i] || !hasPicture[i]))
                    answer.icon = launch_.iconForFile(answer.path, LinkType::file);
            }
            MainQueue::async(this, [this, generation, asked = std::move(asked)] {
                if (generation == generation_) applyTargetAnswers(asked);
            });
        });
    }
}

void DataManager::applyTargetAnswers(const QList<TargetAnswer>& answers) {
    QSet<QString> answered;
    bool picturesChanged = false;
    for (const TargetAnswer& answer : answers) {
        targetLooksPending_.remove(answer.path);
        // Read without writing: a worker may share the records, and a write would copy them all here.
        const auto record = linkData_.constFind(answer.path);
        // Removed, or another link at that path meanwhile: the answer was about something else.
        if (record == linkData_.constEnd() || record->id != answer.id || record->linkType != answer.type)
            continue;
        // A look again that found the same (the usual answer after a show) tells no tile anything.
        const auto before = targetLooks_.constFind(answer.path);
        const bool same = before != targetLooks_.constEnd() && before->id == answer.id &&
                          before->type == answer.type && before->exists == answer.exists &&
                          answer.icon.isNull();
        targetLooks_.insert(answer.path, {answer.exists, answer.id, answer.type});
        if (!answer.icon.isNull()) {
            LinkData& changed = linkData_[answer.path];
            changed.icon = answer.icon;
            changed.fileModificationDate = answer.modified;
            picturesChanged = true;
        }
        if (!same) answered.insert(answer.path);
    }
    if (picturesChanged) publishKeepingTexts();
    if (!answered.isEmpty()) emit targetsLooked(answered);
}

void DataManager::buildIconInBackground(const QString& path, LinkType type) {
    if (iconBuildsInFlight_.contains(path)) return; // one build per path at a time
    iconBuildsInFlight_.insert(path);
    runWorker([this, path, type, generation = generation_] {
        QImage image = launch_.iconForFile(path, type);
        const auto modified = fileModificationDate(path);
        MainQueue::async(this, [this, path, generation, image = std::move(image), modified] {
            if (generation != generation_) return;
            iconBuildsInFlight_.remove(path);
            if (image.isNull()) return;
            const bool found = changeRecord(path, [&](LinkData& record) {
                record.icon = image;
                if (record.linkType == LinkType::file) record.fileModificationDate = modified;
            });
            if (found) publishKeepingTexts();
        });
    });
}

void DataManager::clearIconCache() {
    if (launcherMode_ == LauncherMode::settings) return;
    iconLoadingCancelled_->store(true);
    post([this] {
        int dropped = 0;
        for (LinkData& record : linkData_) {
            if (record.panelId != APPS_PANEL_ID || record.icon.isNull()) continue;
            record.icon = QImage();
            ++dropped;
        }
        if (dropped > 0) {
            iconCacheInvalidated_ = true;
            publishKeepingTexts();
        }
    });
}

std::optional<QDateTime> DataManager::fileModificationDate(const QString& path) {
    return linktarget::look(path).modified;
}

} // namespace vl
