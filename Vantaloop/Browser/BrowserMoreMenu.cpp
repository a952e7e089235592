/*
 * Builds the zoom and actions popup and carries a zoom choice from the slider to storage. A slider
 * move goes to the page model at once, while the value to store waits in pendingZoom_. The settle
 * timer, the slider's release, the reset button, hiding and destruction all end in
 * storePendingZoom(), which empties that field. Colours are taken from the launcher theme at
 * construction and again at each popUp().
 */
#include "Browser/BrowserMoreMenu.h"

#include "Base/Localization.h"
#include "Browser/BrowserHooks.h"
#include "Browser/BrowserToolbarControls.h"
#include "Browser/WebViewModel.h"
#include "Components/KitStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// The model is held by reference and must outlive the menu. The body reads actions_, since the
// parameter has already been moved from.
BrowserMoreMenu::BrowserMoreMenu(WebViewModel& model, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), model_(model), actions_(std::move(actions)) {
    // Closing only hides the menu, so popUp() can show it again and an entry's handler can still
    // use its captures after close().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedWidth(240);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(5);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(localized("launcher.browser.zoom"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::systemFont(11));
    title_ = title;
    auto* reset = new BrowserToolbarButton(QStringLiteral("arrow.counterclockwise"), std::nullopt, this);
    reset->setObjectName(QStringLiteral("zoomReset"));
    header->addWidget(title);
    header->addStretch();
    header->addWidget(reset);
    column->addLayout(header);

    auto* sliderRow = new QHBoxLayout;
    auto letter = [this](qreal size) {
        auto* label = new QLabel(QStringLiteral("A"), this);
        label->setFont(kit::systemFont(size));
        letters_.append(label);
        return label;
    };
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(50, 300); // hundredths of the zoom factor
    // Rounded because 1.15 * 100 falls just under 115 and a plain cast would give 114. The range
    // holds the value to 50..300. valueChanged is not connected yet, so this start value is not
    // written back to the model.
    slider_->setValue(int(std::lround(model.zoomLevel() * 100)));
    sliderRow->addWidget(letter(10));
    sliderRow->addWidget(slider_, 1);
    sliderRow->addWidget(letter(14));
    column->addLayout(sliderRow);
    column->addWidget(divider(this));

    auto entry = [this, column](const char* key, std::function<void()> action) {
        auto* button = new BrowserMenuButton(localized(key), this);
        button->setObjectName(QString::fromLatin1(key));
        entries_.append(button);
        column->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
            // Hiding runs hideEvent(), so a waiting zoom is stored and closed() is emitted before
            // the action runs.
            close(); // the entry closes the popup before it acts
            if (action) action();
        });
    };
    entry("launcher.link.context.settings", actions_.openSettings);
    entry("launcher.browser.set_default", actions_.setAsDefault);
    entry("launcher.browser.copy_url", actions_.copyURL);
    column->addWidget(divider(this));
    entry("launcher.browser.clear_data", actions_.clearData);
    entry("launcher.browser.clear_all_data", actions_.clearAllData);

    connect(slider_, &QSlider::valueChanged, this, [this](int value) { zoomChanged(value / 100.0); });
    connect(reset, &QAbstractButton::clicked, this, [this] {
        // With the slider's signals blocked, zoomChanged() runs exactly once here, even when the
        // slider already stands at 100 and would emit nothing.
        const QSignalBlocker block(slider_);
        slider_->setValue(100);
        zoomChanged(1.0);
        storePendingZoom();
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] { storePendingZoom(); });
    applyTheme();
}

// A zoom still waiting is handed over here, so the storeZoom callback must stay callable until the
// menu is gone.
BrowserMoreMenu::~BrowserMoreMenu() {
    storePendingZoom();
}

// Goes through the slider, so a changed value takes the same path as a drag: to the model, then to
// storage. An unchanged value does nothing.
void BrowserMoreMenu::setZoom(double zoom) {
    slider_->setValue(int(std::lround(zoom * 100)));
}

void BrowserMoreMenu::zoomChanged(double zoom) {
    model_.setZoomLevel(zoom);
    pendingZoom_ = zoom;
    // Stored once the slider rests, not on every step.
    QPointer<BrowserMoreMenu> self(this);
    // Each step puts a new timer in settle_. The guarded pointer covers a menu destroyed before
    // the timer fires.
    settle_ = Clock::shared().singleShot(settleSeconds, [self] {
        if (self) self->storePendingZoom();
    });
}

void BrowserMoreMenu::storePendingZoom() {
    settle_.reset();
    if (!pendingZoom_) return;
    // Emptied before the callback runs, so several triggers in a row, such as release and then
    // hide, store one value once.
    const double zoom = *std::exchange(pendingZoom_, std::nullopt);
    if (actions_.storeZoom) actions_.storeZoom(zoom);
}

void BrowserMoreMenu::applyTheme() {
    // The launcher's colours, as on the toolbar: text and background come from one theme, so
    // the menu is readable whether the desktop is light or dark.
    const BrowserTheme theme = currentBrowserTheme(this);
    QPalette palette = this->palette();
    QColor background = theme.backgroundColor;
    // Made opaque, so a translucent theme colour does not let the desktop show through the menu.
    background.setAlpha(255);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, theme.panelTextColor);
    palette.setColor(QPalette::ButtonText, theme.panelTextColor);
    palette.setColor(QPalette::Text, theme.panelTextColor);
    setPalette(palette);
    for (QLabel* label : letters_) {
        QPalette own = label->palette();
        own.setColor(QPalette::WindowText, theme.panelTextColor);
        label->setPalette(own);
    }
    QPalette secondary = title_->palette();
    secondary.setColor(QPalette::WindowText, kit::withOpacity(theme.panelTextColor, 0.6));
    title_->setPalette(secondary);
    update();
}

void BrowserMoreMenu::popUp(const QWidget* anchor) {
    // The theme may have changed since the last opening, and the size must be settled before
    // width() is used below.
    applyTheme();
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() + 6));
    // Centred under the anchor: one 26 wide at x 500 has its middle at 513, so a 240 wide menu
    // starts at 393.
    QPoint origin(below.x() - width() / 2, below.y());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the menu within the screen's sides. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires, when the area is narrower than
        // the menu.
        origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(origin);
    show();
}

void BrowserMoreMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(kit::withOpacity(palette().color(QPalette::WindowText), 0.3));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // by one to stay inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void BrowserMoreMenu::hideEvent(QHideEvent* event) {
    storePendingZoom();
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace vl
