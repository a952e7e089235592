#pragma once

#include "Base/Clock.h"
#include "Focus/FocusOverlayMath.h"
#include "Platform/WindowSystem.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vl {

// The look of the moving gradient's layers.
struct MovingGradientLook {
    OpacityRange range;
    bool topTransparent = true;
    double topTransparentDistance = 60;
    bool operator==(const MovingGradientLook& other) const {
        return range.lower == other.range.lower && range.upper == other.range.upper &&
               topTransparent == other.topTransparent &&
               topTransparentDistance == other.topTransparentDistance;
    }
};

// The part of a screen of that size where colour `index` of `count` shows in the diagonal
// gradient: the band within one colour step of its own stop, as a rectangle. The layer of that
// colour covers only this part, so the compositor blends no more of the screen than it must.
QRect movingGradientLayerArea(QSize size, int index, int count);

// The layer of colour `index` of `palette` for a screen of that size, over its area: the
// colour's share of the diagonal at the range's width, under the clear band. It stands over an
// overlay that already shows every colour at the range's lower end, so where that base covers
// more it is drawn a little stronger: the two together then show what one gradient would.
// A null image when `stop` says so, asked every few rows while it is drawn.
QImage movingGradientLayerImage(QSize size, const std::vector<QColor>& palette, int index,
                                const MovingGradientLook& look, const std::function<bool()>& stop = {});

// The moving gradient of a translucent overlay: one window per palette colour over that
// colour's area, standing right above the overlay window, each drawn once. The motion is only
// their window opacities, which the compositor applies without any drawing here. An opacity is
// sent only once it changes what the layer shows by at least one colour step, so the compositor
// repaints no more than needed. Main thread.
class FocusGradientLayers {
public:
    // `screen` in the points our windows are placed in.
    FocusGradientLayers(const QRect& screen, std::vector<QColor> palette);
    ~FocusGradientLayers();
    FocusGradientLayers(const FocusGradientLayers&) = delete;
    FocusGradientLayers& operator=(const FocusGradientLayers&) = delete;

    // A new look is drawn once it has held this long; the first look, and one drawn before and
    // still kept, show at once.
    static constexpr double lookSettle = 0.1;
    // The layers of that look, drawn again only when it changed.
    void show(const MovingGradientLook& look);
    // No moving gradient: the layers go away.
    void clear();
    bool isShown() const { return shown_; }

    void setPhase(double phase);
    // The overlay window's own opacity while it fades.
    void setOverallOpacity(double opacity);
    // The overlay window is on screen at that place, or not.
    void follow(bool visible, QPoint topLeft);
    // Each layer directly below `anchor`, which the overlay window was just placed below.
    void placeBelow(WindowNumber anchor);

    std::vector<WindowNumber> numbers() const;
    // What each layer shows (null until its first image is in).
    std::vector<QImage> images() const;
    // The opacity each layer window was last given.
    std::vector<double> opacities() const;
    // Opacities sent to the window system since the start.
    int opacityWrites() const { return opacityWrites_; }
    // Layer images drawn since the start for screens of this size (a request superseded before
    // it started, or while it was drawn, counts none).
    int imagesDrawn() const { return draws_->drawn.load(); }
    // The same for every instance of the process together.
    static int allImagesDrawn();

private:
    class Layer;
    void sendOpacities(bool always);
    void drawLayers();
    // Every layer image of that look is kept from an earlier drawing.
    bool isKept(const MovingGradientLook& look) const;
    // The images of that look are being drawn for an instance of this screen size.
    bool isBeingDrawn(const MovingGradientLook& look) const;
    void updateVisibility();

    QRect screen_;
    std::vector<QColor> palette_;
    std::vector<std::unique_ptr<Layer>> layers_;
    MovingGradientLook look_;
    bool drawn_ = false;
    bool shown_ = false;
    bool hostVisible_ = false;
    QPoint hostPosition_;
    double phase_ = 0;
    double overall_ = 1;
    WindowNumber anchor_ = 0;
    int opacityWrites_ = 0;
    // The last look asked for by any instance for a screen of that size, read by the worker
    // while it draws an image: only the last requested look is drawn.
    struct Draws {
        std::atomic<int> latest{0};
        std::atomic<int> drawn{0};
        // The look of the last request and its images still on the worker (main thread only):
        // while that request is the latest, another instance showing that look asks for nothing
        // and takes the images when they come.
        MovingGradientLook asked;
        int askedRequest = 0;
        int askedPending = 0;
    };
    static std::shared_ptr<Draws> drawsFor(QSize size);
    // An image the worker drew for an instance, shown here too when this shows that look.
    void takeImage(QSize size, QRgb colour, int index, const MovingGradientLook& look, const QImage& image);
    std::shared_ptr<Draws> draws_;
    TimerHandle settle_; // draws the look once it has held
};

} // namespace vl
