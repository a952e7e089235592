#include "Focus/FocusOverlayView.h"

#include "Components/Backgrounds.h"
#include "Components/BehindWindowBlur.h"
#include "Components/KitStyle.h"
#include "Focus/Focus.h"
#include "Focus/FocusStill.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vl {

namespace {

constexpr double dotOpacity = 0.125;

// The whole factor a transform scales both ways by, with nothing else: 0 for any other.
int wholeScale(const QTransform& t) {
    if (t.type() != QTransform::TxScale || t.m11() != t.m22() || t.dx() != 0 || t.dy() != 0) return 0;
    const double factor = t.m11();
    return factor >= 1 && factor == std::floor(factor) ? int(factor) : 0;
}

// The last frame without a picture, kept for every view: the overlays of one screen (the one
// shown and the one kept ready for the next cross-fade) draw the same one. Let go with the last
// view.
struct SharedPlainFrame {
    std::mutex mutex;
    FocusFrameRecipe recipe;
    QImage frame;
    int views = 0;
};
SharedPlainFrame& sharedPlainFrame() {
    static SharedPlainFrame shared;
    return shared;
}

} // namespace

FocusOverlayView::FocusOverlayView(QSize screenSize, QWidget* parent)
    : QWidget(parent), screenSize_(screenSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted, with its alpha
    resize(screenSize_);
    {
        std::lock_guard lock(sharedPlainFrame().mutex);
        ++sharedPlainFrame().views;
    }
    configObservation_ =
        NotificationCenter::shared().observe("FocusConfigChanged", [this](const QVariantMap&) {
            ++configVersion_;
            rebuild();
        });
    rebuild();
}

FocusOverlayView::~FocusOverlayView() {
    std::lock_guard lock(sharedPlainFrame().mutex);
    if (--sharedPlainFrame().views == 0) sharedPlainFrame().frame = QImage();
}

void FocusOverlayView::restart() {
    running_ = true;
    letGo_ = false;
    rebuild();
}

void FocusOverlayView::pause() {
    running_ = false;
    dynamicTimer_.reset();
}

void FocusOverlayView::letGo() {
    pause();
    letGo_ = true;
    restTimer_.reset();
    // A frame on the worker stops at its next step, and whatever it brings is dropped.
    ++*frameRequests_;
    still_ = StillPixels();
    ++stillGeneration_;
    clearedGeneration_ = stillGeneration_;
    // The plain dim stays: it is what the window shows first when it is taken again, and the
    // views of the screen share one copy of it.
    for (QImage* image : {&blurredStill_, &layersImage_, &frame_, &draft_, &straightFrame_})
        *image = QImage();
    layersRecipe_ = frameRecipe_ = draftRecipe_ = FocusFrameRecipe();
    frameInWindow_ = false;
    straight_.reset();
    straightPhase_ = -1;
}

int FocusOverlayView::heldImages() const {
    int held = still_.isNull() || still_.isPacked() ? 0 : 1;
    for (const QImage* image :
         {&blurredStill_, &layersImage_, &plain_, &frame_, static_cast<const QImage*>(&straightFrame_)})
        if (!image->isNull()) ++held;
    return held;
}

void FocusOverlayView::keepOnlyWhatShows() {
    if (drawing_ || still_.isNull() || frame_.isNull() || frameGeneration_ != stillGeneration_) return;
    blurredStill_ = QImage();
    layersImage_ = QImage();
    layersRecipe_ = FocusFrameRecipe();
    draft_ = QImage();
    // The picture waits packed until a change draws from it again.
    FocusStillWork::run(
        [still = still_] {
            still.pack();
            return QImage();
        },
        this, [](const QImage&) {});
    // An opaque window keeps its pixels, and the toolkit shows them again when the window is
    // exposed: the frame they came from goes too, drawn again should a paint ask for it.
    if (!window()->testAttribute(Qt::WA_TranslucentBackground) && paintedFrame_ == frame_.cacheKey()) {
        frame_ = QImage();
        frameInWindow_ = true;
    }
    if (plain_.isNull()) return;
    {
        // The copy kept for the other views of the screen goes too, unless it is another drawing.
        std::lock_guard lock(sharedPlainFrame().mutex);
        if (sharedPlainFrame().frame.cacheKey() == plain_.cacheKey()) sharedPlainFrame().frame = QImage();
    }
    plain_ = QImage();
    plainRecipe_ = FocusFrameRecipe();
}

