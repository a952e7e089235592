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
    double phase = 0;                    // the moving gradient's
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

// The moving gradient's frame without a picture, drawn anew at each step of its phase. What does
// not move is worked out once per look: where each row starts in one strip of the gradient's
// colours (along the diagonal each row is the row above, shifted), the texture's pixels and the
// clear band's strength per row. A step draws that strip at its phase and copies every row out of
// it, about one pass over the screen's pixels. It draws what focusFrame draws for the same recipe
// without a picture, to within a level or two of each channel, for every colour: the static
// gradient lies along the same diagonal, and a solid fill is one colour on every row.
class FocusMovingFrame {
public:
    // For the look and size of `recipe`, at any phase. What `earlier` worked out and still
    // holds (the grain's picture) is taken over rather than drawn again.
    explicit FocusMovingFrame(const FocusFrameRecipe& recipe, const FocusMovingFrame* earlier = nullptr);
    // Draws what `recipe` asks for at any phase.
    bool drawsFor(const FocusFrameRecipe& recipe) const;
    // The frame at `phase`, drawn into the pixels of `frame` when it already has the size and no
    // other image shares them.
    void draw(double phase, QImage& frame) const;
    // The same straight into `pixels` (a window's, say), which must have the frame's size and
    // format: false, with nothing drawn, where they do not.
    bool drawInto(double phase, QImage& pixels) const;

private:
    struct TexturePixel {
        int x; // the first column it falls on
        QRgb colour;
    };
    // Each row: the strip from its shift on, with the texture laid over it (in `textured`, a
    // row's room), scaled by the band.
    void drawRow(const QRgb* strip, int y, QRgb* row, QRgb* textured) const;

    FocusFrameRecipe recipe_;
    std::vector<int> rowShift_;
    std::vector<int> rowBand_; // the clear band's alpha on each row, 255 below it
    // The dot tile's pixels that show, by their row within the tile (empty without dots).
    std::vector<std::vector<TexturePixel>> dotRows_;
    QImage grain_;
};

// `frame` laid into `pixels` with each of its pixels as a square `factor` pixels wide, as a
// painter scaling it by that whole factor without smoothing lays it. False, with nothing drawn,
// where `pixels` is not `frame`'s size times `factor`, in its format.
bool enlargeInto(const QImage& frame, int factor, QImage& pixels);

// A small, textureless draft of the plain dim, for the moment before a view's first frame is in.
QImage focusFrameDraft(const FocusFrameRecipe& recipe);

// Screen-sized frames drawn on the interface thread since the start (tests expect none).
int focusFramesDrawnOnInterfaceThread();

} // namespace vl
