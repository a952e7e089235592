/*
 * Builds the launcher's search screen and keeps its tiles in step with the query, the link model,
 * the search scope and the theme. A typed character only filters the index again, through
 * queryChanged and recompute. A model change sets modelStale_ and starts one short timer, after
 * which takeModelChanges updates the index if texts or members changed; otherwise the grid just
 * refreshes its records. order_ holds positions in candidates_, so recompute sets both from the
 * same state of the index. While the view is hidden, resultsStale_ puts the work off until
 * showEvent.
 */
#include "Launcher/Window/LauncherSearchView.h"

#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/ControlTooltip.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWin.h"
#include "Launcher/Window/LauncherWinRules.h"
#include "Launcher/Window/SearchFieldState.h"
#include "Launcher/Window/SearchInputView.h"
#include "Launcher/Window/SearchResultGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vl {

namespace {
constexpr int kSearchControlSize = 34;
constexpr int kSearchFontSize = 16;
constexpr int kInputWidth = 420;
// Model changes within this many seconds are taken in together.
constexpr double kModelRefreshDelay = 0.05;

double panelWidthSetting() {
    const double stored = storedLauncherNumber(QStringLiteral("launcherPanelWidth"));
    // Zero or less counts as not set and gives 230.
    return stored > 0 ? stored : 230;
}
} // namespace

LauncherSearchView::LauncherSearchView(PanelEnvironment& env, SearchFieldState& search, QWidget* parent)
    : QWidget(parent), env_(env), search_(search), scope_(readSearchScope()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 50, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(15);
    header->addStretch();
    const LauncherTheme& theme = env_.theme();
    back_ = new LauncherControlButton(kSearchControlSize + 4,
                                      {QStringLiteral("chevron.left"), kSearchFontSize,
                                       theme.panelBackgroundColor, theme.panelBackgroundOpacity + 0.1,
                                       theme.panelTextColor},
                                      this);
    attachControlTooltip(back_, "launcher.button.back", TooltipEdge::bottom);
    connect(back_, &QAbstractButton::clicked, this, [this] {
        search_.setText(QString());
        LauncherWin::shared().show(LauncherMode::launcher, true);
    });
    header->addWidget(back_);
    SearchInputView::Actions actions;
    actions.up = [this] { moveSelectionUp(); };
    actions.down = [this] { moveSelectionDown(); };
    actions.left = [this] { moveSelectionLeft(); };
    actions.right = [this] { moveSelectionRight(); };
    actions.tab = [this] { moveSelectionRight(); };
    actions.submit = [this] { submitSelection(); };
    // Mode and Tab setting are read at each call, so the search box need not be told when they
    // change.
    actions.tabTakenByWindow = [this](std::uint64_t flags) {
        return tabSwitchesMode(env_.dataManager().launcherMode(), readTabKeyType(), flags);
    };
    searchBox_ =
        new SearchInputView(search_, theme, {kSearchFontSize, kSearchControlSize + 4, 0.1, 8}, actions, this);
    searchBox_->setFixedWidth(kInputWidth);
    header->addWidget(searchBox_);
    header->addStretch();
    layout->addLayout(header);

    notFound_ = new QLabel(localized(QStringLiteral("launcher.search.not_found")), this);
    // Keeps the label from taking markup-like characters in the translated text as rich text.
    notFound_->setTextFormat(Qt::PlainText);
    notFound_->setAlignment(Qt::AlignCenter);
    applyNotFoundLook();
    layout->addWidget(notFound_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the grid: viewportResized sets its width.
    scroll_->setWidgetResizable(false);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Made without a parent, as setWidget below makes the scroll area its owner.
    grid_ = new SearchResultGrid(env_);
    scroll_->setWidget(grid_);
    // The viewport's own resize tells the width left for the grid; eventFilter picks it up.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);
    // The grid starts below the header, under its own top padding.
    layout->setStretch(1, 1);
    connect(grid_, &SearchResultGrid::backgroundClicked, this, [] { LauncherWin::shared().hide(true); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The part in sight, in the grid's coordinates: at value 300 with a viewport 600 high, y
        // runs from 300 to 899.
        grid_->setVisibleArea(QRect(0, value, scroll_->viewport()->width(), scroll_->viewport()->height()));
    });

    auto& model = env_.dataManager();
    connect(&model, &DataManager::changed, this, [this] {
        auto& dm = env_.dataManager();
        if (dm.iconCacheInvalidated() && dm.launcherMode() == LauncherMode::search) {
            // Cleared before the call, since checkMissingIcons returns at once while it is set. In
            // another mode the model's invalidated flag is left standing.
            iconCheckPerformed_ = false;
            dm.setIconCacheInvalidated(false);
            checkMissingIcons();
        }
        // Only marked here; the index is updated once for a whole burst of signals.
        modelStale_ = true;
        refreshResults();
    });
    connect(&search_, &SearchFieldState::textChanged, this, [this] { queryChanged(); });
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] {
        searchBox_->setTheme(env_.theme());
        applyNotFoundLook();
        update();
    });
    scopeObservation_ = NotificationCenter::shared().observe(QStringLiteral("LauncherSearchScopeChanged"),
                                                             [this](const QVariantMap&) {
                                                                 // The scope is half of the pair in indexedTexts_, so
                                                                 // a new one has the index checked again even when
                                                                 // the model's texts version is the same.
                                                                 scope_ = readSearchScope();
                                                                 modelStale_ = true;
                                                                 if (isVisible())
                                                                     recomputeFromModel();
                                                                 else
                                                                     resultsStale_ = true;
                                                             });
    // Comes last because it fills the grid and switches the not-found text, which must exist by
    // then.
    onAppearRefresh();
}

