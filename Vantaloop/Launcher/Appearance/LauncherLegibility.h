#pragma once

#include "Launcher/Appearance/LauncherTheme.h"

#include <QColor>

namespace vl::legibility {

// Texts must stand out from what they are drawn on at least this much (relative luminance).
inline constexpr double kMinimumContrast = 4.5;

double contrastRatio(const QColor& a, const QColor& b);
// `over` drawn at `opacity` on the opaque `under`, as one opaque colour.
QColor blend(const QColor& under, const QColor& over, double opacity);
// `text` drawn at `opacity` on `backdrop`, made as much more opaque as it takes to reach the
// minimum contrast (the contrasting black or white when even the opaque colour does not).
// The opaque colour as it then shows.
QColor readableOn(const QColor& text, double opacity, const QColor& backdrop);

// What the launcher's background is made of, bottom to top, besides the theme's colour layer.
struct Layers {
    QColor base;    // what the window is painted on: the window colour of the light or dark look
    QColor picture; // the background picture's mean colour; invalid when none is drawn
    double pictureOpacity = 0;
    // Which of the four colours follow the background (the "automatic" settings).
    bool autoLinkText = true, autoLinkBackground = true, autoPanelText = true, autoPanelBackground = true;
};

// How the launcher keeps its texts readable on its background.
struct Legibility {
    QColor text;             // the automatic colour of texts: black or white
    QColor scrim;            // laid over the background, the opposite of `text`
    double scrimOpacity = 0; // as little as it takes for texts to reach the minimum contrast
    QColor backdrop;         // the background as it then shows, one opaque colour
};

// The automatic colours follow the background as drawn (its colour at its opacity over the
// base, and the picture), not the chosen colour alone: at a low opacity the base shows through.
// Where neither black nor white stands out enough (a mid-grey, a panel title's own background
// on it), a scrim of the opposite colour darkens or lightens the background as far as needed.
Legibility resolve(const LauncherTheme& theme, const Layers& layers);
// The theme with the automatic colours set to `legibility.text` and the backdrop noted.
LauncherTheme applied(LauncherTheme theme, const Layers& layers, const Legibility& legibility);

} // namespace vl::legibility
