#pragma once

#include "Base/NotificationCenter.h"
#include "Launcher/Appearance/LauncherSettingRows.h"

#include <QWidget>

class QLabel;

namespace vl {

class ColorPresetView;
class ColorWell;
class HexColorField;
class ImageSelectorView;
class LauncherSettingModel;

// The background card of the launcher settings: the colour (chooser, hexadecimal field and
// preset swatches), its transparency, the background picture with its transparency and blur,
// and the background blur.
class LauncherBackgoundSeciton final : public QWidget {
    Q_OBJECT
public:
    LauncherBackgoundSeciton(LauncherSettingModel& model, qreal fontSize, QWidget* parent = nullptr);

    struct Controls {
        ColorWell* color = nullptr;
        HexColorField* hex = nullptr;
        ColorPresetView* presets = nullptr;
        launchersettings::SliderRow opacity;
        ImageSelectorView* image = nullptr;
        QLabel* imageMessage = nullptr;
        launchersettings::SliderRow imageOpacity;
        launchersettings::SliderRow imageBlur;
        launchersettings::SliderRow blur;
        QLabel* blurNote = nullptr; // shown where the desktop cannot blur behind windows
    };
    const Controls& controls() const { return c_; }
    bool hasBackgroundImage() const { return hasBackgroundImage_; }

    // A colour chosen in the chooser or the swatches: ends hex editing and stores it.
    void chooseColor(const QColor& colour);
    // Return in the hex field.
    void submitHex(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void updateImageState();
    void showImageState(bool hasImage);

    LauncherSettingModel& model_;
    Controls c_;
    QColor shownColor_;
    bool hasBackgroundImage_ = false;
    Observation imageObservation_;
};

} // namespace vl
