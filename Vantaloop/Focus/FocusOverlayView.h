#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Focus/FocusOverlayMath.h"
#include "Focus/FocusTypes.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <vector>

namespace vl {

class FocusGradientLayers;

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

// What an overlay window shows over one screen, back to front: the blur (a tint of the material,
// over a blurred still of the screen when there is one, or over what the compositor blurs behind
// a translucent overlay where it offers that), the colour fill (solid black, a static
// or a moving diagonal gradient), and the texture (dots or grain); with the clear band on, the
// whole fades out towards the top edge. Without a compositor the view is opaque: it draws the
// still of the screen beneath everything, so the band shows the screen as it is.
// The moving gradient is never drawn again as it moves: over a translucent overlay the view
// draws its still part and the window's gradient layers carry the motion, whose opacities the
// compositor applies. Without those layers (no compositor) it shows as it stands at phase 0.
// Every "FocusConfigChanged" rebuilds it from the settings.
class FocusOverlayView final : public QWidget {
    Q_OBJECT
public:
    // Purple, blue, pink: the palette of both gradients.
    static const std::vector<QColor>& palette();
    static constexpr double dynamicInterval = 0.1;
    static constexpr double dynamicStep = 0.1;

    explicit FocusOverlayView(QSize screenSize, QWidget* parent = nullptr);

    // Starts afresh for a new front window, as a new view would: settings read again, new
    // gradient opacities, the moving gradient from phase 0. What it shows is drawn again only
    // when that differs from the last drawing.
    void restart();
    // Stops the moving gradient while the window waits hidden for its next use.
    void pause();
    // The windows that carry the moving gradient over a translucent overlay (null: none).
    void setGradientLayers(FocusGradientLayers* layers);

    // The screen's pixels under the overlay (no compositor); a null image draws none.
    void setStill(QImage still);
    const QImage& still() const { return still_; }
    // The blurred still drawn under the blur's tint; null until it is made (off the main thread).
    const QImage& blurredStill() const { return blurredStill_; }

    int configVersion() const { return configVersion_; }
    const FocusLook& look() const { return look_; }
    // The opacities the static gradient drew for this build, one per palette colour.
    const std::vector<double>& staticOpacities() const { return staticOpacities_; }
    double phase() const { return phase_; }
    bool isAnimating() const { return dynamicTimer_.isActive(); }

    // Everything the view shows, at the size it was built for.
    QImage renderContent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild(bool keepUnchanged = false);
    void stepDynamic();
    bool movesByLayers() const;
    void paintLayers(QPainter& painter, const QSize& size) const;
    void invalidate();
    void requestBlur();
    // Asks the compositor for blur behind a translucent overlay, where it offers that.
    void applyBehindBlur();

    QSize screenSize_;
    FocusLook look_;
    int configVersion_ = 0;
    std::vector<double> staticOpacities_;
    double phase_ = 0;
    bool running_ = true;
    FocusGradientLayers* layers_ = nullptr;
    QImage still_;
    QImage blurredStill_;
    int stillGeneration_ = 0;
    int blurPending_ = -1; // the still whose blur is being made
    bool behindBlurOn_ = false;
    QRect behindBlurArea_;
    QImage frame_; // the last render, dropped when anything it shows changes
    QColor blurTint_;
    TimerHandle dynamicTimer_;
    Observation configObservation_;
};

} // namespace vl
