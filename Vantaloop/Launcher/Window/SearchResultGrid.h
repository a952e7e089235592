#pragma once

#include "Launcher/Data/LinkData.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace vl {

class PanelEnvironment;

// The result grid of the search: tiles in rows of `columns`, padded on top and at the sides,
// built only for the rows in sight (10,000 results cost no more than a screenful).
class SearchResultGrid final : public QWidget {
    Q_OBJECT
public:
    SearchResultGrid(PanelEnvironment& env, QWidget* parent = nullptr);

    // The results are positions in `candidates`, in the order shown.
    void setResults(const QList<LinkData>& candidates, std::vector<int> order, int selected);
    void setSelected(int selected);
    // The tiles in sight take their records from the model again (icons or flags changed); only
    // those whose record or newly-added mark changed are redrawn.
    void refreshRecords();
    // The model's record of the result at `index`, or the candidate's when the model no longer
    // has it.
    LinkData recordAt(int index) const;
    void setColumns(int columns);
    // The part of the grid in sight, in the grid's coordinates.
    void setVisibleArea(const QRect& area);
    int columns() const { return columns_; }
    // The tile at a result index, when it is built.
    QWidget* tileAt(int index) const {
        const auto it = tiles_.constFind(index);
        return it != tiles_.constEnd() ? it->widget : nullptr;
    }
    int builtTileCount() const { return int(tiles_.size()); }

signals:
    void backgroundClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A built tile, and what it shows: the record, whether it is marked newly added, and the
    // model's version when it was given them.
    struct Tile {
        QWidget* widget = nullptr;
        LinkData shown;
        bool marked = false;
        quint64 version = 0;
    };
    void relayout();
    void clearTiles();
    // Gives a tile the record of the result at `index`, unless it shows that record (and its
    // mark) already: then it is not redrawn.
    void bind(Tile& tile, int index);
    bool isMarked(const QString& path) const;
    static void dispose(QWidget* tile);
    int rowHeight();
    QRect cellRect(int index, int rowHeight) const;

    PanelEnvironment& env_;
    QList<LinkData> candidates_;
    std::vector<int> order_;
    int selected_ = -1;
    int columns_ = 1;
    QRect visible_;
    int rowHeight_ = 0;
    int rowHeightWidth_ = -1;
    QMap<int, Tile> tiles_;
};

} // namespace vl
