#pragma once

#include "Components/EasedValue.h"
#include "Launcher/Panels/PanelDropForwarder.h"
#include "Store/PanelTable.h"

#include <QWidget>

namespace vl {

class PanelEnvironment;
class PanelHeader;
class PanelLinkList;

// One sub-panel inside a main panel column: its title row and its links (or the hint), below
// a gap of the link spacing. It takes the width its main panel gives it. Empty, it takes drops
// anywhere in its area, which reaches down to the column's end when it is the column's last.
class SubPanelView final : public QWidget {
    Q_OBJECT
public:
    SubPanelView(PanelEnvironment& env, PanelTable subPanel, bool parentVisible, QWidget* parent = nullptr);

    const PanelTable& subPanel() const { return subPanel_; }
    void setSubPanel(PanelTable subPanel, bool parentVisible);
    // Rebuilds the links from the model and follows the mode.
    void sync();
    bool isDragHovered() const { return dragHovered_; }
    void setDragHovered(bool hovered);
    // Where the drag highlight's fade is: 1 while hovered, 0 once faded.
    double dragHighlight() const { return highlight_.value(); }

    PanelHeader* header() const { return header_; }
    PanelLinkList* links() const { return links_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applySpacing();

    PanelEnvironment& env_;
    PanelTable subPanel_;
    PanelHeader* header_;
    PanelLinkList* links_;
    PanelDropForwarder bodyDrop_;
    bool dragHovered_ = false;
    EasedValue highlight_;
};

} // namespace vl
