/*
 * Shows a panel's links as a column of tiles, or a drop hint when it has none. sync() reads the
 * links from the model, keeps the tiles whose path is still there and ends in relayout(), which
 * measures the rows, places the tiles that exist and builds those in view. rows_ and tileAt_ run
 * in parallel, and tops_ holds one entry more, so they have to be replaced together. Resizing,
 * moving, showing and scrolling lead back to building the tiles in view. The static functions
 * measure the same rows from the model without a widget.
 */
#include "Launcher/Panels/PanelLinkList.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Launcher/Appearance/LauncherLegibility.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelWidgetOrder.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {
constexpr double kCaption2Size = 11;

// The main panel's hint has a fixed size; a sub-panel's is 2 below the theme's text size, so 13
// gives 11, and never less than 1.
QFont hintFont(const PanelEnvironment& env, PanelHintLabel::Style style) {
    if (style == PanelHintLabel::Style::mainPanel) return kit::systemFont(kCaption2Size);
    return kit::systemFont(std::max(1.0, env.theme().textSize - 2));
}

// As wide as the text on one line but three lines high, which leaves room for wrapping. The height
// depends on the font alone, so heightFor() needs no text.
QSize hintSize(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return {int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height() * 3))};
}

// Whether a link gets a row: hidden links only in panel editing.
bool hasRow(const LinkData& link, bool editing) {
    return editing || link.isVisible;
}
} // namespace

PanelHintLabel::PanelHintLabel(PanelEnvironment& env, Style style, QWidget* parent)
    : QWidget(parent), env_(env), style_(style), drop_(env) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
}

QString PanelHintLabel::text() const {
    return localized(QStringLiteral("launcher.panel.drag.app_hint"));
}

QColor PanelHintLabel::textColor() const {
    const LauncherTheme& theme = env_.theme();
    // A sub-panel's hint is a little stronger than its background: 0.3 gives 0.4. The main panel
    // replaces this with a value from its stored opacity, where 10.5 gives 0.7 and 10.9 meets the
    // cap of 0.8.
    double opacity = std::clamp(theme.panelBackgroundOpacity + 0.1, 0.0, 1.0);
    if (style_ == Style::mainPanel) {
        const double stored = storedLauncherNumber(QStringLiteral("launcherPanelOpacity"));
        opacity = panelgeometry::mainPanelHintOpacity(stored);
        // Where the background is not known, the stored colour (it follows the background colour).
        if (!theme.labelBackdrop.isValid()) return kit::withOpacity(readLinkTextColor(), opacity);
    }
    // A faint text, but never fainter than reads on the background as drawn.
    if (theme.labelBackdrop.isValid())
        return legibility::readableOn(theme.linkTextColor, opacity, theme.labelBackdrop);
    return kit::withOpacity(theme.linkTextColor, opacity);
}

QFont PanelHintLabel::textFont() const {
    return hintFont(env_, style_);
}

void PanelHintLabel::setDropSpot(DropSpot spot) {
    drop_.setSpot(std::move(spot));
}

QSize PanelHintLabel::sizeHint() const {
    return hintSize(text(), textFont());
}

int PanelHintLabel::heightFor(const PanelEnvironment& env, Style style) {
    return hintSize(QString(), hintFont(env, style)).height();
}

void PanelHintLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
}

void PanelHintLabel::dragEnterEvent(QDragEnterEvent* event) {
    drop_.dragEnter(event);
}
void PanelHintLabel::dragMoveEvent(QDragMoveEvent* event) {
    drop_.dragMove(event);
}
void PanelHintLabel::dragLeaveEvent(QDragLeaveEvent* event) {
    drop_.dragLeave(event);
}
void PanelHintLabel::dropEvent(QDropEvent* event) {
    drop_.drop(event);
}

