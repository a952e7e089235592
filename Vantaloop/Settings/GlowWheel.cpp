#include "Settings/GlowWheel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vl {

namespace {
// Angle steps of the tables: a step of one degree changes no colour of the wheel by even one
// level of 255.
constexpr int turnSteps = 360;
// Radius rows every half pixel: the soft edge changes by up to four levels per pixel outwards.
constexpr int rowsPerPixel = 2;
// The glow is the wheel laid 13 times at this opacity, each layer a little smaller than the
// last: strong inside, fading out across the edge.
constexpr int layers = 13;
constexpr double layerOpacity = 2.2 / layers;

struct Premultiplied {
    double a, r, g, b;
};

Premultiplied premultiplied(const QColor& colour, double opacity) {
    const double a = colour.alphaF() * opacity;
    return {a, colour.redF() * a, colour.greenF() * a, colour.blueF() * a};
}
} // namespace

QRgb GlowWheel::colourAt(double distance, double degrees, double innerRadius, double outerRadius,
                         const QColor& accent) {
    // The wheel's colours round the turn (0 and 1 at the right), blended premultiplied.
    const std::array<Premultiplied, 5> stops{premultiplied(accent, 0.4), premultiplied(accent, 0.2),
                                             premultiplied(QColor(160, 80, 220), 77 / 255.0),
                                             premultiplied(accent, 0.2), premultiplied(accent, 0.4)};
    double position = std::fmod(degrees / 360.0, 1.0);
    if (position < 0) position += 1;
    const double scaled = position * 4;
    const int stop = std::min(int(scaled), 3);
    const double weight = scaled - stop;
    const Premultiplied& from = stops[size_t(stop)];
    const Premultiplied& to = stops[size_t(stop) + 1];
    const Premultiplied colour{from.a + (to.a - from.a) * weight, from.r + (to.r - from.r) * weight,
                               from.g + (to.g - from.g) * weight, from.b + (to.b - from.b) * weight};
    // How many layers reach this far, counted smoothly across the edge.
    const double reaching =
        std::clamp(layers * (outerRadius - distance) / (outerRadius - innerRadius), 0.0, double(layers));
    // Layers of the same colour laid over each other: the colour stays, its cover grows.
    const double layerAlpha = colour.a * layerOpacity;
    if (layerAlpha <= 0 || reaching <= 0) return 0;
    const double alpha = 1 - std::pow(1 - layerAlpha, reaching);
    const double perAlpha = alpha / colour.a; // unpremultiplied colour times the cover
    const auto level = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return qRgba(level(colour.r * perAlpha), level(colour.g * perAlpha), level(colour.b * perAlpha),
                 level(alpha));
}

GlowWheel::GlowWheel(int logicalSide, qreal pixelRatio, double innerRadius, double outerRadius,
                     const QColor& accent) {
    // Worked out in device pixels.
    const int side = int(std::lround(logicalSide * pixelRatio));
    innerRadius *= pixelRatio;
    outerRadius *= pixelRatio;
    const double centre = side / 2.0;
    const int rows = int(std::ceil(outerRadius * rowsPerPixel)) + 1;
    constexpr size_t rowLength = 2 * turnSteps;
    polar_.resize(size_t(rows) * rowLength);
    for (int row = 0; row < rows; ++row)
        for (int step = 0; step < turnSteps; ++step) {
            const QRgb colour = colourAt(double(row) / rowsPerPixel, 360.0 * step / turnSteps, innerRadius,
                                         outerRadius, accent);
            polar_[size_t(row) * rowLength + size_t(step)] = colour;
            polar_[size_t(row) * rowLength + size_t(step + turnSteps)] = colour;
        }
    // Where each pixel inside the glow reads from: its radius row and its angle.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Screen y runs down; angles count counter-clockwise as seen.
            const double dx = x + 0.5 - centre, dy = centre - (y + 0.5);
            const int row = int(std::lround(std::hypot(dx, dy) * rowsPerPixel));
            if (row >= rows) continue;
            double theta = std::atan2(dy, dx);
            if (theta < 0) theta += 2 * M_PI;
            const int step = int(std::lround(theta / (2 * M_PI) * turnSteps)) % turnSteps;
            pixelOf_.push_back(std::uint32_t(y * side + x));
            readOf_.push_back(std::uint32_t(size_t(row) * rowLength + size_t(step)));
        }
    frame_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(pixelRatio);
    frame_.fill(Qt::transparent);
}

const QImage& GlowWheel::turned(double degrees) {
    // Turned clockwise: each pixel shows what lay that far counter-clockwise of it.
    int turn = int(std::lround(degrees / 360.0 * turnSteps)) % turnSteps;
    if (turn < 0) turn += turnSteps;
    auto* out = reinterpret_cast<QRgb*>(frame_.bits());
    const QRgb* from = polar_.data() + turn;
    const size_t pixels = pixelOf_.size();
    for (size_t i = 0; i < pixels; ++i)
        out[pixelOf_[i]] = from[readOf_[i]];
    return frame_;
}

} // namespace vl
