/*
 * Builds the snapshot screen and keeps it in step with two sources: the launcher mode held by the
 * data manager and the spaces held by the space manager. The sort and launcher buttons only set
 * the mode; its change signal then restyles the controls and tells the tiles. A SpaceDataChanged
 * notification rebuilds the order of the list while reusing tiles by id. A tile's restore request
 * hides the launcher first and queues the restore behind that.
 */
#include "Launcher/Window/LauncherSpaceView.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/KitStyle.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/ControlTooltip.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelWidgetOrder.h"
#include "Launcher/Panels/SnapshotButton.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWin.h"
#include "Launcher/Window/LauncherWinRules.h"
#include "Services/LanguageManager.h"
#include "Space/SpaceManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vl {

LauncherSpaceView::LauncherSpaceView(PanelEnvironment& env, SpaceManager& manager, Inputs inputs,
                                     QWidget* parent)
    : QWidget(parent), env_(env), manager_(manager), inputs_(std::move(inputs)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(15);
    // Only symbol and size are set here; the colours and dimming come from refreshControls, which
    // therefore has to run before the constructor ends.
    const auto make = [this](const char* symbol, int size) {
        return new LauncherControlButton(controlSize, {QString::fromLatin1(symbol), size}, this);
    };
    sortButton_ = make("list.number", fontSize);
    addButton_ = make("plus", fontSize - 2);
    launcherButton_ = make("rectangle.3.group", fontSize - 2);
    attachControlTooltip(sortButton_, "launcher.button.sort_snapshots", TooltipEdge::bottom);
    attachControlTooltip(addButton_, "space.dialog.new", TooltipEdge::bottom);
    attachControlTooltip(launcherButton_, "vantaloop.struct.feature.launcher.title", TooltipEdge::bottom);
    connect(sortButton_, &QAbstractButton::clicked, this, [this] { toggleSorting(); });
    connect(addButton_, &QAbstractButton::clicked, this, [this] { startAddSnapshot(); });
    connect(launcherButton_, &QAbstractButton::clicked, this, [this] { toggleLauncher(); });
    controls->addWidget(sortButton_);
    controls->addStretch();
    controls->addWidget(addButton_);
    controls->addWidget(launcherButton_);
    layout->addLayout(controls);

    listArea_ = new QWidget(this);
    listArea_->setFixedSize(500, int(readLauncherMaxHeight()));
    // Holds two pages, the empty text and the scroll area, of which refreshList picks one. Both
    // refreshList and showsEmptyText cast this layout without a check, so listArea_ must keep a
    // QStackedLayout.
    auto* stack = new QStackedLayout(listArea_);
    emptyText_ = new QLabel(listArea_);
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyText_->setContentsMargins(20, 20, 20, 20);
    stack->addWidget(emptyText_);
    scroll_ = new QScrollArea(listArea_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    auto* tileHolder = new QWidget;
    tileLayout_ = new QVBoxLayout(tileHolder);
    tileLayout_->setContentsMargins(0, 0, 0, 0);
    tileLayout_->setSpacing(0);
    // The holder is stretched to the viewport's height, so without this trailing stretch a few
    // tiles would spread out instead of staying at the top.
    tileLayout_->addStretch();
    scroll_->setWidget(tileHolder);
    kit::clearScrollBackground(*scroll_);
    stack->addWidget(scroll_);
    layout->addWidget(listArea_);

    // Switching between space and spaceSorting keeps this view alive, so existing tiles must be
    // told of the new state in place.
    connect(&env_.dataManager(), &DataManager::launcherModeChanged, this, [this] {
        refreshControls();
        for (SnapshotButton* tile : std::as_const(tiles_))
            tile->setSorting(isSorting());
    });
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] { refreshControls(); });
    connect(&LanguageManager::shared(), &LanguageManager::currentLanguageChanged, this, [this] {
        emptyText_->setText(localized(QStringLiteral("space.settings.snapshots.empty")));
        for (SnapshotButton* tile : std::as_const(tiles_))
            tile->update();
    });
    dataObservation_ = NotificationCenter::shared().observe(QStringLiteral("SpaceDataChanged"),
                                                            [this](const QVariantMap&) { refreshList(); });
    // The connections above report only later changes, so the first text, look and list are filled
    // in here, once every widget they touch exists.
    emptyText_->setText(localized(QStringLiteral("space.settings.snapshots.empty")));
    refreshControls();
    refreshList();
}

bool LauncherSpaceView::isSorting() const {
    return env_.dataManager().launcherMode() == LauncherMode::spaceSorting;
}

bool LauncherSpaceView::showsEmptyText() const {
    return static_cast<QStackedLayout*>(listArea_->layout())->currentWidget() == emptyText_;
}

