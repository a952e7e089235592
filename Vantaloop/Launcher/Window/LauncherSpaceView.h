#pragma once

#include "Base/NotificationCenter.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vl {

class LauncherControlButton;
class PanelEnvironment;
class SnapshotButton;
class SpaceManager;

// What the launcher shows in the snapshot modes: a sort toggle, an add button and a button
// back to the panels above the list of saved snapshots. While sorting, the tiles are dragged
// to reorder the snapshots and the other two buttons rest. Tiles are kept by snapshot id
// across updates, so a reorder during a drag moves them instead of rebuilding them.
class LauncherSpaceView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // Opens the new-snapshot sheet with a fresh name, all screens and Focus kept.
        std::function<void()> startAddSnapshot;
    };

    LauncherSpaceView(PanelEnvironment& env, SpaceManager& manager, Inputs inputs, QWidget* parent = nullptr);

    void toggleSorting();
    void startAddSnapshot();
    void toggleLauncher();

    LauncherControlButton* sortButton() const { return sortButton_; }
    LauncherControlButton* addButton() const { return addButton_; }
    LauncherControlButton* launcherButton() const { return launcherButton_; }
    // The list area: 500 wide, as high as the launcher's last measured content (300 before any).
    QWidget* listArea() const { return listArea_; }
    const QList<SnapshotButton*>& tiles() const { return tiles_; }
    bool showsEmptyText() const;

    static constexpr int controlSize = 34;
    static constexpr int fontSize = 16;

private:
    void refreshControls();
    void refreshList();
    void restore(const SnapshotButton& tile);
    bool isSorting() const;

    PanelEnvironment& env_;
    SpaceManager& manager_;
    Inputs inputs_;
    LauncherControlButton* sortButton_ = nullptr;
    LauncherControlButton* addButton_ = nullptr;
    LauncherControlButton* launcherButton_ = nullptr;
    QWidget* listArea_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* tileLayout_ = nullptr;
    QList<SnapshotButton*> tiles_;
    QHash<qint64, SnapshotButton*> tilesById_;
    Observation dataObservation_;
};

} // namespace vl
