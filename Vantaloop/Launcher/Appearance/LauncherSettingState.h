#pragma once

#include "Launcher/Data/LauncherTypes.h"

#include <QColor>

namespace vl {

// What the launcher settings page shows: one value per launcher setting, read from the store.
// The colours that follow an automatic flag hold what is stored (or its contrast fallback), not
// the colour the theme resolves.
struct LauncherSettingState {
    bool launcher = true;
    double textSize = 12;
    TabKeyType tabKey = TabKeyType::bidirectional;
    SearchScope searchScope = SearchScope::allApps;
    QColor backgroundColor = Qt::black;
    double backgroundColorOpacity = 0;
    double backgroundBlur = 0;
    double imageOpacity = 0;
    double imageBlur = 0;
    QColor textColor = Qt::white;
    bool autoTextColor = true;
    QColor linkBackgroundColor = Qt::white;
    bool autoLinkBackgroundColor = true;
    double linkOpacity = 0.2;
    QColor panelColor = Qt::white;
    bool autoPanelColor = true;
    double panelColorOpacity = 0;
    double panelWidth = 230;
    bool titleBackgroundStretch = false;
    bool titleTextBold = false;
    double linkIconSize = 100;
    bool showThumbnails = true;
    bool multiLineLinkNames = true;
    QColor panelTextColor = Qt::white;
    bool autoPanelTextColor = true;
    QColor lastBackgroundColor = Qt::black;
    double lastBackgroundColorOpacity = 0;

    static LauncherSettingState read();
};

// Colours compare as they are stored: by their "r,g,b" text.
bool sameStoredColor(const QColor& a, const QColor& b);

} // namespace vl