bool LauncherSearchView::takeModelChanges() {
    if (!modelStale_) return false;
    modelStale_ = false;
    ++modelRefreshCount_;
    auto& model = env_.dataManager();
    // Most bursts (the apps rescan, icon batches) leave every name alone: the index then holds,
    // and only the tiles in sight take their records again. The model's texts version says so
    // without a walk over every record; a change it cannot rule out is checked record by record.
    const std::pair texts{model.textsVersion(), scope_};
    // indexedTexts_ starts empty, so the first call gets past this line.
    if (indexedTexts_ == texts) return false;
    // Recorded before the check, as the index fits this version and scope whether the check holds
    // or the update runs.
    indexedTexts_ = texts;
    if (index_.holdsTextsOf(model.linkData(), scope_)) return false;
    index_.update(model.linksForSearchScope(scope_));
    return true;
}

void LauncherSearchView::recomputeFromModel() {
    // The result is not needed: the query or the selection may have changed too, so the grid is
    // filled again in any case.
    takeModelChanges();
    recompute();
}

void LauncherSearchView::cameIntoView() {
    // Has to come before onAppearRefresh, whose rescan callback checks icons only while this is
    // unset.
    iconCheckPerformed_ = false;
    scroll_->verticalScrollBar()->setValue(0);
    onAppearRefresh();
}

void LauncherSearchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (resultsStale_) recomputeFromModel();
}

void LauncherSearchView::onAppearRefresh() {
    selectedIndex_ = 0;
    // The field may still hold text from before, so the mode is read from it and not simply reset.
    isSearchMode_ = !search_.text().isEmpty();
    recomputeFromModel();
    auto& model = env_.dataManager();
    model.setUpdateAppsListCompleted(false);
    model.setIconLoadingCancelled(false);
    // The rescan may finish after this view is gone; the callback then does nothing.
    QPointer<LauncherSearchView> self(this);
    model.rescanApplications([self] {
        if (self && !self->iconCheckPerformed_) self->checkMissingIcons();
    });
}

void LauncherSearchView::checkMissingIcons() {
    if (iconCheckPerformed_) return;
    // Set even if no icon turns out to be missing, so the links are walked once until cameIntoView
    // or an invalidated icon cache clears it.
    iconCheckPerformed_ = true;
    auto& model = env_.dataManager();
    QStringList missing; // read in place: the sorted list is not needed for this
    for (const LinkData& link : model.linkData())
        if (link.linkType == LinkType::application && DataManager::inSearchScope(link, scope_) &&
            link.icon.isNull())
            missing << link.path;
    if (missing.isEmpty()) return;
    QPointer<DataManager> guarded(&model);
    // Queued because this can run inside the model's own changed signal. Only the model and the
    // paths are captured, so the load does not depend on this view.
    MainQueue::async([guarded, missing] {
        if (!guarded) return;
        guarded->setIconLoadingCancelled(false);
        guarded->loadIcons(missing);
    });
}

void LauncherSearchView::queryChanged() {
    // Both fields are set before recompute, which hands the selection to the grid. The selection
    // starts over because index 3 of the old results may be another link in the new ones.
    isSearchMode_ = !search_.text().isEmpty();
    selectedIndex_ = 0;
    recompute();
}

void LauncherSearchView::refreshResults() {
    // Not restarted by later changes: a steady stream of publishes still shows within the delay.
    if (refreshPending_) return;
    // Changes at 0, 20 and 40 ms are taken in together at about 50 ms.
    refreshPending_ = true;
    refreshTimer_ = Clock::shared().singleShot(kModelRefreshDelay, [this] {
        // Cleared first, so that a change arriving during the work below starts a timer of its
        // own.
        refreshPending_ = false;
        // Kept hidden while another mode shows: the results wait until it shows again.
        if (!isVisibleTo(parentWidget()) || !window()->isVisible()) {
            // modelStale_ stays set as well, so the next showEvent still updates the index.
            resultsStale_ = true;
            return;
        }
        // Also false when a submit in the meantime has taken the changes in; order_ fits the index
        // in both cases.
        if (takeModelChanges())
            recompute();
        else
            grid_->refreshRecords();
    });
}

