#pragma once

#include "Launcher/Data/LinkData.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace vl {

class LinkButton;
class PanelEnvironment;

// The mini tiles of the apps column, one per row, as the widget of the column's scroll area.
// The rows are measured from the records alone; only the tiles of the rows in or near the
// viewport are built, the others as they scroll into view, so a list of hundreds of
// applications costs a screenful of tiles. Tiles are kept across updates by path.
class AppsTileList final : public QWidget {
    Q_OBJECT
public:
    AppsTileList(PanelEnvironment& env, QAbstractScrollArea& area);

    // The applications listed, in order.
    void setApps(const QList<LinkData>& apps);
    int rowCount() const { return int(apps_.size()); }
    // The tiles built so far, in the list's order.
    QList<LinkButton*> tiles() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    // Row tops for a width (one more entry than rows: the bottom of the last).
    const QList<int>& rowTops(int width) const;
    void placeTiles();
    void buildTilesInView();
    void buildTile(int row);

    PanelEnvironment& env_;
    QPointer<QAbstractScrollArea> area_;
    QList<LinkData> apps_;
    QList<LinkButton*> tileAt_; // per row, null until built
    QHash<QString, LinkButton*> tilesByPath_;
    mutable int measuredWidth_ = -1;
    mutable QList<int> tops_;
};

} // namespace vl
