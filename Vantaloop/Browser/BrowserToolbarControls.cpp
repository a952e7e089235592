/*
 * Paints the toolbar's round icon buttons and the menu's text rows by hand. Both read the launcher
 * theme on every paint, so a repaint is enough to pick up new colours. State changes only set a
 * flag and call update(); the paint methods turn the flags into colours, for icons through
 * browserIconColors().
 */
#include "Browser/BrowserToolbarControls.h"

#include "Components/KitStyle.h"
#include "Components/Symbol.h"

#include <QPainter>

namespace vl {

BrowserIconColors browserIconColors(const BrowserTheme& theme, const QColor& accent, bool isEnabled,
                                    bool isActive, bool isPressed, const std::optional<QColor>& pressedColor,
                                    const std::optional<QColor>& iconColor) {
    // Alpha is in 0..255: 0.05 * 255 is 12.75, rounded to 13.
    if (!isEnabled) return {kit::withOpacity(theme.panelTextColor, 0.3), QColor(0, 0, 0, qRound(0.05 * 255))};
    // The accent stands in when the button has no pressed colour of its own.
    if (isActive || isPressed) return {Qt::white, kit::withOpacity(pressedColor.value_or(accent), 0.8)};
    return {iconColor.value_or(theme.panelTextColor), QColor(0, 0, 0, qRound(0.1 * 255))};
}

BrowserToolbarButton::BrowserToolbarButton(QString symbol, std::optional<QColor> pressedColor,
                                           QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), pressedColor_(std::move(pressedColor)) {
    setFixedSize(26, 26);
    setCursor(Qt::ArrowCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void BrowserToolbarButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

void BrowserToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto colors = browserIconColors(currentBrowserTheme(this), kit::accent(this), isEnabled(), active_,
                                          isDown(), pressedColor_, std::nullopt);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawEllipse(QRectF(rect()));
    // Rendered for the screen's pixel ratio to stay sharp. In the 26-point button the 14-point
    // icon gets a margin of 6 on each side.
    const QPixmap icon = symbolPixmap(symbol_, 14, colors.foreground, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - 14) / 2.0, (height() - 14) / 2.0), icon);
}

BrowserMenuButton::BrowserMenuButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BrowserMenuButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The extra 20 is the 10 left free on each side in paintEvent(), so text 100 wide asks for
    // 120. Change both together.
    return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 10};
}

void BrowserMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = currentBrowserTheme(this).panelTextColor;
    // Painted before the text, which would otherwise lie under the highlight.
    if (hovered_) kit::paintRoundedRect(painter, QRectF(rect()), 5, kit::withOpacity(text, 0.1));
    painter.setPen(text);
    // Shown as plain text: the caller passes it localized.
    painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     this->text());
}

void BrowserMenuButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BrowserMenuButton::leaveEvent(QEvent* event) {
    // Cleared before the repaint is requested, so the next paint drops the highlight.
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vl