QList<LinkData> LauncherSearchView::results() const {
    QList<LinkData> out;
    // Asks the grid, because candidates_ is renewed only by recompute and may hold an older icon
    // after a refresh of the records alone.
    for (int i = 0; i < int(order_.size()); ++i)
        out.append(grid_->recordAt(i));
    return out;
}

// Filters the index as it stands: model changes are taken in by the refresh that follows them,
// never in the turn of a typed character.
void LauncherSearchView::recompute() {
    resultsStale_ = false;
    // QList shares its data, so no record is copied here. The list is kept because order_ counts
    // in it.
    candidates_ = index_.candidates();
    order_ = index_.matches(search_.text());
    shownQuery_ = search_.text();
    const bool empty = order_.empty();
    notFound_->setVisible(empty);
    scroll_->setVisible(!empty);
    // An empty query lists every candidate, and the grid then gets -1, which is no position, in
    // place of the selection.
    grid_->setResults(candidates_, order_, isSearchMode_ ? selectedIndex_ : -1);
}

void LauncherSearchView::showSelection() {
    grid_->setSelected(isSearchMode_ ? selectedIndex_ : -1);
}

void LauncherSearchView::moveSelectionUp() {
    if (!isSearchMode_ || order_.empty()) return;
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    selectedIndex_ = vl::moveSelectionUp(selectedIndex_, columns_);
    showSelection();
}

void LauncherSearchView::moveSelectionDown() {
    if (!isSearchMode_ || order_.empty()) return;
    selectedIndex_ = vl::moveSelectionDown(selectedIndex_, columns_, int(order_.size()));
    showSelection();
}

void LauncherSearchView::moveSelectionLeft() {
    if (!isSearchMode_ || order_.empty()) return;
    selectedIndex_ = vl::moveSelectionLeft(selectedIndex_, int(order_.size()));
    showSelection();
}

void LauncherSearchView::moveSelectionRight() {
    if (!isSearchMode_ || order_.empty()) return;
    selectedIndex_ = vl::moveSelectionRight(selectedIndex_, int(order_.size()));
    showSelection();
}

void LauncherSearchView::submitSelection() {
    // Recomputed first: Enter acts on what the query finds now, not on a stale list.
    recomputeFromModel();
    // A model refresh leaves selectedIndex_ alone, so it can lie past a list that shrank: index 4
    // with 3 results gives none, and the launcher only hides.
    if (const auto chosen = submittedIndex(isSearchMode_, selectedIndex_, int(order_.size()))) {
        openResult(candidates_.at(order_[std::size_t(*chosen)]));
        return;
    }
    LauncherWin::shared().hide(true);
}

void LauncherSearchView::openResult(const LinkData& link) {
    LauncherWin::shared().hide(true);
    QPointer<DataManager> model(&env_.dataManager());
    // Copied out, as the record behind the reference may be replaced before the queued call runs.
    const QString path = link.path;
    MainQueue::async([model, path] {
        if (model) model->openLink(path);
    });
}

void LauncherSearchView::updateGridColumns(double width) {
    columns_ = panelgeometry::searchGridColumns(width, kSearchPadding, panelWidthSetting());
    // The count is kept here too, because the up and down keys step by it; grid and keys must
    // agree on the length of a row.
    grid_->setColumns(columns_);
}

bool LauncherSearchView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) viewportResized();
    // The resize is only observed: returning true would keep it from the viewport.
    return QWidget::eventFilter(watched, event);
}

// The grid's width is known once the scroll view has laid out its viewport.
void LauncherSearchView::viewportResized() {
    const int width = scroll_->viewport()->width();
    // Width and columns are set before the visible area, so that the area is applied to the new
    // layout.
    grid_->setFixedWidth(width);
    updateGridColumns(width);
    grid_->setVisibleArea(
        QRect(0, scroll_->verticalScrollBar()->value(), width, scroll_->viewport()->height()));
}

void LauncherSearchView::applyNotFoundLook() {
    QPalette palette = notFound_->palette();
    palette.setColor(QPalette::WindowText, env_.theme().panelTextColor);
    notFound_->setPalette(palette);
    QFont font = notFound_->font();
    // Cut to whole pixels: 13.5 becomes 13.
    font.setPixelSize(int(env_.theme().textSize));
    notFound_->setFont(font);
}

void LauncherSearchView::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores a press by default, which would pass it to the parent. Accepting it makes
    // this view receive the release that hides the launcher.
    event->accept();
}

void LauncherSearchView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) LauncherWin::shared().hide(true);
}

} // namespace vl
