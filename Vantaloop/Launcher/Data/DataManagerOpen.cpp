// The launcher model: opening links, attribute updates, the newly-added mark, folder pictures.
#include "Launcher/Data/DataManager.h"

#include "Base/Debug.h"
#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Launcher/Data/LaunchManager.h"
#include "Store/DatabaseManager.h"

#include <QPointer>

namespace vl {

namespace {

// Opens links by type, deals with targets that fail to open, and carries single attribute changes
// to both the records and the store. Launching applications, checking failed targets and making
// folder pictures happen on workers, with results returned to the main queue and matched against
// generation_. A target found to be gone has its link removed; other failures are only reported.
// The constant is how long, in seconds, a link keeps its newly added mark.
constexpr double kNewlyAddedSeconds = 0.2;

// Whether a failed open means the target is gone (or changed kind). A path whose folder is
// gone too (an unmounted volume) is not called missing.
bool targetGone(const LinkData& record) {
    const filenames::Status info = filenames::status(record.path);
    const bool parentThere = filenames::status(filenames::parentOf(record.path)).isDir;
    // An application counts as gone only when nothing is at its path. A folder or file also does
    // when the other kind has taken its place, such as a directory where a file was. For
    // /media/disk/a.txt with /media/disk absent, the answer is false.
    switch (record.linkType) {
    case LinkType::application:
        return !info.exists && parentThere;
    case LinkType::folder:
        return info.exists ? !info.isDir : parentThere;
    case LinkType::file:
        return info.exists ? info.isDir : parentThere;
    case LinkType::web:
        break;
    }
    return false;
}

} // namespace

// Web links go to the browser hook, folders and files to the opener, applications to a worker. The
// completion is never called before this method returns for an unknown path or a web link; both
// are queued.
void DataManager::openLink(const QString& path, std::function<void(bool)> completion) {
    const auto found = link(path); // read here, on the main thread, and handed over as a value
    if (!found) {
        if (completion) MainQueue::async(this, [completion] { completion(false); });
        return;
    }
    const LinkData record = *found;
    if (record.linkType == LinkType::web) {
        const QString title = record.title.value_or(QStringLiteral("Browser"));
        // Queued ahead of the completion, so the browser has been toggled by the time the caller
        // hears of success.
        MainQueue::async(this, [this, path, title] {
            if (hooks_.toggleBrowser) hooks_.toggleBrowser(path, title);
        });
        if (completion) MainQueue::async(this, [completion] { completion(true); });
        return;
    }
    if (record.linkType == LinkType::folder || record.linkType == LinkType::file) {
        // The opener is started here and not waited for: it may run its handler for as long as
        // the handler runs, holding no worker. Only a failure is looked into, on a worker.
        QPointer<DataManager> self(this);
        launch_.openPath(record.path, record.linkType,
                         [self, record, completion, generation = generation_](const LaunchResult& result) {
                             // The opener can finish after the model is destroyed. The callback
                             // then ends without calling the completion.
                             DataManager* model = self.data();
                             if (!model) return;
                             if (result.success) {
                                 if (completion) completion(true);
                                 return;
                             }
                             model->runWorker([model, record, completion, generation] {
                                 const bool gone = targetGone(record);
                                 MainQueue::async(model, [model, record, gone, completion, generation] {
                                     // Only the removal and the message depend on the generation;
                                     // the caller is told of the failure either way.
                                     if (generation == model->generation_)
                                         model->openFailed(record, gone,
                                                           localized("launcher.open.not_opened"));
                                     if (completion) completion(false);
                                 });
                             });
                         });
        return;
    }
    // Unlike openPath, this launch returns its result directly, so it occupies a worker until it
    // is done.
    runWorker([this, record, completion, generation = generation_] {
        const LaunchResult result = launch_.launchApplication(record.path);
        // The disk is looked at only after a failed launch, and still on the worker.
        const bool gone = !result.success && targetGone(record);
        MainQueue::async(this, [this, record, result, gone, completion, generation] {
            if (generation == generation_ && !result.success)
                openFailed(record, gone, result.message.value_or(QString()));
            if (completion) completion(result.success);
        });
    });
}

// Runs on the main thread after a failed open. The record is the caller's own copy, so its name
// can still be shown once the link has been removed from the model.
void DataManager::openFailed(const LinkData& record, bool gone, const QString& reason) {
    Debug::log(QStringLiteral("Could not open %1: %2")
                   .arg(filenames::shown(record.path), gone ? QStringLiteral("it is gone") : reason));
    if (gone) {
        removeMissingLink(record.path);
        notify(localized("launcher.open.removed").arg(record.displayName(), filenames::shown(record.path)));
    } else {
        notify(localized("launcher.open.failed").arg(record.displayName(), reason));
    }
}

void DataManager::afterQueuedWrites(std::function<void()> then) {
    store_.afterQueuedWrites(std::move(then));
}

// Changes the record in the same call, so a reader right after it sees the new title. The window
// state, keep-alive and mobile mode updates go through post instead.
void DataManager::updateLinkTitle(const QString& path, std::optional<QString> title) {
    store_.updateLinkTitle(path, title);
    if (changeRecord(path, [&](LinkData& record) { record.title = title; })) publish();
}

void DataManager::updateLinkWindowState(const QString& path, std::optional<QString> windowState) {
    store_.updateLinkWindowState(path, windowState);
    post([this, path, windowState] {
        if (changeRecord(path, [&](LinkData& record) { record.windowState = windowState; })) publish();
    });
}

void DataManager::updateLinkKeepAlive(const QString& path, bool keepAlive) {
    store_.updateLinkKeepAlive(path, keepAlive);
    post([this, path, keepAlive] {
        if (changeRecord(path, [&](LinkData& record) { record.keepAlive = keepAlive; })) publish();
        // Called even when no record was changed, and after the record has been dealt with.
        if (hooks_.setBrowserKeepAlive) hooks_.setBrowserKeepAlive(path, keepAlive);
    });
}

void DataManager::updateLinkMobileMode(const QString& path, bool mobileMode) {
    store_.updateLinkMobileMode(path, mobileMode);
    post([this, path, mobileMode] {
        if (changeRecord(path, [&](LinkData& record) { record.isMobileMode = mobileMode; })) publish();
    });
}

void DataManager::updateLinkShowInMenuBar(const QString& path, bool showInMenuBar) {
    store_.updateLinkShowInMenuBar(path, showInMenuBar);
    if (changeRecord(path, [&](LinkData& record) { record.showInMenuBar = showInMenuBar; })) {
        publish();
        // The hook receives the whole map, so it has to run after the change to see the new flag.
        if (hooks_.updateMenuBarLinks) hooks_.updateMenuBarLinks(linkData_);
    } else {
        // With no record changed here, the data is loaded again instead of leaving the stored flag
        // unseen by the model.
        loadData();
    }
}

void DataManager::updateLinkPinned(const QString& path, bool pinned) {
    store_.updateLinkPinned(path, pinned);
    if (changeRecord(path, [&](LinkData& record) { record.isPinned = pinned; })) publish();
}

void DataManager::updateLinkZoom(const QString& path, double zoom) {
    // The record goes first here, and a zoom that changes no record is not written to the store at
    // all.
    if (!changeRecord(path, [&](LinkData& record) { record.zoom = zoom; })) return;
    publish();
    store_.updateLinkZoom(path, zoom);
}

void DataManager::updateLinkVisibility(const QString& path, bool visible) {
    store_.updateLinkVisibility(path, visible);
    if (changeRecord(path, [&](LinkData& record) { record.isVisible = visible; })) publish();
}

// Publishes twice: once with the mark set and once when it ends. If a path is marked at 0.00 and
// again at 0.15 seconds, the first timer ends the mark at 0.20 and the second finds nothing to
// remove.
void DataManager::markLinkNewlyAdded(const QString& path) {
    newlyAddedLinks_.insert(path);
    publish();
    // Timers are kept by number, not by path, so a second mark on the same path does not replace a
    // timer still running.
    const quint64 id = nextTimerId_++;
    newlyAddedTimers_.emplace(id, Clock::shared().singleShot(kNewlyAddedSeconds, [this, path, id] {
        if (newlyAddedLinks_.remove(path)) publish();
        // Erasing is put off to the main queue because it destroys the timer entry whose callback
        // is running at this moment.
        MainQueue::async(this, [this, id] { newlyAddedTimers_.erase(id); });
    }));
}

void DataManager::requestFolderThumbnail(const QString& path) {
    // One request per path at a time: repeated calls while a picture is being made do nothing.
    if (folderIconLoadingPaths_.contains(path)) return;
    folderIconLoadingPaths_.insert(path);
    runWorker([this, path, generation = generation_] {
        QImage image = launch_.thumbnail(path);
        MainQueue::async(this, [this, path, generation, image = std::move(image)] {
            if (generation != generation_) return;
            // Cleared before the image is checked, so a folder that gave no picture can be asked
            // for again.
            folderIconLoadingPaths_.remove(path);
            if (!image.isNull() && changeRecord(path, [&](LinkData& record) { record.icon = image; }))
                publishKeepingTexts();
        });
    });
}

} // namespace vl
