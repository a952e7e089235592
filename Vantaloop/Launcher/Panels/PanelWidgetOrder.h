#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QWidget>

namespace vl {

// Deleting a widget that is still handling an event crashes: a drop started by a tile's
// drag may rebuild the panel the tile sits in while the tile's own drag loop is running.
// Retired widgets are therefore kept until every drag begun by the panel views has ended.
namespace panelwidgets {
void beginDrag();
void endDrag();
// Hides the widget and deletes it later, after any running drag.
void retire(QWidget* widget);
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
