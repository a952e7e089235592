#pragma once

#include "Launcher/Appearance/LauncherSettingRows.h"

#include <QWidget>

namespace vl {

class LauncherSettingModel;

// The panel card of the launcher settings: default panel width, title text and background
// colours (automatic or custom), the background's transparency, stretched and bold titles.
class LauncherPanelSection final : public QWidget {
    Q_OBJECT
public:
    LauncherPanelSection(LauncherSettingModel& model, qreal fontSize, QWidget* parent = nullptr);

    struct Controls {
        launchersettings::SliderRow width;
        launchersettings::ColorRow textColor;
        launchersettings::ColorRow backgroundColor;
        launchersettings::SliderRow opacity;
        launchersettings::ToggleRow stretch;
        launchersettings::ToggleRow bold;
    };
    const Controls& controls() const { return c_; }

private:
    void refresh();

    LauncherSettingModel& model_;
    Controls c_;
};

} // namespace vl
