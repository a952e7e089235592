#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace vl {

// The welcome page's glow: a colour wheel (a conical gradient from the accent colour round to
// violet and back) that fades out softly towards its edge, and can be drawn turned by any angle.
// Every pixel's colour is worked out in floating point and rounded once, so neither the wheel's
// colours nor its soft edge show bands; a turned frame is only looked up from tables.
class GlowWheel {
public:
    // A wheel in a square frame of `side` pixels drawn at `pixelRatio` device pixels each: full
    // strength out to `innerRadius`, fading to nothing at `outerRadius` (from the frame's centre).
    GlowWheel(int side, qreal pixelRatio, double innerRadius, double outerRadius, const QColor& accent);

    // The frame with the wheel turned clockwise by `degrees`; pixels beyond the glow stay clear.
    const QImage& turned(double degrees);

    // The wheel's colour (premultiplied) at a distance from the centre and an angle counted
    // counter-clockwise from the right, before any turn; distance and radii in one unit.
    static QRgb colourAt(double distance, double degrees, double innerRadius, double outerRadius,
                         const QColor& accent);

private:
    // Colours by radius row and angle step, each row twice over: a step plus a turn needs no wrap.
    std::vector<QRgb> polar_;
    std::vector<std::uint32_t> pixelOf_; // the frame's pixels that the glow reaches
    std::vector<std::uint32_t> readOf_;  // per pixel: its row and angle step in polar_, unturned
    QImage frame_;
};

} // namespace vl
