// The overlay's pure geometry and timing: the clear band, the gradients' opacities, the fades,
// the screen an overlay covers and where an opaque overlay's still must be taken anew.
#include "Focus/FocusOverlayMath.h"
#include "Focus/FocusStill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vl;

TEST(FocusOverlayMath, ClearBandUnderTheTopEdge) {
    struct Case {
        double height, distance, menuBarRatio, endRatio;
    };
    const Case cases[] = {
        {1000, 60, 0.028, 0.628}, // clear down to 28, full from 628
        {1000, 100, 0.028, 1.0},  // a band past the bottom is cut there
        {2000, 10, 0.014, 0.114},
        {20, 60, 1.0, 1.0}, // a screen lower than the menu bar is all band
    };
    for (const auto& c : cases) {
        const ComputedValues v(c.height, c.distance);
        EXPECT_NEAR(v.menuBarRatio, c.menuBarRatio, 1e-9) << c.height << "/" << c.distance;
        EXPECT_NEAR(v.transitionEndRatio, c.endRatio, 1e-9) << c.height << "/" << c.distance;
    }
    // No screen height: nothing is divided by it and nothing is clear.
    const ComputedValues none(0, 60);
    EXPECT_EQ(none.menuBarRatio, 0);
    EXPECT_EQ(none.transitionEndRatio, 0);
    EXPECT_TRUE(std::isfinite(ComputedValues(-5, 60).transitionEndRatio));
}

TEST(FocusOverlayMath, GradientOpacitiesStayWithinZeroAndOne) {
    struct Case {
        double opacity, lower, upper;
    };
    const Case cases[] = {
        {0.1, 0.0, 0.2}, {0.5, 0.4, 0.6}, {0.0, 0.0, 0.1}, {0.95, 0.85, 1.0}, {NAN, 0.0, 0.1}};
    for (const auto& c : cases) {
        const OpacityRange r = gradientOpacityRange(c.opacity);
        EXPECT_NEAR(r.lower, c.lower, 1e-9) << c.opacity;
        EXPECT_NEAR(r.upper, c.upper, 1e-9) << c.opacity;
    }
    // The moving gradient swings each colour over the range, each a third of π behind the last.
    const OpacityRange r{0.2, 0.6};
    EXPECT_NEAR(dynamicGradientAlpha(r, 0, 0, 3), 0.4, 1e-9);
    EXPECT_NEAR(dynamicGradientAlpha(r, std::numbers::pi / 2, 0, 3), 0.6, 1e-9);
    EXPECT_NEAR(dynamicGradientAlpha(r, std::numbers::pi / 2 - std::numbers::pi / 3, 1, 3), 0.6, 1e-9);
    for (double phase = 0; phase < 7; phase += 0.1)
        for (int i = 0; i < 3; ++i) {
            const double a = dynamicGradientAlpha(gradientOpacityRange(0), phase, i, 3);
            EXPECT_GE(a, 0.0);
            EXPECT_LE(a, 0.1 + 1e-12);
        }
}

TEST(FocusOverlayMath, FadeTimings) {
    const double d = 0.4;
    struct Case {
        const char* name;
        FadeTiming timing;
        double showHide, crossfade, loneSlow, loneQuick, crowded;
    };
    const Case cases[] = {
        {"animated", {true, d, true}, d, d, 4 * d, d, 2 * d},
        {"not animated: show and hide still fade briefly, swaps are at once",
         {false, d, true},
         0.15,
         0,
         0,
         0,
         0},
        {"no compositor: nothing fades", {true, d, false}, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.timing.showHide(), c.showHide) << c.name;
        EXPECT_DOUBLE_EQ(c.timing.crossfade(), c.crossfade) << c.name;
        EXPECT_DOUBLE_EQ(c.timing.fadeOut(1, true), c.loneSlow) << c.name;
        EXPECT_DOUBLE_EQ(c.timing.fadeOut(1, false), c.loneQuick) << c.name;
        EXPECT_DOUBLE_EQ(c.timing.fadeOut(2, true), c.crowded) << c.name;
        EXPECT_DOUBLE_EQ(c.timing.fadeOut(3, false), c.crowded) << c.name;
    }
}

