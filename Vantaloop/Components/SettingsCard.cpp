/*
 * Wraps one widget in a tinted, rounded card and places it by hand, without a QLayout. The
 * reported height and the geometry given on resize go through the same contentWidth and
 * contentHeight, so they agree for a given width. An event filter passes the content's layout
 * requests on to whatever lays out the card. The content must not be null.
 */
#include "Components/SettingsCard.h"

#include "Components/KitStyle.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace vl {

SettingsCard::SettingsCard(QWidget* content, qreal padding, std::optional<QColor> base, QWidget* parent)
    : QWidget(parent), content_(content), padding_(int(padding + 0.5)), base_(base) {
    content->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Read once, here: content whose height depends on its width needs its layout or policy set
    // before it is wrapped.
    policy.setHeightForWidth(content->hasHeightForWidth());
    setSizePolicy(policy);
    content->installEventFilter(this);
}

int SettingsCard::contentWidth(int cardWidth) const {
    int w = std::max(0, cardWidth - 2 * padding_);
    w = std::min(w, content_->maximumWidth());
    // Content that cannot grow keeps its natural width and is centred.
    if (!(content_->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag))
        w = std::min(w, content_->sizeHint().width());
    // The minimum comes last and wins, even over the card's inner width. A card 400 wide with
    // padding 10 offers 380; content with a maximum of 300 gets 300 and starts at x = 50.
    return std::max(w, content_->minimumWidth());
}

int SettingsCard::contentHeight(int w) const {
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
    return std::clamp(h, content_->minimumHeight(), content_->maximumHeight());
}

QSize SettingsCard::sizeHint() const {
    const QSize inner =
        content_->sizeHint().boundedTo(content_->maximumSize()).expandedTo(content_->minimumSize());
    return inner + QSize(2 * padding_, 2 * padding_);
}

int SettingsCard::heightForWidth(int width) const {
    return contentHeight(contentWidth(width)) + 2 * padding_;
}

void SettingsCard::resizeEvent(QResizeEvent*) {
    const int w = contentWidth(width());
    content_->setGeometry((width() - w) / 2, padding_, w, contentHeight(w));
}

bool SettingsCard::eventFilter(QObject* watched, QEvent* event) {
    // Without this the card would keep its old height when the content's needs change. Returning
    // false lets the content handle the event too.
    if (watched == content_ && event->type() == QEvent::LayoutRequest) updateGeometry();
    return false;
}

QColor SettingsCard::background() const {
    return kit::withOpacity(base_.value_or(kit::secondary(this)), 0.05);
}

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintRoundedRect(painter, rect(), 6, background());
}

SettingsCard* settingsCard(QWidget* content, qreal padding, std::optional<QColor> base) {
    return new SettingsCard(content, padding, base);
}

} // namespace vl
