#pragma once

#include "Magnet/GridType.h"

#include <QAbstractButton>
#include <QColor>
#include <QLineF>
#include <QWidget>

#include <array>
#include <map>
#include <vector>

class QLabel;

namespace vl {

// The grids the settings page offers, in the order it shows them.
inline constexpr std::array<GridType, 5> kOfferedGrids = {GridType::x3x2, GridType::x6, GridType::x8,
                                                          GridType::x10, GridType::x12};

// The summary over the offered grids: none, all, or the names of those on ("8x8、10x10").
QString gridStatusText(const std::map<GridType, bool>& selected);

// A grid's inner lines in a box of the given size; no border lines.
class GridLinesView final : public QWidget {
    Q_OBJECT
public:
    GridLinesView(int rows, int columns, bool selected, const QColor& gridColor, QSizeF containerSize,
                  QWidget* parent = nullptr);

    void setSelected(bool selected);
    // The lines in the view's own coordinates: the vertical ones first, left to right.
    std::vector<QLineF> lines() const;
    QColor strokeColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rows_;
    int columns_;
    bool selected_;
    QColor gridColor_;
    QSizeF size_;
};

// One grid's tile: a click switches the grid, stores it under its key and posts
// "MagnetConfigChanged".
class GridSelector final : public QAbstractButton {
    Q_OBJECT
public:
    GridSelector(GridType type, bool selected, const QColor& gridColor, QWidget* parent = nullptr);

    GridType gridType() const { return type_; }
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override;
    GridLinesView* preview() const { return preview_; }

    static constexpr QSize kTileSize{80, 62};

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    GridType type_;
    QColor gridColor_;
    GridLinesView* preview_;
};

// The grid section of the settings page: a title with the summary, and the offered grids' tiles
// with their names in a card.
class GridSection final : public QWidget {
    Q_OBJECT
public:
    GridSection(const QColor& color, qreal fontSize, const GridSet& initial, QWidget* parent = nullptr);

    QString statusText() const;
    bool anyEnabled() const;
    GridSelector* selector(GridType type) const { return selectors_.at(type); }
    QLabel* statusLabel() const { return status_; }
    QLabel* nameLabel(GridType type) const { return names_.at(type); }

protected:
    // The secondary texts follow the theme.
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QColor color_;
    QLabel* status_;
    std::map<GridType, GridSelector*> selectors_;
    std::map<GridType, QLabel*> names_;
};

} // namespace vl
