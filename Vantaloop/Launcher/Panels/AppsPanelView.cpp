/*
 * Builds and drives a column with a title row, a search box and, below them, either a message or a
 * scrolling list. Model changes, search edits and theme changes all end in sync(), which reads the
 * model, filters by the search text, picks one of three content states and hands the result to the
 * tile list. Model changes reach it through the main queue, so a burst of them costs one pass,
 * while typing and theme changes run it at once. Drag events go straight to the forwarder, whose
 * drop spot is set once in the constructor.
 */
#include "Launcher/Panels/AppsPanelView.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/AppsTileList.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelSymbolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vl {
namespace {

constexpr double kRadius = 8;

// paintEvent() shifts the theme's opacity by 0.05 either way, which can leave the valid range:
// 0.98 + 0.05 = 1.03 becomes 1, and 0.02 - 0.05 = -0.03 becomes 0.
double clampedOpacity(double value) {
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

// Members are initialised in the order the header declares them, and later ones use earlier ones:
// the labels and the field need their row widgets, and list_ dereferences scroll_. Keep that order
// when adding or moving members.
AppsPanelView::AppsPanelView(PanelEnvironment& env, double maxPanelHeight, QWidget* parent)
    : QWidget(parent), env_(env), maxPanelHeight_(maxPanelHeight), titleRow_(new QWidget(this)),
      title_(new QLabel(titleRow_)), searchRow_(new QWidget(this)), magnifier_(new QLabel(searchRow_)),
      search_(new QLineEdit(searchRow_)),
      clear_(new PanelSymbolButton(QStringLiteral("xmark.circle.fill"), searchRow_)),
      separator_(new QWidget(this)), message_(new QLabel(this)), scroll_(new QScrollArea(this)),
      list_(new AppsTileList(env, *scroll_)), drop_(env) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleLayout = new QHBoxLayout(titleRow_);
    titleLayout->setContentsMargins(8, 6, 8, 6);
    titleLayout->setSpacing(5);
    title_->setTextFormat(Qt::PlainText);
    titleLayout->addWidget(title_);
    titleLayout->addStretch(1);
    column->addWidget(titleRow_);

    auto* searchLayout = new QHBoxLayout(searchRow_);
    searchLayout->setContentsMargins(8, 5, 8, 5);
    searchLayout->setSpacing(5);
    search_->setFrame(false);
    search_->setPlaceholderText(QString());
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchLayout->addWidget(magnifier_);
    searchLayout->addWidget(search_, 1);
    searchLayout->addWidget(clear_);
    clear_->hide();
    column->addWidget(searchRow_);
    separator_->setFixedHeight(1);
    column->addWidget(separator_);

    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The message and the scroll area have the same stretch and sync() shows just one of them, so
    // whichever is visible fills the space under the separator.
    column->addWidget(message_, 1);

    list_->setAutoFillBackground(false);
    // The list was created without a parent; the scroll area takes ownership of it here.
    scroll_->setWidget(list_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(scroll_, 1);

    // The whole column takes applications dragged back from the panels (text only).
    DropSpot spot;
    spot.kind = DropSpot::Kind::appsColumn;
    spot.panelId = DataManager::APPS_PANEL_ID;
    spot.acceptsFiles = false;
    drop_.setSpot(std::move(spot));
    // Without this Qt delivers no drag events to the widget, and the handlers at the end would
    // stay silent.
    setAcceptDrops(true);

    // Also covers the clear button and setSearchText(), since both change the field's text and
    // need no sync of their own.
    connect(search_, &QLineEdit::textChanged, this, [this] { sync(); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { search_->clear(); });
    // While a pass is waiting, further changes are dropped, because that pass reads the model as
    // it is when it runs: three changes in a row lead to one sync().
    auto queueSync = [this] {
        if (syncQueued_) return;
        syncQueued_ = true;
        MainQueue::async(this, [this] {
            // Cleared before the pass, so that a change signalled during sync() queues another one
            // and is not lost.
            syncQueued_ = false;
            sync();
        });
    };
    connect(&env_.dataManager(), &DataManager::changed, this, queueSync);
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] {
        applyTheme();
        sync();
    });
    applyTheme();
    sync();
}

// Keeps the height as given, so that applyTheme() can apply it again, but rounds the widget's own
// height and never lets it fall below zero: 412.6 gives 413, and -5 gives 0.
void AppsPanelView::setMaxPanelHeight(double height) {
    maxPanelHeight_ = height;
    setFixedHeight(int(std::round(std::max(0.0, height))));
}

QString AppsPanelView::searchText() const {
    return search_->text();
}

void AppsPanelView::setSearchText(const QString& text) {
    search_->setText(text);
}

QString AppsPanelView::messageText() const {
    // isHidden() looks at the label's own flag, so the text is reported even while the panel
    // itself is not on screen, where isVisible() would be false.
    return message_->isHidden() ? QString() : message_->text();
}

void AppsPanelView::applyTheme() {
    const LauncherTheme& theme = env_.theme();
    setFixedWidth(int(std::round(panelgeometry::effectiveWidth({}, 0, theme.panelWidth))));
    setMaxPanelHeight(maxPanelHeight_);

    title_->setText(localized(QStringLiteral("launcher.panel.apps.title")));
    title_->setFont(kit::systemFont(theme.textSize, theme.panelTextBold ? QFont::Bold : QFont::Medium));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, theme.panelTextColor);
    palette.setColor(QPalette::Text, theme.panelTextColor);
    // A transparent base lets the bands drawn by paintEvent() show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    title_->setPalette(palette);
    message_->setPalette(palette);
    message_->setFont(kit::systemFont(theme.textSize));

