#pragma once

#include <QColor>

namespace vl {

// The launcher's appearance resolved from its settings: what the launcher window, the browser
// windows and the switcher panel draw with. A plain value; copies are independent.
struct LauncherTheme {
    double textSize = 12;
    QColor linkTextColor = Qt::white;
    QColor linkBackgroundColor = Qt::white;
    double linkBackgroundOpacity = 0.2;
    double linkIconSize = 100;
    QColor panelTextColor = Qt::white;
    QColor panelBackgroundColor = Qt::white;
    double panelBackgroundOpacity = 0; // 0...0.8
    double panelWidth = 0;
    bool panelStretch = false;
    bool panelTextBold = false;
    QColor backgroundColor = Qt::black;
    double backgroundColorOpacity = -10; // as stored minus 10, not clamped
    double backgroundBlur = -10;         // as stored minus 10, not clamped
    // The launcher's background as its texts see it, one opaque colour; invalid where unknown
    // (set by the launcher window, which knows what it paints; see LauncherLegibility).
    QColor labelBackdrop;

    // Built from the settings store now; no side effects.
    static LauncherTheme fromDefaults();

    // What is drawn: the stored values kept within 0...1 (a never-set key reads -10).
    double drawnBackgroundOpacity() const;
    double drawnBackgroundBlur() const;
};

// The background picture's opacity (0...1) and blur radius (0...50) as drawn, from the offset
// keys "launcherBackgroundImageOpacity" and "launcherBackgroundImageBlur".
double drawnBackgroundImageOpacity();
double drawnBackgroundImageBlur();

// Offset numbers: these settings are stored as value + 10 so that 0 means never set.
constexpr double kLauncherSettingOffset = 10;
double readOffsetSetting(const QString& key);
void writeOffsetSetting(const QString& key, double value);

} // namespace vl
