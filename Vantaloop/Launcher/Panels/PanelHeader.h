#pragma once

#include "Launcher/Panels/PanelDropForwarder.h"
#include "Store/PanelTable.h"

#include <QPointF>
#include <QWidget>

namespace vl {

class PanelEnvironment;
class PanelSymbolButton;

// The header of a main panel or the title row of a sub-panel: the panel's name (plain text)
// and, in panel editing, the add-sub-panel button (main panels), the gear menu and the drag
// handle. In panel editing it is the drag source of the panel and a drop target; otherwise
// clicks, drags and drops pass through it.
class PanelHeader final : public QWidget {
    Q_OBJECT
public:
    PanelHeader(PanelEnvironment& env, PanelTable panel, QWidget* parent = nullptr);

    void setPanel(PanelTable panel);
    const PanelTable& panel() const { return panel_; }
    // The title is dimmed also when the enclosing main panel is hidden (sub-panels).
    void setParentVisible(bool visible);
    // Whether the title is drawn dimmed (the panel, or the main panel it sits in, is hidden).
    bool isTitleDimmed() const { return !panel_.isVisible || !parentVisible_; }
    void setDropSpot(DropSpot spot);
    // Follows the launcher mode and the theme.
    void refresh();

    QString dragPayload() const;
    PanelSymbolButton* addSubPanelButton() const { return addSubPanel_; }
    PanelSymbolButton* menuButton() const { return menu_; }
    PanelSymbolButton* dragHandle() const { return handle_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The height every header has under the environment's theme.
    static int heightFor(const PanelEnvironment& env);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isPanelEditing() const;
    QRectF titleRect() const;
    void placeControls();

    PanelEnvironment& env_;
    PanelTable panel_;
    QString shownName_; // the name as drawn: one line, its length held to what is shown
    bool parentVisible_ = true;
    PanelSymbolButton* addSubPanel_ = nullptr;
    PanelSymbolButton* menu_;
    PanelSymbolButton* handle_;
    PanelDropForwarder drop_;
    bool pressed_ = false;
    QPointF pressPos_;
    bool controlsPlaced_ = false;
};

} // namespace vl
