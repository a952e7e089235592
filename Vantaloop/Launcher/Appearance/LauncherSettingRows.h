#pragma once

#include "Components/CustomSlider.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QLabel;

namespace vl {

class ColorWell;
class CustomPicker;
class SwitchToggle;

// Building blocks shared by the launcher settings sections.
namespace launchersettings {

QLabel* label(const QString& text, qreal fontSize, QFont::Weight weight = QFont::Normal);
// A localized format text with every "%@" replaced by the value.
QString format(const QString& key, const QString& value);
QString wholeNumber(double value);    // fraction dropped
QString roundedNumber(double value);  // halves away from zero
QString roundedPercent(double value); // value x 100, halves away from zero

// The section's title at the leading edge above its settings card.
QWidget* section(const QString& titleKey, qreal fontSize, std::initializer_list<QWidget*> rows);

struct SliderRow {
    QWidget* row = nullptr;
    QLabel* label = nullptr;
    CustomSlider* slider = nullptr;
    void show(double value, const QString& labelText) const;
    void onWritten(QObject* context, std::function<void(double)> written) const;
};
// Label and slider sharing the row width equally.
SliderRow sliderRow(double value, double lower, double upper, double step, CustomSlider::Formatter formatter,
                    qreal fontSize, int spacing);

struct ToggleRow {
    QWidget* row = nullptr;
    SwitchToggle* toggle = nullptr;
    void show(bool on) const;
    void onToggled(QObject* context, std::function<void(bool)> toggled) const;
};
ToggleRow toggleRow(const QString& labelKey, bool on, qreal fontSize);

// Label, automatic/custom choice and colour well; the well cannot be used while automatic.
struct ColorRow {
    QWidget* row = nullptr;
    CustomPicker* picker = nullptr;
    ColorWell* well = nullptr;
    void show(bool automatic, const QColor& colour) const;
    // The automatic/custom choice and a colour picked in the well.
    void onChanged(QObject* context, std::function<void(bool)> automatic,
                   std::function<void(const QColor&)> picked) const;
};
ColorRow colorRow(const QString& labelKey, bool automatic, const QColor& colour, qreal fontSize);

} // namespace launchersettings
} // namespace vl
