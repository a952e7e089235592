#pragma once

#include "Launcher/Panels/SpaceDropDelegate.h"
#include "Space/SnapshotDialog.h"
#include "Store/SpaceTable.h"

#include <QPointF>
#include <QWidget>

class QMenu;

namespace vl {

class AddEditDialog;
class PanelEnvironment;
class SpaceManager;

// One snapshot in the launcher's space view: its name and how many screens and applications it
// covers. A click released inside the tile asks for a restore; the context menu edits,
// duplicates or deletes it. While the snapshots are sorted the tile shows a drag hint, takes
// no clicks and is dragged instead.
class SnapshotButton final : public QWidget {
    Q_OBJECT
public:
    SnapshotButton(PanelEnvironment& env, SpaceManager& manager, SpaceTable space, bool isSorting,
                   QWidget* parent = nullptr);

    const SpaceTable& space() const { return space_; }
    // A newer record of the same snapshot.
    void setSpace(SpaceTable space);
    void setSorting(bool sorting);
    bool isSorting() const { return isSorting_; }
    bool isHovered() const { return hovered_; }
    bool showsDragHint() const { return isSorting_; }

    // Padding on every side: the stored link icon size / 8, 12.5 when none is stored.
    static double paddingFor(double storedIconSize);
    double padding() const { return padding_; }

    // Whether a release at this point (tile coordinates) is a click: inside the tile, its right
    // and bottom edges included.
    bool isClickInside(const QPointF& pos) const;

    // The context menu: edit, duplicate, a divider, delete. The caller owns it.
    QMenu* makeContextMenu(QWidget* parent);
    // The sheets behind the menu; each deletes itself once closed.
    // Nothing for a damaged snapshot: editing it is refused with a message.
    SnapshotDialog* openUpdateDialog(SnapshotDialog::Background background = {});
    AddEditDialog* openDuplicateDialog();
    void confirmDelete();
    // What the edit sheet's confirm stores: the row as it is now, with the new name, Focus
    // choice and windows. Nothing when the snapshot has gone meanwhile.
    void saveUpdate(const SnapshotDialog::Values& values, const QList<WindowSnapshot>& windows);
    void refuseDamagedEdit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

signals:
    // A click: the view hides the launcher and restores the snapshot.
    void restoreRequested(const vl::SpaceTable& space);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QFont nameFont() const;
    QFont countsFont() const;
    void startDrag();

    PanelEnvironment& env_;
    SpaceManager& manager_;
    SpaceTable space_;
    bool isSorting_;
    SpaceDropDelegate drop_;
    double padding_;
    bool hovered_ = false;
    bool pressed_ = false;
    QPointF pressPos_;
    // The edit sheet's screen choice is kept from one opening to the next.
    SpaceScreen updateScreen_ = SpaceScreen::all;
};

} // namespace vl
