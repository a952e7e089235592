#pragma once

#include "Launcher/Appearance/LauncherSettingRows.h"

#include <QWidget>

namespace vl {

class LauncherSettingModel;

// The link card of the launcher settings: icon size, name and tile colours (automatic or
// custom), the tile background's transparency, thumbnails and multi-line names.
class LauncherLinkSection final : public QWidget {
    Q_OBJECT
public:
    LauncherLinkSection(LauncherSettingModel& model, qreal fontSize, QWidget* parent = nullptr);

    struct Controls {
        launchersettings::SliderRow iconSize;
        launchersettings::ColorRow textColor;
        launchersettings::ColorRow backgroundColor;
        launchersettings::SliderRow opacity;
        launchersettings::ToggleRow thumbnails;
        launchersettings::ToggleRow multiLine;
    };
    const Controls& controls() const { return c_; }

private:
    void refresh();

    LauncherSettingModel& model_;
    Controls c_;
};

} // namespace vl
