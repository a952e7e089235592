#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class QMimeData;

namespace vl {

// Deleting a widget that is still handling an event crashes: a drop started by a tile's
// drag may rebuild the panel the tile sits in while the tile's own drag loop is running.
// Retired widgets are therefore kept until every drag begun by the panel views has ended.
namespace panelwidgets {
void beginDrag();
void endDrag();
// Hides the widget and deletes it later, after any running drag.
void retire(QWidget* widget);
// Whether the widget, or a widget it sits in, was shown and then hidden again (the kept
// launcher window between showings, or the kept view of another mode): its rebuilds can wait
// until it shows again. A widget that was never shown is not put away.
bool isPutAway(const QWidget* widget);
// Runs a move drag of `data` from `source` and returns when it has ended. The drag belongs to
// the source's window, since a drop may rebuild the view the source sits in.
void runDrag(QWidget& source, QMimeData* data, const QPixmap& picture, Qt::DropActions actions,
             std::optional<QPoint> hotSpot = std::nullopt);
} // namespace panelwidgets

// Views that keep their child widgets across updates (tiles by path, sub-panels by id) hand
// the ones no longer shown here: taken out of the layout and retired.
template <class Key, class Widget> void retireWidgets(QBoxLayout& layout, const QHash<Key, Widget*>& gone) {
    for (Widget* widget : gone) {
        layout.removeWidget(widget);
        panelwidgets::retire(widget);
    }
}

// Places the kept widgets in the layout in the new order from `firstIndex` on (only when the
// order changed) and shows them.
template <class Widget>
void placeInOrder(QBoxLayout& layout, QList<Widget*>& current, QList<Widget*> next, int firstIndex) {
    if (next != current) {
        for (Widget* widget : std::as_const(current))
            layout.removeWidget(widget);
        for (int i = 0; i < next.size(); ++i)
            layout.insertWidget(firstIndex + i, next.at(i));
        current = std::move(next);
    }
    for (Widget* widget : std::as_const(current))
        widget->show();
}

} // namespace vl
