/*
 * Draws the switcher's list of windows as a grid of columns that scrolls sideways, and turns
 * pointer input into hovering and picking. Layout comes first: relayout() computes the grid from
 * the model and the settings, and painting, hit testing and the frames handed to the manager then
 * read that same grid together with the first shown column. The manager holds the list, the
 * selection and the hovered index; its change signal brings the selected column into view and
 * repaints. A click hides the panel through the manager, with activation of the window passed
 * along as the completion.
 */
#include "Switcher/SwitcherView.h"

#include "Base/Localization.h"
#include "Base/ShownText.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Launcher/Appearance/LauncherThemeManager.h"
#include "Switcher/SwitcherManager.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vl {

// The veil scales with the theme's blur: a blur of 1 gives an opacity of 0.55, a blur of 0 gives
// none and paintEvent() skips the veil.
SwitcherTheme SwitcherTheme::from(const LauncherTheme& theme, const QPalette& palette) {
    SwitcherTheme colours;
    colours.veilColor = palette.color(QPalette::Window);
    colours.veilOpacity = 0.55 * theme.drawnBackgroundBlur();
    colours.backgroundColor = theme.backgroundColor;
    colours.backgroundOpacity = theme.drawnBackgroundOpacity();
    colours.panelTextColor = theme.panelTextColor;
    colours.linkTextColor = theme.linkTextColor;
    colours.linkBackgroundColor = theme.linkBackgroundColor;
    colours.linkBackgroundOpacity = std::clamp(theme.linkBackgroundOpacity, 0.0, 1.0);
    return colours;
}

SwitcherView::SwitcherView(SwitcherManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager), size_(Switcher::size()) {
    // Without tracking, move events arrive only while a button is held, and plain hovering would
    // go unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&manager_, &SwitcherManager::changed, this, [this] {
        followSelection();
        update();
    });
    connect(&LauncherThemeManager::shared(), &LauncherThemeManager::themeChanged, this, [this] { update(); });
    // Gives the view a size before the constructor returns; the panel window reads sizeHint()
    // right after creating it.
    relayout();
}

void SwitcherView::relayout(std::optional<QSizeF> largestPanel) {
    // Kept in a member so that paintEvent() takes its metrics from the size the grid was laid out
    // with, even if the setting changes before the next layout.
    size_ = Switcher::size();
    grid_ =
        switcherGrid(int(manager_.windows().size()), size_, Switcher::width(), Switcher::maxItemsPerColumn(),
                     manager_.direction().value_or(QString()), largestPanel);
    // Start where the first item is ("Left" puts it in the last column), then show the selection.
    firstColumn_ = grid_.firstColumnShowing(0, 0);
    firstColumn_ = grid_.firstColumnShowing(manager_.selectedIndex(), firstColumn_);
    publishItemFrames();
    setFixedSize(grid_.panelSize.toSize());
    updateGeometry();
    update();
}

void SwitcherView::scrollTo(int firstColumn) {
    // Callers may pass a column outside the range, as the wheel does at either end; it stops at
    // the first or last valid one.
    firstColumn = std::clamp(firstColumn, 0, grid_.lastFirstColumn());
    if (firstColumn == firstColumn_) return;
    firstColumn_ = firstColumn;
    publishItemFrames();
    update();
}

void SwitcherView::followSelection() {
    scrollTo(grid_.firstColumnShowing(manager_.selectedIndex(), firstColumn_));
}

// Must run after each change of the grid or the first column, or the manager would keep frames for
// rows that have moved. The keys are item indices, so scrolled-out items are simply absent from
// the map.
void SwitcherView::publishItemFrames() {
    // Only the rows on show can be hovered or clicked.
    std::map<int, QRectF> frames;
    for (int i = 0; i < int(grid_.items.size()); ++i)
        if (const auto frame = grid_.shownFrame(i, firstColumn_)) frames.emplace(i, *frame);
    manager_.setItemFrames(std::move(frames));
}

QSize SwitcherView::sizeHint() const {
    return grid_.panelSize.toSize();
}

