/*
 * Creates the labelled slider, switch and colour rows of the settings sections, and the card that
 * stacks them. The row structs are plain sets of pointers that own nothing; the widgets belong to
 * their Qt parents once a row is placed in a section. Each row has a show method for putting
 * values in and a connecting method for reporting the user's changes.
 */
#include "Launcher/Appearance/LauncherSettingRows.h"

#include "Base/Localization.h"
#include "Components/CustomPicker.h"
#include "Components/KitStyle.h"
#include "Components/SettingsCard.h"
#include "Components/SwitchToggle.h"
#include "Launcher/Appearance/ColorWell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace vl::launchersettings {

namespace {

QHBoxLayout* rowLayout(QWidget* row, int spacing) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QLabel* label(const QString& text, qreal fontSize, QFont::Weight weight) {
    auto* l = new QLabel(text);
    // By default QLabel guesses whether a text is rich text; plain text keeps any markup
    // characters visible as typed.
    l->setTextFormat(Qt::PlainText);
    l->setFont(kit::systemFont(fontSize, weight));
    return l;
}

QString format(const QString& key, const QString& value) {
    QString text = localized(key);
    // A localized text without the placeholder comes back unchanged, and the value is not shown.
    text.replace(QStringLiteral("%@"), value);
    return text;
}

QString wholeNumber(double value) {
    // Cuts towards zero, so 47.9 gives 47. The value must be finite and fit a long long for the
    // cast to be defined.
    return QString::number(static_cast<long long>(std::trunc(value)));
}

QString roundedNumber(double value) {
    return QString::number(std::llround(value));
}

QString roundedPercent(double value) {
    return roundedNumber(value * 100.0);
}

// The returned box has no parent; the layout it is added to gives it one. The rows are likewise
// taken over by the content widget.
QWidget* section(const QString& titleKey, qreal fontSize, std::initializer_list<QWidget*> rows) {
    auto* box = new QWidget();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* title = label(localized(titleKey), fontSize + 1, QFont::Medium);
    layout->addWidget(title);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (QWidget* row : rows)
        column->addWidget(row);
    layout->addWidget(settingsCard(content, 10));
    return box;
}

SliderRow sliderRow(double value, double lower, double upper, double step, CustomSlider::Formatter formatter,
                    qreal fontSize, int spacing) {
    SliderRow r;
    r.row = new QWidget();
    auto* layout = rowLayout(r.row, spacing);
    r.label = label({}, fontSize);
    // Ignoring the width hints of both label and slider lets the equal stretch factors halve the
    // row, however long the text is.
    r.label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    r.slider = new CustomSlider(value, lower, upper, step, std::move(formatter), r.row);
    r.slider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(r.label, 1);
    layout->addWidget(r.slider, 1);
    return r;
}

void SliderRow::show(double value, const QString& labelText) const {
    slider->setValue(value);
    label->setText(labelText);
}

void SliderRow::onWritten(QObject* context, std::function<void(double)> written) const {
    QObject::connect(slider, &CustomSlider::valueWritten, context, std::move(written));
}

void ToggleRow::show(bool on) const {
    // setChecked emits toggled when the state changes; blocking it keeps a refresh from being
    // reported as the user's choice.
    const QSignalBlocker block(toggle);
    toggle->setChecked(on);
}

void ToggleRow::onToggled(QObject* context, std::function<void(bool)> toggled) const {
    QObject::connect(toggle, &QAbstractButton::toggled, context, std::move(toggled));
}

void ColorRow::onChanged(QObject* context, std::function<void(bool)> automatic,
                         std::function<void(const QColor&)> picked) const {
    QObject::connect(picker, &CustomPicker::selectionChanged, context, std::move(automatic));
    QObject::connect(well, &ColorWell::colorPicked, context, std::move(picked));
}

ToggleRow toggleRow(const QString& labelKey, bool on, qreal fontSize) {
    ToggleRow r;
    r.row = new QWidget();
    auto* layout = rowLayout(r.row, 5);
    layout->addWidget(label(localized(labelKey), fontSize));
    layout->addStretch();
    r.toggle = new SwitchToggle(on, r.row);
    layout->addWidget(r.toggle);
    return r;
}

void ColorRow::show(bool automatic, const QColor& colour) const {
    // Blocked for the same reason as the switch: selecting here must not call the automatic
    // callback.
    const QSignalBlocker blockPicker(picker);
    picker->setSelection(automatic);
    well->setColor(colour);
    well->setEnabled(!automatic);
}

ColorRow colorRow(const QString& labelKey, bool automatic, const QColor& colour, qreal fontSize) {
    ColorRow r;
    r.row = new QWidget();
    auto* layout = rowLayout(r.row, 5);
    layout->addWidget(label(localized(labelKey), fontSize));
    layout->addStretch();
    r.picker = new CustomPicker(fontSize, automatic, r.row);
    r.well = new ColorWell(colour, r.row);
    layout->addWidget(r.picker);
    layout->addWidget(r.well);
    // The constructors already have both values, but only show disables the well when the row
    // starts out automatic.
    r.show(automatic, colour);
    return r;
}

} // namespace vl::launchersettings
