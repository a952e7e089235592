#pragma once

#include "Platform/WindowSystem.h"

#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>

#include <optional>
#include <vector>

namespace vl {

// The clear band under the top edge: the top 28 points are clear, the overlay fades in down to
// the distance (a percentage of the height) below them and is full from there on.
struct ComputedValues {
    static constexpr double menuBarHeight = 28.0;

    double transitionDistancePixels = 0;
    double menuBarRatio = 0;
    double transitionEndRatio = 1;

    // A height of 0 or less gives a band that never shows (both ratios 0, full overlay).
    ComputedValues(double screenHeight, double distancePercent);
};

// Where the compositor is asked to blur behind an overlay of that size: where the overlay shows
// fully, that is below the clear band when it is on (the band itself stays sharp).
QRect behindBlurArea(QSize size, bool topTransparent, double distancePercent);

// An opacity or blur setting kept within 0 to 1; a value that is no number at all (NaN, stored by
// hand) counts as 0, as a value below the range does.
double clampUnit(double value);

// The gradients' opacity range around the opacity setting (±0.1), never below 0 or above 1.
struct OpacityRange {
    double lower = 0;
    double upper = 0;
};
OpacityRange gradientOpacityRange(double opacity);

// Alpha of colour i of n at a phase of the moving gradient: the colours swing between the ends
// of the range, each a fixed step of π / n behind the one before.
double dynamicGradientAlpha(const OpacityRange& range, double phase, int index, int count);

// How long each fade of the overlay lasts, from the animation settings; `compositor` false means
// windows cannot fade and everything switches at once.
struct FadeTiming {
    bool animation = true;
    double duration = 0.4;
    bool compositor = true;

    // Fading the first overlay in, and the last one out: the duration, 0.15 s without animation.
    double showHide() const;
    // The cross-fade from the current to the next overlay; 0 switches at once.
    double crossfade() const;
    // A released overlay's fade-out while `fadingCount` (this one included) are fading: 4 d for a
    // lone fade after a cross-fade, d for a lone quick one, 2 d whenever others still fade.
    double fadeOut(int fadingCount, bool slow) const;
};

// The screen that holds most of the window (the first one on a tie or without any overlap);
// nothing without screens.
std::optional<ScreenRect> screenForWindow(const std::vector<ScreenRect>& screens, const QRectF& bounds);

// Where the screen shows live pixels rather than the still of a shown overlay: the hole cut for
// the window the overlay stands behind, and every window at or in front of that window
// (`frontToBack` up to it; only the first window when it is gone from the list).
QRegion liveRegion(const QRectF& hole, const std::vector<QRectF>& frontToBack,
                   std::optional<std::size_t> aboveIndex);

// The window an overlay behind `front` stands directly below: the front window itself, or, where
// panels (docks) stand right behind it, in front of every other application window, the backmost
// of them, so the overlay never dims a panel (our own windows can be kept above the panels).
WindowNumber stackingAnchor(const std::vector<WindowInfo>& frontToBack, WindowNumber front);

// The part of an overlay covering `screen` (global pixels) that stays opaque: everything but
// the hole, in the window's own coordinates.
QRegion overlayMask(const QRectF& screen, const QRectF& hole);

} // namespace vl
