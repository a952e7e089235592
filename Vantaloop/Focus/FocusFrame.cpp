#include "Focus/FocusFrame.h"

#include "Base/MainQueue.h"
#include "Components/GrainGradient.h"
#include "Focus/Focus.h"
#include "Focus/FocusOverlayMath.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vl {

namespace {

constexpr double dotSpacing = 20;
constexpr double dotSize = 2;
constexpr float grainIntensity = 0.33f;
// The draft is drawn at this fraction of the screen's size and shown stretched.
constexpr int draftShrink = 8;

std::atomic<int> interfaceThreadFrames{0};

QLinearGradient diagonal(const QSize& size, const std::vector<QColor>& colors) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    const int n = int(colors.size());
    for (int i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : double(i) / (n - 1), colors[std::size_t(i)]);
    return gradient;
}

// One dot on a tile, repeated from half a tile up and left: the centres fall on the multiples of
// the spacing.
constexpr int dotTileSpacing = int(dotSpacing);
QImage dotTile(const QColor& colour) {
    QImage tile(dotTileSpacing, dotTileSpacing, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const double half = dotSize / 2;
        painter.drawEllipse(
            QRectF(dotTileSpacing / 2.0 - half, dotTileSpacing / 2.0 - half, dotSize, dotSize));
    }
    return tile;
}

// The blur's tint, the colour and, when asked, the texture, over `area` of a screen of the
// recipe's size (the gradient runs along that screen's diagonal wherever `area` lies).
void paintLayers(QPainter& painter, const FocusFrameRecipe& recipe, bool texture, const QRect& area) {
    const QSize& size = recipe.size;
    const FocusLook& look = recipe.look;
    // Blur: the material's tint; the blurred picture, when there is one, lies under it.
    if (look.blur > 0) painter.fillRect(area, recipe.blurTint);
    // Colour.
    const OpacityRange range = gradientOpacityRange(look.opacity);
    std::vector<QColor> colors = focusPalette();
    switch (look.color) {
    case FocusColor::staticGradient:
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i].setAlphaF(
                float(i < recipe.staticOpacities.size() ? recipe.staticOpacities[i] : range.lower));
        painter.fillRect(area, diagonal(size, colors));
        break;
    case FocusColor::dynamicGradient:
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i].setAlphaF(float(dynamicGradientAlpha(range, recipe.phase, int(i), int(colors.size()))));
        painter.fillRect(area, diagonal(size, colors));
        break;
    case FocusColor::solid:
        painter.fillRect(area, QColor::fromRgbF(0, 0, 0, float(clampUnit(look.opacity))));
        break;
    }
    if (!texture) return;
    if (look.style == FocusStyle::grain) {
        painter.fillRect(area, QBrush(grainGradientImage(size, grainIntensity)));
    } else if (look.style == FocusStyle::dot) {
        painter.setBrushOrigin(-dotTileSpacing / 2, -dotTileSpacing / 2);
        painter.fillRect(area, QBrush(dotTile(recipe.dot)));
        painter.setBrushOrigin(0, 0);
    }
}

// With the clear band on, what is drawn fades out towards the top edge.
void cutClearBand(QPainter& painter, const FocusLook& look, const QSize& size) {
    if (!look.topTransparent) return;
    const ComputedValues band(size.height(), look.topTransparentDistance);
    QLinearGradient mask(QPointF(0, 0), QPointF(0, size.height()));
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(band.menuBarRatio, Qt::transparent);
    mask.setColorAt(std::max(band.menuBarRatio, band.transitionEndRatio), Qt::white);
    mask.setColorAt(1, Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRect(QPoint(0, 0), size), mask);
}

QSize frameSize(const FocusFrameRecipe& recipe) {
    return recipe.size.isEmpty() ? QSize(1, 1) : recipe.size;
}

void countFrame() {
    if (MainQueue::isMainThread()) ++interfaceThreadFrames;
}

} // namespace

FocusLook FocusLook::read() {
    FocusLook look;
    look.style = Focus::style();
    look.color = Focus::color();
    // The gradients' range reaches past the setting on both sides, so opacity is kept as stored.
    look.opacity = std::isnan(Focus::opacity()) ? 0.0 : Focus::opacity();
    look.blur = clampUnit(Focus::blur());
    look.topTransparent = Focus::topTransparent();
    look.topTransparentDistance = Focus::topTransparentDistance();
    return look;
}

const std::vector<QColor>& focusPalette() {
    static const std::vector<QColor> colors{QColor(175, 82, 222), QColor(0, 122, 255), QColor(255, 45, 85)};
    return colors;
}

QImage focusLayers(const FocusFrameRecipe& recipe) {
    FocusFrameRecipe sized = recipe;
    sized.size = frameSize(recipe);
    QImage layers(sized.size, QImage::Format_ARGB32_Premultiplied);
    layers.fill(Qt::transparent);
    QPainter painter(&layers);
    paintLayers(painter, sized, true, layers.rect());
    return layers;
}

