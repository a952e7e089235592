/*
 * Stacks app tiles of differing heights and creates each one only when its row comes near the
 * viewport. setApps() swaps the records and reuses tiles by path; rowTops() turns records and a
 * width into row positions, which measuring, placing and building share. tileAt_ finds a built
 * tile by row and tilesByPath_ by path, so the two must be updated together. Setting
 * measuredWidth_ to -1 drops the cached positions, and has to come before placing whenever row
 * heights may have changed.
 */
#include "Launcher/Panels/AppsTileList.h"

#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelWidgetOrder.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace vl {

namespace {
// The spot stores the row it was made for, so a tile that moves to another row needs a new one.
// The callback holds a pointer to env, which must outlive the tiles.
DropSpot appsTileSpot(PanelEnvironment& env, int index) {
    DropSpot spot;
    spot.kind = DropSpot::Kind::appsTile;
    spot.panelId = DataManager::APPS_PANEL_ID;
    spot.targetIndex = index;
    spot.targetOrderIndex = 0;
    spot.acceptsFiles = false;
    spot.onReorder = [](int, int) {}; // the list keeps its own order
    PanelEnvironment* environment = &env;
    spot.onMoveToPanel = [environment](const QString& path, qint64) {
        environment->dataManager().moveLink(path, DataManager::APPS_PANEL_ID, 0, true);
        environment->updateLayout(false);
    };
    return spot;
}
} // namespace

AppsTileList::AppsTileList(PanelEnvironment& env, QAbstractScrollArea& area) : env_(env), area_(&area) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (QScrollBar* bar : {area.horizontalScrollBar(), area.verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &AppsTileList::buildTilesInView);
    // Row heights follow the theme and the name mode.
    auto remeasure = [this] {
        measuredWidth_ = -1;
        updateGeometry();
        placeTiles();
        buildTilesInView();
    };
    connect(&env_, &PanelEnvironment::themeChanged, this, remeasure);
    connect(&env_, &PanelEnvironment::multiLineNamesChanged, this, remeasure);
}

QList<LinkButton*> AppsTileList::tiles() const {
    QList<LinkButton*> built;
    for (LinkButton* tile : tileAt_)
        if (tile) built.append(tile);
    return built;
}

// take() moves each reused tile out of tilesByPath_, so what is left there belongs to paths no
// longer listed. With A, B and C built and a new list of C, A, tile C goes to row 0, A to row 1,
// and B is retired.
void AppsTileList::setApps(const QList<LinkData>& apps) {
    QHash<QString, LinkButton*> kept;
    QList<LinkButton*> tileAt(apps.size(), nullptr);
    for (int row = 0; row < apps.size(); ++row) {
        LinkButton* tile = tilesByPath_.take(apps.at(row).path);
        if (!tile) continue;
        tile->setLink(apps.at(row));
        tile->setDropSpot(appsTileSpot(env_, row));
        kept.insert(apps.at(row).path, tile);
        tileAt[row] = tile;
    }
    for (LinkButton* gone : std::as_const(tilesByPath_))
        panelwidgets::retire(gone);
    tilesByPath_ = std::move(kept);
    tileAt_ = std::move(tileAt);
    apps_ = apps;
    // Needed even when the count is the same: other records may have other heights, which the
    // width and size test in rowTops() cannot notice.
    measuredWidth_ = -1;
    updateGeometry();
    placeTiles();
    buildTilesInView();
}

// Caches the positions for one width. Tops of 0, 30, 74 stand for two rows, 30 and 44 high. The
// result refers to the member itself, so a call with another width changes what the caller holds.
const QList<int>& AppsTileList::rowTops(int width) const {
    if (width == measuredWidth_ && tops_.size() == apps_.size() + 1) return tops_;
    const LinkButton::Options options = LinkButton::Options::appsTile();
    tops_ = panelgeometry::stackedRowTops(int(apps_.size()), [&](int row) {
        return LinkButton::tileHeight(env_, apps_.at(row), options, width);
    });
    measuredWidth_ = width;
    return tops_;
}

int AppsTileList::heightForWidth(int width) const {
    return apps_.isEmpty() ? 0 : rowTops(width).last();
}

QSize AppsTileList::sizeHint() const {
    const int width = LinkButton::tileWidthHint(env_, LinkButton::Options::appsTile());
    // Measuring at the hinted width replaces the cache; the next call with the real width measures
    // again if the two differ.
    return {width, heightForWidth(width)};
}

void AppsTileList::placeTiles() {
    if (apps_.isEmpty()) return;
    const QList<int>& tops = rowTops(width());
    for (int i = 0; i < tileAt_.size(); ++i)
        if (LinkButton* tile = tileAt_.at(i))
            tile->setGeometry(0, tops.at(i), width(), tops.at(i + 1) - tops.at(i));
}

void AppsTileList::buildTilesInView() {
    // A hidden list has no final geometry yet: its tiles come when it is shown.
    if (apps_.isEmpty() || !area_ || !isVisible()) return;
    QWidget* viewport = area_->viewport();
    const QRect view(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    // Half a viewport beyond its edges, so that a short scroll finds its tiles built.
    const int margin = viewport->height() / 2;
    // Scrolled down by 500 in a viewport 400 high, view spans 500 to 899 in list coordinates, and
    // the margin of 200 widens it to 300 to 1099. The list's own rectangle then cuts off what lies
    // beyond its ends.
    const QRect area = view.adjusted(0, -margin, 0, margin).intersected(rect());
    if (area.isEmpty()) return;
    const auto [first, last] = panelgeometry::rowsOverlapping(rowTops(width()), area.top(), area.bottom());
    for (int row = first; row <= last; ++row)
        if (!tileAt_.at(row)) buildTile(row);
}

// Expects an empty row: the caller checks tileAt_ first, so a row never gets a second tile on top
// of the first.
void AppsTileList::buildTile(int row) {
    const LinkData& app = apps_.at(row);
    auto* tile = new LinkButton(env_, app, LinkButton::Options::appsTile(), this);
    tile->setDropSpot(appsTileSpot(env_, row));
    tileAt_[row] = tile;
    tilesByPath_.insert(app.path, tile);
    const QList<int>& tops = rowTops(width());
    tile->setGeometry(0, tops.at(row), width(), tops.at(row + 1) - tops.at(row));
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
}

bool AppsTileList::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Resize:
        // A new width misses the cache, so placing also measures the rows again.
        placeTiles();
        buildTilesInView();
        break;
    case QEvent::Move: // scrolling moves the list inside the viewport
    case QEvent::Show:
        buildTilesInView();
        break;
    case QEvent::LayoutRequest: // a tile's text changed its height
        measuredWidth_ = -1;
        updateGeometry();
        placeTiles();
        break;
    default:
        break;
    }
    return handled;
}

} // namespace vl
