/*
 * Keeps the list of snapshots and runs at most one restore at a time. Storage and user messages go
 * through two sets of callbacks, Store and Presenter, which shared fills with the database and the
 * real dialogs; most callbacks are tested before use and may be left empty. A restore passes from
 * restoreSpace through a short delay to runRestore, and finishes in endRestore, which clears the
 * state and emits restoreFinished. Between those points restoring_ turns further requests away.
 */
#include "Space/SpaceManager.h"

#include "Base/Debug.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/CancelAlert.h"
#include "Components/OkAlert.h"
#include "Components/Toast.h"
#include "Space/LiveDesktop.h"
#include "Space/RestoreMessages.h"
#include "Space/SnapshotCounts.h"
#include "Space/Space.h"
#include "Space/SpaceCapture.h"
#include "Space/SpaceGeometry.h"
#include "Space/SpaceLoaderWin.h"
#include "Store/DatabaseManager.h"

#include <algorithm>

namespace vl {

namespace {
ShownFrameSource& shownFrameSource() {
    static ShownFrameSource source;
    return source;
}

void offerDeletion(const QString& titleKey, const QString& messageKey, const SpaceTable& space,
                   std::function<void()> onDelete) {
    CancelAlert::Options options;
    // The deletion is bound to the confirm button alone, so dismissing the question with cancel
    // leaves the snapshot stored.
    options.onConfirm = std::move(onDelete);
    options.confirmDestroys = true;
    CancelAlert::show(localized(titleKey).arg(space.name), localized(messageKey),
                      localized("quova.info.delete"), localized("quova.message.cancel"), options);
}
} // namespace

SpaceManager& SpaceManager::shared() {
    static SpaceManager instance(
        storeOn(DatabaseManager::shared()),
        {[] {
             // The handler is in place before the loader appears. Calling shared inside these
             // callbacks is fine because they run after the instance has been constructed.
             SpaceLoaderWin::shared().setCancelHandler([] { SpaceManager::shared().cancelRestore(); });
             SpaceLoaderWin::shared().show(true);
         },
         [] { SpaceLoaderWin::shared().hide(true); },
         [](const SpaceTable& space, std::function<void()> onDelete) {
             offerDeletion("space.legacy.title", "space.legacy.message", space, std::move(onDelete));
         },
         [](const SpaceTable& space, std::function<void()> onDelete) {
             offerDeletion("space.damaged.title", "space.damaged.message", space, std::move(onDelete));
         },
         [](const QString& appName) { SpaceLoaderWin::shared().setWaitingFor(appName); },
         [] { Toast::show(std::nullopt, localized("space.restore.busy"), {}, 4); },
         [](const QList<ScreenInfo>& screens) {
             Toast::show(std::nullopt, skippedScreensText(screens), {}, 6);
         },
         [](const SpaceTable& space) {
             OkAlert::show(localized("space.newer.title").arg(space.name), localized("space.newer.message"));
         }});
    return instance;
}

SpaceManager::Store SpaceManager::storeOn(DatabaseManager& database) {
    // The callbacks hold a plain pointer, so the database has to outlive the Store built on it.
    DatabaseManager* db = &database;
    return {[db] { return db->spaces(); }, [db](const SpaceTable& space) { db->saveSpace(space); },
            [db](qint64 id) { db->deleteSpace(id); },
            [db](const QList<SpaceTable>& spaces) {
                db->setSpaces(spaces);
                db->reorderSpaces(spaces);
            }};
}

SpaceManager::SpaceManager(Store store, Presenter presenter)
    : store_(std::move(store)), presenter_(std::move(presenter)) {}

SpaceManager::~SpaceManager() = default;

QList<SpaceTable> SpaceManager::spaces() const {
    QList<SpaceTable> spaces = store_.spaces ? store_.spaces() : QList<SpaceTable>{};
    // Stable, so snapshots with equal order indexes stay in the order the store returned them.
    std::stable_sort(spaces.begin(), spaces.end(),
                     [](const SpaceTable& a, const SpaceTable& b) { return a.orderIndex < b.orderIndex; });
    return spaces;
}

SpaceTable SpaceManager::captureSpace(const QString& name, SpaceScreen scope, SpaceFocusMode focus) const {
    // The result is not saved. Its order index comes from the stored list at this moment, so it is
    // meant to be saved before another snapshot is added.
    auto system = WindowSystem::shared();
    return captureLayout(LiveDesktop::read(*system), system->screens(), system->pointerLocation(), scope,
                         name, focus, nextOrderIndex(spaces()), shownFrameSource());
}

QList<WindowSnapshot> SpaceManager::captureWindows(SpaceScreen scope) {
    auto system = WindowSystem::shared();
    // Name, focus and order index are fillers here, as just the windows are kept. Unlike
    // captureSpace, this does not read the stored snapshots.
    return captureLayout(LiveDesktop::read(*system), system->screens(), system->pointerLocation(), scope, {},
                         SpaceFocusMode::keep, 0, shownFrameSource())
        .windows;
}

void SpaceManager::setShownFrameSource(ShownFrameSource source) {
    shownFrameSource() = std::move(source);
}

void SpaceManager::duplicateSpace(qint64 id, const QString& name) {
    const QList<SpaceTable> all = spaces();
    const auto found = std::find_if(all.begin(), all.end(), [id](const SpaceTable& s) { return s.id == id; });
    // An id that is gone or a damaged snapshot yields no copy, and the caller is not told.
    if (found == all.end() || found->damaged) return;
    SpaceTable copy = *found;
    // Id 0 marks an unsaved snapshot; keeping the original's id would make the copy pass for the
    // original.
    copy.id = 0;
    copy.name = name;
    // Places the copy last: with stored indexes 0, 1 and 4 it gets 5.
    copy.orderIndex = nextOrderIndex(all);
    copy.version = kCurrentSpaceVersion;
    saveSpace(copy);
}

void SpaceManager::saveSpace(const SpaceTable& space) {
    if (store_.save) store_.save(space);
}

void SpaceManager::deleteSpace(qint64 id) {
    if (store_.remove) store_.remove(id);
}

void SpaceManager::addSnapshot(const QString& name, SpaceScreen scope, SpaceFocusMode focus,
                               const QList<WindowSnapshot>& windows) {
    // The fresh capture supplies the screens, order index and version as they are at saving time.
    // Its window list is then replaced by the caller's, which may carry the user's edits.
    SpaceTable snapshot = captureSpace(name, scope, focus);
    snapshot.windows = windows;
    saveSpace(snapshot);
}

void SpaceManager::reorderSpaces(QList<SpaceTable> spaces) {
    // Positions are renumbered from 0 without gaps, so indexes 2, 5, 9 become 0, 1, 2. The list is
    // a copy, and the caller's own keeps its old indexes.
    for (int position = 0; position < spaces.size(); ++position)
        spaces[position].orderIndex = position;
    if (store_.reorder) {
        store_.reorder(spaces);
        return;
    }
    // Without a reorder callback the snapshots are saved one by one, which gives the same order.
    for (const SpaceTable& space : std::as_const(spaces))
        saveSpace(space);
}

SpaceManager::RestoreStart SpaceManager::restoreSpace(const SpaceTable& space) {
    // The order of the checks decides the answer: format first, then damage, then whether a
    // restore is running. An old snapshot that also has bad values is reported as legacy, and an
    // unusable one gets its own message even during another restore.
    if (space.version <= 1) {
        const qint64 id = space.id;
        // The question is queued, so the caller has its return value before any dialog opens. The
        // snapshot is copied into the closure because the reference may be gone by then.
        if (presenter_.offerLegacyDeletion)
            MainQueue::async(this, [this, space, id] {
                presenter_.offerLegacyDeletion(space, [this, id] { deleteSpace(id); });
            });
        return RestoreStart::legacy;
    }
    if (isNewerFormat(space)) {
        Debug::log(QStringLiteral("Snapshot %1 not restored: saved by a newer version (format %2, this one "
                                  "reads up to %3); left as it is")
                       .arg(space.id)
                       .arg(space.version)
                       .arg(kCurrentSpaceVersion));
        if (presenter_.reportNewerFormat)
            MainQueue::async(this, [this, space] { presenter_.reportNewerFormat(space); });
        return RestoreStart::newer;
    }
    // Either sign is enough: the flag that came with the snapshot or a value out of range now. A
    // reason is logged just for the second.
    if (space.damaged || SpaceGeometry::invalidValues(space)) {
        if (const auto reason = SpaceGeometry::invalidValues(space))
            Debug::log("Snapshot " + QString::number(space.id) + " not restored: " + *reason);
        const qint64 id = space.id;
        if (presenter_.offerDamagedDeletion)
            MainQueue::async(this, [this, space, id] {
                presenter_.offerDamagedDeletion(space, [this, id] { deleteSpace(id); });
            });
        return RestoreStart::damaged;
    }
    if (restoring_) {
        Debug::log("Snapshot restore refused: another restore is still running");
        if (presenter_.reportBusy) presenter_.reportBusy();
        return RestoreStart::busy;
    }
    // Set before the delay rather than when the work begins, so a second request during the delay
    // is refused as busy.
    restoring_ = true;
    if (presenter_.showLoader) presenter_.showLoader();
    // The closure owns a copy of the snapshot, and keeping the handle lets cancelRestore call the
    // start off.
    startTimer_ = Clock::shared().singleShot(startDelay, [this, space] { runRestore(space); });
    return RestoreStart::started;
}

void SpaceManager::runRestore(const SpaceTable& space) {
    // Held in a member because the restore works on the object behind it for the whole run.
    system_ = WindowSystem::shared();
    restore_ =
        std::make_unique<SpaceRestore>(space, Space::restoreMode(), *system_, AppOpener::shared(), timing_);
    connect(restore_.get(), &SpaceRestore::finished, this, [this] {
        // The run may still be on the stack: let it unwind before it goes.
        MainQueue::async(this, [this] { endRestore(); });
    });
    connect(restore_.get(), &SpaceRestore::waitingForChanged, this, [this](const QString& appName) {
        if (presenter_.showWaitingFor) presenter_.showWaitingFor(appName);
    });
    // Started after both connections are made, so a signal sent during start itself is not missed.
    restore_->start();
}

void SpaceManager::cancelRestore() {
    if (!restoring_) return;
    if (restore_) {
        // A running restore is just told to stop; the clean-up is left to its finished signal, so
        // endRestore is not called here.
        restore_->cancel();
        return;
    }
    // Still in the start delay: nothing has moved yet.
    startTimer_.reset();
    endRestore();
}

void SpaceManager::endRestore() {
    QList<ScreenInfo> skipped;
    // Read before the restore is destroyed, since the list comes from it. After a cancel during
    // the delay there is no restore and the list stays empty.
    if (restore_) skipped = restore_->skippedScreens();
    // The restore goes before the window system it was given, so it cannot be left with a dangling
    // reference.
    restore_.reset();
    system_.reset();
    // Cleared before the callbacks and the signal, so a handler of restoreFinished can start the
    // next restore without being refused as busy.
    restoring_ = false;
    if (presenter_.hideLoader) presenter_.hideLoader();
    if (!skipped.isEmpty() && presenter_.reportSkippedScreens) presenter_.reportSkippedScreens(skipped);
    emit restoreFinished();
}

} // namespace vl
