#include "Launcher/Panels/PanelWidgetOrder.h"

#include <QPointer>

namespace vl::panelwidgets {
namespace {

int dragDepth = 0;

QList<QPointer<QWidget>>& waiting() {
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}

} // namespace

void beginDrag() {
    ++dragDepth;
}

void endDrag() {
    if (dragDepth > 0) --dragDepth;
    if (dragDepth > 0) return;
    const QList<QPointer<QWidget>> widgets = std::exchange(waiting(), {});
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) widget->deleteLater();
}

void retire(QWidget* widget) {
    widget->hide();
    if (dragDepth > 0)
        waiting().append(widget);
    else
        widget->deleteLater();
}

} // namespace vl::panelwidgets
