#include "Launcher/Window/LauncherMainView.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Components/Tooltip.h"
#include "Components/WidgetTransition.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/AppsPanelView.h"
#include "Launcher/Panels/ControlTooltip.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelColumnPlaceholder.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelWidgetOrder.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherPanelFactory.h"
#include "Launcher/Window/LauncherWin.h"
#include "Launcher/Window/LauncherWinRules.h"
#include "Launcher/Window/SearchFieldState.h"
#include "Launcher/Window/SearchInputView.h"
#include "Store/DatabaseManager.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vl {

namespace {
constexpr int kControlSize = 34;
constexpr int kFontSize = 16;
constexpr int kSearchWidth = 320;
constexpr int kMainSpacing = 15;
// The swap of the search and add-panel buttons and the apps column's way in and out.
constexpr double kModeTransitionSeconds = 0.1;
// How long one turn of the event loop builds waiting columns after the first paint.
constexpr qint64 kColumnSliceMs = 4;

bool focusEnabled() {
    return SettingsStore::shared().boolOr(QStringLiteral("focus"), false);
}

std::optional<QRectF> launcherWindowFrame() {
    if (QWidget* window = LauncherWin::shared().window()) return QRectF(window->geometry());
    return std::nullopt;
}

// A column that ends in an empty list reaches down to the row's end, so that a drop anywhere
// below its hint lands in it; the others keep to their content's height.
Qt::Alignment columnAlignment(QWidget* column) {
    auto* panel = qobject_cast<MainPanelView*>(column);
    return panel && panel->fillsRowHeight() ? Qt::Alignment() : Qt::AlignTop;
}

void attachTooltip(QWidget* target, const char* key, TooltipEdge edge, bool show) {
    attachControlTooltip(target, key, edge, show, launcherWindowFrame);
}
} // namespace

LauncherMainView::LauncherMainView(PanelEnvironment& env, SearchFieldState& search, Inputs inputs,
                                   QWidget* parent)
    : QWidget(parent), env_(env), search_(search), inputs_(std::move(inputs)),
      maxContent_(inputs_.maxContentSize), isFocusEnabled_(focusEnabled()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* loading = new QLabel(localized(QStringLiteral("launcher.loading.data")), this);
    loading->setTextFormat(Qt::PlainText);
    loading->setAlignment(Qt::AlignCenter);
    loading_ = loading;
    layout->addWidget(loading_);

    content_ = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(kMainSpacing);
    topBar_ = new QWidget(content_);
    new QHBoxLayout(topBar_);
    topBar_->layout()->setContentsMargins(0, 0, 0, 0);
    topBar_->layout()->setSpacing(kMainSpacing);
    contentLayout->addWidget(topBar_);

    rowScroll_ = new QScrollArea(content_);
    rowScroll_->setFrameShape(QFrame::NoFrame);
    rowScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowScroll_->setWidgetResizable(false);
    row_ = new QWidget();
    row_->setAttribute(Qt::WA_TranslucentBackground);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(kMainSpacing);
    rowLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    rowLayout_->setSizeConstraint(QLayout::SetFixedSize);
    rowScroll_->setWidget(row_);
    kit::clearScrollBackground(*rowScroll_);
    contentLayout->addWidget(rowScroll_, 0, Qt::AlignHCenter);
    layout->addWidget(content_);
    // What comes into view is built before it paints: on a scroll, and as the viewport gets
    // its size (its first showing included).
    connect(rowScroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { buildColumnsNearView(); });
    rowScroll_->viewport()->installEventFilter(this);
    // The columns still waiting are built once the window has painted, a few per turn.
    columnSlices_ = new QTimer(this);
    columnSlices_->setInterval(0);
    connect(columnSlices_, &QTimer::timeout, this, [this] { buildColumnsSlice(); });
    connect(&LauncherWin::shared(), &LauncherWin::firstPainted, this, [this] {
        windowPainted_ = true;
        if (isVisible() && hasUnbuiltColumns()) columnSlices_->start();
    });

    auto& model = env_.dataManager();
    connect(&model, &DataManager::changed, this, [this] { rebuild(); });
    connect(&model, &DataManager::launcherModeChanged, this, [this] { rebuild(); });
    connect(&env_.store(), &DatabaseManager::panelsChanged, this, [this] { rebuild(); });
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] {
        refreshLooks();
        searchBox_->setTheme(env_.theme());
    });
    connect(&search_, &SearchFieldState::textChanged, this,
            [this](const QString& text) { searchTextChanged(text); });
    focusObservation_ = NotificationCenter::shared().observe(QStringLiteral("FocusConfigChanged"),
                                                             [this](const QVariantMap&) {
                                                                 isFocusEnabled_ = focusEnabled();
                                                                 refreshLooks();
                                                             });

    SearchInputView::Actions actions; // the box of the main view only types
    actions.tabTakenByWindow = [this](std::uint64_t flags) {
        return tabSwitchesMode(env_.dataManager().launcherMode(), inputs_.tabKey, flags);
    };
    searchBox_ =
        new SearchInputView(search_, env_.theme(), {kFontSize, kControlSize, 0, 100}, actions, topBar_);
    searchBox_->setMaximumWidth(kSearchWidth);
    searchBox_->setMinimumWidth(kSearchWidth);

    builtLoading_ = !isLoading();
    builtMode_ =
        model.launcherMode() == LauncherMode::settings ? LauncherMode::launcher : LauncherMode::settings;
    rebuild();
}