void FocusOverlayView::rebuild() {
    look_ = FocusLook::read();
    const OpacityRange range = gradientOpacityRange(look_.opacity);
    staticOpacities_.clear();
    for (std::size_t i = 0; i < palette().size(); ++i)
        staticOpacities_.push_back(range.lower + (range.upper - range.lower) *
                                                     QRandomGenerator::global()->generateDouble());
    blurTint_ = BlurredBackground(VisualMaterial::hudWindow, BlendingMode::behindWindow, look_.blur).tint();
    phase_ = 0;
    dynamicTimer_.reset();
    if (!drawsStraight()) {
        straight_.reset();
        straightFrame_ = QImage();
        straightPhase_ = -1;
    } else {
        drawStraight(); // the moving gradient from phase 0 again
        if (look_.color == FocusColor::dynamicGradient && running_ && Focus::isEnabled())
            dynamicTimer_ = Clock::shared().repeating(dynamicInterval, [this] { stepDynamic(); });
    }
    applyBehindBlur();
    // Solid fills and textures look the same with new opacities: a recipe that draws the same
    // keeps the last drawing.
    requestFrame();
}

bool FocusOverlayView::drawsStraight() const {
    const QWidget* overlay = window();
    return overlay != this && overlay->testAttribute(Qt::WA_TranslucentBackground);
}

void FocusOverlayView::drawStraight() {
    const FocusFrameRecipe current = recipe();
    if (!straight_ || !straight_->drawsFor(current)) {
        straight_ = std::make_unique<FocusMovingFrame>(current, straight_.get());
        straightPhase_ = -1;
    } else if (look_.color != FocusColor::dynamicGradient) {
        return; // the pixels shown are the ones it would draw
    }
    update();
}

void FocusOverlayView::keepStraightFrameWhileMoving() {
    if (look_.color != FocusColor::dynamicGradient) straightFrame_ = QImage();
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
    drawStraight();
}

void FocusOverlayView::setStill(StillPixels still) {
    still_ = std::move(still);
    ++stillGeneration_;
    blurredStill_ = QImage();
    if (still_.isNull()) {
        // The plain dim at once; a frame of an earlier picture still on the worker never shows.
        clearedGeneration_ = stillGeneration_;
        frame_ = QImage();
        frameInWindow_ = false;
        update();
    }
    requestFrame();
}

FocusFrameRecipe FocusOverlayView::recipe() const {
    FocusFrameRecipe recipe;
    recipe.size = screenSize_;
    recipe.look = look_;
    if (look_.blur > 0) recipe.blurTint = blurTint_;
    if (look_.color == FocusColor::staticGradient) recipe.staticOpacities = staticOpacities_;
    if (look_.color == FocusColor::dynamicGradient) recipe.phase = phase_;
    if (look_.style == FocusStyle::dot) {
        QColor dot = kit::secondary(QWidget::palette());
        dot.setAlphaF(float(dot.alphaF() * dotOpacity));
        recipe.dot = dot;
    }
    return recipe;
}

bool FocusOverlayView::needsFrame() const {
    const FocusFrameRecipe current = recipe();
    if (drawsStraight()) return !straight_ || !straight_->drawsFor(current);
    if (still_.isNull()) return plain_.isNull() || !(plainRecipe_ == current);
    return (frame_.isNull() && !frameInWindow_) || frameGeneration_ != stillGeneration_ ||
           !(frameRecipe_ == current);
}

const QImage& FocusOverlayView::content() const {
    if (drawsStraight() && straight_) {
        if (straightPhase_ != phase_ || straightFrame_.isNull()) {
            straight_->draw(phase_, straightFrame_);
            straightPhase_ = phase_;
        }
        return straightFrame_;
    }
    return !still_.isNull() && !frame_.isNull() ? frame_ : plain_;
}

