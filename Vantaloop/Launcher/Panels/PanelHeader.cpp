/*
 * Draws a panel's title and, in settings mode, the buttons beside it. refresh() brings the header
 * in line with the launcher mode and the theme: it switches pointer events and drops on or off and
 * starts the buttons' transitions. titleRect() and placeControls() both go by which buttons are
 * hidden, so the title gets just the room the buttons leave. A left press that moves far enough
 * becomes a drag, while clicks on the buttons go out through the environment's hooks.
 */
#include "Launcher/Panels/PanelHeader.h"

#include "Base/ShownText.h"
#include "Components/KitStyle.h"
#include "Components/WidgetTransition.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/ControlTooltip.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelSymbolButton.h"
#include "Launcher/Panels/PanelWidgetOrder.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vl {
namespace {

// In the stretched style this insets the title and the controls from the header's ends; otherwise
// it pads the text inside its chip.
constexpr double kPadX = 8;
constexpr double kPadY = 6;
constexpr double kSpacing = 5;
constexpr double kHeaderRadius = 8;
constexpr double kControlsSeconds = 0.1;

// Measuring, eliding and painting share this font, so the chip fits the text drawn in it. A theme
// size below 1 is raised to 1.
QFont titleFont(const LauncherTheme& theme) {
    return kit::systemFont(std::max(1.0, theme.textSize), theme.panelTextBold ? QFont::Bold : QFont::Medium);
}

} // namespace

// shownName_ is computed from panel_ after the move, which relies on panel_ being declared before
// it. For a sub-panel addSubPanel_ stays null, so the loops over the buttons test for null.
PanelHeader::PanelHeader(PanelEnvironment& env, PanelTable panel, QWidget* parent)
    : QWidget(parent), env_(env), panel_(std::move(panel)), shownName_(shownLine(panel_.name)), drop_(env) {
    setAccessibleName(panel_.name); // the name is drawn, so a screen reader is told it
    if (!panel_.isSub) {
        addSubPanel_ = new PanelSymbolButton(QStringLiteral("plus.rectangle.on.rectangle"), this);
        attachControlTooltip(addSubPanel_, "launcher.add.subpanel.dialog.title", TooltipEdge::top);
        // The hook and panel_ are read at the click, so a panel given later by setPanel() is the
        // one passed on.
        connect(addSubPanel_, &QAbstractButton::clicked, this, [this] {
            if (env_.hooks().addSubPanel) env_.hooks().addSubPanel(this, panel_);
        });
    }
    menu_ = new PanelSymbolButton(QStringLiteral("gear"), this);
    attachControlTooltip(menu_, "launcher.button.panel_settings", TooltipEdge::top);
    menu_->setObjectName((panel_.isSub ? QStringLiteral("subpanel-menu-") + QString::number(panel_.id)
                                       : QStringLiteral("panel-menu-") + panel_.name));
    connect(menu_, &QAbstractButton::clicked, this, [this] {
        if (env_.hooks().showPanelMenu) env_.hooks().showPanelMenu(menu_, panel_);
    });
    // The handle only shows where to grab: presses reach the header's drag source.
    handle_ = new PanelSymbolButton(QStringLiteral("line.3.horizontal"), this);
    handle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // controlsPlaced_ is still false here, so this first call sets the buttons' visibility without
    // a transition.
    refresh();
}

void PanelHeader::setPanel(PanelTable panel) {
    // Compared before the move overwrites the old name. Only a new name changes the width hint,
    // but the repaint is needed either way, as the panel's visibility may have changed the
    // dimming.
    const bool nameChanged = panel.name != panel_.name;
    panel_ = std::move(panel);
    shownName_ = shownLine(panel_.name);
    setAccessibleName(panel_.name);
    // A main panel's object name is built from its name and has to follow a rename; a sub-panel's
    // is built from its id.
    if (!panel_.isSub) menu_->setObjectName(QStringLiteral("panel-menu-") + panel_.name);
    if (nameChanged) updateGeometry();
    update();
}

void PanelHeader::setParentVisible(bool visible) {
    if (parentVisible_ == visible) return;
    parentVisible_ = visible;
    update();
}

void PanelHeader::setDropSpot(DropSpot spot) {
    drop_.setSpot(std::move(spot));
}

// Reads the mode afresh on each call, whereas the widget attributes that depend on it change only
// in refresh().
bool PanelHeader::isPanelEditing() const {
    return env_.dataManager().launcherMode() == LauncherMode::settings;
}

void PanelHeader::refresh() {
    const bool editing = isPanelEditing();
    // Outside panel editing the header takes no pointer events: they reach what lies behind.
    setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
    setAcceptDrops(editing);
    const QColor colour = env_.theme().panelTextColor;
    for (PanelSymbolButton* button : {addSubPanel_, menu_, handle_}) {
        if (!button) continue;
        button->setColor(colour);
        // A new header starts as it is; afterwards the controls come and go fading and scaling.
        if (!controlsPlaced_) {
            button->setVisible(editing);
            continue;
        }
        if (editing) {
            WidgetTransition::of(button, motion::Transition::fadeScale, kControlsSeconds).enter();
        } else if (!button->isHidden()) {
            // A button that is leaving keeps its place until its transition ends. Each one places
            // the controls again when done, so the order in which they finish does not matter.
            WidgetTransition::of(button, motion::Transition::fadeScale, kControlsSeconds).leave([this] {
                // Gone: the title takes the room back.
                placeControls();
                update();
            });
        }
    }
    // Set only after the loop, so that the first pass treats all the buttons alike.
    controlsPlaced_ = true;
    placeControls();
    updateGeometry();
    update();
}

