/*
 * Shows the double-tap time as a label and a slider and saves what the user picks. A slider move
 * goes through sliderWritten, which rounds it, updates the widgets, stores it and then tells the
 * page by signal. The other direction, setDetection, changes the display alone. detection_ holds
 * the last accepted value and is what filters out repeats.
 */
#include "Gestures/SwiftKeyboardDetectionSection.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/CustomSlider.h"
#include "Components/KitStyle.h"
#include "Components/SettingsCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

SwiftKeyboardDetectionSection::SwiftKeyboardDetectionSection(const QColor& color, qreal fz, double detection,
                                                             QWidget* parent)
    : QWidget(parent), detection_(detection) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    auto* title = new QLabel(localized(QStringLiteral("swift.keyboard.settings.detection")), this);
    title->setFont(kit::systemFont(fz + 1, QFont::Medium));
    header->addWidget(title);
    header->addStretch(1);
    valueLabel_ = new QLabel(valueText(detection), this);
    valueLabel_->setTextFormat(Qt::PlainText);
    valueLabel_->setFont(kit::systemFont(fz));
    QPalette valuePalette = valueLabel_->palette();
    valuePalette.setColor(QPalette::WindowText, color);
    valueLabel_->setPalette(valuePalette);
    header->addWidget(valueLabel_);
    layout->addLayout(header);

    // The slider and the label share valueText, so both show the time in the same wording.
    slider_ = new CustomSlider(detection, lower, upper, step, [](double v) { return valueText(v); });
    // The slider draws with the foreground colour: that is its accent here.
    QPalette sliderPalette = slider_->palette();
    sliderPalette.setColor(QPalette::WindowText, color);
    slider_->setPalette(sliderPalette);
    connect(slider_, &CustomSlider::valueWritten, this, &SwiftKeyboardDetectionSection::sliderWritten);
    layout->addWidget(settingsCard(slider_, 10));
}

// detection_ is set before the slider, so if the slider reported this same one-decimal value back,
// sliderWritten would find it equal and stop.
void SwiftKeyboardDetectionSection::setDetection(double detection) {
    detection_ = detection;
    slider_->setValue(detection);
    valueLabel_->setText(valueText(detection));
}

void SwiftKeyboardDetectionSection::sliderWritten(double value) {
    // The slider gives multiples of the step computed in binary; keep one decimal.
    const double rounded = std::round(value * 10.0) / 10.0;
    // Exact comparison works because equal tenths come from the same division: 0.7000000000000001
    // becomes 7 / 10, the same double as 0.7. Movement within one step therefore causes no further
    // write or notification.
    if (rounded == detection_) return;
    setDetection(rounded);
    saveDetection(rounded);
    emit detectionChanged(rounded);
}

void SwiftKeyboardDetectionSection::saveDetection(double value) {
    SettingsStore::shared().setValue(QStringLiteral("swiftKeyboardDetection"), value);
    // Posted after the write, because observers take the new settings from the store; the
    // notification carries no value.
    NotificationCenter::shared().post(QStringLiteral("SwiftKeyboardConfigChanged"));
}

QString SwiftKeyboardDetectionSection::valueText(double value) {
    // The number is formatted with a decimal point whatever the locale, so 0.5 reads "0.5" inside
    // the translated sentence.
    return localized(QStringLiteral("quova.message.delay.seconds"))
        .replace(QStringLiteral("%@"), QString::asprintf("%.1f", value));
}

} // namespace vl
