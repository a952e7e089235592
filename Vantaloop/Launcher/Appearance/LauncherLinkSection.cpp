#include "Launcher/Appearance/LauncherLinkSection.h"

#include "Components/CustomPicker.h"
#include "Components/SwitchToggle.h"
#include "Launcher/Appearance/ColorWell.h"
#include "Launcher/Appearance/LauncherSettingModel.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vl {

using namespace launchersettings;

LauncherLinkSection::LauncherLinkSection(LauncherSettingModel& model, qreal fontSize, QWidget* parent)
    : QWidget(parent), model_(model) {
    const auto& s = model.state();
    c_.iconSize = sliderRow(s.linkIconSize, 40, 150, 5, &wholeNumber, fontSize, 5);
    c_.textColor = colorRow("launcher.settings.link.text_color", s.autoTextColor, s.textColor, fontSize);
    c_.backgroundColor = colorRow("launcher.settings.link.background_color", s.autoLinkBackgroundColor,
                                  s.linkBackgroundColor, fontSize);
    c_.opacity = sliderRow(s.linkOpacity, 0, 1, 0.01, &CustomSlider::percentFormatter, fontSize, 10);
    c_.thumbnails = toggleRow("launcher.settings.link.thumbnails", s.showThumbnails, fontSize);
    c_.multiLine = toggleRow("launcher.settings.link.multi_line", s.multiLineLinkNames, fontSize);

    LauncherSettingModel* m = &model_;
    connect(c_.iconSize.slider, &CustomSlider::valueWritten, this, [m](double v) { m->setLinkIconSize(v); });
    connect(c_.textColor.picker, &CustomPicker::selectionChanged, this,
            [m](bool on) { m->setAutoTextColor(on); });
    connect(c_.textColor.well, &ColorWell::colorPicked, this, [m](const QColor& c) { m->setTextColor(c); });
    connect(c_.backgroundColor.picker, &CustomPicker::selectionChanged, this,
            [m](bool on) { m->setAutoLinkBackgroundColor(on); });
    connect(c_.backgroundColor.well, &ColorWell::colorPicked, this,
            [m](const QColor& c) { m->setLinkBackgroundColor(c); });
    connect(c_.opacity.slider, &CustomSlider::valueWritten, this, [m](double v) { m->setLinkOpacity(v); });
    connect(c_.thumbnails.toggle, &QAbstractButton::toggled, this,
            [m](bool on) { m->setShowThumbnails(on); });
    connect(c_.multiLine.toggle, &QAbstractButton::toggled, this,
            [m](bool on) { m->setMultiLineLinkNames(on); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section("launcher.settings.link.title", fontSize,
                              {c_.iconSize.row, c_.textColor.row, c_.backgroundColor.row, c_.opacity.row,
                               c_.thumbnails.row, c_.multiLine.row}));
    connect(&model_, &LauncherSettingModel::changed, this, &LauncherLinkSection::refresh);
    refresh();
}

void LauncherLinkSection::refresh() {
    const auto& s = model_.state();
    c_.iconSize.slider->setValue(s.linkIconSize);
    c_.iconSize.label->setText(format("launcher.settings.link.icon_size", wholeNumber(s.linkIconSize)));
    c_.textColor.show(s.autoTextColor, s.textColor);
    c_.backgroundColor.show(s.autoLinkBackgroundColor, s.linkBackgroundColor);
    c_.opacity.slider->setValue(s.linkOpacity);
    c_.opacity.label->setText(
        format("launcher.settings.link.backgound_transparency", roundedPercent(s.linkOpacity)));
    const QSignalBlocker blockThumbnails(c_.thumbnails.toggle);
    c_.thumbnails.toggle->setChecked(s.showThumbnails);
    const QSignalBlocker blockMultiLine(c_.multiLine.toggle);
    c_.multiLine.toggle->setChecked(s.multiLineLinkNames);
}

} // namespace vl
