// What an overlay shows: its layers from the settings, the clear band, rebuilding on every
// configuration change and the moving gradient on the manual clock.
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusGradientLayers.h"
#include "Focus/FocusOverlayWindow.h"
#include "FocusTestSupport.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vl;
using namespace vl::test;

namespace {

class FocusOverlayViewTest : public FocusFixture {
protected:
    void set(const QString& key, const QVariant& value) { SettingsStore::shared().setValue(key, value); }
    // A plain look: black at half opacity, no blur, no texture, no band.
    void plainLook() {
        set("focusStyle", "Clean");
        set("focusColor", "Solid");
        set("focusOpacity", 0.5);
        set("focusBlur", 0.0);
        set("focusTopTransparent", false);
    }
};

} // namespace

TEST_F(FocusOverlayViewTest, LayersFollowTheSettings) {
    plainLook();
    FocusOverlayView plain(QSize(200, 100));
    const QColor fill = plain.content().pixelColor(50, 50);
    EXPECT_NEAR(fill.alphaF(), 0.5, 0.01);
    EXPECT_EQ(fill.red(), 0);

    set("focusBlur", 1.0);
    FocusOverlayView blurred(QSize(200, 100));
    EXPECT_GT(blurred.content().pixelColor(50, 50).alphaF(), 0.9);

    // Dots on the 20-point grid; an unrecognised style shows them too, clean shows none.
    set("focusBlur", 0.0);
    for (const char* style : {"Dot", "Whatever"}) {
        set("focusStyle", style);
        FocusOverlayView dotted(QSize(200, 100));
        const QImage image = dotted.content();
        EXPECT_NE(image.pixelColor(40, 40), image.pixelColor(50, 50)) << style;
    }
    set("focusStyle", "Grain");
    FocusOverlayView grain(QSize(200, 100));
    EXPECT_NE(grain.content().pixelColor(50, 50), fill);
}

// Out-of-range opacities are held to 0 to 1; one that is no number at all counts as 0 rather
// than painting the screen black.
TEST_F(FocusOverlayViewTest, AnOpacityOutsideTheRangeOrNoNumberIsClamped) {
    plainLook();
    const std::pair<double, double> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0.0}, {-0.5, 0.0}, {1.7, 1.0}, {0.3, 0.3}};
    for (const auto& [stored, shown] : cases) {
        set("focusOpacity", stored);
        FocusOverlayView view(QSize(40, 40));
        EXPECT_FALSE(std::isnan(view.look().opacity));
        EXPECT_NEAR(view.content().pixelColor(20, 20).alphaF(), shown, 0.01) << stored;
    }
    set("focusBlur", std::numeric_limits<double>::quiet_NaN());
    set("focusOpacity", 0.0);
    FocusOverlayView noBlur(QSize(40, 40));
    EXPECT_EQ(noBlur.content().pixelColor(20, 20).alpha(), 0);
}

TEST_F(FocusOverlayViewTest, ClearBandFadesInBelowTheTopEdge) {
    plainLook();
    set("focusTopTransparent", true);
    set("focusTopTransparentDistance", 60.0);
    FocusOverlayView view(QSize(100, 1000));
    const QImage image = view.content();
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);  // under the menu bar
    EXPECT_GT(image.pixelColor(10, 300).alpha(), 0); // fading in
    EXPECT_LT(image.pixelColor(10, 300).alpha(), 120);
    EXPECT_NEAR(image.pixelColor(10, 700).alphaF(), 0.5, 0.01); // full below 628

    // Without a compositor the band shows the screen itself.
    compositor = false;
    QImage screen(100, 1000, QImage::Format_RGB32);
    screen.fill(QColor(200, 100, 50));
    view.setStill(screen);
    const QImage opaque = view.content();
    EXPECT_EQ(opaque.pixelColor(10, 10), QColor(200, 100, 50));
    EXPECT_EQ(opaque.pixelColor(10, 700).red(), 100);
}