void SwitcherView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const SwitcherTheme theme = SwitcherTheme::from(LauncherThemeManager::shared().currentTheme(), palette());
    const SwitcherMetrics m = switcherMetrics(size_);
    const QPainterPath outline = kit::roundedRect(QRectF(rect()), 8);
    if (theme.veilOpacity > 0)
        painter.fillPath(outline, kit::withOpacity(theme.veilColor, theme.veilOpacity));
    painter.fillPath(outline, kit::withOpacity(theme.backgroundColor, theme.backgroundOpacity));
    // Set after the background is filled, so rows and arrows cannot spill over the rounded
    // corners.
    painter.setClipPath(outline);

    const auto& windows = manager_.windows();
    if (windows.empty()) {
        painter.setPen(theme.panelTextColor);
        painter.setFont(kit::systemFont(m.font));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, localized("quova.message.not_found"));
        return;
    }
    const int selected = manager_.selectedIndex();
    const auto hovered = manager_.hoveredIndex();
    // Columns scrolled out of view are hinted at by a small arrow in the margin on their side.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::withOpacity(theme.linkTextColor, 0.6));
    // The arrow stays within the margin: a margin of 4 gives a width of 3 and a height of 9, and
    // from a margin of 8 on the width stays at 6.
    const double arrow = std::min(m.margin * 0.75, 6.0), middle = height() / 2.0;
    if (firstColumn_ > 0)
        painter.drawPolygon(QPolygonF({QPointF(1, middle), QPointF(1 + arrow, middle - 1.5 * arrow),
                                       QPointF(1 + arrow, middle + 1.5 * arrow)}));
    if (firstColumn_ < grid_.lastFirstColumn())
        painter.drawPolygon(
            QPolygonF({QPointF(width() - 1, middle), QPointF(width() - 1 - arrow, middle - 1.5 * arrow),
                       QPointF(width() - 1 - arrow, middle + 1.5 * arrow)}));
    // Bounded by both lists, because a model change repaints without a new layout and the two
    // counts can differ until relayout() runs.
    for (std::size_t i = 0; i < windows.size() && i < grid_.items.size(); ++i) {
        const SwitcherWindowInfo& item = windows[i];
        const auto shown = grid_.shownFrame(int(i), firstColumn_);
        if (!shown) continue;
        const QRectF row = *shown;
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
            // The pen is reset for each dot, since the text of the row before left its own. A
            // timed-out entry gets the orange dot even when it is also minimized.
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.isTimeout ? QColor(255, 149, 0) : QColor(52, 199, 89));
            painter.drawEllipse(QRectF(iconBox.right() - m.dot, iconBox.bottom() - m.dot, m.dot, m.dot));
        }
        // Outside text, drawn as plain text in one line each.
        const QRectF text(iconBox.right() + m.spacing, row.top() + m.margin,
                          row.right() - m.margin - iconBox.right() - m.spacing, m.icon);
        // A timed-out entry shows its owner alone, even if it has a title.
        const bool oneLine = item.name.isEmpty() || item.isTimeout;
        QFont owner = kit::systemFont(m.font, oneLine ? QFont::Medium : QFont::DemiBold);
        painter.setPen(theme.linkTextColor);
        painter.setFont(owner);
        const QFontMetricsF ownerMetrics(owner);
        if (oneLine) {
            painter.drawText(
                text, Qt::AlignVCenter | Qt::AlignLeft,
                ownerMetrics.elidedText(shownText(item.ownerName), Qt::ElideRight, text.width()));
            continue;
        }
        // The two lines sit on either side of the centre, one unit apart: with the centre at 50
        // and a line height of 16, the owner spans 33.5 to 49.5 and the title 50.5 to 66.5.
        const double lineHeight = ownerMetrics.height();
        const QRectF top(text.left(), text.center().y() - lineHeight - 0.5, text.width(), lineHeight);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignBottom,
                         ownerMetrics.elidedText(shownText(item.ownerName), Qt::ElideRight, text.width()));
        const QFont titleFont = kit::systemFont(m.font);
        painter.setFont(titleFont);
        painter.setPen(kit::withOpacity(theme.linkTextColor, 0.75));
        const QRectF bottom(text.left(), text.center().y() + 0.5, text.width(), lineHeight);
        painter.drawText(
            bottom, Qt::AlignLeft | Qt::AlignTop,
            QFontMetricsF(titleFont).elidedText(shownText(item.name), Qt::ElideRight, text.width()));
    }
}

// Gives nothing for the margins, the gaps between rows and items scrolled out of view.
std::optional<int> SwitcherView::indexAt(const QPointF& point) const {
    for (int i = 0; i < int(grid_.items.size()); ++i)
        if (const auto frame = grid_.shownFrame(i, firstColumn_); frame && frame->contains(point)) return i;
    return std::nullopt;
}

void SwitcherView::wheelEvent(QWheelEvent* event) {
    // One column per notch of either wheel; down and right move on.
    const QPoint delta = event->angleDelta();
    // The larger axis wins, and the sign is turned so that down and right count up. Small steps
    // add up: three deltas of -50 reach 150, which moves one column and leaves 30 for the next
    // event.
    wheelTravel_ += std::abs(delta.x()) > std::abs(delta.y()) ? -delta.x() : -delta.y();
    const int columns = int(wheelTravel_ / 120);
    if (columns == 0) return;
    wheelTravel_ -= columns * 120;
    scrollTo(firstColumn_ + columns);
    // The rows moved under a resting pointer, so the hovered item is looked up again without
    // waiting for a mouse move.
    const auto under = indexAt(event->position());
    if (under != manager_.hoveredIndex()) manager_.setHoveredIndex(under);
}

void SwitcherView::mouseMoveEvent(QMouseEvent* event) {
    const auto under = indexAt(event->position());
    if (under != manager_.hoveredIndex()) manager_.setHoveredIndex(under);
}

void SwitcherView::leaveEvent(QEvent*) {
    if (manager_.hoveredIndex()) manager_.setHoveredIndex(std::nullopt);
}

void SwitcherView::mousePressEvent(QMouseEvent* event) {
    // A press of another button, or one outside the rows, clears the remembered row, so the
    // release that follows picks nothing.
    pressedIndex_ = event->button() == Qt::LeftButton ? indexAt(event->position()) : std::nullopt;
}

void SwitcherView::mouseReleaseEvent(QMouseEvent* event) {
    // The row that was pressed, wherever the button comes up.
    const auto pressed = std::exchange(pressedIndex_, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed) return;
    const int chosen = *pressed;
    // Queued: the panel hides after this event is handled.
    SwitcherManager* manager = &manager_;
    // The lambda captures the manager and not the view, and the manager is also the context
    // object, so the queued call is dropped if the manager is destroyed first.
    QMetaObject::invokeMethod(
        manager, [manager, chosen] { manager->hide([manager, chosen] { manager->activateWindow(chosen); }); },
        Qt::QueuedConnection);
}

} // namespace vl
