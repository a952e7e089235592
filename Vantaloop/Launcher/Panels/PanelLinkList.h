#pragma once

#include "Launcher/Panels/PanelDropForwarder.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace vl {

class LinkButton;
class PanelEnvironment;

// The drop hint an empty panel shows ("launcher.panel.drag.app_hint"), a drop target.
class PanelHintLabel final : public QWidget {
    Q_OBJECT
public:
    enum class Style { mainPanel, subPanel };
    PanelHintLabel(PanelEnvironment& env, Style style, QWidget* parent = nullptr);

    QString text() const;
    QColor textColor() const;
    QFont textFont() const;
    void setDropSpot(DropSpot spot);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PanelEnvironment& env_;
    Style style_;
    PanelDropForwarder drop_;
};

// The links of one panel or sub-panel, one tile per row in the panel's order, or the hint
// when the panel has none. Hidden links get a tile only in panel editing; their positions
// still count for the drop targets. Tiles are kept across updates by path.
class PanelLinkList final : public QWidget {
    Q_OBJECT
public:
    PanelLinkList(PanelEnvironment& env, qint64 panelId, PanelHintLabel::Style style,
                  QWidget* parent = nullptr);

    qint64 panelId() const { return panelId_; }
    // Rebuilds from the model's links of the panel.
    void sync();
    QList<LinkButton*> tiles() const { return ordered_; }
    PanelHintLabel* hint() const { return hint_; }
    bool showsHint() const;
    // Sub-panels: the hint's drop target also lights the sub-panel's highlight.
    void setHintHover(std::function<void(bool)> onHover);

private:
    PanelEnvironment& env_;
    qint64 panelId_;
    QVBoxLayout* layout_;
    PanelHintLabel* hint_;
    QHash<QString, LinkButton*> tilesByPath_;
    QList<LinkButton*> ordered_;
    std::function<void(bool)> hintHover_;
};

} // namespace vl