QImage focusFrame(const FocusFrameRecipe& recipe, const QImage& layers, const QImage& still,
                  const QImage& blurred) {
    countFrame();
    const QSize size = frameSize(recipe);
    QImage over(size, QImage::Format_ARGB32_Premultiplied);
    over.fill(Qt::transparent);
    {
        QPainter painter(&over);
        if (recipe.look.blur > 0 && !still.isNull() && !blurred.isNull()) {
            painter.setOpacity(std::min(1.0, recipe.look.blur));
            painter.drawImage(over.rect(), blurred);
            painter.setOpacity(1.0);
        }
        painter.drawImage(0, 0, layers);
        cutClearBand(painter, recipe.look, size);
    }
    if (still.isNull()) return over;
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    painter.drawImage(frame.rect(), still);
    painter.drawImage(0, 0, over);
    return frame;
}

QImage focusFrameDraft(const FocusFrameRecipe& recipe) {
    const QSize full = frameSize(recipe);
    const QSize small((full.width() + draftShrink - 1) / draftShrink,
                      (full.height() + draftShrink - 1) / draftShrink);
    QImage draft(small, QImage::Format_ARGB32_Premultiplied);
    draft.fill(Qt::transparent);
    QPainter painter(&draft);
    // Drawn in the screen's coordinates, so the gradients and the band fall where they will.
    painter.scale(1.0 / draftShrink, 1.0 / draftShrink);
    FocusFrameRecipe sized = recipe;
    sized.size = full;
    paintLayers(painter, sized, false, QRect(QPoint(0, 0), full));
    cutClearBand(painter, recipe.look, full);
    return draft;
}

namespace {

// The raster engine's premultiplied scaling of a pixel by an alpha, so a step lays the texture
// and the band as a painter would.
inline QRgb byteMul(QRgb pixel, uint alpha) {
    quint32 t = (pixel & 0xff00ff) * alpha;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 x = ((pixel >> 8) & 0xff00ff) * alpha;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

#if defined(__SSE2__)
// byteMul on channels widened to 16 bits, each by the alpha in its own lane.
inline __m128i byteMul16(__m128i channels, __m128i alphas) {
    channels = _mm_mullo_epi16(channels, alphas);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(channels, _mm_srli_epi16(channels, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

// Every pixel of a row scaled by one alpha (255 copies it), four at a time where the processor
// allows. The rows go to memory past the cache: they are read next by the window system, not here.
void scaleRow(const QRgb* from, QRgb* to, int count, uint alpha) {
    int x = 0;
    const auto one = [&](int at) { to[at] = alpha == 255 ? from[at] : byteMul(from[at], alpha); };
#if defined(__SSE2__)
    for (; x < count && reinterpret_cast<quintptr>(to + x) % 16 != 0; ++x)
        one(x);
    const __m128i scale = _mm_set1_epi16(short(alpha));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= count; x += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        if (alpha != 255)
            pixels = _mm_packus_epi16(byteMul16(_mm_unpacklo_epi8(pixels, zero), scale),
                                      byteMul16(_mm_unpackhi_epi8(pixels, zero), scale));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), pixels);
    }
#endif
    for (; x < count; ++x)
        one(x);
}

// Premultiplied `over` laid onto `under`, pixel by pixel, as the raster engine lays one image
// over another: over + under × (255 - over's alpha).
void layOver(const QRgb* over, QRgb* under, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    // Each pixel's alpha in all four of its channels' lanes.
    const auto alphas = [](__m128i channels) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(channels, _MM_SHUFFLE(3, 3, 3, 3)),
                                   _MM_SHUFFLE(3, 3, 3, 3));
    };
    for (; x + 4 <= count; x += 4) {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + x));
        const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + x));
        const __m128i topLow = _mm_unpacklo_epi8(top, zero);
        const __m128i topHigh = _mm_unpackhi_epi8(top, zero);
        const __m128i low = byteMul16(_mm_unpacklo_epi8(bottom, zero), _mm_sub_epi16(full, alphas(topLow)));
        const __m128i high = byteMul16(_mm_unpackhi_epi8(bottom, zero), _mm_sub_epi16(full, alphas(topHigh)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(under + x),
                         _mm_add_epi8(top, _mm_packus_epi16(low, high)));
    }
#endif
    for (; x < count; ++x)
        under[x] = over[x] + byteMul(under[x], 255 - qAlpha(over[x]));
}

// The rows written past the cache are in memory before anyone reads them.
void finishRows() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