PanelLinkList::PanelLinkList(PanelEnvironment& env, qint64 panelId, PanelHintLabel::Style style,
                             QWidget* parent)
    : QWidget(parent), env_(env), panelId_(panelId), hint_(new PanelHintLabel(env, style, this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    DropSpot spot;
    spot.kind = style == PanelHintLabel::Style::mainPanel ? DropSpot::Kind::mainPanelHint
                                                          : DropSpot::Kind::subPanelHint;
    spot.panelId = panelId_;
    // hintHover_ is looked up at the time of the call, so setHintHover() may come after
    // construction.
    spot.onHoverChanged = [this](bool hovered) {
        if (hintHover_) hintHover_(hovered);
    };
    hint_->setDropSpot(spot);
    // Row heights follow the theme, the name mode and panel editing (the drag handle).
    connect(&env_, &PanelEnvironment::themeChanged, this, &PanelLinkList::relayout);
    connect(&env_, &PanelEnvironment::multiLineNamesChanged, this, &PanelLinkList::relayout);
    connect(&env_.dataManager(), &DataManager::launcherModeChanged, this, &PanelLinkList::relayout);
    sync();
}

void PanelLinkList::setHintHover(std::function<void(bool)> onHover) {
    hintHover_ = std::move(onHover);
}

// Asks isHidden() rather than isVisible(), so the answer also holds while the list itself is not
// on screen, as when a layout measures it first.
bool PanelLinkList::showsHint() const {
    return !hint_->isHidden();
}

QList<LinkButton*> PanelLinkList::tiles() const {
    QList<LinkButton*> built;
    for (LinkButton* tile : tileAt_)
        if (tile) built.append(tile);
    return built;
}

// Describes the row as a drop target. With a hidden second link outside panel editing, the third
// link is row 1 but keeps index 2, the position the model counts by. The callbacks capture the
// environment and the panel id, not the list.
DropSpot PanelLinkList::dropSpot(const Row& row) const {
    DropSpot spot;
    spot.kind = DropSpot::Kind::linkTile;
    spot.panelId = panelId_;
    spot.targetIndex = row.index; // hidden links count
    spot.targetOrderIndex = row.link.orderIndex;
    spot.targetPath = row.link.path;
    PanelEnvironment* env = &env_;
    const qint64 panel = panelId_;
    spot.onReorder = [env, panel](int from, int to) { env->dataManager().reorderLink(panel, from, to); };
    spot.onMoveToPanel = [env, panel](const QString& path, qint64 orderIndex) {
        // One past the given order index: 4 is passed to the model as 5.
        env->dataManager().moveLink(path, panel, int(orderIndex + 1), false);
        env->updateLayout(false);
    };
    return spot;
}

// Has to run when the links or the set of shown rows change, since relayout() only measures the
// rows already there. Tiles are reused here but not created; that is left to buildTilesInView().
void PanelLinkList::sync() {
    DataManager& model = env_.dataManager();
    const QList<LinkData> links = model.linksInPanel(panelId_);
    const bool editing = model.launcherMode() == LauncherMode::settings;

    QList<Row> rows;
    rows.reserve(links.size()); // each growth moved every record: a good part of a panel's build
    for (int index = 0; index < links.size(); ++index)
        if (hasRow(links.at(index), editing)) rows.append({links.at(index), index});
    QHash<QString, LinkButton*> kept;
    QList<LinkButton*> tileAt(rows.size(), nullptr);
    for (int i = 0; i < rows.size(); ++i) {
        // Taking the tile out of the old map leaves only those whose link no longer has a row, and
        // these are retired below.
        LinkButton* tile = tilesByPath_.take(rows.at(i).link.path);
        if (!tile) continue;
        tile->setLink(rows.at(i).link);
        // A kept tile may have moved in the panel, so its index and order index are renewed along
        // with its link.
        tile->setDropSpot(dropSpot(rows.at(i)));
        kept.insert(rows.at(i).link.path, tile);
        tileAt[i] = tile;
    }
    for (LinkButton* gone : std::as_const(tilesByPath_))
        panelwidgets::retire(gone);
    tilesByPath_ = std::move(kept);
    rows_ = std::move(rows);
    tileAt_ = std::move(tileAt);
    // Goes by the links, not the rows: a panel with nothing but hidden links shows no hint outside
    // panel editing and has a height of 0.
    hint_->setVisible(links.isEmpty());
    // Last, because it reads the rows, tiles and hint state set above.
    relayout();
}

// Rows of 30, 40 and 30 give the tops 0, 30, 70 and 100. The result is kept for one width and row
// count; a change that alters heights at the same width has to go through relayout(). The
// reference is to that kept list, so a call with another width changes what it shows.
const QList<int>& PanelLinkList::rowTops(int width) const {
    if (width == measuredWidth_ && tops_.size() == rows_.size() + 1) return tops_;
    const LinkButton::Options options = LinkButton::Options::panelTile();
    tops_ = panelgeometry::stackedRowTops(int(rows_.size()), [&](int row) {
        return LinkButton::tileHeight(env_, rows_.at(row).link, options, width);
    });
    measuredWidth_ = width;
    return tops_;
}

int PanelLinkList::heightForWidth(int width) const {
    if (showsHint()) return hint_->sizeHint().height();
    // With no rows the list still holds its one closing entry, so last() is valid and gives 0.
    return rowTops(width).last();
}

// Has to choose the rows and tile options just as sync() and rowTops() do, or the height promised
// here would differ from that of the built list.
int PanelLinkList::heightFor(PanelEnvironment& env, qint64 panelId, PanelHintLabel::Style style, int width) {
    const QList<LinkData> links = env.dataManager().linksInPanel(panelId);
    if (links.isEmpty()) return PanelHintLabel::heightFor(env, style);
    const bool editing = env.dataManager().launcherMode() == LauncherMode::settings;
    const LinkButton::Options options = LinkButton::Options::panelTile();
    int height = 0; // the rows stacked as rowTops stacks them
    for (const LinkData& link : links)
        if (hasRow(link, editing)) height += LinkButton::tileHeight(env, link, options, width);
    return height;
}

// Walks the same rows with the same options as heightFor(), and appends, so one list can gather
// the names of several panels.
void PanelLinkList::namesFor(PanelEnvironment& env, qint64 panelId, int width,
                             QList<LinkTextContent::NameInWidth>& names) {
    const bool editing = env.dataManager().launcherMode() == LauncherMode::settings;
    const LinkButton::Options options = LinkButton::Options::panelTile();
    for (const LinkData& link : env.dataManager().linksInPanel(panelId))
        if (hasRow(link, editing)) names.append(LinkButton::tileName(env, link, options, width));
}

QSize PanelLinkList::sizeHint() const {
    if (showsHint()) return hint_->sizeHint();
    if (rows_.isEmpty()) return {0, 0};
    const int width = LinkButton::tileWidthHint(env_, LinkButton::Options::panelTile());
    return {width, heightForWidth(width)};
}

// Only the width has a minimum. The height is 0 here, and the wanted height comes from
// heightForWidth().
QSize PanelLinkList::minimumSizeHint() const {
    if (rows_.isEmpty()) return {0, 0};
    return {LinkButton::tileMinimumWidth(env_, LinkButton::Options::panelTile()), 0};
}

// Drops the measured tops first: no widget is -1 wide, so the next rowTops() call for a real width
// measures again. Tiles already built are then placed before new ones are added.
void PanelLinkList::relayout() {
    measuredWidth_ = -1;
    updateGeometry();
    placeChildren();
    buildTilesInView();
}

void PanelLinkList::placeChildren() {
    if (showsHint()) hint_->setGeometry(rect());
    // Without tiles there is nothing to place: a list not yet given its width (a new column)
    // would else measure every row at a width it never has.
    if (tilesByPath_.isEmpty()) return;
    // A row's height is the distance to the next top, so the last row uses the closing entry. Rows
    // without a tile are passed over.
    const QList<int>& tops = rowTops(width());
    for (int i = 0; i < tileAt_.size(); ++i)
        if (LinkButton* tile = tileAt_.at(i))
            tile->setGeometry(0, tops.at(i), width(), tops.at(i + 1) - tops.at(i));
}

// Looks for the enclosing scroll area until one is found, as the list may be created before it is
// put inside one. Every widget between the two is watched, the viewport included, because a move
// of any of them shifts the list in view.
void PanelLinkList::watchScrolling() {
    if (scrollArea_) return;
    QList<QPointer<QWidget>> chain;
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
            scrollArea_ = area;
            break;
        }
        chain.append(widget);
    }
    if (!scrollArea_) return;
    // Scrolling moves the scrolled widget; a resize of the viewport or a column moving in
    // the row changes what is in view too.
    for (QWidget* step : std::as_const(chain))
        step->installEventFilter(this);
    watched_ = std::move(chain);
    for (QScrollBar* bar : {scrollArea_->horizontalScrollBar(), scrollArea_->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &PanelLinkList::buildTilesInView);
}

