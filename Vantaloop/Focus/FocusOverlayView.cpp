#include "Focus/FocusOverlayView.h"

#include "Components/Backgrounds.h"
#include "Components/BehindWindowBlur.h"
#include "Components/GrainGradient.h"
#include "Components/KitStyle.h"
#include "Focus/Focus.h"
#include "Focus/FocusGradientLayers.h"
#include "Focus/FocusStill.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

constexpr double dotSpacing = 20;
constexpr double dotSize = 2;
constexpr double dotOpacity = 0.125;
constexpr float grainIntensity = 0.33f;

QLinearGradient diagonal(const QSize& size, const std::vector<QColor>& colors) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    const int n = int(colors.size());
    for (int i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : double(i) / (n - 1), colors[std::size_t(i)]);
    return gradient;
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

const std::vector<QColor>& FocusOverlayView::palette() {
    static const std::vector<QColor> colors{QColor(175, 82, 222), QColor(0, 122, 255), QColor(255, 45, 85)};
    return colors;
}

FocusOverlayView::FocusOverlayView(QSize screenSize, QWidget* parent)
    : QWidget(parent), screenSize_(screenSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(screenSize_);
    configObservation_ =
        NotificationCenter::shared().observe("FocusConfigChanged", [this](const QVariantMap&) {
            ++configVersion_;
            rebuild();
        });
    rebuild();
}

void FocusOverlayView::restart() {
    running_ = true;
    rebuild(true);
}

void FocusOverlayView::pause() {
    running_ = false;
    dynamicTimer_.reset();
}

void FocusOverlayView::rebuild(bool keepUnchanged) {
    const FocusLook before = look_;
    look_ = FocusLook::read();
    const OpacityRange range = gradientOpacityRange(look_.opacity);
    staticOpacities_.clear();
    for (std::size_t i = 0; i < palette().size(); ++i)
        staticOpacities_.push_back(range.lower + (range.upper - range.lower) *
                                                     QRandomGenerator::global()->generateDouble());
    blurTint_ = BlurredBackground(VisualMaterial::hudWindow, BlendingMode::behindWindow, look_.blur).tint();
    if (look_.blur > 0 && blurredStill_.isNull()) requestBlur();
    phase_ = 0;
    dynamicTimer_.reset();
    const bool layered = layers_ && look_.color == FocusColor::dynamicGradient;
    if (layered) {
        layers_->show({range, look_.topTransparent, look_.topTransparentDistance});
        layers_->setPhase(phase_);
    } else if (layers_) {
        layers_->clear();
    }
    if (running_ && movesByLayers() && Focus::isEnabled())
        dynamicTimer_ = Clock::shared().repeating(dynamicInterval, [this] { stepDynamic(); });
    applyBehindBlur();
    // Solid fills and textures look the same with new opacities, and the moving gradient's motion
    // is not in the drawing: the last drawing still holds.
    const bool same = look_ == before && look_.color != FocusColor::staticGradient;
    if (!(keepUnchanged && same && !frame_.isNull())) invalidate();
}

void FocusOverlayView::setGradientLayers(FocusGradientLayers* layers) {
    if (layers_ == layers) return;
    if (layers_ && !layers) layers_->clear();
    layers_ = layers;
    if (layers_) rebuild();
}

bool FocusOverlayView::movesByLayers() const {
    return layers_ && layers_->isShown();
}

void FocusOverlayView::applyBehindBlur() {
    QWidget* overlay = window();
    // Only a translucent overlay shows what lies behind it; an opaque one blurs its own still.
    if (overlay == this || !overlay->testAttribute(Qt::WA_TranslucentBackground)) return;
    const QRect area = behindBlurArea(screenSize_, look_.topTransparent, look_.topTransparentDistance);
    // An empty request would blur the whole window: nothing to blur asks for nothing.
    const bool on = look_.blur > 0 && !area.isEmpty() && BehindWindowBlur::available();
    if (on == behindBlurOn_ && (!on || area == behindBlurArea_)) return;
    BehindWindowBlur::set(overlay, on, area);
    behindBlurOn_ = on;
    behindBlurArea_ = on ? area : QRect();
}

void FocusOverlayView::stepDynamic() {
    if (!Focus::isEnabled()) {
        dynamicTimer_.reset();
        return;
    }
    phase_ += dynamicStep;
    if (layers_) layers_->setPhase(phase_);
}

void FocusOverlayView::setStill(QImage still) {
    still_ = std::move(still);
    ++stillGeneration_;
    blurredStill_ = QImage();
    // Blurred only when a blur shows, so a still without blur costs no extra pass.
    if (look_.blur > 0) requestBlur();
    invalidate();
}