TEST_F(FocusOverlayViewTest, EveryConfigurationChangeRebuildsWithFreshGradients) {
    plainLook();
    set("focusOpacity", 0.0);
    set("focusColor", "StaticGradient");
    FocusOverlayView view(QSize(50, 50));
    for (double opacity : view.staticOpacities()) {
        EXPECT_GE(opacity, 0.0); // the range 0 ± 0.1 never goes negative
        EXPECT_LE(opacity, 0.1);
    }
    set("focusOpacity", 0.6);
    NotificationCenter::shared().post("FocusConfigChanged");
    EXPECT_EQ(view.configVersion(), 1);
    for (double opacity : view.staticOpacities()) {
        EXPECT_GE(opacity, 0.5);
        EXPECT_LE(opacity, 0.7);
    }
}

// Over a translucent overlay the moving gradient is carried by one window per colour: the overlay
// draws only its still base, and each step changes nothing but the layers' opacities.
TEST_F(FocusOverlayViewTest, TheMovingGradientMovesByItsLayersOpacitiesWithoutDrawing) {
    plainLook();
    set("focusColor", "DynamicGradient");
    FocusOverlayWindow window("overlay", QRect(0, 0, 120, 80), true);
    auto* view = window.view();
    auto* layers = window.gradientLayers();
    ASSERT_TRUE(layers);
    ASSERT_TRUE(layers->isShown());
    ASSERT_EQ(layers->numbers().size(), FocusOverlayView::palette().size());
    ASSERT_TRUE(view->isAnimating());
    const QImage drawn = view->content();
    const OpacityRange range = gradientOpacityRange(0.5);
    // An opacity is held back only while it would change the layer by less than a colour step.
    const double step = 1.0 / (255 * (range.upper - range.lower) / (1 - range.lower));
    advance(1.0);
    EXPECT_NEAR(view->phase(), 1.0, 1e-9);
    EXPECT_EQ(view->content().constBits(), drawn.constBits());
    auto opacities = layers->opacities();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(opacities[std::size_t(i)], movingLayerOpacity(range, 1.0, i, 3), step) << i;

    // The layers fade with the overlay window.
    window.setWindowOpacity(0.5);
    opacities = layers->opacities();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(opacities[std::size_t(i)], 0.5 * movingLayerOpacity(range, 1.0, i, 3), 1e-6) << i;

    NotificationCenter::shared().post("FocusConfigChanged"); // starts again at phase 0
    EXPECT_EQ(view->phase(), 0.0);
    set("focusColor", "Solid");
    NotificationCenter::shared().post("FocusConfigChanged");
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FALSE(layers->isShown());

    set("focusColor", "DynamicGradient");
    NotificationCenter::shared().post("FocusConfigChanged");
    ASSERT_TRUE(view->isAnimating());
    EXPECT_TRUE(layers->isShown());
    set("focus", false); // noticed by the next step, without a notification
    advance(FocusOverlayView::dynamicInterval);
    EXPECT_FALSE(view->isAnimating());
}

// Without layers (an opaque overlay, no compositor to fade them) the moving gradient stands
// still as it is at phase 0, and nothing runs to move it.
TEST_F(FocusOverlayViewTest, WithoutLayersTheMovingGradientStandsStill) {
    plainLook();
    set("focusColor", "DynamicGradient");
    FocusOverlayView view(QSize(60, 60));
    EXPECT_FALSE(view.isAnimating());
    const QImage drawn = view.content();
    advance(2.0);
    EXPECT_EQ(view.content().constBits(), drawn.constBits());
    const OpacityRange range = gradientOpacityRange(0.5);
    EXPECT_NEAR(drawn.pixelColor(0, 0).alphaF(), dynamicGradientAlpha(range, 0, 0, 3), 0.01);
}

