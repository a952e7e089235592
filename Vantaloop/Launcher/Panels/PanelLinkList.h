#pragma once

#include "Launcher/Data/LinkData.h"
#include "Launcher/Panels/LinkTextContent.h"
#include "Launcher/Panels/PanelDropForwarder.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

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
    // The hint's height in a list of that style.
    static int heightFor(const PanelEnvironment& env, Style style);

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
// still count for the drop targets. Tiles are kept across updates by path. The rows are
// measured from the records alone; inside a scroll area only the tiles of the rows in or
// near its viewport are built, the others as they scroll into view.
class PanelLinkList final : public QWidget {
    Q_OBJECT
public:
    PanelLinkList(PanelEnvironment& env, qint64 panelId, PanelHintLabel::Style style,
                  QWidget* parent = nullptr);

    qint64 panelId() const { return panelId_; }
    // Rebuilds from the model's links of the panel.
    void sync();
    // The tiles built so far, in the panel's order.
    QList<LinkButton*> tiles() const;
    // How many rows the list has (tiles built or not).
    int rowCount() const { return int(rows_.size()); }
    PanelHintLabel* hint() const { return hint_; }
    bool showsHint() const;
    // Sub-panels: the hint's drop target also lights the sub-panel's highlight.
    void setHintHover(std::function<void(bool)> onHover);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The height a list of the panel's links would have in `width`, measured from the model
    // without building one.
    static int heightFor(PanelEnvironment& env, qint64 panelId, PanelHintLabel::Style style, int width);
    // The names `heightFor` lays out, added to `names`.
    static void namesFor(PanelEnvironment& env, qint64 panelId, int width,
                         QList<LinkTextContent::NameInWidth>& names);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        LinkData link;
        int index = 0; // among all the panel's links, hidden ones included
    };

    // Row tops for a width (one more entry than rows: the bottom of the last).
    const QList<int>& rowTops(int width) const;
    void relayout();
    void placeChildren();
    // Builds the missing tiles of the rows in or near the viewport of the enclosing scroll area
    // (all rows when there is none).
    void buildTilesInView();
    LinkButton* buildTile(int row);
    DropSpot dropSpot(const Row& row) const;
    void watchScrolling();

    PanelEnvironment& env_;
    qint64 panelId_;
    PanelHintLabel* hint_;
    QList<Row> rows_;
    QList<LinkButton*> tileAt_; // per row, null until built
    QHash<QString, LinkButton*> tilesByPath_;
    mutable int measuredWidth_ = -1;
    mutable QList<int> tops_;
    QPointer<QAbstractScrollArea> scrollArea_;
    QList<QPointer<QWidget>> watched_;
    std::function<void(bool)> hintHover_;
};

} // namespace vl
