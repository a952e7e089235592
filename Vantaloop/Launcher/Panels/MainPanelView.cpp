/*
 * Builds one column as a header, a gap, a list of links and sub-panels, and keeps it in step with
 * the model and the store. Change signals queue one sync, which rereads the panel row, the links
 * and the sub-panels, then sets the geometry; for a column that is put away it is only noted, and
 * runs on the next show. Layout requests and resizes recheck the height, which is signalled when
 * it differs from the last one reported. A separate static path measures a column without building
 * it and has to arrive at the same size.
 */
#include "Launcher/Panels/MainPanelView.h"

#include "Base/MainQueue.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/PanelDragHighlight.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelHeader.h"
#include "Launcher/Panels/PanelLinkList.h"
#include "Launcher/Panels/PanelWidgetOrder.h"
#include "Launcher/Panels/SubPanelView.h"
#include "Store/DatabaseManager.h"

#include <QDragEnterEvent>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vl {

MainPanelView::MainPanelView(PanelEnvironment& env, PanelTable panel, QWidget* parent)
    : QWidget(parent), env_(env), panel_(std::move(panel)), layout_(new QVBoxLayout(this)),
      header_(new PanelHeader(env, panel_, this)),
      links_(new PanelLinkList(env, panel_.id, PanelHintLabel::Style::mainPanel, this)), bodyDrop_(env) {
    // One flat layout (nested layouts keep stale heights): header, gap, links, sub-panels.
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(header_);
    gap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addSpacerItem(gap_);
    layout_->addWidget(links_);
    layout_->addStretch(1);

    DropSpot spot;
    spot.kind = DropSpot::Kind::mainPanelHeader;
    spot.panelId = panel_.id;
    spot.onHoverChanged = [this](bool hovered) { setDragHovered(hovered); };
    // The end of a drag clears the highlight too, whether or not a hover change came first; a
    // repeated false is ignored by setDragHovered.
    spot.onDragEnded = [this] { setDragHovered(false); };
    header_->setDropSpot(std::move(spot));
    highlight_.onChange([this] { update(); });
    DropSpot body;
    body.kind = DropSpot::Kind::mainPanelHint;
    body.panelId = panel_.id;
    bodyDrop_.setSpot(std::move(body));

    // Model and store changes come in bursts; one rebuild per event-loop turn.
    auto queueSync = [this] {
        if (syncQueued_) return;
        // Cleared again before the sync runs, so a change raised during the sync queues another
        // turn instead of being dropped.
        syncQueued_ = true;
        MainQueue::async(this, [this] {
            syncQueued_ = false;
            if (panelwidgets::isPutAway(this))
                syncHeldBack_ = true;
            else
                sync();
        });
    };
    connect(&env_.dataManager(), &DataManager::changed, this, queueSync);
    connect(&env_.dataManager(), &DataManager::launcherModeChanged, this, queueSync);
    connect(&env_.store(), &DatabaseManager::panelsChanged, this, queueSync);
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] {
        applyGeometry();
        header_->refresh();
        update();
    });
    PanelEnvironment* environment = &env_;
    widthObservation_ = NotificationCenter::shared().observe(
        QStringLiteral("LauncherPanelWidthChanged"),
        [environment](const QVariantMap&) { environment->updateLayout(true); });

    setAcceptDrops(links_->showsHint());
    // Sub-panels come before the geometry, because applyGeometry ends by reporting a height taken
    // from the layout's content.
    syncSubPanels();
    applyGeometry();
}

MainPanelView::~MainPanelView() = default;

double MainPanelView::effectiveWidth() const {
    return panelgeometry::effectiveWidth(env_.store().panels(), panel_.id, env_.theme().panelWidth);
}

void MainPanelView::dragEnterEvent(QDragEnterEvent* event) {
    // Checked here as well as through setAcceptDrops: with links in the list the column leaves the
    // drag alone, and Qt then offers it to the parent widget.
    if (links_->showsHint())
        bodyDrop_.dragEnter(event);
    else
        event->ignore();
}
void MainPanelView::dragMoveEvent(QDragMoveEvent* event) {
    bodyDrop_.dragMove(event);
}
void MainPanelView::dragLeaveEvent(QDragLeaveEvent* event) {
    bodyDrop_.dragLeave(event);
}
void MainPanelView::dropEvent(QDropEvent* event) {
    bodyDrop_.drop(event);
}

// Changing a spacer's size does not tell its layout, so the layout is invalidated by hand;
// otherwise reportHeight would read a cached height that still has the old gap.
void MainPanelView::applyGeometry() {
    gap_->changeSize(0, int(std::round(env_.linkSpacing())), QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFixedWidth(int(std::round(effectiveWidth())));
    setMinimumHeight(int(panelgeometry::kMinimumColumnHeight));
    layout_->invalidate();
    updateGeometry();
    reportHeight();
}

void MainPanelView::syncIfHeldBack() {
    if (syncHeldBack_) sync();
}

void MainPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncIfHeldBack();
}

// The order matters. The panel row comes first because the sub-panels are given its visibility,
// and the links come before the hint is asked for, since that answer decides whether the column
// takes drops. The geometry is last, when all content is in place.
void MainPanelView::sync() {
    syncHeldBack_ = false;
    syncPanelRow();
    header_->refresh();
    links_->sync();
    setAcceptDrops(links_->showsHint());
    syncSubPanels();
    applyGeometry();
}