bool LauncherMainView::isLoading() const {
    return env_.dataManager().isInitializing();
}

void LauncherMainView::cameIntoView() {
    isFocusEnabled_ = focusEnabled();
    refreshLooks();
    // Columns held back their rebuilds while put away: done now, before the window is measured.
    for (QWidget* column : columns_)
        if (auto* panel = qobject_cast<MainPanelView*>(column)) panel->syncIfHeldBack();
}

void LauncherMainView::setTabKey(TabKeyType tabKey) {
    inputs_.tabKey = tabKey;
    rebuildTopBar();
}

void LauncherMainView::setSpaceEnabled(bool enabled) {
    inputs_.isSpaceEnabled = enabled;
    refreshLooks();
}

void LauncherMainView::setMaxContentSize(const QSize& size) {
    // Asked on every placement of the window: the columns stay, only the row is fitted again.
    if (size == maxContent_) return;
    maxContent_ = size;
    fitRow();
}

LauncherControlButton* LauncherMainView::button(const QString& symbol) const {
    for (auto* button : buttons_)
        if (button->look().symbol == symbol) return button;
    return nullptr;
}

void LauncherMainView::rebuild() {
    const bool loading = isLoading();
    const LauncherMode mode = env_.dataManager().launcherMode();
    const bool editing = mode == LauncherMode::settings;
    QList<qint64> panels;
    for (const PanelTable& panel : env_.store().mainPanels())
        if (editing || panel.isVisible) panels << panel.id;
    const bool modeChanged = (builtMode_ == LauncherMode::settings) != editing;
    if (loading == builtLoading_ && !modeChanged && panels == builtPanels_) return;
    builtLoading_ = loading;
    loading_->setVisible(loading);
    content_->setVisible(!loading);
    // The mode counts as built only once its top bar is: while loading nothing is.
    if (loading) return;
    builtMode_ = mode;
    if (modeChanged) rebuildTopBar();
    if (modeChanged || panels != builtPanels_) {
        builtPanels_ = panels;
        rebuildRow();
    }
}

