/*
 * Finds text and backdrop colours that can be told apart well enough to read. `resolve` flattens
 * the background and an optional picture into one colour, picks white or black text, and searches
 * for the weakest scrim that makes it readable; `applied` copies that result into a theme.
 * `readableOn` instead adjusts a single text colour to a given backdrop. Contrast is the WCAG
 * ratio, from 1 for equal colours to 21 for black on white.
 */
#include "Launcher/Appearance/LauncherLegibility.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vl::legibility {

namespace {

// Aimed a little above the minimum: colours are painted in 8 bits a channel.
constexpr double kTarget = kMinimumContrast + 0.1;

// Undoes the sRGB curve, because the luminance weights apply to linear light: 0.5 becomes about
// 0.214.
double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor opaque(const QColor& colour) {
    QColor c = colour.toRgb();
    c.setAlphaF(1);
    return c;
}

// The least contrast `text` has on any of the surfaces.
double leastContrast(const QColor& text, const std::vector<QColor>& surfaces) {
    double least = 21;
    for (const QColor& surface : surfaces)
        least = std::min(least, contrastRatio(text, surface));
    return least;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor& under, const QColor& over, double opacity) {
    // The two opacities multiply: 0.5 with an alpha of 0.5 moves a quarter of the way. The alpha
    // of `under` is ignored and the result is opaque.
    const double t = std::clamp(opacity, 0.0, 1.0) * over.alphaF();
    const QColor u = under.toRgb(), o = over.toRgb();
    return QColor::fromRgbF(float(u.redF() + (o.redF() - u.redF()) * t),
                            float(u.greenF() + (o.greenF() - u.greenF()) * t),
                            float(u.blueF() + (o.blueF() - u.blueF()) * t));
}

QColor readableOn(const QColor& text, double opacity, const QColor& backdrop) {
    const QColor under = opaque(backdrop);
    QColor shown = blend(under, opaque(text), opacity);
    if (contrastRatio(shown, under) >= kTarget) return shown;
    // More opaque, in small steps, as far as it takes.
    for (double o = std::clamp(opacity, 0.0, 1.0); o <= 1.0; o += 0.02) {
        shown = blend(under, opaque(text), o);
        if (contrastRatio(shown, under) >= kTarget) return shown;
    }
    // The steps can miss full opacity: from 0.85 the last one is 0.99. So the opaque colour is
    // tried by itself.
    const QColor text1 = opaque(text);
    if (contrastRatio(text1, under) >= kTarget) return text1;
    // The two ratios multiply to 21, so the better one is at least about 4.58.
    return contrastRatio(Qt::black, under) >= contrastRatio(Qt::white, under) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

Legibility resolve(const LauncherTheme& theme, const Layers& layers) {
    QColor backdrop =
        blend(opaque(layers.base), opaque(theme.backgroundColor), theme.drawnBackgroundOpacity());
    if (layers.picture.isValid()) backdrop = blend(backdrop, opaque(layers.picture), layers.pictureOpacity);

    Legibility result;
    const bool white = contrastRatio(Qt::white, backdrop) >= contrastRatio(Qt::black, backdrop);
    result.text = white ? QColor(Qt::white) : QColor(Qt::black);
    // The scrim is the opposite of the text, so a stronger scrim never lowers the contrast; the
    // search below relies on that.
    result.scrim = white ? QColor(Qt::black) : QColor(Qt::white);
    // Panel titles lie on their own background, laid over this one.
    const QColor panelFill = layers.autoPanelBackground ? result.text : opaque(theme.panelBackgroundColor);
    auto surfaces = [&](const QColor& under) {
        return std::vector<QColor>{under, blend(under, panelFill, theme.panelBackgroundOpacity)};
    };
    auto backdropAt = [&](double scrim) { return blend(backdrop, result.scrim, scrim); };
    // The least scrim that makes every surface readable; when no scrim does (a title background
    // nearly as opaque as its text), the one that makes the plain background readable.
    const bool titlesReachable = leastContrast(result.text, surfaces(backdropAt(1))) >= kTarget;
    auto enough = [&](double scrim) {
        const QColor under = backdropAt(scrim);
        return titlesReachable ? leastContrast(result.text, surfaces(under)) >= kTarget
                               : contrastRatio(result.text, under) >= kTarget;
    };
    double low = 0, high = 1;
    if (enough(0)) {
        high = 0;
    } else {
        // Halves the range 20 times, to about a millionth. `high` stays on the side that passes,
        // which is why it is the one returned.
        for (int i = 0; i < 20; ++i) {
            const double mid = (low + high) / 2;
            (enough(mid) ? high : low) = mid;
        }
    }
    result.scrimOpacity = high;
    result.backdrop = backdropAt(high);
    return result;
}

// Works on its own copy of the theme. Colours not marked automatic stay as set, while
// `labelBackdrop` is replaced in every case; `legibility` should come from `resolve` with the same
// layers.
LauncherTheme applied(LauncherTheme theme, const Layers& layers, const Legibility& legibility) {
    if (layers.autoLinkText) theme.linkTextColor = legibility.text;
    if (layers.autoLinkBackground) theme.linkBackgroundColor = legibility.text;
    if (layers.autoPanelText) theme.panelTextColor = legibility.text;
    if (layers.autoPanelBackground) theme.panelBackgroundColor = legibility.text;
    theme.labelBackdrop = legibility.backdrop;
    return theme;
}

} // namespace vl::legibility
