/*
 * Draws a saved snapshot as a tile and turns mouse, menu and drag events into requests on it.
 * isSorting_ chooses what a press can become: a click that emits restoreRequested(), or a drag run
 * through panelwidgets::runDrag(), with drop_ judging the drags that enter this tile. Menu entries
 * open sheets that belong to the window and may outlive the tile. Edits, copies and deletions go
 * to SpaceManager; the tile's own record changes only through setSpace().
 */
#include "Launcher/Panels/SnapshotButton.h"

#include "Base/Localization.h"
#include "Base/ShownText.h"
#include "Components/CancelAlert.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/AddEditDialog.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelWidgetOrder.h"
#include "Services/AppPrompts.h"
#include "Space/SnapshotCounts.h"
#include "Space/SpaceManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vl {
namespace {
constexpr qreal kTileCornerRadius = 8;
constexpr qreal kTileRowSpacing = 10;
constexpr qreal kLineSpacing = 3;
constexpr qreal kCountsSpacing = 5;

double storedIconSize() {
    return storedLauncherNumber(QStringLiteral("launcherLinkIconSize"));
}
} // namespace

// drop_ takes its id from the member space_, since the parameter has been moved from by then;
// space_ must therefore stay declared before drop_. The padding is worked out once here, so a
// later change of the stored icon size does not reach an existing tile.
SnapshotButton::SnapshotButton(PanelEnvironment& env, SpaceManager& manager, SpaceTable space, bool isSorting,
                               QWidget* parent)
    : QWidget(parent), env_(env), manager_(manager), space_(std::move(space)), isSorting_(isSorting),
      drop_(manager, space_.id), padding_(paddingFor(storedIconSize())) {
    setAccessibleName(space_.name); // the name is drawn, so a screen reader is told it
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    drop_.setSorting(isSorting_);
    // Both fonts depend on the theme's text size, so a theme change can alter the height as well
    // as the look.
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] {
        updateGeometry();
        update();
    });
}

double SnapshotButton::paddingFor(double storedIconSize) {
    // An icon size of 64 gives 8; zero or less gives 12.5, the same as a size of 100.
    return storedIconSize > 0 ? storedIconSize * 0.125 : 12.5;
}

// drop_ keeps the id it got at construction, so the new record must be of the same snapshot.
void SnapshotButton::setSpace(SpaceTable space) {
    if (space == space_) return;
    space_ = std::move(space);
    setAccessibleName(space_.name);
    update();
}

