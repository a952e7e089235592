/*
 * Builds the settings card for panels and ties it to a LauncherSettingModel in both directions.
 * Controls call model setters, and the model's changed signal leads to refresh, which shows the
 * state again. Since the rows are only a view of that state, a setter that ignores a value causes
 * no refresh. The model is kept by reference and must outlive the section.
 */
#include "Launcher/Appearance/LauncherPanelSection.h"

#include "Launcher/Appearance/LauncherSettingModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vl {

using namespace launchersettings;

LauncherPanelSection::LauncherPanelSection(LauncherSettingModel& model, qreal fontSize, QWidget* parent)
    : QWidget(parent), model_(model) {
    const auto& s = model.state();
    // The width runs from 100 to 400 in steps of 10; the last argument is the gap between label
    // and slider.
    c_.width = sliderRow(s.panelWidth, 100, 400, 10, &wholeNumber, fontSize, 10);
    c_.textColor =
        colorRow("launcher.settings.panel.text_color", s.autoPanelTextColor, s.panelTextColor, fontSize);
    c_.backgroundColor =
        colorRow("launcher.settings.panel.background_color", s.autoPanelColor, s.panelColor, fontSize);
    c_.opacity = sliderRow(s.panelColorOpacity, 0, 1, 0.01, &CustomSlider::percentFormatter, fontSize, 10);
    c_.stretch = toggleRow("launcher.settings.panel.background_stretch", s.titleBackgroundStretch, fontSize);
    c_.bold = toggleRow("launcher.settings.panel.text_bold", s.titleTextBold, fontSize);

    LauncherSettingModel* m = &model_;
    c_.width.onWritten(this, [m](double v) { m->setPanelWidth(v); });
    // The first callback receives true for automatic, the second a colour picked in the well.
    c_.textColor.onChanged(
        this, [m](bool on) { m->setAutoPanelTextColor(on); },
        [m](const QColor& c) { m->setPanelTextColor(c); });
    c_.backgroundColor.onChanged(
        this, [m](bool on) { m->setAutoPanelColor(on); }, [m](const QColor& c) { m->setPanelColor(c); });
    c_.opacity.onWritten(this, [m](double v) { m->setPanelColorOpacity(v); });
    c_.stretch.onToggled(this, [m](bool on) { m->setTitleBackgroundStretch(on); });
    c_.bold.onToggled(this, [m](bool on) { m->setTitleTextBold(on); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section("launcher.settings.panel.title", fontSize,
                              {c_.width.row, c_.textColor.row, c_.backgroundColor.row, c_.opacity.row,
                               c_.stretch.row, c_.bold.row}));
    // Connected before the first refresh, which fills the slider labels that sliderRow left empty.
    connect(&model_, &LauncherSettingModel::changed, this, &LauncherPanelSection::refresh);
    refresh();
}

void LauncherPanelSection::refresh() {
    const auto& s = model_.state();
    c_.width.show(s.panelWidth, format("launcher.settings.panel.width", wholeNumber(s.panelWidth)));
    c_.textColor.show(s.autoPanelTextColor, s.panelTextColor);
    c_.backgroundColor.show(s.autoPanelColor, s.panelColor);
    // Halves round away from zero, so an opacity of 0.125 is shown as 13.
    c_.opacity.show(s.panelColorOpacity, format("launcher.settings.panel.backgound_transparency",
                                                roundedPercent(s.panelColorOpacity)));
    c_.stretch.show(s.titleBackgroundStretch);
    c_.bold.show(s.titleTextBold);
}

} // namespace vl
