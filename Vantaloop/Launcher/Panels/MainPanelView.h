#pragma once

#include "Base/NotificationCenter.h"
#include "Components/EasedValue.h"
#include "Launcher/Panels/PanelDropForwarder.h"
#include "Store/PanelTable.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QSpacerItem;
class QVBoxLayout;

namespace vl {

class PanelEnvironment;
class PanelHeader;
class PanelLinkList;
class SubPanelView;

// One column of the launcher's panel row: the main panel's header, its links one below the
// other (or the hint) and its sub-panels. Its width is the panel's own stored width, else the
// default panel width; its height is its content's, at least 50. It follows the model, the
// store's published panels and the theme by itself, and reports its height for the launcher
// window's height rule. Which panels get a column is the main view's choice.
class MainPanelView final : public QWidget {
    Q_OBJECT
public:
    MainPanelView(PanelEnvironment& env, PanelTable panel, QWidget* parent = nullptr);
    ~MainPanelView() override;

    const PanelTable& panel() const { return panel_; }
    // The column's width from the store's current panels and the theme's default width.
    double effectiveWidth() const;
    // The height the column reports (its content's, at least 50).
    int reportedHeight() const { return reportedHeight_; }
    bool isDragHovered() const { return dragHovered_; }
    void setDragHovered(bool hovered);
    // Where the drag highlight's fade is: 1 while hovered, 0 once faded.
    double dragHighlight() const { return highlight_.value(); }

    // Whether the column ends in an empty list (its own, or its last sub-panel's): it then
    // reaches down to the end of the panel row, and a drop anywhere below lands in that list.
    bool fillsRowHeight() const { return fillsRowHeight_; }

    PanelHeader* header() const { return header_; }
    PanelLinkList* links() const { return links_; }
    QList<SubPanelView*> subPanelViews() const { return subOrder_; }

    // Rebuilds links and sub-panels from the model and the store (also done on their signals,
    // or, while the column is put away, when it shows again).
    void sync();
    // The rebuild held back while the column was put away, now.
    void syncIfHeldBack();

    QSize sizeHint() const override;

    // The size a column of the panel has, measured from the model and the store without
    // building one; none when it shows sub-panels (those are measured as they are built).
    static std::optional<QSize> measuredSize(PanelEnvironment& env, qint64 panelId);
    // Lays out the link names `measuredSize` measures for these panels on worker threads while
    // `meanwhile` runs on this one, so that measuring them afterwards lays nothing out.
    static void measureAhead(PanelEnvironment& env, const QList<qint64>& panelIds,
                             const std::function<void()>& meanwhile);

signals:
    void reportedHeightChanged(int height);
    void fillsRowHeightChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // An empty panel takes drops anywhere in its column, as on its hint.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncPanelRow();
    void syncSubPanels();
    void applyGeometry();
    void reportHeight();
    // Gives the height beyond the content to the empty list the column ends in.
    void placeSlack();

    PanelEnvironment& env_;
    PanelTable panel_;
    QVBoxLayout* layout_;
    QSpacerItem* gap_ = nullptr;
    PanelHeader* header_;
    PanelLinkList* links_;
    QHash<qint64, SubPanelView*> subPanels_;
    QList<SubPanelView*> subOrder_;
    PanelDropForwarder bodyDrop_;
    bool dragHovered_ = false;
    bool fillsRowHeight_ = false;
    EasedValue highlight_;
    int reportedHeight_ = 0;
    bool syncQueued_ = false;
    bool syncHeldBack_ = false;
    Observation widthObservation_;
};

} // namespace vl