void SnapshotButton::setSorting(bool sorting) {
    if (sorting == isSorting_) return;
    isSorting_ = sorting;
    drop_.setSorting(sorting);
    // A press begun in the other mode is dropped; otherwise its release could count as a click, or
    // its movement as a drag, in the new one.
    pressed_ = false;
    setCursor(sorting ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
}

QFont SnapshotButton::nameFont() const {
    return kit::systemFont(env_.theme().textSize + 2, QFont::Medium);
}

QFont SnapshotButton::countsFont() const {
    return kit::systemFont(env_.theme().textSize - 1);
}

QSize SnapshotButton::sizeHint() const {
    // Line heights of 18 and 14 with a padding of 8 make 18 + 3 + 14 + 16 = 51. Rounding up keeps
    // fractional font heights from being cut off, which matters as the vertical size policy is
    // fixed.
    const qreal lines =
        QFontMetricsF(nameFont()).height() + kLineSpacing + QFontMetricsF(countsFont()).height();
    return {500, int(std::ceil(lines + 2 * padding_))};
}

bool SnapshotButton::isClickInside(const QPointF& pos) const {
    // Qt keeps sending mouse events to the pressed widget when the pointer leaves it, so a release
    // can have coordinates outside the tile.
    return pos.x() >= 0 && pos.y() >= 0 && pos.x() <= width() && pos.y() <= height();
}

void SnapshotButton::paintEvent(QPaintEvent*) {
    const LauncherTheme& theme = env_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_)
        kit::paintRoundedRect(painter, QRectF(rect()), kTileCornerRadius,
                              kit::withOpacity(theme.linkBackgroundColor, theme.linkBackgroundOpacity));

    QRectF content = QRectF(rect()).adjusted(padding_, padding_, -padding_, -padding_);
    // The hint takes its room from the right before the text is laid out: with content ending at
    // 192 and a hint 13 wide, the text ends at 192 - 13 - 10 = 169.
    if (isSorting_) {
        const int side = int(std::round(theme.textSize));
        const QPixmap hint = symbolPixmap(QStringLiteral("line.3.horizontal"), side,
                                          kit::withOpacity(theme.linkTextColor, 0.5), devicePixelRatioF());
        const QSizeF drawn = hint.deviceIndependentSize();
        painter.drawPixmap(
            QPointF(content.right() - drawn.width(), content.center().y() - drawn.height() / 2), hint);
        content.setRight(content.right() - drawn.width() - kTileRowSpacing);
    }

    const QFont name = nameFont();
    const QFont counts = countsFont();
    const QFontMetricsF nameMetrics(name);
    const QFontMetricsF countsMetrics(counts);
    const qreal textHeight = nameMetrics.height() + kLineSpacing + countsMetrics.height();
    qreal y = content.center().y() - textHeight / 2;

    painter.setFont(name);
    painter.setPen(theme.linkTextColor);
    painter.drawText(QRectF(content.left(), y, content.width(), nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(shownLine(space_.name), Qt::ElideRight, content.width()));
    y += nameMetrics.height() + kLineSpacing;

    painter.setFont(counts);
    painter.setPen(kit::withOpacity(theme.linkTextColor, 0.6));
    if (space_.damaged) {
        // As the settings page says it.
        painter.drawText(
            QPointF(content.left(), y + countsMetrics.ascent()),
            countsMetrics.elidedText(unusableSnapshotText(space_), Qt::ElideRight, content.width()));
        return;
    }
    const SnapshotCountTexts texts = snapshotCountTexts(space_);
    const qreal screensWidth = countsMetrics.horizontalAdvance(texts.screens);
    painter.drawText(QPointF(content.left(), y + countsMetrics.ascent()), texts.screens);
    painter.drawText(QPointF(content.left() + screensWidth + kCountsSpacing, y + countsMetrics.ascent()),
                     texts.apps);
}

void SnapshotButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    pressPos_ = event->position();
    event->accept();
}

void SnapshotButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !isSorting_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared first: the drag runs its own event loop and takes over the mouse, so the release may
    // not reach mouseReleaseEvent().
    pressed_ = false;
    startDrag();
}

void SnapshotButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (isSorting_) return; // sorting has no click
    if (isClickInside(event->position())) emit restoreRequested(space_);
}

// The picture is the tile as it looks now, held at the point where it was pressed so that it does
// not jump under the pointer.
void SnapshotButton::startDrag() {
    // The list reorders under the pointer while this runs; no tile may go before it ends.
    panelwidgets::runDrag(*this, spaceDragPayload(space_, isSorting_), grab(), Qt::MoveAction,
                          pressPos_.toPoint());
}

void SnapshotButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SnapshotButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void SnapshotButton::dragEnterEvent(QDragEnterEvent* event) {
    // The order matters: dropEntered() is reached only after isOwnSource() and validateDrop() have
    // both agreed.
    if (!dragpayload::isOwnSource(event->source()) || !drop_.validateDrop() ||
        !drop_.dropEntered(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void SnapshotButton::dragMoveEvent(QDragMoveEvent* event) {
    if (!drop_.validateDrop()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void SnapshotButton::dropEvent(QDropEvent* event) {
    // The order was stored while the drag passed over the tiles.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

QMenu* SnapshotButton::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The menu belongs to another widget and may outlast the tile, so the entries hold a QPointer
    // and do nothing once the tile is gone.
    QPointer<SnapshotButton> self(this);
    // Each entry runs after the menu has closed, so no sheet opens under a closing menu.
    const auto add = [menu, self](const QString& key, std::function<void(SnapshotButton&)> step) {
        connect(menu->addAction(localized(key)), &QAction::triggered, menu, [self, step] {
            QMetaObject::invokeMethod(
                self,
                [self, step] {
                    if (self) step(*self);
                },
                Qt::QueuedConnection);
        });
    };
    add(QStringLiteral("space.dialog.update"), [](SnapshotButton& tile) { tile.openUpdateDialog(); });
    add(QStringLiteral("space.dialog.duplicate"), [](SnapshotButton& tile) { tile.openDuplicateDialog(); });
    menu->addSeparator();
    add(QStringLiteral("quova.info.delete"), [](SnapshotButton& tile) { tile.confirmDelete(); });
    return menu;
}

void SnapshotButton::contextMenuEvent(QContextMenuEvent* event) {
    // Parented to the window, so a rebuild of the list cannot take it away.
    QMenu* menu = makeContextMenu(window());
    // popup() returns at once, so the menu has to delete itself when it closes. A chosen entry's
    // queued call is posted to the tile, so it survives the menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

SnapshotDialog* SnapshotButton::openUpdateDialog(SnapshotDialog::Background background) {
    if (space_.damaged) {
        refuseDamagedEdit();
        return nullptr;
    }
    // The dialog is a child of the window, so a rebuild of the list can delete the tile while it
    // is open; confirming then saves nothing.
    QPointer<SnapshotButton> self(this);
    auto* dialog = new SnapshotDialog(
        SnapshotDialogMode::update, space_, {space_.name, updateScreen_, space_.focus},
        [](SpaceScreen screen) { return SpaceManager::captureWindows(screen); },
        [self](const SnapshotDialog::Values& values, const QList<WindowSnapshot>& windows) {
            if (self) self->saveUpdate(values, windows);
        },
        window(), std::move(background));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->keepInsideOpener();
    env_.trackDialog(dialog);
    dialog->show();
    return dialog;
}

void SnapshotButton::saveUpdate(const SnapshotDialog::Values& values, const QList<WindowSnapshot>& windows) {
    // Remembered before the checks below, so the choice is kept even when nothing is saved.
    updateScreen_ = values.screen;
    // Searched by id in the manager's present list, since space_ may be older than the stored row
    // by the time the sheet is confirmed.
    const QList<SpaceTable> spaces = manager_.spaces();
    const qint64 id = space_.id;
    const auto current =
        std::find_if(spaces.begin(), spaces.end(), [id](const SpaceTable& space) { return space.id == id; });
    if (current == spaces.end()) return; // deleted meanwhile
    if (current->damaged) {
        // Its stored windows could not be read: saving would replace them with whatever the
        // dialog held.
        refuseDamagedEdit();
        return;
    }
    SpaceTable updated = *current;
    updated.name = values.name;
    updated.focus = values.focus;
    updated.windows = windows;
    manager_.saveSpace(updated);
}

void SnapshotButton::refuseDamagedEdit() {
    AppPrompts::showToast(
        localized(isNewerFormat(space_) ? "space.newer.edit" : "space.damaged.edit").arg(space_.name));
}

AddEditDialog* SnapshotButton::openDuplicateDialog() {
    // The callback holds the manager and the id instead of the tile, so duplicating does not
    // depend on the tile still being there; the manager must outlive the dialog.
    SpaceManager* manager = &manager_;
    const qint64 id = space_.id;
    auto* dialog = new AddEditDialog(
        AddEditDialogMode::duplicateSpace, space_.name,
        [manager, id](const QString& name) { manager->duplicateSpace(id, name); }, window());
    env_.trackDialog(dialog);
    dialog->present();
    return dialog;
}

void SnapshotButton::confirmDelete() {
    CancelAlert::Options options;
    options.confirmDestroys = true;
    SpaceManager* manager = &manager_;
    const qint64 id = space_.id;
    // May run when the tile is already gone, so it carries just the manager and the id.
    options.onConfirm = [manager, id] { manager->deleteSpace(id); };
    CancelAlert::show(localized("space.dialog.remove.title").arg(space_.name), {},
                      localized("quova.message.confirm"), localized("quova.message.cancel"), options);
}

} // namespace vl
