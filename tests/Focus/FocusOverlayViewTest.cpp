// What an overlay shows: its layers from the settings, the clear band, rebuilding on every
// configuration change and the moving gradient on the manual clock.
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWindow.h"
#include "FocusTestSupport.h"
#include "support/Wait.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vl;
using namespace vl::test;

namespace {

// The largest difference between two images of one size in any colour channel, and in alpha
// when asked.
int worstChannelDifference(const QImage& a, const QImage& b, bool alpha) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), alpha ? std::abs(qAlpha(p) - qAlpha(q)) : 0});
        }
    return worst;
}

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

// Over a translucent overlay the moving gradient's frame is drawn anew at each step, at the
// phase reached, until a configuration change starts it again, another colour stops it, or a
// step finds Focus off.
TEST_F(FocusOverlayViewTest, OverATranslucentOverlayEachStepDrawsTheGradientAtItsPhase) {
    plainLook();
    set("focusColor", "DynamicGradient");
    FocusOverlayWindow window("overlay", QRect(0, 0, 120, 80), true);
    auto* view = window.view();
    ASSERT_TRUE(view->isAnimating());
    const OpacityRange range = gradientOpacityRange(0.5);
    const auto corner = [&] { return view->content().pixelColor(0, 0).alphaF(); };
    EXPECT_NEAR(corner(), dynamicGradientAlpha(range, 0, 0, 3), 0.01);
    advance(4 * FocusOverlayView::dynamicInterval); // four steps
    EXPECT_NEAR(view->phase(), 4 * FocusOverlayView::dynamicStep, 1e-9);
    EXPECT_NEAR(corner(), dynamicGradientAlpha(range, 1.0, 0, 3), 0.01);
    EXPECT_GT(std::abs(dynamicGradientAlpha(range, 1.0, 0, 3) - dynamicGradientAlpha(range, 0, 0, 3)), 0.05);
    EXPECT_TRUE(view->isUpToDate());

    NotificationCenter::shared().post("FocusConfigChanged"); // starts again at phase 0
    EXPECT_EQ(view->phase(), 0.0);
    EXPECT_NEAR(corner(), dynamicGradientAlpha(range, 0, 0, 3), 0.01);
    set("focusColor", "Solid");
    NotificationCenter::shared().post("FocusConfigChanged");
    EXPECT_FALSE(view->isAnimating());

    set("focusColor", "DynamicGradient");
    NotificationCenter::shared().post("FocusConfigChanged");
    ASSERT_TRUE(view->isAnimating());
    set("focus", false); // noticed by the next step, without a notification
    advance(FocusOverlayView::dynamicInterval);
    EXPECT_FALSE(view->isAnimating());
}

// What a step draws straight into the window's pixels is what the view shows, for every texture.
// The offscreen screen's grab has no alpha: the colours are compared as they are stored.
TEST_F(FocusOverlayViewTest, EachStepPaintsTheWindowWithWhatTheViewShows) {
    plainLook();
    set("focusColor", "DynamicGradient");
    set("focusTopTransparent", true);
    for (const char* style : {"Dot", "Grain", "Clean"}) {
        set("focusStyle", style);
        FocusOverlayWindow window("overlay", QRect(0, 0, 160, 120), true);
        window.show();
        advance(1.0);
        window.view()->repaint();
        const QImage painted = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        const QImage shown = window.view()->content();
        ASSERT_EQ(painted.size(), shown.size()) << style;
        EXPECT_LE(worstChannelDifference(painted, shown, false), 1) << style;
        window.hide();
    }
}