    search_->setPalette(palette);
    // The floors keep sizes positive under a tiny theme text: size 13 gives a 12-point field and
    // an 11-pixel glyph, while size 1 gives 1 for both instead of 0 and -1.
    search_->setFont(kit::systemFont(std::max(1.0, theme.textSize - 1)));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    const int glyph = int(std::round(std::max(1.0, theme.textSize - 2)));
    magnifier_->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), glyph,
                                       kit::withOpacity(theme.panelTextColor, 0.8), devicePixelRatioF()));
    clear_->setColor(kit::withOpacity(theme.panelTextColor, 0.8));
    update();
}

// Recomputes everything from the model and the search text, so it can be called at any time. While
// the model is still loading, apps stays empty and the tile list is emptied too.
void AppsPanelView::sync() {
    DataManager& model = env_.dataManager();
    clear_->setVisible(!search_->text().isEmpty());
    // Kept for the last step: the scroll position is reset only when the list replaces another
    // state, so a model change or a narrower search leaves it alone.
    const Content before = content_;
    QList<LinkData> apps;
    if (!model.updateAppsListCompleted()) {
        content_ = Content::loading;
    } else {
        apps = panelgeometry::filterApps(model.linksInPanel(DataManager::APPS_PANEL_ID), search_->text());
        // An empty result counts as not found whether the search matched nothing or there was no
        // application to list in the first place.
        content_ = apps.isEmpty() ? Content::notFound : Content::list;
    }
    message_->setText(localized(content_ == Content::loading ? QStringLiteral("launcher.loading.data")
                                                             : QStringLiteral("launcher.search.not_found")));
    message_->setVisible(content_ != Content::list);
    scroll_->setVisible(content_ == Content::list);
    // Comes after the visibility change, because the tile list builds tiles only while it is
    // visible.
    list_->setApps(apps);
    // A list that replaces another state starts at its top.
    if (content_ == Content::list && before != Content::list) scroll_->verticalScrollBar()->setValue(0);
}

QList<LinkButton*> AppsPanelView::tiles() const {
    return list_->tiles();
}

void AppsPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LauncherTheme& theme = env_.theme();
    const QColor strong =
        kit::withOpacity(theme.panelBackgroundColor, clampedOpacity(theme.panelBackgroundOpacity + 0.05));
    const QColor faint =
        kit::withOpacity(theme.panelBackgroundColor, clampedOpacity(theme.panelBackgroundOpacity - 0.05));
    const QPainterPath outline = kit::roundedRect(QRectF(rect()), kRadius);
    // Clipping keeps the square bands below inside the rounded corners.
    painter.setClipPath(outline);
    painter.fillRect(rect(), strong);
    // Painted over the same colour, so the title band looks denser than the rest: at an opacity of
    // 0.55, two layers cover 1 - 0.45 * 0.45, about 0.80.
    painter.fillRect(titleRow_->geometry(), strong);
    painter.fillRect(searchRow_->geometry(), faint);
    painter.fillRect(separator_->geometry(), strong);
    painter.setClipping(false);
    painter.setPen(QPen(strong, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel pen on whole pixels, covering 0 to 1 at the left edge;
    // without it half of the line would fall outside the widget.
    painter.drawPath(kit::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius));
}

void AppsPanelView::dragEnterEvent(QDragEnterEvent* event) {
    drop_.dragEnter(event);
}
void AppsPanelView::dragMoveEvent(QDragMoveEvent* event) {
    drop_.dragMove(event);
}
void AppsPanelView::dragLeaveEvent(QDragLeaveEvent* event) {
    drop_.dragLeave(event);
}
void AppsPanelView::dropEvent(QDropEvent* event) {
    drop_.drop(event);
}

} // namespace vl
