/*
 * Draws a row of equally wide tabs and swaps the widget beneath it when the selection changes. A
 * left-button release over a tab travels from the bar as tabClicked to the control, which reports
 * the click and then changes the selection. The bar alone stores the selected id and the control
 * reads it back from there. Selecting on the bar directly only repaints it; the pane follows only
 * when the control's own setter is used.
 */
#include "Components/SegmentedControl.h"

#include "Components/KitStyle.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vl {

namespace {
constexpr int tabPaddingY = 8;
constexpr int tabPaddingX = 12; // room around a title for the bar's natural width
} // namespace

SegmentedTabBar::SegmentedTabBar(std::vector<SegmentedControlTab> tabs, QString selectedTab, qreal fontSize,
                                 QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), selected_(std::move(selectedTab)) {
    setFont(kit::systemFont(fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SegmentedTabBar::setSelectedTab(const QString& id) {
    selected_ = id;
    update();
}

QSize SegmentedTabBar::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const auto& tab : tabs_)
        widest = std::max(widest, metrics.horizontalAdvance(tab.title));
    // Every tab gets the room of the widest title: three tabs whose widest title takes 40 ask for
    // 3 * (40 + 24) = 192.
    return {int(tabs_.size()) * (widest + 2 * tabPaddingX), metrics.height() + 2 * tabPaddingY};
}

QRectF SegmentedTabBar::tabRect(int index) const {
    if (tabs_.empty()) return {};
    const qreal w = qreal(width()) / qreal(tabs_.size());
    return QRectF(index * w, 0, w, height());
}

int SegmentedTabBar::tabAt(QPointF point) const {
    // QRectF::contains counts the edges as inside, so a point on a shared border goes to the left
    // tab: at width 300 with three tabs, x = 100 gives 0.
    for (int i = 0; i < int(tabs_.size()); ++i)
        if (tabRect(i).contains(point)) return i;
    return -1;
}

void SegmentedTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = tabAt(event->position());
    // A press grabs the mouse, so the release can arrive from outside the bar.
    if (index < 0) return;
    emit tabClicked(tabs_[std::size_t(index)].id);
}

void SegmentedTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintRoundedRect(painter, rect(), 100, kit::secondary(this, 0.2));
    painter.setFont(font());
    for (int i = 0; i < int(tabs_.size()); ++i) {
        const QRectF area = tabRect(i);
        if (tabs_[std::size_t(i)].id == selected_)
            kit::paintRoundedRect(painter, area, 100, kit::accent(this));
        painter.setPen(kit::primary(this));
        painter.drawText(area, Qt::AlignCenter, tabs_[std::size_t(i)].title);
    }
}

SegmentedControl::SegmentedControl(std::vector<SegmentedControlTab> tabs, QString selectedTab, qreal fontSize,
                                   Content content, QWidget* parent)
    : QWidget(parent), bar_(new SegmentedTabBar(std::move(tabs), std::move(selectedTab), fontSize, this)),
      content_(std::move(content)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(10);
    layout_->addWidget(bar_);
    connect(bar_, &SegmentedTabBar::tabClicked, this, [this](const QString& id) {
        // Sent before the selection moves, so directly connected listeners still read the old tab.
        emit selectedTabWritten(id);
        setSelectedTab(id);
    });
    showPane();
}

QString SegmentedControl::selectedTab() const {
    return bar_->selectedTab();
}

void SegmentedControl::setSelectedTab(const QString& id) {
    // Keeps the current pane and its state when the id is unchanged.
    if (id == bar_->selectedTab()) return;
    bar_->setSelectedTab(id);
    // The new pane is in place before the signal, so its listeners can use pane().
    showPane();
    emit selectedTabChanged(id);
}

void SegmentedControl::showPane() {
    if (pane_) {
        layout_->removeWidget(pane_);
        // Deletion waits for the event loop, since the switch may have been started from inside
        // the old pane.
        pane_->deleteLater();
        pane_ = nullptr;
    }
    if (!content_) return;
    pane_ = content_(bar_->selectedTab());
    if (pane_) layout_->addWidget(pane_, 1);
}

} // namespace vl