TEST(FocusOverlayMath, TheScreenHoldingMostOfTheWindow) {
    const std::vector<ScreenRect> screens = {{{0, 0, 1440, 900}, {0, 25, 1440, 875}},
                                             {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}};
    struct Case {
        QRectF window;
        double screenX;
    };
    const Case cases[] = {
        {{100, 100, 400, 300}, 0},     {{1500, 100, 400, 300}, 1440},
        {{1300, 100, 400, 300}, 1440},                              // 260 of 400 points on the second screen
        {{1200, 100, 400, 300}, 0},    {{-900, -900, 100, 100}, 0}, // off every screen: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenForWindow(screens, c.window)->frame.x(), c.screenX) << c.window.x();
    EXPECT_FALSE(screenForWindow({}, {0, 0, 10, 10}));
}

TEST(FocusOverlayMath, OpaqueOverlayKeepsItsOldStillOnlyWhereItStillCoversTheScreen) {
    // The earlier overlay stood behind window 1 (at 100,100); window 0 came in front since.
    const std::vector<QRectF> frontToBack = {
        {500, 500, 200, 200}, {120, 100, 300, 200}, {800, 100, 100, 100}};
    const QRegion live = liveRegion({100, 100, 300, 200}, frontToBack, 1);
    EXPECT_TRUE(live.contains(QPoint(110, 150)));  // the cut-out at the window's old place
    EXPECT_TRUE(live.contains(QPoint(410, 150)));  // where the window stands now
    EXPECT_TRUE(live.contains(QPoint(600, 600)));  // the window in front of it
    EXPECT_FALSE(live.contains(QPoint(850, 150))); // behind the overlay: its picture shows
    EXPECT_FALSE(liveRegion({100, 100, 300, 200}, frontToBack, std::nullopt).contains(QPoint(410, 150)));

    // Only the part around the live region is read again, and only the live region is taken.
    const QRect part = live.boundingRect();
    QImage grab(part.size(), QImage::Format_RGB32);
    grab.fill(Qt::white);
    QImage earlier(1000, 800, QImage::Format_RGB32);
    earlier.fill(Qt::black);
    const QImage still = composeStill(grab, part.topLeft(), earlier, live);
    EXPECT_EQ(still.size(), earlier.size());
    EXPECT_EQ(still.pixelColor(110, 150), QColor(Qt::white));
    EXPECT_EQ(still.pixelColor(690, 690), QColor(Qt::white));
    EXPECT_EQ(still.pixelColor(450, 450), QColor(Qt::black)); // in the part, not live
    EXPECT_EQ(still.pixelColor(850, 150), QColor(Qt::black));
    EXPECT_EQ(composeStill(QImage(), part.topLeft(), earlier, live).pixelColor(110, 150), QColor(Qt::black));
    QImage whole(1000, 800, QImage::Format_RGB32);
    whole.fill(Qt::white);
    EXPECT_EQ(composeStill(whole, {}, QImage(), live).pixelColor(850, 150), QColor(Qt::white));

    const QRegion mask = overlayMask({1440, 0, 1920, 1080}, {1540, 100, 300, 200});
    EXPECT_FALSE(mask.contains(QPoint(150, 150)));
    EXPECT_TRUE(mask.contains(QPoint(50, 50)));
    EXPECT_TRUE(mask.contains(QPoint(1900, 1070)));
}

// The overlay stands below the panels that stand right behind the front window, never above them.
TEST(FocusOverlayMath, TheOverlayStandsBelowPanelsBehindTheFrontWindow) {
    const auto list = [](std::initializer_list<std::pair<WindowNumber, WindowType>> windows) {
        std::vector<WindowInfo> infos;
        for (const auto& [number, type] : windows) {
            WindowInfo w;
            w.number = number;
            w.type = type;
            infos.push_back(w);
        }
        return infos;
    };
    using T = WindowType;
    const struct {
        std::vector<WindowInfo> frontToBack;
        WindowNumber anchor;
    } cases[] = {
        {list({{1, T::Normal}, {2, T::Normal}}), 1},
        {list({{1, T::Normal}, {9, T::Dock}, {2, T::Normal}}), 9},
        {list({{1, T::Normal}, {9, T::Dock}, {5, T::Notification}, {8, T::Dock}, {2, T::Normal}}), 8},
        {list({{9, T::Dock}, {1, T::Normal}, {2, T::Normal}}), 1},  // panels in front are left alone
        {list({{1, T::Normal}, {2, T::Normal}, {9, T::Dock}}), 1},  // a panel below other windows too
        {list({{1, T::Normal}, {7, T::Desktop}, {9, T::Dock}}), 1}, // nothing below the desktop
        {list({{2, T::Normal}}), 1},                                // the front window is gone
    };
    for (const auto& c : cases)
        EXPECT_EQ(stackingAnchor(c.frontToBack, 1), c.anchor) << c.anchor;
}

// The compositor blurs behind the overlay where it shows fully: below the clear band when on.
TEST(FocusOverlayMath, BlurBehindCoversWhereTheOverlayShowsFully) {
    EXPECT_EQ(behindBlurArea(QSize(1920, 1000), false, 60), QRect(0, 0, 1920, 1000));
    EXPECT_EQ(behindBlurArea(QSize(1920, 1000), true, 60), QRect(0, 628, 1920, 372));
    EXPECT_TRUE(behindBlurArea(QSize(1920, 1000), true, 100).isEmpty()) << "the band reaches the bottom";
    EXPECT_TRUE(behindBlurArea(QSize(), true, 60).isEmpty());
}