void LauncherMainView::rebuildTopBar() {
    const bool editing = env_.dataManager().launcherMode() == LauncherMode::settings;
    // The search and add-panel buttons swap places fading and scaling; the rest stays as it looks.
    const bool swapping = topBarEditing_ && *topBarEditing_ != editing;
    topBarEditing_ = editing;
    auto* bar = static_cast<QHBoxLayout*>(topBar_->layout());
    bar->removeWidget(searchBox_);
    for (auto* button : buttons_) {
        const QString& symbol = button->look().symbol;
        const bool swapped = symbol == QLatin1String("circle.grid.2x2") ||
                             symbol == QLatin1String("plus.rectangle.on.rectangle");
        if (swapping && swapped) {
            // Leaves from where it stands, out of the bar, taking no clicks.
            button->setAttribute(Qt::WA_TransparentForMouseEvents);
            button->raise();
            QPointer<LauncherControlButton> leaving(button);
            WidgetTransition::of(button, motion::Transition::fadeScale, kModeTransitionSeconds)
                .leave([leaving] {
                    if (leaving) leaving->deleteLater();
                });
            continue;
        }
        button->hide(); // out of the bar now, not when the deferred delete comes
        button->deleteLater();
    }
    buttons_.clear();
    while (QLayoutItem* item = bar->takeAt(0))
        delete item;

    const LauncherTheme& theme = env_.theme();
    auto make = [&](const char* symbol, int size) {
        auto* button =
            new LauncherControlButton(kControlSize,
                                      {QString::fromLatin1(symbol), size, theme.panelBackgroundColor,
                                       theme.panelBackgroundOpacity, theme.panelTextColor},
                                      topBar_);
        buttons_ << button;
        return button;
    };
    auto* editingButton = make("list.bullet", kFontSize);
    attachTooltip(editingButton, "launcher.button.edit_panels", TooltipEdge::bottom, true);
    connect(editingButton, &QAbstractButton::clicked, this, [this] {
        auto& model = env_.dataManager();
        model.setLauncherMode(model.launcherMode() == LauncherMode::settings ? LauncherMode::launcher
                                                                             : LauncherMode::settings);
    });
    bar->addWidget(editingButton);
    if (editing) {
        auto* add = make("plus.rectangle.on.rectangle", kFontSize - 2);
        attachTooltip(add, "launcher.add.panel.dialog.title", TooltipEdge::bottom, true);
        connect(add, &QAbstractButton::clicked, this, [this] {
            if (inputs_.startAddPanel) inputs_.startAddPanel();
        });
        bar->addWidget(add);
        if (swapping)
            WidgetTransition::of(add, motion::Transition::fadeScale, kModeTransitionSeconds).enterAnew();
    } else {
        auto* open = make("circle.grid.2x2", kFontSize);
        connect(open, &QAbstractButton::clicked, this,
                [] { LauncherWin::shared().show(LauncherMode::search, true); });
        attachTooltip(open, "launcher.settings.general.tab_key", TooltipEdge::bottom,
                      inputs_.tabKey != TabKeyType::disabled);
        bar->addWidget(open);
        if (swapping)
            WidgetTransition::of(open, motion::Transition::fadeScale, kModeTransitionSeconds).enterAnew();
    }
    bar->addStretch();
    bar->addWidget(searchBox_);
    bar->addStretch();
    auto* focus = make("eye", kFontSize - 2);
    connect(focus, &QAbstractButton::clicked, this, [this] { toggleFocus(); });
    attachTooltip(focus, "vantaloop.struct.feature.focus.title", TooltipEdge::top, !editing);
    bar->addWidget(focus);
    if (isLauncherEnabled()) {
        auto* space = make("rectangle.3.group", kFontSize - 2);
        connect(space, &QAbstractButton::clicked, this, [this] {
            auto& model = env_.dataManager();
            model.setLauncherMode(model.launcherMode() == LauncherMode::space ? LauncherMode::launcher
                                                                              : LauncherMode::space);
        });
        attachTooltip(space, "vantaloop.struct.feature.space.title", TooltipEdge::top,
                      env_.dataManager().launcherMode() == LauncherMode::launcher);
        bar->addWidget(space);
    }
    refreshLooks();
}

