/*
 * Lets the user set the gesture distance and the path opacity with two sliders, each beside a
 * label that shows its value as text. A slider write is rounded and compared with the value held
 * here; only if it differs does it go to the label, the settings store and the notification, and
 * then out through valuesChanged. setValues() goes the other way and brings fields, sliders and
 * labels to the given values without calling the save methods.
 */
#include "Gestures/SwiftMouseGeneralSection.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/CustomSlider.h"
#include "Components/KitStyle.h"
#include "Components/SettingsCard.h"
#include "Gestures/SwiftMouse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {
QLabel* makeLabel(const QString& text, qreal fz, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from taking a translated string for markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(fz));
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

void tint(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Writes before posting, so that a listener that reads the setting in answer to the notification
// finds the new value. The offset is added here, so callers pass the value as the label shows it.
void store(const QString& key, double shown) {
    SettingsStore::shared().setValue(key, shown + SwiftMouse::kStoredOffset);
    NotificationCenter::shared().post(QStringLiteral("SwiftMouseConfigChanged"));
}
} // namespace

SwiftMouseGeneralSection::SwiftMouseGeneralSection(const QColor& color, qreal fz, double distance,
                                                   double pathOpacity, QWidget* parent)
    : QWidget(parent), distance_(distance), pathOpacity_(pathOpacity) {
    auto* content = new QWidget();
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    distanceLabel_ = makeLabel(distanceText(distance), fz, content);
    distanceSlider_ = new CustomSlider(distance, 10, 200, 10, [](double) { return QString(); });
    opacityLabel_ = makeLabel(pathOpacityText(pathOpacity), fz, content);
    opacitySlider_ = new CustomSlider(pathOpacity, 0, 1, 0.05, [](double) { return QString(); });
    for (auto [label, slider] :
         {std::pair{distanceLabel_, distanceSlider_}, std::pair{opacityLabel_, opacitySlider_}}) {
        tint(slider, color);
        auto* row = new QHBoxLayout();
        row->setSpacing(5);
        row->addWidget(label, 1);
        row->addWidget(slider, 1);
        rows->addLayout(row);
    }
    connect(distanceSlider_, &CustomSlider::valueWritten, this, [this](double value) {
        // Whole points are kept: 19.6 becomes 20. A drag that stays at the same whole number ends
        // at the comparison and causes no write or notification.
        const double shown = std::round(value);
        if (shown == distance_) return;
        distance_ = shown;
        distanceLabel_->setText(distanceText(shown));
        saveDistance(shown);
        emit valuesChanged(distance_, pathOpacity_);
    });
    connect(opacitySlider_, &CustomSlider::valueWritten, this, [this](double value) {
        // Rounds to whole percent: 0.15000000000000002 times 100 rounds to 15, and 15 / 100 is
        // 0.15 again. Equal percentages thus give the same double, which lets the exact comparison
        // below recognise an unchanged value.
        const double shown = std::round(value * 100) / 100;
        if (shown == pathOpacity_) return;
        pathOpacity_ = shown;
        opacityLabel_->setText(pathOpacityText(shown));
        savePathOpacity(shown);
        emit valuesChanged(distance_, pathOpacity_);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsCard(content, 10));
}

void SwiftMouseGeneralSection::setValues(double distance, double pathOpacity) {
    // Both fields change before the sliders do, so a valueWritten set off by setValue() would meet
    // an equal value and stop there, provided the values are rounded as in the slots above.
    distance_ = distance;
    pathOpacity_ = pathOpacity;
    distanceSlider_->setValue(distance);
    opacitySlider_->setValue(pathOpacity);
    distanceLabel_->setText(distanceText(distance));
    opacityLabel_->setText(pathOpacityText(pathOpacity));
}

void SwiftMouseGeneralSection::saveDistance(double shown) {
    store(QStringLiteral("swiftMouseDistance"), shown);
}

void SwiftMouseGeneralSection::savePathOpacity(double shown) {
    store(QStringLiteral("swiftMousePathOpacity"), shown);
}

QString SwiftMouseGeneralSection::distanceText(double shown) {
    return localized(QStringLiteral("swift.mouse.settings.distance")) + QStringLiteral(": ") +
           QString::asprintf("%.0f", shown);
}

QString SwiftMouseGeneralSection::pathOpacityText(double shown) {
    return localized(QStringLiteral("swift.mouse.settings.path_transparency")) + QStringLiteral(": ") +
           QString::asprintf("%.0f%%", shown * 100);
}

} // namespace vl
