#pragma once

#include "Space/SpaceCapture.h"
#include "Space/SpaceRestore.h"
#include "Space/SpaceTypes.h"
#include "Store/SpaceTable.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace vl {

class DatabaseManager;

// The snapshot engine: lists the stored snapshots, captures the current layout, duplicates a
// snapshot and restores one. One restore runs at a time. Main thread.
class SpaceManager final : public QObject {
    Q_OBJECT
public:
    // Where the snapshots are kept (the database, or a list in tests).
    struct Store {
        std::function<QList<SpaceTable>()> spaces;
        std::function<void(const SpaceTable&)> save;
        std::function<void(qint64 id)> remove;
        // Publishes the list in its new order at once and stores each position as its order
        // index; without it each snapshot is saved one by one.
        std::function<void(const QList<SpaceTable>&)> reorder;
    };
    // What the user sees around a restore.
    struct Presenter {
        std::function<void()> showLoader;
        std::function<void()> hideLoader;
        // Offers to delete a snapshot that cannot be restored; `onDelete` when the user agrees.
        std::function<void(const SpaceTable&, std::function<void()> onDelete)> offerLegacyDeletion;
        std::function<void(const SpaceTable&, std::function<void()> onDelete)> offerDamagedDeletion;
        // The application the restore waits for a window of; empty when it waits for none.
        std::function<void(const QString& appName)> showWaitingFor;
        // A restore was asked for while another one runs.
        std::function<void()> reportBusy;
        // Saved screens that no current screen matched, so their windows were left out.
        std::function<void(const QList<ScreenInfo>& screens)> reportSkippedScreens;
        // A snapshot saved by a newer version: says so, and offers nothing to do with it.
        std::function<void(const SpaceTable&)> reportNewerFormat;
    };
    enum class RestoreStart { started, busy, legacy, newer, damaged };

    // On the database, with the loader window and the kit's alerts.
    static SpaceManager& shared();
    // The snapshots of a database: its published list, and its writes.
    static Store storeOn(DatabaseManager& database);
    SpaceManager(Store store, Presenter presenter);
    ~SpaceManager() override;

    // The stored snapshots by order index; menus, the launcher and the settings list them.
    QList<SpaceTable> spaces() const;
    QList<SpaceTable> availableSpaces() const { return spaces(); }

    // The current layout as an unsaved snapshot, placed after the last stored one.
    SpaceTable captureSpace(const QString& name, SpaceScreen scope, SpaceFocusMode focus) const;
    // Only the windows of such a capture; reads no stored snapshot, so it may run on any thread.
    static QList<WindowSnapshot> captureWindows(SpaceScreen scope);
    // Where captures take windows that show elsewhere than where they are (wired by the app,
    // before any capture).
    static void setShownFrameSource(ShownFrameSource source);
    // Saves a copy of the snapshot under the name; nothing when the id is unknown or damaged.
    void duplicateSpace(qint64 id, const QString& name);
    void saveSpace(const SpaceTable& space);
    void deleteSpace(qint64 id);
    // Saves a fresh capture of the scope under the name, with the windows a dialog prepared.
    void addSnapshot(const QString& name, SpaceScreen scope, SpaceFocusMode focus,
                     const QList<WindowSnapshot>& windows);
    // Takes the list's order as the snapshots' order: positions 0, 1, 2, ... become their indexes.
    void reorderSpaces(QList<SpaceTable> spaces);

    // Starts a restore and returns at once. A request while another restore runs is refused.
    RestoreStart restoreSpace(const SpaceTable& space);
    bool isRestoring() const { return restoring_; }
    // The user gives up the running restore: nothing more is started or waited for.
    void cancelRestore();

    // Delay between the loader appearing and the first window moving.
    static constexpr double startDelay = 0.3;
    void setTiming(SpaceRestore::Timing timing) { timing_ = timing; }

signals:
    void restoreFinished();

private:
    void runRestore(const SpaceTable& space);
    void endRestore();

    Store store_;
    Presenter presenter_;
    SpaceRestore::Timing timing_;
    bool restoring_ = false;
    TimerHandle startTimer_;
    std::shared_ptr<WindowSystem> system_; // held while a restore runs on it
    std::unique_ptr<SpaceRestore> restore_;
};

} // namespace vl
