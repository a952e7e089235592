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

void paintLayers(QPainter& painter, const FocusFrameRecipe& recipe, bool texture) {
    const QSize& size = recipe.size;
    const FocusLook& look = recipe.look;
    const QRect area(QPoint(0, 0), size);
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
        // With layers only the still base is drawn here: every colour at the range's lower end.
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i].setAlphaF(float(
                recipe.layered ? range.lower
                               : dynamicGradientAlpha(range, recipe.phase, int(i), int(colors.size()))));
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
        // One dot on a tile, repeated: the centres fall on the multiples of the spacing.
        const int spacing = int(dotSpacing);
        QImage tile(spacing, spacing, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        {
            QPainter tilePainter(&tile);
            tilePainter.setRenderHint(QPainter::Antialiasing);
            tilePainter.setPen(Qt::NoPen);
            tilePainter.setBrush(recipe.dot);
            const double half = dotSize / 2;
            tilePainter.drawEllipse(QRectF(spacing / 2.0 - half, spacing / 2.0 - half, dotSize, dotSize));
        }
        painter.setBrushOrigin(-spacing / 2, -spacing / 2);
        painter.fillRect(area, QBrush(tile));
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
    paintLayers(painter, sized, true);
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
    paintLayers(painter, sized, false);
    cutClearBand(painter, recipe.look, full);
    return draft;
}

int focusFramesDrawnOnInterfaceThread() {
    return interfaceThreadFrames.load();
}

} // namespace vl
