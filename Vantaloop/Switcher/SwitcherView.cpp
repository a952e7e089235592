#include "Switcher/SwitcherView.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Switcher/SwitcherManager.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace vl {

SwitcherTheme SwitcherTheme::fromPalette(const QPalette& palette) {
    SwitcherTheme theme;
    theme.backgroundColor = palette.color(QPalette::Window);
    theme.linkTextColor = palette.color(QPalette::WindowText);
    theme.linkBackgroundColor = palette.color(QPalette::Highlight);
    return theme;
}

SwitcherView::SwitcherView(SwitcherManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager), size_(Switcher::size()) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&manager_, &SwitcherManager::changed, this, [this] { update(); });
    relayout();
}

void SwitcherView::relayout() {
    size_ = Switcher::size();
    grid_ = switcherGrid(int(manager_.windows().size()), size_, Switcher::width(),
                         Switcher::maxItemsPerColumn(), manager_.direction().value_or(QString()));
    std::map<int, QRectF> frames;
    for (std::size_t i = 0; i < grid_.items.size(); ++i)
        frames.emplace(int(i), grid_.items[i]);
    manager_.setItemFrames(std::move(frames));
    setFixedSize(grid_.panelSize.toSize());
    updateGeometry();
    update();
}

QSize SwitcherView::sizeHint() const {
    return grid_.panelSize.toSize();
}

void SwitcherView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const SwitcherTheme theme = SwitcherTheme::fromPalette(palette());
    const SwitcherMetrics m = switcherMetrics(size_);
    const QPainterPath outline = kit::roundedRect(QRectF(rect()), 8);
    painter.fillPath(outline, kit::withOpacity(theme.backgroundColor, theme.backgroundOpacity));
    painter.setClipPath(outline);

    const auto& windows = manager_.windows();
    if (windows.empty()) {
        painter.setPen(theme.linkTextColor);
        painter.setFont(kit::systemFont(m.font));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, localized("quova.message.not_found"));
        return;
    }
    const int selected = manager_.selectedIndex();
    const auto hovered = manager_.hoveredIndex();
    for (std::size_t i = 0; i < windows.size() && i < grid_.items.size(); ++i) {
        const SwitcherWindowInfo& item = windows[i];
        const QRectF row = grid_.items[i];
        if (int(i) == selected || (hovered && int(i) == *hovered))
            painter.fillPath(kit::roundedRect(row, 8),
                             kit::withOpacity(theme.linkBackgroundColor, theme.linkBackgroundOpacity));
        const QRectF iconBox(row.left() + m.margin, row.top() + m.margin, m.icon, m.icon);
        if (!item.icon.isNull())
            painter.drawImage(iconBox, item.icon);
        else
            painter.drawPixmap(iconBox.topLeft(), symbolPixmap("macwindow", int(m.icon), theme.linkTextColor,
                                                               devicePixelRatioF()));
        if (item.isTimeout || item.isMinimized) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.isTimeout ? QColor(255, 149, 0) : QColor(52, 199, 89));
            painter.drawEllipse(QRectF(iconBox.right() - m.dot, iconBox.bottom() - m.dot, m.dot, m.dot));
        }
        // Outside text, drawn as plain text in one line each.
        const QRectF text(iconBox.right() + m.spacing, row.top() + m.margin,
                          row.right() - m.margin - iconBox.right() - m.spacing, m.icon);
        const bool oneLine = item.name.isEmpty() || item.isTimeout;
        QFont owner = kit::systemFont(m.font, oneLine ? QFont::Medium : QFont::DemiBold);
        painter.setPen(theme.linkTextColor);
        painter.setFont(owner);
        const QFontMetricsF ownerMetrics(owner);
        if (oneLine) {
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                             ownerMetrics.elidedText(item.ownerName, Qt::ElideRight, text.width()));
            continue;
        }
        const double lineHeight = ownerMetrics.height();
        const QRectF top(text.left(), text.center().y() - lineHeight - 0.5, text.width(), lineHeight);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignBottom,
                         ownerMetrics.elidedText(item.ownerName, Qt::ElideRight, text.width()));
        const QFont titleFont = kit::systemFont(m.font);
        painter.setFont(titleFont);
        painter.setPen(kit::withOpacity(theme.linkTextColor, 0.75));
        const QRectF bottom(text.left(), text.center().y() + 0.5, text.width(), lineHeight);
        painter.drawText(bottom, Qt::AlignLeft | Qt::AlignTop,
                         QFontMetricsF(titleFont).elidedText(item.name, Qt::ElideRight, text.width()));
    }
}

std::optional<int> SwitcherView::indexAt(const QPointF& point) const {
    for (std::size_t i = 0; i < grid_.items.size(); ++i)
        if (grid_.items[i].contains(point)) return int(i);
    return std::nullopt;
}

void SwitcherView::mouseMoveEvent(QMouseEvent* event) {
    const auto under = indexAt(event->position());
    if (under != manager_.hoveredIndex()) manager_.setHoveredIndex(under);
}

void SwitcherView::leaveEvent(QEvent*) {
    if (manager_.hoveredIndex()) manager_.setHoveredIndex(std::nullopt);
}

void SwitcherView::mouseReleaseEvent(QMouseEvent* event) {
    const auto under = indexAt(event->position());
    if (!under) return;
    const int chosen = *under;
    // Queued: the panel hides after this event is handled.
    SwitcherManager* manager = &manager_;
    QMetaObject::invokeMethod(
        manager, [manager, chosen] { manager->hide([manager, chosen] { manager->activateWindow(chosen); }); },
        Qt::QueuedConnection);
}

} // namespace vl