FocusMovingFrame::FocusMovingFrame(const FocusFrameRecipe& recipe, const FocusMovingFrame* earlier)
    : recipe_(recipe) {
    recipe_.size = frameSize(recipe);
    recipe_.phase = 0;
    const int width = recipe_.size.width();
    const int height = recipe_.size.height();
    // Along the diagonal from the top-left to the bottom-right corner, the gradient at (x, y) is
    // the one at (x + y h / w, 0).
    rowShift_.resize(std::size_t(height));
    for (int y = 0; y < height; ++y)
        rowShift_[std::size_t(y)] = int(std::lround(double(y) * height / width));
    // The band, cut from an opaque column as from the frame.
    QImage column(1, height, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::white);
    {
        QPainter painter(&column);
        cutClearBand(painter, recipe_.look, recipe_.size);
    }
    rowBand_.resize(std::size_t(height));
    for (int y = 0; y < height; ++y)
        rowBand_[std::size_t(y)] = qAlpha(reinterpret_cast<const QRgb*>(column.constScanLine(y))[0]);
    if (recipe_.look.style == FocusStyle::grain) {
        grain_ = earlier && earlier->grain_.size() == recipe_.size
                     ? earlier->grain_
                     : grainGradientImage(recipe_.size, grainIntensity);
    } else if (recipe_.look.style == FocusStyle::dot) {
        const QImage tile = dotTile(recipe_.dot);
        const int half = dotTileSpacing / 2;
        dotRows_.resize(std::size_t(dotTileSpacing));
        for (int ty = 0; ty < tile.height(); ++ty) {
            const auto* row = reinterpret_cast<const QRgb*>(tile.constScanLine(ty));
            for (int tx = 0; tx < tile.width(); ++tx)
                if (qAlpha(row[tx]) != 0)
                    dotRows_[std::size_t((ty - half + dotTileSpacing) % dotTileSpacing)].push_back(
                        {(tx - half + dotTileSpacing) % dotTileSpacing, row[tx]});
        }
    }
}

bool FocusMovingFrame::drawsFor(const FocusFrameRecipe& recipe) const {
    FocusFrameRecipe same = recipe;
    same.size = frameSize(recipe);
    same.phase = 0;
    return same == recipe_;
}

void FocusMovingFrame::draw(double phase, QImage& frame) const {
    if (!drawInto(phase, frame)) {
        frame = QImage(recipe_.size, QImage::Format_ARGB32_Premultiplied);
        drawInto(phase, frame);
    }
}

bool FocusMovingFrame::drawInto(double phase, QImage& frame) const {
    const QSize size = recipe_.size;
    if (frame.size() != size || frame.format() != QImage::Format_ARGB32_Premultiplied) return false;
    FocusFrameRecipe at = recipe_;
    at.phase = phase;
    QImage strip(size.width() + rowShift_.back() + 1, 1, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter painter(&strip);
        paintLayers(painter, at, false, strip.rect());
    }
    const auto* colours = reinterpret_cast<const QRgb*>(strip.constScanLine(0));
    uchar* const bits = frame.bits();
    const qsizetype stride = frame.bytesPerLine();
    // A textured row is put together here, in the cache, and then goes out in one pass: laying
    // the texture over pixels already sent to memory would read them back.
    std::vector<QRgb> textured(std::size_t(size.width()));
    for (int y = 0; y < size.height(); ++y)
        drawRow(colours, y, reinterpret_cast<QRgb*>(bits + y * stride), textured.data());
    finishRows();
    return true;
}

void FocusMovingFrame::drawRow(const QRgb* strip, int y, QRgb* row, QRgb* textured) const {
    const int width = recipe_.size.width();
    const uint band = uint(rowBand_[std::size_t(y)]);
    if (band == 0) {
        std::fill_n(row, width, QRgb(0));
        return;
    }
    const QRgb* from = strip + rowShift_[std::size_t(y)];
    if (!grain_.isNull()) {
        std::copy_n(from, width, textured);
        layOver(reinterpret_cast<const QRgb*>(grain_.constScanLine(y)), textured, width);
        from = textured;
    } else if (!dotRows_.empty() && !dotRows_[std::size_t(y % dotTileSpacing)].empty()) {
        std::copy_n(from, width, textured);
        for (const TexturePixel& dot : dotRows_[std::size_t(y % dotTileSpacing)]) {
            const uint keep = 255 - qAlpha(dot.colour);
            for (int x = dot.x; x < width; x += dotTileSpacing)
                textured[x] = dot.colour + byteMul(textured[x], keep);
        }
        from = textured;
    }
    scaleRow(from, row, width, band);
}

bool enlargeInto(const QImage& frame, int factor, QImage& pixels) {
    if (factor < 1 || frame.depth() != 32 || pixels.format() != frame.format() ||
        pixels.size() != frame.size() * factor)
        return false;
    const int width = pixels.width();
    const int sourceWidth = frame.width();
    std::vector<QRgb> row(static_cast<std::size_t>(width));
    uchar* const bits = pixels.bits();
    const qsizetype stride = pixels.bytesPerLine();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        QRgb* to = row.data();
        for (int x = 0; x < sourceWidth; ++x)
            to = std::fill_n(to, factor, from[x]);
        for (int i = 0; i < factor; ++i)
            scaleRow(row.data(), reinterpret_cast<QRgb*>(bits + (y * factor + i) * stride), width, 255);
    }
    finishRows();
    return true;
}

int focusFramesDrawnOnInterfaceThread() {
    return interfaceThreadFrames.load();
}

} // namespace vl
