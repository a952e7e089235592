#include "Launcher/Panels/PanelDropForwarder.h"

#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/PanelEnvironment.h"

#include <QDragEnterEvent>
#include <QMimeData>

#include <utility>

namespace vl {

namespace {
// Tiles and panels of the launcher move as proposed. Another program's files are linked, never
// taken: a source that deletes what was moved (an item view, a text field) keeps them. None
// when that source offers neither a link nor a copy.
Qt::DropAction dropActionFor(const QDropEvent& event) {
    if (dragpayload::ownPayload(event.mimeData(), event.source())) return event.proposedAction();
    const Qt::DropActions offered = event.possibleActions();
    if (offered & Qt::LinkAction) return Qt::LinkAction;
    if (offered & Qt::CopyAction) return Qt::CopyAction;
    return Qt::IgnoreAction;
}

void acceptAs(QDropEvent& event, Qt::DropAction action) {
    event.setDropAction(action);
    event.accept();
}
} // namespace

void PanelDropForwarder::setSpot(DropSpot spot) {
    spot_ = std::move(spot);
    handler_.reset();
}

void PanelDropForwarder::clear() {
    spot_.reset();
    handler_.reset();
    hovering_ = false;
}

DropHandler* PanelDropForwarder::handler() {
    if (!handler_ && spot_ && env_.hooks().makeDropHandler) handler_ = env_.hooks().makeDropHandler(*spot_);
    return handler_.get();
}

bool PanelDropForwarder::offers(const QDropEvent& event) const {
    const QMimeData* data = event.mimeData();
    if (!data || dragpayload::isForgedPayload(data, event.source())) return false;
    if (dropActionFor(event) == Qt::IgnoreAction) return false;
    return dragpayload::ownPayload(data, event.source()).has_value() ||
           (spot_ && spot_->acceptsFiles && data->hasUrls());
}

void PanelDropForwarder::dragEnter(QDragEnterEvent* event) {
    DropHandler* target = spot_ ? handler() : nullptr;
    const QMimeData* data = event->mimeData();
    if (!target || !offers(*event) || !target->canAccept(*data)) {
        event->ignore();
        return;
    }
    hovering_ = true;
    if (spot_->onHoverChanged) spot_->onHoverChanged(true);
    target->entered(*data);
    acceptAs(*event, dropActionFor(*event));
}

void PanelDropForwarder::dragMove(QDragMoveEvent* event) {
    if (hovering_ && spot_ && handler() && offers(*event))
        acceptAs(*event, dropActionFor(*event));
    else
        event->ignore();
}

void PanelDropForwarder::dragLeave(QDragLeaveEvent* event) {
    Q_UNUSED(event);
    if (!std::exchange(hovering_, false) || !handler_) return;
    if (spot_ && spot_->onHoverChanged) spot_->onHoverChanged(false);
    handler_->exited();
}

void PanelDropForwarder::drop(QDropEvent* event) {
    hovering_ = false;
    DropHandler* target = spot_ ? handler() : nullptr;
    const QMimeData* data = event->mimeData();
    if (!target || !offers(*event)) {
        event->ignore();
        return;
    }
    // The spot's closures may rebuild this widget: run them on copies, after the handler.
    const DropSpot spot = *spot_;
    if (spot.onHoverChanged) spot.onHoverChanged(false);
    if (spot.onDragEnded) spot.onDragEnded();
    // The drop may rebuild the widget that owns this forwarder: the handler lives on the stack
    // until it returns, and nothing of this object is touched afterwards.
    std::unique_ptr<DropHandler> running = std::move(handler_);
    if (running->perform(*data))
        acceptAs(*event, dropActionFor(*event));
    else
        event->ignore();
}

} // namespace vl
