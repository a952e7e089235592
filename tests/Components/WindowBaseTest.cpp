/*
 * Checks how windows are faded in and out, and which dots a grid background draws. A fade moves
 * the window's opacity on the manual clock and calls its completion once at the end; with a zero
 * duration or no compositor the change and the completion happen within the call itself. The grid
 * tests work on computed dot positions and on a grabbed image, and need no clock.
 */
#include "Components/AnimationWindow.h"
#include "Components/Compositor.h"
#include "Components/DotGridView.h"
#include "KitTestSupport.h"

namespace vl {
namespace {

class AnimationWindowTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        test::ManualClockTest::SetUp();
        // The probe reads the member each time it is asked, so a test can switch the compositor
        // off halfway. It holds this fixture's address, which is why TearDown has to remove it
        // before the fixture is destroyed.
        Compositor::setProbe([this] { return composited; });
    }
    void TearDown() override {
        Compositor::setProbe({});
        test::ManualClockTest::TearDown();
    }
    bool composited = true;
    BorderlessKeyWindow window;
};

TEST_F(AnimationWindowTest, FadesInFromPointThreeAndCompletesAfterTheDuration) {
    int done = 0;
    AnimationWindow::shared().show(
        &window, [&] { ++done; }, true, 0.06);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NEAR(window.windowOpacity(), 0.3, 0.01);
    EXPECT_EQ(done, 0);
    advance(0.03);
    EXPECT_GT(window.windowOpacity(), 0.3);
    EXPECT_LT(window.windowOpacity(), 1.0);
    advance(0.04);
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
    EXPECT_EQ(done, 1);
}

TEST_F(AnimationWindowTest, FadedHideLeavesAtTheEndAndComesBackOpaque) {
    AnimationWindow::shared().show(&window, {}, false, 0);
    int done = 0;
    AnimationWindow::shared().hide(
        &window, [&] { ++done; }, true, 0.03);
    advance(0.02);
    EXPECT_TRUE(window.isVisible()); // still on screen during the fade
    advance(0.02);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(done, 1);
    // The fade out lowered the opacity, so it has to be put back once the window is hidden;
    // otherwise a plain show() would bring up an almost invisible window.
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
    window.show(); // shown by other means: fully opaque
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
}

TEST_F(AnimationWindowTest, ZeroDurationOrNoCompositorSwitchesAtOnce) {
    int done = 0;
    AnimationWindow::shared().show(
        &window, [&] { ++done; }, true, 0);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);

    composited = false;
    AnimationWindow::shared().hide(
        &window, [&] { ++done; }, true, 0.03);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(window.isVisible());
    AnimationWindow::shared().show(
        &window, [&] { ++done; }, true, 0.06);
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
}

TEST_F(AnimationWindowTest, CompletionMayDestroyTheWindow) {
    auto* doomed = new BorderlessKeyWindow();
    AnimationWindow::shared().show(doomed, {}, false, 0);
    AnimationWindow::shared().hide(
        doomed, [doomed] { delete doomed; }, true, 0.03);
    advance(0.05);
    // The window was deleted in its own completion, so nothing may touch it after that call. The
    // pointer dangles here and can serve only as a value to look up, not be followed.
    EXPECT_FALSE(AnimationWindow::shared().isFading(doomed));
}

TEST(DotGridView, CentresOnMultiplesOfTheSpacing) {
    const auto dots = DotGridView::dotCentres(QRectF(QPointF(5, 5), QPointF(45, 45)), 20);
    // Dots run from the multiple at or before the area's start to the one past its end: 0, 20, 40
    // and 60 for 5 to 45, so 4 by 4.
    EXPECT_EQ(dots.size(), 16u);
    EXPECT_EQ(dots.front(), QPointF(0, 0));
    EXPECT_EQ(dots.back(), QPointF(60, 60));
    // A fractional spacing starts on the truncated multiple and steps by the true spacing.
    const auto fractional = DotGridView::dotCentres(QRectF(30, 30, 10, 10), 12.5);
    // The start is a multiple of 12, the spacing without its fraction: 2 * 12 = 24. The next dot
    // is 24 + 12.5 = 36.5, and y advances before x.
    EXPECT_EQ(fractional.front(), QPointF(24, 24));
    EXPECT_EQ(fractional[1], QPointF(24, 36.5));
}

TEST(DotGridView, NonPositiveSpacingDrawsNothing) {
    // NaN needs its own case because it compares false with everything, so a plain "at most zero"
    // test would let it through.
    for (double spacing : {0.0, -5.0, std::nan("")})
        EXPECT_TRUE(DotGridView::dotCentres(QRectF(0, 0, 400, 300), spacing).empty()) << spacing;
    DotGridView view;
    view.setGrid(0, 2, Qt::red, 1);
    view.resize(100, 100);
    const QImage image = view.grab().toImage();
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_NE(image.pixelColor(x, y), QColor(Qt::red));
}

} // namespace
} // namespace vl