void PanelLinkList::buildTilesInView() {
    if (rows_.isEmpty()) return;
    watchScrolling();
    int first = 0;
    int last = int(rows_.size()) - 1;
    if (scrollArea_) {
        // Hidden views have no final geometry yet: their tiles come when they are shown.
        if (!isVisible()) return;
        QWidget* viewport = scrollArea_->viewport();
        // The viewport in the list's own coordinates: a list scrolled up by 300 sees a view that
        // starts at 300.
        const QRect view(mapFrom(viewport, QPoint(0, 0)), viewport->size());
        // Half a viewport beyond its edges, so that a short scroll finds its tiles built.
        const int margin = viewport->height() / 2;
        const QRect area = view.adjusted(0, -margin, 0, margin).intersected(rect());
        // The margin is added above and below only, so a column scrolled out sideways ends here
        // and builds nothing.
        if (area.isEmpty()) return;
        const QList<int>& tops = rowTops(width());
        // Row i covers [tops[i], tops[i + 1]).
        first = int(std::upper_bound(tops.begin() + 1, tops.end(), area.top()) - (tops.begin() + 1));
        // With 30 rows of 40 and a viewport of 400 scrolled by 300, the area is 100 to 899. The
        // first bottom beyond 100 is 120, which gives row 2; the last top not beyond 899 is 880,
        // which gives row 22.
        last = int(std::upper_bound(tops.begin(), tops.end() - 1, area.bottom()) - tops.begin()) - 1;
        // A list taller than its rows can have an area that starts below the last one; the clamp
        // then yields the last row instead of an index past the end.
        first = std::clamp(first, 0, int(rows_.size()) - 1);
        last = std::clamp(last, 0, int(rows_.size()) - 1);
    }
    // Tiles built earlier are left alone and stay when they scroll out of view, until sync() finds
    // their link gone.
    for (int i = first; i <= last; ++i)
        if (!tileAt_.at(i)) buildTile(i);
}

