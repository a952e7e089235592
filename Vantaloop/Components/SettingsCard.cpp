#include "Components/SettingsCard.h"

#include "Components/KitStyle.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vl {

SettingsCard::SettingsCard(QWidget* content, qreal padding, std::optional<QColor> base, QWidget* parent)
    : QWidget(parent), content_(content), base_(base) {
    auto* layout = new QVBoxLayout(this);
    const int margin = int(padding + 0.5);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    // Without an alignment a content narrower than the card is centred in it.
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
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