// The base and its layers, each at the opacity it was given, show what the one gradient would,
// over any background and with the clear band. Where two colours meet, the upper layer covers a
// little of the lower one: a few levels of 255 up to the middle opacities, more towards the
// strongest setting, where the layers themselves grow nearly opaque.
TEST_F(FocusOverlayViewTest, TheBaseAndItsLayersShowWhatOneGradientWould) {
    plainLook();
    set("focusColor", "DynamicGradient");
    set("focusTopTransparent", true);
    const QSize size(90, 300);
    const std::pair<double, int> cases[] = {{0.1, 5}, {0.3, 6}, {0.5, 7}, {0.7, 12}, {0.9, 40}};
    for (const auto& [opacity, bound] : cases) {
        set("focusOpacity", opacity);
        FocusOverlayView single(size);
        FocusOverlayWindow window("overlay", QRect(QPoint(0, 0), size), true);
        const MovingGradientLook look{gradientOpacityRange(opacity), true, 60};
        const auto opacities = window.gradientLayers()->opacities();
        for (const QColor background : {QColor(128, 128, 128), QColor(250, 240, 20), QColor(0, 0, 0)}) {
            QImage expected(size, QImage::Format_RGB32);
            expected.fill(background);
            QPainter(&expected).drawImage(0, 0, single.content());
            QImage layered(size, QImage::Format_RGB32);
            layered.fill(background);
            {
                QPainter painter(&layered);
                painter.drawImage(0, 0, window.view()->content());
                const auto& palette = FocusOverlayView::palette();
                for (std::size_t i = 0; i < opacities.size(); ++i) {
                    painter.setOpacity(opacities[i]);
                    painter.drawImage(movingGradientLayerArea(size, int(i), int(palette.size())).topLeft(),
                                      movingGradientLayerImage(size, palette, int(i), look));
                }
            }
            int worst = 0;
            for (int y = 0; y < size.height(); y += 3)
                for (int x = 0; x < size.width(); x += 3) {
                    const QColor a = expected.pixelColor(x, y);
                    const QColor b = layered.pixelColor(x, y);
                    worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                      std::abs(a.blue() - b.blue())});
                }
            EXPECT_LE(worst, bound) << "opacity " << opacity << " over " << background.name().toStdString();
        }
    }
}

// Each layer window covers only its colour's band of the diagonal: every pixel where the colour
// shows lies within it, and the outer colours' layers leave a good part of the screen uncovered.
TEST_F(FocusOverlayViewTest, EachLayerCoversItsColoursBandAndNoMore) {
    const QSize sizes[] = {{1920, 1080}, {1080, 1920}, {90, 300}, {7, 5}};
    const int count = int(FocusOverlayView::palette().size());
    for (const QSize size : sizes) {
        const double length2 = double(size.width()) * size.width() + double(size.height()) * size.height();
        double covered = 0;
        for (int i = 0; i < count; ++i) {
            const QRect area = movingGradientLayerArea(size, i, count);
            ASSERT_TRUE(QRect(QPoint(0, 0), size).contains(area)) << size.width() << "x" << size.height();
            covered += double(area.width()) * area.height();
            int outside = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const double t = ((x + 0.5) * size.width() + (y + 0.5) * size.height()) / length2;
                    if (gradientShare(t, i, count) > 0 && !area.contains(x, y)) ++outside;
                }
            EXPECT_EQ(outside, 0) << "colour " << i << " on " << size.width() << "x" << size.height();
        }
        if (size.width() >= 90) {
            EXPECT_LT(covered, 2.5 * size.width() * size.height()) << size.width() << "x" << size.height();
        }
    }
    EXPECT_EQ(movingGradientLayerArea(QSize(300, 200), 0, 1), QRect(0, 0, 300, 200)); // a lone colour
    EXPECT_TRUE(movingGradientLayerArea(QSize(0, 200), 0, 3).isEmpty());
    EXPECT_TRUE(movingGradientLayerArea(QSize(300, 200), 3, 3).isEmpty());
}

// An opacity slider swept over 60 steps while the still worker is busy: only the last look is
// drawn, once it has held (the first look's request, which the sweep replaced before it started,
// draws nothing), and the layers show that look; a look asked for again is not drawn again.
TEST_F(FocusOverlayViewTest, ASweptOpacityDrawsOnlyTheLastLook) {
    std::vector<std::function<void()>> queued;
    FocusStillWork::setExecutor([&](std::function<void()> work) { queued.push_back(std::move(work)); });
    const auto palette = FocusOverlayView::palette();
    const QRect screen(0, 0, 67, 41); // a size no other test's layers were kept for
    FocusGradientLayers layers(screen, palette);
    MovingGradientLook look;
    for (int step = 0; step < 60; ++step) {
        look.range = gradientOpacityRange(0.2 + step * 0.01);
        layers.show(look);
    }
    const auto runQueued = [&] {
        for (auto& work : std::exchange(queued, {}))
            work();
        drainQueue();
    };
    runQueued(); // the first look's request, which the sweep replaced
    EXPECT_EQ(layers.imagesDrawn(), 0);
    advance(FocusGradientLayers::lookSettle); // the sweep's last look has held
    runQueued();
    EXPECT_EQ(layers.imagesDrawn(), int(palette.size()));
    const auto images = layers.images();
    ASSERT_EQ(images.size(), palette.size());
    for (std::size_t i = 0; i < images.size(); ++i)
        EXPECT_EQ(images[i], movingGradientLayerImage(screen.size(), palette, int(i), look)) << i;

    // Back and forth to a look drawn before: nothing more is drawn.
    MovingGradientLook other = look;
    other.range = gradientOpacityRange(0.3);
    layers.show(other);
    layers.show(look);
    advance(FocusGradientLayers::lookSettle);
    runQueued();
    EXPECT_EQ(layers.imagesDrawn(), int(palette.size()));
    FocusStillWork::setExecutor({});
}