// An opaque overlay (no compositor) shows the moving gradient as it is at phase 0, and nothing
// runs to move it.
TEST_F(FocusOverlayViewTest, OverAnOpaqueOverlayTheMovingGradientStandsStill) {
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

// The straight drawing (a translucent overlay's, each step of the moving gradient) draws what the
// whole drawing of a frame would at that phase, for every colour and texture, with and without the
// blur's tint and the clear band, on wide and tall screens; drawn again into the pixels of an
// earlier step, it is the same.
TEST_F(FocusOverlayViewTest, AStraightDrawingIsWhatTheWholeFrameWould) {
    struct Case {
        FocusColor color;
        FocusStyle style;
        double opacity;
        double blur;
        bool band;
        QSize size;
    };
    const Case cases[] = {
        {FocusColor::dynamicGradient, FocusStyle::dot, 0.1, 1.0, true, {300, 170}},
        {FocusColor::dynamicGradient, FocusStyle::dot, 0.5, 0.0, false, {170, 300}},
        {FocusColor::dynamicGradient, FocusStyle::grain, 0.3, 1.0, true, {240, 135}},
        {FocusColor::dynamicGradient, FocusStyle::clean, 0.9, 0.5, true, {135, 240}},
        {FocusColor::dynamicGradient, FocusStyle::clean, 0.0, 0.0, false, {1, 1}},
        {FocusColor::dynamicGradient, FocusStyle::dot, 0.7, 1.0, true, {641, 97}},
        {FocusColor::staticGradient, FocusStyle::dot, 0.4, 1.0, true, {300, 170}},
        {FocusColor::staticGradient, FocusStyle::grain, 0.8, 0.0, false, {135, 240}},
        {FocusColor::solid, FocusStyle::dot, 0.6, 0.5, true, {170, 300}},
        {FocusColor::solid, FocusStyle::clean, 0.3, 0.0, false, {641, 97}},
    };
    for (const Case& c : cases) {
        FocusFrameRecipe recipe;
        recipe.size = c.size;
        recipe.look.style = c.style;
        recipe.look.color = c.color;
        recipe.look.opacity = c.opacity;
        if (c.color == FocusColor::staticGradient) recipe.staticOpacities = {0.2, 0.65, 0.4};
        recipe.look.blur = c.blur;
        recipe.look.topTransparent = c.band;
        recipe.blurTint = QColor(40, 40, 46, 150);
        recipe.dot = QColor(230, 230, 230, 40);
        const FocusMovingFrame motion(recipe);
        QImage stepped;
        for (const double phase : {0.0, 1.3, 4.0}) {
            recipe.phase = phase;
            EXPECT_TRUE(motion.drawsFor(recipe));
            motion.draw(phase, stepped);
            const QImage whole = focusFrame(recipe, focusLayers(recipe), {}, {});
            ASSERT_EQ(stepped.size(), whole.size());
            EXPECT_LE(worstChannelDifference(whole, stepped, true), 2)
                << "colour " << int(c.color) << " style " << int(c.style) << " opacity " << c.opacity
                << " size " << c.size.width() << "x" << c.size.height() << " phase " << phase;
        }
        recipe.look.opacity += 0.05;
        EXPECT_FALSE(motion.drawsFor(recipe));
    }
}

// On a scaled desktop a step's frame is laid into the window's pixels as the painter would lay
// it, scaled by the whole factor without smoothing; pixels of another size or format take none.
TEST_F(FocusOverlayViewTest, AFrameEnlargedIntoTheWindowsPixelsIsWhatThePainterLays) {
    QImage frame(37, 21, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qPremultiply(qRgba(x * 7, y * 11, (x * y) % 256, (x * 13 + y * 5) % 256)));
    for (const int factor : {1, 2, 3}) {
        QImage painted(frame.size() * factor, frame.format());
        painted.fill(Qt::transparent);
        {
            QPainter painter(&painted);
            painter.scale(factor, factor);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(frame.rect(), frame, frame.rect());
        }
        QImage enlarged(painted.size(), painted.format());
        ASSERT_TRUE(enlargeInto(frame, factor, enlarged));
        EXPECT_EQ(worstChannelDifference(painted, enlarged, true), 0) << "factor " << factor;
    }
    QImage wrongSize(frame.size() * 2 + QSize(1, 0), frame.format());
    EXPECT_FALSE(enlargeInto(frame, 2, wrongSize));
    QImage wrongFormat(frame.size() * 2, QImage::Format_RGB16);
    EXPECT_FALSE(enlargeInto(frame, 2, wrongFormat));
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

// An opaque view whose picture has shown unchanged for a while keeps only the picture, packed, and the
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
    EXPECT_EQ(view.heldImages(), 1) << "the frame; the picture waits packed";
    EXPECT_TRUE(view.stillIsPacked());
    EXPECT_EQ(view.still(), second);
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

// Once it has painted the whole window, an opaque view lets its frame go at rest as well: the
// window's pixels hold it, and the toolkit shows them again when the window is exposed. A paint
// that asks for it has it drawn again, to the same pixels.
TEST_F(FocusOverlayViewTest, AtRestAShownOpaqueViewLeavesItsFrameToTheWindowsPixels) {
    plainLook();
    set("focusStyle", "Dot");
    const QSize size(160, 120);
    QImage still(size, QImage::Format_RGB32);
    still.fill(QColor(200, 100, 50));
    FocusOverlayView hidden(size);
    hidden.setStill(still);
    FocusOverlayView view(size);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.windowHandle()->isExposed(); }));
    view.setStill(still);
    ASSERT_TRUE(view.isUpToDate());
    const QImage frame = view.content();
    view.repaint();
    advance(FocusOverlayView::restDelay);
    EXPECT_EQ(hidden.heldImages(), 1) << "never painted, it keeps its frame";
    EXPECT_EQ(view.heldImages(), 0) << "its picture waits packed";
    EXPECT_TRUE(view.isUpToDate());
    view.repaint();
    drainQueue();
    EXPECT_EQ(view.content(), frame);
}
