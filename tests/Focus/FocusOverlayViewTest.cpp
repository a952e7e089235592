// What an overlay shows: its layers from the settings, the clear band, rebuilding on every
// configuration change and the moving gradient on the manual clock.
#include "Focus/FocusOverlayView.h"
#include "FocusTestSupport.h"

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
    const QColor fill = plain.renderContent().pixelColor(50, 50);
    EXPECT_NEAR(fill.alphaF(), 0.5, 0.01);
    EXPECT_EQ(fill.red(), 0);

    set("focusBlur", 1.0);
    FocusOverlayView blurred(QSize(200, 100));
    EXPECT_GT(blurred.renderContent().pixelColor(50, 50).alphaF(), 0.9);

    // Dots on the 20-point grid; an unrecognised style shows them too, clean shows none.
    set("focusBlur", 0.0);
    for (const char* style : {"Dot", "Whatever"}) {
        set("focusStyle", style);
        FocusOverlayView dotted(QSize(200, 100));
        const QImage image = dotted.renderContent();
        EXPECT_NE(image.pixelColor(40, 40), image.pixelColor(50, 50)) << style;
    }
    set("focusStyle", "Grain");
    FocusOverlayView grain(QSize(200, 100));
    EXPECT_NE(grain.renderContent().pixelColor(50, 50), fill);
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
        EXPECT_NEAR(view.renderContent().pixelColor(20, 20).alphaF(), shown, 0.01) << stored;
    }
    set("focusBlur", std::numeric_limits<double>::quiet_NaN());
    set("focusOpacity", 0.0);
    FocusOverlayView noBlur(QSize(40, 40));
    EXPECT_EQ(noBlur.renderContent().pixelColor(20, 20).alpha(), 0);
}

TEST_F(FocusOverlayViewTest, ClearBandFadesInBelowTheTopEdge) {
    plainLook();
    set("focusTopTransparent", true);
    set("focusTopTransparentDistance", 60.0);
    FocusOverlayView view(QSize(100, 1000));
    const QImage image = view.renderContent();
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);  // under the menu bar
    EXPECT_GT(image.pixelColor(10, 300).alpha(), 0); // fading in
    EXPECT_LT(image.pixelColor(10, 300).alpha(), 120);
    EXPECT_NEAR(image.pixelColor(10, 700).alphaF(), 0.5, 0.01); // full below 628

    // Without a compositor the band shows the screen itself.
    compositor = false;
    QImage screen(100, 1000, QImage::Format_RGB32);
    screen.fill(QColor(200, 100, 50));
    view.setStill(screen);
    const QImage opaque = view.renderContent();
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

TEST_F(FocusOverlayViewTest, MovingGradientStepsEveryTenthOfASecondUntilFocusGoesOffOrTheModeChanges) {
    plainLook();
    set("focusColor", "DynamicGradient");
    FocusOverlayView view(QSize(50, 50));
    ASSERT_TRUE(view.isAnimating());
    const QColor before = view.renderContent().pixelColor(0, 0);
    advance(1.0);
    EXPECT_NEAR(view.phase(), 1.0, 1e-9);
    EXPECT_NE(view.renderContent().pixelColor(0, 0), before);

    NotificationCenter::shared().post("FocusConfigChanged"); // starts again at phase 0
    EXPECT_EQ(view.phase(), 0.0);
    set("focusColor", "Solid");
    NotificationCenter::shared().post("FocusConfigChanged");
    EXPECT_FALSE(view.isAnimating());

    set("focusColor", "DynamicGradient");
    NotificationCenter::shared().post("FocusConfigChanged");
    ASSERT_TRUE(view.isAnimating());
    set("focus", false); // noticed by the next step, without a notification
    advance(0.1);
    EXPECT_FALSE(view.isAnimating());
}
