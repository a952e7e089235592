/*
 * Keeps retired widgets alive while a drag runs. runDrag() brackets the blocking drag loop with
 * beginDrag() and endDrag(); retire() queues widgets while the shared depth is above zero, and the
 * endDrag() that brings it back to zero releases them.
 */
#include "Launcher/Panels/PanelWidgetOrder.h"

#include <QDrag>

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
    // A queued widget may already have been deleted with its parent; its QPointer is then null.
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) widget->deleteLater();
}

void runDrag(QWidget& source, QMimeData* data, const QPixmap& picture, Qt::DropActions actions,
             std::optional<QPoint> hotSpot) {
    auto* drag = new QDrag(source.window());
    drag->setMimeData(data);
    drag->setPixmap(picture);
    if (hotSpot) drag->setHotSpot(*hotSpot);
    beginDrag();
    drag->exec(actions, Qt::MoveAction);
    endDrag();
    drag->deleteLater();
}

bool isPutAway(const QWidget* widget) {
    // isHidden() is also true for a widget not shown yet, so the attribute is needed to tell the
    // two apart.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
    return false;
}

void retire(QWidget* widget) {
    widget->hide();
    if (dragDepth > 0)
        waiting().append(widget);
    else
        widget->deleteLater();
}

} // namespace vl::panelwidgets
