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

void SearchResultGrid::bind(Tile& tile, int index) {
    const quint64 version = env_.dataManager().contentVersion();
    const QString& path = candidates_.at(order_[std::size_t(index)]).path;
    // While typing, most tiles in sight keep their record: they are not redrawn for it.
    if (tile.path == path && tile.version == version) return;
    LauncherPanelFactory::shared().setTileLink(tile.widget, recordAt(index));
    tile.path = path;
    tile.version = version;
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
    auto& factory = LauncherPanelFactory::shared();
    const quint64 version = env_.dataManager().contentVersion();
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
        if (it.key() >= int(order_.size())) continue;
        // Always given again: a record that stayed the same may still have gained or lost its mark.
        factory.setTileLink(it.value().widget, recordAt(it.key()));
        it.value().path = candidates_.at(order_[std::size_t(it.key())]).path;
        it.value().version = version;
    }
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
    const quint64 version = env_.dataManager().contentVersion();
    for (int i = first; i <= last; ++i) {
        auto it = tiles_.find(i);
        if (it == tiles_.end()) {
            QWidget* widget = factory.searchTile(env_, recordAt(i), i == selected_, this);
            it = tiles_.insert(i, {widget, candidates_.at(order_[std::size_t(i)]).path, version});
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