void FocusOverlayView::requestBlur() {
    if (still_.isNull() || blurPending_ == stillGeneration_) return;
    blurPending_ = stillGeneration_;
    const int generation = stillGeneration_;
    // Off the interface thread; until it is back the tint stands over the plain still.
    FocusStillWork::run([still = still_] { return vl::blurredStill(still); }, this,
                        [this, generation](QImage blurred) {
                            if (generation != stillGeneration_) return;
                            blurredStill_ = std::move(blurred);
                            invalidate();
                        });
}

void FocusOverlayView::invalidate() {
    frame_ = QImage();
    update();
}

void FocusOverlayView::paintLayers(QPainter& painter, const QSize& size) const {
    const QRect area(QPoint(0, 0), size);
    // Blur: the material's tint, over a blurred still when the screen could be read.
    if (look_.blur > 0) {
        if (!blurredStill_.isNull()) {
            painter.setOpacity(std::min(1.0, look_.blur));
            painter.drawImage(area, blurredStill_);
            painter.setOpacity(1.0);
        }
        painter.fillRect(area, blurTint_);
    }
    // Colour.
    const OpacityRange range = gradientOpacityRange(look_.opacity);
    std::vector<QColor> colors = palette();
    switch (look_.color) {
    case FocusColor::staticGradient:
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i].setAlphaF(float(staticOpacities_[i]));
        painter.fillRect(area, diagonal(size, colors));
        break;
    case FocusColor::dynamicGradient: {
        // With layers only the still base is drawn here: every colour at the range's lower end.
        const bool layered = movesByLayers();
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i].setAlphaF(float(
                layered ? range.lower : dynamicGradientAlpha(range, phase_, int(i), int(colors.size()))));
        painter.fillRect(area, diagonal(size, colors));
        break;
    }
    case FocusColor::solid:
        painter.fillRect(area, QColor::fromRgbF(0, 0, 0, float(clampUnit(look_.opacity))));
        break;
    }
    // Texture.
    if (look_.style == FocusStyle::grain) {
        painter.fillRect(area, grainGradientStyle(QRectF(area), grainIntensity));
    } else if (look_.style == FocusStyle::dot) {
        // One dot on a tile, repeated: the centres fall on the multiples of the spacing.
        QColor dot = kit::secondary(QWidget::palette());
        dot.setAlphaF(float(dot.alphaF() * dotOpacity));
        const int spacing = int(dotSpacing);
        QImage tile(spacing, spacing, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        {
            QPainter tilePainter(&tile);
            tilePainter.setRenderHint(QPainter::Antialiasing);
            tilePainter.setPen(Qt::NoPen);
            tilePainter.setBrush(dot);
            const double half = dotSize / 2;
            tilePainter.drawEllipse(QRectF(spacing / 2.0 - half, spacing / 2.0 - half, dotSize, dotSize));
        }
        painter.setBrushOrigin(-spacing / 2, -spacing / 2);
        painter.fillRect(area, QBrush(tile));
        painter.setBrushOrigin(0, 0);
    }
}

QImage FocusOverlayView::renderContent() {
    if (!frame_.isNull()) return frame_;
    const QSize size = screenSize_.isEmpty() ? QSize(1, 1) : screenSize_;
    QImage layers(size, QImage::Format_ARGB32_Premultiplied);
    layers.fill(Qt::transparent);
    {
        QPainter painter(&layers);
        paintLayers(painter, size);
        if (look_.topTransparent) {
            const ComputedValues band(size.height(), look_.topTransparentDistance);
            QLinearGradient mask(QPointF(0, 0), QPointF(0, size.height()));
            mask.setColorAt(0, Qt::transparent);
            mask.setColorAt(band.menuBarRatio, Qt::transparent);
            mask.setColorAt(std::max(band.menuBarRatio, band.transitionEndRatio), Qt::white);
            mask.setColorAt(1, Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(layers.rect(), mask);
        }
    }
    if (still_.isNull()) {
        frame_ = std::move(layers);
    } else {
        frame_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame_);
        painter.drawImage(frame_.rect(), still_);
        painter.drawImage(0, 0, layers);
    }
    return frame_;
}

void FocusOverlayView::changeEvent(QEvent* event) {
    // The dots take the palette's secondary colour: a theme change draws them anew.
    if (event->type() == QEvent::PaletteChange) invalidate();
    QWidget::changeEvent(event);
}

void FocusOverlayView::paintEvent(QPaintEvent* event) {
    const QImage content = renderContent();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(event->rect(), content, event->rect());
}

} // namespace vl