void LauncherMainView::refreshLooks() {
    const LauncherTheme& theme = env_.theme();
    styleScrollBars();
    const LauncherMode mode = env_.dataManager().launcherMode();
    const bool editing = mode == LauncherMode::settings;
    for (auto* button : buttons_) {
        auto look = button->look();
        look.fill = theme.panelBackgroundColor;
        look.symbolColor = theme.panelTextColor;
        look.fillOpacity = theme.panelBackgroundOpacity;
        bool dimmed = false;
        if (look.symbol == QLatin1String("list.bullet") && editing) look.fillOpacity += 0.1;
        if (look.symbol == QLatin1String("eye")) {
            if (isFocusEnabled_) look.fillOpacity += 0.1;
            dimmed = editing;
        }
        if (look.symbol == QLatin1String("rectangle.3.group")) {
            if (mode == LauncherMode::space) look.fillOpacity += 0.1;
            dimmed = editing || !inputs_.isSpaceEnabled;
        }
        button->setLook(look);
        button->setDimmed(dimmed);
    }
    const bool searchUsable = mode == LauncherMode::launcher;
    searchBox_->setEnabled(searchUsable);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(searchBox_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(searchBox_);
        searchBox_->setGraphicsEffect(effect);
    }
    effect->setOpacity(searchUsable ? 1.0 : LauncherControlButton::hideOpacity);
    if (auto* label = qobject_cast<QLabel*>(loading_)) {
        QFont font = label->font();
        font.setPixelSize(kFontSize);
        font.setWeight(QFont::Medium);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.linkTextColor);
        label->setPalette(palette);
    }
}

