/*
 * Paints flat, translucent fills that stand in for material backgrounds, plus a thin divider. Each
 * background turns its material into a cover factor, scales it by a caller-supplied strength and
 * fills its whole rectangle with the resulting tint. Setters store the new values and schedule a
 * repaint. Colours are looked up from the palette at paint time, so nothing has to be refreshed by
 * hand when it changes.
 */
#include "Components/Backgrounds.h"

#include "Components/KitStyle.h"

#include <QPainter>

#include <algorithm>

namespace vl {

namespace {
// How strongly each material covers what lies behind it.
qreal materialCover(VisualMaterial material) {
    switch (material) {
    case VisualMaterial::hudWindow:
    case VisualMaterial::fullScreenUI:
        return 0.85;
    case VisualMaterial::menu:
    case VisualMaterial::popover:
    case VisualMaterial::toolTip:
        return 0.94;
    // Materials not named above share this nearly opaque value, including ones added to the enum
    // later.
    default:
        return 0.97;
    }
}

qreal swiftCover(SwiftMaterial material) {
    switch (material) {
    case SwiftMaterial::ultraThin:
        return 0.55;
    case SwiftMaterial::thin:
        return 0.7;
    case SwiftMaterial::regular:
        return 0.8;
    case SwiftMaterial::thick:
        return 0.9;
    case SwiftMaterial::ultraThick:
        return 0.96;
    }
    // Reached only by a value outside the enum; it then counts as regular.
    return 0.8;
}
} // namespace

BlurredBackground::BlurredBackground(VisualMaterial material, BlendingMode blendingMode, double blur,
                                     QWidget* parent)
    : QWidget(parent), material_(material), blendingMode_(blendingMode), blur_(blur) {
    // Clicks pass through to whatever lies beneath, so the background can cover other widgets
    // without taking their input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BlurredBackground::update(VisualMaterial material, BlendingMode blendingMode, double blur) {
    material_ = material;
    blendingMode_ = blendingMode;
    blur_ = blur;
    // The qualification is needed: this class's own three-argument update hides the inherited
    // ones.
    QWidget::update();
}

QColor BlurredBackground::tint() const {
    const QColor base =
        material_ == VisualMaterial::hudWindow ? QColor(30, 30, 30) : palette().color(QPalette::Window);
    // The strength is clamped before it is multiplied, so the material's cover is the upper limit.
    // For hudWindow, a blur of 0.5 gives 0.85 * 0.5 = 0.425, and a blur of 3 still gives 0.85.
    return kit::withOpacity(base, materialCover(material_) * std::clamp(blur_, 0.0, 1.0));
}

void BlurredBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), tint());
}

SwiftBlurBackground::SwiftBlurBackground(SwiftMaterial material, double opacity, QWidget* parent)
    : QWidget(parent), material_(material), opacity_(opacity) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SwiftBlurBackground::setMaterial(SwiftMaterial material, double opacity) {
    material_ = material;
    opacity_ = opacity;
    update();
}

QColor SwiftBlurBackground::tint() const {
    // Same rule as for the other background: thin at opacity 0.5 gives 0.7 * 0.5 = 0.35.
    return kit::withOpacity(palette().color(QPalette::Window),
                            swiftCover(material_) * std::clamp(opacity_, 0.0, 1.0));
}

void SwiftBlurBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), tint());
}

Line::Line(QWidget* parent) : QWidget(parent) {
    // The height is pinned to one logical pixel while the width takes whatever the layout offers.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::secondary(this, 0.1));
}

} // namespace vl