// A slider swept while frames wait for the worker: the frames of the passed looks stop before
// they start, and the two overlays of one screen (the one shown and the one kept for the next
// cross-fade) show one frame of the last look, drawn once.
TEST_F(FocusOverlayViewTest, ASweptLookDrawsOneFrameForTheOverlaysOfAScreen) {
    std::vector<std::function<void()>> held;
    FocusStillWork::setExecutor([&held](std::function<void()> work) { held.push_back(std::move(work)); });
    const auto runHeld = [&] {
        while (!held.empty()) {
            for (auto& job : std::exchange(held, {}))
                job(); // here, so the frames drawn are counted
            drainQueue();
        }
    };
    plainLook();
    const QSize size(73, 47); // a size no other test drew a frame for
    FocusOverlayView shown(size);
    FocusOverlayView kept(size);
    const int before = focusFramesDrawnOnInterfaceThread();
    for (int step = 1; step <= 10; ++step) {
        set("focusOpacity", 0.5 + step * 0.02);
        NotificationCenter::shared().post("FocusConfigChanged");
    }
    runHeld();
    EXPECT_EQ(focusFramesDrawnOnInterfaceThread() - before, 1);
    EXPECT_TRUE(shown.isUpToDate());
    EXPECT_TRUE(kept.isUpToDate());
    EXPECT_EQ(shown.content().constBits(), kept.content().constBits());
    EXPECT_NEAR(shown.content().pixelColor(30, 30).alphaF(), 0.7, 0.01);
    FocusStillWork::setExecutor({});
}

// An opaque view whose picture has shown unchanged for a while keeps only the picture and the
// frame it shows. What drew the frame (the blur, the layers over it, the plain dim) is drawn again
// for the next picture or look, to the same pixels as before.
TEST_F(FocusOverlayViewTest, AtRestAViewWithAPictureKeepsOnlyThePictureAndItsFrame) {
    plainLook();
    set("focusStyle", "Dot");
    set("focusBlur", 0.7);
    set("focusTopTransparent", true);
    const QSize size(160, 120);
    const auto picture = [&size](QColor back, QColor box) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(back);
        QPainter(&image).fillRect(40, 30, 50, 40, box);
        return image;
    };
    const QImage first = picture(QColor(200, 100, 50), QColor(20, 220, 90));
    const QImage second = picture(QColor(30, 60, 250), QColor(250, 250, 0));

    FocusOverlayView view(size);
    view.setStill(first);
    ASSERT_TRUE(view.isUpToDate());
    const QImage firstFrame = view.content();
    EXPECT_GE(view.heldImages(), 4); // the picture, its blur, the layers and the frame
    view.setStill(second);
    const uchar* shown = view.content().constBits();
    advance(FocusOverlayView::restDelay - 0.5);
    EXPECT_GE(view.heldImages(), 4);
    advance(0.5);
    EXPECT_EQ(view.heldImages(), 2);
    EXPECT_TRUE(view.isUpToDate());
    EXPECT_EQ(view.content().constBits(), shown);

    view.setStill(first);
    EXPECT_TRUE(view.isUpToDate());
    EXPECT_EQ(view.content(), firstFrame);
    // A look changed at rest shows as a new view draws it.
    advance(FocusOverlayView::restDelay);
    set("focusOpacity", 0.3);
    NotificationCenter::shared().post("FocusConfigChanged");
    FocusOverlayView fresh(size);
    fresh.setStill(first);
    EXPECT_TRUE(view.isUpToDate());
    EXPECT_EQ(view.content(), fresh.content());
    EXPECT_NE(view.content(), firstFrame);
}