void LauncherMainView::rebuildRow() {
    auto& factory = LauncherPanelFactory::shared();
    const bool editing = env_.dataManager().launcherMode() == LauncherMode::settings;
    // The first row is built as it is; later, panel editing coming or going moves the apps column.
    const bool modeSwitched = rowEditing_ && *rowEditing_ != editing;
    rowEditing_ = editing;
    // The columns of panels that stay are kept: they follow the mode themselves, so a switch
    // in or out of panel editing builds nothing new and their headers change in place.
    QHash<qint64, QPointer<QWidget>> previous = std::move(columnsById_);
    const bool hadRow = !previous.isEmpty();
    QPointer<QWidget> added; // a panel that came into a row already shown: scrolled to
    columnsById_.clear();
    columns_.clear();
    // A new row builds the columns that start within one and a half of its largest width; the
    // others get stand-ins, built later.
    const int reach = hadRow ? std::numeric_limits<int>::max() : maxContent_.width() * 3 / 2;
    const auto panels = env_.store().mainPanels();
    QList<const PanelTable*> shown;
    for (qint64 id : builtPanels_)
        for (const PanelTable& panel : panels)
            if (panel.id == id) shown << &panel;
    QList<qint64> waiting; // the panels that get stand-ins
    int left = 0;
    for (const PanelTable* panel : std::as_const(shown)) {
        if (left >= reach && !previous.contains(panel->id)) waiting << panel->id;
        left += int(std::round(panelgeometry::effectiveWidth(env_.store().panels(), panel->id,
                                                             env_.theme().panelWidth))) +
                kMainSpacing;
    }
    // The stand-ins' names are laid out on worker threads while the near columns are built.
    QHash<qint64, QWidget*> built;
    const auto buildNear = [&] {
        for (const PanelTable* panel : std::as_const(shown))
            if (!waiting.contains(panel->id) && !previous.contains(panel->id))
                built.insert(panel->id, makeColumn(*panel));
    };
    if (waiting.isEmpty())
        buildNear();
    else
        MainPanelView::measureAhead(env_, waiting, buildNear);
    for (const PanelTable* panel : std::as_const(shown)) {
        QWidget* column = previous.take(panel->id);
        if (!column) {
            column = built.value(panel->id);
            if (!column) column = makePlaceholder(panel->id);
            if (!column) column = makeColumn(*panel);
            if (hadRow) added = column;
        }
        columns_ << column;
        columnsById_.insert(panel->id, column);
    }
    // A drop may rebuild the row while a column's own drag is still running.
    for (const QPointer<QWidget>& gone : std::as_const(previous))
        if (gone) panelwidgets::retire(gone);

    bool appsArrive = false;
    if (editing && !appsColumn_) {
        appsColumn_ = factory.appsPanel(env_, readLauncherMaxHeight(), row_);
        appsArrive = modeSwitched;
    }
    while (QLayoutItem* item = rowLayout_->takeAt(0))
        delete item;
    if (appsColumn_) rowLayout_->addWidget(appsColumn_, 0, Qt::AlignTop);
    for (QWidget* column : std::as_const(columns_)) {
        rowLayout_->addWidget(column, 0, columnAlignment(column));
        // Shown now: a layout shows new children of a visible row only a turn later, and the
        // row would be measured without them.
        column->show();
    }
    if (appsColumn_) {
        auto* transition = appsColumn_->findChild<WidgetTransition*>(QString(), Qt::FindDirectChildrenOnly);
        if (editing) {
            // Slides in (or back, when it was on its way out), else simply there.
            if (appsArrive)
                WidgetTransition::of(appsColumn_, motion::Transition::slideFadeFromLeading,
                                     kModeTransitionSeconds)
                    .enterAnew();
            else if (transition)
                transition->enter();
            else
                appsColumn_->show();
        } else {
            // Slides out, keeping its place in the row until it has gone.
            QPointer<QWidget> column = appsColumn_;
            WidgetTransition::of(appsColumn_, motion::Transition::slideFadeFromLeading,
                                 kModeTransitionSeconds)
                .leave([this, column] {
                    if (column) appsColumnGone(column);
                });
        }
    }
    fitRow();
    measurePanels();
    // On a screen too small for the whole row it scrolls: a new panel is brought into view, once
    // the row has its new size.
    if (added)
        QTimer::singleShot(0, this, [this, added] {
            if (added) revealColumn(added);
        });
    // Built while already shown (another mode's view before): no first paint is coming.
    if (hasUnbuiltColumns() && isVisible()) columnSlices_->start();
}

QWidget* LauncherMainView::makeColumn(const PanelTable& panel) {
    QWidget* column = LauncherPanelFactory::shared().mainPanel(env_, panel, row_);
    if (column->metaObject()->indexOfSignal("reportedHeightChanged(int)") >= 0)
        connect(column, SIGNAL(reportedHeightChanged(int)), this, SLOT(panelHeightChanged()));
    if (auto* view = qobject_cast<MainPanelView*>(column))
        connect(view, &MainPanelView::fillsRowHeightChanged, this,
                [this, view] { rowLayout_->setAlignment(view, columnAlignment(view)); });
    return column;
}

PanelColumnPlaceholder* LauncherMainView::makePlaceholder(qint64 panelId) {
    auto* placeholder = PanelColumnPlaceholder::make(env_, panelId, row_);
    if (!placeholder) return nullptr;
    connect(placeholder, &PanelColumnPlaceholder::reportedHeightChanged, this,
            &LauncherMainView::panelHeightChanged);
    connect(placeholder, &PanelColumnPlaceholder::wantsBuilding, this,
            [this, placeholder] { buildColumn(placeholder); });
    return placeholder;
}

bool LauncherMainView::hasUnbuiltColumns() const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [](QWidget* column) { return qobject_cast<PanelColumnPlaceholder*>(column); });
}

