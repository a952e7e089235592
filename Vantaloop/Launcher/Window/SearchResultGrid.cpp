#include "Launcher/Window/SearchResultGrid.h"

#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Window/LauncherPanelFactory.h"
#include "Launcher/Window/LauncherSearchRules.h"

#include <QMouseEvent>

namespace vl {

SearchResultGrid::SearchResultGrid(PanelEnvironment& env, QWidget* parent) : QWidget(parent), env_(env) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The tiles stand from the top: a change of height (the result count) repaints only what it
    // uncovers or covers, not every tile in sight.
    setAttribute(Qt::WA_StaticContents);
}

// Hidden at once: a tile past the results must not show in the frame painted before the delete.
void SearchResultGrid::dispose(QWidget* tile) {
    tile->hide();
    tile->deleteLater();
}

void SearchResultGrid::clearTiles() {
    for (const Tile& tile : std::as_const(tiles_))
        dispose(tile.widget);
    tiles_.clear();
}

bool SearchResultGrid::isMarked(const QString& path) const {
    return env_.dataManager().newlyAddedLinks().contains(path);
}

void SearchResultGrid::bind(Tile& tile, int index) {
    const quint64 version = env_.dataManager().contentVersion();
    // While typing, most tiles in sight keep their result, and the model has not changed since.
    if (tile.version == version && tile.shown.path == candidates_.at(order_[std::size_t(index)]).path) return;
    tile.version = version;
    LinkData record = recordAt(index);
    const bool marked = isMarked(record.path);
    // Most bursts of changes (icon batches for other links, flags) leave a tile's record as it was.
    if (sameRecord(record, tile.shown) && marked == tile.marked) return;
    tile.marked = marked;
    LauncherPanelFactory::shared().setTileLink(tile.widget, record);
    tile.shown = std::move(record);
}

void SearchResultGrid::setResults(const QList<LinkData>& candidates, std::vector<int> order, int selected) {
    candidates_ = candidates;
    order_ = std::move(order);
    selected_ = selected;
    // Tiles in sight are kept and given their new links; relayout drops the ones past the end.
    auto& factory = LauncherPanelFactory::shared();
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
        if (it.key() >= int(order_.size())) continue;
        bind(it.value(), it.key());
        factory.setTileSelected(it.value().widget, it.key() == selected_);
    }
    relayout();
}

void SearchResultGrid::refreshRecords() {
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it)
        if (it.key() < int(order_.size())) bind(it.value(), it.key());
}

LinkData SearchResultGrid::recordAt(int index) const {
    const LinkData& candidate = candidates_.at(order_[std::size_t(index)]);
    // The candidates are taken in with the model's changes a little later; the tiles show
    // the records as they are now.
    if (auto record = env_.dataManager().link(candidate.path)) return std::move(*record);
    return candidate;
}

void SearchResultGrid::setSelected(int selected) {
    if (selected == selected_) return;
    auto& factory = LauncherPanelFactory::shared();
    if (QWidget* old = tileAt(selected_)) factory.setTileSelected(old, false);
    selected_ = selected;
    if (QWidget* now = tileAt(selected_)) factory.setTileSelected(now, true);
}

void SearchResultGrid::setColumns(int columns) {
    columns = std::max(1, columns);
    if (columns == columns_) return;
    columns_ = columns;
    relayout();
}

void SearchResultGrid::setVisibleArea(const QRect& area) {
    visible_ = area;
    relayout();
}

void SearchResultGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

int SearchResultGrid::rowHeight() {
    const int cellWidth = int((width() - 2 * kSearchPadding) / columns_);
    if (cellWidth == rowHeightWidth_ && rowHeight_ > 0) return rowHeight_;
    rowHeightWidth_ = cellWidth;
    rowHeight_ = 120;
    if (!order_.empty() && cellWidth > 0) {
        // One tile measured off screen gives the row height for this width.
        QWidget* probe =
            LauncherPanelFactory::shared().searchTile(env_, candidates_.at(order_.front()), false, nullptr);
        rowHeight_ =
            probe->hasHeightForWidth() ? probe->heightForWidth(cellWidth) : probe->sizeHint().height();
        rowHeight_ = std::max(rowHeight_, 20);
        delete probe;
    }
    return rowHeight_;
}

QRect SearchResultGrid::cellRect(int index, int rowHeight) const {
    const double cellWidth = (width() - 2 * kSearchPadding) / columns_;
    const int row = index / columns_;
    const int column = index % columns_;
    return QRect(int(kSearchPadding + column * cellWidth), int(kSearchPadding) + row * rowHeight,
                 int(cellWidth), rowHeight);
}

void SearchResultGrid::relayout() {
    if (order_.empty() || width() <= 0) {
        clearTiles();
        setFixedHeight(int(kSearchPadding + kSearchPaddingBottom));
        return;
    }
    const int height = rowHeight();
    const int count = int(order_.size());
    const int rows = (count + columns_ - 1) / columns_;
    setFixedHeight(int(kSearchPadding + kSearchPaddingBottom) + rows * height);
    QRect area = visible_.isValid() ? visible_ : QRect(0, 0, width(), 2000);
    const int firstRow = std::max(0, int((area.top() - kSearchPadding) / height) - 1);
    const int lastRow = std::min(rows - 1, int((area.bottom() - kSearchPadding) / height) + 1);
    const int first = firstRow * columns_;
    const int last = std::min(count - 1, (lastRow + 1) * columns_ - 1);
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (it.key() < first || it.key() > last) {
            dispose(it.value().widget);
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
    auto& factory = LauncherPanelFactory::shared();
    for (int i = first; i <= last; ++i) {
        auto it = tiles_.find(i);
        if (it == tiles_.end()) {
            LinkData record = recordAt(i);
            QWidget* widget = factory.searchTile(env_, record, i == selected_, this);
            const bool marked = isMarked(record.path);
            it = tiles_.insert(i, {widget, std::move(record), marked, env_.dataManager().contentVersion()});
        }
        it->widget->setGeometry(cellRect(i, height));
        it->widget->show();
    }
}

void SearchResultGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void SearchResultGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks that no tile took land here: beside the tiles, the launcher gives way.
    if (event->button() == Qt::LeftButton) emit backgroundClicked();
}

} // namespace vl