// Enters the tile both by row, for placing, and by path, so that the next sync() can find and keep
// it.
LinkButton* PanelLinkList::buildTile(int row) {
    const Row& entry = rows_.at(row);
    auto* tile = new LinkButton(env_, entry.link, LinkButton::Options::panelTile(), this);
    tile->setDropSpot(dropSpot(entry));
    tileAt_[row] = tile;
    tilesByPath_.insert(entry.link.path, tile);
    const QList<int>& tops = rowTops(width());
    tile->setGeometry(0, tops.at(row), width(), tops.at(row + 1) - tops.at(row));
    // Qt does not show a child added to a parent that is already visible, so this has to be
    // explicit.
    tile->show();
    return tile;
}

// A resize places the built tiles before adding others, and the new width makes rowTops() measure
// again. A move or a show changes no heights, only which rows are in view.
bool PanelLinkList::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Resize:
        placeChildren();
        buildTilesInView();
        break;
    case QEvent::Move:
    case QEvent::Show:
        buildTilesInView();
        break;
    case QEvent::LayoutRequest: // a tile's text changed its height
        relayout();
        break;
    default:
        break;
    }
    return handled;
}

// Receives the events of the widgets watched by watchScrolling(). The base class returns false, so
// they still handle their own moves and resizes.
bool PanelLinkList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) buildTilesInView();
    return QWidget::eventFilter(watched, event);
}

} // namespace vl
