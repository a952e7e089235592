/*
 * Builds the settings card for links and keeps its rows in step with a LauncherSettingModel. An
 * edit travels from a control to a model setter; the model then emits changed, and refresh copies
 * the state back into the rows. The section stores no setting itself and holds the model by
 * reference, so the model has to outlive it.
 */
#include "Launcher/Appearance/LauncherLinkSection.h"

#include "Launcher/Appearance/LauncherSettingModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vl {

using namespace launchersettings;

LauncherLinkSection::LauncherLinkSection(LauncherSettingModel& model, qreal fontSize, QWidget* parent)
    : QWidget(parent), model_(model) {
    const auto& s = model.state();
    // After the current value come the lower bound, upper bound and step: 40 to 150 in steps of 5.
    c_.iconSize = sliderRow(s.linkIconSize, 40, 150, 5, &wholeNumber, fontSize, 5);
    c_.textColor = colorRow("launcher.settings.link.text_color", s.autoTextColor, s.textColor, fontSize);
    c_.backgroundColor = colorRow("launcher.settings.link.background_color", s.autoLinkBackgroundColor,
                                  s.linkBackgroundColor, fontSize);
    c_.opacity = sliderRow(s.linkOpacity, 0, 1, 0.01, &CustomSlider::percentFormatter, fontSize, 10);
    c_.thumbnails = toggleRow("launcher.settings.link.thumbnails", s.showThumbnails, fontSize);
    c_.multiLine = toggleRow("launcher.settings.link.multi_line", s.multiLineLinkNames, fontSize);

    // The lambdas hold the model, while `this` is only the connections' context, so they end with
    // the section.
    LauncherSettingModel* m = &model_;
    c_.iconSize.onWritten(this, [m](double v) { m->setLinkIconSize(v); });
    c_.textColor.onChanged(
        this, [m](bool on) { m->setAutoTextColor(on); }, [m](const QColor& c) { m->setTextColor(c); });
    c_.backgroundColor.onChanged(
        this, [m](bool on) { m->setAutoLinkBackgroundColor(on); },
        [m](const QColor& c) { m->setLinkBackgroundColor(c); });
    c_.opacity.onWritten(this, [m](double v) { m->setLinkOpacity(v); });
    c_.thumbnails.onToggled(this, [m](bool on) { m->setShowThumbnails(on); });
    c_.multiLine.onToggled(this, [m](bool on) { m->setMultiLineLinkNames(on); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section("launcher.settings.link.title", fontSize,
                              {c_.iconSize.row, c_.textColor.row, c_.backgroundColor.row, c_.opacity.row,
                               c_.thumbnails.row, c_.multiLine.row}));
    connect(&model_, &LauncherSettingModel::changed, this, &LauncherLinkSection::refresh);
    // sliderRow leaves its label empty, so this first call gives both sliders their text.
    refresh();
}

// Also runs for changes made elsewhere: saving a background colour rewrites the two link colours
// while they are automatic.
void LauncherLinkSection::refresh() {
    const auto& s = model_.state();
    c_.iconSize.show(s.linkIconSize, format("launcher.settings.link.icon_size", wholeNumber(s.linkIconSize)));
    c_.textColor.show(s.autoTextColor, s.textColor);
    c_.backgroundColor.show(s.autoLinkBackgroundColor, s.linkBackgroundColor);
    // The opacity is a fraction, shown as a whole percentage: 0.35 becomes 35.
    c_.opacity.show(s.linkOpacity,
                    format("launcher.settings.link.backgound_transparency", roundedPercent(s.linkOpacity)));
    c_.thumbnails.show(s.showThumbnails);
    c_.multiLine.show(s.multiLineLinkNames);
}

} // namespace vl
