#pragma once

#include "Focus/FocusTypes.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <vector>

namespace vl {

// The Focus settings that shape the overlay, read in one go.
struct FocusLook {
    FocusStyle style = FocusStyle::dot;
    FocusColor color = FocusColor::solid;
    double opacity = 0.1;
    double blur = 1.0;
    bool topTransparent = true;
    double topTransparentDistance = 60;

    static FocusLook read();
    bool operator==(const FocusLook&) const = default;
};

// Everything a frame of the overlay is drawn from, as plain values: frames are drawn on the
// still worker, never on the interface thread. Two recipes that draw the same are equal.
struct FocusFrameRecipe {
    QSize size;
    FocusLook look;
    QColor blurTint;
    QColor dot;                          // the dots' colour, from the theme
    std::vector<double> staticOpacities; // the static gradient's, one per palette colour
    double phase = 0;                    // the moving gradient's, when the view draws its motion
    bool layered = false;                // the moving gradient's motion is carried by layer windows
    bool operator==(const FocusFrameRecipe&) const = default;
};

// Purple, blue, pink: the palette of both gradients.
const std::vector<QColor>& focusPalette();

// What lies over the picture, before the clear band: the blur's tint, the colour and the texture.
// It does not depend on the picture, so a view keeps it while its look holds.
QImage focusLayers(const FocusFrameRecipe& recipe);

// The finished frame: the blurred picture under `layers` (from focusLayers), the clear band cut
// out of both, all over the sharp picture. A null `still` gives the plain dim; a null `blurred`
// leaves the blurred picture out.
QImage focusFrame(const FocusFrameRecipe& recipe, const QImage& layers, const QImage& still,
                  const QImage& blurred);

// A small, textureless draft of the plain dim, for the moment before a view's first frame is in.
QImage focusFrameDraft(const FocusFrameRecipe& recipe);

// Screen-sized frames drawn on the interface thread since the start (tests expect none).
int focusFramesDrawnOnInterfaceThread();

} // namespace vl
