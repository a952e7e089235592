#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Focus/FocusFrame.h"
#include "Focus/FocusOverlayMath.h"
#include "Focus/FocusTypes.h"
#include "Focus/StillPixels.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

namespace vl {

// What an overlay window shows over one screen, back to front: the blur (a tint of the material,
// over a blurred still of the screen when there is one, or over what the compositor blurs behind
// a translucent overlay where it offers that), the colour fill (solid black, a static
// or a moving diagonal gradient), and the texture (dots or grain); with the clear band on, the
// whole fades out towards the top edge. Without a compositor the view is opaque: it draws the
// still of the screen beneath everything, so the band shows the screen as it is.
// A translucent overlay (no picture beneath) is drawn straight into the window's pixels whenever
// it paints, on the interface thread, from what its look worked out once (FocusMovingFrame): the
// moving gradient anew at each step, any look without a screen-sized frame kept beside the
// window's own pixels. An opaque overlay (no compositor) shows the moving gradient as it stands at
// phase 0 over its still.
// Every "FocusConfigChanged" rebuilds it from the settings.
// An opaque overlay's frames are drawn whole on the still worker, the picture blurred in the same
// go; painting only copies the last finished frame, which stays until the next one is in (so a new
// picture never shows sharp before its blurred copy). At most one frame is drawn at a time: a
// change that comes meanwhile stops it (or drops it before it starts), and the changes are drawn
// together once it has ended. Views of one screen share the frame drawn without a picture.
class FocusOverlayView final : public QWidget {
    Q_OBJECT
public:
    // Purple, blue, pink: the palette of both gradients.
    static const std::vector<QColor>& palette() { return focusPalette(); }
    // The moving gradient's steps: each one draws and sends the whole screen's pixels and makes
    // the compositor repaint it, so they come twice a second. Each moves the phase a quarter, a
    // change of a few colour levels: the colours breathe in small steps, once every 12.6 s.
    static constexpr double dynamicInterval = 0.5;
    static constexpr double dynamicStep = 0.25;

    explicit FocusOverlayView(QSize screenSize, QWidget* parent = nullptr);
    ~FocusOverlayView() override;

    // Starts afresh for a new front window, as a new view would: settings read again, new
    // gradient opacities, the moving gradient from phase 0. What it shows is drawn again only
    // when that differs from the last drawing.
    void restart();
    // Stops the moving gradient while the window waits hidden for its next use.
    void pause();
    // Paused, and every picture and frame but the plain dim let go while its window waits
    // hidden: nothing is drawn until restart() draws it anew.
    void letGo();
    // Once a picture has shown unchanged this long, only it is kept, packed, its frame in the
    // window's pixels: what drew the frame (its blur, the layers over it, the plain dim) and the
    // frame itself are drawn again when needed.
    static constexpr double restDelay = 2.0;
    // Screen-sized images the view holds, a packed still not among them (for the tests: what a
    // view at rest keeps).
    int heldImages() const;
    // The screen's pixels under the overlay (no compositor). A null image draws none, at once:
    // no earlier picture shows from then on.
    void setStill(StillPixels still);
    QImage still() const { return still_.image(); }
    bool stillIsPacked() const { return still_.isPacked(); }

    int configVersion() const { return configVersion_; }
    const FocusLook& look() const { return look_; }
    // The opacities the static gradient drew for this build, one per palette colour.
    const std::vector<double>& staticOpacities() const { return staticOpacities_; }
    double phase() const { return phase_; }
    bool isAnimating() const { return dynamicTimer_.isActive(); }

    // The finished frame the view shows, at the size it was built for; null before the first is
    // in (a draft shows meanwhile). The moving gradient's is drawn when asked for.
    const QImage& content() const;
    // Whether what it shows is drawn from the current settings and picture.
    bool isUpToDate() const { return !needsFrame(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void stepDynamic();
    // A translucent overlay: every paint draws the look straight into the window's pixels.
    bool drawsStraight() const;
    // Ready to draw the current recipe, and a paint asked for where the pixels would change.
    void drawStraight();
    // A frame drawn for a paint that could not draw straight into the window's pixels is kept
    // only for the moving gradient, which draws it again at its next step.
    void keepStraightFrameWhileMoving();
    // Asks the compositor for blur behind a translucent overlay, where it offers that.
    void applyBehindBlur();
    FocusFrameRecipe recipe() const;
    bool needsFrame() const;
    // Asks the worker for a frame of the current state, unless one is being drawn.
    void requestFrame();
    // Keeps what the picture's frame shows and lets the rest go (restDelay after the last frame).
    void keepOnlyWhatShows();

    QSize screenSize_;
    FocusLook look_;
    int configVersion_ = 0;
    std::vector<double> staticOpacities_;
    double phase_ = 0;
    bool running_ = true;
    bool behindBlurOn_ = false;
    QRect behindBlurArea_;
    QColor blurTint_;
    TimerHandle dynamicTimer_;
    TimerHandle restTimer_;
    bool letGo_ = false; // since letGo(), until restart()
    Observation configObservation_;

    StillPixels still_;
    int stillGeneration_ = 0;   // counts every picture set
    int clearedGeneration_ = 0; // the last null picture: no frame of an earlier one shows
    QImage blurredStill_;       // of still_, once a frame has made it
    bool drawing_ = false;      // a frame is on the worker
    // What the frame on the worker draws, and the count of frames asked for: the worker stops a
    // frame once a newer one is asked for.
    FocusFrameRecipe drawingRecipe_;
    std::shared_ptr<std::atomic<int>> frameRequests_ = std::make_shared<std::atomic<int>>(0);
    // Kept from the worker: the layers over the picture for a recipe, the plain dim, and the last
    // frame with a picture.
    FocusFrameRecipe layersRecipe_;
    QImage layersImage_;
    FocusFrameRecipe plainRecipe_;
    QImage plain_;
    FocusFrameRecipe frameRecipe_;
    int frameGeneration_ = 0;
    QImage frame_;
    qint64 paintedFrame_ = 0;    // the cache key of the frame last painted over the whole window
    bool frameInWindow_ = false; // frame_ let go at rest: its pixels are the opaque window's
    FocusFrameRecipe draftRecipe_;
    QImage draft_;
    std::unique_ptr<FocusMovingFrame> straight_; // while drawsStraight()
    // The straight drawing's frame at straightPhase_: the window's pixels are drawn straight, so
    // this is drawn only when asked for, or when the window's pixels cannot be drawn into.
    mutable QImage straightFrame_;
    mutable double straightPhase_ = -1;
};

} // namespace vl
