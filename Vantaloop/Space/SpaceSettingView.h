#pragma once

#include "Base/NotificationCenter.h"
#include "Space/SnapshotDialog.h"
#include "Store/SpaceTable.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

class QAbstractButton;

namespace vl {

class ShortcutButton;
class SpaceManager;

// The Space settings page: the enable switch, the shortcut, what a restore does with other
// windows, skipping minimized windows, and the snapshot list with add and delete. Every
// control writes its setting the moment it changes.
class SpaceSettingView final : public QWidget {
    Q_OBJECT
public:
    explicit SpaceSettingView(SpaceManager& manager, QWidget* parent = nullptr);

    // The text under a snapshot's name: its screens and its distinct applications.
    static QString countsText(const SpaceTable& snapshot);

    void setFeatureEnabled(bool enabled);
    void setRestoreMode(int index);
    void setSkipMinimized(bool skip);
    // Writes a recorded shortcut; a key without a modifier (function keys aside) is refused.
    bool writeShortcut(std::optional<std::uint16_t> keyCode, std::uint64_t flags);
    // Opens the new-snapshot dialog; returns it (it deletes itself when closed).
    SnapshotDialog* addSnapshot(SnapshotDialog::Background background = {});
    // Saves what the dialog confirmed: a fresh capture with the dialog's window list.
    void saveNewSnapshot(const SnapshotDialog::Values& values, const QList<WindowSnapshot>& windows);
    void deleteSnapshot(qint64 id);

    QWidget* sections() const { return sections_; }
    // The frosted cover over the sections while the feature is off.
    QWidget* disabledOverlay() const { return overlay_; }
    int snapshotRows() const { return rowCount_; }
    bool listScrolls() const { return listScrolls_; }

private:
    void showEnabled(bool enabled);
    void rebuildList();
    void confirmDelete(const SpaceTable& snapshot);

    SpaceManager& manager_;
    QWidget* sections_ = nullptr;
    QAbstractButton* enableSwitch_ = nullptr;
    QWidget* overlay_ = nullptr;
    ShortcutButton* shortcutButton_ = nullptr;
    QComboBox* restoreMode_ = nullptr;
    QAbstractButton* skipMinimized_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    int rowCount_ = 0;
    bool listScrolls_ = false;
    Observation dataObservation_;
};

} // namespace vl