void MainPanelView::syncPanelRow() {
    for (const PanelTable& row : env_.store().panels()) {
        // When the store no longer lists the panel as a main panel, the loop ends without a match
        // and the column keeps its last known row.
        if (row.id != panel_.id || row.isSub) continue;
        panel_ = row;
        header_->setPanel(row);
        return;
    }
}

void MainPanelView::syncSubPanels() {
    const bool editing = env_.dataManager().launcherMode() == LauncherMode::settings;
    QHash<qint64, SubPanelView*> kept;
    QList<SubPanelView*> order;
    for (const PanelTable& sub : env_.store().subPanels(panel_.id)) {
        if (!editing && !sub.isVisible) continue;
        // Taking a view out of the old map marks it as still wanted. With views for 1, 2 and 3 and
        // a store that now lists 3 and 1, both are reused in that new order, and only 2 is left in
        // the map to be retired.
        SubPanelView* view = subPanels_.take(sub.id);
        if (view) {
            view->setSubPanel(sub, panel_.isVisible);
            view->sync();
        } else {
            view = new SubPanelView(env_, sub, panel_.isVisible, this);
        }
        kept.insert(sub.id, view);
        order.append(view);
    }
    retireWidgets(*layout_, subPanels_);
    subPanels_ = std::move(kept);
    // Below the header and the links, above the closing stretch.
    placeInOrder(*layout_, subOrder_, std::move(order), 3);
    placeSlack();
}

// Exactly one item gets the spare height: the last sub-panel if its list is empty, else the
// closing stretch. The column's own empty list also counts as filling the row, though its stretch
// is not set here. Every view's factor is rewritten, because one that was last before may now be
// in the middle.
void MainPanelView::placeSlack() {
    SubPanelView* last = subOrder_.isEmpty() ? nullptr : subOrder_.last();
    const bool lastSubEmpty = last && last->links()->showsHint();
    for (SubPanelView* view : std::as_const(subOrder_))
        layout_->setStretchFactor(view, view == last && lastSubEmpty ? 1 : 0);
    layout_->setStretch(layout_->count() - 1, lastSubEmpty ? 0 : 1); // the closing stretch
    const bool fills = lastSubEmpty || links_->showsHint();
    if (fills == fillsRowHeight_) return;
    fillsRowHeight_ = fills;
    emit fillsRowHeightChanged();
}

void MainPanelView::setDragHovered(bool hovered) {
    if (dragHovered_ == hovered) return;
    dragHovered_ = hovered;
    highlight_.animateTo(hovered ? 1 : 0, kPanelDragHighlightSeconds);
}

QSize MainPanelView::sizeHint() const {
    const int width = int(std::round(effectiveWidth()));
    // Wrapped names make the height depend on the width, so the layout is asked for its height at
    // the column's own width rather than for its plain hint.
    const int content = layout_->hasHeightForWidth() ? layout_->totalHeightForWidth(width)
                                                     : layout_->totalSizeHint().height();
    return {width, std::max(int(panelgeometry::kMinimumColumnHeight), content)};
}

namespace {
// The width a column of the panel is measured unbuilt at; none when it shows sub-panels.
std::optional<int> unbuiltWidth(PanelEnvironment& env, qint64 panelId) {
    // Uses the same rule as syncSubPanels: while editing, a hidden sub-panel is shown too, so it
    // also rules out measuring unbuilt.
    const bool editing = env.dataManager().launcherMode() == LauncherMode::settings;
    for (const PanelTable& sub : env.store().subPanels(panelId))
        if (editing || sub.isVisible) return std::nullopt;
    return int(
        std::round(panelgeometry::effectiveWidth(env.store().panels(), panelId, env.theme().panelWidth)));
}
} // namespace

// Must be kept in step with sizeHint and applyGeometry, down to rounding the gap by itself. A
// header of 30, a gap of 7.6 and links of 100 give 30 + 8 + 100 = 138; a sum below the minimum
// column height is raised to it.
std::optional<QSize> MainPanelView::measuredSize(PanelEnvironment& env, qint64 panelId) {
    const auto width = unbuiltWidth(env, panelId);
    if (!width) return std::nullopt;
    // Stacked as the column's layout stacks them: the header, the gap, the links.
    const int content = PanelHeader::heightFor(env) + int(std::round(env.linkSpacing())) +
                        PanelLinkList::heightFor(env, panelId, PanelHintLabel::Style::mainPanel, *width);
    return QSize(*width, std::max(int(panelgeometry::kMinimumColumnHeight), content));
}

void MainPanelView::measureAhead(PanelEnvironment& env, const QList<qint64>& panelIds,
                                 const std::function<void()>& meanwhile) {
    // Names are gathered at the very width measuredSize uses, since a size worked out for another
    // width would not serve it. Panels that show sub-panels add none, but `meanwhile` is still
    // passed on.
    QList<LinkTextContent::NameInWidth> names;
    for (qint64 panelId : panelIds)
        if (const auto width = unbuiltWidth(env, panelId))
            PanelLinkList::namesFor(env, panelId, *width, names);
    LinkTextContent(env.multiLineNames()).measureAhead(env.theme(), names, meanwhile);
}

void MainPanelView::reportHeight() {
    const int height = sizeHint().height();
    if (height == reportedHeight_) return;
    reportedHeight_ = height;
    emit reportedHeightChanged(height);
}

bool MainPanelView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) reportHeight();
    return handled;
}

void MainPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPanelDragHighlight(painter, rect(), env_.theme(), highlight_.value());
}

} // namespace vl