void LauncherMainView::buildColumn(PanelColumnPlaceholder* placeholder) {
    const qsizetype index = columns_.indexOf(placeholder);
    if (index < 0) return;
    const QList<PanelTable>& panels = env_.store().panels();
    const auto panel = std::find_if(panels.begin(), panels.end(), [&](const PanelTable& row) {
        return !row.isSub && row.id == placeholder->panelId();
    });
    if (panel == panels.end()) return; // gone: the next rebuild drops it
    QWidget* column = makeColumn(*panel);
    column->setGeometry(placeholder->geometry());
    delete rowLayout_->replaceWidget(placeholder, column);
    rowLayout_->setAlignment(column, columnAlignment(column));
    column->show();
    columns_[index] = column;
    columnsById_.insert(panel->id, column);
    panelwidgets::retire(placeholder);
}

void LauncherMainView::buildColumnsNearView() {
    if (!hasUnbuiltColumns()) return;
    const int view = rowScroll_->viewport()->width();
    const int from = rowScroll_->horizontalScrollBar()->value() - view / 2;
    const int to = rowScroll_->horizontalScrollBar()->value() + view + view / 2;
    // Where each column stands in the row, from the widths the row lays them out at.
    QList<PanelColumnPlaceholder*> near;
    int left = 0;
    for (int i = 0; i < rowLayout_->count(); ++i) {
        QWidget* column = rowLayout_->itemAt(i)->widget();
        if (!column || column->isHidden()) continue;
        const int width =
            column->maximumWidth() < QWIDGETSIZE_MAX ? column->maximumWidth() : column->sizeHint().width();
        if (auto* placeholder = qobject_cast<PanelColumnPlaceholder*>(column);
            placeholder && left + width > from && left < to)
            near << placeholder;
        left += width + kMainSpacing;
    }
    for (PanelColumnPlaceholder* placeholder : std::as_const(near))
        buildColumn(placeholder);
}

void LauncherMainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Back from another mode: what is in view is built before it paints, the rest after.
    buildColumnsNearView();
    if (windowPainted_ && hasUnbuiltColumns()) columnSlices_->start();
}

void LauncherMainView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    columnSlices_->stop();
    if (!window()->isVisible()) {
        windowPainted_ = false; // the window itself went away
        // It opens again at the row's start.
        rowScroll_->horizontalScrollBar()->setValue(0);
    }
}

void LauncherMainView::revealColumn(QWidget* column) {
    QList<int> lefts;
    if (appsColumn_) lefts << appsColumn_->x();
    for (QWidget* other : std::as_const(columns_))
        lefts << other->x();
    std::sort(lefts.begin(), lefts.end());
    const int viewWidth = rowScroll_->viewport()->width();
    QScrollBar* bar = rowScroll_->horizontalScrollBar();
    bar->setValue(
        scrollRevealing(lefts, column->x(), column->x() + column->width(), viewWidth, bar->maximum()));
}

void LauncherMainView::styleScrollBars() {
    // The thumb in the panels' text colour over a faint track of it, in either theme.
    const QColor text = env_.theme().panelTextColor;
    const auto rgba = [&text](double alpha) {
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(text.red())
            .arg(text.green())
            .arg(text.blue())
            .arg(alpha);
    };
    const QString sheet =
        QStringLiteral("QScrollBar { background: %1; border: none; border-radius: 5px; }"
                       "QScrollBar:horizontal { height: 10px; } QScrollBar:vertical { width: 10px; }"
                       "QScrollBar::handle { background: %2; border-radius: 4px; margin: 1px; }"
                       "QScrollBar::handle:hover { background: %3; }"
                       "QScrollBar::handle:horizontal { min-width: 30px; }"
                       "QScrollBar::handle:vertical { min-height: 30px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(rgba(0.15), rgba(0.6), rgba(0.8));
    for (QScrollBar* bar : {rowScroll_->horizontalScrollBar(), rowScroll_->verticalScrollBar()})
        if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
}

bool LauncherMainView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rowScroll_->viewport() && event->type() == QEvent::Resize) buildColumnsNearView();
    return QWidget::eventFilter(watched, event);
}