// Counts the name and its padding but not the controls; where they leave too little room, the
// title is elided.
QSize PanelHeader::sizeHint() const {
    const QFontMetricsF metrics(titleFont(env_.theme()));
    const double width = metrics.horizontalAdvance(shownName_) + 2 * kPadX;
    return {int(std::ceil(width)), heightFor(env_)};
}

// The taller of the padded title and a padded button: a font height of 16 asks for 16 + 12 = 28.
int PanelHeader::heightFor(const PanelEnvironment& env) {
    const QFontMetricsF metrics(titleFont(env.theme()));
    const double controls = PanelSymbolButton::kSymbolSide + 2 * PanelSymbolButton::kPadding;
    return int(std::ceil(std::max(metrics.height() + 2 * kPadY, controls)));
}

// Stretched, the rectangle is the bare text area; otherwise it is a chip around the padded text. A
// stretched header 200 wide with three buttons of 24 leaves 200 - 16 - 3 x 29 = 97 for the title.
QRectF PanelHeader::titleRect() const {
    const LauncherTheme& theme = env_.theme();
    const QFontMetricsF metrics(titleFont(theme));
    const double inset = theme.panelStretch ? kPadX : 0;
    double controls = 0;
    for (PanelSymbolButton* button : {addSubPanel_, menu_, handle_})
        if (button && !button->isHidden()) controls += button->width() + kSpacing;
    const double room = std::max(0.0, width() - 2 * inset - controls);
    const double chipPad = theme.panelStretch ? 0 : 2 * kPadX;
    const double chipWidth = std::min(room, metrics.horizontalAdvance(shownName_) + chipPad);
    const double chipHeight = metrics.height() + (theme.panelStretch ? 0 : 2 * kPadY);
    return {inset, (height() - chipHeight) / 2, chipWidth, chipHeight};
}

// Works from the right edge inwards: handle, gear, add button. In a stretched header 200 wide,
// buttons of 24 land at 168, 139 and 110. Hidden buttons take no room, as in titleRect().
void PanelHeader::placeControls() {
    double x = width() - (env_.theme().panelStretch ? kPadX : 0);
    for (PanelSymbolButton* button : {handle_, menu_, addSubPanel_}) {
        if (!button || button->isHidden()) continue;
        x -= button->width();
        button->move(int(std::round(x)), (height() - button->height()) / 2);
        x -= kSpacing;
    }
}

void PanelHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void PanelHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LauncherTheme& theme = env_.theme();
    const QColor background = kit::withOpacity(theme.panelBackgroundColor, theme.panelBackgroundOpacity);
    if (theme.panelStretch) kit::paintRoundedRect(painter, rect(), kHeaderRadius, background);

    const QRectF title = titleRect();
    // Set after the stretched background is painted, so a dimmed title fades the text, and the
    // chip if there is one, but not the full-width background.
    painter.setOpacity(isTitleDimmed() ? panelgeometry::kHideOpacity : 1.0);
    if (!theme.panelStretch) kit::paintRoundedRect(painter, title, kHeaderRadius, background);
    const QRectF textRect = theme.panelStretch ? title : title.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const QFont font = titleFont(theme);
    painter.setFont(font);
    painter.setPen(theme.panelTextColor);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(shownName_, Qt::ElideRight, textRect.width()));
}

QString PanelHeader::dragPayload() const {
    return panel_.isSub ? dragpayload::subPanelDragPayload(panel_.id)
                        : dragpayload::panelDragPayload(panel_.id);
}

// The press only arms the drag. pressed_ may stay set after a plain click, which is why
// mouseMoveEvent() also asks whether the left button is still held.
void PanelHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isPanelEditing()) return;
    pressed_ = true;
    pressPos_ = event->position();
}

void PanelHeader::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !isPanelEditing() || !(event->buttons() & Qt::LeftButton)) return;
    // Horizontal and vertical travel are added: with a start distance of 10, moving 6 across and 4
    // down begins the drag.
    if ((event->position() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the drag runs, so one press starts at most one drag.
    pressed_ = false;
    if (env_.hooks().dragStarted) env_.hooks().dragStarted();
    panelwidgets::runDrag(*this, dragpayload::makeMimeData(dragPayload()), grab(), Qt::MoveAction);
}

void PanelHeader::dragEnterEvent(QDragEnterEvent* event) {
    drop_.dragEnter(event);
}
void PanelHeader::dragMoveEvent(QDragMoveEvent* event) {
    drop_.dragMove(event);
}
void PanelHeader::dragLeaveEvent(QDragLeaveEvent* event) {
    drop_.dragLeave(event);
}
void PanelHeader::dropEvent(QDropEvent* event) {
    drop_.drop(event);
}

} // namespace vl