void LauncherSpaceView::toggleSorting() {
    auto& model = env_.dataManager();
    // Any mode other than space leads to space, so a second call while sorting ends the sorting.
    model.setLauncherMode(model.launcherMode() == LauncherMode::space ? LauncherMode::spaceSorting
                                                                      : LauncherMode::space);
}

void LauncherSpaceView::startAddSnapshot() {
    // The callback is optional; calling an empty std::function would throw.
    if (inputs_.startAddSnapshot) inputs_.startAddSnapshot();
}

void LauncherSpaceView::toggleLauncher() {
    auto& model = env_.dataManager();
    // From space this goes to the panels, but from spaceSorting it goes only as far as space.
    model.setLauncherMode(model.launcherMode() == LauncherMode::space ? LauncherMode::launcher
                                                                      : LauncherMode::space);
}

void LauncherSpaceView::refreshControls() {
    const LauncherTheme& theme = env_.theme();
    const bool sorting = isSorting();
    const auto style = [&theme](LauncherControlButton* button, const QString& symbol, double extraOpacity,
                                bool dimmed) {
        // Starting from the current look keeps the symbol size given at construction, which the
        // theme does not change.
        auto look = button->look();
        look.symbol = symbol;
        look.fill = theme.panelBackgroundColor;
        look.fillOpacity = theme.panelBackgroundOpacity + extraOpacity;
        look.symbolColor = theme.panelTextColor;
        button->setLook(look);
        button->setDimmed(dimmed);
    };
    // The extra opacity marks one button per state: with a panel opacity of 0.2, sorting gives 0.3
    // to the sort button and 0.2 to the others, while otherwise the launcher button gets the 0.3.
    style(sortButton_, sorting ? QStringLiteral("checkmark") : QStringLiteral("list.number"),
          sorting ? 0.1 : 0, false);
    style(addButton_, QStringLiteral("plus"), 0, sorting);
    style(launcherButton_, QStringLiteral("rectangle.3.group"), sorting ? 0 : 0.1,
          sorting || !isLauncherEnabled());

    QPalette palette = emptyText_->palette();
    palette.setColor(QPalette::WindowText, kit::withOpacity(theme.linkTextColor, 0.7));
    emptyText_->setPalette(palette);
    emptyText_->setFont(kit::systemFont(theme.textSize));
}

void LauncherSpaceView::refreshList() {
    const QList<SpaceTable> spaces = manager_.availableSpaces();
    auto* stack = static_cast<QStackedLayout*>(listArea_->layout());
    stack->setCurrentWidget(spaces.isEmpty() ? static_cast<QWidget*>(emptyText_) : scroll_);

    // Starts as a copy of every known tile and loses each one that is still wanted; what remains
    // has no snapshot any more. With tiles 1, 2, 3 and spaces 3, 1, 4, tiles 3 and 1 are reused, 4
    // is created, 2 is left over, and next holds 3, 1, 4. Ids must be distinct, since a tile can
    // be taken only once.
    QHash<qint64, SnapshotButton*> gone = tilesById_;
    QList<SnapshotButton*> next;
    const bool sorting = isSorting();
    for (const SpaceTable& space : spaces) {
        SnapshotButton* tile = gone.take(space.id);
        if (tile) {
            tile->setSpace(space);
            tile->setSorting(sorting);
        } else {
            tile = new SnapshotButton(env_, manager_, space, sorting, scroll_->widget());
            // Capturing the raw tile is sound because the tile is also the sender: the connection
            // goes when it does.
            connect(tile, &SnapshotButton::restoreRequested, this, [this, tile] { restore(*tile); });
            tilesById_.insert(space.id, tile);
        }
        next.append(tile);
    }
    // Left-over ids leave the map before their tiles are retired, so a later refresh cannot pick
    // up a retired tile.
    for (auto it = gone.cbegin(); it != gone.cend(); ++it)
        tilesById_.remove(it.key());
    retireWidgets(*tileLayout_, gone);
    placeInOrder(*tileLayout_, tiles_, std::move(next), 0);
}

void LauncherSpaceView::restore(const SnapshotButton& tile) {
    // Copied by value because the queued restore runs later, when the tile may already be gone.
    const SpaceTable space = tile.space();
    LauncherWin::shared().hide(false);
    // The launcher starts going before the restore begins.
    SpaceManager* manager = &manager_;
    // Captures the manager rather than this, since leaving the snapshot modes deletes the view and
    // the restore must not depend on it.
    MainQueue::async(manager, [manager, space] { manager->restoreSpace(space); });
}

} // namespace vl