void LauncherMainView::buildColumnsSlice() {
    QElapsedTimer spent;
    spent.start();
    buildColumnsNearView();
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        if (spent.elapsed() >= kColumnSliceMs) return;
        if (auto* placeholder = qobject_cast<PanelColumnPlaceholder*>(columns_.at(i)))
            buildColumn(placeholder);
    }
    columnSlices_->stop();
    measurePanels();
}

void LauncherMainView::appsColumnGone(QWidget* column) {
    if (column != appsColumn_ || env_.dataManager().launcherMode() == LauncherMode::settings) return;
    rowLayout_->removeWidget(column);
    panelwidgets::retire(column);
    appsColumn_.clear();
    fitRow();
    measurePanels();
}

void LauncherMainView::fitRow() {
    applyRowSize();
    adjustSize();
}

void LauncherMainView::applyRowSize() {
    row_->adjustSize();
    const QSize size = rowSize();
    // Hidden only while the row is empty: columns that come later show it again.
    if (!size.isEmpty()) rowScroll_->setFixedSize(size);
    rowScroll_->setVisible(!size.isEmpty());
    updateGeometry();
    // A wider view reaches columns not built yet.
    buildColumnsNearView();
}

QSize LauncherMainView::rowSize() const {
    const QSize natural = row_->sizeHint();
    if (natural.isEmpty()) return {0, 0};
    const int barHeight = kControlSize + kMainSpacing;
    int width = std::min(natural.width(), std::max(1, maxContent_.width()));
    int height = std::min(natural.height(), std::max(1, maxContent_.height() - barHeight));
    // A clamped row scrolls: leave room for the bar that appears.
    if (width < natural.width())
        height = std::min(height + rowScroll_->horizontalScrollBar()->sizeHint().height(),
                          std::max(1, maxContent_.height() - barHeight));
    if (height < natural.height())
        width = std::min(width + rowScroll_->verticalScrollBar()->sizeHint().width(),
                         std::max(1, maxContent_.width()));
    return {width, height};
}

QSize LauncherMainView::sizeHint() const {
    if (isLoading()) return loading_->sizeHint();
    const int barWidth = topBar_->layout()->sizeHint().width();
    const QSize row = rowScroll_->isHidden() ? QSize(0, 0) : rowScroll_->size();
    const int width = std::min(std::max(barWidth, row.width()), maxContent_.width());
    const int height = kControlSize + (row.isEmpty() ? 0 : kMainSpacing + row.height());
    return {width, height};
}

void LauncherMainView::panelHeightChanged() {
    // Every column reports once as it is built: one measurement per turn of the event loop.
    if (heightQueued_) return;
    heightQueued_ = true;
    MainQueue::async(this, [this] {
        heightQueued_ = false;
        measurePanels();
    });
}

void LauncherMainView::measurePanels() {
    int tallest = 0;
    for (QWidget* column : columns_)
        tallest = std::max(tallest, column->sizeHint().height());
    tallest_ = tallest;
    saveLauncherMaxHeight(launcherHeightFor(tallest));
    // The apps column is as tall as the height the panels set.
    if (auto* apps = qobject_cast<AppsPanelView*>(appsColumn_.data()))
        apps->setMaxPanelHeight(readLauncherMaxHeight());
    applyRowSize();
    env_.updateLayout(false);
}

void LauncherMainView::toggleFocus() {
    SettingsStore::shared().setValue(QStringLiteral("focus"), !focusEnabled());
    isFocusEnabled_ = focusEnabled();
    refreshLooks();
    NotificationCenter::shared().post(QStringLiteral("FocusConfigChanged"));
}

void LauncherMainView::searchTextChanged(const QString& text) {
    if (!text.isEmpty() && env_.dataManager().launcherMode() != LauncherMode::search)
        LauncherWin::shared().show(LauncherMode::search, true);
}

} // namespace vl