void FocusOverlayView::requestFrame() {
    if (letGo_) return; // hidden until its next use, which draws it then
    if (drawsStraight()) {
        if (needsFrame()) drawStraight();
        return;
    }
    if (drawing_) {
        // The frame on the worker draws a look no longer asked for (a slider moved on): it stops
        // at its next step, or never starts, and its end asks for the current one. A frame of an
        // earlier picture is still drawn: it shows until the new picture's is in.
        if (!(drawingRecipe_ == recipe())) ++*frameRequests_;
        return;
    }
    if (!needsFrame()) return;
    drawing_ = true;
    restTimer_.reset();
    const FocusFrameRecipe current = recipe();
    const int generation = stillGeneration_;
    drawingRecipe_ = current;
    const int request = ++*frameRequests_;
    const bool plain = still_.isNull();
    struct Drawn {
        QImage layers;
        QImage blurred;
    };
    auto drawn = std::make_shared<Drawn>();
    FocusStillWork::run(
        [current, packedStill = still_, layers = layersRecipe_ == current ? layersImage_ : QImage(),
         blurred = blurredStill_, drawn, plain, request, requests = frameRequests_]() -> QImage {
            const auto superseded = [&] { return requests->load() != request; };
            if (superseded()) return {};
            if (plain) {
                std::lock_guard lock(sharedPlainFrame().mutex);
                if (sharedPlainFrame().recipe == current && !sharedPlainFrame().frame.isNull())
                    return sharedPlainFrame().frame;
            }
            const QImage still = packedStill.image();
            drawn->layers = layers.isNull() ? focusLayers(current) : layers;
            if (superseded()) return {};
            // Blurred only when a blur shows, so a still without blur costs no extra pass.
            drawn->blurred = blurred.isNull() && current.look.blur > 0 ? vl::blurredStill(still) : blurred;
            if (superseded()) return {};
            QImage frame = focusFrame(current, drawn->layers, still, drawn->blurred);
            if (plain) {
                std::lock_guard lock(sharedPlainFrame().mutex);
                if (sharedPlainFrame().views > 0) {
                    sharedPlainFrame().recipe = current;
                    sharedPlainFrame().frame = frame;
                }
            }
            return frame;
        },
        this,
        [this, current, generation, plain, drawn](QImage frame) {
            drawing_ = false;
            if (letGo_) return;
            if (frame.isNull()) {
                requestFrame(); // stopped for a newer state: that one now
                return;
            }
            // Only an opaque overlay lays the layers over pictures again.
            if (!window()->testAttribute(Qt::WA_TranslucentBackground) && !drawn->layers.isNull()) {
                layersRecipe_ = current;
                layersImage_ = std::move(drawn->layers);
            }
            if (generation == stillGeneration_ && !drawn->blurred.isNull())
                blurredStill_ = std::move(drawn->blurred);
            if (plain) {
                plain_ = std::move(frame);
                plainRecipe_ = current;
            } else if (generation > clearedGeneration_) {
                frame_ = std::move(frame);
                frameInWindow_ = false;
                frameRecipe_ = current;
                frameGeneration_ = generation;
            }
            draft_ = QImage();
            update();
            requestFrame(); // what changed meanwhile, in one frame
            if (!drawing_ && !still_.isNull())
                restTimer_ = Clock::shared().singleShot(restDelay, [this] { keepOnlyWhatShows(); });
        });
}

void FocusOverlayView::changeEvent(QEvent* event) {
    // The dots take the palette's secondary colour: a theme change draws them anew.
    if (event->type() == QEvent::PaletteChange) requestFrame();
    QWidget::changeEvent(event);
}

void FocusOverlayView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (drawsStraight() && straight_ && event->rect() == rect()) {
        QPaintDevice* pixels = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        auto* image =
            pixels && pixels->devType() == QInternal::Image ? static_cast<QImage*>(pixels) : nullptr;
        // Only pixels of their own: a shared image would copy itself away from the window.
        if (image && !image->isDetached()) image = nullptr;
        const QTransform toPixels = painter.deviceTransform();
        // Each step is drawn straight into the window's pixels: no frame between, no copy.
        if (image && toPixels.isIdentity() && straight_->drawInto(phase_, *image)) {
            straightFrame_ = QImage(); // a frame asked for later is drawn then
            return;
        }
        // On a scaled desktop the step is drawn at the view's size and each of its pixels laid
        // as a square: what the painter would lay, without its work spread over other threads.
        if (const int factor = wholeScale(toPixels);
            image && factor > 1 && enlargeInto(content(), factor, *image)) {
            keepStraightFrameWhileMoving();
            return;
        }
    }
    if (frameInWindow_ && frame_.isNull()) {
        // The frame let go at rest: the window keeps what it shows while it is drawn again.
        frameInWindow_ = false;
        requestFrame();
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& shown = content();
    if (!shown.isNull()) {
        painter.drawImage(event->rect(), shown, event->rect());
        if (&shown == &frame_ && event->rect() == rect()) paintedFrame_ = frame_.cacheKey();
        keepStraightFrameWhileMoving();
        return;
    }
    // Before the first frame is in: the plain dim drawn small, without texture, and stretched.
    const FocusFrameRecipe current = recipe();
    if (draft_.isNull() || !(draftRecipe_ == current)) {
        draft_ = focusFrameDraft(current);
        draftRecipe_ = current;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), draft_);
}

} // namespace vl
