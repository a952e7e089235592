/*
 * Stacks a title row over a link list and lights up one outline when a drag is over either of them
 * or over the empty body. The header, the hint and the body each report hovering to
 * setDragHovered(), which starts a fade; each step of the fade requests a repaint, and
 * paintEvent() draws the outline at the current strength. The body takes drops only while the link
 * list shows its hint, so sync() has to re-evaluate that after the links change.
 */
#include "Launcher/Panels/SubPanelView.h"

#include "Launcher/Panels/PanelDragHighlight.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelHeader.h"
#include "Launcher/Panels/PanelLinkList.h"

#include <QDragEnterEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

// header_ and links_ are built from the member subPanel_, since the parameter has already been
// moved from; this relies on subPanel_ being declared before them.
SubPanelView::SubPanelView(PanelEnvironment& env, PanelTable subPanel, bool parentVisible, QWidget* parent)
    : QWidget(parent), env_(env), subPanel_(std::move(subPanel)),
      header_(new PanelHeader(env, subPanel_, this)),
      links_(new PanelLinkList(env, subPanel_.id, PanelHintLabel::Style::subPanel, this)), bodyDrop_(env) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header_);
    layout->addWidget(links_);
    layout->addStretch(1); // the height the column gives beyond the content, below it
    header_->setParentVisible(parentVisible);

    DropSpot spot;
    spot.kind = DropSpot::Kind::subPanelHeader;
    spot.panelId = subPanel_.id;
    spot.onHoverChanged = [this](bool hovered) { setDragHovered(hovered); };
    spot.onDragEnded = [this] { setDragHovered(false); };
    header_->setDropSpot(std::move(spot));
    highlight_.onChange([this] { update(); });
    links_->setHintHover([this](bool hovered) { setDragHovered(hovered); });
    DropSpot body;
    body.kind = DropSpot::Kind::subPanelHint;
    body.panelId = subPanel_.id;
    body.onHoverChanged = [this](bool hovered) { setDragHovered(hovered); };
    bodyDrop_.setSpot(std::move(body));
    setAcceptDrops(links_->showsHint());
    // Reads layout(), so it can run only once the box layout has been installed above.
    applySpacing();
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] {
        applySpacing();
        header_->refresh();
        update();
    });
}

void SubPanelView::applySpacing() {
    // Layout margins are whole pixels, so a spacing of 7.5 becomes 8.
    const int spacing = int(std::round(env_.linkSpacing()));
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->setContentsMargins(0, spacing, 0, 0);
    box->setSpacing(spacing);
}

// The drop spots keep the panelId copied in the constructor, so the new record must carry the same
// id.
void SubPanelView::setSubPanel(PanelTable subPanel, bool parentVisible) {
    subPanel_ = std::move(subPanel);
    header_->setPanel(subPanel_);
    header_->setParentVisible(parentVisible);
}

void SubPanelView::sync() {
    header_->refresh();
    links_->sync();
    setAcceptDrops(links_->showsHint());
    layout()->invalidate();
    updateGeometry();
}

// Ignoring the event lets Qt offer the drag to the parent widget when links are present.
void SubPanelView::dragEnterEvent(QDragEnterEvent* event) {
    if (links_->showsHint())
        bodyDrop_.dragEnter(event);
    else
        event->ignore();
}
void SubPanelView::dragMoveEvent(QDragMoveEvent* event) {
    bodyDrop_.dragMove(event);
}
void SubPanelView::dragLeaveEvent(QDragLeaveEvent* event) {
    bodyDrop_.dragLeave(event);
}
void SubPanelView::dropEvent(QDropEvent* event) {
    bodyDrop_.drop(event);
}

void SubPanelView::setDragHovered(bool hovered) {
    // Several sources can report the same state; only a change starts a fade.
    if (dragHovered_ == hovered) return;
    dragHovered_ = hovered;
    highlight_.animateTo(hovered ? 1 : 0, kPanelDragHighlightSeconds);
}

void SubPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The outline covers the sub-panel below its top gap.
    const QRectF area = QRectF(rect()).adjusted(0, layout()->contentsMargins().top(), 0, 0);
    paintPanelDragHighlight(painter, area, env_.theme(), highlight_.value());
}

} // namespace vl
